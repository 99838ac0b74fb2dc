/*
 * Checks which stock batches StockLimits lists as over the catalogue's upper limit or under its
 * lower limit, in the warehouse and the pharmacy, and that each listing's separate totals
 * statement agrees with its rows. Most tests seed a fresh TestProgram through the Fixtures helpers
 * and run the StockQuery statements straight against the database. The window tests open a listing
 * through the main window's command or the command table, and handle each modal window that opens
 * with ModalDriver callbacks queued by then(). The quick-search and batch-detail cases narrow or
 * widen a listing and check its totals the same way.
 */
#include "core/CommandWindows.h"
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "support/Fixtures.h"
#include "support/Grids.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/RecordGrid.h"
#include "views/StockLimitWindow.h"
#include "views/StockLimits.h"

#include <QHeaderView>
#include <QLabel>
#include <QtTest>

using namespace Fixtures;

namespace {

// Drugs with their limits and batches in both stores. Batch numbers name what each case is about.
void addLimitCases(Database& db, StoreSide side)
{
    // 甲药's upper limit 100 and lower limit 10 put its seven batches on each side of both bounds
    // and on the bounds themselves. 120 is over, 100 and 10 equal a bound and so are on neither
    // list, and 9.5 and 0 are under.
    const QString a = stockNameOf(db, addDrug(db, {{"名称", "甲药"}, {"库存上限", 100}, {"库存下限", 10}}));
    addStock(db, side, a, {{"批号", "A-60a"}, {"结存", 60}});
    addStock(db, side, a, {{"批号", "A-60b"}, {"结存", 60}});
    addStock(db, side, a, {{"批号", "A-100"}, {"结存", 100}});
    // The apostrophe and bracket in this pinyin code are what the quick search for Y'[ has to
    // find, so typed text must reach the query as a value and not as SQL text.
    addStock(db, side, a, {{"批号", "A-120"}, {"结存", 120}, {"拼音码", "JY'["}});
    addStock(db, side, a, {{"批号", "A-10"}, {"结存", 10}});
    // A fractional stock, so the shortage totals must show 9.5 and not a rounded quantity.
    addStock(db, side, a, {{"批号", "A-9.5"}, {"结存", 9.5}, {"实进价", 0.4}});
    addStock(db, side, a, {{"批号", "A-0"}, {"结存", 0}});
    // the catalogue default upper limit 0 makes every batch in stock overstock
    const QString b = stockNameOf(db, addDrug(db, {{"名称", "乙药"}, {"库存上限", 0}, {"库存下限", 0}}));
    addStock(db, side, b, {{"批号", "B-3"}, {"结存", 3}});
    addStock(db, side, b, {{"批号", "B-0"}, {"结存", 0}});
    // a drug with no stock row, and a batch whose drug's 规格 changed after it was booked
    addDrug(db, {{"名称", "丙药"}, {"库存下限", 50}});
    const qint64 d = addDrug(db, {{"名称", "丁药"}, {"库存上限", 1}, {"库存下限", 50}});
    addStock(db, side, stockNameOf(db, d), {{"批号", "D-renamed"}, {"结存", 5}});
    // After this update the batch still carries the stock name made before 规格 changed. Its 5 is
    // above the limit 1 and below 50, yet neither expected list holds D-renamed, so a batch is
    // paired with its drug's limits only while its stock name agrees with the catalogue as it is
    // now.
    db.exec({"update jb_yp set 规格 = '0.5g*12' where id = ?", {d}});
}

// Batch numbers of a listing, sorted so the expected lists need not follow the listing's own
// order.
QStringList batches(Database& db, const Statement& list)
{
    QStringList result;
    for (const QSqlRecord& r : db.records(list))
        result << r.value("批号").toString();
    result.sort();
    return result;
}

} // namespace

class TstStockLimits : public QObject
{
    Q_OBJECT
private slots:
    void batchesBeyondTheirLimit_data();
    void batchesBeyondTheirLimit();
    void shortageTotalsAreThoseOfTheListedBatches_data();
    void shortageTotalsAreThoseOfTheListedBatches();
    void quickSearchBindsWhatIsTyped_data();
    void quickSearchBindsWhatIsTyped();
    void batchDetailListsUsedUpBatches();
    void overstockWindowThroughTheMainWindow();
    void pharmacyShortageWindow();
};

void TstStockLimits::batchesBeyondTheirLimit_data()
{
    // Form mode 6 is the overstock listing and 7 the shortage one. Totals worked: 120 + 3 gives
    // 123 over two batches, and 9.5 + 0 gives 9.5.
    QTest::addColumn<int>("formMode");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("totals");
    // 60 + 60 is above 100 for the drug, yet each batch is compared on its own; 100 equals the limit
    QTest::newRow("overstock: above the upper limit, limit 0 lists every batch in stock")
        << 6 << QStringList{"A-120", "B-3"} << "合计：记录[2] 数量[123]";
    // 10 equals the lower limit; the used-up batch is short
    QTest::newRow("shortage: below the lower limit, used-up batches included")
        << 7 << QStringList{"A-0", "A-9.5"} << "合计：记录[2] 数量[9.5]";
}

void TstStockLimits::batchesBeyondTheirLimit()
{
    QFETCH(int, formMode);
    QFETCH(QStringList, expected);
    QFETCH(QString, totals);
    TestProgram program;
    // Both stores get the same cases and must give the same rows and totals, so the query has to
    // take its stock table from the side it is built for.
    for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
        addLimitCases(program.db, side);
        // modeOf turns a form mode into an optional LimitMode. 6 and 7 are known, so the
        // dereference is valid here, while 5 gives nothing, as checked after the loop.
        const StockQuery query = StockLimits::listing(side, *StockLimits::modeOf(formMode));
        QCOMPARE(batches(program.db, query.list), expected);
        LimitTotals sums;
        QString error;
        QVERIFY2(StockLimits::readTotals(program.db, query.totals, &sums, &error), qPrintable(error));
        QCOMPARE(StockLimits::totalsText(sums), totals);
        // the list carries the catalogue's limits after the stock row's own columns
        const QSqlRecord first = program.db.records(query.list).first();
        // Read from the first listed row, which exists because both expectations hold two rows.
        QVERIFY(first.indexOf(StockLimits::limitColumn(*StockLimits::modeOf(formMode))) > first.indexOf("类型"));
        // Clearing this side's stock and the shared catalogue lets the pharmacy pass add its drugs
        // to an empty jb_yp, not beside a second copy of each.
        program.db.exec({"delete from " + side.table("kcsub"), {}});
        program.db.exec({"delete from jb_yp", {}});
    }
    QVERIFY(!StockLimits::modeOf(5));
    LimitTotals none;
    // With nothing read, the quantity prints as 0.00, while a read quantity prints as it is, for
    // example 123 or 9.5.
    QCOMPARE(StockLimits::totalsText(none), QString("合计：记录[0] 数量[0.00]"));
}

void TstStockLimits::shortageTotalsAreThoseOfTheListedBatches_data()
{
    QTest::addColumn<QVariantList>("first");  // the stock of each batch of a drug with the lower limit 10
    QTest::addColumn<QVariantList>("second"); // of one with the lower limit 5
    QTest::addColumn<QString>("totals");
    // Nothing is short here: 10 and 20 are not below 10, and 5 is not below 5. So no row is listed
    // and the quantity stays null, printed 0.00.
    QTest::newRow("nothing short") << QVariantList{10, 20} << QVariantList{5} << "合计：记录[0] 数量[0.00]";
    // The three zeros are below their limits while 50 is not. Their real sum 0 prints as 0, unlike
    // the null of an empty list.
    QTest::newRow("only used-up batches short") << QVariantList{0, 0, 50} << QVariantList{0} << "合计：记录[3] 数量[0]";
    // All six are short, 4.5 being below 5, and 0.5 + 0 + 0.25 + 4.5 = 5.25.
    QTest::newRow("used-up batches beside batches in stock")
        << QVariantList{0, 0} << QVariantList{0.5, 0, 0.25, 4.5} << "合计：记录[6] 数量[5.25]";
    // -3, 0 and 2.5 are all below 10 and sum to -0.5, so a negative stock is both listed and
    // counted.
    QTest::newRow("a negative stock") << QVariantList{-3, 0, 2.5} << QVariantList{} << "合计：记录[3] 数量[-0.5]";
}

// The shortage list's totals line is worked out without reading every short batch; it must still be the count and
// the sum of the listed rows, a real 0 over used-up batches, and nothing when none is listed.
void TstStockLimits::shortageTotalsAreThoseOfTheListedBatches()
{
    QFETCH(QVariantList, first);
    QFETCH(QVariantList, second);
    QFETCH(QString, totals);
    TestProgram program;
    Database& db = program.db;
    const QString a = stockNameOf(db, addDrug(db, {{"名称", "甲药"}, {"库存上限", 100}, {"库存下限", 10}}));
    const QString b = stockNameOf(db, addDrug(db, {{"名称", "乙药"}, {"库存上限", 100}, {"库存下限", 5}}));
    // Both sides are seeded and never cleared, yet the fixed totals text holds for each pass. So a
    // side's listing and totals read only that side's stock table.
    for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
        for (const QVariant& stock : first)
            addStock(db, side, a, {{"结存", stock}});
        for (const QVariant& stock : second)
            addStock(db, side, b, {{"结存", stock}});
        const StockQuery query = StockLimits::listing(side, LimitMode::Shortage);
        const QList<QSqlRecord> listed = db.records(query.list);
        // The expected sum adds the listed rows in list order. The exact == below, with its
        // 17-digit message, shows any difference down to the last bit.
        double sum = 0;
        for (const QSqlRecord& r : listed)
            sum += r.value("结存").toDouble();
        LimitTotals read;
        QString error;
        QVERIFY2(StockLimits::readTotals(db, query.totals, &read, &error), qPrintable(error));
        QCOMPARE(read.count, qint64(listed.size()));
        // A null quantity marks an empty listing, and any listed row, even a used-up one, must
        // give a double.
        QCOMPARE(read.quantity.isNull(), listed.isEmpty());
        if (!listed.isEmpty()) {
            QCOMPARE(read.quantity.typeId(), QMetaType::Double);
            QVERIFY2(read.quantity.toDouble() == sum, qPrintable(QString::number(read.quantity.toDouble(), 'g', 17)));
        }
        QCOMPARE(StockLimits::totalsText(read), totals);
    }
}

void TstStockLimits::quickSearchBindsWhatIsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("searches");
    QTest::addColumn<QStringList>("expected");
    // Searches run within the warehouse's overstock listing, so only A-120 and B-3 can ever be
    // found. The lower-case jy still finds the code JY'[.
    QTest::newRow("a code") << "jy" << true << QStringList{"A-120"};
    QTest::newRow("an apostrophe and a bracket match themselves") << "Y'[" << true << QStringList{"A-120"};
    QTest::newRow("a barcode part through the trigram index") << "0000000001" << true << QStringList{"A-120", "B-3"};
    // Text with nothing searchable gives an empty optional instead of a query, so the rest of the
    // case is skipped.
    QTest::newRow("Chinese text does not search") << "甲药" << false << QStringList{};
    QTest::newRow("blanks do not search") << "   " << false << QStringList{};
}

void TstStockLimits::quickSearchBindsWhatIsTyped()
{
    QFETCH(QString, text);
    QFETCH(bool, searches);
    QFETCH(QStringList, expected);
    TestProgram program;
    addLimitCases(program.db, StoreSide::warehouse());
    const auto query = StockLimits::quickSearch(StoreSide::warehouse(), LimitMode::Overstock, text);
    QCOMPARE(query.has_value(), searches);
    if (!query)
        return;
    QCOMPARE(batches(program.db, query->list), expected);
    LimitTotals sums;
    QString error;
    QVERIFY2(StockLimits::readTotals(program.db, query->totals, &sums, &error), qPrintable(error));
    // The totals statement counts the same filtered rows the list returns.
    QCOMPARE(sums.count, qint64(expected.size()));
}

void TstStockLimits::batchDetailListsUsedUpBatches()
{
    TestProgram program;
    const StoreSide yf = StoreSide::pharmacy();
    // Two batches of the 1g name, one of them used up, and one of another name that the 1g detail
    // must leave out.
    addStock(program.db, yf, "戊药\\1g\\某厂", {{"结存", 4}, {"批发价", 1.25}, {"实进价", 1}, {"零售价", 2.005}});
    addStock(program.db, yf, "戊药\\1g\\某厂", {{"批号", "B2"}, {"结存", 0}});
    addStock(program.db, yf, "戊药\\2g\\某厂", {{"结存", 7}});
    const StockQuery query = BatchDetail::of(yf, "戊药\\1g\\某厂");
    QCOMPARE(program.db.records(query.list).size(), 2);
    StockTotals totals;
    QString error;
    QVERIFY2(StockStatus::readTotals(program.db, query.totals, &totals, &error), qPrintable(error));
    // Totals worked: quantity 4 + 0, wholesale 4 × 1.25 = 5 and retail 4 × 2.005 = 8.02. Prices
    // count per unit of stock, so the used-up batch adds nothing.
    QCOMPARE(totals.count, qint64(2));
    QCOMPARE(totals.quantity, 4.0);
    QCOMPARE(totals.wholesale, 5.0);
    QCOMPARE(totals.retail, 8.02);
}

void TstStockLimits::overstockWindowThroughTheMainWindow()
{
    TestProgram p;
    addLimitCases(p.db, StoreSide::warehouse());
    MainWindow main(p.ctx, allCommandWindows());
    // Each then() callback handles the next modal window to open. Calls made inside the first
    // callback queue the windows opened from the listing, and the outer callback ends with Escape
    // on the listing itself.
    ModalDriver driver;
    QStringList seen;
    driver.then([&](QWidget* window) {
        seen << window->objectName() << window->windowTitle();
        auto* grid = control<RecordGrid>(window, "dbgrdShow");
        auto* totals = control<QLabel>(window, "lblCount");
        QCOMPARE(Grids::values(grid, "批号"), (QStringList{"A-120", "B-3"}));
        // the seventh column shows the mode's limit
        QStringList titles;
        // Titles are collected in visual order through logicalIndex, skipping hidden columns, so
        // neither hidden nor moved columns shift the seventh place.
        for (int v = 0; v < grid->model()->columnCount(); ++v) {
            const int c = grid->horizontalHeader()->logicalIndex(v);
            if (!grid->isColumnHidden(c))
                titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(titles.value(6), QString("库存上限"));
        // Each listed batch shows its own drug's upper limit: 100 for 甲药, and the 0 that put B-3
        // on the list.
        QCOMPARE(Grids::values(grid, "库存上限"), (QStringList{"100", "0"}));
        QCOMPARE(totals->text(), QString("合计：记录[2] 数量[123]"));
        typeInto(control<QLineEdit>(window, "edtSearch"), "jy'[");
        QCOMPARE(Grids::values(grid, "批号"), QStringList{"A-120"});
        // The rows narrow at once and the totals line only after its delay, hence QTRY_COMPARE.
        QTRY_COMPARE(totals->text(), QString("合计：记录[1] 数量[120]"));
        // the drug's batches: all seven of 甲药, the used-up one too
        driver.then([&seen](QWidget* detail) {
            seen << detail->objectName() << detail->windowTitle();
            QCOMPARE(Grids::values(control<RecordGrid>(detail, "dbgrdShow"), "批号").size(), 7);
            // The detail boxes come from 甲药's seven batches, 359.5 in all. Wholesale is 359.5 ×
            // 0.5 = 179.75 and retail 359.5 × 0.8 = 287.60. Purchase is 350 × 0.45 + 9.5 × 0.4 =
            // 161.30, the 0.4 being the one batch whose 实进价 was set.
            for (const char* box : {"edtCount", "edtQuantity", "edtWholesale", "edtPurchase", "edtRetail"})
                seen << control<QLineEdit>(detail, box)->text();
            QTest::keyClick(detail, Qt::Key_Escape);
        });
        // F2 opens the batch detail of the drug listed after the search.
        QTest::keyClick(window, Qt::Key_F2);
        // printing hands over what is listed
        driver.then([](QWidget* toolbar) { static_cast<QDialog*>(toolbar)->reject(); });
        QTest::keyClick(window, Qt::Key_F5);
        // Print kind 4, and the handed statement returns one row: the list as the search narrowed
        // it, not the whole overstock list.
        seen << QString::number(p.session.PrintKind)
             << QString::number(p.db.records(p.session.PrintSql).size());
        QTest::keyClick(window, Qt::Key_Escape);
    });
    main.commandAction("N042")->trigger();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    QCOMPARE(seen, (QStringList{"TfrmYKJY", "Vemra药库药房管理系统----库存高于上限药品(药品积压)", "TfrmYKKCPC",
                                "药库----当前药品库存详细记录", "7", "359.50", "179.75", "161.30", "287.60", "4", "1"}));
    // Opening the window through its command leaves form mode 6, the overstock mode, in the
    // session.
    QCOMPARE(p.session.FormMode, 6);
}

void TstStockLimits::pharmacyShortageWindow()
{
    TestProgram p;
    // With form mode 7 already in the session, command N053 opens the pharmacy's shortage listing,
    // and the empty database gives the 0.00 totals line.
    p.session.FormMode = 7;
    p.session.PrintKind = 18;
    std::unique_ptr<QDialog> window(allCommandWindows().find("N053")(p.ctx, nullptr));
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(window->objectName(), QString("TfrmYFJY"));
    QCOMPARE(window->windowTitle(), QString("药房----库存低于下限药品(库存缺货不足)"));
    QCOMPARE(control<QLabel>(window.get(), "lblCount")->text(), QString("合计：记录[0] 数量[0.00]"));
    ModalDriver driver;
    // answer() takes the message box that F2 raises when nothing is listed, recording its text.
    driver.answer();
    QTest::keyClick(window.get(), Qt::Key_F2);
    QCOMPARE(driver.texts, QStringList{"没有符合条件的记录！"});
}

QTEST_MAIN(TstStockLimits)
#include "tst_StockLimits.moc"
