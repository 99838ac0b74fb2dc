#pragma once

#include "db/Statement.h"
#include "db/StoreSide.h"
#include "ui/Period.h"

#include <QString>
#include <QVariant>

class Database;

// The opening balance, what came in and went out during the period, and the closing balance of a stock card.
struct StockCardTotals
{
    double opening = 0;
    double in = 0;
    double out = 0;
    double closing = 0;
};

// The stock card (药品台账) of one drug in one store: every movement of its batches in time order with the
// running balance. Quantities are in the drug's loose unit.
//
// Movements: stock-in lines (入库), stock-out lines (出库; 报损 for a loss write-off; 调出 for a warehouse
// stock-out into a pharmacy), on the pharmacy side the lines a warehouse moved into it (调入), and price
// adjustments (调价, quantity unchanged). The balance is counted back from the store's current 结存 of the drug,
// so the card always ends at the stock held now, even when stock was booked before any document was kept.
namespace StockCard {

// The print toolbar's kinds of the card: its own template for each side.
constexpr int WarehousePrintKind = 28;
constexpr int PharmacyPrintKind = 29;

// The card's rows: first "期初结存" at the period's start, then each movement during the period. Columns 时间,
// 单据号, 摘要, 往来单位, 批号, 有效期, 入库数量, 出库数量, 结存, 零售价, 说明.
Statement rows(StoreSide side, const QString& store, const QString& stockName, const Period& period);

// The totals of the same card.
bool readTotals(Database& db, StoreSide side, const QString& store, const QString& stockName, const Period& period,
                StockCardTotals* totals, QString* error);
// "期初结存[20] 入库[30] 出库[12.5] 期末结存[37.5] 粒"
QString totalsText(const StockCardTotals& totals, const QString& unit);

} // namespace StockCard
