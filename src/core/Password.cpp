#include "core/Password.h"

#include <QCryptographicHash>
#include <QStringEncoder>

QString passwordDigest(const QString& password)
{
    QStringEncoder gbk("GBK");
    QByteArray bytes;
    if (gbk.isValid())
        bytes = gbk(password);
    // GBK writes a character it has no code for (an emoji, Korean) as "?", which would let "?" open the
    // account: such a password is hashed over its UTF-8 bytes, which keep every character
    if (!gbk.isValid() || gbk.hasError())
        bytes = password.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool permissionAllows(const QString& rights, int position)
{
    const QString trimmed = rights.trimmed();
    if (position < 1 || position > trimmed.size())
        return true;
    return trimmed.at(position - 1) != QLatin1Char('0');
}
