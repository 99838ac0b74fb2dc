#pragma once

#include "db/Statement.h"
#include "db/StoreSide.h"
#include "documents/PendingLines.h"
#include "documents/StockRule.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class Database;

// The drug picked from the search result: what every line added after it copies.
struct PickedDrug
{
    double retailPrice = 0; // 零售价
    QString type;           // 类型, trimmed
    QString unit;           // 单位, trimmed
};

// What the entry rows of the stock-in window hold when "添加 F9" is pressed.
struct StockInEntry
{
    bool loose = true;  // 散量入库 ticked
    bool whole = false; // 整量入库 ticked
    QString stockName;  // the search box, trimmed
    QString looseQuantity, looseWholesale, loosePurchase;          // edt7, edt9, edt10
    QString wholeQuantity, wholeWholesale, wholePurchase, factor;  // edt11, edt13, edt14, edt15
    QString batch;                                                 // edt18
    QDate produced, expires;                                       // dtp1, dtp2
    QString pinyin, wubi, ownCode; // codes of the current row of the search result
};

// Where the window puts the focus after a refused entry.
enum class EntryField { None, Search, LooseQuantity, WholeQuantity, Batch, LooseWholesale, LoosePurchase,
                        WholeWholesale, WholePurchase };

// The answer of the add checks: a line (when `message` is empty) or the message and the field to focus.
struct EntryResult
{
    QString message;
    EntryField focus = EntryField::None;
    bool added = false; // false also when neither row is ticked
    bool atCursor = false; // a whole-package line goes in at the grid's current position
    DocumentLine line;

    // The refusal of an entry: the message and the field to focus.
    static EntryResult refused(const QString& message, EntryField focus) { return {message, focus}; }
};

// The header of a stock-in document as the header dialog filled it.
struct StockInHeader
{
    QString number;         // 单据号
    QString supplier;       // 供货单位
    QString store;          // 药库 / 药房
    QString handler;        // 经办人
    QString deliveryNote;   // 供货单号
    bool stocktake = false; // a stocktake gain rather than a purchase
};

// A stock-in document: its pending lines until the save, and the save that stores everything at once.
class StockInDocument : public PendingLines
{
public:
    explicit StockInDocument(StoreSide side);

    StoreSide side() const { return m_side; }
    QString headerTable() const { return m_side.table("rk"); }

    // The drug search of the entry: nothing (an empty statement) for text holding a double-byte character or
    // only blanks; a 13-character text is a barcode.
    static Statement drugSearch(const QString& text);
    // Runs the add checks in order and builds the line; it is not yet pending (see add()).
    static EntryResult checkEntry(const StockInEntry& entry, const PickedDrug& drug);
    // The catalogue row of a drug, as the drug search gives it; empty when there is none.
    static QSqlRecord drugRow(Database& db, qint64 drugId, QString* error, bool* ok);

    // Stores the whole document in one transaction: the supplier ledger (warehouse), the lines, the header and
    // the stock of the document's store. The number becomes final here: when another program stored it
    // meanwhile, the next free number of the day is used. On success the pending lines are emptied and
    // `storedNumber` holds the number; on failure nothing is stored and the lines stay.
    bool save(Database& db, const StockInHeader& header, const QString& operatorName, const QDateTime& now,
              QString* storedNumber, QString* error);

private:
    StoreSide m_side;
};
