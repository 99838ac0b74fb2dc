#pragma once

#include <QString>
#include <QStringList>

class Database;

// The tables of the database, their columns in order, indexes and the first-run content.
namespace Schema {

struct Column
{
    QString name;
    QString declaration; // type and constraints, e.g. "REAL" or "TEXT DEFAULT '否'"
};

struct Table
{
    QString name;
    QList<Column> columns;
};

const QList<Table>& tables();
// Indexes, full-text tables and triggers, each created only when missing.
const QStringList& extras();

// Creates what is missing (tables, columns, indexes) in one transaction; a file without any operator (a new
// file, or one whose first start was cut short) also gets the first-run content.
bool ensure(Database& db, QString* error);
bool seedFirstRun(Database& db, QString* error);
// Stock is kept to 4 decimal places: rounds batch rows that still carry the residue of unrounded sums.
bool roundStock(Database& db, QString* error);

} // namespace Schema
