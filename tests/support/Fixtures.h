#pragma once

#include "db/Statement.h"
#include "db/StoreSide.h"
#include "documents/StockRule.h"

#include <QString>
#include <QVariantMap>

class Database;

// Rows a test needs, with sensible values for every column it does not name.
namespace Fixtures {

// A catalogue row; `fields` overrides the defaults (名称 阿莫西林胶囊, 规格 0.25g*24, 产地 华北制药, 单位 粒,
// 换算系数 24, 整量单位 盒, 批发价 0.5, 整量批价 12, 零售价 0.8, 类型 西药, 拼音码 AMXLJN …). Returns the id.
qint64 addDrug(Database& db, const QVariantMap& fields = {});
// The stock name 名称\规格\产地 of a catalogue row.
QString stockNameOf(Database& db, qint64 drugId);
// A batch row of `side`'s stock table; `fields` overrides the defaults (store 中心药库 / 门诊药房, 结存 10,
// 批号 B001, dates 2025-01-01 / 2097-01-01, prices 0.5/0.45/0.8, 单位 粒). Returns the id.
qint64 addStock(Database& db, StoreSide side, const QString& stockName, const QVariantMap& fields = {});
// A stock-in line of the stock name: batch B001 made 2025-01-01 good until 2097-01-01, bought at 0.45, wholesale
// 0.5, retail 0.8, 西药 in 粒; `batchId` the batch row it goes into, 0 for the one the save finds or makes.
DocumentLine purchaseLine(const QString& stockName, double quantity, qint64 batchId = 0);
// Inserts a row into any table from column → value.
qint64 insertRow(Database& db, const QString& table, const QVariantMap& fields);
// How many rows `table` holds (under an optional condition with bound values).
int count(Database& db, const QString& table, const QString& where = {}, const QVariantList& values = {});

// Makes every `event` ("insert", "update", "delete") on `table` fail with `message`, as a full disk or a protected
// log would; with `when` (a condition on `new`, for inserts and updates) only the rows it holds for. Returns the
// statement that ends it.
Statement refuseWrites(Database& db, const QString& name, const QString& event, const QString& table,
                       const QString& message, const QString& when = {});
// Removes the search indexes and the tables of short substrings with their triggers, and the stamp: the file as a
// version before them left it.
void removeSearchIndexes(Database& db);
// Removes the document sums and the limit counts with their triggers.
void removeSumsAndLimitCounts(Database& db);
// Adds what a hospital's older file holds, in small: `rows` batch rows in each store of a fifth as many stock names
// and as many catalogue drugs, with varied codes and stock limits that the batches' stock passes or misses; a tenth
// as many documents of each kind, their `rows` lines (5000 at most) about ten to a document (one of them holding
// 150), with quantities and prices in tenths; and price records.
void addOlderFileRows(Database& db, int rows);
// Turns the database file `path` into one of the version before the search indexes holding addOlderFileRows():
// large enough that an index filled in one pass spreads over several segments.
void makeFileBeforeSearchIndexes(const QString& path, int rows);
// The steps the opening of such a file takes to build the search indexes and the tables of short substrings.
int searchBuildSteps();
// The number of segments the search index `index` is kept in.
int searchIndexSegments(Database& db, const QString& index);

} // namespace Fixtures
