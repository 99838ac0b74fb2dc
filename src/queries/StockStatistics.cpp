#include "queries/StockStatistics.h"

#include "db/Database.h"
#include "db/DocumentSums.h"
#include "queries/QueryConditions.h"
#include "ui/TotalsLine.h"

namespace StockStatistics {

namespace {

// The header and line columns a run lists, in the grid's order, then the rest of both rows.
QString lineColumns(const DocumentKind& kind)
{
    const StoreSide side = kind.side;
    QStringList columns{"a.单据号", "a." + partyColumn(kind), "a." + side.storeColumn(), "b.名称", "b.数量", "b.单位",
                        "b.批发价", "b.实进价", "b.零售价", "b.批号", "b.生产期", "b.有效期", "b.类型", "a.经办人",
                        "a.时间", "a.操作员"};
    if (kind.isIn())
        columns << "a.供货单号";
    columns << "b.拼音码" << "b.五笔码" << "b.自编码";
    if (!kind.isIn())
        columns << "b." + side.batchColumn();
    return columns.join(", ");
}

} // namespace

QString partyColumn(const DocumentKind& kind)
{
    return kind.isIn() ? QStringLiteral("供货单位") : QStringLiteral("领货单位");
}

int partyPickMode(const DocumentKind& kind)
{
    if (kind.isIn())
        return kind.side.isWarehouse() ? 52 : 56;
    return kind.side.isWarehouse() ? 62 : 64;
}

int handlerPickMode(const DocumentKind& kind)
{
    return partyPickMode(kind) + 1;
}

StatisticsRun build(const DocumentKind& kind, const StatisticsCriteria& criteria)
{
    // The conditions on the documents, in two spellings of the period: the lines walk the documents in the order
    // they were stored, testing each one's time (`|| ''` keeps the planner off the time index, whose order would
    // make it sort a year of lines before showing the first), while the totals find the period's documents
    // through that index.
    QString where;
    QVariantList values{criteria.period.startText(), criteria.period.endText()};
    QueryConditions::addExact(&where, &values, "a." + partyColumn(kind), criteria.party);
    QueryConditions::addExact(&where, &values, "a." + kind.side.storeColumn(), criteria.store);
    QueryConditions::addExact(&where, &values, QStringLiteral("a.经办人"), criteria.handler);
    QueryConditions::addExact(&where, &values, QStringLiteral("a.操作员"), criteria.operatorName);
    const QString lines = QStringLiteral(" from %1 a join %2 b on b.单据号 = a.单据号 where ")
                              .arg(kind.headerTable(), kind.linesTable());
    QString drug;
    QVariantList lineValues = values;
    if (criteria.drug.ticked) {
        drug = QStringLiteral(" and (b.名称 like ? escape '\\' or b.拼音码 like ? escape '\\'"
                              " or b.五笔码 like ? escape '\\' or b.自编码 like ? escape '\\')");
        const QString pattern = containsPattern(criteria.drug.value.trimmed());
        lineValues << pattern << pattern << pattern << pattern;
    }
    // the lines as the documents and their lines were stored: both walks already come in that order. The walk
    // starts at the period's first stored document, which the time index names at once
    Statement list{QStringLiteral("select ") + lineColumns(kind) + lines
                       + QStringLiteral("a.rowid >= (select min(rowid) from %1 where 时间 between ? and ?)"
                                        " and a.时间 || '' between ? and ?")
                             .arg(kind.headerTable())
                       + where + drug + QStringLiteral(" order by a.rowid, b.rowid"),
                   QVariantList{criteria.period.startText(), criteria.period.endText()} + lineValues};
    // the totals add up exactly the lines listed: a drug's lines one by one, every line of a document through the
    // sums kept per document (a document without lines has no sums row, as it has no line to list)
    const QString sums = QStringLiteral(" sum(b.数量), sum(b.批发价 * b.数量), sum(b.实进价 * b.数量), sum(b.零售价 * b.数量)");
    Statement totals = criteria.drug.ticked
                           ? Statement{QStringLiteral("select count(distinct b.单据号),") + sums + lines
                                           + QStringLiteral("a.时间 between ? and ?") + where + drug,
                                       lineValues}
                           : Statement{QStringLiteral("select count(*), sum(s.数量), sum(s.批发金额), sum(s.进价金额),"
                                                      " sum(s.零售金额) from %1 a join %2 s on s.单据号 = a.单据号"
                                                      " where a.时间 between ? and ?")
                                               .arg(kind.headerTable(), DocumentSums::table(kind.linesTable()))
                                           + where,
                                       values};
    return {list, totals};
}

bool readTotals(Database& db, const Statement& totals, StatisticsTotals* result, QString* error)
{
    QSqlRecord r;
    if (!QueryConditions::readAggregate(db, totals, &r, error))
        return false;
    *result = {r.value(0).toLongLong(), r.value(1), r.value(2), r.value(3), r.value(4)};
    return true;
}

QString totalsText(const StatisticsTotals& totals)
{
    return QStringLiteral("合计：单据[%1] 数量[%2] 批发价[%3] 实进价[%4] 零售价[%5]")
        .arg(QString::number(totals.documents), totalFigure(totals.quantity), totalFigure(totals.wholesale),
             totalFigure(totals.purchase), totalFigure(totals.retail));
}

} // namespace StockStatistics
