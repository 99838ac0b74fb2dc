#include "admin/ServerBackup.h"

#include "db/Database.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ServerBackup {
namespace {

// How long the restore waits for another workstation's transaction on a table before it gives up, in ms.
constexpr int LockWaitMs = 30000;
// How often a waiting client program lets the progress window draw, in ms.
constexpr int PollMs = 100;

struct ClientRun
{
    bool ok = false;
    bool cancelled = false;
    QString output;
    QString problem; // in Chinese, with what the program said
};

// Runs a client program to its end with `arguments` (never through a shell) in `environment`; the progress hears
// it now and then and may stop it.
ClientRun runClient(const QString& name, const QStringList& arguments, const QProcessEnvironment& environment,
                    const CopyProgress& progress, bool keepOutput = false)
{
    ClientRun run;
    const QString program = clientProgram(name);
    if (program.isEmpty()) {
        run.problem = QStringLiteral("找不到数据库服务器的客户端程序 %1。请安装 PostgreSQL 客户端（Debian 的 "
                                     "postgresql-client 软件包），或者把它所在的文件夹加入 PATH。")
                          .arg(name);
        return run;
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!keepOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        run.problem = QStringLiteral("无法启动 %1：%2").arg(QDir::toNativeSeparators(program), process.errorString());
        return run;
    }
    QByteArray output;
    // the end may be read while the progress window draws: waitForFinished() is false for a process already
    // ended, so its state ends the wait
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(PollMs)) {
        if (keepOutput)
            output += process.readAllStandardOutput();
        if (progress && !progress(0, 0)) {
            // a transaction cut off this way is rolled back by the server
            process.kill();
            process.waitForFinished();
            run.cancelled = true;
            return run;
        }
    }
    if (keepOutput)
        output += process.readAllStandardOutput();
    run.output = QString::fromUtf8(output);
    const QString said = QString::fromUtf8(process.readAllStandardError()).trimmed();
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.ok)
        run.problem = QStringLiteral("%1 报告：\n%2").arg(name, said.isEmpty() ? process.errorString() : said);
    return run;
}

// The tables a backup lists, lower case ("TABLE public jb_yp owner" lines of its contents).
QStringList tablesListed(const QString& contents)
{
    static const QRegularExpression entry(QStringLiteral("^\\d+; \\d+ \\d+ TABLE \\S+ (\\S+) "),
                                          QRegularExpression::MultilineOption);
    QStringList tables;
    for (auto it = entry.globalMatch(contents); it.hasNext();)
        tables << it.next().captured(1).toLower();
    return tables;
}

// Run first in the restoring transaction: the program's tables go, whatever the backup holds (a table of a later
// version must not keep data the backup does not have); notices of the objects dropped with them are not wanted.
const char* const DropTables =
    "set client_min_messages = warning;"
    " do $$ declare t record; begin"
    " for t in select c.relname from pg_class c where c.relnamespace = current_schema()::regnamespace"
    " and c.relkind in ('r', 'p') loop execute format('drop table if exists %I cascade', t.relname); end loop;"
    " end $$";

// Run last in the restoring transaction: the backup must give the program its operators, or nothing is kept.
const char* const CheckOperators =
    "reset search_path;"
    " do $$ begin if to_regclass('public_user') is null or not exists (select 1 from public_user) then"
    " raise exception '恢复后的数据库中没有操作员'; end if; end $$";

} // namespace

QString clientProgram(const QString& name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), [&](const QString& a, const QString& b) {
        return numeric.compare(a, b) > 0;
    });
    for (const QString& version : std::as_const(versions)) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version, name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

DatabaseSettings settingsOf(const Database& db)
{
    return db.serverSettings();
}

QProcessEnvironment environmentFor(const DatabaseSettings& settings)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    auto set = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            environment.insert(QString::fromLatin1(name), value);
    };
    // what Sys.ini leaves out comes from the service, the environment or the client library's defaults, as for the
    // program's own connection
    set("PGSERVICE", settings.service);
    set("PGHOST", settings.host);
    set("PGPORT", settings.port > 0 ? QString::number(settings.port) : QString());
    set("PGDATABASE", settings.name);
    set("PGUSER", settings.user);
    set("PGPASSWORD", settings.password);
    set("PGSSLMODE", settings.sslMode);
    set("PGSSLROOTCERT", settings.sslRootCert);
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    environment.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("ykyf"));
    // the server's messages reach the operator as they are written, whatever the workstation's locale
    environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    return environment;
}

bool backup(Database& db, const QString& targetFile, QString* error, const CopyProgress& progress)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!db.isOpen())
        return fail(QStringLiteral("数据库没有打开。"));
    const QString partial = targetFile + QStringLiteral(".part");
    QFile::remove(partial);
    QStringList arguments{QStringLiteral("--format=custom"), QStringLiteral("--file"), partial};
    // a table another workstation holds for itself (a restore there) is waited for as long as this connection waits
    // for a lock, not without end: the exit backup must not keep the program from quitting
    const QString wait = db.value({QStringLiteral("show lock_timeout"), {}}).toString();
    if (!wait.isEmpty() && wait != QLatin1String("0"))
        arguments << QStringLiteral("--lock-wait-timeout=%1").arg(wait);
    const ClientRun run = runClient(QStringLiteral("pg_dump"), arguments, environmentFor(settingsOf(db)), progress);
    if (!run.ok) {
        QFile::remove(partial);
        if (run.cancelled)
            return fail(QStringLiteral("备份已取消。"));
        if (run.problem.contains(QLatin1String("LOCK TABLE")) && run.problem.contains(QLatin1String("timeout")))
            return fail(QStringLiteral("数据库正忙：另一台电脑正在独占使用数据库（例如正在恢复数据），等待超时，备份没有完成。"
                                       "请稍后再试。"));
        return fail(run.problem);
    }
    if (!QFileInfo(partial).isFile()) {
        return fail(QStringLiteral("无法写入备份文件：%1。请检查文件夹是否存在、是否允许写入。")
                        .arg(QDir::toNativeSeparators(targetFile)));
    }
    if (!replaceFile(partial, targetFile, error)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

RestoreOutcome restore(Database& db, const QString& sourceFile, QString* error, const CopyProgress& progress)
{
    auto fail = [error](RestoreOutcome outcome, const QString& text) {
        if (error)
            *error = text;
        return outcome;
    };
    const QString unchanged = QStringLiteral("数据没有改变。");
    if (!db.isOpen())
        return fail(RestoreOutcome::Failed, QStringLiteral("数据库没有打开。"));
    if (!QFileInfo(sourceFile).isFile())
        return fail(RestoreOutcome::Missing,
                    QStringLiteral("找不到恢复文件：%1").arg(QDir::toNativeSeparators(sourceFile)));
    const QString notOurs = QStringLiteral("所选文件不是本系统的数据库备份：%1").arg(QDir::toNativeSeparators(sourceFile));
    const DatabaseSettings settings = settingsOf(db);
    const QProcessEnvironment environment = environmentFor(settings);
    auto failedRun = [&](const ClientRun& run, RestoreOutcome outcome, const QString& prefix) {
        if (run.cancelled)
            return fail(RestoreOutcome::Cancelled, QStringLiteral("恢复已取消，数据没有改变。"));
        return fail(outcome, prefix + QStringLiteral("（%1）").arg(run.problem) + unchanged);
    };

    // 1. the backup's contents: one of ours, with the program's tables
    const ClientRun listing = runClient(QStringLiteral("pg_restore"), {QStringLiteral("--list"), sourceFile},
                                        environment, progress, true);
    if (!listing.ok)
        return failedRun(listing, RestoreOutcome::Unusable, notOurs);
    const QStringList listed = tablesListed(listing.output);
    QStringList missing;
    for (const QString& table : requiredTables()) {
        if (!listed.contains(table.toLower()))
            missing << table;
    }
    if (!missing.isEmpty())
        return fail(RestoreOutcome::Unusable, notOurs + QStringLiteral("（缺少数据表：%1）").arg(missing.join(QStringLiteral("、")))
                                                  + unchanged);

    // 2. the whole backup read once into the statements that rebuild it: a damaged or cut-off file ends here
    QTemporaryDir work;
    if (!work.isValid())
        return fail(RestoreOutcome::Failed, QStringLiteral("无法建立临时文件夹：%1").arg(work.errorString()) + unchanged);
    const QString script = work.filePath(QStringLiteral("restore.sql"));
    const ClientRun read = runClient(QStringLiteral("pg_restore"),
                                     {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                                      QStringLiteral("--no-privileges"), QStringLiteral("--file"), script, sourceFile},
                                     environment, progress);
    if (!read.ok)
        return failedRun(read, RestoreOutcome::Unusable, notOurs);

    // 3. one transaction on the server: the tables dropped, the backup's made and filled, the operators checked
    QProcessEnvironment restoring = environment;
    restoring.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=%1").arg(LockWaitMs));
    const ClientRun run = runClient(QStringLiteral("psql"),
                                    {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"),
                                     QStringLiteral("--set=ON_ERROR_STOP=1"), QStringLiteral("--single-transaction"),
                                     QStringLiteral("--command=%1").arg(QString::fromUtf8(DropTables)),
                                     QStringLiteral("--file=%1").arg(script),
                                     QStringLiteral("--command=%1").arg(QString::fromUtf8(CheckOperators))},
                                    restoring, progress);
    if (!run.ok) {
        if (run.problem.contains(QLatin1String("lock timeout")))
            return fail(RestoreOutcome::Busy, QStringLiteral("数据库正被其他工作站使用，无法恢复。请其他工作站退出本系统后再试，")
                                                  + unchanged);
        return failedRun(run, RestoreOutcome::Failed, QStringLiteral("恢复失败"));
    }

    // 4. the connection opened afresh on the restored tables; an older backup gets what it lacks
    QString problem;
    if (!db.openServer(settings, &problem))
        return fail(RestoreOutcome::ReopenFailed, problem);
    return RestoreOutcome::Restored;
}

} // namespace ServerBackup
