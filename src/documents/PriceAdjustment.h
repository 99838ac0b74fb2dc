#pragma once

#include "db/Statement.h"
#include "db/StoreSide.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <optional>

class Database;

// The batch picked for repricing, as the window shows it.
struct RepricedBatch
{
    QString store;       // 药库 / 药房 of the picked row
    QString stockName;   // 名称
    double stock = 0;    // 结存 as shown, two decimals
    QString unit;        // 单位
    double oldPrice = 0; // 零售价 as shown, four decimals
    QString batch;       // 批号, as stored
    QString produced;    // 生产期, as stored
    QString expires;     // 有效期, as stored

    bool isEmpty() const { return store.trimmed().isEmpty(); }
    // A row of the batch search.
    static RepricedBatch fromRow(const QSqlRecord& row, StoreSide side);
};

// Revaluing a batch's retail price in one store side's stock, with the gain or loss on the stock on hand logged
// in yk_tj / yf_tj.
class PriceAdjustment
{
public:
    enum class Outcome { Saved, NoBatch, NoPrice, BadPrice, BatchGone, Failed };

    PriceAdjustment(Database& db, StoreSide side);

    // Rows of every store of the side with 结存 not 0 whose codes or barcode contain the trimmed text; nothing
    // (an empty statement) for text holding a double-byte character or only blanks.
    Statement search(const QString& text) const;
    Statement logStatement() const;
    // "合计 记录[n] 数量[…] 调前[￥…] 调后[￥…] 盈亏[￥…]" over the whole log; empty while the log is empty.
    QString totalsLine(QString* error, bool* ok = nullptr) const;

    // (new − old) × 结存 for the shown texts; nothing when the new price is empty or not a number.
    static std::optional<double> profit(const QString& newPrice, const RepricedBatch& batch);

    // Gives every stock row of the batch's name, number and dates (every store, any 结存) the new price and logs
    // the change, all in one transaction.
    Outcome save(const RepricedBatch& batch, const QString& newPrice, const QString& operatorName,
                 const QDateTime& now, QString* error);

    // The message an outcome other than Saved and Failed shows.
    static QString message(Outcome outcome);

private:
    Database& m_db;
    StoreSide m_side;
};
