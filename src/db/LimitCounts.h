#pragma once

#include "db/Pieces.h"
#include "db/StoreSide.h"
#include "db/Trigger.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// How many batches of a store lie beyond each catalogue drug's stock limits: per store `<store>kcsub_limits`
// (药品ID = jb_yp.id, 超上限数 = batches holding more than the drug's 库存上限, 低于下限数 = batches holding less
// than its 库存下限, 低于下限有存数 = those of them whose 结存 is not 0), kept in step with the batch rows and the
// catalogue by triggers. A batch belongs to the drugs whose stock name 名称\规格\产地 it carries; a drug without
// such batches may have no row, or a row of zeros. The limit views then seek the batches of the few drugs
// concerned instead of those of every drug.
namespace LimitCounts {

// yk_kcsub_limits or yf_kcsub_limits
inline QString table(StoreSide side)
{
    return side.table(QStringLiteral("kcsub_limits"));
}
inline QString aboveColumn()
{
    return QStringLiteral("超上限数");
}
inline QString belowColumn()
{
    return QStringLiteral("低于下限数");
}
// The batches below the lower limit that still hold stock: used-up batches (结存 0) are short of every drug with a
// lower limit, yet add nothing to a sum.
inline QString belowInStockColumn()
{
    return QStringLiteral("低于下限有存数");
}
// The count columns of a table of this version, in their order.
QStringList countColumns();

// The triggers that keep the counts of both stores on the file.
QList<Trigger> fileTriggers();
// The stores whose table is missing, or lacks a count of this version (made by an earlier one).
QList<StoreSide> outdated(Database& db);
// Makes the tables of outdated() anew, with their triggers, and fills them from the batches and the catalogue; on
// the file in pieces of catalogue rows, each told to `told`.
bool ensure(Database& db, QString* error, const Pieces::Told& told = {});

} // namespace LimitCounts
