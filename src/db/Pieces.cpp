#include "db/Pieces.h"

#include "db/Database.h"

#include <QElapsedTimer>

namespace Pieces {
namespace {

// The first piece's rows, few enough for the dearest fill (a catalogue row's short substrings); each next piece is
// sized by how long the last one took, towards PieceNs, changing by at most a factor of four.
constexpr qint64 FirstRows = 64;
constexpr qint64 PieceNs = 40'000'000;

} // namespace

bool run(Database& db, const QString& table, const QString& column, const Fill& fill, const Told& told, QString* error,
         const QString& rangeColumn)
{
    const QString ranged = rangeColumn.isEmpty() ? column : rangeColumn;
    const QString first = QStringLiteral("select %1 from %2 where %1 is not null order by %1 limit 1").arg(column, table);
    const QString ahead = QStringLiteral("select %1 from %2 where %1 >= ? order by %1 limit 1 offset ?").arg(column, table);
    const QString beyond = QStringLiteral("select %1 from %2 where %1 > ? order by %1 limit 1").arg(column, table);
    const QString bounded = fill(QStringLiteral("%1 >= ? and %1 < ?").arg(ranged));
    const QString rest = fill(QStringLiteral("%1 >= ?").arg(ranged));
    bool ok = false;
    QVariant lower = db.value({first, {}}, error, &ok);
    qint64 rows = FirstRows;
    QElapsedTimer piece;
    while (ok && lower.isValid()) {
        piece.start();
        // the value `rows` rows on, or past the rows of this one value when they are more
        QVariant upper = db.value({ahead, {lower, rows}}, error, &ok);
        if (ok && upper == lower)
            upper = db.value({beyond, {lower}}, error, &ok);
        // a text that does not come back from the driver as it is stored (not valid UTF-8) could give a bound out
        // of order: the rest then goes in one piece
        if (ok && upper.isValid() && !db.value({QStringLiteral("select ? < ?"), {lower, upper}}, error, &ok).toBool())
            upper = QVariant();
        if (!ok)
            return false;
        if (!db.exec(upper.isValid() ? Statement{bounded, {lower, upper}} : Statement{rest, {lower}}, error))
            return false;
        if (told)
            told(rows);
        const qint64 took = qMax<qint64>(piece.nsecsElapsed(), 1);
        rows = qBound(qMax<qint64>(rows / 4, 1), rows * PieceNs / took, rows * 4);
        lower = upper;
    }
    return ok;
}

} // namespace Pieces
