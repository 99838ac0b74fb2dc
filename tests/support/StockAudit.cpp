/*
 * Runs a fixed set of SQL checks on a database and collects every fault found as one line of text.
 * rowsOf flattens each result row into a single string and records a failed query as a fault of
 * its own; expectNone reports the rows of a query that should return none. intoRow builds the
 * correlated subquery that sums what document lines brought into a batch row. faults runs the
 * checks on both store sides, then compares the supplier ledger with the warehouse stock-in lines;
 * lineCount totals the lines of the four document-line tables.
 */
#include "support/StockAudit.h"

#include "db/Database.h"
#include "db/StoreSide.h"

#include <QSqlRecord>

namespace StockAudit {
namespace {

// rows of a statement, each as "a | b | c"; a failing statement is itself a fault
QStringList rowsOf(Database& db, const QString& sql, QStringList& faults)
{
    QString error;
    bool ok = false;
    // The statement takes no bound values; on failure `ok` is false and the fault names both the
    // error and the statement, and the loop below still runs over whatever came back.
    const QList<QSqlRecord> rows = db.records({sql, {}}, &error, &ok);
    if (!ok)
        faults << QStringLiteral("audit query failed: %1 (%2)").arg(error, sql);
    QStringList out;
    for (const QSqlRecord& r : rows) {
        QStringList fields;
        for (int i = 0; i < r.count(); ++i)
            fields << r.value(i).toString();
        // A row (12, 阿莫西林胶囊, 3.5) becomes "12 | 阿莫西林胶囊 | 3.5".
        out << fields.join(QStringLiteral(" | "));
    }
    return out;
}

void expectNone(Database& db, const QString& what, const QString& sql, QStringList& faults)
{
    const QStringList rows = rowsOf(db, sql, faults);
    // At most the first five offending rows are reported for each check, each prefixed by what the
    // check looks for, so one badly broken table does not flood the answer.
    for (const QString& row : rows.mid(0, 5))
        faults << what + QStringLiteral(": ") + row;
}

// what the lines of `lines`/`headers` brought into batch row k: same store (the header's `storeColumn` against
// the row's `rowColumn`), stock name, unit, prices, batch number and dates
QString intoRow(const QString& lines, const QString& headers, const QString& storeColumn, const QString& rowColumn)
{
    // The subquery refers to `k`, the alias of the caller's batch table, so it only works when
    // spliced inside a query that defines k; coalesce turns a batch that no line fed into 0
    // instead of null.
    return QStringLiteral("select coalesce(sum(l.数量), 0) from %1 l join %2 h on h.单据号 = l.单据号"
                          " where h.%3 = k.%4 and l.名称 = k.名称 and l.单位 = k.单位 and l.批发价 = k.批发价"
                          " and l.实进价 = k.实进价 and l.零售价 = k.零售价 and l.批号 = k.批号"
                          " and l.生产期 = k.生产期 and l.有效期 = k.有效期")
        .arg(lines, headers, storeColumn, rowColumn);
}

} // namespace

QStringList faults(Database& db)
{
    QStringList f;
    // the server looks after its own storage; the file is checked page by page
    if (!db.dialect().isServer()) {
        const QStringList integrity = rowsOf(db, QStringLiteral("pragma integrity_check"), f);
        if (integrity != QStringList{QStringLiteral("ok")})
            f << QStringLiteral("integrity_check: ") + integrity.join(';');
    }
    for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
        // Each side is checked for both document kinds: rk/rkyp (stock-in) and ck/ckyp
        // (stock-out), header table first.
        for (const auto& [head, body] : {std::pair{"rk", "rkyp"}, std::pair{"ck", "ckyp"}}) {
            const QString h = side.table(head), l = side.table(body);
            expectNone(db, h + QStringLiteral(" header without lines"),
                       QStringLiteral("select 单据号 from %1 where 单据号 not in (select 单据号 from %2)").arg(h, l), f);
            expectNone(db, l + QStringLiteral(" lines without header"),
                       QStringLiteral("select 单据号, 名称 from %2 where 单据号 not in (select 单据号 from %1)").arg(h, l),
                       f);
            expectNone(db, h + QStringLiteral(" number stored twice"),
                       QStringLiteral("select 单据号 from %1 group by 单据号 having count(*) > 1").arg(h), f);
        }
        const QString k = side.table("kcsub");
        // The check `结存 <> round(结存, 4)` flags values carrying more than four decimals, such as
        // 1.23456.
        expectNone(db, k + QStringLiteral(" below zero or unrounded"),
                   QStringLiteral("select id, 结存 from %1 where 结存 < 0 or 结存 <> round(结存, 4)").arg(k), f);
        QString in = intoRow(side.table("rkyp"), side.table("rk"), side.storeColumn(), side.storeColumn());
        if (!side.isWarehouse()) // a warehouse issue to a pharmacy is that pharmacy's stock-in
            in += QStringLiteral(") + (") + intoRow("yk_ckyp", "yk_ck", "领货单位", side.storeColumn());
        // outq sums the stock-out lines whose batch column points at k.id. A row that received 10
        // and issued 3.5 must hold 6.5, within 1e-9 after rounding to four places.
        expectNone(db, k + QStringLiteral(" stock differs from its lines"),
                   QStringLiteral("select id, 名称, 结存, inq, outq from (select k.id, k.名称, k.结存, (%1) as inq,"
                                  " (select coalesce(sum(数量), 0) from %2 where %3 = k.id) as outq from %4 k)"
                                  " s where abs(结存 - round(inq - outq, 4)) > 1e-9")
                       .arg(in, side.table("ckyp"), side.batchColumn(), k),
                   f);
    }
    const QString ledger = QStringLiteral("select 名称, 入库时间, 数量 from jb_ghsfk");
    // A booked line carries its header's 时间, so a ledger row with another 入库时间 shows up as a
    // difference in both directions.
    const QString booked = QStringLiteral("select l.名称, h.时间, l.数量 from yk_rkyp l join yk_rk h on h.单据号 = l.单据号");
    expectNone(db, QStringLiteral("ledger row without its line"),
               QStringLiteral("select * from (%1 except %2) d").arg(ledger, booked), f);
    expectNone(db, QStringLiteral("warehouse line without its ledger row"),
               QStringLiteral("select * from (%2 except %1) d").arg(ledger, booked), f);
    // `except` compares sets, so two identical ledger rows for one line would slip past the two
    // checks above; comparing the counts catches them.
    expectNone(db, QStringLiteral("ledger rows differ from the warehouse lines in number"),
               QStringLiteral("select a, b from (select count(*) a from jb_ghsfk) x, (select count(*) b from yk_rkyp) y"
                              " where a <> b"),
               f);
    return f;
}

int lineCount(Database& db)
{
    // All four line tables are counted in one statement, so the total comes from a single read.
    return db.value({QStringLiteral("select (select count(*) from yk_rkyp) + (select count(*) from yk_ckyp)"
                                    " + (select count(*) from yf_rkyp) + (select count(*) from yf_ckyp)"),
                     {}})
        .toInt();
}

} // namespace StockAudit
