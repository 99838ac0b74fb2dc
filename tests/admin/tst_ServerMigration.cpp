/*
 * Checks that moving a program database file onto a server database copies every table exactly and
 * that the program then keeps working on the server. makeHistory fills a file with documents of
 * both stores, made through the stockIn and stockOut helpers and by direct inserts. contents
 * renders each table's rows in one form for both engines, so the file and the server can be
 * compared row for row. The tests call ServerMigration::migrate directly, through the program's
 * command line, or through the backup window. Every test uses the fixed Now for document dates,
 * and all of them are skipped unless the test server is active.
 */
#include "admin/ServerMigration.h"
#include "masterdata/FirstRunContent.h"
#include "app/AppCommands.h"
#include "core/ProgramDatabase.h"
#include "app/MainWindow.h"
#include "db/DocumentSums.h"
#include "documents/DocumentNumber.h"
#include "documents/StockIn.h"
#include "documents/StockOut.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace Fixtures;

namespace {

// Fixed time for every document, so numbers are predictable: after the two warehouse stock-ins in
// makeHistory, the next one is expected as 20250310-10003.
const QDateTime Now(QDate(2025, 3, 10), QTime(9, 30, 15));
// Used both as the stock name of the lines and as the search text of stock-out entries, so
// out-entries find the batches these lines created.
const QString Amx = "阿莫西林胶囊\\0.25g*24\\华北制药";

// Only quantity, purchase price and batch vary between lines; wholesale 0.5 and retail 0.8 are
// fixed, and the retail price feeds the price-change profits in makeHistory.
DocumentLine lineOf(double quantity, double purchase, const QString& batch)
{
    DocumentLine line;
    line.stockName = Amx;
    line.quantity = quantity;
    line.wholesalePrice = 0.5;
    line.purchasePrice = purchase;
    line.retailPrice = 0.8;
    line.batch = batch;
    line.produced = "2025-01-01";
    line.expires = "2097-01-01";
    line.type = "西药";
    line.unit = "粒";
    return line;
}

// Saves one stock-in document of the given side. A failed save only returns from this helper, so
// callers check QTest::currentTestFailed. The number the save stored is handed back through number
// when it is given.
void stockIn(Database& db, StoreSide side, const QList<DocumentLine>& lines, QString* number = nullptr)
{
    StockInDocument doc(side);
    for (const DocumentLine& line : lines)
        doc.add(line);
    QString error, stored;
    const QString shown = DocumentNumber::next(db, doc.headerTable(), Now.date(), &error);
    QVERIFY2(doc.save(db, {shown, "国药控股", side.pick("中心药库", "门诊药房"), "张三", "FH-1"}, "管理员", Now, &stored,
                      &error),
             qPrintable(error));
    if (number)
        *number = stored;
}

// Issues quantity loose units from the batch row with id batchId in the side's kcsub table, with
// zero whole units and a factor of 24. checkEntry must accept the entry, and the save must report
// Saved.
void stockOut(Database& db, StoreSide side, qint64 batchId, const QString& quantity, const QString& receiver)
{
    StockOutDocument doc(side);
    StockOutEntry entry;
    entry.searchText = Amx;
    entry.looseQuantity = quantity;
    entry.wholeQuantity = "0.00";
    entry.factor = "24";
    const PickedBatch batch = PickedBatch::fromRow(
        db.records({QString("select * from %1 where id = ?").arg(side.table("kcsub")), {batchId}}).first());
    const EntryResult r = doc.checkEntry(entry, batch);
    QVERIFY2(r.added, qPrintable(r.message));
    doc.add(r.line);
    QString error, stored;
    const QString shown = DocumentNumber::next(db, doc.headerTable(), Now.date(), &error);
    QCOMPARE(doc.save(db, {shown, receiver, side.pick("中心药库", "门诊药房"), "李四"}, "管理员", Now, &stored, &error),
             StockOutDocument::SaveResult::Saved);
}

// A file of some history: documents of every kind in both stores, price changes, the supplier ledger, and ids with
// gaps where rows were deleted.
void makeHistory(Database& db)
{
    addDrug(db, {{"药品编号", "10001"}});
    // The drug is added and deleted, so jb_yp ids have a gap that the migration must keep.
    const qint64 gone = addDrug(db, {{"名称", "作废药品"}, {"药品编号", "10002"}});
    QVERIFY(db.exec({"delete from jb_yp where id = ?", {gone}}));
    addDrug(db, {{"名称", "维生素C片"}, {"规格", "0.1g*100"}, {"药品编号", "10003"}, {"零售价", 0.05}});
    stockIn(db, StoreSide::warehouse(), {lineOf(100, 0.45, "B001"), lineOf(60, 0.4, "B002")});
    // A purchase price of 0.4333 gives a non-round REAL for the comparison in contents.
    stockIn(db, StoreSide::warehouse(), {lineOf(33.5, 0.4333, "B003")});
    const qint64 warehouseBatch = db.value({"select id from yk_kcsub where 批号 = 'B001'", {}}).toLongLong();
    // B001 starts with 100 and this plus the next issue take 40 and 7.25, leaving 52.75, the
    // balance recorded in the yk_tj row below.
    stockOut(db, StoreSide::warehouse(), warehouseBatch, "40", "门诊药房");
    stockOut(db, StoreSide::warehouse(), warehouseBatch, "7.25", "儿科");
    stockIn(db, StoreSide::pharmacy(), {lineOf(12, 0.45, "P001")});
    const qint64 pharmacyBatch = db.value({"select id from yf_kcsub order by id limit 1", {}}).toLongLong();
    stockOut(db, StoreSide::pharmacy(), pharmacyBatch, "3", "报损");
    // Profit is the balance times the price step: 52.75 × (0.85 − 0.8) = 2.6375.
    insertRow(db, "yk_tj", {{"药库", "中心药库"}, {"名称", Amx}, {"结存", 52.75}, {"单位", "粒"}, {"调前零售价", 0.8},
                            {"调后零售价", 0.85}, {"盈亏", 2.6375}, {"时间", "2025-03-10 10:00:00"}, {"操作员", "管理员"}});
    // The pharmacy batch got 12 and issued 3, leaving 9; 9 × (0.9 − 0.8) = 0.9.
    insertRow(db, "yf_tj", {{"药房", "门诊药房"}, {"名称", Amx}, {"结存", 9}, {"单位", "粒"}, {"调前零售价", 0.8},
                            {"调后零售价", 0.9}, {"盈亏", 0.9}, {"时间", "2025-03-10 10:05:00"}, {"操作员", "管理员"}});
    insertRow(db, "jb_cd", {{"cd", "华北制药"}, {"py", "HBZY"}});
    insertRow(db, "Public_User", {{"bh", "1001"}, {"mz", "王药师"}, {"pwd", ""}, {"qx", QString(45, '0')}});
}

// A database file at `path` holding that history.
void makeHistoryFile(const QString& path)
{
    Database source{firstRunContent()};
    QString error;
    QVERIFY2(source.open(path, &error), qPrintable(error));
    makeHistory(source);
}

// Every row of every table, in id (or stored) order, each value written the same way for both engines.
QStringList contents(Database& db, const Schema::Table& table)
{
    // Columns come from the schema, not from the database, so both sides are read with the same
    // column list in the same order.
    QStringList columns;
    bool hasId = false;
    for (const Schema::Column& c : table.columns) {
        columns << c.name;
        hasId = hasId || c.name == "id";
    }
    QStringList rows;
    // Tables without an id column are ordered by rowid instead.
    const QString sql = QString("select %1 from %2 order by %3").arg(columns.join(','), table.name, hasId ? "id" : "rowid");
    for (const QSqlRecord& r : db.records({sql, {}})) {
        QStringList values;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = r.value(i);
            bool isNumber = false;
            const double d = v.toDouble(&isNumber);
            // Nulls become ∅. REAL columns that read as numbers are printed to 12 significant
            // digits, so the two engines' float text cannot differ; everything else is compared as
            // text.
            values << (v.isNull() ? "∅" : (table.columns.at(i).declaration.startsWith("REAL") && isNumber)
                                             ? QString::number(d, 'g', 12) : v.toString());
        }
        rows << values.join('|');
    }
    return rows;
}

} // namespace

// Moving a database file onto a server: every table arrives whole and the program goes on with it there.
class TstServerMigration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyTableArrivesAndTheProgramGoesOn();
    void aServerInUseIsRefused();
    void aDifferenceIsNamedAndNothingStays();
    void theCommandLineMigratesTheProgramsFile();
    void theBackupWindowMigratesTheProgramsFile();
};

void TstServerMigration::initTestCase()
{
    if (!TestServer::active())
        QSKIP("moving a database file onto a server needs the test server");
}

void TstServerMigration::everyTableArrivesAndTheProgramGoesOn()
{
    TestProgram program; // the server database, with the first-run content only
    const QString file = QDir(program.dir()).filePath("旧数据.mdb");
    makeHistoryFile(file);
    if (QTest::currentTestFailed())
        return;
    QString error;
    QStringList log;
    // The log callback is expected to be called once per schema table.
    QVERIFY2(ServerMigration::migrate(file, databaseSettingsOf(program.ctx), &error,
                                      [&](const QString& line) { log << line; }),
             qPrintable(error));
    QCOMPARE(log.size(), Schema::tables().size());

    Database source{firstRunContent()};
    QVERIFY2(source.open(file, &error), qPrintable(error));
    // The program's connection is opened again before the migrated rows are read.
    QVERIFY2(openProgramDatabase(program.ctx, &error), qPrintable(error));
    for (const Schema::Table& table : Schema::tables())
        QCOMPARE(contents(program.db, table), contents(source, table));
    // the document sums follow the copied lines
    for (const QString& lines : DocumentSums::lineTables()) {
        const QString sums = QString("select 单据号, 行数, 零售金额 from %1 order by 单据号").arg(DocumentSums::table(lines));
        QCOMPARE(program.db.records({sums, {}}).size(), source.records({sums, {}}).size());
        QVERIFY(!program.db.records({sums, {}}).isEmpty());
    }

    // the program goes on on the server: a migrated batch is issued, and a new stock-in follows the migrated numbers
    const qint64 batch = program.db.value({"select id from yk_kcsub where 批号 = 'B002'", {}}).toLongLong();
    // B002 came in with 60, so issuing 10 must leave 50.
    stockOut(program.db, StoreSide::warehouse(), batch, "10", "门诊药房");
    QCOMPARE(program.db.value({"select 结存 from yk_kcsub where id = ?", {batch}}).toDouble(), 50.0);
    QString number;
    stockIn(program.db, StoreSide::warehouse(), {lineOf(5, 0.45, "B009")}, &number);
    QCOMPARE(number, QString("20250310-10003"));
    // A new batch gets an id above every copied one, so the server's id sequences continue after
    // the migrated ids.
    QVERIFY(program.db.value({"select max(id) from yk_kcsub", {}}).toLongLong()
            > source.value({"select max(id) from yk_kcsub", {}}).toLongLong());
    const qint64 drug = addDrug(program.db, {{"名称", "新药"}, {"药品编号", "10004"}});
    // The new drug follows the highest migrated id, not the gap left by the deleted drug.
    QCOMPARE(drug, source.value({"select max(id) from jb_yp", {}}).toLongLong() + 1);
}

void TstServerMigration::aServerInUseIsRefused()
{
    TestProgram program;
    addDrug(program.db);
    const QString file = QDir(program.dir()).filePath("其他/d.mdb");
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QString error;
    {
        Database source{firstRunContent()};
        QVERIFY2(source.open(file, &error), qPrintable(error));
        insertRow(source, "jb_cd", {{"cd", "不应出现"}});
    }
    // The server already holds a jb_yp row, so migration must refuse, name that table, and copy
    // nothing from the file.
    QVERIFY(!ServerMigration::migrate(file, databaseSettingsOf(program.ctx), &error));
    QVERIFY2(error.contains("已经有数据") && error.contains("jb_yp"), qPrintable(error));
    QCOMPARE(count(program.db, "jb_cd", "cd = '不应出现'"), 0);
    QCOMPARE(count(program.db, "jb_yp"), 1);

    // a file that is not one of ours
    const QString foreign = QDir(program.dir()).filePath("foreign.db");
    {
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("这不是数据库");
    }
    // A file that is not a database is also refused with a message, and the server rows stay as
    // they were.
    QVERIFY(!ServerMigration::migrate(foreign, databaseSettingsOf(program.ctx), &error));
    QVERIFY2(!error.isEmpty(), qPrintable(error));
    QCOMPARE(count(program.db, "jb_yp"), 1);
}

void TstServerMigration::aDifferenceIsNamedAndNothingStays()
{
    TestProgram program;
    const QString file = QDir(program.dir()).filePath("旧数据.mdb");
    makeHistoryFile(file);
    if (QTest::currentTestFailed())
        return;
    QString error;
    // a server that changes what it is given: the check after the copy must see it
    QVERIFY(program.db.exec({"create function shift_profit() returns trigger language plpgsql as $$ begin"
                             " new.盈亏 = new.盈亏 + 1; return new; end $$",
                             {}}));
    QVERIFY(program.db.exec({"create trigger shift_profit before insert on yf_tj for each row execute function shift_profit()",
                             {}}));
    QVERIFY(!ServerMigration::migrate(file, databaseSettingsOf(program.ctx), &error));
    QVERIFY2(error.contains("yf_tj") && error.contains("盈亏") && error.contains("清空"), qPrintable(error));
    // Even the first-run rows such as Public_User are gone after the failed migration.
    for (const char* table : {"yk_rk", "yk_rkyp", "yk_kcsub", "jb_yp", "yf_tj", "Public_User"})
        QCOMPARE(count(program.db, table), 0);
    // emptied, the server database starts again as a new one and takes the migration once the fault is gone
    QVERIFY(program.db.exec({"drop trigger shift_profit on yf_tj", {}}));
    // Once the trigger is dropped, the emptied database is taken as new, and the same file now
    // migrates.
    QVERIFY2(ServerMigration::migrate(file, databaseSettingsOf(program.ctx), &error), qPrintable(error));
    QCOMPARE(count(program.db, "yf_tj"), 1);
}

void TstServerMigration::theCommandLineMigratesTheProgramsFile()
{
    TestProgram program;
    const QString file = QDir(program.dir()).filePath("d.mdb");
    QString error;
    {
        Database source{firstRunContent()};
        QVERIFY2(source.open(file, &error), qPrintable(error));
        addDrug(source, {{"药品编号", "10001"}});
        stockIn(source, StoreSide::warehouse(), {lineOf(100, 0.45, "B001")});
    }
    // the program in the test's folder, whose Sys.ini names the server database and whose d.mdb is moved
    const QString executable = QDir(program.dir()).filePath("ykyf");
    // The built program is copied next to the test's Sys.ini and d.mdb, so the process finds those
    // by its own folder. It gets up to 60 seconds to finish.
    QVERIFY(QFile::copy(qEnvironmentVariable("YKYF_PROGRAM_DIR") + "/ykyf", executable));
    QProcess ykyf;
    ykyf.start(executable, {"--migrate-to-server"});
    QVERIFY(ykyf.waitForFinished(60000));
    const QString out = QString::fromUtf8(ykyf.readAllStandardOutput());
    QVERIFY2(out.contains("迁移成功"), qPrintable(out + ykyf.readAllStandardError()));
    QCOMPARE(ykyf.exitCode(), 0);
    QCOMPARE(count(program.db, "yk_rkyp"), 1);
    // The single stock-in line of 100 must arrive as one batch holding 100.
    QCOMPARE(count(program.db, "yk_kcsub", "结存 = 100"), 1);
}

void TstServerMigration::theBackupWindowMigratesTheProgramsFile()
{
    TestProgram program;
    program.logInAdministrator();
    QString error;
    {
        Database source{firstRunContent()};
        // The drug is written into the program's own database file, the one the backup window
        // offers to migrate.
        QVERIFY2(source.open(program.ctx.databasePath(), &error), qPrintable(error));
        addDrug(source, {{"药品编号", "10001"}});
    }
    MainWindow window(program.ctx, allCommandWindows());
    const DatabaseSettings server = databaseSettingsOf(program.ctx);
    // Steps are taken in order by the windows that open: the backup window, then the migrate
    // dialog with its fields filled from Sys.ini's server, then the success message, then btn3 on
    // the next window.
    ModalDriver driver;
    driver.then([](QWidget* w) {
        QCOMPARE(w->objectName(), "TfrmDBBak");
        auto* migrate = w->findChild<QPushButton*>("btnMigrate");
        QVERIFY(migrate);
        QCOMPARE(migrate->text(), "迁移到服务器…");
        clickLater(w, "btnMigrate");
    });
    driver.then([server](QWidget* w) {
        QCOMPARE(w->objectName(), "frmMigrate");
        // the server Sys.ini names is proposed
        QCOMPARE(control<QLineEdit>(w, "edtHost")->text(), server.host);
        QCOMPARE(control<QLineEdit>(w, "edtPort")->text(), QString::number(server.port));
        QCOMPARE(control<QLineEdit>(w, "edtName")->text(), server.name);
        clickLater(w, "btnStart");
    });
    driver.answer();
    driver.then([](QWidget* w) { clickLater(w, "btn3"); });
    window.commandAction("N016")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    // The success text says that each table's row counts and amount totals were checked.
    QCOMPARE(driver.texts, QStringList{"迁移成功：每个表的行数和金额合计都已核对一致。"});
    QCOMPARE(count(program.db, "jb_yp", "药品编号 = '10001'"), 1);
}

QTEST_MAIN(TstServerMigration)
#include "tst_ServerMigration.moc"
