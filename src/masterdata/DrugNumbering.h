#pragma once

#include <QString>
#include <optional>

class Database;

// The numbering rule of the drug catalogue (the one row of jb_ypbh) and the 药品编号 it proposes for a new drug.
//
// Default rule (用户设定 "否"): the greatest number in the catalogue plus one, 10001 for the first drug.
// Rule set once by the operator (用户设定 "是", prefix P, initial value S): the first drug gets P followed by S;
// later drugs get P followed by one more than the greatest number found after dropping the first length-of-P
// characters of every drug's number (drugs numbered before the rule was set count too).
// Numbers that are not integers (hand-typed, empty) are skipped; while no drug carries a usable number the
// first number of the rule is proposed, unless a drug already has it.
class DrugNumbering
{
public:
    explicit DrugNumbering(Database& db) : m_db(db) {}

    struct Rule
    {
        QString prefix;  // 编号字母, trimmed; null reads as empty
        QString initial; // 编号规则, trimmed
        bool userSet = false;
    };

    // The stored rule, or nothing when jb_ypbh has no row (or on a database error, which fills `error`).
    std::optional<Rule> rule(QString* error = nullptr) const;

    // The 药品编号 proposed for a new drug, or nothing when jb_ypbh has no row (or on a database error, which
    // fills `error`; `error` stays empty when there is simply no rule).
    std::optional<QString> next(QString* error = nullptr) const;
    // The numbers `count` new drugs get when stored one after another, read in one pass over the catalogue.
    std::optional<QStringList> next(int count, QString* error = nullptr) const;

    enum class SaveResult { Saved, BadLength, AlreadySet, Failed };
    // Sets the operator's rule once: the initial value, trimmed, must be 1 to 5 characters; a rule already set
    // is never replaced. Failed fills `error` with the database's message.
    SaveResult setRule(const QString& prefix, const QString& initial, QString* error = nullptr);

private:
    Database& m_db;
};
