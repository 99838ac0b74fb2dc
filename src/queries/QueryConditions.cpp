/*
 * Shared helpers for adding exact filters to statement text and for reading the single row of an
 * aggregate statement.
 */
#include "queries/QueryConditions.h"

#include "db/Database.h"

namespace QueryConditions {

void addExact(QString* sql, QVariantList* values, const QString& column, const StockCriterion& criterion)
{
    if (!criterion.ticked)
        return;
    const QString value = criterion.value.trimmed();
    // Trimmed first, so a value of only spaces counts as empty and adds the always-false 1 = 0.
    if (value.isEmpty()) {
        *sql += QStringLiteral(" and 1 = 0");
        return;
    }
    *sql += QStringLiteral(" and %1 = ?").arg(column);
    *values << value;
}

bool readAggregate(Database& db, const Statement& statement, QSqlRecord* row, QString* error)
{
    bool ok = false;
    const QList<QSqlRecord> rows = db.records(statement, error, &ok);
    *row = rows.isEmpty() ? QSqlRecord() : rows.first();
    // The result is the database call's success, not whether a row came back.
    return ok;
}

} // namespace QueryConditions
