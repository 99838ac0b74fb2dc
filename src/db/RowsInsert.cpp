/*
 * Writes rows through a few multi-row inserts: one head names the table and columns, and each run
 * that inRuns cuts from the rows gets one placeholder tuple per row, its values flattened in row
 * order.
 */
#include "db/RowsInsert.h"

#include "db/Database.h"

namespace RowsInsert {

bool insert(const Database& db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows,
            QString* error)
{
    const QString head = QStringLiteral("insert into %1(%2) values").arg(table, columns.join(QStringLiteral(", ")));
    const QString tuple = '(' + placeholders(columns.size()) + ')';
    return inRuns(rows, [&](const QList<QVariantList>& run) {
        QVariantList values;
        values.reserve(run.size() * columns.size());
        for (const QVariantList& row : run) {
            Q_ASSERT(row.size() == columns.size());
            values += row;
        }
        // For example, 16 rows of 3 columns give 16 "(?, ?, ?)" tuples and 48 values; a failing
        // run makes inRuns stop and return false.
        return db.exec({head + placeholders(run.size(), tuple), values}, error);
    });
}

} // namespace RowsInsert
