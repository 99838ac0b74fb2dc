/*
 * On a server database, enables the pg_trgm extension and then creates one trigram GIN index for
 * each text column that indexes() lists. Number columns are skipped, judged by the declaration
 * Schema::tables() gives them.
 */
#include "db/Database.h"
#include "db/Schema.h"
#include "db/TextSearch.h"

namespace TextSearch {
namespace {

// A number column (the price records' 结存) is searched as the text of its number, which no trigram index serves.
bool isTextColumn(const QString& table, const QString& column)
{
    // A column of a table that Schema does not list, or a column missing from its table, counts as
    // not text, so no index is made for it.
    for (const Schema::Table& t : Schema::tables()) {
        if (t.name != table)
            continue;
        for (const Schema::Column& c : t.columns) {
            if (c.name == column)
                return c.declaration.startsWith(QLatin1String("TEXT"));
        }
    }
    return false;
}

} // namespace

bool ensureOnServer(Database& db, QString* error)
{
    if (!db.exec({QStringLiteral("create extension if not exists pg_trgm"), {}}, error))
        return false;
    for (const Index& ix : indexes()) {
        for (int i = 0; i < ix.columns.size(); ++i) {
            if (!isTextColumn(ix.table, ix.columns.at(i)))
                continue;
            // Each index is named by its table and the column's place in the list counting from
            // one, skipped columns included, so the second column of jb_yp gets jb_yp_trgm2; `if
            // not exists` lets later openings pass over indexes already made.
            const QString sql = QStringLiteral("create index if not exists %1_trgm%2 on %3 using gin (%4 gin_trgm_ops)")
                                    .arg(ix.table)
                                    .arg(i + 1)
                                    .arg(ix.table, ix.columns.at(i));
            if (!db.exec({sql, {}}, error))
                return false;
        }
    }
    return true;
}

} // namespace TextSearch
