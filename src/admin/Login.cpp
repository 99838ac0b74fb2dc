/*
 * Answers the login window's questions from Public_User (bh number, mz name, pwd digest, qx
 * rights) and Public_UserInfo through the shared Database, trimming each number before it is
 * bound. logIn chains the steps: it looks the number up, fills the session's number and name,
 * checks the password with passwordMatches and only then reads the rights.
 */
#include "admin/Login.h"

#include "core/Password.h"
#include "core/Session.h"
#include "db/Database.h"

QList<Login::Operator> Login::operators(QString* error) const
{
    QList<Operator> list;
    bool ok = false;
    for (const QSqlRecord& r : m_db.records({"SELECT bh, mz FROM Public_User ORDER BY bh ASC", {}}, error, &ok))
        list.append({r.value(0).toString(), r.value(1).toString()});
    return list;
}

QString Login::numberOfName(const QString& name, QString* error) const
{
    return m_db.value({"SELECT bh FROM Public_User WHERE mz=?", {name.trimmed()}}, error).toString();
}

QString Login::nameOfNumber(const QString& number, bool* found, QString* error) const
{
    // found is true when at least one row matches; with several, the first row the query returns
    // is used.
    QSqlQuery q = m_db.run({"SELECT mz FROM Public_User WHERE bh=?", {number.trimmed()}}, error);
    *found = q.next();
    return *found ? q.value(0).toString().trimmed() : QString();
}

QString Login::organisationName(bool* found, QString* error) const
{
    QSqlQuery q = m_db.run({"SELECT User_Name FROM Public_UserInfo", {}}, error);
    *found = q.next();
    return *found ? q.value(0).toString().trimmed() : QString();
}

bool Login::passwordMatches(const QString& number, const QString& password, bool* ok, QString* error) const
{
    // The typed text is compared only as its digest: passwordDigest(password) must equal the
    // stored pwd, so the plain text is never bound to the query.
    return m_db.hasRows({"SELECT 1 FROM Public_User WHERE bh=? AND pwd=?", {number.trimmed(), passwordDigest(password)}},
                        error, ok);
}

Login::Result Login::logIn(const QString& number, const QString& password, Session& session, QString* error) const
{
    const QString no = number.trimmed();
    bool ok = false;
    const QList<QSqlRecord> rows = m_db.records({"SELECT mz FROM Public_User WHERE bh=?", {no}}, error, &ok);
    if (!ok)
        return Result::Failed;
    // Zero rows and two or more rows both give UnknownNumber, so a number stored twice cannot log
    // in.
    if (rows.size() != 1)
        return Result::UnknownNumber;
    // The session keeps this number and name even when the password then proves wrong or a later
    // query fails.
    session.OperatorNo = no;
    session.OperatorName = rows[0].value(0).toString().trimmed();

    const bool matches = passwordMatches(no, password, &ok, error);
    if (!ok)
        return Result::Failed;
    if (!matches)
        return Result::WrongPassword;

    QSqlQuery rights = m_db.run({"SELECT qx FROM Public_User WHERE bh=?", {no}}, error);
    if (!rights.isActive())
        return Result::Failed;
    // When the rights query returns no row, OperatorRights is left as it was and the result is
    // still LoggedIn.
    if (rights.next())
        session.OperatorRights = rights.value(0).toString().trimmed();
    return Result::LoggedIn;
}
