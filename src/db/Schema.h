#pragma once

#include "db/Pieces.h"
#include "db/SchemaTypes.h"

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
// The names of indexes earlier versions made and extras() replaces; dropped where found.
const QStringList& retiredIndexes();

// The stamp of the structure this program makes (tables, columns, indexes, search indexes, sums and limit count
// tables, the triggers that keep them), kept in the file's user_version once it has all of it; 0 marks a file from
// before the stamps.
int stamp();

// Opens the way into a file: a file stamped with stamp() is taken as it is. Any other file gets what is missing
// (tables, columns, indexes, search indexes, document sums, limit counts, the rounding of an unstamped file's
// stock), this version's triggers in place of those an earlier one made with other texts, and the stamp, in one
// transaction, so an opening cut short leaves the file as it was; a file without any operator (a new file, or one
// whose first start was cut short) also gets the first-run content.
bool ensure(Database& db, QString* error, const Progress& progress = {});
// A file holding tables without this version's stamp: its opening has one-time work to do.
bool isOlder(Database& db);
bool seedFirstRun(Database& db, QString* error);
// Stock is kept to 4 decimal places: rounds batch rows that still carry the residue of unrounded sums (on the file in
// pieces of rows, each told to `told`).
bool roundStock(Database& db, QString* error, const Pieces::Told& told = {});

} // namespace Schema
