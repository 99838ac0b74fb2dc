#pragma once

#include "db/Statement.h"
#include "db/StoreSide.h"

#include <QList>
#include <QString>
#include <optional>

class Database;

// What a stock list shows and the totals over the same rows.
struct StockQuery
{
    Statement list;
    Statement totals;
};

// One criterion of the advanced stock query: ticked or not, and its (trimmed) input.
struct StockCriterion
{
    bool ticked = false;
    QString value;
};

// Count and sums of a stock list.
struct StockTotals
{
    qint64 count = 0;
    double quantity = 0;
    double wholesale = 0;
    double purchase = 0;
    double retail = 0;
};

// The statements of the stock status window: opening list, quick search and advanced query, each with its
// totals statement over the same rows.
namespace StockStatus {

// Batches in stock (结存 not 0), newest first.
StockQuery opening(StoreSide side);
// Batches in stock whose 拼音码, 五笔码, 自编码 or 条形码 contain the trimmed text; nothing (no query) for text
// with a double-byte character or only blanks.
std::optional<StockQuery> quickSearch(StoreSide side, const QString& text);
// The same rows in the same order and the same totals, read through the stock names holding a letter or two that
// few names hold (the window's keystrokes).
std::optional<StockQuery> quickSearch(Database& db, StoreSide side, const QString& text);
// The advanced query. `criteria` in their order: supplier, store, type, category, drug name. The run of ticked
// boxes that begins at the first ticked one gives the condition; boxes ticked after a gap are ignored; with none
// ticked every row is listed. Rows with 结存 0 are listed too.
StockQuery advanced(StoreSide side, const QList<StockCriterion>& criteria);

// The condition of the stock views' quick search: 拼音码, 五笔码, 自编码 or 条形码 of the batch row contains the
// trimmed text. `alias` qualifies the columns where the batch table is joined ("a"). Nothing for text with a
// double-byte character or only blanks.
std::optional<Statement> codeCondition(StoreSide side, const QString& text, const QString& alias = {});

bool readTotals(Database& db, const Statement& totals, StockTotals* result, QString* error);
// "合计：记录条数[3] 数量[20.00] 批发价[…] 实进价[…] 零售价[…]"
QString totalsText(const StockTotals& totals);

} // namespace StockStatus
