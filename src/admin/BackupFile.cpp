/*
 * Backup and restore share these helpers: a path in the platform's byte form, the tables a
 * database must have, the backup file's name and dated folder, and the move of a finished file
 * into place. replaceFile passes both paths through nativeFileName so the rename gets the encoding
 * the platform's file calls use.
 */
#include "admin/BackupFile.h"

#include "db/Database.h"

#include <QDir>
#include <QFile>

#include <filesystem>

QByteArray nativeFileName(const QString& path)
{
#ifdef Q_OS_WIN
    // On Windows the path becomes UTF-8 with backslashes; elsewhere QFile::encodeName gives the
    // local file-name encoding.
    return QDir::toNativeSeparators(path).toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

const QStringList& requiredTables()
{
    static const QStringList tables{"Public_User", "Public_UserInfo", "jb_yp",   "jb_ykf",  "yk_rk",
                                    "yk_rkyp",     "yk_kcsub",        "yf_rk",   "yf_rkyp", "yf_kcsub"};
    return tables;
}

bool replaceFile(const QString& from, const QString& to, QString* error)
{
    std::error_code failure;
    // The error_code overload reports a failure instead of throwing. Its message is added to the
    // target path in the returned error.
    std::filesystem::rename(std::filesystem::path(nativeFileName(from).toStdString()),
                            std::filesystem::path(nativeFileName(to).toStdString()), failure);
    if (!failure)
        return true;
    if (error)
        *error = QStringLiteral("无法写入文件：%1（%2）")
                     .arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(failure.message().c_str()));
    return false;
}

QString backupFileName(const Database& db)
{
    return db.dialect().isServer() ? QStringLiteral("d.dump") : QStringLiteral("d.mdb");
}

QString datedBackupFolder(const QString& dataDir, const QDate& today)
{
    // A data folder /p gives /p/dbbak/<yyyy-MM-dd>/, with a trailing slash.
    return QDir(dataDir).filePath(QStringLiteral("dbbak/") + today.toString(QStringLiteral("yyyy-MM-dd"))) + '/';
}
