#pragma once

#include "views/StockStatus.h"

#include <QSqlRecord>

class Database;
struct Statement;

// Pieces the statements of the statistics and record queries share.
namespace QueryConditions {

// Appends " and <column> = ?" for a ticked exact criterion; a ticked criterion without a value finds nothing.
void addExact(QString* sql, QVariantList* values, const QString& column, const StockCriterion& criterion);

// The one row of an aggregate statement (an empty record when it returns none). False with `error` on failure.
bool readAggregate(Database& db, const Statement& statement, QSqlRecord* row, QString* error);

} // namespace QueryConditions
