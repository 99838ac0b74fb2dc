/*
 * Builds and stores stock-out documents, which take quantities out of existing batch rows (kcsub)
 * of one store. batchSearch and batchRow find the rows, and PickedBatch copies a row into the
 * entry and later into a DocumentLine. checkEntry compares the wanted quantity with the row's
 * stock less what pending lines already take from it, and suggests another batch when one row
 * falls short. save checks every row's stock again inside the transaction, writes lines and
 * header, lowers each row once by the sum of its lines, raises the pharmacy's rows on a transfer
 * and dispatches the lines' trace codes, collecting unknown ones in m_unknownCodes.
 */
#include "documents/StockOut.h"

#include "db/Database.h"
#include "db/RowsInsert.h"
#include "db/TextSearch.h"
#include "db/Transaction.h"
#include "documents/DocumentNumber.h"
#include "documents/NumberText.h"
#include "documents/SearchText.h"
#include "trace/TraceBook.h"

#include <QMap>
#include <cmath>

namespace {

// Null fields read as an empty string; the rest are trimmed.
QString trimmedText(const QSqlRecord& row, const char* field)
{
    const QVariant v = row.value(QString::fromUtf8(field));
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Shared by checkEntry and save, which append their own detail to it.
const QString ShortStockMessage = QStringLiteral("出库数量大于当前库存，请修改出库数量!");

} // namespace

bool PickedBatch::expiresBefore(const QString& expires, const QDate& today)
{
    // Only the first 10 characters are parsed, so a time after the date is ignored; an empty or
    // unreadable expiry never counts as expired.
    const QDate date = QDate::fromString(expires.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() && date < today;
}

PickedBatch PickedBatch::fromRow(const QSqlRecord& row)
{
    PickedBatch b;
    // id is the batch row's id, which line() copies into batchId and by which pendingFrom and save
    // group the lines.
    b.id = row.value(QStringLiteral("id")).toLongLong();
    b.stockName = trimmedText(row, "名称");
    b.stock = row.value(QStringLiteral("结存")).toDouble();
    // Prices are rounded on reading, so every line from this batch carries the rounded prices.
    b.wholesalePrice = NumberText::round4(row.value(QStringLiteral("批发价")).toDouble());
    b.purchasePrice = NumberText::round4(row.value(QStringLiteral("实进价")).toDouble());
    b.retailPrice = NumberText::round4(row.value(QStringLiteral("零售价")).toDouble());
    b.batch = trimmedText(row, "批号");
    b.produced = trimmedText(row, "生产期");
    b.expires = trimmedText(row, "有效期");
    b.type = trimmedText(row, "类型");
    b.unit = trimmedText(row, "单位");
    b.pinyin = trimmedText(row, "拼音码");
    b.wubi = trimmedText(row, "五笔码");
    b.ownCode = trimmedText(row, "自编码");
    return b;
}

// Every field but the quantity comes from the batch row, and batchId ties the line to that row.
DocumentLine PickedBatch::line(double quantity) const
{
    DocumentLine l;
    l.stockName = stockName;
    l.quantity = quantity;
    l.wholesalePrice = wholesalePrice;
    l.purchasePrice = purchasePrice;
    l.retailPrice = retailPrice;
    l.batch = batch;
    l.produced = produced;
    l.expires = expires;
    l.type = type;
    l.unit = unit;
    l.pinyin = pinyin;
    l.wubi = wubi;
    l.ownCode = ownCode;
    l.batchId = id;
    return l;
}

StockOutDocument::StockOutDocument(StoreSide side)
    : m_side(side)
{
}

QSqlRecord StockOutDocument::batchRow(Database& db, const QString& store, qint64 id, QString* error, bool* ok) const
{
    // The store condition makes a row of another store come back empty, the same as a missing id.
    return db.records({QStringLiteral("select 药品编号, 名称, 批号, 生产期, 有效期, 结存, 单位, 拼音码, 五笔码, 自编码,"
                                      " 批发价, 实进价, 零售价, 类型, 供货商, id, %2, 药品类别, 条形码 from %1"
                                      " where id = ? and %2 = ?")
                           .arg(m_side.table("kcsub"), m_side.storeColumn()),
                       {id, store.trimmed()}},
                      error, ok)
        .value(0);
}

Statement StockOutDocument::batchSearch(const QString& store, const QString& text) const
{
    // Text that SearchText::searchable rejects gives the empty statement.
    if (!SearchText::searchable(text))
        return {};
    const QString pattern = containsPattern(text.trimmed());
    const QString table = m_side.table("kcsub");
    // every column of the batch row, in the order the result grid shows them
    const auto head = [this](const QString& from, const QString& store) {
        // 结存 <> 0 keeps rows with negative stock in the results as well as positive ones; the
        // store placeholder follows the from clause's own values.
        return QStringLiteral("select 药品编号, 名称, 批号, 生产期, 有效期, 结存, 单位, 拼音码, 五笔码, 自编码,"
                              " 批发价, 实进价, 零售价, 类型, 供货商, id, %2, 药品类别, 条形码 from %1"
                              " where 结存 <> 0 and %3 = ? and ")
            .arg(from, m_side.storeColumn(), store);
    };
    const auto order = [](const QString& name) {
        // After the name order, rows with an expiry sort before those without (the comparison is
        // false for them), then by expiry and id, so the earliest-expiring batch of a name comes
        // first.
        return QStringLiteral(" order by %1, coalesce(有效期, '') = '', 有效期, id").arg(name);
    };
    // store || '' rather than the bare column, so the condition uses the expression the search
    // index is keyed by.
    const QString walked = m_side.storeColumn() + QStringLiteral(" || ''");
    const auto select = [&](const Statement& condition, const QStringList& columns) {
        // a letter or two goes through the stock names holding them, in the grid's order: each name's batches of
        // the store are walked in ix_…kcsub_search (keyed by `store || ''`), up to the first screen
        const TextSearch::Source names = TextSearch::byStockName(table, text);
        // When byStockName keeps the table itself as its from clause, the narrowed lookup below
        // runs instead.
        if (names.from != table) {
            // Values follow the placeholder order of the SQL: the names source, then the store,
            // then the condition.
            return Statement{head(names.from, walked) + condition.sql + order(names.order),
                             names.values + QVariantList{store.trimmed()} + condition.values};
        }
        // the few batches the search index finds for a longer text are looked up by id and sorted
        const Statement c = TextSearch::narrowed(condition, table, columns, text);
        // narrowed changes the condition only when it found few rows; those are compared on the
        // bare store column, while the unchanged condition walks the keyed expression.
        const bool fewMatches = c.sql != condition.sql;
        return Statement{head(table, fewMatches ? m_side.storeColumn() : walked) + c.sql + order(names.order),
                         QVariantList{store.trimmed()} + c.values};
    };
    // A barcode is matched against 条形码 alone.
    if (SearchText::isBarcode(text))
        return select({QStringLiteral("(条形码 like ? escape '\\')"), {pattern}}, {"条形码"});
    QVariantList values;
    // Seven copies of the pattern, one for each placeholder of the condition.
    for (int i = 0; i < 7; ++i)
        values << pattern;
    return select({QStringLiteral("(拼音码 like ? escape '\\' or 五笔码 like ? escape '\\' or 自编码 like ? escape '\\'"
                                  " or 供货商 like ? escape '\\' or 名称 like ? escape '\\'"
                                  " or 药品编号 like ? escape '\\' or 药品类别 like ? escape '\\')"),
                   values},
                  {"拼音码", "五笔码", "自编码", "供货商", "名称", "药品编号", "药品类别"});
}

double StockOutDocument::batchStock(Database& db, qint64 id, QString* error, bool* ok) const
{
    // A null 结存 reads as 0.
    const QVariant stock = db.value(
        {QStringLiteral("select 结存 from %1 where id = ?").arg(m_side.table("kcsub")), {id}}, error, ok);
    return stock.isNull() ? 0.0 : stock.toDouble();
}

Packaging StockOutDocument::packaging(Database& db, const QString& stockName, QString* error, bool* ok)
{
    // First the catalogue row whose whole name matches the stock name; its 整量单位 and 换算系数 come back
    // as stored.
    const QSqlRecord whole = StockRule::catalogueRowOfWholeName(db, stockName, error, ok);
    if (!whole.isEmpty())
        return {whole.value(QStringLiteral("整量单位")), whole.value(QStringLiteral("换算系数"))};
    // A lookup error stops here with empty packaging; without an error the stock name is taken
    // apart.
    if (ok && !*ok)
        return {};
    // A stock name written as name\spec\origin is split on the backslash, leading blanks of each
    // part removed; each part present narrows the jb_yp match, so two parts match 名称 and 规格 only.
    QStringList parts = stockName.split('\\');
    for (QString& part : parts) {
        while (part.startsWith(' '))
            part.remove(0, 1);
    }
    QString sql = QStringLiteral("select 整量单位, 换算系数 from jb_yp where 名称 = ?");
    QVariantList values{parts.value(0)};
    if (parts.size() >= 2) {
        sql += QStringLiteral(" and 规格 = ?");
        values << parts.at(1);
    }
    if (parts.size() >= 3) {
        sql += QStringLiteral(" and 产地 = ?");
        values << parts.at(2);
    }
    // Several catalogue rows may match; the one with the lowest id is used.
    sql += QStringLiteral(" order by id limit 1");
    const QList<QSqlRecord> rows = db.records({sql, values}, error, ok);
    if (rows.isEmpty())
        return {};
    return {rows.first().value(0), rows.first().value(1)};
}

QList<PickedBatch> StockOutDocument::otherBatches(Database& db, const QString& store, const PickedBatch& batch,
                                                 QString* error, bool* ok) const
{
    // Only rows of the same name and store with positive stock, the picked row excluded, in the
    // search's expiry order, so the first is the earliest to expire.
    const QList<QSqlRecord> rows = db.records(
        {QStringLiteral("select * from %1 where 名称 = ? and %2 = ? and id <> ? and 结存 > 0"
                        " order by coalesce(有效期, '') = '', 有效期, id")
             .arg(m_side.table("kcsub"), m_side.storeColumn()),
         {batch.stockName, store.trimmed(), batch.id}},
        error, ok);
    QList<PickedBatch> others;
    for (const QSqlRecord& row : rows)
        others << PickedBatch::fromRow(row);
    return others;
}

double StockOutDocument::pendingFrom(qint64 batchId) const
{
    double taken = 0;
    // Sums every pending line that takes from this batch, so several adds from one row are counted
    // together.
    for (const DocumentLine& line : m_lines) {
        if (line.batchId == batchId)
            taken += line.quantity;
    }
    return NumberText::round4(taken);
}

QString StockOutDocument::shortfallAdvice(const PickedBatch& batch, double available, double quantity,
                                          const QList<PickedBatch>& others) const
{
    double elsewhere = 0;
    const PickedBatch* next = nullptr;
    for (const PickedBatch& other : others) {
        // What another batch still has after this document's pending lines; batches with nothing
        // left are skipped, and the first one with stock is the one suggested.
        const double left = NumberText::round4(other.stock - pendingFrom(other.id));
        if (left <= 0)
            continue;
        elsewhere += left;
        if (!next)
            next = &other;
    }
    // A negative available, where pending lines already exceed the row's stock, counts as nothing.
    const double own = qMax(available, 0.0);
    // No advice when no other batch has stock or all of them together still fall short; own 3,
    // wanting 5 and 4 elsewhere makes 7, so the advice says take 3 here and the remaining 2 from
    // the next batch.
    if (!next || NumberText::round4(own + elsewhere) < quantity)
        return {};
    const QString nextBatch = next->expires.isEmpty()
                                  ? QStringLiteral("批号 %1").arg(next->batch)
                                  : QStringLiteral("批号 %1（有效期 %2）").arg(next->batch, next->expires.left(10));
    // With nothing left in this row, the advice only names the next batch.
    if (own <= 0)
        return QStringLiteral("\n本批号已无库存，其他批号尚有库存：请选%1出库。").arg(nextBatch);
    return QStringLiteral("\n本批号尚可出库%1%2，其他批号尚有库存：请先出库本批号，再选%3出库其余的%4%2。")
        .arg(NumberText::plain(own), batch.unit, nextBatch, NumberText::plain(NumberText::round4(quantity - own)));
}

EntryResult StockOutDocument::checkEntry(const StockOutEntry& e, const PickedBatch& batch,
                                         const QList<PickedBatch>& others) const
{
    const auto refuse = &EntryResult::refused;
    EntryResult r;
    if (e.loose && e.whole)
        return refuse(QStringLiteral("散量出库和整量出库只能选择其一！"), EntryField::None);
    // Unlike stock-in, the nothing-ticked case returns before any quantity is read, and no batch
    // text is required because the batch comes from the picked row.
    if (e.searchText.trimmed().isEmpty())
        return refuse(QStringLiteral("没有选择出库药品！"), EntryField::Search);
    if (!e.loose && !e.whole)
        return r; // nothing ticked: nothing added, the entry is reset all the same
    const EntryField box = e.loose ? EntryField::LooseQuantity : EntryField::WholeQuantity;
    double quantity = 0;
    if (!NumberText::read(e.loose ? e.looseQuantity : e.wholeQuantity, &quantity))
        return refuse(QStringLiteral("出库数量不是有效的数字，请重新输入！"), box);
    // Negative quantities are refused as well as zero.
    if (quantity <= 0)
        return refuse(QStringLiteral("请输入数量"), box);
    // the row's stock less what the pending lines of this document already take from it
    const double available = batch.isPicked() ? NumberText::round4(batch.stock - pendingFrom(batch.id)) : 0.0;
    // Without a picked row there is no stock to take from, so the entry gets the short-stock
    // message.
    if (!batch.isPicked())
        return refuse(ShortStockMessage, box);
    if (e.whole) {
        double factor = 0;
        if (!NumberText::readPackageFactor(e.factor, &factor))
            return refuse(QStringLiteral("该药品的整散换算系数不是正整数，不能按整量出库！"), box);
        // The package count becomes loose units before the comparison; 2 packages with a factor of
        // 10 need 20 available.
        quantity *= factor;
    }
    quantity = NumberText::round4(quantity);
    // available already subtracts the pending lines, so all lines from one row together stay
    // within its stock as read when it was picked.
    if (available < quantity)
        return refuse(ShortStockMessage + shortfallAdvice(batch, available, quantity, others), box);

    r.line = batch.line(quantity);
    r.added = true;
    return r;
}

bool StockOutDocument::transfersTo(Database& db, const QString& receiver, bool* ok, QString* error) const
{
    *ok = true;
    // Only a warehouse stock-out can be a transfer.
    if (!m_side.isWarehouse())
        return false;
    // A receiver whose name contains 药房 makes a transfer without a lookup; otherwise jb_ykf must
    // hold the receiver under mc with 药房 in lb.
    if (receiver.trimmed().contains(QStringLiteral("药房")))
        return true;
    return db.hasRows({QStringLiteral("select 1 from jb_ykf where mc = ? and lb like '%药房%'"), {receiver.trimmed()}},
                      error, ok);
}

StockOutDocument::SaveResult StockOutDocument::save(Database& db, const StockOutHeader& header,
                                                    const QString& operatorName, const QDateTime& now,
                                                    QString* storedNumber, QString* error)
{
    // An empty document returns NoLines before a transaction is opened.
    if (m_lines.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有添加任何药品，不能进行保存！");
        return SaveResult::NoLines;
    }
    Transaction tx(db, error);
    if (!tx.isActive())
        return SaveResult::Failed;
    // The claimed number may differ from header.number; everything below uses it.
    const QString number = DocumentNumber::claim(db, headerTable(), header.number, now.date(), error);
    if (number.isEmpty())
        return SaveResult::Failed;
    const QString stockTable = m_side.table("kcsub");
    const QString storeColumn = m_side.storeColumn();
    const QString store = header.store.trimmed();

    // every row again, inside the transaction: another document may have taken from it since it was picked
    QMap<qint64, double> taken;
    // Lines from the same batch row are summed, so the check and the stock change are per row, not
    // per line.
    for (const DocumentLine& line : std::as_const(m_lines))
        taken[line.batchId] = NumberText::round4(taken.value(line.batchId) + NumberText::round4(line.quantity));
    const QList<qint64> batchIds = taken.keys();
    QHash<qint64, double> stockOf;
    // The ids are read run by run, each run one in (...) query; the store condition drops rows of
    // another store.
    const bool read = RowsInsert::inRuns(batchIds, [&](const QList<qint64>& run) {
        bool ok = false;
        const QList<QSqlRecord> rows = db.records(
            {QStringLiteral("select id, 结存 from %1 where id in (%2) and %3 = ?")
                 .arg(stockTable, RowsInsert::placeholders(run.size()), storeColumn),
             QVariantList(run.cbegin(), run.cend()) + QVariantList{store}},
            error, &ok);
        for (const QSqlRecord& r : rows)
            stockOf.insert(r.value(0).toLongLong(), NumberText::round4(r.value(1).toDouble()));
        return ok;
    });
    if (!read)
        return SaveResult::Failed;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        const double wanted = it.value();
        // A row missing from stockOf, gone or of another store, counts as stock 0 and fails the
        // check.
        const double stock = stockOf.value(it.key(), 0.0);
        if (stock < wanted) {
            const DocumentLine* line = nullptr;
            // The message names the first line taken from the short row, with that row's whole
            // wanted total.
            for (const DocumentLine& l : std::as_const(m_lines)) {
                if (l.batchId == it.key()) {
                    line = &l;
                    break;
                }
            }
            if (error)
                *error = ShortStockMessage
                         + QStringLiteral("\n%1（批号 %2）：当前库存 %3，本单出库 %4。")
                               .arg(line->stockName, line->batch, NumberText::plain(stock),
                                    NumberText::plain(wanted));
            // The check runs before any insert, so a short row stores nothing.
            return SaveResult::ShortStock;
        }
    }

    // the lines go in together, a few statements for the whole document
    QList<QVariantList> lines;
    for (const DocumentLine& line : std::as_const(m_lines))
        lines << StockRule::lineValues(number, line) + QVariantList{line.batchId};
    if (!RowsInsert::insert(db, linesTable(), StockRule::lineColumns() << m_side.batchColumn(), lines, error))
        return SaveResult::Failed;
    const QString time = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!db.exec({QStringLiteral("insert into %1(单据号, 领货单位, %2, 经办人, 时间, 操作员) values(?, ?, ?, ?, ?, ?)")
                      .arg(headerTable(), storeColumn),
                  {number, header.receiver.trimmed(), store, header.handler.trimmed(), time,
                   operatorName.trimmed()}},
                 error))
        return SaveResult::Failed;

    bool ok = false;
    // Decided after the header insert; an error here still fails the whole save.
    const bool transfer = transfersTo(db, header.receiver, &ok, error);
    if (!ok)
        return SaveResult::Failed;
    // each batch row gives what all its lines take
    QList<std::pair<qint64, double>> given;
    // One negative amount per batch row, the sum of all its lines.
    for (const qint64 id : batchIds)
        given.append({id, -taken.value(id)});
    if (!StockRule::addToStock(db, m_side, store, given, error))
        return SaveResult::Failed;
    // a transfer's lines go into the pharmacy's batch rows
    const bool codes = std::any_of(m_lines.cbegin(), m_lines.cend(),
                                   [](const DocumentLine& line) { return !line.traceCodes.isEmpty(); });
    const QString pharmacy = header.receiver.trimmed();
    QList<qint64> intoRows;
    // A transfer's lines raise the stock of the pharmacy named by the receiver; row ids come back
    // only when codes must follow the lines.
    if (transfer && !StockRule::raiseStocks(db, StoreSide::pharmacy(), pharmacy, m_lines, error, codes ? &intoRows : nullptr))
        return SaveResult::Failed;
    // the boxes' codes leave with their lines, or move with a transfer into the pharmacy's batch rows
    const TraceBook::Movement movement{transfer      ? QStringLiteral("调拨")
                                       : header.loss ? QStringLiteral("报损")
                                                     : QStringLiteral("出库"),
                                       number, header.receiver.trimmed(), operatorName.trimmed(), time};
    // Cleared at each save that gets this far, so it holds only this save's unknown codes.
    m_unknownCodes.clear();
    for (int i = 0; codes && i < m_lines.size(); ++i) {
        const DocumentLine& line = m_lines.at(i);
        if (line.traceCodes.isEmpty())
            continue;
        std::optional<TraceBook::BatchRef> into;
        if (transfer)
            into = TraceBook::BatchRef{StoreSide::pharmacy(), intoRows.at(i), pharmacy, line.stockName,
                                       line.batch.trimmed(), line.expires};
        const TraceBook::BatchRef from{m_side, line.batchId, store, line.stockName, line.batch.trimmed(), line.expires};
        // The loose-units flag passes only for a plain stock-out, never for a transfer; a refusal
        // from the trace book returns Refused without commit.
        if (!TraceBook::dispatch(db, movement, i + 1, from, into, line.looseUnits && !transfer, line.traceCodes,
                                 &m_unknownCodes, error))
            return SaveResult::Refused;
    }
    // The lines are cleared only once the commit succeeds; every earlier return keeps them.
    if (!tx.commit(error))
        return SaveResult::Failed;
    m_lines.clear();
    if (storedNumber)
        *storedNumber = number;
    return SaveResult::Saved;
}
