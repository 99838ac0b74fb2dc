#pragma once

#include "db/StoreSide.h"
#include "trace/TraceCode.h"

#include <QHash>
#include <QSqlRecord>
#include <QString>

class Database;

// A line of a stock document as stored in yk_rkyp/yf_rkyp (and, with the batch id, yk_ckyp/yf_ckyp).
struct DocumentLine
{
    QString stockName; // 名称\规格\产地
    double quantity = 0;
    double wholesalePrice = 0; // 批发价
    double purchasePrice = 0;  // 实进价
    double retailPrice = 0;    // 零售价
    QString batch;             // 批号
    QString produced;          // 生产期, yyyy-MM-dd
    QString expires;           // 有效期, yyyy-MM-dd
    QString type;              // 类型
    QString unit;              // 单位
    QString pinyin;            // 拼音码
    QString wubi;              // 五笔码
    QString ownCode;           // 自编码
    qint64 batchId = 0;        // 库存ID / 药房库存ID of a stock-out line
    QList<TraceCode::Code> traceCodes; // the codes of the line's boxes, as scanned
    bool looseUnits = false;   // a stock-out line of loose units: its boxes are opened, not issued whole

    bool operator==(const DocumentLine&) const = default;
};

// The stock name and the catalogue row behind it, and how a line raises the stock of one store.
namespace StockRule {

// 名称, 规格 and 产地 joined by backslashes, each trimmed.
QString stockName(const QString& name, const QString& spec, const QString& maker);
// The stock name of a catalogue row.
QString stockNameOf(const QSqlRecord& catalogueRow);
// The catalogue row of a stock name: the row of that whole name, else first part = 名称, second part = 规格
// (a row stored with blanks around its parts); the first row by id when several match; an empty record when none does. `ok` is false on a database error.
QSqlRecord catalogueRow(Database& db, const QString& stockName, QString* error, bool* ok);
// The catalogue row whose 名称\规格\产地 is exactly `stockName`, found whole so that a 名称 or 规格 holding
// a "\" still finds its drug; empty when there is none.
QSqlRecord catalogueRowOfWholeName(Database& db, const QString& stockName, QString* error, bool* ok);
// Sum of 结存 over the batch rows of a stock name in one store; 0 when there are none.
double currentStock(Database& db, StoreSide side, const QString& store, const QString& stockName, QString* error,
                    bool* ok);
// Books a document's lines into the stock of `store`, in their order: the row of this store with a line's stock
// name, unit, the three prices, batch number and dates gets the quantity added (结存 is kept to 4 decimal places);
// without such a row a new batch row is created with the catalogue's codes, number, supplier, category and barcode,
// which the document's later lines of that lot raise. A few statements serve all the lines: the batch rows of their
// lots found together, raised together, the new ones inserted together. `rows`, when asked for, receives for each
// line the id of the batch row it went into.
bool raiseStocks(Database& db, StoreSide side, const QString& store, const QList<DocumentLine>& lines, QString* error,
                 QList<qint64>* rows = nullptr);
// Adds to the 结存 of batch rows of `store` (kept to 4 decimal places) each row's amount, negative for what it
// gives: a few statements for all of them.
bool addToStock(Database& db, StoreSide side, const QString& store, const QList<std::pair<qint64, double>>& amounts,
                QString* error);
// The columns of a stock document's line as its table stores them, and a line's values in that order (a stock-out
// line adds its batch row's id after them).
QStringList lineColumns();
QVariantList lineValues(const QString& number, const DocumentLine& line);
// The catalogue rows of `stockNames` as catalogueRow() finds each, read together: by stock name, the names without
// a row left out. `ok` is false on a database error.
QHash<QString, QSqlRecord> catalogueRows(Database& db, const QStringList& stockNames, QString* error, bool* ok);

} // namespace StockRule
