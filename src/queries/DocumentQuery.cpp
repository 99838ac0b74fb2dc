/*
 * Builds the SQL statements, window names, captions and totals texts of the document query windows
 * for one store side and direction. Each list query hands its condition, values and order to the
 * helper `documents`, which pairs a list statement with a totals statement over the same
 * selection, so the grid and its totals line describe the same documents. Quick search and the
 * advanced query differ only in what they pass to it. The detail statements read one document's
 * lines, joining the batch table for stock-outs. Only readTotals touches the database, by passing
 * the work to the stock totals reader.
 */
#include "queries/DocumentQuery.h"

#include "db/Database.h"
#include "db/DocumentSums.h"
#include "db/TextSearch.h"
#include "ui/Period.h"
#include "ui/TotalsLine.h"

namespace DocumentQuery {

namespace {

// Stock-in documents name a supplier, stock-out documents a receiver; listColumns, searchedColumns
// and advanced all take the party column from here, so the three always agree.
QString partyColumn(DocumentKind kind)
{
    return kind.isIn() ? QStringLiteral("供货单位") : QStringLiteral("领货单位");
}

QString joined(const QStringList& columns)
{
    return columns.join(QStringLiteral(", "));
}

// The list of the documents chosen by `condition` (a condition on the header table, with its values) and the
// one aggregate over their lines' sums: the documents that have lines, and the line sums. A document without
// lines is listed but adds nothing. Unless told otherwise the list is in the order the documents were stored,
// read from the header table itself.
DocumentList documents(DocumentKind kind, const QString& condition, const QVariantList& values,
                       const QString& order = QStringLiteral(" order by rowid"), const TextSearch::Source& source = {})
{
    // A quick search reads the headers through its search tables, given in `source.from`; every
    // other caller reads the header table itself.
    const QString from = source.from.isEmpty() ? kind.headerTable() : source.from;
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
    // The source's values come first because its `from` text stands before the condition in both
    // statements, so its placeholders are bound first.
    const QVariantList all = source.values + values;
    DocumentList result;
    // For a stock-out with no condition and the default order this gives "select 单据号, 领货单位, <store
    // column>, 经办人, 时间, 操作员 from <header table> order by rowid".
    result.list = {QStringLiteral("select %1 from %2%3%4").arg(joined(listColumns(kind)), from, where, order),
                   all};
    // one row per document that has lines, with their sums
    result.totals = {QStringLiteral("select count(*), sum(数量), sum(批发金额), sum(进价金额), sum(零售金额) from %1"
                                    " where 单据号 in (select 单据号 from %2%3)")
                         .arg(DocumentSums::table(kind.linesTable()), from, where),
                     all};
    // The totals statement takes no order clause: its aggregate yields one row whatever the list's
    // order.
    return result;
}

// `counted` labels the count (单据 for documents, 记录 for lines); the count is substituted on its
// own, then the four figures in the order quantity, wholesale, purchase, retail, each formatted by
// totalFigure.
QString sumsText(const QString& counted, const DocumentTotals& t)
{
    return QStringLiteral("合计：%1[%2] 数量[%3] 批发价[%4] 实进价[%5] 零售价[%6]")
        .arg(counted)
        .arg(t.count)
        .arg(totalFigure(t.quantity), totalFigure(t.wholesale), totalFigure(t.purchase), totalFigure(t.retail));
}

} // namespace

QString windowName(DocumentKind kind)
{
    // The side's prefix followed by RkCx for stock-in or CkCx for stock-out.
    return kind.side.pick("TfrmYk", "TfrmYf") + (kind.isIn() ? QStringLiteral("RkCx") : QStringLiteral("CkCx"));
}

QString caption(DocumentKind kind)
{
    return kind.side.pick("药库", "药房") + QStringLiteral("-%1单查询(双击表格查看清单)").arg(kind.verb());
}

QString detailWindowName(DocumentKind kind)
{
    // A detail window's name is its query window's name with a trailing S, for example
    // TfrmYkRkCxS.
    return windowName(kind) + QLatin1Char('S');
}

QString advancedWindowName(DocumentKind kind)
{
    // Unlike windowName, stock-in drops its direction part here (…GjCx) while stock-out keeps Ck
    // (…CkGjCx).
    return kind.side.pick("TfrmYk", "TfrmYf") + (kind.isIn() ? QStringLiteral("GjCx") : QStringLiteral("CkGjCx"));
}

QString advancedCaption(DocumentKind kind)
{
    return kind.side.pick("药库", "药房") + QStringLiteral("-%1查询-高级查询").arg(kind.verb());
}

int documentPrintKind(DocumentKind kind)
{
    // The warehouse side gets 9 for stock-in and 12 for stock-out, the other side 22 and 25;
    // listPrintKind multiplies these by ten.
    if (kind.side.isWarehouse())
        return kind.isIn() ? 9 : 12;
    return kind.isIn() ? 22 : 25;
}

int listPrintKind(DocumentKind kind)
{
    return documentPrintKind(kind) * 10;
}

QStringList listColumns(DocumentKind kind)
{
    // A stock-in list has seven columns, with 供货单号 right after 供货单位; a stock-out list has six.
    QStringList columns{QStringLiteral("单据号"), partyColumn(kind)};
    if (kind.isIn())
        columns << QStringLiteral("供货单号");
    columns << kind.side.storeColumn() << QStringLiteral("经办人") << QStringLiteral("时间") << QStringLiteral("操作员");
    return columns;
}

QStringList searchedColumns(DocumentKind kind)
{
    // 时间 is shown but not searched, and 供货单号 is searched last.
    QStringList columns{QStringLiteral("单据号"), partyColumn(kind), kind.side.storeColumn(), QStringLiteral("经办人"),
                        QStringLiteral("操作员")};
    if (kind.isIn())
        columns << QStringLiteral("供货单号");
    return columns;
}

QStringList detailColumns(DocumentKind kind)
{
    QStringList columns{QStringLiteral("单据号"), QStringLiteral("名称")};
    // Only stock-out lines get 结存, placed after 名称; detail maps it to the batch row's column.
    if (!kind.isIn())
        columns << QStringLiteral("结存");
    columns << QStringLiteral("数量") << QStringLiteral("单位") << QStringLiteral("批发价") << QStringLiteral("实进价")
            << QStringLiteral("零售价") << QStringLiteral("批号") << QStringLiteral("生产期") << QStringLiteral("有效期")
            << QStringLiteral("类型");
    return columns;
}

DocumentList opening(DocumentKind kind)
{
    // Stock-in passes an empty order, so its statement carries no order clause at all; stock-out
    // documents with the same 时间 are ordered by rowid.
    return documents(kind, {}, {}, kind.isIn() ? QString() : QStringLiteral(" order by 时间 desc, rowid"));
}

DocumentList quickSearch(DocumentKind kind, const QString& text)
{
    // One pattern is bound for each searched column because each `like` has its own placeholder: a
    // stock-in search binds six copies, joined by "or".
    const QString pattern = containsPattern(text.trimmed());
    const QStringList columns = searchedColumns(kind);
    QStringList conditions;
    QVariantList values;
    for (const QString& column : columns) {
        conditions << QStringLiteral("%1 like ? escape '\\'").arg(column);
        values << pattern;
    }
    // the headers' search tables find the few that can hold the text; the `like` conditions decide
    const TextSearch::Source source = TextSearch::source(kind.headerTable(), columns, text);
    return documents(kind, conditions.join(QStringLiteral(" or ")), values, QStringLiteral(" order by ") + source.order,
                     source);
}

DocumentList advanced(DocumentKind kind, const Period& period, const QList<DocumentCriterion>& criteria)
{
    const QStringList columns{partyColumn(kind), kind.side.storeColumn(), QStringLiteral("经办人"),
                              QStringLiteral("操作员")};
    // The period always applies. Criteria pair by index with `columns` (party, store, 经办人, 操作员),
    // and any beyond the fourth are ignored. For example, ticking only the second and fourth gives
    // "时间 between ? and ? and <store column> = ? and 操作员 = ?" with four values.
    QString condition = QStringLiteral("时间 between ? and ?");
    QVariantList values{period.startText(), period.endText()};
    for (int i = 0; i < columns.size() && i < criteria.size(); ++i) {
        if (!criteria[i].ticked)
            continue;
        condition += QStringLiteral(" and %1 = ?").arg(columns[i]);
        values << criteria[i].value.trimmed();
    }
    return documents(kind, condition, values);
}

DocumentList detail(DocumentKind kind, const QString& number)
{
    // The trimmed number is bound to both the lines statement and the totals statement.
    const QString n = number.trimmed();
    DocumentList result;
    // Stock-in lines need nothing from the batch table and are read alone, in stored order.
    if (kind.isIn()) {
        result.list = {QStringLiteral("select %1 from %2 where 单据号 = ? order by rowid")
                           .arg(joined(detailColumns(kind)), kind.linesTable()),
                       {n}};
    } else {
        // each line joins the one batch row it lowered, by the id stored with it: a line whose row is gone still
        // shows, and no line shows twice
        QStringList columns;
        for (const QString& c : detailColumns(kind))
            columns << (c == QStringLiteral("结存") ? QStringLiteral("b.结存") : QStringLiteral("a.") + c);
        result.list = {QStringLiteral("select %1 from %2 a left join %3 b on b.id = a.%4 where a.单据号 = ?"
                                      " order by a.rowid")
                           .arg(joined(columns), kind.linesTable(), kind.side.table(QStringLiteral("kcsub")),
                                kind.side.batchColumn()),
                       {n}};
    }
    // Unlike the list totals, which read stored sums, these multiply price by quantity line by
    // line. For example, lines of 10 at 1.5 and 20 at 2.0 give count 2, quantity 30 and amount 55.
    result.totals = {QStringLiteral("select count(*), sum(数量), sum(批发价*数量), sum(实进价*数量), sum(零售价*数量)"
                                    " from %1 where 单据号 = ?")
                         .arg(kind.linesTable()),
                     {n}};
    return result;
}

Statement storeNames(DocumentKind kind)
{
    // The side's filter chooses which rows of jb_ykf are stores of this side; the statement binds
    // no values.
    return {QStringLiteral("select mc from jb_ykf where %1").arg(kind.side.storeFilter()), {}};
}

Statement operatorNames()
{
    return {QStringLiteral("select mz from Public_User"), {}};
}

bool readTotals(Database& db, const Statement& totals, DocumentTotals* result, QString* error)
{
    // DocumentTotals is StockTotals, so the stock list's reader fills it unchanged.
    return StockStatus::readTotals(db, totals, result, error);
}

QString totalsText(const DocumentTotals& totals)
{
    return sumsText(QStringLiteral("单据"), totals);
}

QString detailTotalsText(const DocumentTotals& totals)
{
    return sumsText(QStringLiteral("记录"), totals);
}

} // namespace DocumentQuery
