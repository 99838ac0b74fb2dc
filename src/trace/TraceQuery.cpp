/*
 * Builds the SQL behind the traceability query and the export, and reads the export into rows.
 * Each list pairs its rows with a count over the same conditions and bound values, which a caller
 * runs separately. Values are bound in the order their placeholders appear in the text. Table
 * names and side filters from StoreSide are pasted into the text, while drug names, batches,
 * numbers and kinds are passed only as bound values.
 */
#include "trace/TraceQuery.h"

#include "db/Database.h"
#include "trace/TraceExport.h"

namespace TraceQuery {
namespace {

// The boxes in stock of the matching batch rows of one side: found through the side's batch rows, as the book
// keeps them.
Statement inStockOf(StoreSide side, const QString& stockName, const QString& batch)
{
    // The bound values follow the placeholders: the side's store column for 库别, the in-stock
    // state, then the drug name. 单据号 is taken from the box's movement with the highest id.
    Statement s{QStringLiteral("select c.id, c.追溯码, c.类型, c.名称, c.批号, c.有效期, c.库别, c.库房, c.时间,"
                               " (select m.单据号 from zs_move m where m.码ID = c.id order by m.id desc limit 1)"
                               " as 单据号 from zs_code c where c.库别 = ? and c.状态 = ? and c.库存ID in"
                               " (select k.id from %1 k where k.名称 = ?")
                    .arg(side.table(QStringLiteral("kcsub"))),
                {side.storeColumn(), TraceBook::inStock(), stockName}};
    if (!batch.isEmpty()) {
        s.sql += QStringLiteral(" and k.批号 = ?");
        s.values << batch;
    }
    // The batch condition belongs inside the subquery, so the closing parenthesis comes only after
    // it.
    s.sql += QLatin1Char(')');
    return s;
}

} // namespace

List history(qint64 codeId)
{
    return {{QStringLiteral("select m.id, m.时间, m.单据类型, m.单据号, m.行号, m.库房, m.往来单位, m.操作员"
                            " from zs_move m where m.码ID = ? order by m.id"),
             {codeId}},
            {QStringLiteral("select count(*) from zs_move where 码ID = ?"), {codeId}}};
}

List ofDocument(const QString& number, const QString& documentKind)
{
    // The same condition and values serve both rows and count, so both see the same filter.
    QString where = QStringLiteral(" where m.单据号 = ?");
    QVariantList values{number};
    if (!documentKind.isEmpty()) {
        where += QStringLiteral(" and m.单据类型 = ?");
        values << documentKind;
    }
    // Rows list movements but the count counts distinct boxes, so a box moved twice under one
    // number gives two rows and adds one to the count.
    return {{QStringLiteral("select m.id, c.追溯码, m.单据类型, m.单据号, m.行号, c.名称, c.批号, c.有效期, m.库房,"
                            " m.往来单位, c.状态, m.时间, m.操作员 from zs_move m join zs_code c on c.id = m.码ID")
                 + where + QStringLiteral(" order by m.时间, m.单据类型, m.行号, m.id"),
             values},
            {QStringLiteral("select count(distinct m.码ID) from zs_move m") + where, values}};
}

List inStock(std::optional<StoreSide> side, const QString& stockName, const QString& batch)
{
    Statement rows;
    if (side) {
        rows = inStockOf(*side, stockName, batch);
    } else {
        const Statement warehouse = inStockOf(StoreSide::warehouse(), stockName, batch);
        const Statement pharmacy = inStockOf(StoreSide::pharmacy(), stockName, batch);
        // The warehouse values come first because its placeholders come first in the union.
        rows = {QStringLiteral("select * from (%1 union all %2) t").arg(warehouse.sql, pharmacy.sql),
                warehouse.values + pharmacy.values};
    }
    // The count wraps the statement before the ordering is added, so it stays unordered. After the
    // union the ordering names output columns without the c. prefix, since that alias exists only
    // inside t.
    const Statement count{QStringLiteral("select count(*) from (%1) t").arg(rows.sql), rows.values};
    rows.sql = side ? rows.sql + QStringLiteral(" order by c.库房, c.批号, c.id")
                    : rows.sql + QStringLiteral(" order by 库别, 库房, 批号, id");
    return {rows, count};
}

bool readCount(Database& db, const Statement& count, int* value, QString* error)
{
    bool ok = false;
    const QVariant n = db.value(count, error, &ok);
    *value = ok ? n.toInt() : 0;
    return ok;
}

QString movesText(int moves)
{
    return QStringLiteral("合计：流向记录[%1]条").arg(moves);
}

QString codesText(int codes)
{
    return QStringLiteral("合计：追溯码[%1]个").arg(codes);
}

QString boxText(const TraceBook::Box& box)
{
    return QStringLiteral("药品：%1　批号：%2　有效期：%3　库房：%4（%5）　状态：%6")
        .arg(box.stockName, box.batch, box.expiry, box.store, box.side.storeColumn(), box.state);
}

QStringList documentKinds()
{
    return {QStringLiteral("入库"), QStringLiteral("盘点入库"), QStringLiteral("出库"),
            QStringLiteral("调拨"), QStringLiteral("报损"),     QStringLiteral("拆零")};
}

QString allKinds()
{
    return QStringLiteral("全部");
}

Statement exportRows(const ExportFilter& filter)
{
    Statement s{QStringLiteral("select c.追溯码, c.类型, c.产品码, c.名称, c.批号, c.有效期, m.单据类型, m.单据号,"
                               " m.行号, m.库房, m.往来单位, m.时间, m.操作员 from zs_move m"
                               " join zs_code c on c.id = m.码ID where m.时间 >= ? and m.时间 <= ?"),
                {filter.period.startText(), filter.period.endText()}};
    if (!filter.documentKind.isEmpty()) {
        s.sql += QStringLiteral(" and m.单据类型 = ?");
        s.values << filter.documentKind;
    }
    // a movement belongs to the side of the store it was booked in
    if (filter.side)
        s.sql += QStringLiteral(" and m.库房 in (select mc from jb_ykf where %1)").arg(filter.side->storeFilter());
    s.sql += QStringLiteral(" order by m.时间, m.id");
    return s;
}

bool readExportRows(Database& db, const ExportFilter& filter, QList<TraceExportRow>* rows, QString* error)
{
    bool ok = false;
    const QList<QSqlRecord> records = db.records(exportRows(filter), error, &ok);
    if (!ok)
        return false;
    // The list is cleared only after the query succeeded, so a failure leaves the caller's rows as
    // they were.
    rows->clear();
    rows->reserve(records.size());
    for (const QSqlRecord& r : records) {
        // Indices follow the select list of exportRows: 名称 at 3 is split into name, size and
        // maker, and 行号 at 8 is the only number.
        const auto text = [&r](int i) { return r.value(i).toString(); };
        TraceExportRow row;
        row.code = text(0);
        row.kind = text(1);
        row.productPart = text(2);
        const TraceExport::StockNameParts name = TraceExport::splitStockName(text(3));
        row.name = name.name;
        row.size = name.size;
        row.maker = name.maker;
        row.batch = text(4);
        row.expiry = text(5);
        row.documentKind = text(6);
        row.number = text(7);
        row.line = r.value(8).toInt();
        row.store = text(9);
        row.party = text(10);
        row.time = text(11);
        row.operatorName = text(12);
        rows->append(row);
    }
    return true;
}

} // namespace TraceQuery
