#pragma once

#include "db/Statement.h"

#include <QList>
#include <QString>

class Database;

// Empties chosen groups of tables for a fresh start. Operators, the organisation and the drug types stay.
namespace DataInitialisation {

struct Group
{
    QString caption;
    QList<Statement> statements;
};

// The 18 groups in the order they are processed.
const QList<Group>& groups();

// Runs the statements of the ticked groups (indexes into groups()) in one transaction: every ticked group is
// emptied, or on any error none is.
bool run(Database& db, const QList<int>& ticked, QString* error);

} // namespace DataInitialisation
