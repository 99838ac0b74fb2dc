#include "admin/DatabaseBackup.h"
#include "admin/ServerBackup.h"
#include "db/Schema.h"
#include "app/AppCommands.h"
#include "core/ProgramDatabase.h"
#include "app/MainWindow.h"
#include "app/QuitDialog.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"

#include <QtTest>

namespace {

QString today()
{
    return QDate::currentDate().toString("yyyy-MM-dd");
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a restore must bring back or leave alone: manufacturers, operators, and the stock-in lines with the sums
// their documents are listed by.
QString state(Database& db)
{
    QStringList parts;
    for (const QSqlRecord& r : db.records({"select cd from jb_cd order by id", {}}))
        parts << r.value(0).toString();
    parts << QString::number(Fixtures::count(db, "Public_User"));
    for (const QSqlRecord& r : db.records({"select 单据号, 行数, 数量, 零售金额 from yk_rkyp_sums order by 单据号", {}}))
        parts << QStringLiteral("%1:%2:%3:%4").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                                   r.value(3).toString());
    return parts.join('|');
}

void addStockIn(Database& db, const QString& number, int lines)
{
    Fixtures::insertRow(db, "yk_rk", {{"单据号", number}, {"药库", "中心药库"}, {"时间", "2026-12-01 09:00:00"}});
    for (int i = 1; i <= lines; ++i)
        Fixtures::insertRow(db, "yk_rkyp", {{"单据号", number}, {"名称", "阿莫西林胶囊"}, {"数量", 10 * i}, {"零售价", 0.8}});
}

ModalDriver& runCommand(ModalDriver& driver, MainWindow& window, const QString& command)
{
    driver.then([](QWidget* w) { clickLater(w, "btn2"); });
    if (command == "N026")
        driver.answer(QMessageBox::Yes);
    driver.answer();
    driver.then([](QWidget* w) { clickLater(w, "btn3"); });
    window.commandAction(command)->trigger();
    return driver;
}

// A pg_dump of the test's own, found first on PATH while it lives.
class FakeDump
{
public:
    explicit FakeDump(const QByteArray& script)
    {
        QFile f(m_dir.filePath("pg_dump"));
        if (f.open(QIODevice::WriteOnly))
            f.write("#!/bin/sh\n" + script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", (m_dir.path() + ':').toLocal8Bit() + m_path);
    }
    ~FakeDump() { qputenv("PATH", m_path); }
    // A file in the fake's folder, where its script leaves a sign.
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_path = qgetenv("PATH");
};

// One that writes part of its file and fails, as one that loses the server half-way does.
const QByteArray FailingDump = "while [ $# -gt 0 ]; do [ \"$1\" = --file ] && echo partial > \"$2\"; shift; done\n"
                               "echo 'pg_dump: error: server closed the connection unexpectedly' >&2\n"
                               "exit 1\n";

// One that takes a moment, writes its file, leaves the sign "ended" and succeeds.
const QByteArray SlowDump = "sleep 0.2\n"
                            "while [ $# -gt 0 ]; do [ \"$1\" = --file ] && echo PGDMP > \"$2\"; shift; done\n"
                            "touch \"$(dirname \"$0\")/ended\"\n";

} // namespace

// Backup and restore of a database on the server, through the windows and the exit dialog, and their failures.
class TstServerBackup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void backupAndRestoreThroughTheWindows();
    void failedRestoresLeaveTheDataAsItWas_data();
    void failedRestoresLeaveTheDataAsItWas();
    void aFailingBackupKeepsTheEarlierOne();
    void aDumpEndingWhileTheProgressWindowDrawsIsNoticed();
    void anOlderBackupGetsWhatItLacks();
};

void TstServerBackup::initTestCase()
{
    if (!TestServer::active())
        QSKIP("backup and restore of a server database (the file's are tested in tst_BackupRestore)");
}

void TstServerBackup::backupAndRestoreThroughTheWindows()
{
    TestProgram program;
    program.logInAdministrator();
    QVERIFY(program.db.exec({"insert into jb_cd(cd) values('备份前的厂商')", {}}));
    addStockIn(program.db, "RK0001", 2);
    const QString before = state(program.db);
    const qint64 lastId = program.db.value({"select max(id) from jb_cd", {}}).toLongLong();
    MainWindow window(program.ctx, allCommandWindows());

    {
        ModalDriver backup;
        runCommand(backup, window, "N016");
        QVERIFY(backup.done());
        QCOMPARE(backup.texts, QStringList{"数据备份成功"});
    }
    const QString file = program.ctx.dataPath("dbbak/" + today() + "/d.dump");
    QVERIFY(contentOf(file).startsWith("PGDMP"));
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{"d.dump"});

    // the data changes after the backup: rows gone and added, a document's lines changed
    QVERIFY(program.db.exec({"delete from jb_cd", {}}));
    QVERIFY(program.db.exec({"insert into jb_cd(cd) values('备份后的厂商')", {}}));
    QVERIFY(program.db.exec({"delete from yk_rkyp where 数量 = 20", {}}));
    addStockIn(program.db, "RK0002", 1);
    QVERIFY(state(program.db) != before);

    {
        ModalDriver restore;
        runCommand(restore, window, "N026");
        QVERIFY(restore.done());
        QCOMPARE(restore.texts, (QStringList{"恢复后所有数据将被覆盖，确定继续吗？", "数据恢复成功"}));
    }
    QCOMPARE(state(program.db), before);
    // the ids go on after the restored ones (as the file's do), and the document sums follow new lines again
    QVERIFY(program.db.exec({"insert into jb_cd(cd) values('恢复后新增')", {}}));
    QCOMPARE(program.db.value({"select max(id) from jb_cd", {}}).toLongLong(), lastId + 1);
    addStockIn(program.db, "RK0003", 3);
    QCOMPARE(program.db.value({"select 行数 from yk_rkyp_sums where 单据号 = 'RK0003'", {}}).toInt(), 3);

    // the exit dialog's backup writes the day's file anew and ends the program
    const QByteArray first = contentOf(file);
    ModalDriver exit;
    exit.then([](QWidget* w) { clickLater(w, "btn1"); });
    QuitDialog quit(program.ctx);
    quit.exec();
    QVERIFY(exit.done());
    QVERIFY2(exit.unexpected.isEmpty(), qPrintable(exit.unexpected.join('|')));
    QCOMPARE(program.system.quitCount, 1);
    QVERIFY(contentOf(file).startsWith("PGDMP"));
    QVERIFY(contentOf(file) != first);
}

void TstServerBackup::failedRestoresLeaveTheDataAsItWas_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << "missing" << int(RestoreOutcome::Missing) << "找不到恢复文件";
    QTest::newRow("not a backup") << "text" << int(RestoreOutcome::Unusable) << "不是本系统的数据库备份";
    QTest::newRow("cut off half-way") << "cut" << int(RestoreOutcome::Unusable) << "不是本系统的数据库备份";
    // everything is dropped and made anew before the operators are found missing: the transaction ends it all
    QTest::newRow("no operators") << "operators" << int(RestoreOutcome::Failed) << "没有操作员";
    // an older dump, or a database of ours cut down: refused before anything changes
    QTest::newRow("some of our tables missing") << "lacking" << int(RestoreOutcome::Unusable)
                                                << "（缺少数据表：yf_rk、yf_rkyp、yf_kcsub）";
    QTest::newRow("another program's database") << "foreign" << int(RestoreOutcome::Unusable)
                                                 << "（缺少数据表：Public_User、Public_UserInfo、jb_yp、";
}

void TstServerBackup::failedRestoresLeaveTheDataAsItWas()
{
    QFETCH(QString, kind);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    TestProgram program;
    const QString file = program.ctx.dataPath("外来/d.dump");
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QString error;
    if (kind == "text") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("这不是备份文件。\n").repeated(200));
    } else if (kind == "cut" || kind == "operators") {
        for (int i = 0; i < 2000; ++i)
            QVERIFY(program.db.exec({"insert into jb_cd(cd, py) values(?, ?)", {QString("厂商%1").arg(i), QString(200, 'X')}}));
        if (kind == "operators")
            QVERIFY(program.db.exec({"delete from Public_User", {}}));
        QVERIFY2(backupDatabase(program.db, file, &error), qPrintable(error));
        if (kind == "cut") {
            const QByteArray whole = contentOf(file);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(whole.left(whole.size() / 2));
        }
        QVERIFY(program.db.exec({"delete from jb_cd where id > 5", {}}));
        QVERIFY(program.db.exec({"delete from Public_User", {}}));
        QVERIFY(Schema::seedFirstRun(program.db, &error));
    } else if (kind == "lacking") {
        const DatabaseSettings cutDown = TestServer::createProgramDatabase();
        {
            Database other{firstRunContent()};
            QVERIFY2(other.openServer(cutDown, &error), qPrintable(error));
            QVERIFY(other.exec({"drop table yf_rk, yf_rkyp, yf_kcsub cascade", {}}));
            QVERIFY2(ServerBackup::backup(other, file, &error), qPrintable(error));
        }
        TestServer::dropDatabase(cutDown);
    } else if (kind == "foreign") {
        // a database the program never opened, dumped by the server's own program
        const DatabaseSettings foreign = TestServer::createDatabase();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QPSQL", "foreign");
            other.setHostName(foreign.host);
            other.setPort(foreign.port);
            other.setDatabaseName(foreign.name);
            other.setUserName(foreign.user);
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("create table patients(id serial primary key, name text)"));
            QVERIFY(QSqlQuery(other).exec("insert into patients(name) values('张三')"));
            other.close();
        }
        QSqlDatabase::removeDatabase("foreign");
        QCOMPARE(QProcess::execute(ServerBackup::clientProgram("pg_dump"), {"--format=custom", "--file", file,
                                   QStringLiteral("--dbname=host=%1 port=%2 user=%3 dbname=%4")
                                       .arg(foreign.host).arg(foreign.port).arg(foreign.user, foreign.name)}),
                 0);
        TestServer::dropDatabase(foreign);
    }
    addStockIn(program.db, "RK0001", 2);
    const QString before = state(program.db);

    QCOMPARE(int(restoreDatabase(program.db, file, &error)), outcome);
    QVERIFY2(error.contains(message), qPrintable(error));
    if (kind != "missing")
        QVERIFY2(error.contains("数据没有改变"), qPrintable(error));
    QCOMPARE(state(program.db), before);
    QVERIFY(program.db.isOpen());
    addStockIn(program.db, "RK0002", 1);
    QCOMPARE(program.db.value({"select 行数 from yk_rkyp_sums where 单据号 = 'RK0002'", {}}).toInt(), 1);
}

void TstServerBackup::aFailingBackupKeepsTheEarlierOne()
{
    TestProgram program;
    const QString file = program.ctx.dataPath("d.dump");
    QString error;
    QVERIFY2(backupDatabase(program.db, file, &error), qPrintable(error));
    const QByteArray earlier = contentOf(file);
    {
        FakeDump failing(FailingDump);
        QVERIFY(!backupDatabase(program.db, file, &error));
    }
    // the operator reads what the backup program said
    QVERIFY2(error.contains("pg_dump") && error.contains("server closed the connection"), qPrintable(error));
    QCOMPARE(contentOf(file), earlier);
    QCOMPARE(QDir(program.dir()).entryList({"d.dump*"}, QDir::Files), QStringList{"d.dump"});
}

void TstServerBackup::aDumpEndingWhileTheProgressWindowDrawsIsNoticed()
{
    TestProgram program;
    const QString file = program.ctx.dataPath("d.dump");
    FakeDump dump(SlowDump);
    // the window draws (its events run) until after the dump has ended; the fifth draw cancels a backup that
    // still waits for it
    int draws = 0;
    const CopyProgress drawsLong = [&](qint64, qint64) {
        QDeadlineTimer deadline(5000);
        while (!QFile::exists(dump.filePath("ended")) && !deadline.hasExpired())
            QTest::qWait(20);
        QTest::qWait(300);
        return ++draws < 5;
    };
    QString error;
    QVERIFY2(backupDatabase(program.db, file, &error, drawsLong), qPrintable(error));
    QCOMPARE(contentOf(file), QByteArray("PGDMP\n"));
}

void TstServerBackup::anOlderBackupGetsWhatItLacks()
{
    TestProgram program;
    const QString file = program.ctx.dataPath("旧版/d.dump");
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QString error;
    // a database of an older version: no document sums, no column for the operators' reminder days
    addStockIn(program.db, "RK0001", 2);
    QVERIFY(program.db.exec({"drop table yk_rkyp_sums", {}}));
    QVERIFY(program.db.exec({"drop function yk_rkyp_sums_keep() cascade", {}}));
    QVERIFY(program.db.exec({"alter table Public_User drop column dayworm", {}}));
    // and a stamp of an older structure
    QVERIFY(program.db.exec({"update ykyf_structure set version = version - 1", {}}));
    QVERIFY2(backupDatabase(program.db, file, &error), qPrintable(error));

    // the live database is of this version again and goes on
    QVERIFY2(openProgramDatabase(program.ctx, &error), qPrintable(error));
    addStockIn(program.db, "RK0002", 5);

    QCOMPARE(int(restoreDatabase(program.db, file, &error)), int(RestoreOutcome::Restored));
    QCOMPARE(Fixtures::count(program.db, "yk_rk"), 1);
    QCOMPARE(program.db.value({"select count(*) || ':' || sum(行数) from yk_rkyp_sums", {}}).toString(), "1:2");
    QVERIFY2(program.db.exec({"update Public_User set dayworm = 30", {}}, &error), qPrintable(error));
    addStockIn(program.db, "RK0003", 1);
    QCOMPARE(program.db.value({"select 行数 from yk_rkyp_sums where 单据号 = 'RK0003'", {}}).toInt(), 1);
}

QTEST_MAIN(TstServerBackup)
#include "tst_ServerBackup.moc"
