#pragma once

#include "db/Statement.h"
#include "documents/DocumentKind.h"
#include "views/StockStatus.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;
struct Period;

// What a document query window lists and the totals over the lines of the same documents.
struct DocumentList
{
    Statement list;
    Statement totals;
};

// The number of counted rows (documents with lines, or lines) and the sums over their lines: the same figures
// as a stock list's totals.
using DocumentTotals = StockTotals;

// One criterion of the advanced document query: ticked or not, and the value of its field.
using DocumentCriterion = StockCriterion;

// The statements, names and texts of the document query windows (TfrmYkRkCx, TfrmYfRkCx, TfrmYkCkCx, TfrmYfCkCx),
// their detail windows and their advanced queries, for one store side and direction.
namespace DocumentQuery {

QString windowName(DocumentKind kind);         // TfrmYkRkCx …
QString caption(DocumentKind kind);            // "药库-入库单查询(双击表格查看清单)" …
QString detailWindowName(DocumentKind kind);   // TfrmYkRkCxS …
QString advancedWindowName(DocumentKind kind); // TfrmYkGjCx, TfrmYfGjCx, TfrmYkCkGjCx, TfrmYfCkGjCx
QString advancedCaption(DocumentKind kind);    // "药库-入库查询-高级查询" …
int documentPrintKind(DocumentKind kind);      // 9, 22, 12, 25
int listPrintKind(DocumentKind kind);          // 90, 220, 120, 250

// The header columns the list shows, in their order: 单据号, the party columns, the store, 经办人, 时间, 操作员.
QStringList listColumns(DocumentKind kind);
// The columns the quick search looks into, in their order.
QStringList searchedColumns(DocumentKind kind);
// The line columns the detail window shows; a stock-out's carry 结存, the current stock of the line's batch.
QStringList detailColumns(DocumentKind kind);

// Every document of the store: stock-out lists newest first, stock-in lists in stored order.
DocumentList opening(DocumentKind kind);
// Documents with the trimmed text anywhere in one of the searched columns (typed % _ ' match themselves); an
// empty text lists every document, in stored order.
DocumentList quickSearch(DocumentKind kind, const QString& text);
// Documents of the period whose fields equal the trimmed values of the ticked criteria, given in their order:
// party (供货单位 or 领货单位), store, 经办人, 操作员. An unticked criterion adds nothing; a ticked one with an
// empty value matches only documents whose field is empty.
DocumentList advanced(DocumentKind kind, const Period& period, const QList<DocumentCriterion>& criteria);

// The detail of document `number`: its lines (stock-out lines each once, with the current stock of the batch row
// they lowered, empty when that row is gone) and the totals over the same lines.
DocumentList detail(DocumentKind kind, const QString& number);

// The store names of the advanced query's drop-down and the operator names.
Statement storeNames(DocumentKind kind);
Statement operatorNames();

// Reads the one row of a totals statement.
bool readTotals(Database& db, const Statement& totals, DocumentTotals* result, QString* error);
// "合计：单据[2] 数量[30.00] 批发价[…] 实进价[…] 零售价[…]"
QString totalsText(const DocumentTotals& totals);
// "合计：记录[2] 数量[30.00] …"
QString detailTotalsText(const DocumentTotals& totals);

} // namespace DocumentQuery
