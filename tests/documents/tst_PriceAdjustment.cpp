/*
 * Tests repricing of one drug batch on either store side: the static profit calculation, the stock
 * search a PriceAdjustment builds, what save writes to the stock rows and the log, the refusals
 * and their messages, and the PriceAdjustmentWindow that drives all of it from the keyboard. Each
 * test opens a fresh TestProgram database and fills it with addStock rows, so no test sees
 * another's data. The data-driven tests run once per StoreSide. The window tests follow the user's
 * path: type into the search box, pick a result row, type a price, press F2, then check the reset.
 */
#include "documents/PriceAdjustment.h"
#include "documents/PriceAdjustmentWindow.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/RecordGrid.h"

#include <QLabel>
#include <QSqlRecord>
#include <QtTest>

using namespace Fixtures;

namespace {

// Fixed clock passed to save, so the logged 时间 column can be compared as exact text.
const QDateTime Now(QDate(2025, 3, 10), QTime(9, 30, 15));
// Stock name shared by most fixture rows, so that searches and saves that match by name find them;
// each doubled backslash in the literal is one backslash in the value.
const QString Amoxicillin = "阿莫西林胶囊\\0.25g*24\\华北制药";

// Builds the RepricedBatch a picked row would give, with fixed store, unit, batch and dates, so
// only stock and old price vary between test rows.
RepricedBatch batchOf(double stock, double oldPrice)
{
    RepricedBatch b;
    b.store = "中心药库";
    b.stockName = Amoxicillin;
    b.stock = stock;
    b.unit = "粒";
    b.oldPrice = oldPrice;
    b.batch = "B001";
    b.produced = "2025-01-01";
    b.expires = "2097-01-01";
    return b;
}

// Reads one row's 零售价 from the kcsub table that side.table() names for the given side, so rows of
// both sides can be checked from one test.
double retailOf(Database& db, StoreSide side, qint64 id)
{
    return db.value({QStringLiteral("select 零售价 from %1 where id = ?").arg(side.table("kcsub")), {id}}).toDouble();
}

} // namespace

// Lets StoreSide serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(StoreSide)

class TstPriceAdjustment : public QObject
{
    Q_OBJECT
private slots:
    void profit_data();
    void profit();
    void searchOffersStockOfEveryStoreOfTheSide_data();
    void searchOffersStockOfEveryStoreOfTheSide();
    void saveRepricesEveryRowOfTheBatchAndLogsOnce_data();
    void saveRepricesEveryRowOfTheBatchAndLogsOnce();
    void refusedSavesChangeNothing_data();
    void refusedSavesChangeNothing();
    void windowPicksRepricesAndResets();
    void windowRefusesSaveWithoutBatchOrPrice();
};

// The gain is (new price − old price) × stock, e.g. 12.5 × (2.5 − 2) = 6.25. Stock is rounded to
// two decimals first, as the window shows it, so 3.333 gives 3.33 × (2 − 1) = 3.33. Blank or
// malformed price text gives no value at all, not a zero.
void TstPriceAdjustment::profit_data()
{
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("oldPrice");
    QTest::addColumn<QString>("newPrice");
    QTest::addColumn<bool>("computed");
    QTest::addColumn<double>("expected");
    QTest::newRow("raising 12.5 from 2 to 2.5 gains 6.25") << 12.5 << 2.0 << "2.5000" << true << 6.25;
    QTest::newRow("lowering loses") << 12.5 << 2.0 << "1.5" << true << -6.25;
    QTest::newRow("the same price gains nothing") << 12.5 << 2.0 << "2" << true << 0.0;
    QTest::newRow("stock rounds to two decimals as shown") << 3.333 << 1.0 << "2" << true << 3.33;
    QTest::newRow("empty price: nothing") << 12.5 << 2.0 << "  " << false << 0.0;
    QTest::newRow("two points: nothing") << 12.5 << 2.0 << "1.2.3" << false << 0.0;
}

void TstPriceAdjustment::profit()
{
    QFETCH(double, stock);
    QFETCH(double, oldPrice);
    QFETCH(QString, newPrice);
    QFETCH(bool, computed);
    QFETCH(double, expected);
    // profit takes the price as typed text, so trimming and parsing happen inside it; an empty
    // optional marks text that is no number.
    const std::optional<double> gain = PriceAdjustment::profit(newPrice, batchOf(stock, oldPrice));
    QCOMPARE(gain.has_value(), computed);
    // The value is dereferenced only when one is expected, since dereferencing an empty optional
    // is undefined.
    if (computed)
        QCOMPARE(*gain, expected);
}

// Lets the search and save tests run once for each side.
void TstPriceAdjustment::searchOffersStockOfEveryStoreOfTheSide_data()
{
    QTest::addColumn<StoreSide>("side");
    QTest::newRow("warehouse") << StoreSide::warehouse();
    QTest::newRow("pharmacy") << StoreSide::pharmacy();
}

void TstPriceAdjustment::searchOffersStockOfEveryStoreOfTheSide()
{
    QFETCH(StoreSide, side);
    TestProgram program;
    // pick returns the first name on the warehouse side and the second on the pharmacy side; this
    // row lives in a second store of the same side.
    const QString otherStore = side.pick("第二药库", "住院药房");
    addStock(program.db, side, Amoxicillin, {{"批号", "B1"}});
    addStock(program.db, side, Amoxicillin, {{"批号", "B2"}, {side.storeColumn(), otherStore}});
    // Same drug with zero 结存; the search must leave it out.
    addStock(program.db, side, Amoxicillin, {{"批号", "EMPTY"}, {"结存", 0}});
    // A second drug whose codes match nothing typed below except its barcode.
    addStock(program.db, side, "头孢\\1g\\某厂", {{"拼音码", "TB"}, {"五笔码", "UF"}, {"自编码", "T1"},
                                                 {"条形码", "6911111111111"}});
    PriceAdjustment adjustment(program.db, side);

    // Chinese text and blank input give an empty statement rather than a query that finds nothing.
    QVERIFY(adjustment.search("阿莫").isEmpty());
    QVERIFY(adjustment.search("   ").isEmpty());
    // Blanks around the text are trimmed and lower case matches, so both stocked rows in both
    // stores are found but not the empty one.
    const QList<QSqlRecord> rows = program.db.records(adjustment.search(" amx "));
    QStringList batches;
    for (const QSqlRecord& r : rows)
        batches << r.value("批号").toString();
    // Sorted because the test does not rely on the order the search returns.
    batches.sort();
    QCOMPARE(batches, QStringList({"B1", "B2"}));
    // Each result row carries the store column, so picking a row also tells which store it is in.
    QCOMPARE(rows.first().value(side.storeColumn()).isValid(), true);
    QCOMPARE(program.db.records(adjustment.search("1111111")).size(), 1); // the barcode is searched too
    // A typed % is escaped and matches only a literal percent sign, which no fixture row has.
    QCOMPARE(program.db.records(adjustment.search("%")).size(), 0);      // % matches itself only
}

void TstPriceAdjustment::saveRepricesEveryRowOfTheBatchAndLogsOnce_data()
{
    // Same per-side rows as the search test.
    searchOffersStockOfEveryStoreOfTheSide_data();
}

void TstPriceAdjustment::saveRepricesEveryRowOfTheBatchAndLogsOnce()
{
    QFETCH(StoreSide, side);
    TestProgram program;
    Database& db = program.db;
    // Rows sharing the picked row's drug, batch and dates are all repriced, whatever their
    // purchase price, stock or store; a row with another batch or expiry, or on the other side,
    // keeps 2.0.
    const qint64 picked = addStock(db, side, Amoxicillin, {{"结存", 12.5}, {"零售价", 2.0}, {"实进价", 1.2}});
    const qint64 otherPurchase = addStock(db, side, Amoxicillin, {{"结存", 4}, {"零售价", 2.0}, {"实进价", 1.4}});
    const qint64 empty = addStock(db, side, Amoxicillin,
                                  {{"结存", 0}, {"零售价", 2.0}, {side.storeColumn(), side.pick("第二药库", "住院药房")}});
    const qint64 otherBatch = addStock(db, side, Amoxicillin, {{"批号", "B002"}, {"零售价", 2.0}});
    const qint64 otherDates = addStock(db, side, Amoxicillin, {{"有效期", "2098-01-01"}, {"零售价", 2.0}});
    const StoreSide other = side.isWarehouse() ? StoreSide::pharmacy() : StoreSide::warehouse();
    const qint64 otherSide = addStock(db, other, Amoxicillin, {{"零售价", 2.0}});

    PriceAdjustment adjustment(db, side);
    QString error;
    // Before any save the log is empty, so the totals line is blank and no error is set.
    QCOMPARE(adjustment.totalsLine(&error), QString());
    // The batch is built from the stored row, as the window does from a picked search result.
    const RepricedBatch batch = RepricedBatch::fromRow(
        db.records({QStringLiteral("select * from %1 where id = ?").arg(side.table("kcsub")), {picked}}).first(),
        side);
    QCOMPARE(adjustment.save(batch, "2.5", "管理员", Now, &error), PriceAdjustment::Outcome::Saved);

    for (qint64 id : {picked, otherPurchase, empty})
        QCOMPARE(retailOf(db, side, id), 2.5);
    for (qint64 id : {otherBatch, otherDates})
        QCOMPARE(retailOf(db, side, id), 2.0);
    QCOMPARE(retailOf(db, other, otherSide), 2.0);

    // One log row per save, however many stock rows were repriced.
    const QList<QSqlRecord> log = db.records(adjustment.logStatement());
    QCOMPARE(log.size(), 1);
    const QSqlRecord& row = log.first();
    QCOMPARE(row.value(side.storeColumn()).toString(), side.pick("中心药库", "门诊药房"));
    QCOMPARE(row.value("名称").toString(), Amoxicillin);
    QCOMPARE(row.value("结存").toDouble(), 12.5); // the picked row's stock only
    QCOMPARE(row.value("单位").toString(), QString("粒"));
    QCOMPARE(row.value("调前零售价").toDouble(), 2.0);
    QCOMPARE(row.value("调后零售价").toDouble(), 2.5);
    // 12.5 × (2.5 − 2.0) = 6.25, using the picked row's stock only.
    QCOMPARE(row.value("盈亏").toDouble(), 6.25);
    QCOMPARE(row.value("时间").toString(), QString("2025-03-10 09:30:15"));
    QCOMPARE(row.value("操作员").toString(), QString("管理员"));
    // Totals over the log: 1 record, quantity 12.5, before 12.5 × 2 = 25, after 12.5 × 2.5 =
    // 31.25, gain 6.25.
    QCOMPARE(adjustment.totalsLine(&error), QString("合计 记录[1] 数量[12.5] 调前[￥25] 调后[￥31.25] 盈亏[￥6.25]"));
}

// The checks run in this order: no picked batch first, then an empty price, then text that is no
// number; a lone point counts as malformed.
void TstPriceAdjustment::refusedSavesChangeNothing_data()
{
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QString>("newPrice");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing picked") << false << "2.5" << int(PriceAdjustment::Outcome::NoBatch)
                                    << "没有选择要进行调价的药品！";
    QTest::newRow("empty price") << true << " " << int(PriceAdjustment::Outcome::NoPrice) << "请输入调后零售价！";
    QTest::newRow("two points") << true << "2.5.1" << int(PriceAdjustment::Outcome::BadPrice)
                                << "调后零售价不是有效的数字，请重新输入！";
    QTest::newRow("only a point") << true << "." << int(PriceAdjustment::Outcome::BadPrice)
                                  << "调后零售价不是有效的数字，请重新输入！";
}

void TstPriceAdjustment::refusedSavesChangeNothing()
{
    QFETCH(bool, picked);
    QFETCH(QString, newPrice);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    TestProgram program;
    const qint64 id = addStock(program.db, StoreSide::warehouse(), Amoxicillin, {{"零售价", 2.0}});
    PriceAdjustment adjustment(program.db, StoreSide::warehouse());
    QString error;
    // A default-constructed RepricedBatch means nothing was picked; a picked batch still meets the
    // price checks.
    const RepricedBatch batch = picked ? batchOf(10, 2.0) : RepricedBatch();
    QCOMPARE(int(adjustment.save(batch, newPrice, "管理员", Now, &error)), outcome);
    // message maps each outcome to the text the window shows the user.
    QCOMPARE(PriceAdjustment::message(PriceAdjustment::Outcome(outcome)), message);
    // A refused save leaves the row's price unchanged and writes no row to the warehouse log
    // table.
    QCOMPARE(retailOf(program.db, StoreSide::warehouse(), id), 2.0);
    QCOMPARE(count(program.db, "yk_tj"), 0);
}

void TstPriceAdjustment::windowPicksRepricesAndResets()
{
    TestProgram program;
    program.logInAdministrator();
    Database& db = program.db;
    // twin is the same lot with other stock and purchase price; both appear in the results, and
    // saving the picked row reprices twin too.
    const qint64 id = addStock(db, StoreSide::pharmacy(), Amoxicillin, {{"结存", 12.5}, {"零售价", 2.0}});
    const qint64 twin = addStock(db, StoreSide::pharmacy(), Amoxicillin, {{"结存", 3}, {"零售价", 2.0}, {"实进价", 9}});
    PriceAdjustmentWindow window(program.ctx, StoreSide::pharmacy());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.objectName(), QString("TfrmYFTJ"));
    QCOMPARE(window.windowTitle(), QString("药房----药品调价"));
    auto* totals = control<QLabel>(&window, "lblCountAll");
    // Totals stay blank while the log is empty.
    QCOMPARE(totals->text(), QString());

    auto* search = control<QLineEdit>(&window, "edtSearch");
    auto* results = control<RecordGrid>(&window, "dbgrdShow");
    // The result grid is hidden until text is typed, and typing shows it.
    QVERIFY(!results->isVisible());
    search->setFocus();
    typeText(search, "AMX");
    QVERIFY(results->isVisible());
    QCOMPARE(results->rowCount(), 2);
    QCOMPARE(results->model()->headerData(0, Qt::Horizontal).toString(), QString("药品名称"));
    QCOMPARE(results->model()->headerData(2, Qt::Horizontal).toString(), QString("零售价"));
    // Return in the search box moves focus into the results; Return in the results picks the
    // current row and hides the grid.
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), results);
    results->selectRow(0);
    const qint64 pickedId = results->currentValue("id").toLongLong();
    QCOMPARE(pickedId, id);
    QTest::keyClick(results, Qt::Key_Return);
    QVERIFY(!results->isVisible());

    // Picking fills the fields from the row, quantity with two decimals and prices with four, then
    // moves focus to the new price with its whole text selected, so typing replaces it.
    QCOMPARE(control<QLineEdit>(&window, "edtYK")->text(), QString("门诊药房"));
    QCOMPARE(control<QLineEdit>(&window, "edtMC")->text(), Amoxicillin);
    QCOMPARE(control<QLineEdit>(&window, "edtJC")->text(), QString("12.50"));
    QCOMPARE(control<QLineEdit>(&window, "edtDW")->text(), QString("粒"));
    QCOMPARE(control<QLineEdit>(&window, "edtTQLSJ")->text(), QString("2.0000"));
    auto* newPrice = control<QLineEdit>(&window, "edtTHLSJ");
    QCOMPARE(QApplication::focusWidget(), newPrice);
    QCOMPARE(newPrice->selectedText(), QString("0.0000"));
    QTest::keyClicks(newPrice, "2.5x");                 // letters are dropped
    QCOMPARE(newPrice->text(), QString("2.5"));
    // The gain field updates as the price is typed: 12.5 × (2.5 − 2.0) = 6.25.
    QCOMPARE(control<QLineEdit>(&window, "edtYKM")->text(), QString("6.2500"));

    // F2 saves; both rows of the lot get 2.5, while the single 门诊药房 log row records the picked
    // row's gain of 6.25.
    QTest::keyClick(&window, Qt::Key_F2);
    QCOMPARE(retailOf(db, StoreSide::pharmacy(), id), 2.5);
    QCOMPARE(retailOf(db, StoreSide::pharmacy(), twin), 2.5);
    QCOMPARE(count(db, "yf_tj", "药房 = ? and 盈亏 = ?", {"门诊药房", 6.25}), 1);
    QCOMPARE(totals->text(), QString("合计 记录[1] 数量[12.5] 调前[￥25] 调后[￥31.25] 盈亏[￥6.25]"));
    auto* log = control<RecordGrid>(&window, "dbgrd1");
    QCOMPARE(log->rowCount(), 1);
    QCOMPARE(log->recordAt(0).value("调后零售价").toDouble(), 2.5);

    // reset for the next batch
    QCOMPARE(search->text(), QString());
    QCOMPARE(QApplication::focusWidget(), search);
    QCOMPARE(control<QLineEdit>(&window, "edtYK")->text(), QString());
    QCOMPARE(control<QLineEdit>(&window, "edtMC")->text(), QString());
    QCOMPARE(control<QLineEdit>(&window, "edtJC")->text(), QString("0.00"));
    QCOMPARE(control<QLineEdit>(&window, "edtTQLSJ")->text(), QString("0.0000"));
    QCOMPARE(newPrice->text(), QString("0.0000"));
    QCOMPARE(control<QLineEdit>(&window, "edtYKM")->text(), QString("0.0000"));
}

// Each refused F2 raises a message box that must be answered; two answers are queued for the two
// refusals below.
void TstPriceAdjustment::windowRefusesSaveWithoutBatchOrPrice()
{
    TestProgram program;
    program.logInAdministrator();
    const qint64 id = addStock(program.db, StoreSide::warehouse(), Amoxicillin, {{"零售价", 2.0}});
    PriceAdjustmentWindow window(program.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    ModalDriver driver;
    driver.answer().answer();
    QTest::keyClick(&window, Qt::Key_F2); // nothing picked
    auto* search = control<QLineEdit>(&window, "edtSearch");
    search->setFocus();
    typeText(search, "AMX");
    auto* results = control<RecordGrid>(&window, "dbgrdShow");
    QVERIFY(results->isVisible());
    // Return on the shown grid picks whatever row is current, here the only one.
    QTest::keyClick(results, Qt::Key_Return);
    auto* newPrice = control<QLineEdit>(&window, "edtTHLSJ");
    // With the price text cleared, save refuses before any parsing.
    newPrice->clear();
    QTest::keyClick(&window, Qt::Key_F2); // picked, but no price
    // The driver must have met only the queued dialogs, with exactly these texts in this order.
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QVERIFY(driver.done());
    QCOMPARE(driver.texts, QStringList({"没有选择要进行调价的药品！", "请输入调后零售价！"}));
    QCOMPARE(retailOf(program.db, StoreSide::warehouse(), id), 2.0);
    QCOMPARE(count(program.db, "yk_tj"), 0);
    // After the no-price refusal focus goes back to the new-price field so the user can type one.
    QCOMPARE(window.focusWidget(), newPrice);
}

QTEST_MAIN(TstPriceAdjustment)
#include "tst_PriceAdjustment.moc"
