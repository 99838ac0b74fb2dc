/*
 * Reads and writes the organisation's single record in Public_UserInfo. load takes whatever row
 * the query returns first, and save picks update or insert inside one transaction.
 */
#include "admin/Organisation.h"

#include "db/Transaction.h"

Organisation::Info Organisation::load(bool* found, QString* error) const
{
    QSqlQuery q = m_db.run({"SELECT User_Name, User_Addr, User_Tel FROM Public_UserInfo", {}}, error);
    *found = q.next();
    if (!*found)
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

bool Organisation::save(const Info& info, QString* error)
{
    Transaction tx(m_db, error);
    if (!tx.isActive())
        return false;
    bool ok = false;
    const bool exists = m_db.hasRows({"SELECT 1 FROM Public_UserInfo", {}}, error, &ok);
    if (!ok)
        return false;
    const QVariantList values{info.name.trimmed(), info.address.trimmed(), info.telephone.trimmed()};
    // The UPDATE has no WHERE clause, so it rewrites every row of the table; the INSERT is used
    // only when the table is empty.
    const Statement write = exists
        ? Statement{"UPDATE Public_UserInfo SET User_Name=?, User_Addr=?, User_Tel=?", values}
        : Statement{"INSERT INTO Public_UserInfo(User_Name, User_Addr, User_Tel) VALUES(?, ?, ?)", values};
    // The commit is reached only when the write succeeded.
    return m_db.exec(write, error) && tx.commit(error);
}
