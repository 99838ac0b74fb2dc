#include "admin/DatabaseBackup.h"

#include "admin/ServerBackup.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <sqlite3.h>

#include <filesystem>

namespace {

// Pages copied between two progress reports: 1 MB at the usual page size.
constexpr int StepPages = 256;
// How often a source briefly locked by another program is tried again before the copy gives up.
constexpr int BusyRetries = 100;

// What went wrong on a connection, told as every other database fault is told to the operator.
QString faultText(sqlite3* db, int code)
{
    const char* text = db ? sqlite3_errmsg(db) : nullptr;
    QString driverText = QString::fromUtf8(text && *text ? text : sqlite3_errstr(code));
    if (driverText == QLatin1String("not an error"))
        driverText = QString::fromUtf8(sqlite3_errstr(code));
    return errorText(QSqlError(driverText, driverText, QSqlError::StatementError, QString::number(code)));
}

// A database file opened directly, closed when it goes out of scope.
class SqliteFile
{
public:
    SqliteFile(const QString& path, int flags)
    {
        m_status = sqlite3_open_v2(nativeFileName(path).constData(), &m_handle, flags, nullptr);
    }
    ~SqliteFile() { close(); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void close()
    {
        if (m_handle)
            sqlite3_close_v2(m_handle);
        m_handle = nullptr;
    }
    bool isOpen() const { return m_status == SQLITE_OK; }
    sqlite3* handle() const { return m_handle; }
    QString errorText() const { return faultText(m_handle, m_status); }
    int status() const { return m_status; }

private:
    sqlite3* m_handle = nullptr;
    int m_status = SQLITE_ERROR;
};

struct CopyResult
{
    int code = SQLITE_OK; // SQLITE_OK when complete
    bool cancelled = false;
    QString message;
};

// Copies every page of `source` into `target` inside one write transaction of the target; reports each step
// as `offset` plus the pages done, out of `total` (the source's page count when zero). A target that stays
// locked after its connection's busy timeout is a failure; a source locked by a writer is waited for when
// `waitForSource`.
CopyResult copyPages(sqlite3* target, sqlite3* source, bool waitForSource, const CopyProgress& progress,
                     qint64 offset = 0, qint64 total = 0)
{
    CopyResult result;
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        result.code = sqlite3_errcode(target);
        result.message = QString::fromUtf8(sqlite3_errmsg(target));
        return result;
    }
    int rc = SQLITE_OK;
    int busy = 0;
    for (;;) {
        rc = sqlite3_backup_step(backup, StepPages);
        if (rc == SQLITE_DONE) {
            if (progress) {
                const qint64 pages = sqlite3_backup_pagecount(backup);
                progress(offset + pages, total > 0 ? total : pages);
            }
            break;
        }
        if (rc == SQLITE_BUSY && waitForSource) {
            // the source is briefly locked by another program writing to it: wait for it
            if (++busy > BusyRetries)
                break;
            sqlite3_sleep(50);
            continue;
        }
        if (rc != SQLITE_OK)
            break;
        if (progress) {
            const qint64 pages = sqlite3_backup_pagecount(backup);
            const qint64 done = pages - sqlite3_backup_remaining(backup);
            if (!progress(offset + done, total > 0 ? total : pages)) {
                result.cancelled = true;
                break;
            }
        }
    }
    const int finished = sqlite3_backup_finish(backup);
    if (result.cancelled)
        return result;
    result.code = rc == SQLITE_DONE ? finished : rc;
    // the operator reads the same Chinese account of a busy, full or read-only database as everywhere else
    if (result.code != SQLITE_OK)
        result.message = faultText(target, result.code);
    return result;
}

bool execute(sqlite3* db, const char* sql, QString* error)
{
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (code == SQLITE_OK)
        return true;
    if (error)
        *error = faultText(db, code);
    sqlite3_free(message);
    return false;
}

// The number a pragma such as page_count answers, or 0.
qint64 pragmaNumber(sqlite3* db, const char* pragma)
{
    sqlite3_stmt* statement = nullptr;
    qint64 value = 0;
    if (sqlite3_prepare_v2(db, (QByteArray("PRAGMA ") + pragma).constData(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// The integrity check of a whole file takes a while on a large database: the progress is told now and then,
// so the window stays alive and the operator may stop it.
bool passesIntegrityCheck(sqlite3* db, const CopyProgress& progress, qint64 done, qint64 total, bool* cancelled,
                          QString* error)
{
    struct Watch
    {
        const CopyProgress* progress;
        qint64 done;
        qint64 total;
        bool cancelled = false;
    } watch{&progress, done, total};
    if (progress) {
        sqlite3_progress_handler(
            db, 100000,
            [](void* data) -> int {
                auto* w = static_cast<Watch*>(data);
                if (!(*w->progress)(w->done, w->total))
                    w->cancelled = true;
                return w->cancelled ? 1 : 0;
            },
            &watch);
    }
    sqlite3_stmt* statement = nullptr;
    QStringList problems;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(20)", -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            problems << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    *cancelled = watch.cancelled;
    if (watch.cancelled)
        return false;
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    if (problems != QStringList{QStringLiteral("ok")}) {
        *error = QStringLiteral("数据库文件已损坏：%1").arg(problems.join(QStringLiteral("；")));
        return false;
    }
    return true;
}

QStringList missingTables(sqlite3* db)
{
    QStringList missing;
    for (const QString& name : requiredTables()) {
        const QByteArray table = name.toUtf8();
        sqlite3_stmt* statement = nullptr;
        bool found = false;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", -1,
                               &statement, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, table.constData(), -1, SQLITE_STATIC);
            found = sqlite3_step(statement) == SQLITE_ROW;
        }
        sqlite3_finalize(statement);
        if (!found)
            missing << name;
    }
    return missing;
}

void removeDatabaseFile(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

bool backupDatabase(Database& db, const QString& targetFile, QString* error, const CopyProgress& progress)
{
    if (db.dialect().isServer())
        return ServerBackup::backup(db, targetFile, error, progress);
    sqlite3* live = db.fileHandle();
    if (!live) {
        if (error)
            *error = QStringLiteral("数据库没有打开：%1").arg(QDir::toNativeSeparators(db.path()));
        return false;
    }
    if (QFileInfo(targetFile).canonicalFilePath() == QFileInfo(db.path()).canonicalFilePath()) {
        if (error)
            *error = QStringLiteral("备份文件不能放在正在使用的数据库的位置：%1").arg(QDir::toNativeSeparators(targetFile));
        return false;
    }
    const QString partial = targetFile + QStringLiteral(".part");
    removeDatabaseFile(partial);
    {
        SqliteFile copy(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!copy.isOpen()) {
            if (error)
                *error = QStringLiteral("无法写入备份文件：%1。请检查文件夹是否存在、是否允许写入。")
                             .arg(QDir::toNativeSeparators(targetFile));
            copy.close();
            removeDatabaseFile(partial);
            return false;
        }
        const CopyResult result = copyPages(copy.handle(), live, true, progress);
        // the copy stands alone: no write-ahead log is needed beside it
        if (result.code != SQLITE_OK || result.cancelled
            || !execute(copy.handle(), "PRAGMA journal_mode=DELETE", error)) {
            if (error && !result.cancelled && result.code != SQLITE_OK)
                *error = result.message;
            if (error && result.cancelled)
                *error = QStringLiteral("备份已取消。");
            copy.close();
            removeDatabaseFile(partial);
            return false;
        }
    }
    if (!replaceFile(partial, targetFile, error)) {
        removeDatabaseFile(partial);
        return false;
    }
    return true;
}

RestoreOutcome restoreDatabase(Database& db, const QString& sourceFile, QString* error, const CopyProgress& progress,
                               const Schema::Progress& upgrade)
{
    if (db.dialect().isServer())
        return ServerBackup::restore(db, sourceFile, error, progress);
    auto fail = [error](RestoreOutcome outcome, const QString& text) {
        if (error)
            *error = text;
        return outcome;
    };
    sqlite3* live = db.fileHandle();
    if (!live)
        return fail(RestoreOutcome::Failed,
                    QStringLiteral("数据库没有打开：%1").arg(QDir::toNativeSeparators(db.path())));
    if (!QFileInfo(sourceFile).isFile())
        return fail(RestoreOutcome::Missing,
                    QStringLiteral("找不到恢复文件：%1").arg(QDir::toNativeSeparators(sourceFile)));
    const QString notOurs = QStringLiteral("所选文件不是本系统的数据库：%1").arg(QDir::toNativeSeparators(sourceFile));

    // 1. a working copy beside the database, read through the database engine so a file in write-ahead mode
    //    comes with its log
    const QString staged = db.path() + QStringLiteral(".restore");
    removeDatabaseFile(staged);
    struct Cleanup
    {
        QString path;
        ~Cleanup() { removeDatabaseFile(path); }
    } cleanup{staged};
    qint64 total = 0;
    {
        SqliteFile source(sourceFile, SQLITE_OPEN_READONLY);
        if (!source.isOpen())
            return fail(RestoreOutcome::Unusable, notOurs + QStringLiteral("（%1）").arg(source.errorText()));
        total = 2 * std::max<qint64>(pragmaNumber(source.handle(), "page_count"), 1);
        SqliteFile copy(staged, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!copy.isOpen())
            return fail(RestoreOutcome::Failed, copy.errorText());
        const CopyResult result = copyPages(copy.handle(), source.handle(), true, progress, 0, total);
        if (result.cancelled)
            return fail(RestoreOutcome::Cancelled, QStringLiteral("恢复已取消，数据没有改变。"));
        if (result.code == SQLITE_NOTADB || result.code == SQLITE_CORRUPT)
            return fail(RestoreOutcome::Unusable, notOurs + QStringLiteral("（%1）").arg(result.message));
        if (result.code != SQLITE_OK)
            return fail(RestoreOutcome::Failed, result.message);

        // 2. the copy must be whole and ours
        bool cancelled = false;
        QString problem;
        if (!passesIntegrityCheck(copy.handle(), progress, total / 2, total, &cancelled, &problem)) {
            if (cancelled)
                return fail(RestoreOutcome::Cancelled, QStringLiteral("恢复已取消，数据没有改变。"));
            return fail(RestoreOutcome::Unusable, notOurs + QStringLiteral("（%1）").arg(problem));
        }
        const QStringList missing = missingTables(copy.handle());
        if (!missing.isEmpty())
            return fail(RestoreOutcome::Unusable,
                        notOurs + QStringLiteral("（缺少数据表：%1）").arg(missing.join(QStringLiteral("、"))));
        // the live database's page size, which a database in write-ahead mode cannot change by a copy
        const qint64 livePageSize = pragmaNumber(live, "page_size");
        if (livePageSize > 0 && pragmaNumber(copy.handle(), "page_size") != livePageSize) {
            const QByteArray resize = QByteArray("PRAGMA page_size=") + QByteArray::number(livePageSize) + "; VACUUM";
            if (!execute(copy.handle(), resize.constData(), &problem))
                return fail(RestoreOutcome::Failed, problem);
        }
    }
    // 3. what an older file lacks is added on the copy, never on the live database
    {
        Database candidate{db.firstRun()};
        QString problem;
        if (!candidate.open(staged, &problem, upgrade))
            return fail(RestoreOutcome::Unusable, notOurs + QStringLiteral("（%1）").arg(problem));
    }
    // 4. into the live database, all pages in one transaction of its own
    {
        SqliteFile copy(staged, SQLITE_OPEN_READONLY);
        if (!copy.isOpen())
            return fail(RestoreOutcome::Failed, copy.errorText());
        const CopyResult result = copyPages(live, copy.handle(), false, progress, total / 2, total);
        if (result.cancelled)
            return fail(RestoreOutcome::Cancelled, QStringLiteral("恢复已取消，数据没有改变。"));
        if (result.code == SQLITE_BUSY || result.code == SQLITE_LOCKED)
            return fail(RestoreOutcome::Busy,
                        QStringLiteral("数据库正被其他程序使用，无法恢复。请关闭其他使用该数据库的程序后再试，数据没有改变。"));
        if (result.code != SQLITE_OK)
            return fail(RestoreOutcome::Failed, result.message);
    }
    // 5. the same connection object, opened afresh on the restored content
    QString problem;
    if (!db.open(db.path(), &problem))
        return fail(RestoreOutcome::ReopenFailed, problem);
    return RestoreOutcome::Restored;
}
