#include "admin/DatabaseBackup.h"
#include "documents/StockInWindow.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"

#include <QPushButton>
#include <QTableView>
#include <QtTest>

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
};

namespace {

enum class Fault { DiskFull, ReadOnly, Locked };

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

QTEST_MAIN(TstFaults)
#include "tst_Faults.moc"
