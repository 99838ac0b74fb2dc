/*
 * Turns passwords into hex MD5 digests and reads command rights from a string of flags.
 */
#include "app/Password.h"

#include <QCryptographicHash>
#include <QStringEncoder>

QString passwordDigest(const QString& password)
{
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.isValid() ? QByteArray(gbk(password)) : password.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool permissionAllows(const QString& rights, int position)
{
    const QString trimmed = rights.trimmed();
    // Positions count from 1 and outside the trimmed string they allow: with "10", position 2
    // denies and position 3 allows.
    if (position < 1 || position > trimmed.size())
        return true;
    return trimmed.at(position - 1) != QLatin1Char('0');
}
