#include "masterdata/DrugNumbering.h"

#include "db/Database.h"
#include "db/Transaction.h"

#include <QSet>
#include <limits>

namespace {

const QString UserSetYes = QStringLiteral("是");
const QString UserSetNo = QStringLiteral("否");

// The integer a stored number stands for; nothing for text that is not one (or too large to count on).
std::optional<qint64> numberOf(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value >= std::numeric_limits<qint64>::max() / 2)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<DrugNumbering::Rule> DrugNumbering::rule(QString* error) const
{
    if (error)
        error->clear();
    QSqlQuery query = m_db.run({"SELECT 编号字母, 编号规则, 用户设定 FROM jb_ypbh ORDER BY rowid LIMIT 1", {}}, error);
    if (!query.isActive())
        return std::nullopt;
    if (!query.next())
        return std::nullopt;
    Rule rule;
    rule.prefix = query.value(0).toString().trimmed();
    rule.initial = query.value(1).toString().trimmed();
    rule.userSet = query.value(2).toString().trimmed() != UserSetNo;
    return rule;
}

std::optional<QString> DrugNumbering::next(QString* error) const
{
    const std::optional<QStringList> numbers = next(1, error);
    if (!numbers)
        return std::nullopt;
    return numbers->value(0);
}

std::optional<QStringList> DrugNumbering::next(int count, QString* error) const
{
    const std::optional<Rule> found = rule(error);
    if (!found)
        return std::nullopt;

    // Default rule: plain numbers from 10001. Operator's rule: the prefix, then numbers from the initial value.
    const QString prefix = found->userSet ? found->prefix : QString();
    const QString first = found->userSet ? prefix + found->initial : QStringLiteral("10001");

    QSqlQuery query = m_db.run({"SELECT 药品编号 FROM jb_yp", {}}, error);
    if (!query.isActive())
        return std::nullopt;
    bool anyNumber = false;
    bool firstTaken = false;
    qint64 greatest = 0;
    auto countIn = [&](const QString& number) {
        if (number.trimmed() == first)
            firstTaken = true;
        if (const std::optional<qint64> value = numberOf(number.mid(prefix.size()))) {
            greatest = std::max(greatest, *value);
            anyNumber = true;
        }
    };
    while (query.next())
        countIn(query.value(0).toString());
    // each number is proposed as if the drugs numbered before it were already stored
    QStringList numbers;
    for (int i = 0; i < count; ++i) {
        const QString number = !anyNumber && !firstTaken ? first : prefix + QString::number(greatest + 1);
        numbers << number;
        countIn(number);
    }
    return numbers;
}

DrugNumbering::SaveResult DrugNumbering::setRule(const QString& prefix, const QString& initial, QString* error)
{
    if (error)
        error->clear();
    const QString value = initial.trimmed();
    if (value.isEmpty() || value.size() > 5)
        return SaveResult::BadLength;

    Transaction tx(m_db, error);
    if (!tx.isActive())
        return SaveResult::Failed;
    bool ok = false;
    const QList<QSqlRecord> rows = m_db.records({"SELECT 用户设定 FROM jb_ypbh", {}}, error, &ok);
    if (!ok)
        return SaveResult::Failed;
    if (!rows.isEmpty() && rows.first().value(0).toString().trimmed() == UserSetYes)
        return SaveResult::AlreadySet;
    // The table keeps one row; a database that lost it gets it back instead of a save that stores nothing.
    const Statement save = rows.isEmpty()
        ? Statement{"INSERT INTO jb_ypbh(编号字母, 编号规则, 用户设定) VALUES(?, ?, ?)",
                    {prefix.trimmed(), value, UserSetYes}}
        : Statement{"UPDATE jb_ypbh SET 编号字母 = ?, 编号规则 = ?, 用户设定 = ?", {prefix.trimmed(), value, UserSetYes}};
    if (!m_db.exec(save, error))
        return SaveResult::Failed;
    return tx.commit(error) ? SaveResult::Saved : SaveResult::Failed;
}
