#pragma once

#include "db/StoreSide.h"
#include "db/Trigger.h"

#include <QList>
#include <QString>

class Database;
struct Statement;

// What every batch in stock of a store table adds up to, kept in one row of `<store>kcsub_totals` by triggers:
// the batches whose 结存 is not 0 (行数), their 结存 and their amounts at 批发价, 实进价 and 零售价. Kept as whole
// numbers of ten-thousandths of a quantity (and of hundred-millionths of an amount: a stored quantity and price
// carry four places each), so millions of writes add and take away without a rounding residue. The stock status
// then opens on a hospital's stock without summing it.
namespace InStockTotals {

// yk_kcsub_totals or yf_kcsub_totals
inline QString table(StoreSide side)
{
    return side.table(QStringLiteral("kcsub_totals"));
}

// The store tables whose totals are missing.
QList<StoreSide> outdated(Database& db);
// Makes the totals of outdated() with their triggers, summed from the batch rows.
bool ensure(Database& db, QString* error);

// The triggers that keep the totals on the file, of both stores.
QList<Trigger> fileTriggers();

// The row the stock status's totals line reads: count, 结存, and the amounts at 批发价, 实进价 and 零售价 of the
// batches in stock, as sum() gives them (no figures when no batch holds stock).
Statement opening(StoreSide side);

} // namespace InStockTotals
