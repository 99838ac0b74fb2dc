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

// Creates what is missing (tables, columns, indexes); a new file also gets the first-run content.
bool ensure(Database& db, bool isNew, QString* error);
bool seedFirstRun(Database& db, QString* error);

} // namespace Schema
