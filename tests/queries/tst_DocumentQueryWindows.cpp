/*
 * Drives the document query windows through the main window's commands and checks their lists,
 * searches, totals, detail view, advanced query and printing against seeded rows. Each test builds
 * a TestProgram whose database is filled by fixtures and then triggers a command. A ModalDriver
 * runs the queued callbacks against each modal window as it opens, and callbacks queued inside a
 * callback handle the dialogs that window opens in turn. The callbacks gather titles and values
 * into lists that are compared once the command returns, and the driver is checked for unexpected
 * modals and for having run every callback. The last test builds each of the four query windows
 * directly and checks only their empty state and buttons.
 */
#include "core/CommandWindows.h"
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "printing/PrintToolsWindow.h"
#include "support/Fixtures.h"
#include "support/Grids.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/PeriodSelector.h"
#include "ui/RecordGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QtTest>

using namespace Fixtures;

namespace {

// Three warehouse issues stamped out of order, the middle one without lines; the first lowered a batch row
// that has a twin of the same name, number and dates, and one of its lines lowered a row that is gone since.
void addWarehouseIssues(Database& db)
{
    // One drug name is used for all three batch rows and every line, so a line can be tied to the
    // batch it lowered only through 库存ID, not by name.
    const QString name = "阿莫西林胶囊\\0.25g*24\\华北制药";
    addStock(db, StoreSide::warehouse(), name, {{"结存", 40}});
    // Only this row's id is kept. The row with 40 is the twin the detail must not show, and 40 +
    // 12 = 52 is the stock sum checked at the end, once the B009 row is deleted.
    const qint64 lowered = addStock(db, StoreSide::warehouse(), name, {{"结存", 12}});
    const qint64 gone = addStock(db, StoreSide::warehouse(), name, {{"批号", "B009"}});
    const QList<QVariantMap> headers{
        {{"单据号", "20260105-10001"}, {"领货单位", "门诊药房"}, {"时间", "2026-01-05 09:00:00"}, {"经办人", "李四"}},
        {{"单据号", "20260101-10001"}, {"领货单位", "住院药房"}, {"时间", "2026-01-01 09:00:00"}, {"经办人", "张三"}},
        {{"单据号", "20260109-10001"}, {"领货单位", "门诊药房"}, {"时间", "2026-01-09 09:00:00"}, {"经办人", "张三"}},
    };
    // Each header map is taken by value, so the store and operator are added to a copy. The insert
    // order 105, 101, 109 is the stored order a cleared search returns.
    for (QVariantMap h : headers) {
        h.insert("药库", "中心药库");
        h.insert("操作员", "管理员");
        insertRow(db, "yk_ck", h);
    }
    // Every line carries the same prices, so the totals are quantity times price: 35 units give
    // 17.50, 15.75 and 28.00.
    auto line = [&db, &name](const QString& number, double quantity, qint64 batch, const QString& batchNo) {
        insertRow(db, "yk_ckyp", {{"单据号", number}, {"名称", name}, {"数量", quantity}, {"批发价", 0.5},
                                  {"实进价", 0.45}, {"零售价", 0.8}, {"批号", batchNo}, {"生产期", "2025-01-01"},
                                  {"有效期", "2097-01-01"}, {"类型", "西药"}, {"单位", "粒"}, {"库存ID", batch}});
    };
    line("20260105-10001", 10, lowered, "B001");
    line("20260105-10001", 5, gone, "B009");
    line("20260109-10001", 20, lowered, "B001");
    // The row is deleted after its line is written, so that line's 库存ID points at no row and its
    // stock shows empty in the detail.
    db.exec({"delete from yk_kcsub where id = ?", {gone}});
}

// Collects the header text of each column that is not hidden, in model column order, so the checks
// match what a user sees.
QStringList headerTitles(RecordGrid* grid)
{
    QStringList titles;
    for (int i = 0; i < grid->model()->columnCount(); ++i) {
        if (!grid->isColumnHidden(i))
            titles << grid->model()->headerData(i, Qt::Horizontal).toString();
    }
    return titles;
}

// Returns the text of the QLabel with this object name inside the window; used for the totals and
// document number labels.
QString text(QWidget* window, const QString& label)
{
    return control<QLabel>(window, label)->text();
}

} // namespace

class TstDocumentQueryWindows : public QObject
{
    Q_OBJECT
private slots:
    void stockOutQueryListsSearchesShowsDetailAndPrints();
    void advancedQueryReplacesTheListAndTotals();
    void commandsOpenTheFourQueries();
};

void TstDocumentQueryWindows::stockOutQueryListsSearchesShowsDetailAndPrints()
{
    TestProgram p;
    p.logInAdministrator();
    addWarehouseIssues(p.db);
    // MainWindow gets every registered command window, so triggering N043 at the end opens the
    // warehouse issue query as a modal that the driver catches.
    MainWindow main(p.ctx, allCommandWindows());
    ModalDriver driver;
    QStringList seen;
    // Runs inside the modal query window. Everything checked here happens before Escape closes it
    // and the trigger returns.
    driver.then([&](QWidget* window) {
        seen << window->objectName() << window->windowTitle();
        auto* grid = control<RecordGrid>(window, "dbgrdShow");
        auto* search = control<QLineEdit>(window, "edtSearch");
        QCOMPARE(headerTitles(grid), (QStringList{"单据号", "领货单位", "药库", "经办人", "时间", "操作员"}));
        // newest first on opening; the document without lines is listed, not counted
        QCOMPARE(Grids::values(grid, "单据号"), (QStringList{"20260109-10001", "20260105-10001", "20260101-10001"}));
        // Two documents are counted out of three listed because 20260101 has no lines; 35 = 10 + 5
        // + 20 units at 0.5, 0.45 and 0.8.
        const QString all = "合计：单据[2] 数量[35.00] 批发价[17.50] 实进价[15.75] 零售价[28.00]";
        QCOMPARE(text(window, "lblCount"), all);

        // every keystroke searches; a cleared box lists the documents as stored. The rows show at once, their
        // totals once typing pauses
        typeInto(search, "张");
        // Only 张三's documents remain, 101 then 109, in stored order rather than newest first. 101
        // has no lines, so the totals count one document of 20 units.
        QCOMPARE(Grids::values(grid, "单据号"), (QStringList{"20260101-10001", "20260109-10001"}));
        QCOMPARE(text(window, "lblCount"), QString("合计：正在计算……"));
        QTRY_COMPARE(text(window, "lblCount"), QString("合计：单据[1] 数量[20.00] 批发价[10.00] 实进价[9.00] 零售价[16.00]"));
        typeInto(search, "");
        QCOMPARE(Grids::values(grid, "单据号"), (QStringList{"20260105-10001", "20260101-10001", "20260109-10001"}));
        QTRY_COMPARE(text(window, "lblCount"), all);
        // % is matched as itself, so no document matches and the totals drop to zero.
        typeInto(search, "%");
        QCOMPARE(grid->rowCount(), 0);
        QTRY_COMPARE(text(window, "lblCount"), QString("合计：单据[0] 数量[0.00] 批发价[0.00] 实进价[0.00] 零售价[0.00]"));
        // an empty list: nothing to show, nothing to print
        QTest::keyClick(window, Qt::Key_F4);
        // Neither F4 nor the double-click may open anything on an empty list. The one answer
        // queued next is used up by the print button's message, which is checked after the run.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton);
        driver.answer();
        clickButton(window, "btnPrintDj");
        // F3 lists everything newest first again and keeps the search text
        QTest::keyClick(window, Qt::Key_F3);
        // F3 reloads even with text in the box, and its totals appear at once, without the pending
        // text.
        QCOMPARE(search->text(), QString("%"));
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(text(window, "lblCount"), all);
        // row movement stops at either end
        QList<int> rows;
        // Starting from row 0 after F3: last gives 2, next stays at 2, prior 1, first 0, prior
        // stays at 0, next 1.
        for (const char* button : {"btnLast", "btnNext", "btnPrior", "btnFirst", "btnPrior", "btnNext"}) {
            clickButton(window, button);
            rows << grid->currentRowIndex();
        }
        QCOMPARE(rows, (QList<int>{2, 2, 1, 0, 0, 1}));

        // the detail of the second document: each line once, the vanished batch with an empty stock
        driver.then([&](QWidget* detail) {
            seen << detail->objectName() << detail->windowTitle() << text(detail, "lblDjh") << text(detail, "lblCount");
            auto* lines = control<RecordGrid>(detail, "dbgrd1");
            QCOMPARE(headerTitles(lines), (QStringList{"单据号", "名称", "当前库存", "数量", "单位", "批发价", "实进价",
                                                       "零售价", "批号", "生产期", "有效期", "类型"}));
            // Two lines in order with no duplicate from the twin batch row. The lowered row's 12
            // shows, the twin's 40 does not, and the deleted batch shows an empty stock.
            QCOMPARE(Grids::values(lines, "批号"), (QStringList{"B001", "B009"}));
            QCOMPARE(Grids::values(lines, "结存"), (QStringList{"12", ""}));
            static_cast<QDialog*>(detail)->reject();
        });
        // Opening the detail also stores the chosen document number in the session.
        QVERIFY(Grids::doubleClickRow(grid, "单据号", "20260105-10001"));
        QCOMPARE(p.session.CurrentDocNo, QString("20260105-10001"));

        // the list prints exactly what is listed; the document printed next is the selected one
        typeInto(search, "门诊");
        // The search 门诊 leaves 105 and 109. Selecting 109 decides which document the
        // single-document print uses.
        QVERIFY(Grids::selectRow(grid, "单据号", "20260109-10001"));
        QStringList printed;
        driver.then([&](QWidget* toolbar) {
            auto* tools = static_cast<PrintToolsWindow*>(toolbar);
            // The list print uses kind 120 and holds one line-dataset row per listed document, 2
            // here.
            printed << QString::number(p.session.PrintKind) << QString::number(tools->data().lines.rows.size());
            tools->reject();
        });
        QTest::mouseClick(control<QPushButton>(window, "btnPrintC"), Qt::LeftButton);
        driver.then([&](QWidget* toolbar) {
            auto* tools = static_cast<PrintToolsWindow*>(toolbar);
            const ReportDataset& header = tools->data().header;
            // The document print uses kind 12, with the header of the selected 109 and its one
            // line.
            printed << QString::number(p.session.PrintKind)
                    << header.rows.value(0).value(header.fieldIndex("单据号")).toString()
                    << QString::number(tools->data().lines.rows.size());
            tools->reject();
        });
        QTest::mouseClick(control<QPushButton>(window, "btnPrintDj"), Qt::LeftButton);
        QCOMPARE(printed, (QStringList{"120", "2", "12", "20260109-10001", "1"}));
        QTest::keyClick(window, Qt::Key_Escape);
    });
    main.commandAction("N043")->trigger();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    // The only message shown during the whole run is the refusal to print the empty list.
    QCOMPARE(driver.texts, QStringList{"没有记录不能打印！"});
    QCOMPARE(seen, (QStringList{"TfrmYkCkCx", "药库-出库单查询(双击表格查看清单)", "TfrmYkCkCxS", "当前单据详细药品记录",
                                "20260105-10001", "合计：记录[2] 数量[15.00] 批发价[7.50] 实进价[6.75] 零售价[12.00]"}));
    // nothing here writes
    QCOMPARE(count(p.db, "yk_ck"), 3);
    QCOMPARE(count(p.db, "yk_ckyp"), 3);
    QCOMPARE(p.db.value({"select sum(结存) from yk_kcsub", {}}).toDouble(), 52.0);
}

void TstDocumentQueryWindows::advancedQueryReplacesTheListAndTotals()
{
    TestProgram p;
    p.logInAdministrator();
    // The supplier name has a trailing space. The picker row is matched with the space, but the
    // field is expected to hold 国药控股 without it.
    insertRow(p.db, "jb_jhs", {{"jhs", "国药控股 "}, {"py", "GYKG"}, {"wb", "LAR"}});
    insertRow(p.db, "jb_jhs", {{"jhs", "九州通"}, {"py", "JZT"}, {"wb", "VYC"}});
    insertRow(p.db, "jb_cgry", {{"mc", "张三"}, {"py", "ZS"}, {"wb", "XD"}});
    insertRow(p.db, "jb_cgry", {{"mc", "李四"}, {"py", "LS"}, {"wb", "SL"}});
    // Each document has one line of 2 units at 1, 1 and 1.5, so every counted document adds 2, 2,
    // 2 and 3 to the totals.
    auto header = [&p](const QString& number, const QString& supplier, const QString& handler, const QString& time) {
        insertRow(p.db, "yf_rk", {{"单据号", number}, {"供货单位", supplier}, {"药房", "门诊药房"}, {"经办人", handler},
                                  {"时间", time}, {"操作员", "管理员"}, {"供货单号", "FH"}});
        insertRow(p.db, "yf_rkyp", {{"单据号", number}, {"名称", "X"}, {"数量", 2}, {"批发价", 1}, {"实进价", 1},
                                    {"零售价", 1.5}});
    };
    // The times straddle 2009-04-15: A at its first second, C at its last, D at the next midnight.
    // B differs in handler and C in supplier.
    header("A", "国药控股", "张三", "2009-04-15 00:00:00");
    header("B", "国药控股", "李四", "2009-04-15 10:00:00");
    header("C", "九州通", "张三", "2009-04-15 23:59:59");
    header("D", "国药控股", "张三", "2009-04-16 00:00:00");

    MainWindow main(p.ctx, allCommandWindows());
    ModalDriver driver;
    QStringList seen;
    driver.then([&](QWidget* window) {
        auto* grid = control<RecordGrid>(window, "dbgrdShow");
        QCOMPARE(headerTitles(grid), (QStringList{"单据号", "供货单位", "供货单号", "药房", "经办人", "时间", "操作员"}));
        QCOMPARE(Grids::values(grid, "单据号"), (QStringList{"A", "B", "C", "D"}));
        driver.then([&](QWidget* dialog) {
            seen << dialog->objectName() << dialog->windowTitle() << control<QCheckBox>(dialog, "chk1")->text()
                 << control<QCheckBox>(dialog, "chk2")->text();
            auto* stores = control<QComboBox>(dialog, "edt2");
            // No store is chosen when the dialog opens, and its list holds the stores in the order
            // checked in seen.
            QCOMPARE(stores->currentIndex(), -1);
            QStringList storeNames;
            for (int i = 0; i < stores->count(); ++i)
                storeNames << stores->itemText(i);
            seen << storeNames.join(',') << control<QComboBox>(dialog, "edt4")->itemText(0);
            // Fixes the period's idea of today, so the default day is 2009-04-15 whatever the
            // clock says.
            control<PeriodSelector>(dialog, "periodSelector")->setToday(QDate(2009, 4, 15));
            // the pickers fill the fields and leave the boxes as they are
            driver.then([&](QWidget* picker) {
                seen << picker->objectName() << picker->windowTitle();
                QVERIFY(Grids::doubleClickRow(control<RecordGrid>(picker, "dbgrd1"), "jhs", "国药控股 "));
            });
            clickButton(dialog, "btnGHDW");
            driver.then([&](QWidget* picker) {
                seen << picker->windowTitle();
                QVERIFY(Grids::doubleClickRow(control<RecordGrid>(picker, "dbgrd1"), "mc", "张三"));
            });
            clickButton(dialog, "btnJbr");
            // The pickers filled the supplier without its trailing space and the handler, and chk1
            // is still unticked until it is set below.
            seen << control<QLineEdit>(dialog, "edt1")->text() << control<QLineEdit>(dialog, "edt3")->text();
            QVERIFY(!control<QCheckBox>(dialog, "chk1")->isChecked());
            control<QCheckBox>(dialog, "chk1")->setChecked(true);
            control<QCheckBox>(dialog, "chk3")->setChecked(true);
            QTest::keyClick(dialog, Qt::Key_F2);
        });
        QTest::keyClick(window, Qt::Key_F2);
        // With chk1 and chk3 ticked and today's period, only A is left: B has another handler, C
        // another supplier and D another day.
        QCOMPARE(Grids::values(grid, "单据号"), QStringList{"A"});
        QCOMPARE(text(window, "lblCount"), QString("合计：单据[1] 数量[2.00] 批发价[2.00] 实进价[2.00] 零售价[3.00]"));

        // 返回 leaves the list and totals alone
        driver.then([&](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        clickButton(window, "btnAdvQ");
        QCOMPARE(Grids::values(grid, "单据号"), QStringList{"A"});

        // the whole of the day, no box ticked: midnight belongs to it, the next midnight does not
        driver.then([&](QWidget* dialog) {
            control<PeriodSelector>(dialog, "periodSelector")->setToday(QDate(2009, 4, 15));
            clickButton(dialog, "btnGDYP");
        });
        clickButton(window, "btnAdvQ");
        // A at 00:00:00 and C at 23:59:59 are in, while D at the next midnight is out: 3
        // documents, 6 units, 6, 6 and 9.
        QCOMPARE(Grids::values(grid, "单据号"), (QStringList{"A", "B", "C"}));
        QCOMPARE(text(window, "lblCount"), QString("合计：单据[3] 数量[6.00] 批发价[6.00] 实进价[6.00] 零售价[9.00]"));
        // 统计上月 chosen from the common periods on 3 May: all of April
        driver.then([&](QWidget* dialog) {
            control<PeriodSelector>(dialog, "periodSelector")->setToday(QDate(2009, 5, 3));
            auto* presets = control<QComboBox>(dialog, "cbbSD");
            presets->setFocus();
            // Two Down presses in the preset list reach 统计上月. On 3 May this sets 1 to 30 April, so
            // all four documents are listed.
            QTest::keyClick(presets, Qt::Key_Down);
            QTest::keyClick(presets, Qt::Key_Down);
            seen << presets->currentText() << control<QDateTimeEdit>(dialog, "dtp1")->date().toString(Qt::ISODate)
                 << control<QDateTimeEdit>(dialog, "dtp3")->date().toString(Qt::ISODate);
            QTest::keyClick(dialog, Qt::Key_F2);
        });
        clickButton(window, "btnAdvQ");
        QCOMPARE(Grids::values(grid, "单据号"), (QStringList{"A", "B", "C", "D"}));
        // Goes back to the single day, so the list printed next holds A, B and C.
        driver.then([&](QWidget* dialog) {
            control<PeriodSelector>(dialog, "periodSelector")->setToday(QDate(2009, 4, 15));
            clickButton(dialog, "btnGDYP");
        });
        clickButton(window, "btnAdvQ");
        // printing the list prints the advanced query's documents
        driver.then([&](QWidget* toolbar) {
            seen << QString::number(static_cast<PrintToolsWindow*>(toolbar)->data().lines.rows.size());
            static_cast<QDialog*>(toolbar)->reject();
        });
        // F7 prints the list, and its dataset holds one row per listed document, 3 here.
        QTest::keyClick(window, Qt::Key_F7);

        // typing searches all documents of the store again
        typeInto(control<QLineEdit>(window, "edtSearch"), "国药");
        // Typing drops the advanced result and searches every document, so D comes back while C,
        // from 九州通, stays out.
        QCOMPARE(Grids::values(grid, "单据号"), (QStringList{"A", "B", "D"}));
        QTest::keyClick(window, Qt::Key_Escape);
    });
    main.commandAction("N015")->trigger();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    QCOMPARE(seen, (QStringList{"TfrmYfGjCx", "药房-入库查询-高级查询", "按供货单位统计", "按药房统计",
                                "门诊药房,住院药房", "管理员", "TfrmYKRKSS", "供货单位选择-双击表格内容进行选择",
                                "经办人选择-双击表格内容进行选择", "国药控股", "张三", "统计上月", "2009-04-01", "2009-04-30", "3"}));
    // Print kind 220 is left in the session by the list print.
    QCOMPARE(p.session.PrintKind, 220);
}

void TstDocumentQueryWindows::commandsOpenTheFourQueries()
{
    TestProgram p;
    const CommandWindows windows = allCommandWindows();
    // Each command must be registered and must build a window with this object name.
    for (const auto& [command, name] : {std::pair{"N013", "TfrmYkRkCx"}, {"N015", "TfrmYfRkCx"},
                                        {"N043", "TfrmYkCkCx"}, {"N045", "TfrmYfCkCx"}}) {
        QVERIFY2(windows.contains(command), command);
        // The factory is called with no parent, and the unique_ptr deletes each window at the end
        // of its loop pass.
        std::unique_ptr<QDialog> window(windows.find(command)(p.ctx, nullptr));
        QCOMPARE(window->objectName(), QString(name));
        // With no login and an empty database, the totals show zeros in the document-query format.
        QCOMPARE(text(window.get(), "lblCount"), QString("合计：单据[0] 数量[0.00] 批发价[0.00] 实进价[0.00] 零售价[0.00]"));
        for (const char* button : {"btnAdvQ", "btnAllQ", "btnGDYP", "btnPrintDj", "btnPrintC", "btnBack", "btnFirst",
                                   "btnPrior", "btnNext", "btnLast"})
            QVERIFY2(control<QPushButton>(window.get(), button), button);
    }
}

QTEST_MAIN(TstDocumentQueryWindows)
#include "tst_DocumentQueryWindows.moc"
