/*
 * Holds a write transaction open for one scope and rolls it back unless commit() succeeds.
 */
#include "db/Transaction.h"

Transaction::Transaction(Database& db, QString* error)
    : m_db(db)
{
    m_active = m_db.begin(error);
}

Transaction::~Transaction()
{
    if (m_active)
        m_db.rollback();
}

bool Transaction::commit(QString* error)
{
    // A failed begin keeps the error that begin wrote; a failed commit leaves m_active set, so the
    // destructor still rolls back.
    if (!m_active) {
        if (error && error->isEmpty())
            *error = QStringLiteral("事务没有开始，数据没有保存。");
        return false;
    }
    if (!m_db.commit(error))
        return false;
    m_active = false;
    return true;
}
