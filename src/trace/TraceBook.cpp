/*
 * Keeps the book of traceability codes in zs_code, one row per box holding its present batch row,
 * store, state and time, and zs_move, one row appended per movement of a box. receive and dispatch
 * run inside the caller's transaction. receive refuses repeated scans and any known code before it
 * writes. dispatch checks each code against its recorded place and state, then writes it, one code
 * at a time. The refusal texts come from refusalToReceive and refusalToDispatch, which read the
 * Box that find fills along with the number of its last document. zs_product links a code's
 * product part to a catalogue drug, and zs_required marks the drugs whose boxes must bring codes.
 */
#include "trace/TraceBook.h"

#include "db/Database.h"

#include <QSet>

namespace TraceBook {
namespace {

// The side is stored in zs_code.库别 as its store column name. find reads that text back, taking
// anything other than the pharmacy's name as the warehouse.
QString sideName(StoreSide side)
{
    return side.storeColumn();
}

// "2026-03-02 10:15": a movement's time as a message names it
QString minuteOf(const QString& time)
{
    // left(16) keeps yyyy-MM-dd HH:mm of a yyyy-MM-dd HH:mm:ss time, dropping the seconds.
    return time.left(16);
}

// The movement of every box of `codes`, in one statement however many there are.
bool addMoves(Database& db, const QList<TraceCode::Code>& codes, const Movement& movement, int line,
              const QString& store, QString* error)
{
    // The seven movement values come first, matching the select's seven placeholders, and the
    // codes follow for the in list: three codes make "in (?, ?, ?)" and ten values in all. Ids
    // come from zs_code, so a code must be entered there before its movement is added.
    QStringList places;
    QVariantList values{movement.documentKind, movement.number, line, store, movement.party, movement.time,
                        movement.operatorName};
    for (const TraceCode::Code& code : codes) {
        places << QStringLiteral("?");
        values << code.code;
    }
    return db.exec({QStringLiteral("insert into zs_move(码ID, 单据类型, 单据号, 行号, 库房, 往来单位, 时间, 操作员)"
                                   " select id, ?, ?, ?, ?, ?, ?, ? from zs_code where 追溯码 in (%1) order by id")
                        .arg(places.join(QStringLiteral(", "))),
                    values},
                   error);
}

// Enters the boxes of `codes` the book does not know yet into the batch row `at`, in one statement however many
// there are; how many were entered (a known code is passed over), -1 on error.
int insertBoxes(Database& db, const QList<TraceCode::Code>& codes, const BatchRef& at, const QString& state,
                const QString& time, QString* error)
{
    // Each box takes eleven values in the insert's column order, so two codes give two row groups
    // and 22 values. A known code is skipped by the conflict clause, so the count can fall short
    // of codes.size().
    QStringList rows;
    QVariantList values;
    for (const TraceCode::Code& code : codes) {
        rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        values << code.code << TraceCode::kindName(code.kind) << code.productPart << at.stockName << at.batch
               << at.expiry << sideName(at.side) << at.row << at.store << state << time;
    }
    return db.changed({QStringLiteral("insert into zs_code(追溯码, 类型, 产品码, 名称, 批号, 有效期, 库别, 库存ID, 库房, 状态,"
                                      " 时间) values %1 on conflict(追溯码) do nothing")
                           .arg(rows.join(QStringLiteral(", "))),
                       values},
                      error);
}

// Codes scanned twice into one line are one box: refused before anything is written.
bool distinct(const QList<TraceCode::Code>& codes, QString* error)
{
    // The check stops at the first repeated code and names it. An empty list passes.
    QSet<QString> seen;
    for (const TraceCode::Code& c : codes) {
        if (seen.contains(c.code)) {
            *error = QStringLiteral("追溯码 %1 在本单据中扫描了两次。").arg(c.code);
            return false;
        }
        seen.insert(c.code);
    }
    return true;
}

} // namespace

// These texts are stored in zs_code.状态, and the refusals and dispatch compare them exactly.
QString inStock() { return QStringLiteral("在库"); }
QString gone() { return QStringLiteral("已出库"); }
QString opened() { return QStringLiteral("已拆零"); }

std::optional<Box> find(Database& db, const QString& code, bool* ok, QString* error)
{
    // The subquery takes the 单据号 of the box's zs_move row with the highest id. A box without
    // movements gets null there, which reads as an empty string.
    const QList<QSqlRecord> rows = db.records(
        {QStringLiteral("select c.id, c.追溯码, c.类型, c.产品码, c.名称, c.批号, c.有效期, c.库别, c.库存ID, c.库房,"
                        " c.状态, c.时间, (select m.单据号 from zs_move m where m.码ID = c.id order by m.id desc limit 1)"
                        " from zs_code c where c.追溯码 = ?"),
         {code}},
        error, ok);
    // A database error and an unknown code both return nothing; callers tell them apart by `ok`.
    if (!*ok || rows.isEmpty())
        return std::nullopt;
    const QSqlRecord& r = rows.first();
    Box box;
    box.id = r.value(0).toLongLong();
    box.code = r.value(1).toString();
    box.kind = r.value(2).toString();
    box.productPart = r.value(3).toString();
    box.stockName = r.value(4).toString();
    box.batch = r.value(5).toString();
    box.expiry = r.value(6).toString();
    box.side = r.value(7).toString() == StoreSide::pharmacy().storeColumn() ? StoreSide::pharmacy()
                                                                            : StoreSide::warehouse();
    box.batchRow = r.value(8).toLongLong();
    box.store = r.value(9).toString();
    box.state = r.value(10).toString();
    box.time = r.value(11).toString();
    box.lastNumber = r.value(12).toString();
    return box;
}

QString refusalToReceive(const std::optional<Box>& box)
{
    // An unknown box may be received. A gone box gets the returned-drug text with the minute of
    // its last movement. Any other state is refused with its store and state.
    if (!box)
        return {};
    if (box->state == gone())
        return QStringLiteral("追溯码 %1 已于 %2 随单据 %3 出库，不能再次入库：这盒药可能是回流药，请核查。")
            .arg(box->code, minuteOf(box->time), box->lastNumber);
    return QStringLiteral("追溯码 %1 已在%2（%3，单据 %4）：同一盒药不能再次入库。")
        .arg(box->code, box->store, box->state, box->lastNumber);
}

QString refusalToDispatch(const std::optional<Box>& box, StoreSide side, const QString& store, bool loose)
{
    // The checks run in order: gone, then another side or store, then opened. An opened box passes
    // when `loose`, and dispatch then skips its writes.
    if (!box)
        return {};
    if (box->state == gone())
        return QStringLiteral("该追溯码已于 %1 随单据 %2 出库").arg(minuteOf(box->time), box->lastNumber);
    if (box->side != side || box->store != store)
        return QStringLiteral("追溯码 %1 是%2的库存，不在%3，不能从这里出库。").arg(box->code, box->store, store);
    if (box->state == opened() && !loose)
        return QStringLiteral("追溯码 %1 这盒药已拆零，不能再整盒出库。").arg(box->code);
    return {};
}

bool receive(Database& db, const Movement& movement, int line, const BatchRef& batch,
             const QList<TraceCode::Code>& codes, QString* error)
{
    // Repeats are checked before the empty test. An empty list returns true with nothing written.
    if (!distinct(codes, error))
        return false;
    if (codes.isEmpty())
        return true;
    // the line's boxes go in with three statements, whatever their number: is any of them known already, then the
    // boxes, then their receipts
    QStringList places;
    QVariantList values;
    for (const TraceCode::Code& code : codes) {
        places << QStringLiteral("?");
        values << code.code;
    }
    bool ok = false;
    // One query over all the codes finds whether any is known. `limit 1` means only the first
    // known code found is named, even when several are known.
    const QVariant known = db.value(
        {QStringLiteral("select 追溯码 from zs_code where 追溯码 in (%1) limit 1").arg(places.join(QStringLiteral(", "))),
         values},
        error, &ok);
    if (!ok)
        return false;
    if (known.isValid()) {
        // a known box is refused, saying where it is
        const QString refusal = refusalToReceive(find(db, known.toString(), &ok, error));
        if (ok)
            *error = refusal;
        return false;
    }
    // Every code must be entered. A shortfall or -1 returns false before any movement is added.
    return insertBoxes(db, codes, batch, inStock(), movement.time, error) == codes.size()
           && addMoves(db, codes, movement, line, batch.store, error);
}

bool dispatch(Database& db, const Movement& movement, int line, const BatchRef& from,
              const std::optional<BatchRef>& into, bool loose, const QList<TraceCode::Code>& codes,
              QStringList* unknown, QString* error)
{
    if (!distinct(codes, error))
        return false;
    // Each code is looked up, checked and written before the next one. A refusal of a later code
    // therefore returns after earlier codes were written, and the caller's transaction decides
    // whether they stay.
    for (const TraceCode::Code& code : codes) {
        bool ok = false;
        const std::optional<Box> box = find(db, code.code, &ok, error);
        if (!ok)
            return false;
        const QString refusal = refusalToDispatch(box, from.side, from.store, loose);
        if (!refusal.isEmpty()) {
            *error = refusal;
            return false;
        }
        if (box && loose && box->state == opened())
            continue; // an opened box is recorded once, when it is opened
        if (!box) {
            // stock from before collection began: the box enters the book where it was
            if (insertBoxes(db, {code}, from, inStock(), movement.time, error) != 1)
                return false;
            if (unknown)
                *unknown << code.code;
        }
        // A transfer moves the box into the receiving batch row, taking that row's side, store,
        // name, batch and expiry, and puts it back in stock. Without `into`, the box becomes
        // opened when `loose` and gone otherwise.
        if (into) {
            if (!db.exec({QStringLiteral("update zs_code set 库别 = ?, 库存ID = ?, 库房 = ?, 名称 = ?, 批号 = ?, 有效期 = ?,"
                                         " 状态 = ?, 时间 = ? where 追溯码 = ?"),
                          {sideName(into->side), into->row, into->store, into->stockName, into->batch, into->expiry,
                           inStock(), movement.time, code.code}},
                         error))
                return false;
        } else if (!db.exec({QStringLiteral("update zs_code set 状态 = ?, 时间 = ? where 追溯码 = ?"),
                             {loose ? opened() : gone(), movement.time, code.code}},
                            error)) {
            return false;
        }
        // The movement names the store the box left, from.store, even for a transfer.
        if (!addMoves(db, {code}, movement, line, from.store, error))
            return false;
    }
    return true;
}

std::optional<qint64> drugOfProduct(Database& db, const QString& productPart, bool* ok, QString* error)
{
    const QVariant id = db.value({QStringLiteral("select 药品ID from zs_product where 产品码 = ?"), {productPart}},
                                 error, ok);
    // Nothing is returned when the product part has no row or its drug id is null.
    if (!*ok || !id.isValid() || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

bool linkProduct(Database& db, const TraceCode::Code& code, qint64 drugId, const QString& operatorName,
                 const QString& time, QString* error)
{
    // A code without a product part is refused before anything is written.
    if (code.productPart.isEmpty()) {
        *error = QStringLiteral("企业自编码不带产品码，无法记住它是哪种药品。");
        return false;
    }
    // The update goes first. A count above 0 means an existing link was replaced, 0 means there
    // was no row so one is inserted, and a negative count is an error.
    const int changed = db.changed({QStringLiteral("update zs_product set 药品ID = ?, 类型 = ?, 时间 = ?, 操作员 = ?"
                                                   " where 产品码 = ?"),
                                    {drugId, TraceCode::kindName(code.kind), time, operatorName, code.productPart}},
                                   error);
    if (changed < 0)
        return false;
    if (changed > 0)
        return true;
    return db.exec({QStringLiteral("insert into zs_product(产品码, 类型, 药品ID, 时间, 操作员) values(?, ?, ?, ?, ?)"),
                    {code.productPart, TraceCode::kindName(code.kind), drugId, time, operatorName}},
                   error);
}

bool requiresCodes(Database& db, qint64 drugId, bool* ok, QString* error)
{
    // The flag is the presence of any zs_required row for the drug.
    return db.hasRows({QStringLiteral("select 1 from zs_required where 药品ID = ?"), {drugId}}, error, ok);
}

bool setRequiresCodes(Database& db, qint64 drugId, bool required, QString* error)
{
    // Delete then insert keeps at most one row per drug whatever the previous state. Clearing the
    // flag is only the delete.
    if (!db.exec({QStringLiteral("delete from zs_required where 药品ID = ?"), {drugId}}, error))
        return false;
    return !required || db.exec({QStringLiteral("insert into zs_required(药品ID) values(?)"), {drugId}}, error);
}

} // namespace TraceBook
