#pragma once

#include <QString>

class Database;

// The using organisation's record: name, address and telephone, kept in one row.
class Organisation
{
public:
    struct Info
    {
        QString name;
        QString address;
        QString telephone;
    };

    explicit Organisation(Database& db) : m_db(db) {}

    // The stored record; `found` false when none is recorded.
    Info load(bool* found, QString* error) const;
    // Inserts the record when none exists, otherwise updates it. Values are trimmed.
    bool save(const Info& info, QString* error);

private:
    Database& m_db;
};
