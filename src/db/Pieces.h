#pragma once

#include <QString>

#include <functional>

class Database;

// A fill over many rows cut into pieces: one statement per range of an ordered column, each short enough for a
// progress window to be told between two of them. The pieces write what one statement over all the rows would, for
// a fill whose rows each follow from the rows of one value of the column (a row, a document, a stock name).
namespace Pieces {

// Hears the rows of the table each piece covered (the last piece tells a full piece's rows).
using Told = std::function<void(qint64 rows)>;
// The fill's SQL for the rows whose column lies in `range` ("名称 >= ? and 名称 < ?", or "名称 >= ?" for the last
// piece): the range's values are the statement's only ones.
using Fill = std::function<QString(const QString& range)>;

// Runs `fill` over the rows of `table` whose `column` (an indexed column, or the row number) is not null, range by
// range in the column's order; the ranges grow or shrink so each piece takes a few hundredths of a second.
// `rangeColumn` names the column in the fill's SQL where it differs ("b.id").
bool run(Database& db, const QString& table, const QString& column, const Fill& fill, const Told& told, QString* error,
         const QString& rangeColumn = {});

} // namespace Pieces
