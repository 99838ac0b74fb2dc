#pragma once

#include "db/Statement.h"
#include "documents/DocumentKind.h"
#include "ui/Period.h"
#include "views/StockStatus.h"

#include <QVariant>

class Database;

// What a statistics run selects: a period of document time and the five optional filters. A ticked filter with
// an empty value finds nothing, except the drug text, whose empty value keeps every line with a name or a code.
struct StatisticsCriteria
{
    Period period;
    StockCriterion party;    // 供货单位 (stock-in) or 领货单位 (stock-out), exact
    StockCriterion store;    // 药库 or 药房, exact
    StockCriterion handler;  // 经办人, exact
    StockCriterion operatorName; // 操作员, exact
    StockCriterion drug;     // part of the line's 名称, 拼音码, 五笔码 or 自编码
};

// The two statements of one run over the same lines: the lines with their document headers, and one row of totals.
struct StatisticsRun
{
    Statement lines;
    Statement totals;

    bool isEmpty() const { return lines.isEmpty(); }
};

// Figures of a run's totals row; a sum over no lines is null.
struct StatisticsTotals
{
    qint64 documents = 0;
    QVariant quantity;
    QVariant wholesale;
    QVariant purchase;
    QVariant retail;
};

// The stock-in and stock-out statistics of one store side: every document line of a period (with its header) that
// passes the filters, and one total over exactly those lines. Documents without lines are neither listed nor
// counted.
namespace StockStatistics {

StatisticsRun build(const DocumentKind& kind, const StatisticsCriteria& criteria);

// 供货单位 or 领货单位
QString partyColumn(const DocumentKind& kind);
// The pick list modes behind the party and handler buttons (52/53, 56/57, 62/63, 64/65).
int partyPickMode(const DocumentKind& kind);
int handlerPickMode(const DocumentKind& kind);

bool readTotals(Database& db, const Statement& totals, StatisticsTotals* result, QString* error);
// "合计：单据[2] 数量[30.00] 批发价[…] 实进价[…] 零售价[…]"
QString totalsText(const StatisticsTotals& totals);

} // namespace StockStatistics
