/*
 * Builds the SQL for one drug's stock card in one store. `movements` gathers every stock-in,
 * stock-out, pharmacy transfer-in and price change into a common table `m`. `openingTables` adds
 * `o`, the opening balance, counted back from the current stock. Both `rows` and `readTotals`
 * prefix these tables to their own select, so the card and its totals use the same movements and
 * the same opening figure. Each value list is built in the order of the placeholders in the joined
 * SQL.
 */
#include "views/StockCard.h"

#include "db/Database.h"
#include "printing/ReportData.h"

#include <QSqlRecord>

namespace StockCard {

namespace {

// The name a loss write-off gives as its receiving unit.
const QString LossUnit = QStringLiteral("报损专用");

// Every movement of the drug in the store, as the common table `m`: 时间, 单据号, 摘要, 往来单位, 批号, 有效期,
// 入库数量, 出库数量, 零售价, 说明, and the order among movements of the same second (k: in, out, price) and rid.
Statement movements(StoreSide side, const QString& store, const QString& stockName)
{
    // Used as `%5`, the store column of the rk, ck and tj headers.
    const QString storeColumn = side.storeColumn();
    // k orders movements with the same time: stock-in 1, stock-out 2, price change 3. Price rows
    // carry null quantities, so they do not move the balance. The loss unit is tested before the
    // 药房 pattern, so a write-off reads 报损.
    QString sql = QStringLiteral(
        "m(时间, 单据号, 摘要, 往来单位, 批号, 有效期, 入库数量, 出库数量, 零售价, 说明, k, rid) as ("
        "select h.时间, h.单据号, '入库', h.供货单位, l.批号, l.有效期, l.数量, null, l.零售价, '', 1, l.rowid"
        " from %1 l join %2 h on h.单据号 = l.单据号 where l.名称 = ? and h.%5 = ?"
        " union all "
        "select h.时间, h.单据号, case when h.领货单位 = ? then '报损' %6 else '出库' end, h.领货单位, l.批号,"
        " l.有效期, null, l.数量, l.零售价, '', 2, l.rowid"
        " from %3 l join %4 h on h.单据号 = l.单据号 where l.名称 = ? and h.%5 = ?"
        " union all "
        "select t.时间, '', '调价', '', '', '', null, null, t.调后零售价,"
        " printf('零售价 %g → %g', t.调前零售价, t.调后零售价), 3, t.id from %7 t where t.名称 = ? and t.%5 = ?")
                      .arg(side.table("rkyp"), side.table("rk"), side.table("ckyp"), side.table("ck"), storeColumn,
                           // only a warehouse stock-out moves stock into the pharmacy it names
                           side.isWarehouse() ? QStringLiteral("when h.领货单位 like '%药房%' then '调出'") : QString(),
                           side.table("tj"));
    // In order: name and store for stock-in; loss unit, name and store for stock-out; name and
    // store for price changes.
    QVariantList values{stockName, store, LossUnit, stockName, store, stockName, store};
    // On the pharmacy side, warehouse stock-out lines whose 领货单位 is this store are added as 调入.
    // They use k 1 so they sort with stock-in.
    if (!side.isWarehouse()) {
        // no pharmacy document is written for stock a warehouse moves in: its stock-out lines are the record
        const StoreSide warehouse = StoreSide::warehouse();
        sql += QStringLiteral(
                   " union all "
                   "select h.时间, h.单据号, '调入', h.药库, l.批号, l.有效期, l.数量, null, l.零售价, '', 1, l.rowid"
                   " from %1 l join %2 h on h.单据号 = l.单据号"
                   " where l.名称 = ? and h.领货单位 = ? and h.领货单位 like '%药房%'")
                   .arg(warehouse.table("ckyp"), warehouse.table("ck"));
        // These two values belong to the appended select, so they must follow the first seven.
        values << stockName << store;
    }
    // Closes the `m(...) as (` opened at the start.
    sql += QLatin1Char(')');
    return {sql, values};
}

// The common tables `m` (movements) and `o` (the balance at the period's start, counted back from the current
// stock through every movement since).
Statement openingTables(StoreSide side, const QString& store, const QString& stockName, const Period& period)
{
    // Opening = current 结存 − net movement since the start. The movement sum has no end bound,
    // because it counts back from the stock held now. Example: 结存 37.5, with 30 in and 12.5 out
    // since the start, gives an opening of 20.
    const Statement m = movements(side, store, stockName);
    QVariantList values = m.values;
    values << stockName << store << period.startText();
    // The outer coalesces make a drug with no stock rows, or no movements, count as 0.
    return {QStringLiteral("with %1, o(q) as (select coalesce((select sum(结存) from %2 where 名称 = ? and %3 = ?), 0)"
                           " - coalesce((select sum(coalesce(入库数量, 0) - coalesce(出库数量, 0)) from m"
                           " where 时间 >= ?), 0)) ")
                .arg(m.sql, side.table("kcsub"), side.storeColumn()),
            values};
}

QVariant number(const QVariant& v)
{
    // Sums over no movements come back null and are read as 0.
    return v.isNull() ? QVariant(0.0) : v;
}

} // namespace

Statement rows(StoreSide side, const QString& store, const QString& stockName, const Period& period)
{
    const Statement with = openingTables(side, store, stockName, period);
    QVariantList values = with.values;
    // After the `with` values come the opening row's 时间, its 说明 "name（store）", then the period's
    // start and end.
    values << period.startText() << QStringLiteral("%1（%2）").arg(stockName, store) << period.startText()
           << period.endText();
    // The opening row gets s = 0 so it sorts first. The running sum is ordered like the outer
    // query, so each row's 结存 is the balance after that movement. The sum covers only movements
    // within the period, added to the opening figure. Example: opening 20; +30 gives 50; −12.5
    // gives 37.5.
    return {with.sql + QStringLiteral(
                           "select 时间, 单据号, 摘要, 往来单位, 批号, 有效期, 入库数量, 出库数量, 结存, 零售价, 说明 from ("
                           "select 0 as s, ? as 时间, '' as 单据号, '期初结存' as 摘要, '' as 往来单位, '' as 批号,"
                           " '' as 有效期, null as 入库数量, null as 出库数量, (select q from o) as 结存,"
                           " null as 零售价, ? as 说明, 0 as k, 0 as rid"
                           " union all "
                           "select 1, 时间, 单据号, 摘要, 往来单位, 批号, 有效期, 入库数量, 出库数量,"
                           " (select q from o) + sum(coalesce(入库数量, 0) - coalesce(出库数量, 0))"
                           " over (order by 时间, k, 单据号, rid rows between unbounded preceding and current row),"
                           " 零售价, 说明, k, rid from m where 时间 >= ? and 时间 <= ?"
                           ") as card order by s, 时间, k, 单据号, rid"),
            values};
}

bool readTotals(Database& db, StoreSide side, const QString& store, const QString& stockName, const Period& period,
                StockCardTotals* totals, QString* error)
{
    const Statement with = openingTables(side, store, stockName, period);
    QVariantList values = with.values;
    values << period.startText() << period.endText();
    const Statement statement{with.sql + QStringLiteral("select (select q from o), sum(入库数量), sum(出库数量) from m"
                                                        " where 时间 >= ? and 时间 <= ?"),
                              values};
    bool ok = false;
    const QList<QSqlRecord> found = db.records(statement, error, &ok);
    // A query failure returns false. An empty result returns true and leaves `totals` unchanged.
    if (!ok || found.isEmpty())
        return ok;
    const QSqlRecord& r = found.first();
    totals->opening = number(r.value(0)).toDouble();
    totals->in = number(r.value(1)).toDouble();
    totals->out = number(r.value(2)).toDouble();
    // Closing is derived, so it equals the running balance on the card's last row.
    totals->closing = totals->opening + totals->in - totals->out;
    return true;
}

QString totalsText(const StockCardTotals& t, const QString& unit)
{
    // Trimming drops the trailing space when the unit is empty.
    const auto text = [](double v) { return ReportDataset::displayText(QVariant(v)); };
    return QStringLiteral("期初结存[%1] 入库[%2] 出库[%3] 期末结存[%4] %5")
        .arg(text(t.opening), text(t.in), text(t.out), text(t.closing), unit)
        .trimmed();
}

} // namespace StockCard
