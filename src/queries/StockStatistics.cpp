#include "queries/StockStatistics.h"

#include "db/Database.h"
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
    // both statements read the same lines: the grid's rows are exactly the lines the totals add up
    QString from = QStringLiteral(" from %1 a join %2 b on b.单据号 = a.单据号 where a.时间 between ? and ?")
                       .arg(kind.headerTable(), kind.linesTable());
    QVariantList values{criteria.period.startText(), criteria.period.endText()};
    QueryConditions::addExact(&from, &values, "a." + partyColumn(kind), criteria.party);
    QueryConditions::addExact(&from, &values, "a." + kind.side.storeColumn(), criteria.store);
    QueryConditions::addExact(&from, &values, QStringLiteral("a.经办人"), criteria.handler);
    QueryConditions::addExact(&from, &values, QStringLiteral("a.操作员"), criteria.operatorName);
    if (criteria.drug.ticked) {
        from += QStringLiteral(" and (b.名称 like ? escape '\\' or b.拼音码 like ? escape '\\'"
                               " or b.五笔码 like ? escape '\\' or b.自编码 like ? escape '\\')");
        const QString pattern = containsPattern(criteria.drug.value.trimmed());
        values << pattern << pattern << pattern << pattern;
    }
    // the lines as the documents and their lines were stored
    return {{QStringLiteral("select ") + lineColumns(kind) + from + QStringLiteral(" order by a.rowid, b.rowid"), values},
            {QStringLiteral("select count(distinct b.单据号), sum(b.数量), sum(b.批发价 * b.数量),"
                            " sum(b.实进价 * b.数量), sum(b.零售价 * b.数量)")
                 + from,
             values}};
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
