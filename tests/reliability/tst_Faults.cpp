#include "admin/DatabaseBackup.h"
#include "app/CommandWindows.h"
#include "documents/StockInWindow.h"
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

// A full disk, a file that cannot be written and a file another program holds: the operator is told in
// Chinese, nothing is half stored, the file stays intact and the program keeps running.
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
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("told");
    QTest::newRow("disk full") << Fault::DiskFull << "磁盘空间已满";
    QTest::newRow("read-only file") << Fault::ReadOnly << "只读";
    QTest::newRow("held by another program") << Fault::Locked << "数据库正忙";
}

void TstFaults::faultDuringSaveKeepsTheDocumentOpen()
{
    QFETCH(Fault, fault);
    QFETCH(QString, told);
    TestProgram p;
    p.logInAdministrator();
    // a name long enough that its line needs pages of its own
    addDrug(p.db, {{"名称", QString(3000, QChar(0x836F))}});
    StockInWindow window(p.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalDriver driver;
    driver.then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_F2); });
    QTest::keyClick(&window, Qt::Key_F2);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    typeInto(edit(&window, "edtSearch"), "AMX");
    QTest::keyClick(edit(&window, "edtSearch"), Qt::Key_Return);
    QTest::keyClick(control<QTableView>(&window, "dbgrdShow"), Qt::Key_Return);
    typeInto(edit(&window, "edt7"), "5");
    typeInto(edit(&window, "edt18"), "B9");
    QTest::keyClick(&window, Qt::Key_F9);
    QCOMPARE(control<QTableView>(&window, "dbgrd1")->model()->rowCount(), 1);
    const QString before = p.db.value({"select count(*) || '/' || total(length(名称)) from yk_kcsub", {}}).toString();

    Database other;
    switch (fault) {
    case Fault::DiskFull:
        QVERIFY(p.db.exec({"pragma max_page_count = " + p.db.value({"pragma page_count", {}}).toString(), {}}));
        break;
    case Fault::ReadOnly:
        // the test runs with every permission: the connection itself refuses writes, as a read-only file does
        QVERIFY(p.db.exec({"pragma query_only = 1", {}}));
        break;
    case Fault::Locked:
        QVERIFY(p.db.exec({"pragma busy_timeout = 300", {}}));
        QVERIFY(other.open(p.ctx.databasePath(), nullptr));
        QVERIFY(other.exec({"begin exclusive", {}}));
        break;
    }
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    const QString message = driver.texts.value(0);
    QVERIFY2(message.contains(told) && !showsDriverText(message), qPrintable(message));
    // the document stays open with its line; nothing of it is stored
    QCOMPARE(control<QTableView>(&window, "dbgrd1")->model()->rowCount(), 1);
    QVERIFY(control<QPushButton>(&window, "btnSave")->isEnabled());
    QVERIFY(p.session.CurrentDocNo.isEmpty());

    if (fault == Fault::Locked)
        QVERIFY(other.exec({"rollback", {}}));
    other.close();
    QVERIFY(p.db.exec({"pragma max_page_count = 1000000", {}}));
    QVERIFY(p.db.exec({"pragma query_only = 0", {}}));
    for (const char* table : {"yk_rk", "yk_rkyp", "jb_ghsfk"})
        QCOMPARE(count(p.db, table), 0);
    QCOMPARE(p.db.value({"select count(*) || '/' || total(length(名称)) from yk_kcsub", {}}).toString(), before);
    QCOMPARE(p.db.value({"pragma integrity_check", {}}).toString(), QString("ok"));

    // once the fault is gone the same document is saved
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QCOMPARE(driver.texts.value(1), QString("数据存储成功！"));
    QCOMPARE(count(p.db, "yk_kcsub", "结存 = 5 and 批号 = 'B9'"), 1);
}

void TstFaults::backupOfABusyDatabaseFailsCleanly()
{
    TestProgram p;
    addDrug(p.db);
    const QString target = QDir(p.dir()).filePath("backup.mdb");
    QString error;
    QVERIFY2(backupDatabase(p.db, target, &error), qPrintable(error));
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray previous = old.readAll();
    old.close();

    // another program holds the file for writing for longer than the backup waits
    addDrug(p.db, {{"名称", "布洛芬缓释胶囊"}});
    QVERIFY(p.db.exec({"pragma busy_timeout = 300", {}}));
    Database other;
    QVERIFY(other.open(p.ctx.databasePath(), nullptr));
    QVERIFY(other.exec({"begin exclusive", {}}));
    error.clear();
    QVERIFY(!backupDatabase(p.db, target, &error));
    QVERIFY2(error.contains("数据库正忙") && !showsDriverText(error), qPrintable(error));
    QVERIFY(other.exec({"rollback", {}}));
    // the previous backup is kept as it was, no partial copy is left, the live file is whole
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), previous);
    QVERIFY(!QFile::exists(target + ".part"));
    QCOMPARE(p.db.value({"pragma integrity_check", {}}).toString(), QString("ok"));
    QCOMPARE(count(p.db, "jb_yp"), 2);

    // a backup into a folder that cannot be written leaves the live file alone too
    error.clear();
    QVERIFY(!backupDatabase(p.db, QDir(p.dir()).filePath("no/such/folder/d.mdb"), &error));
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
    TestProgram p;
    p.logInAdministrator();
    const bool restore = command == "N026";
    const auto manufacturers = [&p] { return p.db.value({"select count(*) || '/' || group_concat(cd) from jb_cd", {}}).toString(); };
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
    const QString before = manufacturers();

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

    Database other;
    std::unique_ptr<Immutable> readOnly;
    switch (fault) {
    case Fault::DiskFull:
        QVERIFY(p.db.exec({"pragma max_page_count = " + p.db.value({"pragma page_count", {}}).toString(), {}}));
        break;
    case Fault::ReadOnly:
        QVERIFY(p.db.exec({"pragma query_only = 1", {}}));
        break;
    case Fault::ReadOnlyFile:
    case Fault::ReadOnlyFolder:
        readOnly = std::make_unique<Immutable>(fault == Fault::ReadOnlyFile ? p.ctx.databasePath() : p.dir());
        if (!readOnly->isSet())
            QSKIP("this file system cannot mark a file read-only");
        break;
    case Fault::Locked:
        QVERIFY(p.db.exec({"pragma busy_timeout = 300", {}}));
        QVERIFY(other.open(p.ctx.databasePath(), nullptr));
        QVERIFY(other.exec({"begin immediate", {}}));
        QVERIFY(other.exec({"insert into jb_cd(cd) values('另一程序')", {}}));
        break;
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

    if (fault == Fault::Locked)
        QVERIFY(other.exec({"rollback", {}}));
    other.close();
    readOnly.reset();
    QVERIFY(p.db.open(p.ctx.databasePath(), nullptr));
    QCOMPARE(manufacturers(), before);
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
