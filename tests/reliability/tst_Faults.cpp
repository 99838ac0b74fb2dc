#include "admin/DatabaseBackup.h"
#include "masterdata/FirstRunContent.h"
#include "app/AppCommands.h"
#include "documents/PriceAdjustmentWindow.h"
#include "documents/StockInWindow.h"
#include "documents/StockOutWindow.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"

#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace Fixtures;

// A full disk, a database that cannot be written and one another program or workstation holds: the operator is
// told in Chinese, nothing is half stored, the data stay intact and the program keeps running. On a server the
// same faults are made the server's way; a read-only file or folder is the file's alone.
class TstFaults : public QObject
{
    Q_OBJECT
private slots:
    void faultDuringSaveKeepsTheDocumentOpen_data();
    void faultDuringSaveKeepsTheDocumentOpen();
    void backupOfABusyDatabaseFailsCleanly();
    void faultDuringRestoreOrInitialisationChangesNothing_data();
    void faultDuringRestoreOrInitialisationChangesNothing();
};

namespace {

enum class Fault { DiskFull, ReadOnly, Locked, ReadOnlyFile, ReadOnlyFolder };

// Marks a file or folder immutable for as long as it lives: not even the superuser the tests may run as can
// write it, as with a read-only file on a share. False where the file system does not allow the mark.
class Immutable
{
public:
    explicit Immutable(const QString& path) : m_path(path) { m_set = change(true); }
    ~Immutable() { lift(); }
    bool isSet() const { return m_set; }
    void lift()
    {
        if (m_set)
            change(false);
        m_set = false;
    }

private:
    bool change(bool on)
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QString m_path;
    bool m_set = false;
};

// Brings a fault about on the program's database, and takes it away again.
class FaultScene
{
public:
    FaultScene(TestProgram& p, Fault fault) : m_p(p), m_fault(fault), m_server(p.db.dialect().isServer()) {}
    ~FaultScene() { lift(); }

    // Whether the fault can be made on this engine: a read-only file or folder only where the data are a file.
    bool exists() const { return !m_server || (m_fault != Fault::ReadOnlyFile && m_fault != Fault::ReadOnlyFolder); }

    // False when the fault cannot be made here (a file system without the read-only mark).
    bool bringAbout()
    {
        switch (m_fault) {
        case Fault::DiskFull:
            if (m_server) {
                // every row written fails as on a server whose disk is full
                return m_p.db.exec({"create function disk_full() returns trigger language plpgsql as $$ begin"
                                    " raise exception 'could not extend file' using errcode = 'disk_full'; end $$",
                                    {}})
                       && m_p.db.exec({"do $$ declare t text; begin for t in select tablename from pg_tables"
                                       " where schemaname = current_schema() loop execute format('create trigger"
                                       " disk_full before insert or update or delete on %I for each row execute"
                                       " function disk_full()', t); end loop; end $$",
                                       {}});
            }
            return m_p.db.exec({"pragma max_page_count = " + m_p.db.value({"pragma page_count", {}}).toString(), {}});
        case Fault::ReadOnly:
            // the connection itself refuses writes, as one on a read-only file or a read-only server does
            return m_p.db.exec({m_server ? "set default_transaction_read_only = on" : "pragma query_only = 1", {}});
        case Fault::ReadOnlyFile:
        case Fault::ReadOnlyFolder:
            if (!exists())
                return false;
            m_readOnly = std::make_unique<Immutable>(m_fault == Fault::ReadOnlyFile ? m_p.ctx.databasePath()
                                                                                    : m_p.dir());
            return m_readOnly->isSet();
        case Fault::Locked:
            // another copy of the program (or workstation) is in the middle of writing, for longer than this one
            // waits
            return m_p.db.setBusyTimeout(300) && m_p.openAgain(m_other, nullptr) && m_other.begin()
                   && m_other.exec({"insert into jb_cd(cd) values('另一程序')", {}});
        }
        return false;
    }

    void lift()
    {
        if (m_other.isOpen())
            m_other.rollback();
        m_other.close();
        m_readOnly.reset();
        if (m_server) {
            m_p.db.exec({"set default_transaction_read_only = off", {}});
            m_p.db.exec({"drop function if exists disk_full() cascade", {}});
        } else {
            m_p.db.exec({"pragma query_only = 0", {}});
            m_p.db.exec({"pragma max_page_count = 1000000", {}});
        }
        m_p.db.setBusyTimeout(Database::BusyTimeoutMs);
    }

private:
    TestProgram& m_p;
    Fault m_fault;
    bool m_server;
    Database m_other{firstRunContent()};
    std::unique_ptr<Immutable> m_readOnly;
};

// words of the database driver that must never reach the operator
bool showsDriverText(const QString& text)
{
    for (const char* word : {"database", "locked", "SQL", "sqlite", "disk", "readonly", "Unable", "fetch"}) {
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QLineEdit* edit(QWidget* w, const QString& name)
{
    return control<QLineEdit>(w, name);
}

} // namespace

void TstFaults::faultDuringSaveKeepsTheDocumentOpen_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("told");
    for (const char* document : {"stock-in", "issue to a pharmacy", "price adjustment"}) {
        const auto row = [document](const char* fault) { return qPrintable(QString("%1, %2").arg(document, fault)); };
        QTest::newRow(row("disk full")) << document << Fault::DiskFull << "磁盘空间已满";
        QTest::newRow(row("read-only connection")) << document << Fault::ReadOnly << "写入";
        QTest::newRow(row("read-only file")) << document << Fault::ReadOnlyFile << "写入";
        QTest::newRow(row("read-only program folder")) << document << Fault::ReadOnlyFolder << "写入";
        QTest::newRow(row("held by another program")) << document << Fault::Locked << "数据库正忙";
    }
}

void TstFaults::faultDuringSaveKeepsTheDocumentOpen()
{
    QFETCH(QString, document);
    QFETCH(Fault, fault);
    QFETCH(QString, told);
    TestProgram p;
    p.logInAdministrator();
    // a name long enough that its line needs pages of its own
    FaultScene scene(p, fault);
    if (!scene.exists())
        QSKIP("the database server has no file of the program's to mark read-only");
    const QString name = stockNameOf(p.db, addDrug(p.db, {{"名称", QString(3000, QChar(0x836F))}}));
    const qint64 batch = addStock(p.db, StoreSide::warehouse(), name, {{"结存", 50}});
    p.session.PrintKind = 7;
    std::unique_ptr<QDialog> window;
    if (document == "stock-in")
        window = std::make_unique<StockInWindow>(p.ctx, StoreSide::warehouse());
    else if (document == "issue to a pharmacy")
        window = std::make_unique<StockOutWindow>(p.ctx, StoreSide::warehouse());
    else
        window = std::make_unique<PriceAdjustmentWindow>(p.ctx, StoreSide::warehouse());
    const bool priceAdjustment = document == "price adjustment";
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    ModalDriver driver;
    if (!priceAdjustment) {
        driver.then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_F2); });
        QTest::keyClick(window.get(), Qt::Key_F2);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    typeInto(edit(window.get(), "edtSearch"), "AMX");
    QTest::keyClick(edit(window.get(), "edtSearch"), Qt::Key_Return);
    QTest::keyClick(control<QTableView>(window.get(), "dbgrdShow"), Qt::Key_Return);
    if (priceAdjustment) {
        typeInto(edit(window.get(), "edtTHLSJ"), "2.5");
    } else {
        typeInto(edit(window.get(), "edt7"), "5");
        if (document == "stock-in")
            typeInto(edit(window.get(), "edt18"), "B9");
        QTest::keyClick(window.get(), Qt::Key_F9);
        QCOMPARE(control<QTableView>(window.get(), "dbgrd1")->model()->rowCount(), 1);
    }
    const auto stock = [&p] {
        QStringList rows;
        for (const char* table : {"yk_kcsub", "yf_kcsub"}) {
            for (const QSqlRecord& r : p.db.records({QString("select 结存, 零售价, length(名称) from %1 order by id").arg(table), {}}))
                rows << QString("%1 %2/%3/%4").arg(table).arg(r.value(0).toDouble()).arg(r.value(1).toDouble()).arg(r.value(2).toInt());
        }
        return rows;
    };
    const QStringList before = stock();
    const QStringList documents{"yk_rk", "yk_rkyp", "jb_ghsfk", "yk_ck", "yk_ckyp", "yk_tj"};
    const auto saveKey = priceAdjustment ? Qt::Key_F2 : Qt::Key_F3;

    if (!scene.bringAbout()) {
        QVERIFY(fault == Fault::ReadOnlyFile || fault == Fault::ReadOnlyFolder);
        QSKIP("this file system cannot mark a file read-only");
    }
    driver.answer();
    QTest::keyClick(window.get(), saveKey);
    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    const QString message = driver.texts.value(0);
    QVERIFY2(message.contains(told) && !showsDriverText(message), qPrintable(message));
    // the document stays open as it was; nothing of it is stored
    if (priceAdjustment) {
        QCOMPARE(edit(window.get(), "edtMC")->text(), name);
        QCOMPARE(edit(window.get(), "edtTHLSJ")->text(), QString("2.5"));
    } else {
        QCOMPARE(control<QTableView>(window.get(), "dbgrd1")->model()->rowCount(), 1);
        QVERIFY(control<QPushButton>(window.get(), "btnSave")->isEnabled());
        QVERIFY(p.session.CurrentDocNo.isEmpty());
    }

    scene.lift();
    QVERIFY(p.openAgain(p.db, nullptr));
    for (const QString& table : documents)
        QCOMPARE(count(p.db, table), 0);
    QCOMPARE(stock(), before);
    if (!p.db.dialect().isServer())
        QCOMPARE(p.db.value({"pragma integrity_check", {}}).toString(), QString("ok"));

    // once the fault is gone the same document is saved
    if (!priceAdjustment)
        driver.answer();
    QTest::keyClick(window.get(), saveKey);
    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    if (priceAdjustment) {
        QCOMPARE(count(p.db, "yk_tj"), 1);
        QCOMPARE(p.db.value({"select 零售价 from yk_kcsub where id = ?", {batch}}).toDouble(), 2.5);
    } else {
        QCOMPARE(driver.texts.value(1), QString("数据存储成功！"));
        if (document == "stock-in")
            QCOMPARE(count(p.db, "yk_kcsub", "结存 = 5 and 批号 = 'B9'"), 1);
        else
        {
            QCOMPARE(p.db.value({"select 结存 from yk_kcsub where id = ?", {batch}}).toDouble(), 45.0);
            QCOMPARE(count(p.db, "yk_kcsub"), 1);
            QCOMPARE(p.db.value({"select 结存 from yf_kcsub", {}}).toDouble(), 5.0);
            QCOMPARE(count(p.db, "yf_kcsub"), 1);
        }
    }
}

void TstFaults::backupOfABusyDatabaseFailsCleanly()
{
    TestProgram p;
    const bool server = p.db.dialect().isServer();
    addDrug(p.db);
    const QString target = QDir(p.dir()).filePath("copy-" + backupFileName(p.db));
    QString error;
    QVERIFY2(backupDatabase(p.db, target, &error), qPrintable(error));
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray previous = old.readAll();
    old.close();

    // another program or workstation holds the database for itself (on a server: a restore there holds the tables)
    // for longer than the backup waits
    addDrug(p.db, {{"名称", "布洛芬缓释胶囊"}});
    QVERIFY(p.db.setBusyTimeout(300));
    Database other{firstRunContent()};
    QVERIFY(p.openAgain(other, nullptr));
    QVERIFY(other.exec({server ? "begin" : "begin exclusive", {}}));
    if (server)
        QVERIFY(other.exec({"lock table jb_yp in access exclusive mode", {}}));
    error.clear();
    QVERIFY(!backupDatabase(p.db, target, &error));
    QVERIFY2(error.contains("数据库正忙") && !showsDriverText(error), qPrintable(error));
    QVERIFY(other.exec({"rollback", {}}));
    // the previous backup is kept as it was, no partial copy is left, the live data are whole
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), previous);
    QVERIFY(!QFile::exists(target + ".part"));
    if (!server)
        QCOMPARE(p.db.value({"pragma integrity_check", {}}).toString(), QString("ok"));
    QCOMPARE(count(p.db, "jb_yp"), 2);

    // a backup into a folder that cannot be written leaves the live data alone too
    error.clear();
    QVERIFY(!backupDatabase(p.db, QDir(p.dir()).filePath("no/such/folder/" + backupFileName(p.db)), &error));
    QVERIFY2(!error.isEmpty() && !showsDriverText(error), qPrintable(error));
    QCOMPARE(count(p.db, "jb_yp"), 2);
}

void TstFaults::faultDuringRestoreOrInitialisationChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("told");
    const QList<std::tuple<const char*, Fault, const char*>> faults{
        {"disk full", Fault::DiskFull, "磁盘空间已满"},
        {"read-only connection", Fault::ReadOnly, "写入"},
        {"read-only file", Fault::ReadOnlyFile, "写入"},
        {"read-only program folder", Fault::ReadOnlyFolder, "写入"},
        {"held by another program", Fault::Locked, "其他程序"}};
    // the restore copies pages below the statements a read-only connection refuses; the read-only file stands
    // for that case there
    for (const auto& [name, fault, told] : faults) {
        if (fault != Fault::ReadOnly)
            QTest::newRow(qPrintable(QString("restore, ") + name)) << "N026" << fault << told;
    }
    // emptying tables needs no new pages: a full disk shows in the journal, which no test can fill
    for (const auto& [name, fault, told] : faults) {
        if (fault != Fault::DiskFull && fault != Fault::ReadOnlyFolder)
            QTest::newRow(qPrintable(QString("initialisation, ") + name)) << "N036" << fault
                                                                           << (fault == Fault::Locked ? "数据库正忙" : told);
    }
}

// Restore and initialisation meet a full disk, a file or folder that cannot be written, or a file another
// program holds: the operator reads why in Chinese, the data are as they were, the window stays, and the same
// work succeeds once the fault is gone.
void TstFaults::faultDuringRestoreOrInitialisationChangesNothing()
{
    QFETCH(QString, command);
    QFETCH(Fault, fault);
    QFETCH(QString, told);
    const bool restore = command == "N026";
    if (restore)
        SKIP_ON_SERVER("a server's backup is restored by its own client program, from a dump file");
    TestProgram p;
    p.logInAdministrator();
    const auto manufacturers = [&p] {
        QStringList names;
        for (const QSqlRecord& r : p.db.records({"select cd from jb_cd order by id", {}}))
            names << r.value(0).toString();
        return names;
    };
    if (restore) {
        // a backup larger than the live file: restoring it needs new pages
        QVERIFY(p.db.exec({"with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000)"
                           " insert into jb_cd(cd, py) select '厂商' || i, hex(zeroblob(40)) from n", {}}));
        const QString folder = datedBackupFolder(p.dir(), QDate::currentDate());
        QVERIFY(QDir().mkpath(folder));
        QString error;
        QVERIFY2(backupDatabase(p.db, QDir(folder).filePath("d.mdb"), &error), qPrintable(error));
        QVERIFY(p.db.exec({"delete from jb_cd", {}}));
        QVERIFY(p.db.exec({"vacuum", {}}));
    }
    QVERIFY(p.db.exec({"insert into jb_cd(cd) values('现在的数据')", {}}));
    const QStringList before = manufacturers();

    std::unique_ptr<QDialog> window(allCommandWindows().find(command)(p.ctx, nullptr));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // starts the work, answering its question with Yes and `notices` messages after it with OK
    const auto start = [&](ModalDriver& driver, int notices) {
        if (!restore)
            QVERIFY(clickButton(window.get(), "btn1")); // every group
        driver.answer(QMessageBox::Yes);
        for (int i = 0; i < notices; ++i)
            driver.answer();
        QVERIFY(clickButton(window.get(), "btn2"));
    };

    FaultScene scene(p, fault);
    if (!scene.exists())
        QSKIP("the database server has no file of the program's to mark read-only");
    if (!scene.bringAbout()) {
        QVERIFY(fault == Fault::ReadOnlyFile || fault == Fault::ReadOnlyFolder);
        QSKIP("this file system cannot mark a file read-only");
    }
    {
        ModalDriver driver;
        start(driver, restore ? 2 : 1); // the reason, then "数据恢复失败"
        QVERIFY2(driver.done() && driver.unexpected.isEmpty(),
                 qPrintable(driver.texts.join('|') + " / " + driver.unexpected.join('|')));
        const QString message = driver.texts.value(1);
        QVERIFY2(message.contains(told) && !showsDriverText(message), qPrintable(message));
        if (restore)
            QCOMPARE(driver.texts.value(2), QString("数据恢复失败"));
    }
    QVERIFY(window->isVisible());

    scene.lift();
    QVERIFY(p.openAgain(p.db, nullptr));
    QCOMPARE(manufacturers(), before);
    if (!p.db.dialect().isServer())
        QCOMPARE(p.db.value({"pragma integrity_check", {}}).toString(), QString("ok"));
    QVERIFY(!QFile::exists(p.ctx.databasePath() + ".restore"));

    // once the fault is gone the same work is done
    ModalDriver driver;
    start(driver, 1);
    QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts.value(1), restore ? QString("数据恢复成功") : QString("数据初始成功！"));
    QCOMPARE(count(p.db, "jb_cd"), restore ? 3000 : 0);
}

QTEST_MAIN(TstFaults)
#include "tst_Faults.moc"
