#pragma once

#include "db/Database.h"

// Begins a write transaction (see Database::begin) on construction; rolls back on destruction unless commit() ran.
// Every action that writes more than one statement runs inside one of these.
class Transaction
{
public:
    explicit Transaction(Database& db, QString* error = nullptr);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit(QString* error = nullptr);

private:
    Database& m_db;
    bool m_active = false;
};
