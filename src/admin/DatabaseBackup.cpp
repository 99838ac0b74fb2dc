#include "admin/DatabaseBackup.h"

#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString datedBackupFolder(const QString& programDir, const QDate& today)
{
    return QDir(programDir).filePath(QStringLiteral("dbbak/") + today.toString(QStringLiteral("yyyy-MM-dd"))) + '/';
}

bool backupDatabase(Database& db, const QString& targetFile, QString* error)
{
    const QString partial = targetFile + QStringLiteral(".part");
    QFile::remove(partial);
    if (!db.exec({QStringLiteral("VACUUM INTO ?"), {QDir::toNativeSeparators(partial)}}, error)) {
        QFile::remove(partial);
        return false;
    }
    if (QFileInfo::exists(targetFile) && !QFile::remove(targetFile)) {
        QFile::remove(partial);
        if (error)
            *error = QStringLiteral("无法替换备份文件：%1").arg(QDir::toNativeSeparators(targetFile));
        return false;
    }
    if (!QFile::rename(partial, targetFile)) {
        QFile::remove(partial);
        if (error)
            *error = QStringLiteral("无法写入备份文件：%1").arg(QDir::toNativeSeparators(targetFile));
        return false;
    }
    return true;
}
