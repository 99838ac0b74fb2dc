/*
 * Builds the expiry view's statements, rates how close a batch is to its 有效期, reads and formats
 * the view's totals, and reads, checks and saves the operator's warning days. `build` gives two
 * statements over the side's kcsub table with one shared where clause and one shared value list:
 * one lists the rows, the other counts and sums them. `listing` and `quickSearch` differ only in
 * the extra condition they pass. `WarningDays::read` and `parse` share `wholeDays`, so a stored
 * value and a typed value obey the same range.
 */
#include "views/ExpiryView.h"

#include "db/Database.h"
#include "documents/StockOut.h"
#include "printing/ReportData.h"

#include <QRegularExpression>

namespace ExpiryView {

namespace {

// The list and totals statements must keep the same where clause and value list, or the totals
// would describe other rows than those listed.
StockQuery build(StoreSide side, QDate cutoff, const Statement& extra)
{
    const QString table = side.table("kcsub");
    // expiry dates are stored as days, some with a time: anything before the day after the cutoff is on or before it
    QString where = QStringLiteral("有效期 <> '' and 有效期 < ?");
    // Values compare as ISO text, so a day stored with a time still sorts below the next day. That
    // is why the bound is cutoff + 1.
    QVariantList values{cutoff.addDays(1).toString(Qt::ISODate)};
    // The extra condition goes in parentheses so an `or` inside it stays under the `and`. Its
    // values follow the cutoff value, in placeholder order.
    if (!extra.isEmpty()) {
        where += QStringLiteral(" and (%1)").arg(extra.sql);
        values += extra.values;
    }
    return {{QStringLiteral("select * from %1 where %2").arg(table, where), values},
            {QStringLiteral("select count(*), sum(结存), sum(结存*批发价), sum(结存*实进价), sum(结存*零售价)"
                            " from %1 where %2")
                 .arg(table, where),
             values}};
}

} // namespace

QDate cutoff(QDate today, int warningDays)
{
    // With 0 warning days the cutoff is today, so only batches expired or expiring today are
    // listed.
    return today.addDays(warningDays);
}

StockQuery listing(StoreSide side, QDate cutoff)
{
    return build(side, cutoff, {});
}

std::optional<StockQuery> quickSearch(StoreSide side, QDate cutoff, const QString& text)
{
    const auto codes = StockStatus::codeCondition(side, text);
    // Text that gives no code condition gives no query, and the caller keeps its current list.
    if (!codes)
        return std::nullopt;
    return build(side, cutoff, *codes);
}

Urgency urgency(const QString& expires, QDate today)
{
    // Expired is checked first, so an expired batch is never also rated Within30.
    if (PickedBatch::expiresBefore(expires, today))
        return Urgency::Expired;
    // Before today + 31 means today through today + 30. A batch expiring at today + 30 is
    // Within30; one expiring at today + 31 is None.
    if (PickedBatch::expiresBefore(expires, today.addDays(31)))
        return Urgency::Within30;
    return Urgency::None;
}

bool readTotals(Database& db, const Statement& totals, ExpiryTotals* result, QString* error)
{
    bool ok = false;
    const QList<QSqlRecord> rows = db.records(totals, error, &ok);
    if (!ok)
        return false;
    *result = {};
    if (!rows.isEmpty()) {
        const QSqlRecord& r = rows.first();
        *result = {r.value(0).toLongLong(), r.value(1), r.value(2), r.value(3), r.value(4)};
    }
    return true;
}

QString totalsText(const ExpiryTotals& t)
{
    // A count of 0 gives empty text, which leaves the totals line blank.
    if (t.count == 0)
        return {};
    const auto text = [](const QVariant& v) { return ReportDataset::displayText(v); };
    return QStringLiteral("合计：记录[%1] 数量：[%2] 批发价：[￥%3] 实进价：[%4] 零售价:[￥%5]")
        .arg(t.count)
        .arg(text(t.quantity), text(t.wholesale), text(t.purchase), text(t.retail));
}

} // namespace ExpiryView

namespace WarningDays {

namespace {

// A whole number of days in range, or nothing.
std::optional<int> wholeDays(const QString& text)
{
    // At most nine digits rules out signs, decimals and inner blanks. It also keeps `toInt` within
    // int range before the comparison with Maximum.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const int days = t.toInt();
    if (days > Maximum)
        return std::nullopt;
    return days;
}

} // namespace

bool read(Database& db, const QString& operatorNo, int* days, QString* error)
{
    bool ok = false;
    const QVariant value = db.value({QStringLiteral("select dayworm from Public_User where bh = ?"), {operatorNo}},
                                    error, &ok);
    if (!ok)
        return false;
    *days = wholeDays(value.toString()).value_or(Default);
    return true;
}

bool parse(const QString& text, int* days, QString* message)
{
    // Blanks around the number are trimmed: " 30 " gives 30, while "7.5" and "-1" are refused.
    if (const auto parsed = wholeDays(text)) {
        *days = *parsed;
        return true;
    }
    *message = QStringLiteral("提前报警天数须为0到%1之间的整数天，请重新输入！").arg(Maximum);
    return false;
}

SaveOutcome save(Database& db, const QString& operatorNo, int days, QString* error)
{
    QSqlQuery query = db.run({QStringLiteral("update Public_User set dayworm = ? where bh = ?"), {days, operatorNo}},
                             error);
    if (!query.isActive())
        return SaveOutcome::Failed;
    // No row changed for this `bh` is reported as NoOperator rather than as a failure.
    return query.numRowsAffected() > 0 ? SaveOutcome::Saved : SaveOutcome::NoOperator;
}

} // namespace WarningDays
