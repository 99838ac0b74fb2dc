#pragma once

#include "db/Statement.h"
#include "db/StoreSide.h"
#include "trace/TraceBook.h"
#include "trace/TraceUpload.h"
#include "ui/Period.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// What the traceability code query asks of the book: where a box went, which boxes a document moved, which boxes
// of a batch are in stock, and the movements of a period as the upload file lists them.
namespace TraceQuery {

// A list and the statement that counts what it lists.
struct List
{
    Statement rows;
    Statement count;
};

// Every movement of the box `codeId` (zs_code.id) in the order they were booked: 时间, 单据类型, 单据号, 行号, 库房,
// 往来单位, 操作员.
List history(qint64 codeId);
// The boxes moved under document number `number` by documents of `documentKind` (empty: of every kind, as each
// kind's documents are numbered on their own: a receipt and a transfer of one day may share a number), in the
// order of time, kind and line: 追溯码, 单据类型, 单据号, 行号, 名称, 批号, 有效期, 库房, 往来单位, 状态, 时间, 操作员.
// Its count counts boxes.
List ofDocument(const QString& number, const QString& documentKind = {});
// The boxes of the drug `stockName` (名称\规格\产地) in stock (在库) on `side` (both sides when none), of batch
// `batch` or, empty, of every batch: 追溯码, 类型, 名称, 批号, 有效期, 库别, 库房, 时间 (since when it is there),
// 单据号 (of that movement).
List inStock(std::optional<StoreSide> side, const QString& stockName, const QString& batch);

// Reads a list's count; false with `error` on a database error.
bool readCount(Database& db, const Statement& count, int* value, QString* error);
// "合计：流向记录[3]条"
QString movesText(int moves);
// "合计：追溯码[12]个"
QString codesText(int codes);

// The line above a box's history: its drug, batch, expiry, where it is now and its state.
QString boxText(const TraceBook::Box& box);

// The document kinds a movement has, as the choice lists them after "全部".
QStringList documentKinds();
QString allKinds(); // 全部

// Which movements an export takes: those booked within `period`, of `documentKind` (empty: every kind), in a
// store of `side` (every store when none).
struct ExportFilter
{
    Period period;
    QString documentKind;
    std::optional<StoreSide> side;
};

// The movements of `filter` in the order they were booked, one row each (columns as TraceExport lists them).
Statement exportRows(const ExportFilter& filter);
// Reads them into rows; false with `error` on a database error.
bool readExportRows(Database& db, const ExportFilter& filter, QList<TraceExportRow>* rows, QString* error);

} // namespace TraceQuery
