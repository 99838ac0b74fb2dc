/*
 * Tests the price adjustment record windows, opened straight from their command factories: their
 * empty state, search, delete with price rollback, advanced query and printing. Records are seeded
 * into yk_tj and stock rows into yk_kcsub through fixtures. The window is then shown and driven
 * with keys and buttons, while a ModalDriver answers message boxes and runs callbacks inside the
 * advanced query dialog and the print toolbar. Prices read back from yk_kcsub show what a delete
 * wrote.
 */
#include "app/AppCommands.h"
#include "queries/PriceRecordWindow.h"
#include "support/Fixtures.h"
#include "support/Grids.h"
#include "support/ModalDriver.h"
#include "support/PrintFixtures.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/PeriodSelector.h"
#include "ui/RecordGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

using namespace Fixtures;

namespace {

const QString Amoxicillin = QStringLiteral("阿莫西林胶囊\\0.25g*24\\华北制药");
const QString Vitamin = QStringLiteral("维生素C\\100mg\\东北制药");
// Totals with no rows. These windows use 【】 where the document queries use [].
const QString EmptyLog = QStringLiteral("合计：记录【0】 数量【0.00】 调前【0.00】 调后【0.00】 盈亏【0.00】");

// 盈亏 is stored as (after − before) × stock: 10 units going from 0.8 to 1.0 give 2.0.
qint64 addRecord(Database& db, const QString& name, double stock, double before, double after, const QString& time,
                 const QString& operatorName = "管理员")
{
    return Fixtures::insertRow(db, "yk_tj",
                     {{"药库", "中心药库"}, {"名称", name}, {"结存", stock}, {"单位", "粒"}, {"调前零售价", before},
                      {"调后零售价", after}, {"盈亏", (after - before) * stock}, {"时间", time}, {"操作员", operatorName}});
}

double price(Database& db, qint64 id)
{
    return db.value({"select 零售价 from yk_kcsub where id = ?", {id}}).toDouble();
}

// PrintKind is set before the window is built. Returns null if the window never becomes active, so
// callers QVERIFY the result.
std::unique_ptr<QDialog> openRecords(TestProgram& program, const QString& command, int printKind)
{
    program.session.PrintKind = printKind;
    std::unique_ptr<QDialog> window(allCommandWindows().find(command)(program.ctx, nullptr));
    window->show();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

QString totalsText(QDialog* window)
{
    return control<QLabel>(window, "lblCount")->text();
}

} // namespace

class TstPriceRecordWindow : public QObject
{
    Q_OBJECT
private slots:
    void emptyLog();
    void listSearchAndDelete();
    void advancedQueryAndPrint();
};

void TstPriceRecordWindow::emptyLog()
{
    TestProgram program;
    auto window = openRecords(program, "N035", 24);
    QVERIFY(window);
    QCOMPARE(window->objectName(), QString("TfrmYfTjCx"));
    auto* grid = control<RecordGrid>(window.get(), "dbgrdShow");
    QCOMPARE(grid->rowCount(), 0);
    // The column is found by field name in the query model. The store column must show its title
    // and stay visible, while id is hidden.
    const int store = grid->queryModel()->record().indexOf("药房");
    QCOMPARE(grid->model()->headerData(store, Qt::Horizontal).toString(), QString("药房"));
    QVERIFY(!grid->isColumnHidden(store));
    QVERIFY(grid->isColumnHidden(grid->queryModel()->record().indexOf("id")));
    QCOMPARE(totalsText(window.get()), EmptyLog);
    // deleting on an empty list only lists again; moving does nothing
    ModalDriver driver;
    // F5 on no rows and the four moves must open no message box, so unexpected stays empty.
    QTest::keyClick(window.get(), Qt::Key_F5);
    for (const char* button : {"btnFirst", "btnPrior", "btnNext", "btnLast"})
        QVERIFY(clickButton(window.get(), button));
    QCoreApplication::processEvents();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(totalsText(window.get()), EmptyLog);
}

void TstPriceRecordWindow::listSearchAndDelete()
{
    TestProgram program;
    // Three stock rows for the delete: one at the record's new price 1.0, one at another price,
    // and one at 1.0 in another store.
    const qint64 repriced = addStock(program.db, StoreSide::warehouse(), Amoxicillin, {{"零售价", 1.0}});
    const qint64 repricedAgain = addStock(program.db, StoreSide::warehouse(), Amoxicillin, {{"零售价", 1.5}, {"批号", "B2"}});
    const qint64 otherStore = addStock(program.db, StoreSide::warehouse(), Amoxicillin, {{"零售价", 1.0}, {"药库", "二号药库"}});
    // 调前 and 调后 are summed as stock × price: 10×0.8 + 4×2.0 + 2×1.0 = 18 and 10 + 6 + 2.5 = 18.5,
    // with 盈亏 2 − 2 + 0.5 = 0.5.
    addRecord(program.db, Amoxicillin, 10, 0.8, 1.0, "2026-03-15 10:00:00");
    addRecord(program.db, Vitamin, 4, 2.0, 1.5, "2026-03-15 11:00:00", "王五");
    addRecord(program.db, "复方100%_液\\10ml\\本地", 2, 1.0, 1.25, "2026-03-15 12:00:00");
    auto window = openRecords(program, "N033", 11);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("药库-查询调价记录"));
    auto* grid = control<RecordGrid>(window.get(), "dbgrdShow");
    auto* search = control<QLineEdit>(window.get(), "edtSearch");
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(totalsText(window.get()), QString("合计：记录【3】 数量【16.00】 调前【18.00】 调后【18.50】 盈亏【0.50】"));

    // every keystroke searches; % and _ match themselves
    // (the rows at once, their totals once typing pauses)
    typeInto(search, "维生");
    QCOMPARE(Grids::values(grid, "操作员"), QStringList{"王五"});
    QCOMPARE(totalsText(window.get()), QString("合计：正在计算……"));
    QTRY_COMPARE(totalsText(window.get()), QString("合计：记录【1】 数量【4.00】 调前【8.00】 调后【6.00】 盈亏【-2.00】"));
    // % and _ are taken literally, so only the name containing 100%_ matches: 2 units, from 2.00
    // to 2.50.
    typeInto(search, "%_");
    QCOMPARE(grid->rowCount(), 1);
    QTRY_COMPARE(totalsText(window.get()), QString("合计：记录【1】 数量【2.00】 调前【2.00】 调后【2.50】 盈亏【0.50】"));
    typeInto(search, "");
    QCOMPARE(grid->rowCount(), 3);

    // no current row: the delete asks for one
    typeInto(search, "阿莫");
    // With the current index cleared, F5 prompts for a row instead of deleting.
    grid->setCurrentIndex({});
    ModalDriver driver;
    driver.answer();
    QTest::keyClick(window.get(), Qt::Key_F5);
    QCOMPARE(driver.texts, QStringList{"请选择要进行【删除】操作的记录！"});
    QCOMPARE(driver.titles, QStringList{"系统提示"});

    // No: nothing changes, the list shows every record again and the search text stays
    QVERIFY(Grids::selectRow(grid, "名称", Amoxicillin));
    // On No, the count stays 3 and the price stays 1.0, while the grid is refilled with all three
    // rows and the search box keeps 阿莫.
    driver.answer(QMessageBox::No);
    QTest::keyClick(window.get(), Qt::Key_F5);
    QCOMPARE(driver.texts.last(),
             "确定删除【中心药库】中的【" + Amoxicillin + "】吗？删除后零售价将转回调前零售价，继续吗？");
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(search->text(), QString("阿莫"));
    QCOMPARE(count(program.db, "yk_tj"), 3);
    QCOMPARE(price(program.db, repriced), 1.0);

    // Yes: the record goes and the rows still at its new price in its store get the old one back
    QVERIFY(Grids::selectRow(grid, "名称", Amoxicillin));
    driver.answer(QMessageBox::Yes);
    QTest::keyClick(window.get(), Qt::Key_F5);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.titles.last(), QString("系统提示"));
    QCOMPARE(count(program.db, "yk_tj"), 2);
    // Only the 中心药库 row still at 1.0 goes back to 0.8. The 1.5 row and the 二号药库 row keep their
    // prices.
    QCOMPARE(price(program.db, repriced), 0.8);
    QCOMPARE(price(program.db, repricedAgain), 1.5);
    QCOMPARE(price(program.db, otherStore), 1.0);
    QCOMPARE(grid->rowCount(), 2);
    // The vitamin and compound records remain: 4 + 2 units, 8 + 2, 6 + 2.5 and −2 + 0.5.
    QCOMPARE(totalsText(window.get()), QString("合计：记录【2】 数量【6.00】 调前【10.00】 调后【8.50】 盈亏【-1.50】"));

    // 全部记录 lists everything and empties the search
    typeInto(search, "王五");
    QCOMPARE(grid->rowCount(), 1);
    // Unlike F3 in the document queries, this F3 empties the search box.
    QTest::keyClick(window.get(), Qt::Key_F3);
    QCOMPARE(grid->rowCount(), 2);
    QVERIFY(search->text().isEmpty());
}

void TstPriceRecordWindow::advancedQueryAndPrint()
{
    TestProgram program;
    program.logInAdministrator();
    program.ctx.folders.program = qEnvironmentVariable("YKYF_PROGRAM_DIR"); // the built report templates
    Fixtures::insertRow(program.db, "Public_User", {{"bh", "1001"}, {"mz", "王五"}});
    addRecord(program.db, Amoxicillin, 10, 0.8, 1.0, "2026-03-15 00:00:00");
    addRecord(program.db, Vitamin, 4, 2.0, 1.5, "2026-03-15 23:59:59", "王五");
    // The 分散片 name also contains 阿莫西林, but its time falls on the next midnight.
    addRecord(program.db, "阿莫西林分散片\\0.5g\\联邦", 3, 1.0, 1.2, "2026-03-16 00:00:00");
    auto window = openRecords(program, "N033", 11);
    QVERIFY(window);
    auto* grid = control<RecordGrid>(window.get(), "dbgrdShow");
    // AB matches nothing, so the list starts empty and Escape from the dialog must leave it that
    // way.
    typeInto(control<QLineEdit>(window.get(), "edtSearch"), "AB");
    QCOMPARE(grid->rowCount(), 0);

    // 返回 leaves the list as it was
    ModalDriver driver;
    driver.then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QVERIFY(clickButton(window.get(), "btnAdvQ"));
    QCOMPARE(grid->rowCount(), 0);

    QStringList seen;
    driver.then([&seen](QWidget* dialog) {
        seen << dialog->objectName() << dialog->windowTitle() << control<QCheckBox>(dialog, "chk2")->text();
        auto* stores = control<QComboBox>(dialog, "edt2");
        auto* operators = control<QComboBox>(dialog, "edt4");
        // The dialog offers one store with none chosen, and two operators.
        seen << QString::number(stores->count()) << QString::number(stores->currentIndex())
             << QString::number(operators->count());
        control<PeriodSelector>(dialog, "periodSelector")->setToday(QDate(2026, 3, 15));
        control<QCheckBox>(dialog, "chk5")->setChecked(true);
        // chk5 with the name text 阿莫西林 and the day 2026-03-15 leaves only the capsule at 00:00.
        // The vitamin fails on the name and 分散片 on the day.
        typeInto(control<QLineEdit>(dialog, "edt5"), "阿莫西林");
        QTest::keyClick(dialog, Qt::Key_F2);
    });
    QTest::keyClick(window.get(), Qt::Key_F2);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(seen, (QStringList{"TfrmYkTjGjCx", "药库-调价查询-高级查询", "按药库统计", "1", "-1", "2"}));
    QCOMPARE(Grids::values(grid, "名称"), QStringList{Amoxicillin});
    QCOMPARE(totalsText(window.get()), QString("合计：记录【1】 数量【10.00】 调前【8.00】 调后【10.00】 盈亏【2.00】"));

    // printing prints exactly the records listed, signed by the operator
    const QString pdf = QDir(program.dir()).filePath("records.pdf");
    QString printed;
    driver.then([&pdf, &printed](QWidget* toolbar) {
        printed = previewedText(toolbar, pdf);
        static_cast<QDialog*>(toolbar)->reject();
    });
    QTest::keyClick(window.get(), Qt::Key_F7);
    QVERIFY(driver.done());
    QCOMPARE(program.session.PrintKind, 11);
    // The print query equals the window's current list query, so the print covers exactly the
    // listed records.
    QCOMPARE(program.session.PrintSql, static_cast<PriceRecordWindow*>(window.get())->current().list);
    // 0.25g comes only from the capsule's name, and the other two names must not appear.
    QVERIFY2(printed.contains("制表人:管理员"), qPrintable(printed));
    QVERIFY(printed.contains("0.25g"));
    QVERIFY(!printed.contains("维生素"));
    QVERIFY(!printed.contains("分散片"));
}

QTEST_MAIN(TstPriceRecordWindow)
#include "tst_PriceRecordWindow.moc"
