#pragma once

#include "db/StoreSide.h"
#include "views/StockStatus.h"

#include <QColor>
#include <QDate>
#include <QVariant>
#include <optional>

class Database;

// Count and sums of the listed batches, as the database returns them (null sums over no rows).
struct ExpiryTotals
{
    qint64 count = 0;
    QVariant quantity;
    QVariant wholesale;
    QVariant purchase;
    QVariant retail;
};

// The statements of the expiry view: the batches of a store whose 有效期 falls on or before the cutoff day,
// used-up batches included.
namespace ExpiryView {

// Today plus the operator's warning days.
QDate cutoff(QDate today, int warningDays);
StockQuery listing(StoreSide side, QDate cutoff);
// The same, narrowed to batches whose 拼音码, 五笔码, 自编码 or 条形码 contains the trimmed text; nothing for text
// with a double-byte character or only blanks.
std::optional<StockQuery> quickSearch(StoreSide side, QDate cutoff, const QString& text);

// How close a batch is to its 有效期: expired before today, or expiring within 30 days (today included).
// A batch without a readable date is neither.
enum class Urgency { None, Within30, Expired };
Urgency urgency(const QString& expires, QDate today);
// The text colours of the rows: expired red, within 30 days orange.
inline const QColor ExpiredColour{Qt::red};
inline const QColor SoonColour{0xE0, 0x78, 0x00};

bool readTotals(Database& db, const Statement& totals, ExpiryTotals* result, QString* error);
// "合计：记录[2] 数量：[15] 批发价：[￥7.5] 实进价：[6.75] 零售价:[￥12]"; empty when nothing is listed.
QString totalsText(const ExpiryTotals& totals);

} // namespace ExpiryView

// The operator's warning days (Public_User.dayworm), shared by both expiry views.
namespace WarningDays {

constexpr int Default = 0;
constexpr int Maximum = 3650;

// The days of operator `operatorNo`; an operator without a row, or whose value is empty or not a whole number in
// range, has the default.
bool read(Database& db, const QString& operatorNo, int* days, QString* error);
// Reads typed days: a whole number from 0 to Maximum. False with the message to show for anything else.
bool parse(const QString& text, int* days, QString* message);

enum class SaveOutcome { Saved, NoOperator, Failed };
// Stores the days in the operator's row; NoOperator when no row of that number was changed.
SaveOutcome save(Database& db, const QString& operatorNo, int days, QString* error);

} // namespace WarningDays
