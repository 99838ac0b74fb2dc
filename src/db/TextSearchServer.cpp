#include "db/Database.h"
#include "db/TextSearch.h"

namespace TextSearch {

bool ensureOnServer(Database& db, QString* error)
{
    if (!db.exec({QStringLiteral("create extension if not exists pg_trgm"), {}}, error))
        return false;
    for (const Index& ix : indexes()) {
        for (int i = 0; i < ix.columns.size(); ++i) {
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
