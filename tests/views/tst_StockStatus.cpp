/*
 * Checks the stock status listings of StockStatus: the advanced query built from five criteria,
 * ticked or not, the quick search by codes, the totals line of each StockQuery, and the agreement
 * of two quick-search paths down to the bits of their sums. The window tests open the warehouse
 * listing (command N032) and its pharmacy twin (N034) from the command table. They type into the
 * search box, press the function keys and answer the advanced-query, picker and print dialogs
 * through ModalDriver callbacks. Each test starts from a fresh TestProgram seeded through the
 * Fixtures helpers.
 */
#include "app/AppCommands.h"
#include "documents/PriceAdjustment.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "views/StockStatus.h"
#include "views/StockStatusWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QtTest>

using namespace Fixtures;

namespace {

// Five batches of the warehouse: id order A1 … A5.
void addBatches(Database& db)
{
    // A second store, so the store box offers two choices. A2 alone is placed here, and rows added
    // without a 药库 value match 中心药库, as the filter rows below show.
    insertRow(db, "jb_ykf", {{"mc", "二号药库"}, {"lb", "药库"}});
    insertRow(db, "jb_lb", {{"jldw", "抗生素"}});
    insertRow(db, "jb_lb", {{"jldw", "解热镇痛"}});
    const StoreSide yk = StoreSide::warehouse();
    addStock(db, yk, "A1", {{"供货商", "国药控股"}, {"类型", "西药"}, {"药品类别", "抗生素"}, {"结存", 10},
                            {"拼音码", "AMXL"}});
    // A2 has zero stock, so it appears only where a listing takes used-up batches too: the
    // advanced query, but not the opening list or the quick search.
    addStock(db, yk, "A2", {{"供货商", "国药控股"}, {"药库", "二号药库"}, {"类型", "西药"}, {"药品类别", "解热镇痛"},
                            {"结存", 0}, {"拼音码", "AMXL"}});
    addStock(db, yk, "A3", {{"供货商", "九州通"}, {"类型", "中成药"}, {"药品类别", "抗生素"}, {"结存", 5},
                            {"拼音码", "BLF"}, {"条形码", "6900000000999"}});
    // An empty type, found by ticking the type criterion with nothing chosen, and an own code
    // holding a literal underscore.
    addStock(db, yk, "A4", {{"供货商", "九州通"}, {"类型", ""}, {"药品类别", "解热镇痛"}, {"结存", 2},
                            {"拼音码", "XYZ"}, {"自编码", "Q_1"}});
    // The name holds the Chinese text the drug criterion matches, and its pinyin code starts with
    // AMXL, so amxl finds it too.
    addStock(db, yk, "A5 阿莫西林", {{"供货商", "国药控股"}, {"类型", "西药"}, {"药品类别", "抗生素"}, {"结存", 1},
                                     {"拼音码", "AMXLJN"}, {"五笔码", "BASS"}});
}

// Names in listing order; callers sort them where only the set matters.
QStringList names(Database& db, const Statement& list)
{
    QStringList result;
    for (const QSqlRecord& r : db.records(list))
        result << r.value("名称").toString();
    return result;
}

} // namespace

class TstStockStatus : public QObject
{
    Q_OBJECT
private slots:
    void advancedRunRule_data();
    void advancedRunRule();
    void quickSearch_data();
    void quickSearch();
    void totalsOfAnEmptyTable();
    void fewNamesListAndSumAsTheWalk();
    void windowListsSearchesQueriesAndPrints();
    void pharmacyTwin();
};

void TstStockStatus::advancedRunRule_data()
{
    // The five criteria, in order, are supplier, store, type, category and drug name. Only one run
    // of ticked boxes applies: it starts at the first ticked box and ends at the next unticked
    // one, so later ticks are ignored.
    QTest::addColumn<QList<bool>>("ticked");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"A1", "A2", "A3", "A4", "A5 阿莫西林"};
    QTest::newRow("nothing ticked lists every row, zero stock too")
        << QList<bool>{false, false, false, false, false} << QStringList{"国药控股", "", "", "", ""} << all;
    // Both apply, and A2 is the only batch in 二号药库.
    QTest::newRow("supplier with store filters on both")
        << QList<bool>{true, true, false, false, false} << QStringList{"国药控股", "二号药库", "", "", ""}
        << QStringList{"A2"};
    // The unticked store ends the run after the supplier, so 中成药 is ignored. All three rows of
    // that supplier are listed, zero-stock A2 included.
    QTest::newRow("supplier and type with the store unticked: supplier only")
        << QList<bool>{true, false, true, false, false} << QStringList{"国药控股", "", "中成药", "", ""}
        << QStringList{"A1", "A2", "A5 阿莫西林"};
    QTest::newRow("type, category and drug filter on all three")
        << QList<bool>{false, false, true, true, true} << QStringList{"", "", "西药", "抗生素", "阿莫"}
        << QStringList{"A5 阿莫西林"};
    // Store, category and drug are ticked, but the unticked type ends the run after the store. So
    // every row outside 二号药库 is listed, whatever its category or name.
    QTest::newRow("the run starts at the first ticked box")
        << QList<bool>{false, true, false, true, true} << QStringList{"", "中心药库", "", "解热镇痛", "A"}
        << QStringList{"A1", "A3", "A4", "A5 阿莫西林"};
    // A ticked criterion with an empty value compares with the empty string and matches only A4.
    QTest::newRow("type ticked with nothing chosen lists rows of empty type")
        << QList<bool>{false, false, true, false, false} << QStringList{"", "", "", "", ""} << QStringList{"A4"};
    QTest::newRow("all five combine")
        << QList<bool>{true, true, true, true, true} << QStringList{"国药控股", "中心药库", "西药", "抗生素", "A1"}
        << QStringList{"A1"};
    // A typed % is taken literally, and no name holds one.
    QTest::newRow("a typed % in the drug name matches itself")
        << QList<bool>{false, false, false, false, true} << QStringList{"", "", "", "", "%"} << QStringList{};
}

void TstStockStatus::advancedRunRule()
{
    QFETCH(QList<bool>, ticked);
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);
    TestProgram program;
    addBatches(program.db);
    QList<StockCriterion> criteria;
    // Each criterion pairs a tick with its value, in the order of the data row's columns.
    for (int i = 0; i < 5; ++i)
        criteria << StockCriterion{ticked[i], values[i]};
    const StockQuery query = StockStatus::advanced(StoreSide::warehouse(), criteria);
    QStringList found = names(program.db, query.list);
    found.sort();
    QCOMPARE(found, expected);
    StockTotals totals;
    QString error;
    QVERIFY2(StockStatus::readTotals(program.db, query.totals, &totals, &error), qPrintable(error));
    // The totals statement applies the same criteria as the list.
    QCOMPARE(totals.count, qint64(expected.size()));
}

void TstStockStatus::quickSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("searches");
    QTest::addColumn<QStringList>("expected");
    // A2 shares the code AMXL but has zero stock, so the quick search lists batches in stock only;
    // lower case still matches.
    QTest::newRow("pinyin code, batches in stock only, any case") << "amxl" << true << QStringList{"A1", "A5 阿莫西林"};
    QTest::newRow("wubi code") << "BASS" << true << QStringList{"A5 阿莫西林"};
    // A trailing part of the barcode is enough.
    QTest::newRow("barcode") << "0999" << true << QStringList{"A3"};
    // The underscore must match only itself; as a LIKE wildcard it would match any one character
    // and find nothing else here by chance.
    QTest::newRow("own code with a literal underscore") << "Q_" << true << QStringList{"A4"};
    QTest::newRow("Chinese text does not search") << "阿莫" << false << QStringList{};
    QTest::newRow("blank text does not search") << "  " << false << QStringList{};
}

void TstStockStatus::quickSearch()
{
    QFETCH(QString, text);
    QFETCH(bool, searches);
    QFETCH(QStringList, expected);
    TestProgram program;
    addBatches(program.db);
    const auto query = StockStatus::quickSearch(StoreSide::warehouse(), text);
    QCOMPARE(query.has_value(), searches);
    if (!query)
        return;
    QStringList found = names(program.db, query->list);
    found.sort();
    QCOMPARE(found, expected);
}

// A letter or two that few stock names hold lists the batches through those names: the same rows in the same order,
// the same totals to the last bit, as the walk of every batch (the price adjustment's search as well).
void TstStockStatus::fewNamesListAndSumAsTheWalk()
{
    TestProgram program;
    Database& db = program.db;
    const StoreSide side = StoreSide::warehouse();
    const QStringList names{"头孢克肟片\\0.1g\\甲厂", "阿莫西林胶囊\\0.25g\\乙厂", "维生素C片\\0.1g\\丙厂"};
    const QStringList codes{"TBKWP", "AMXLJN", "WSSCP"};
    // stock and prices whose sums depend on the order they are added in
    const QList<double> stock{0.1, 1e16, 0.3, -1e16, 0.7, 3.3, 0.0, 2.2, 1e-3};
    for (int i = 0; i < stock.size(); ++i) {
        // Nine batches share the three names in turn, and each own code holds a literal % and _
        // for the searches by those characters.
        addStock(db, side, names[i % 3],
                 {{"拼音码", codes[i % 3]}, {"自编码", QStringLiteral("x%1_%").arg(i)}, {"结存", stock[i]},
                  {"批发价", 0.1 * (i + 1)}, {"零售价", 1.0 / (i + 3)}});
    }
    // Totals as text with 17 significant digits, so a difference in the last bit fails the
    // comparison.
    const auto bits = [](const StockTotals& t) {
        return QStringList{QString::number(t.count), QString::number(t.quantity, 'g', 17),
                           QString::number(t.wholesale, 'g', 17), QString::number(t.purchase, 'g', 17),
                           QString::number(t.retail, 'g', 17)};
    };
    const auto ids = [&](const Statement& s) {
        QList<qint64> list;
        for (const QSqlRecord& r : db.records(s))
            list << r.value("id").toLongLong();
        return list;
    };
    PriceAdjustment adjustment(db, side);
    // Texts that match one name, several names, only own codes, or nothing (zz and Q).
    for (const QString& text : {"t", "TB", "kw", "p", "AM", "jn", "x1", "_%", "%", "1", "zz", "Q"}) {
        const auto walk = StockStatus::quickSearch(side, text);
        // Without the database the search walks every batch. With it, the search can list the
        // batches through the few stock names that hold the text.
        const auto fewNames = StockStatus::quickSearch(db, side, text);
        QVERIFY(walk && fewNames);
        // three names are few; the server keeps no names of short substrings and walks its table
        QVERIFY2((fewNames->list.sql != walk->list.sql) != db.dialect().isServer(), qPrintable(text));
        QCOMPARE(ids(fewNames->list), ids(walk->list));
        StockTotals a, b;
        QVERIFY(StockStatus::readTotals(db, walk->totals, &a, nullptr));
        QVERIFY(StockStatus::readTotals(db, fewNames->totals, &b, nullptr));
        // The same totals to the last bit, though 1e16 and -1e16 make the sum depend on the order
        // of adding.
        QCOMPARE(bits(b), bits(a));
        // the price adjustment searches the same batches by the same codes
        QCOMPARE(ids(adjustment.search(text)), ids(walk->list));
    }
}

void TstStockStatus::totalsOfAnEmptyTable()
{
    TestProgram program;
    StockTotals totals;
    QString error;
    // On an empty table the opening statement's totals still read successfully, and totalsText
    // prints each sum as 0.00.
    QVERIFY(StockStatus::readTotals(program.db, StockStatus::opening(StoreSide::pharmacy()).totals, &totals, &error));
    QCOMPARE(StockStatus::totalsText(totals),
             QString("合计：记录条数[0] 数量[0.00] 批发价[0.00] 实进价[0.00] 零售价[0.00]"));
}

void TstStockStatus::windowListsSearchesQueriesAndPrints()
{
    TestProgram program;
    // A print kind set beforehand, which printing must leave as it is.
    program.session.PrintKind = 3;
    addBatches(program.db);
    const CommandWindows windows = allCommandWindows();
    QVERIFY(windows.contains("N032"));
    std::unique_ptr<QDialog> window(windows.find("N032")(program.ctx, nullptr));
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(window->objectName(), QString("TfrmYKKC"));
    QCOMPARE(window->windowTitle(), QString("药库----库存状况"));
    auto* grid = control<QTableView>(window.get(), "dbgrdShow");
    auto* totals = control<QLabel>(window.get(), "lblTotal");
    // opening: in stock only, newest first
    QStringList shown;
    // Column 2 holds the stock name.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        shown << grid->model()->index(r, 2).data().toString();
    // Newest first means descending id, A5 to A1, with zero-stock A2 left out.
    QCOMPARE(shown, (QStringList{"A5 阿莫西林", "A4", "A3", "A1"}));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("药库"));
    QCOMPARE(grid->columnWidth(2), 250);
    // 结存 18; wholesale 0.5, purchase 0.45, retail 0.8 on every row
    QCOMPARE(totals->text(), QString("合计：记录条数[4] 数量[18.00] 批发价[9.00] 实进价[8.10] 零售价[14.40]"));

    auto* search = control<QLineEdit>(window.get(), "edtSearch");
    // Chinese text gives no search, so all four rows stay.
    typeInto(search, "阿莫");
    QCOMPARE(grid->model()->rowCount(), 4);
    typeInto(search, "AMX");
    // AMX matches A1 and A5, both in stock: quantity 11, and at the same unit prices wholesale
    // 5.50, purchase 4.95 and retail 8.80.
    QCOMPARE(grid->model()->rowCount(), 2);
    // a keystroke's rows show at once, their totals once typing pauses
    QCOMPARE(totals->text(), QString("合计：正在计算……"));
    QTRY_COMPARE(totals->text(), QString("合计：记录条数[2] 数量[11.00] 批发价[5.50] 实进价[4.95] 零售价[8.80]"));
    typeInto(search, "");
    QCOMPARE(grid->model()->rowCount(), 2); // the last result stays
    // the whole list comes back with its own totals, and a search's totals still to come do not replace them
    typeInto(search, "AMX");
    QTest::keyClick(window.get(), Qt::Key_F3);
    QCOMPARE(grid->model()->rowCount(), 4);
    QVERIFY(search->text().isEmpty());
    QCOMPARE(totals->text(), QString("合计：记录条数[4] 数量[18.00] 批发价[9.00] 实进价[8.10] 零售价[14.40]"));
    // Waiting twice the delay gives the abandoned search's totals time to arrive, and the line
    // must still show the whole list's.
    QTest::qWait(TotalsLine::DelayMs * 2);
    QCOMPARE(totals->text(), QString("合计：记录条数[4] 数量[18.00] 批发价[9.00] 实进价[8.10] 零售价[14.40]"));

    // the advanced query lists zero stock too, and the search text stays
    typeInto(search, "AMXL");
    ModalDriver driver;
    driver.then([](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QString("TfrmYkKcGjCx"));
        QCOMPARE(dialog->windowTitle(), QString("药库-库存状况-高级查询"));
        auto* stores = control<QComboBox>(dialog, "cbb1");
        // No store is chosen when the dialog opens, and the box offers two stores.
        QCOMPARE(stores->currentIndex(), -1);
        QCOMPARE(stores->count(), 2);
        control<QCheckBox>(dialog, "chk1")->setChecked(true);
        typeInto(control<QLineEdit>(dialog, "edt1"), "国药控股");
        // F2 in the dialog runs the query with only the supplier ticked and filled.
        QTest::keyClick(dialog, Qt::Key_F2);
    });
    QTest::keyClick(window.get(), Qt::Key_F2);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    // A1, A2 and A5 share that supplier. A2's zero stock is listed too, and the quantity is 10 + 0
    // + 1 = 11.
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(search->text(), QString("AMXL"));
    QVERIFY(totals->text().startsWith("合计：记录条数[3] 数量[11.00]"));

    // printing hands the listed statement to the print toolbar
    const Statement listed = static_cast<StockStatusWindow*>(window.get())->current().list;
    driver.then([](QWidget* toolbar) { static_cast<QDialog*>(toolbar)->reject(); });
    // F7 prints; rejecting the toolbar dialog still leaves PrintSql set.
    QTest::keyClick(window.get(), Qt::Key_F7);
    QVERIFY(driver.done());
    QCOMPARE(program.session.PrintSql, listed);
    QCOMPARE(names(program.db, program.session.PrintSql), (QStringList{"A1", "A2", "A5 阿莫西林"}));
    QCOMPARE(program.session.PrintKind, 3);
}

void TstStockStatus::pharmacyTwin()
{
    TestProgram program;
    // A supplier row with its codes, for the supplier picker to list.
    insertRow(program.db, "jb_jhs", {{"jhs", "九州通"}, {"py", "JZT"}, {"wb", "VYC"}});
    addStock(program.db, StoreSide::pharmacy(), "P1", {{"结存", 4}, {"供货商", "九州通"}});
    // P2 has no supplier and sits in another pharmacy, so the supplier filter leaves P1 alone.
    addStock(program.db, StoreSide::pharmacy(), "P2", {{"结存", 4}, {"药房", "住院药房"}});
    std::unique_ptr<QDialog> window(allCommandWindows().find("N034")(program.ctx, nullptr));
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(window->objectName(), QString("TfrmYFKC"));
    QCOMPARE(window->windowTitle(), QString("药房----库存状况"));
    auto* grid = control<QTableView>(window.get(), "dbgrdShow");
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("药房"));
    QCOMPARE(grid->model()->rowCount(), 2);

    // the supplier picker of the pharmacy query (FormMode 67) writes into its supplier box
    ModalDriver driver;
    QStringList seen;
    driver.then([&driver, &seen](QWidget* dialog) {
        // Deferred to the event loop, so the dialog is shown and its own modal loop runs before
        // the test clicks in it.
        QTimer::singleShot(0, dialog, [&driver, &seen, dialog] {
            seen << QString::number(control<QComboBox>(dialog, "cbb1")->count())
                 << control<QCheckBox>(dialog, "chk2")->text();
            driver.then([&seen](QWidget* picker) {
                seen << picker->objectName();
                auto* list = control<QTableView>(picker, "dbgrd1");
                // The centre of column 1 in the first row: the click selects the supplier and the
                // double click chooses it.
                const QPoint at = list->visualRect(list->model()->index(0, 1)).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
                // If the double click left the picker open, rejecting it lets the query dialog go
                // on.
                if (picker->isVisible())
                    static_cast<QDialog*>(picker)->reject();
            });
            clickButton(dialog, "btnGHDW");
            // The chosen supplier's name is now in the supplier box.
            seen << control<QLineEdit>(dialog, "edt1")->text();
            control<QCheckBox>(dialog, "chk1")->setChecked(true);
            QTest::keyClick(dialog, Qt::Key_F2);
        });
    });
    QTest::keyClick(window.get(), Qt::Key_F2);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(seen, (QStringList{"2", "按药房查询", "TfrmYFRKSS", "九州通"}));
    // The pharmacy's advanced query sets form mode 67 in the session.
    QCOMPARE(program.session.FormMode, 67);
    // Only P1 has that supplier.
    QCOMPARE(grid->model()->rowCount(), 1);
}

QTEST_MAIN(TstStockStatus)
#include "tst_StockStatus.moc"
