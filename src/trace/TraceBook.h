#pragma once

#include "db/StoreSide.h"
#include "trace/TraceCode.h"

#include <QList>
#include <QString>
#include <optional>

class Database;

// The book of the boxes' traceability codes: where each code is now and every movement it made. The documents'
// saves write into it inside their own transaction, so a document and its codes are stored together or not at
// all; the windows ask it about a code as soon as it is scanned.
namespace TraceBook {

// 在库, 已出库, 已拆零
QString inStock();
QString gone();
QString opened();

// A batch row of a store side.
struct BatchRef
{
    StoreSide side;
    qint64 row = 0;       // the id of the row in yk_kcsub / yf_kcsub
    QString store;        // 药库 / 药房 of that row
    QString stockName;    // 名称 of that row
    QString batch;        // 批号
    QString expiry;       // 有效期
};

// A code as the book keeps it.
struct Box
{
    qint64 id = 0;
    QString code;
    QString kind;
    QString productPart;
    QString stockName;
    QString batch;
    QString expiry;
    StoreSide side;
    qint64 batchRow = 0;
    QString store;
    QString state;
    QString time;          // of its last movement
    QString lastNumber;    // 单据号 of its last movement
};

// What a document does with its boxes.
struct Movement
{
    QString documentKind; // 入库, 盘点入库, 出库, 调拨, 报损, 拆零
    QString number;       // 单据号
    QString party;        // the supplier or the receiving unit
    QString operatorName;
    QString time;         // yyyy-MM-dd HH:mm:ss
};

// The box of `code`; nothing when the book does not know it (`ok` false on a database error).
std::optional<Box> find(Database& db, const QString& code, bool* ok, QString* error);

// Why a box cannot enter a store: it is known already (in stock, or gone out: a returned box). Empty when it may.
QString refusalToReceive(const std::optional<Box>& box);
// Why a box cannot leave `store` of `side` as a whole box (or, `loose`, be opened there for loose units): it left
// already, it is in another store, it was opened. Empty when it may; a box the book does not know may leave.
QString refusalToDispatch(const std::optional<Box>& box, StoreSide side, const QString& store, bool loose);

// A stock-in line's boxes enter the store's batch row. Refused (nothing written, `error` names the code) when a
// code is known already. Runs inside the caller's transaction.
bool receive(Database& db, const Movement& movement, int line, const BatchRef& batch,
             const QList<TraceCode::Code>& codes, QString* error);

// A stock-out line's boxes leave the batch row `from`: gone (an issue, a loss), moved into the receiving
// pharmacy's batch row `into` (a transfer) or, `loose`, opened for loose units (once; a box opened already stays
// so). A code the book does not know (stock from before collection began) is entered as it leaves, and named in
// `unknown`. Refused (nothing written) with the reason of refusalToDispatch(). Runs inside the caller's
// transaction, so a box two workstations dispatch at once leaves with the first save only.
bool dispatch(Database& db, const Movement& movement, int line, const BatchRef& from,
              const std::optional<BatchRef>& into, bool loose, const QList<TraceCode::Code>& codes,
              QStringList* unknown, QString* error);

// The catalogue drug (jb_yp.id) a product part was linked to; nothing when none (`ok` false on error).
std::optional<qint64> drugOfProduct(Database& db, const QString& productPart, bool* ok, QString* error);
// Links a product part to a drug from now on (a later link replaces an earlier one).
bool linkProduct(Database& db, const TraceCode::Code& code, qint64 drugId, const QString& operatorName,
                 const QString& time, QString* error);

// Whether each box of the drug must bring its code (a catalogue flag kept here).
bool requiresCodes(Database& db, qint64 drugId, bool* ok, QString* error);
bool setRequiresCodes(Database& db, qint64 drugId, bool required, QString* error);

} // namespace TraceBook
