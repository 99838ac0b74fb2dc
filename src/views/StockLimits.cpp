#include "views/StockLimits.h"

#include "db/Database.h"
#include "db/LimitCounts.h"
#include "db/StockName.h"
#include "printing/ReportData.h"

namespace StockLimits {

namespace {

// Stock rows joined to their catalogue row through the stock name. The join is written twice: as the stock
// name's own comparison, which finds a drug's batches through their name index, and once more with the batch's
// name as a bare text (`|| ''`), which the catalogue's stock-name index answers, so batches found first by a code
// search each find their drug in one seek
QString joined(StoreSide side)
{
    return QStringLiteral("%1 a inner join jb_yp b on a.名称 = %2 and a.名称 || '' = %2")
        .arg(side.table(QStringLiteral("kcsub")), StockName::expression(QStringLiteral("b")));
}

// The whole shortage list's count and sum without a walk through every short batch: most are used up, and a drug
// with a lower limit is short of each of them. The count is the kept one. The sum adds the batches of only the drugs
// short with a batch in stock: those left out hold 结存 0 and add nothing, the others come in the list's order, so
// the sum is that of every listed row to the last bit. Listed rows all used up sum to a real 0, where no rows give
// nothing.
QString shortageTotals(StoreSide side, const QString& from)
{
    const QString counts = LimitCounts::table(side);
    return QStringLiteral("select n, coalesce(s, case when n > 0 then 0.0 end) from (select"
                          " (select cast(coalesce(sum(%1), 0) as bigint) from %2) as n,"
                          " (select sum(a.结存) from %3 where +b.id in (select 药品ID from %2 where %4 > 0)"
                          " and a.结存 < b.库存下限) as s) as totals")
        .arg(LimitCounts::belowColumn(), counts, from, LimitCounts::belowInStockColumn());
}

StockQuery build(StoreSide side, LimitMode mode, const Statement& extra)
{
    const QString from = joined(side);
    // only the drugs counted with a batch beyond the limit have their batches sought. The count filters the drugs
    // and is no way in (`+b.id`): the rows keep the order of the walk they always had, so do the sums. The whole
    // list tests every drug against the counted ones gathered once; a search, which finds a few batches, looks up
    // the count of each one's drug instead of gathering them all at every keystroke
    const QString countColumn = mode == LimitMode::Overstock ? LimitCounts::aboveColumn() : LimitCounts::belowColumn();
    const QString counted = extra.isEmpty()
                                ? QStringLiteral("+b.id in (select 药品ID from %1 where %2 > 0)")
                                      .arg(LimitCounts::table(side), countColumn)
                                : QStringLiteral("exists (select 1 from %1 c where c.药品ID = b.id and c.%2 > 0)")
                                      .arg(LimitCounts::table(side), countColumn);
    QString where = counted
                    + (mode == LimitMode::Overstock ? QStringLiteral(" and a.结存 > b.库存上限")
                                                    : QStringLiteral(" and a.结存 < b.库存下限"));
    if (!extra.isEmpty())
        where = QStringLiteral("%1 and (%2)").arg(where, extra.sql);
    const Statement list{QStringLiteral("select a.*, b.* from %1 where %2").arg(from, where), extra.values};
    if (mode == LimitMode::Shortage && extra.isEmpty())
        return {list, {shortageTotals(side, from), {}}};
    return {list, {QStringLiteral("select count(*), sum(a.结存) from %1 where %2").arg(from, where), extra.values}};
}

} // namespace

std::optional<LimitMode> modeOf(int formMode)
{
    if (formMode == 6)
        return LimitMode::Overstock;
    if (formMode == 7)
        return LimitMode::Shortage;
    return std::nullopt;
}

QString caption(StoreSide side, LimitMode mode)
{
    const QString prefix = side.pick(QStringLiteral("Vemra药库药房管理系统----"), QStringLiteral("药房----"));
    return prefix + (mode == LimitMode::Overstock ? QStringLiteral("库存高于上限药品(药品积压)")
                                                  : QStringLiteral("库存低于下限药品(库存缺货不足)"));
}

QString limitColumn(LimitMode mode)
{
    return mode == LimitMode::Overstock ? QStringLiteral("库存上限") : QStringLiteral("库存下限");
}

StockQuery listing(StoreSide side, LimitMode mode)
{
    return build(side, mode, {});
}

std::optional<StockQuery> quickSearch(StoreSide side, LimitMode mode, const QString& text)
{
    const auto codes = StockStatus::codeCondition(side, text, QStringLiteral("a"));
    if (!codes)
        return std::nullopt;
    return build(side, mode, *codes);
}

bool readTotals(Database& db, const Statement& totals, LimitTotals* result, QString* error)
{
    bool ok = false;
    const QList<QSqlRecord> rows = db.records(totals, error, &ok);
    if (!ok)
        return false;
    *result = {};
    if (!rows.isEmpty()) {
        result->count = rows.first().value(0).toLongLong();
        result->quantity = rows.first().value(1);
    }
    return true;
}

QString totalsText(const LimitTotals& totals)
{
    if (totals.count == 0)
        return QStringLiteral("合计：记录[0] 数量[0.00]");
    return QStringLiteral("合计：记录[%1] 数量[%2]").arg(totals.count).arg(ReportDataset::displayText(totals.quantity));
}

} // namespace StockLimits

namespace BatchDetail {

StockQuery of(StoreSide side, const QString& stockName)
{
    const QString table = side.table("kcsub");
    return {{QStringLiteral("select * from %1 where 名称 = ?").arg(table), {stockName}},
            {QStringLiteral("select count(*), sum(结存), sum(批发价*结存), sum(实进价*结存), sum(零售价*结存)"
                            " from %1 where 名称 = ?")
                 .arg(table),
             {stockName}}};
}

} // namespace BatchDetail
