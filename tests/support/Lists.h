#pragma once

#include "db/Statement.h"

#include <QStringList>

class Database;

// What a list's statements give, read as its window shows them.
namespace Lists {

// The drug names of the list's rows (名称 up to its first '\'), sorted.
QStringList drugNames(Database& db, const Statement& list);

// The list's totals worded as its totals line shows them, or "error: …" when they cannot be read.
template <typename Totals>
QString totalsText(Database& db, const Statement& totals, bool (*read)(Database&, const Statement&, Totals*, QString*),
                   QString (*words)(const Totals&))
{
    Totals figures;
    QString error;
    if (!read(db, totals, &figures, &error))
        return "error: " + error;
    return words(figures);
}

} // namespace Lists
