/*
 * Reprices stock batches on one store side. search builds the batch lookup for the window, and
 * fromRow captures a chosen row with the rounding the window displays. profit computes the
 * revaluation, and save updates every matching kcsub row and appends a tj log row in one
 * transaction. logStatement and totalsLine read that log back, and message gives the fixed text
 * for the validation outcomes.
 */
#include "documents/PriceAdjustment.h"

#include "db/Database.h"
#include "db/TextSearch.h"
#include "db/Transaction.h"
#include "documents/NumberText.h"
#include "documents/SearchText.h"

#include <cmath>

namespace {

double round2(double value)
{
    // Rounds half away from zero to cents: 12.346 → 1234.6 → 1235 → 12.35.
    return std::round(value * 100.0) / 100.0;
}

QString trimmedText(const QSqlRecord& row, const QString& field)
{
    const QVariant v = row.value(field);
    // A null value gives an empty string rather than converted text.
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

RepricedBatch RepricedBatch::fromRow(const QSqlRecord& row, StoreSide side)
{
    RepricedBatch b;
    b.store = trimmedText(row, side.storeColumn());
    b.stockName = trimmedText(row, QStringLiteral("名称"));
    // Stock and price are rounded as the window shows them, so profit and the log use the shown
    // values.
    b.stock = round2(row.value(QStringLiteral("结存")).toDouble());
    b.unit = trimmedText(row, QStringLiteral("单位"));
    b.oldPrice = NumberText::round4(row.value(QStringLiteral("零售价")).toDouble());
    // Batch number and dates stay untrimmed because save compares them with = against the same
    // stored columns.
    b.batch = row.value(QStringLiteral("批号")).toString();
    b.produced = row.value(QStringLiteral("生产期")).toString();
    b.expires = row.value(QStringLiteral("有效期")).toString();
    return b;
}

PriceAdjustment::PriceAdjustment(Database& db, StoreSide side)
    : m_db(db), m_side(side)
{
}

Statement PriceAdjustment::search(const QString& text) const
{
    // The empty statement tells the caller there is nothing to run.
    if (!SearchText::searchable(text))
        return {};
    const QString pattern = containsPattern(text.trimmed());
    const QString table = m_side.table("kcsub");
    const Statement codes{QStringLiteral("结存 <> 0 and (拼音码 like ? escape '\\' or 五笔码 like ? escape '\\'"
                                         " or 自编码 like ? escape '\\' or 条形码 like ? escape '\\')"),
                          {pattern, pattern, pattern, pattern}};
    const QString columns = QStringLiteral("select 名称, 结存, 零售价, 批号, 生产期, 有效期, 拼音码, 五笔码, 自编码, 单位, %1, id from ")
                                .arg(m_side.storeColumn());
    // a letter or two that few stock names hold: their batches, in the order of the table as its walk lists them
    if (const auto names = TextSearch::fewStockNames(m_db, table, text)) {
        // Values follow the placeholders in order: those of the name source first, then the four
        // code patterns.
        return {columns + names->from + QStringLiteral(" where ") + codes.sql + QStringLiteral(" order by %1.id").arg(table),
                names->values + codes.values};
    }
    // Without the few-names route, the four code columns narrow the plain table search instead.
    const Statement condition =
        TextSearch::narrowed(codes, table, {"拼音码", "五笔码", "自编码", "条形码"}, text);
    return {columns + table + QStringLiteral(" where ") + condition.sql, condition.values};
}

Statement PriceAdjustment::logStatement() const
{
    return {QStringLiteral("select * from %1 order by id asc").arg(m_side.table("tj")), {}};
}

QString PriceAdjustment::totalsLine(QString* error, bool* ok) const
{
    bool fine = false;
    const QList<QSqlRecord> rows = m_db.records(
        {QStringLiteral("select count(*), sum(结存), sum(结存 * 调前零售价), sum(结存 * 调后零售价), sum(盈亏)"
                        " from %1")
             .arg(m_side.table("tj")),
         {}},
        error, &fine);
    if (ok)
        *ok = fine;
    // An empty line comes back both on error and for an empty log; `ok` is what tells the caller
    // the two apart.
    if (!fine || rows.isEmpty() || rows.first().value(0).toLongLong() == 0)
        return {};
    const QSqlRecord& r = rows.first();
    const auto plain = [&r](int i) { return NumberText::plain(r.value(i).toDouble()); };
    return QStringLiteral("合计 记录[%1] 数量[%2] 调前[￥%3] 调后[￥%4] 盈亏[￥%5]")
        .arg(r.value(0).toString(), plain(1), plain(2), plain(3), plain(4));
}

std::optional<double> PriceAdjustment::profit(const QString& newPrice, const RepricedBatch& batch)
{
    double price = 0;
    if (newPrice.trimmed().isEmpty() || !NumberText::read(newPrice, &price))
        return std::nullopt;
    // Old price 12.5, stock 20, new "13" → (13 − 12.5) × 20 = 10. A negative new price is not
    // refused here; save refuses it.
    return NumberText::round4((price - NumberText::round4(batch.oldPrice)) * round2(batch.stock));
}

PriceAdjustment::Outcome PriceAdjustment::save(const RepricedBatch& batch, const QString& newPrice,
                                               const QString& operatorName, const QDateTime& now, QString* error)
{
    if (batch.isEmpty())
        return Outcome::NoBatch;
    if (newPrice.trimmed().isEmpty())
        return Outcome::NoPrice;
    double price = 0;
    if (!NumberText::read(newPrice, &price) || price < 0)
        return Outcome::BadPrice;
    price = NumberText::round4(price);
    // This has a value, because the same text passed the emptiness and read checks above.
    const double gain = *profit(newPrice, batch);

    Transaction tx(m_db, error);
    // Failed is returned when the transaction cannot be started.
    if (!tx.isActive())
        return Outcome::Failed;
    // the lot's rows through the stock name and batch number, never through the expiry index, whose dates real stock
    // shares by the hundred: the expiry date is compared as an expression (`|| ''`, the same test)
    const int repriced = m_db.changed({QStringLiteral("update %1 set 零售价 = ? where 名称 = ? and 批号 = ? and 生产期 = ?"
                                                " and 有效期 || '' = ?")
                                     .arg(m_side.table("kcsub")),
                                 {price, batch.stockName, batch.batch, batch.produced, batch.expires}},
                                error);
    if (repriced < 0)
        return Outcome::Failed;
    if (repriced == 0)
        return Outcome::BatchGone; // the rows were removed meanwhile (an initialisation): nothing to revalue
    // 盈亏 is the profit of the entered text, while the stored price is its four-decimal rounding;
    // the text fields are trimmed before the insert.
    if (!m_db.exec({QStringLiteral("insert into %1(%2, 名称, 结存, 单位, 调前零售价, 调后零售价, 盈亏, 时间, 操作员)"
                                   " values(?, ?, ?, ?, ?, ?, ?, ?, ?)")
                        .arg(m_side.table("tj"), m_side.storeColumn()),
                    {batch.store.trimmed(), batch.stockName.trimmed(), round2(batch.stock), batch.unit.trimmed(),
                     NumberText::round4(batch.oldPrice), price, gain,
                     now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), operatorName.trimmed()}},
                   error))
        return Outcome::Failed;
    // Saved is returned only once the commit succeeds.
    return tx.commit(error) ? Outcome::Saved : Outcome::Failed;
}

QString PriceAdjustment::message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NoBatch:
        return QStringLiteral("没有选择要进行调价的药品！");
    case Outcome::NoPrice:
        return QStringLiteral("请输入调后零售价！");
    case Outcome::BadPrice:
        return QStringLiteral("调后零售价不是有效的数字，请重新输入！");
    case Outcome::BatchGone:
        return QStringLiteral("所选批次的库存记录已不存在，调价没有保存。");
    case Outcome::Saved:
    // Saved has no message, and Failed is told through the database error instead.
    case Outcome::Failed:
        break;
    }
    return {};
}
