/*
 * Reads and writes Public_User rows for the operator windows, binding every number, name and
 * rights string trimmed. Passwords are stored and compared only as passwordDigest of the typed
 * text. Rights are strings of '1' and '0': rightsText builds them from the boxes and
 * applyRightsText spreads them back onto the boxes.
 */
#include "admin/Operators.h"

#include "core/Password.h"
#include "db/Database.h"

namespace {
const QString AdministratorNumber = QStringLiteral("1000");
const QString AdministratorName = QStringLiteral("管理员");
} // namespace

Statement Operators::list()
{
    return {QStringLiteral("SELECT bh, mz FROM Public_User ORDER BY rowid"), {}};
}

QString Operators::rightsOf(const QString& number, bool* found, QString* error) const
{
    QSqlQuery q = m_db.run({"SELECT qx, tsqx FROM Public_User WHERE bh=?", {number.trimmed()}}, error);
    *found = q.next();
    if (!*found)
        return QString();
    const QString granted = q.value(0).toString().trimmed();
    // Worked cases: a qx of 45 characters gives those 45 and ignores tsqx. A qx of 43 with tsqx
    // "000" gives qx plus "00". A qx of 40 with tsqx "000" gives 43 characters, and the result
    // stops there.
    QString shown = (granted + q.value(1).toString().trimmed()).left(FirstPermissionCount);
    // tsqx never fills a later position: a string stored before it existed lacks it, and that allows
    if (shown.size() == FirstPermissionCount)
        shown += granted.mid(FirstPermissionCount)
                     .leftJustified(PermissionCount - FirstPermissionCount, QLatin1Char('1'));
    // leftJustified pads the later part with '1' up to PermissionCount − 45 characters but never
    // cuts it, so a qx longer than that keeps all its characters.
    return shown;
}

bool Operators::exists(const QString& number, bool* ok, QString* error) const
{
    return m_db.hasRows({"SELECT 1 FROM Public_User WHERE bh=?", {number.trimmed()}}, error, ok);
}

bool Operators::add(const QString& number, const QString& name, const QString& rights, QString* error)
{
    // A new row gets pwd set to the digest of the empty string, and tsqx set to "000".
    return m_db.exec({"INSERT INTO Public_User(bh, mz, pwd, qx, tsqx) VALUES(?, ?, ?, ?, '000')",
                      {number.trimmed(), name.trimmed(), passwordDigest(QString()), rights.trimmed()}},
                     error);
}

bool Operators::modify(const QString& oldNumber, const QString& number, const QString& name, const QString& rights,
                       QString* error)
{
    // bh itself may change here because the row is found by the old number. pwd and tsqx are not
    // touched.
    return m_db.exec({"UPDATE Public_User SET bh=?, mz=?, qx=? WHERE bh=?",
                      {number.trimmed(), name.trimmed(), rights.trimmed(), oldNumber.trimmed()}},
                     error);
}

bool Operators::remove(const QString& number, QString* error)
{
    return m_db.exec({"DELETE FROM Public_User WHERE bh=?", {number.trimmed()}}, error);
}

bool Operators::passwordMatches(const QString& number, const QString& name, const QString& password, bool* ok,
                                QString* error) const
{
    // Both number and name must match, so an operator whose name changed no longer passes with the
    // old name.
    return m_db.hasRows({"SELECT 1 FROM Public_User WHERE bh=? AND mz=? AND pwd=?",
                         {number.trimmed(), name.trimmed(), passwordDigest(password)}},
                        error, ok);
}

bool Operators::changePassword(const QString& number, const QString& name, const QString& newPassword,
                               QString* error)
{
    // Only a row matching both number and name is updated; with no match the statement affects no
    // row.
    return m_db.exec({"UPDATE Public_User SET pwd=? WHERE bh=? AND mz=?",
                      {passwordDigest(newPassword), number.trimmed(), name.trimmed()}},
                     error);
}

bool isAdministrator(const QString& number, const QString& name)
{
    // Either test is enough: number 1000 under any name, or the name 管理员 under any number.
    return number.trimmed() == AdministratorNumber || name.trimmed() == AdministratorName;
}

QString rightsText(const QList<bool>& boxes)
{
    QString text;
    // One character per box, in box order: {true, false, true} gives "101".
    text.reserve(boxes.size());
    for (const bool ticked : boxes)
        text += ticked ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

void applyRightsText(const QString& text, QList<bool>& boxes)
{
    // Characters other than '1' and '0' are ignored: the text "1x0" ticks box 1, leaves box 2 as
    // it was and clears box 3.
    for (qsizetype i = 0; i < boxes.size() && i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('1'))
            boxes[i] = true;
        else if (text.at(i) == QLatin1Char('0'))
            boxes[i] = false;
    }
}
