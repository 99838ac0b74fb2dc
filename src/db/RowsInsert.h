#pragma once

#include <QList>
#include <QStringList>
#include <QVariantList>

class Database;

// Rows written together: one statement carries many rows' values (a document's lines), so a save sends a server a
// few statements instead of one per row, and the file's connection runs a few instead of a hundred. The rows go in
// runs of fixed sizes, so a table is written through a handful of prepared statements whatever the row count.
namespace RowsInsert {

// `values` in runs of the fixed sizes (64, 16, 4, 1), the largest first: a statement made for a run's size is
// prepared a handful of times whatever the count of values. `each` is given each run and says whether it went well.
template<typename T, typename Each>
bool inRuns(const QList<T>& values, Each each)
{
    qsizetype next = 0;
    for (const qsizetype run : {64, 16, 4, 1}) {
        for (; values.size() - next >= run; next += run) {
            if (!each(values.mid(next, run)))
                return false;
        }
    }
    return true;
}

// `count` placeholders `one` ("?", "(?, ?)") joined by commas.
inline QString placeholders(qsizetype count, const QString& one = QStringLiteral("?"))
{
    return QStringList(count, one).join(QStringLiteral(", "));
}

// Inserts `rows` (each one value per column of `columns`) into `table`, in their order.
bool insert(const Database& db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows,
            QString* error);

} // namespace RowsInsert
