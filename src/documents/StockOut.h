#pragma once

#include "db/Statement.h"
#include "db/StoreSide.h"
#include "documents/StockIn.h"
#include "documents/StockRule.h"

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>

class Database;

// The batch row picked from the stock-out search: what the next line is taken from.
struct PickedBatch
{
    qint64 id = 0;             // the row's id; 0 while nothing is picked
    QString stockName;         // 名称, trimmed
    double stock = 0;          // its 结存 when it was picked
    double wholesalePrice = 0; // 批发价
    double purchasePrice = 0;  // 实进价
    double retailPrice = 0;    // 零售价
    QString batch;             // 批号, trimmed
    QString produced;          // 生产期
    QString expires;           // 有效期
    QString type;              // 类型, trimmed
    QString unit;              // 单位, trimmed
    QString pinyin, wubi, ownCode;

    bool isPicked() const { return id > 0; }
    // Expired when its 有效期 lies before `today`; a batch without a readable expiry date never is.
    bool isExpired(const QDate& today) const { return expiresBefore(expires, today); }
    static bool expiresBefore(const QString& expires, const QDate& today);
    static PickedBatch fromRow(const QSqlRecord& row);
    // A stock-out line of `quantity` loose units from this row; a whole-package line also carries its loose prices.
    DocumentLine line(double quantity) const;
};

// The whole unit and conversion factor the catalogue gives a stock name; null values when it gives none.
struct Packaging
{
    QVariant wholeUnit; // 整量单位
    QVariant factor;    // 换算系数
};

// What the entry rows of the stock-out window hold when "添加 F9" is pressed.
struct StockOutEntry
{
    bool loose = true;  // 散量出库 ticked
    bool whole = false; // 整量出库 ticked
    QString searchText; // the search box
    QString looseQuantity; // edt7
    QString wholeQuantity; // edt11
    QString factor;        // edt15
};

// The header of a stock-out document as the header dialog filled it.
struct StockOutHeader
{
    QString number;   // 单据号
    QString receiver; // 领货单位
    QString store;    // 药库 / 药房: the issuing store
    QString handler;  // 经办人
    bool loss = false; // a loss write-off rather than an issue
};

// A stock-out document: issues to a receiving unit or loss write-offs out of one store. Lines are held until the
// save, which stores them with the header, lowers each picked batch row and, for a warehouse issue to a
// pharmacy, raises that pharmacy's stock — all at once.
class StockOutDocument : public PendingLines
{
public:
    // Refused: a box's code cannot leave (gone already, of another store); `error` says which.
    enum class SaveResult { Saved, NoLines, ShortStock, Refused, Failed };

    explicit StockOutDocument(StoreSide side);

    StoreSide side() const { return m_side; }
    QString headerTable() const { return m_side.table("ck"); }
    QString linesTable() const { return m_side.table("ckyp"); }

    // Batch rows of `store` with 结存 not 0 whose codes, name or category contain the text (a 13-character text:
    // whose barcode does); nothing for text holding a double-byte character or only blanks. A drug's batches come
    // together, the earliest 有效期 first (batches without one last), then by id.
    Statement batchSearch(const QString& store, const QString& text) const;
    // A batch row of `store` as the batch search gives it; empty when there is none there.
    QSqlRecord batchRow(Database& db, const QString& store, qint64 id, QString* error, bool* ok) const;
    // The 结存 of one batch row now; 0 when the row is gone.
    double batchStock(Database& db, qint64 id, QString* error, bool* ok) const;
    // The whole unit and factor of a stock name: 名称, and 规格 and 产地 when the name has them.
    static Packaging packaging(Database& db, const QString& stockName, QString* error, bool* ok);

    // The other batch rows of the picked batch's drug (the same 名称) in `store` holding stock, earliest 有效期
    // first, each with its 结存 now.
    QList<PickedBatch> otherBatches(Database& db, const QString& store, const PickedBatch& batch, QString* error,
                                    bool* ok) const;

    // The quantity of the pending lines already taken from a batch row.
    double pendingFrom(qint64 batchId) const;
    // Runs the add checks in order against the picked row's stock less what the pending lines already take from
    // it, and builds the line. When the row holds too little but `others` (further batches of the drug, in the
    // order they are to be taken) hold the rest, the refusal names the batch to take next; nothing is split.
    EntryResult checkEntry(const StockOutEntry& entry, const PickedBatch& batch,
                           const QList<PickedBatch>& others = {}) const;

    // Stores the document in one transaction. Each batch row is checked again inside it: when another document
    // took the stock meanwhile the save stops with ShortStock and `error` names the drug. The number becomes
    // final here (the next free one when another program stored it meanwhile). On success the lines are
    // emptied; on any failure nothing is stored and the lines stay.
    SaveResult save(Database& db, const StockOutHeader& header, const QString& operatorName, const QDateTime& now,
                    QString* storedNumber, QString* error);
    // The codes the last save entered as they left: boxes received before their codes were collected.
    const QStringList& unknownCodes() const { return m_unknownCodes; }

    // A warehouse issue moves the stock into the receiving unit when that unit is a pharmacy: its name contains
    // 药房, or it is kept as a pharmacy kind (门诊药房, 住院药房, 科室药房) among the stores, which the pharmacy
    // side books stock into under whatever name it has. `ok` is false on a database error.
    bool transfersTo(Database& db, const QString& receiver, bool* ok, QString* error) const;

private:
    // What a refusal for short stock adds when the drug's other batches hold the rest: the next batch to take.
    QString shortfallAdvice(const PickedBatch& batch, double available, double quantity,
                            const QList<PickedBatch>& others) const;

    StoreSide m_side;
    QStringList m_unknownCodes;
};
