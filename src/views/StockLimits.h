#pragma once

#include "db/StoreSide.h"
#include "views/StockStatus.h"

#include <QVariant>
#include <optional>

class Database;

// Which limit the limit view compares each batch with: above the upper limit (overstock) or below the lower one
// (shortage). The main window chooses it through FormMode 6 or 7.
enum class LimitMode { Overstock, Shortage };

// Count and quantity of the listed batches; the quantity as the database returns it (null over no rows).
struct LimitTotals
{
    qint64 count = 0;
    QVariant quantity;
};

// The statements of the limit view: the batches of a store whose own 结存 lies beyond the limit of their drug in
// the catalogue. A batch is matched to its drug through the stock name 名称\规格\产地; a batch whose drug is gone
// from the catalogue, or was renamed, takes no part.
namespace StockLimits {

// The mode of FormMode 6 or 7; nothing for any other value.
std::optional<LimitMode> modeOf(int formMode);
QString caption(StoreSide side, LimitMode mode);
// The catalogue column the mode compares with: 库存上限 or 库存下限.
QString limitColumn(LimitMode mode);

// Every batch beyond the limit, with the columns of its stock row followed by those of its catalogue row.
StockQuery listing(StoreSide side, LimitMode mode);
// The same, narrowed to batches whose 拼音码, 五笔码, 自编码 or 条形码 contains the trimmed text; nothing for text
// with a double-byte character or only blanks.
std::optional<StockQuery> quickSearch(StoreSide side, LimitMode mode, const QString& text);

bool readTotals(Database& db, const Statement& totals, LimitTotals* result, QString* error);
// "合计：记录[2] 数量[132.5]"; with no rows "合计：记录[0] 数量[0.00]".
QString totalsText(const LimitTotals& totals);

} // namespace StockLimits

// The batch detail of one drug in one store: all its stock rows by stock name.
namespace BatchDetail {

// Every row of the stock name, whatever its 结存; the totals read with StockStatus::readTotals.
StockQuery of(StoreSide side, const QString& stockName);

} // namespace BatchDetail
