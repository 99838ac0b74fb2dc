#pragma once

#include "db/Statement.h"
#include "db/StoreSide.h"
#include "ui/Period.h"
#include "views/StockStatus.h"

#include <QVariant>

class Database;

// What a price-record list shows and the totals over the same records.
struct PriceRecordQuery
{
    Statement list;
    Statement totals;
};

// The advanced query of the price records: a period of adjustment time and three optional criteria. A ticked store
// or operator left empty finds nothing; an empty drug text keeps every record of the period.
struct PriceRecordCriteria
{
    Period period;
    StockCriterion store;        // 药库 or 药房, exact
    StockCriterion operatorName; // 操作员, exact
    StockCriterion drug;         // part of the logged 名称
};

// Count and sums of the listed records; a sum over no records is null.
struct PriceRecordTotals
{
    qint64 count = 0;
    QVariant quantity; // 结存
    QVariant before;   // 结存 × 调前零售价
    QVariant after;    // 结存 × 调后零售价
    QVariant gain;     // (调后零售价 − 调前零售价) × 结存
};

// The price-adjustment log of one store side (yk_tj / yf_tj): its lists, totals and the delete that puts the
// adjusted retail price back.
namespace PriceRecords {

PriceRecordQuery all(StoreSide side);
// Records whose store, name, quantity, unit or operator contain the trimmed text; every record for an empty text.
PriceRecordQuery quickSearch(StoreSide side, const QString& text);
PriceRecordQuery advanced(StoreSide side, const PriceRecordCriteria& criteria);

bool readTotals(Database& db, const Statement& totals, PriceRecordTotals* result, QString* error);
// "合计：记录【3】 数量【…】 调前【…】 调后【…】 盈亏【…】"
QString totalsText(const PriceRecordTotals& totals);

// "确定删除【中心药库】中的【…】吗？删除后零售价将转回调前零售价，继续吗？"
QString deleteQuestion(const QString& store, const QString& name);

// Deletes the record and puts back what its adjustment changed: the batch rows of that drug in that store whose
// retail price still is the record's new price return to its old price. Rows repriced again since keep their
// price. One transaction; a record that is gone already changes nothing.
bool remove(Database& db, StoreSide side, qint64 id, QString* error);

} // namespace PriceRecords
