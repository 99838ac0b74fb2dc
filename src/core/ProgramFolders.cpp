/*
 * Decides which folder supplies the shipped files and which receives written ones, and keeps the
 * data folder's report templates in step with the shipped ones. locate tries the executable's
 * folder, then ../share/ykyf, then the executable's folder again, moving the data to the user
 * folder whenever the program folder cannot be written. prepare copies templates and records each
 * shipped file's SHA-256 in RepMod/.shipped.ini. templateChanged reads those records, so
 * reportTemplate prefers a data-folder copy only when it no longer matches its record.
 */
#include "core/ProgramFolders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString TemplateFolder = QStringLiteral("RepMod");
// Beside the data folder's templates: the digest of each shipped template when it was copied there, which tells
// an operator's change from the copy as it came.
const QString CopiedDigests = QStringLiteral("RepMod/.shipped.ini");

// Gives the hex SHA-256 of the file's contents. A missing or unreadable file gives an empty array.
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Makes the path absolute and resolves . and .., so two spellings of one folder compare equal in
// separate(); symbolic links are not followed.
QString clean(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

ProgramFolders ProgramFolders::locate(const QString& executableDir, const QString& userDataDir)
{
    const QDir beside(executableDir);
    if (beside.exists(TemplateFolder)) {
        const QString folder = clean(executableDir);
        return {folder, QFileInfo(folder).isWritable() ? folder : clean(userDataDir)};
    }
    // For an executable in /usr/bin this gives /usr/share/ykyf.
    const QString installed = clean(beside.filePath(QStringLiteral("../share/ykyf")));
    if (QDir(installed).exists(TemplateFolder))
        return {installed, clean(userDataDir)};
    // nothing shipped anywhere: a bare executable keeps everything beside itself when it can
    const QString folder = clean(executableDir);
    return {folder, QFileInfo(folder).isWritable() ? folder : clean(userDataDir)};
}

ProgramFolders ProgramFolders::ofRunningProgram()
{
    return locate(QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

bool ProgramFolders::separate() const
{
    return clean(program) != clean(data);
}

QString ProgramFolders::programPath(const QString& name) const
{
    return QDir(program).filePath(name);
}

QString ProgramFolders::dataPath(const QString& name) const
{
    return QDir(data).filePath(name);
}

bool ProgramFolders::prepare(QString* error) const
{
    // With one shared folder the shipped templates already lie where the designer saves, so there
    // is nothing to create or copy.
    if (!separate())
        return true;
    const QDir folder(data);
    for (const QString& sub : {QStringLiteral("dbbak"), TemplateFolder}) {
        if (!folder.mkpath(sub)) {
            *error = QStringLiteral("不能建立数据文件夹：%1").arg(QDir::toNativeSeparators(dataPath(sub)));
            return false;
        }
    }
    QSettings digests(dataPath(CopiedDigests), QSettings::IniFormat);
    const QDir shipped(programPath(TemplateFolder));
    const QStringList files = shipped.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString source = shipped.filePath(file);
        const QString copy = editableReportTemplate(file);
        const QByteArray shippedDigest = fileDigest(source);
        // A copy is replaced only when a digest is recorded, the copy still matches it, and the
        // shipped file now differs. Example: recorded A, copy A, shipped B, so the copy is
        // recopied and B is recorded. A copy with no record counts as the operator's own.
        if (QFileInfo::exists(copy)) {
            const QByteArray recorded = digests.value(file).toByteArray();
            // an operator's copy, or one that already matches what is shipped, stays as it is
            if (recorded.isEmpty() || fileDigest(copy) != recorded || recorded == shippedDigest)
                continue;
            // QFile::copy does not overwrite an existing file, so the old copy has to go first.
            if (!QFile::remove(copy)) {
                *error = QStringLiteral("不能更新报表文件：%1").arg(QDir::toNativeSeparators(copy));
                return false;
            }
        }
        if (!QFile::copy(source, copy)) {
            *error = QStringLiteral("不能复制报表文件：%1").arg(QDir::toNativeSeparators(copy));
            return false;
        }
        // the shipped file may be read-only; the operator's copy must not be
        QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteOwner | QFile::ReadOwner);
        // The shipped digest equals the fresh copy's, so an untouched copy matches this record on
        // later runs.
        digests.setValue(file, shippedDigest);
    }
    // The digests are written once, after the loop. If that write fails, the copies have no
    // records, and the next run treats them as the operator's own.
    digests.sync();
    if (digests.status() != QSettings::NoError) {
        *error = QStringLiteral("不能写入文件：%1").arg(QDir::toNativeSeparators(dataPath(CopiedDigests)));
        return false;
    }
    return true;
}

QString ProgramFolders::reportTemplate(const QString& file) const
{
    const QString edited = editableReportTemplate(file);
    if (!separate())
        return edited;
    // An untouched copy falls through to the shipped file, so a newer shipped template is used
    // even before prepare refreshes the copy. A template found in neither folder gives the
    // data-folder path.
    if (QFileInfo::exists(edited) && templateChanged(file))
        return edited;
    const QString shipped = programPath(TemplateFolder + '/' + file);
    return QFileInfo::exists(shipped) ? shipped : edited;
}

QString ProgramFolders::editableReportTemplate(const QString& file) const
{
    return dataPath(TemplateFolder + '/' + file);
}

bool ProgramFolders::templateChanged(const QString& file) const
{
    const QString copy = editableReportTemplate(file);
    if (!QFileInfo::exists(copy))
        return false;
    const QByteArray recorded =
        QSettings(dataPath(CopiedDigests), QSettings::IniFormat).value(file).toByteArray();
    // A copy without a recorded digest counts as changed, in line with prepare leaving such a copy
    // alone.
    return recorded.isEmpty() || fileDigest(copy) != recorded;
}
