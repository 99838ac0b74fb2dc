/*
 * Drives StockOutWindow, the warehouse and pharmacy stock-out window, through its keys and mouse.
 * F2 opens the header dialog, typing in the search box and pressing Enter twice picks a batch, F9
 * adds the line, F3 saves, Delete removes and F7 prints. ModalDriver takes the modal windows in
 * turn: `then` queues a handler for the next modal window and `answer` queues a reply to the next
 * message box, while the driver records the texts, titles and anything it did not expect. Before
 * each test, init builds a fresh program with the administrator logged in, two handlers, a ward
 * unit and the catalogue drug with factor 12. session.PrintKind selects the kind of document: 7
 * and 8 for warehouse issue and loss, 20 and 21 for pharmacy issue and loss.
 */
#include "core/CommandWindows.h"
#include "masterdata/FirstRunContent.h"
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "documents/DocumentNumber.h"
#include "documents/PartyPickList.h"
#include "documents/PriceAdjustmentWindow.h"
#include "documents/StockInWindow.h"
#include "documents/StockOut.h"
#include "documents/StockOutWindow.h"
#include "printing/ReportData.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/RecordGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Fixtures;

namespace {

const QString Amoxicillin = "阿莫西林胶囊\\0.25g*24\\华北制药";

QLineEdit* edit(QWidget* w, const QString& name)
{
    return control<QLineEdit>(w, name);
}

// The window numbers its documents by the real current date, so the expected numbers are built
// from it too.
QString todayNumber(int sequence)
{
    return DocumentNumber::datePart(QDate::currentDate()) + '-' + QString::number(sequence);
}

// A null combo box gives an empty list instead of crashing.
QStringList items(QComboBox* list)
{
    QStringList texts;
    for (int i = 0; list && i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

double stockOf(Database& db, StoreSide side, qint64 id)
{
    return db.value({QStringLiteral("select 结存 from %1 where id = ?").arg(side.table("kcsub")), {id}}).toDouble();
}

// Types a code into the search box and picks the first batch row with Enter, Enter.
void pickBatch(QWidget* window, const QString& code)
{
    // Key clicks need the window active. The result grid must show the six columns. The first
    // Enter moves focus into the grid, and the second picks its current row and closes the grid.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* search = edit(window, "edtSearch");
    typeInto(search, code);
    auto* results = control<QTableView>(window, "dbgrdShow");
    QVERIFY(results->isVisible());
    QStringList titles;
    for (int c = 0; c < 6; ++c)
        titles << results->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"药品编号", "药品名称", "批号", "生产期", "有效期", "结存"}));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), results);
    QTest::keyClick(results, Qt::Key_Return);
    QVERIFY(!results->isVisible());
}

// Opens the document: F2, then the header dialog (checked by `check`, changed by `choose`) confirmed with F2.
void startDocument(QWidget* window, ModalDriver& driver, std::function<void(QWidget*)> check = {})
{
    // The handler is queued before F2, because F2 opens the header dialog modally and returns only
    // after the handler confirms it with F2. `check` runs on the open dialog first.
    driver.then([check](QWidget* dialog) {
        if (check)
            check(dialog);
        QTest::keyClick(dialog, Qt::Key_F2);
    });
    QTest::keyClick(window, Qt::Key_F2);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
}

// What the main window does before it shows the window for a loss write-off.
void presetLoss(QWidget* window, const QString& caption)
{
    // mainWindowOpensTheLossWriteOff checks that the main window sets exactly these two captions.
    window->setWindowTitle(caption);
    window->findChild<QLabel*>("lbl2")->setText("[报损专用]");
}

} // namespace

class TstStockOutWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void warehouseIssueToPharmacyFromOpeningToPrint();
    void lossWriteOffTakesTheWholeStockAndMovesNothing();
    void earliestUsableBatchIsOfferedFirst();
    void expiredBatchIsIssuedOnlyWhenConfirmed_data();
    void expiredBatchIsIssuedOnlyWhenConfirmed();
    void pharmacyHeaderRefusesTheStoreAsReceiver();
    void stockTakenMeanwhileKeepsTheDocumentOpen();
    void idleKeysSayWhatIsMissing();
    void pickListsOfTheStockOutHeader_data();
    void pickListsOfTheStockOutHeader();
    void commandsOpenTheStockOutWindows();
    void mainWindowOpensTheLossWriteOff();
    void purchaseIssueLossAndRepricing();

private:
    std::unique_ptr<TestProgram> m_program;
};

void TstStockOutWindow::init()
{
    // A new program per test, so stock and documents never carry over between tests.
    m_program = std::make_unique<TestProgram>();
    m_program->logInAdministrator();
    Database& db = m_program->db;
    insertRow(db, "jb_cgry", {{"mc", "张三"}, {"py", "ZS"}, {"wb", "XD"}});
    insertRow(db, "jb_cgry", {{"mc", "李四"}, {"py", "LS"}, {"wb", "SL"}});
    insertRow(db, "jb_ykf", {{"mc", "外科病房"}, {"py", "WKBF"}, {"wb", "QTU"}, {"lb", "科室"}});
    addDrug(db, {{"换算系数", 12}});
}

void TstStockOutWindow::warehouseIssueToPharmacyFromOpeningToPrint()
{
    TestProgram& p = *m_program;
    const qint64 row = addStock(p.db, StoreSide::warehouse(), Amoxicillin, {{"结存", 50}, {"零售价", 0.8}});
    // PrintKind 7 is a warehouse issue; it must still be 7 after printing.
    p.session.PrintKind = 7;
    StockOutWindow window(p.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.objectName(), QString("TfrmYkCk"));
    QCOMPARE(window.windowTitle(), QString("药库：药品出库"));
    QCOMPARE(control<QPushButton>(&window, "btnAdd")->text(), QString("开始出库 F2"));
    QCOMPARE(control<QLabel>(&window, "lbl2")->text(), QString("领货单位："));
    QCOMPARE(control<QLabel>(&window, "lbl7")->text(), QString("[出库数量]"));
    QCOMPARE(control<QLabel>(&window, "lblEdit11")->text(), QString("[零售价]"));
    QCOMPARE(control<QCheckBox>(&window, "chk1")->text(), QString("散量出库"));
    QVERIFY(control<QCheckBox>(&window, "chk1")->isEnabled()); // the tick boxes stay enabled when idle
    // The retail price field shows four decimals even before any batch is picked.
    QCOMPARE(edit(&window, "Edit11")->text(), QString("0.0000"));
    QVERIFY(!edit(&window, "edt19")->isVisible());

    ModalDriver driver;
    startDocument(&window, driver, [](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QString("TfrmYkCkS"));
        QCOMPARE(dialog->windowTitle(), QString("请选择领货单位、出库药库、领货人员"));
        // Only pharmacy-kind units are offered as receivers; the ward unit seeded in init is not.
        // The handler list starts on the first handler.
        QCOMPARE(items(control<QComboBox>(dialog, "cbbGHDW")), (QStringList{"门诊药房", "住院药房"}));
        QCOMPARE(items(control<QComboBox>(dialog, "cbbYK")), QStringList{"中心药库"});
        QCOMPARE(control<QComboBox>(dialog, "cbbRY")->currentText(), QString("张三"));
        QCOMPARE(control<QLabel>(dialog, "lblGHDW")->text(), QString("领货单位："));
        QCOMPARE(control<QLabel>(dialog, "lblYK")->text(), QString("药        库："));
        QCOMPARE(control<QLabel>(dialog, "lblRY")->text(), QString("领货人员："));
        QVERIFY(control<QPushButton>(dialog, "btnGHDW")->isEnabled());
        QVERIFY(!control<QLineEdit>(dialog, "edtDJH")->isVisible());
    });
    // Confirming the header copies the number, receiver, store and handler into the window.
    QCOMPARE(edit(&window, "edt1")->text(), todayNumber(10001));
    QCOMPARE(edit(&window, "edt2")->text(), QString("门诊药房"));
    QCOMPARE(edit(&window, "edt3")->text(), QString("中心药库"));
    QCOMPARE(edit(&window, "edt4")->text(), QString("张三"));
    // only the search box and the ticked row's quantity are open for typing
    QVERIFY(edit(&window, "edtSearch")->isEnabled());
    QVERIFY(edit(&window, "edt7")->isEnabled());
    for (const char* name : {"edt9", "edt10", "Edit11", "edt11", "edt13", "edt14", "edt18"})
        QVERIFY2(!edit(&window, name)->isEnabled(), name);
    QVERIFY(!control<QDateTimeEdit>(&window, "dtp1")->isEnabled());

    // a loose line of 20
    pickBatch(&window, "amx");
    QCOMPARE(edit(&window, "edtSearch")->text(), Amoxicillin);
    QCOMPARE(edit(&window, "edt5")->text(), QString("50"));
    QCOMPARE(edit(&window, "edt6")->text(), QString("粒"));
    QCOMPARE(edit(&window, "edt9")->text(), QString("0.5000"));
    QCOMPARE(edit(&window, "edt10")->text(), QString("0.4500"));
    QCOMPARE(edit(&window, "Edit11")->text(), QString("0.8000"));
    QCOMPARE(edit(&window, "edt13")->text(), QString("0.5000"));
    QCOMPARE(edit(&window, "edt15")->text(), QString("12"));
    QCOMPARE(edit(&window, "edt17")->text(), QString("盒"));
    QCOMPARE(edit(&window, "edt18")->text(), QString("B001"));
    QCOMPARE(control<QDateTimeEdit>(&window, "dtp2")->date(), QDate(2097, 1, 1));
    QCOMPARE(QApplication::focusWidget(), edit(&window, "edt7"));
    QTest::keyClicks(edit(&window, "edt7"), "20");
    QCOMPARE(edit(&window, "edt7")->text(), QString("20"));
    // Enter in the quantity moves focus to the add button, and Enter there adds the line; the
    // fields then reset.
    QTest::keyClick(edit(&window, "edt7"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>(&window, "btnAddOn"));
    QTest::keyClick(control<QPushButton>(&window, "btnAddOn"), Qt::Key_Return);
    auto* lines = control<QTableView>(&window, "dbgrd1");
    QCOMPARE(lines->model()->rowCount(), 1);
    QCOMPARE(edit(&window, "edt5")->text(), QString("0"));
    QCOMPARE(edit(&window, "Edit11")->text(), QString("0.0000"));

    // whole packages: 3 × 12 = 36 with 20 already taken from the row's 50 is too much; 2 × 12 fits
    QTest::mouseClick(control<QCheckBox>(&window, "chk2"), Qt::LeftButton);
    QVERIFY(!control<QCheckBox>(&window, "chk1")->isChecked());
    QVERIFY(!edit(&window, "edt7")->isEnabled());
    QVERIFY(edit(&window, "edt11")->isEnabled());
    QVERIFY(!edit(&window, "edt13")->isEnabled());
    pickBatch(&window, "AMX");
    QCOMPARE(QApplication::focusWidget(), edit(&window, "edt11"));
    typeInto(edit(&window, "edt11"), "3");
    // Queues a reply for the refusal. Three packages are 36, but the row's 50 less the pending 20
    // leaves 30.
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F9);
    QCOMPARE(driver.texts, QStringList{"出库数量大于当前库存，请修改出库数量!"});
    QCOMPARE(window.focusWidget(), edit(&window, "edt11"));
    QCOMPARE(lines->model()->rowCount(), 1);
    // 2 × 12 = 24 fits into 30, and the grid shows the line as 24 units.
    typeInto(edit(&window, "edt11"), "2");
    QVERIFY(clickButton(&window, "btnAddOn"));
    QCOMPARE(lines->model()->rowCount(), 2);
    QCOMPARE(lines->model()->index(1, 1).data().toString(), QString("24"));

    driver.answer();
    // After saving, the window records the document number in the session, clears its lines and
    // enables starting a new document.
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts.last(), QString("数据存储成功！"));
    QCOMPARE(p.session.CurrentDocNo, todayNumber(10001));
    QCOMPARE(lines->model()->rowCount(), 0);
    QVERIFY(control<QPushButton>(&window, "btnAdd")->isEnabled());

    // 50 − 20 − 24 = 6.
    QCOMPARE(stockOf(p.db, StoreSide::warehouse(), row), 6.0);
    const auto stored = p.db.records({"select 数量, 批发价, 实进价, 零售价, 库存ID from yk_ckyp where 单据号 = ?"
                                      " order by rowid", {todayNumber(10001)}});
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[1].value("数量").toDouble(), 24.0);
    QCOMPARE(stored[1].value("批发价").toDouble(), 0.5); // the row's loose prices
    QCOMPARE(stored[1].value("零售价").toDouble(), 0.8);
    QCOMPARE(stored[1].value("库存ID").toLongLong(), row);
    QCOMPARE(count(p.db, "yk_ck", "领货单位 = '门诊药房' and 药库 = '中心药库' and 经办人 = '张三' and 操作员 = '管理员'"),
             1);
    // Both lines come from one batch at one price, so the pharmacy gets a single row of 20 + 24 =
    // 44.
    QCOMPARE(count(p.db, "yf_kcsub", "药房 = '门诊药房' and 名称 = ? and 结存 = 44 and 零售价 = 0.8", {Amoxicillin}),
             1);

    // F7 opens the print toolbar as a modal dialog; rejecting it prints nothing.
    driver.then([](QWidget* toolbar) {
        QCOMPARE(toolbar->objectName(), QString("TfrmPrintTools"));
        static_cast<QDialog*>(toolbar)->reject();
    });
    QTest::keyClick(&window, Qt::Key_F7);
    QVERIFY(driver.done());
    QCOMPARE(p.session.PrintKind, 7);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
}

void TstStockOutWindow::lossWriteOffTakesTheWholeStockAndMovesNothing()
{
    TestProgram& p = *m_program;
    const qint64 row = addStock(p.db, StoreSide::warehouse(), Amoxicillin, {{"结存", 50}});
    p.session.PrintKind = 8;
    StockOutWindow window(p.ctx, StoreSide::warehouse());
    presetLoss(&window, "药库：报损出库");
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalDriver driver;
    startDocument(&window, driver, [](QWidget* dialog) {
        // For a loss the receiver is fixed: only 报损专用 is offered, its pick button is disabled, and
        // the labels switch to their bracketed loss forms.
        QCOMPARE(items(control<QComboBox>(dialog, "cbbGHDW")), QStringList{"报损专用"});
        QVERIFY(!control<QPushButton>(dialog, "btnGHDW")->isEnabled());
        QCOMPARE(control<QLabel>(dialog, "lblGHDW")->text(), QString("[报损专用]"));
        QCOMPARE(control<QLabel>(dialog, "lblYK")->text(), QString("[药    库]"));
        QCOMPARE(control<QLabel>(dialog, "lblRY")->text(), QString("[报损人员]"));
    });
    QCOMPARE(window.windowTitle(), QString("药库：报损出库"));
    QCOMPARE(control<QLabel>(&window, "lbl2")->text(), QString("[报损专用]"));
    QCOMPARE(edit(&window, "edt2")->text(), QString("报损专用"));

    pickBatch(&window, "amx");
    // 50.5 is more than the 50 in stock. After the refusal the quantity is selected for retyping.
    typeInto(edit(&window, "edt7"), "50.5");
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F9);
    QCOMPARE(driver.texts, QStringList{"出库数量大于当前库存，请修改出库数量!"});
    QCOMPARE(edit(&window, "edt7")->selectedText(), QString("50.5"));
    typeInto(edit(&window, "edt7"), "50"); // exactly the stock
    QTest::keyClick(&window, Qt::Key_F9);
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts.last(), QString("数据存储成功！"));
    // The write-off empties the row and creates no pharmacy row.
    QCOMPARE(stockOf(p.db, StoreSide::warehouse(), row), 0.0);
    QCOMPARE(count(p.db, "yf_kcsub"), 0);
    QCOMPARE(count(p.db, "yk_ck", "领货单位 = '报损专用'"), 1);
    // the print toolbar finds the written-off document under the loss kind
    ReportData printed;
    QString error;
    QVERIFY2(printed.load(p.db, p.session, &error), qPrintable(error));
    QCOMPARE(printed.header.rows.size(), 1);
    QCOMPARE(printed.header.rows[0].value(printed.header.fieldIndex("领货单位")).toString(), QString("报损专用"));
    QCOMPARE(printed.lines.rows.size(), 1);
    QCOMPARE(printed.lines.rows[0].value(printed.lines.fieldIndex("数量")).toDouble(), 50.0);

    // the emptied row is no longer offered
    startDocument(&window, driver);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    typeInto(edit(&window, "edtSearch"), "amx");
    QVERIFY(!control<QTableView>(&window, "dbgrdShow")->isVisible());
    QVERIFY(!control<QPushButton>(&window, "btnAddOn")->isEnabled());
}

// Three batches of one drug in the pharmacy: one expired yesterday, one expiring in a month, one in a year.
struct ExpiryBatches
{
    qint64 late, expired, soon;
};

// Dates are relative to the real day because the window checks expiry against it. The batches are
// inserted late, expired, soon, so any other order in the list comes from the search.
static ExpiryBatches addExpiryBatches(Database& db)
{
    const QDate today = QDate::currentDate();
    const auto day = [&today](int days) { return today.addDays(days).toString("yyyy-MM-dd"); };
    ExpiryBatches b;
    b.late = addStock(db, StoreSide::pharmacy(), Amoxicillin, {{"批号", "LATE"}, {"结存", 30}, {"有效期", day(365)}});
    b.expired = addStock(db, StoreSide::pharmacy(), Amoxicillin, {{"批号", "OLD"}, {"结存", 5}, {"有效期", day(-1)}});
    b.soon = addStock(db, StoreSide::pharmacy(), Amoxicillin, {{"批号", "SOON"}, {"结存", 10}, {"有效期", day(30)}});
    return b;
}

void TstStockOutWindow::earliestUsableBatchIsOfferedFirst()
{
    TestProgram& p = *m_program;
    const ExpiryBatches b = addExpiryBatches(p.db);
    // Opened through the main window's command so that the pharmacy window is shown modally; the
    // whole test runs inside the handler for that window.
    MainWindow main(p.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([&](QWidget* window) {
        QCOMPARE(window->objectName(), QString("TfrmYfCk"));
        startDocument(window, driver, [](QWidget* dialog) {
            // A pharmacy's default receiver is the pharmacy itself, which the header refuses, so
            // another receiver is chosen.
            control<QComboBox>(dialog, "cbbGHDW")->setCurrentText("住院药房");
        });
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        typeInto(edit(window, "edtSearch"), "amx");
        auto* results = control<RecordGrid>(window, "dbgrdShow");
        QStringList listed;
        for (int row = 0; row < results->rowCount(); ++row)
            listed << results->recordAt(row).value("批号").toString();
        // Expired batches are listed too, first, because the list is sorted by expiry.
        QCOMPARE(listed, (QStringList{"OLD", "SOON", "LATE"}));
        // the expired batch is red, the others keep the grid's colour
        const QVariant red = results->model()->data(results->model()->index(0, 2), Qt::ForegroundRole);
        QCOMPARE(red.value<QColor>(), QColor(Qt::red));
        QVERIFY(!results->model()->data(results->model()->index(1, 2), Qt::ForegroundRole).isValid());
        // The grid starts on the earliest batch that has not expired, not on the first row.
        QCOMPARE(results->currentRowIndex(), 1);

        // Enter, Enter takes the batch that expires first without a question
        pickBatch(window, "amx");
        QCOMPARE(edit(window, "edt18")->text(), QString("SOON"));
        QCOMPARE(edit(window, "edt5")->text(), QString("10"));
        // more than the batch holds: the message names the next batch, nothing is added
        typeInto(edit(window, "edt7"), "14");
        driver.answer();
        QTest::keyClick(window, Qt::Key_F9);
        QCOMPARE(driver.texts.last(),
                 QString("出库数量大于当前库存，请修改出库数量!\n本批号尚可出库10粒，其他批号尚有库存：请先出库本批号，"
                         "再选批号 LATE（有效期 %1）出库其余的4粒。")
                     .arg(QDate::currentDate().addDays(365).toString("yyyy-MM-dd")));
        QCOMPARE(control<QTableView>(window, "dbgrd1")->model()->rowCount(), 0);
        QCOMPARE(window->focusWidget(), edit(window, "edt7"));
        // as advised: this batch first, then the next one
        typeInto(edit(window, "edt7"), "10");
        QTest::keyClick(window, Qt::Key_F9);
        pickBatch(window, "amx");
        // The saved balance of SOON is unchanged until the document is saved, so SOON is still
        // offered first and row 2 has to be chosen by hand.
        QCOMPARE(edit(window, "edt18")->text(), QString("SOON")); // still offered first: its stock is saved later
        results->selectRow(2);
        QTest::keyClick(results, Qt::Key_Return);
        typeInto(edit(window, "edt7"), "4");
        QTest::keyClick(window, Qt::Key_F9);
        driver.answer();
        QTest::keyClick(window, Qt::Key_F3);
        QCOMPARE(driver.texts.last(), QString("数据存储成功！"));
        // Escape closes the pharmacy window, which ends the modal loop started by the command.
        QTest::keyClick(window, Qt::Key_Escape);
    });
    main.commandAction("N082")->trigger();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    // SOON gave 10 and LATE gave 4 of its 30; the expired batch was never touched.
    QCOMPARE(stockOf(p.db, StoreSide::pharmacy(), b.soon), 0.0);
    QCOMPARE(stockOf(p.db, StoreSide::pharmacy(), b.late), 26.0);
    QCOMPARE(stockOf(p.db, StoreSide::pharmacy(), b.expired), 5.0);
}

void TstStockOutWindow::expiredBatchIsIssuedOnlyWhenConfirmed_data()
{
    QTest::addColumn<int>("printKind");
    QTest::addColumn<QStringList>("answers"); // to "该批号药品已过期，确定出库吗？", in order
    // A pharmacy issue asks before taking an expired batch.
    QTest::newRow("issue: No, then Yes") << 20 << QStringList{"No", "Yes"};
    // A pharmacy loss takes an expired batch without asking.
    QTest::newRow("loss write-off: no question") << 21 << QStringList{};
}

void TstStockOutWindow::expiredBatchIsIssuedOnlyWhenConfirmed()
{
    QFETCH(int, printKind);
    QFETCH(QStringList, answers);
    TestProgram& p = *m_program;
    const ExpiryBatches b = addExpiryBatches(p.db);
    p.session.PrintKind = printKind;
    StockOutWindow window(p.ctx, StoreSide::pharmacy());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalDriver driver;
    // The loss header offers a single receiver and there is nothing to change; the issue header
    // needs a receiver other than the pharmacy.
    startDocument(&window, driver, [](QWidget* dialog) {
        if (control<QComboBox>(dialog, "cbbGHDW")->count() > 1)
            control<QComboBox>(dialog, "cbbGHDW")->setCurrentText("住院药房");
    });
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    typeInto(edit(&window, "edtSearch"), "amx");
    auto* results = control<RecordGrid>(&window, "dbgrdShow");
    // Each answer picks the expired first row again. After No the list stays open and nothing is
    // filled in; after Yes the batch is taken.
    for (const QString& answer : answers) {
        results->selectRow(0);
        results->setFocus();
        driver.answer(answer == "Yes" ? QMessageBox::Yes : QMessageBox::No);
        QTest::keyClick(results, Qt::Key_Return);
        QCOMPARE(driver.texts.last(), QString("该批号药品已过期，确定出库吗？"));
        QCOMPARE(driver.titles.last(), QString("系统提示"));
        if (answer == "No") {
            // nothing picked: the list stays open for another choice
            QVERIFY(results->isVisible());
            QCOMPARE(edit(&window, "edt18")->text(), QString());
            QCOMPARE(edit(&window, "edtSearch")->text(), QString("amx"));
        }
    }
    if (answers.isEmpty()) {
        results->selectRow(0);
        QTest::keyClick(results, Qt::Key_Return);
    }
    QVERIFY(driver.done());
    // The question is asked once for each answer and never for the loss.
    QCOMPARE(driver.texts.size(), answers.size());
    QVERIFY(!results->isVisible());
    QCOMPARE(edit(&window, "edt18")->text(), QString("OLD"));
    QCOMPARE(edit(&window, "edt5")->text(), QString("5"));
    typeInto(edit(&window, "edt7"), "5");
    QTest::keyClick(&window, Qt::Key_F9);
    QCOMPARE(control<QTableView>(&window, "dbgrd1")->model()->rowCount(), 1);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    Q_UNUSED(b);
}

void TstStockOutWindow::pharmacyHeaderRefusesTheStoreAsReceiver()
{
    TestProgram& p = *m_program;
    const qint64 row = addStock(p.db, StoreSide::pharmacy(), Amoxicillin, {{"结存", 9}});
    p.session.PrintKind = 20;
    StockOutWindow window(p.ctx, StoreSide::pharmacy());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.objectName(), QString("TfrmYfCk"));
    QCOMPARE(window.windowTitle(), QString("药房：药品出库"));
    // Unlike the warehouse window, the pharmacy window's labels are not bracketed.
    QCOMPARE(control<QLabel>(&window, "lbl7")->text(), QString("出库数量："));
    QCOMPARE(control<QLabel>(&window, "lblEdit11")->text(), QString("零售价："));
    QCOMPARE(control<QLabel>(&window, "lbl18")->text(), QString("批号："));

    ModalDriver driver;
    QStringList refused;
    driver.then([&driver, &refused](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QString("TfrmYfCkS"));
        QCOMPARE(dialog->windowTitle(), QString("请选择领货单位、出库药房、领货人员"));
        QCOMPARE(control<QLabel>(dialog, "lblYK")->text(), QString("药        房："));
        QCOMPARE(items(control<QComboBox>(dialog, "cbbYK")), (QStringList{"门诊药房", "住院药房"}));
        // both lists start on 门诊药房
        QTimer::singleShot(0, dialog, [&driver, &refused, dialog] {
            driver.answer();
            QTest::keyClick(dialog, Qt::Key_F2);
            refused << QString::number(dialog->isVisible())
                    << QString::number(dialog->focusWidget() == control<QComboBox>(dialog, "cbbGHDW"));
            control<QComboBox>(dialog, "cbbGHDW")->setCurrentIndex(1);
            QTest::keyClick(dialog, Qt::Key_F2);
        });
    });
    QTest::keyClick(&window, Qt::Key_F2);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    QCOMPARE(driver.texts, QStringList{"领货单位不能与药房相同！"});
    QCOMPARE(refused, (QStringList{"1", "1"}));
    QCOMPARE(edit(&window, "edt2")->text(), QString("住院药房"));
    QCOMPARE(edit(&window, "edt3")->text(), QString("门诊药房"));

    // without a picked row the stock is 0: any quantity is too much
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    typeInto(edit(&window, "edtSearch"), "amx");
    typeInto(edit(&window, "edt7"), "1");
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F9);
    QCOMPARE(driver.texts.last(), QString("出库数量大于当前库存，请修改出库数量!"));

    pickBatch(&window, "amx");
    typeInto(edit(&window, "edt7"), "4");
    QTest::keyClick(&window, Qt::Key_F9);
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QCOMPARE(driver.texts.last(), QString("数据存储成功！"));
    // 9 − 4 = 5, and the line is linked through the pharmacy's own batch column.
    QCOMPARE(stockOf(p.db, StoreSide::pharmacy(), row), 5.0);
    QCOMPARE(count(p.db, "yf_ckyp", "药房库存ID = ? and 数量 = 4", {row}), 1);
    QCOMPARE(count(p.db, "yf_kcsub"), 1); // a pharmacy issue moves nothing into another pharmacy
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
}

void TstStockOutWindow::stockTakenMeanwhileKeepsTheDocumentOpen()
{
    TestProgram& p = *m_program;
    const qint64 row = addStock(p.db, StoreSide::warehouse(), Amoxicillin, {{"结存", 10}});
    p.session.PrintKind = 7;
    StockOutWindow window(p.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalDriver driver;
    startDocument(&window, driver);
    pickBatch(&window, "amx");
    typeInto(edit(&window, "edt7"), "8");
    QTest::keyClick(&window, Qt::Key_F9);

    // another copy of the program issues 5 of the row before this document is saved
    Database other{firstRunContent()};
    QString error;
    QVERIFY(p.openAgain(other, &error));
    StockOutDocument theirs(StoreSide::warehouse());
    // The other copy builds its line directly from the document logic, using its own connection's
    // copy of the row.
    PickedBatch batch = PickedBatch::fromRow(other.records({"select * from yk_kcsub where id = ?", {row}}).first());
    StockOutEntry entry;
    entry.searchText = Amoxicillin;
    entry.looseQuantity = "5";
    theirs.add(theirs.checkEntry(entry, batch).line);
    QString number;
    QCOMPARE(theirs.save(other, {todayNumber(10001), "住院药房", "中心药库", "李四"}, "李四",
                         QDateTime::currentDateTime(), &number, &error),
             StockOutDocument::SaveResult::Saved);

    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.titles.last(), QString("药库药房管理系统"));
    // The refusal comes only at save time, because each line passed its checks against the stock
    // read earlier.
    QVERIFY2(driver.texts.last().startsWith("出库数量大于当前库存，请修改出库数量!"), qPrintable(driver.texts.last()));
    QVERIFY(driver.texts.last().contains(Amoxicillin));
    // The document stays open with its line and can be saved again. Nothing from this window was
    // written: the balance is the other save's 5 and there is a single line row.
    QCOMPARE(control<QTableView>(&window, "dbgrd1")->model()->rowCount(), 1);
    QVERIFY(control<QPushButton>(&window, "btnSave")->isEnabled());
    QCOMPARE(stockOf(p.db, StoreSide::warehouse(), row), 5.0);
    QCOMPARE(count(p.db, "yk_ckyp"), 1);
    QCOMPARE(count(p.db, "yf_kcsub", "药房 = '门诊药房'"), 0);
}

void TstStockOutWindow::idleKeysSayWhatIsMissing()
{
    TestProgram& p = *m_program;
    p.session.PrintKind = 7;
    StockOutWindow window(p.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalDriver driver;
    // Four replies, one for each key pressed on the idle window.
    driver.answer().answer().answer().answer();
    QTest::keyClick(&window, Qt::Key_F9);
    QTest::keyClick(&window, Qt::Key_Delete);
    QTest::keyClick(&window, Qt::Key_F3);
    QTest::keyClick(&window, Qt::Key_F7);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    // Each key names what it is missing: no drug picked, no line to delete, no line to save, and
    // no saved document to print.
    QCOMPARE(driver.texts, (QStringList{"没有选择出库药品！", "没有添加任何药品，不能进行删除！",
                                        "没有添加任何药品，不能进行保存！", "先单据存盘才能打印！"}));
    QCOMPARE(count(p.db, "yk_ck"), 0);
}

void TstStockOutWindow::pickListsOfTheStockOutHeader_data()
{
    QTest::addColumn<int>("printKind");
    QTest::addColumn<QString>("button");
    // The last entry is the combo box's text after the second row of the picker is double-clicked.
    QTest::addColumn<QStringList>("expected"); // name, caption, column title, rows, picked
    QTest::newRow("receiving units of pharmacy kind")
        << 7 << "btnGHDW"
        << QStringList{"TfrmYKCKSS", "领货单位选择-双击表格内容进行选择", "领货单位", "门诊药房|住院药房", "住院药房"};
    QTest::newRow("handlers of an issue")
        << 7 << "btnCGRY" << QStringList{"TfrmYKCKSS", "领货人员选择-双击表格内容进行选择", "领货人员", "张三|李四", "李四"};
    QTest::newRow("handlers of a loss")
        << 8 << "btnCGRY" << QStringList{"TfrmYKCKSS", "报损人员选择-双击表格内容进行选择", "报损人员", "张三|李四", "李四"};
    QTest::newRow("pharmacy handlers")
        << 21 << "btnCGRY" << QStringList{"TfrmYFCKSS", "报损人员选择-双击表格内容进行选择", "报损人员", "张三|李四", "李四"};
}

void TstStockOutWindow::pickListsOfTheStockOutHeader()
{
    QFETCH(int, printKind);
    QFETCH(QString, button);
    QFETCH(QStringList, expected);
    TestProgram& p = *m_program;
    p.session.PrintKind = printKind;
    // Kinds below 20 belong to the warehouse, the rest to the pharmacy.
    const StoreSide side = printKind < 20 ? StoreSide::warehouse() : StoreSide::pharmacy();
    StockOutWindow window(p.ctx, side);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalDriver driver;
    QStringList seen;
    QString picked;
    driver.then([&](QWidget* dialog) {
        // Deferred so that the header dialog is already running its loop. A handler for the picker
        // is queued before its button is pressed, because the picker opens modally. After it
        // closes, the combo box is read and Escape leaves the header dialog.
        QTimer::singleShot(0, dialog, [&, dialog] {
            driver.then([&seen](QWidget* picker) {
                auto* grid = control<QTableView>(picker, "dbgrd1");
                QStringList rows;
                for (int r = 0; r < grid->model()->rowCount(); ++r)
                    rows << grid->model()->index(r, 1).data().toString();
                seen << picker->objectName() << picker->windowTitle()
                     << grid->model()->headerData(1, Qt::Horizontal).toString() << rows.join('|');
                QVERIFY(!control<QPushButton>(picker, "btnAdd")->isVisible());
                QVERIFY(!control<QLabel>(picker, "lblJBR")->isVisible());
                const QModelIndex second = grid->model()->index(1, 1);
                // A click and then a double-click on the second row pick it; the picker is
                // rejected if it stayed open, so the test cannot hang.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
                if (picker->isVisible())
                    static_cast<QDialog*>(picker)->reject();
            });
            clickButton(dialog, button);
            picked = control<QComboBox>(dialog, button == "btnGHDW" ? "cbbGHDW" : "cbbRY")->currentText();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
    });
    QTest::keyClick(&window, Qt::Key_F2);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    QCOMPARE(seen + QStringList{picked}, expected);
}

void TstStockOutWindow::commandsOpenTheStockOutWindows()
{
    TestProgram& p = *m_program;
    const CommandWindows windows = allCommandWindows();
    // Each command opens the window named next to it. N081 and N091 share one window name, as do
    // N082 and N092.
    for (const auto& [command, name] : {std::pair{"N081", "TfrmYkCk"}, {"N091", "TfrmYkCk"}, {"N082", "TfrmYfCk"},
                                        {"N092", "TfrmYfCk"}, {"N072", "TfrmYKTJ"}, {"N073", "TfrmYFTJ"}}) {
        QVERIFY2(windows.contains(command), command);
        // Created without a parent; the unique_ptr deletes each window at the end of its loop
        // pass.
        std::unique_ptr<QDialog> window(windows.find(command)(p.ctx, nullptr));
        QCOMPARE(window->objectName(), QString(name));
        // Only the stock-out windows, whose names contain "Ck", must have the receiver label lbl2.
        if (QString(name).contains("Ck"))
            QVERIFY(window->findChild<QLabel*>("lbl2"));
    }
}

void TstStockOutWindow::mainWindowOpensTheLossWriteOff()
{
    TestProgram& p = *m_program;
    MainWindow main(p.ctx, allCommandWindows());
    QStringList seen;
    ModalDriver driver;
    for (int i = 0; i < 2; ++i) {
        driver.then([&seen](QWidget* window) {
            seen << window->objectName() << window->windowTitle()
                 << window->findChild<QLabel*>("lbl2")->text();
            static_cast<QDialog*>(window)->reject();
        });
    }
    main.commandAction("N092")->trigger();
    // A fresh window opens after the loss command, so its captions come back to the plain issue
    // ones.
    main.commandAction("N082")->trigger(); // a fresh window: the loss captions are gone
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    QCOMPARE(seen, (QStringList{"TfrmYfCk", "药房：报损出库", "[报损专用]", "TfrmYfCk", "药房：药品出库", "领货单位："}));
}

// One batch followed through four windows: 100 bought into the warehouse, 30 issued to the
// out-patient pharmacy, 5 written off there, and the pharmacy's batch repriced.
void TstStockOutWindow::purchaseIssueLossAndRepricing()
{
    TestProgram& p = *m_program;
    insertRow(p.db, "jb_jhs", {{"jhs", "国药控股"}, {"py", "GYKG"}, {"wb", "LAR"}});
    ModalDriver driver;
    {
        // 100 into the warehouse
        p.session.PrintKind = 1;
        StockInWindow purchase(p.ctx, StoreSide::warehouse());
        purchase.show();
        QVERIFY(QTest::qWaitForWindowActive(&purchase));
        startDocument(&purchase, driver);
        purchase.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&purchase));
        typeInto(edit(&purchase, "edtSearch"), "amx");
        // Enter in the search box moves focus to the result grid; the second Enter goes to
        // whatever now has focus and picks the row.
        QTest::keyClick(edit(&purchase, "edtSearch"), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        typeInto(edit(&purchase, "edt7"), "100");
        typeInto(edit(&purchase, "edt18"), "B7");
        // These dates reappear in the pharmacy row, so the issue carries the production and expiry
        // dates over.
        control<QDateTimeEdit>(&purchase, "dtp1")->setDate(QDate(2025, 5, 1));
        control<QDateTimeEdit>(&purchase, "dtp2")->setDate(QDate(2097, 4, 30));
        QTest::keyClick(&purchase, Qt::Key_F9);
        driver.answer();
        QTest::keyClick(&purchase, Qt::Key_F3);
    }
    {
        // 30 of them to the out-patient pharmacy
        p.session.PrintKind = 7;
        StockOutWindow issue(p.ctx, StoreSide::warehouse());
        issue.show();
        QVERIFY(QTest::qWaitForWindowActive(&issue));
        startDocument(&issue, driver);
        pickBatch(&issue, "amx");
        QCOMPARE(edit(&issue, "edt5")->text(), QString("100"));
        typeInto(edit(&issue, "edt7"), "30");
        QTest::keyClick(&issue, Qt::Key_F9);
        driver.answer();
        QTest::keyClick(&issue, Qt::Key_F3);
    }
    {
        // the pharmacy writes 5 off
        p.session.PrintKind = 21;
        StockOutWindow loss(p.ctx, StoreSide::pharmacy());
        presetLoss(&loss, "药房：报损出库");
        loss.show();
        QVERIFY(QTest::qWaitForWindowActive(&loss));
        startDocument(&loss, driver);
        pickBatch(&loss, "amx");
        // The loss sees the 30 issued to the pharmacy under the purchased batch number.
        QCOMPARE(edit(&loss, "edt5")->text(), QString("30"));
        QCOMPARE(edit(&loss, "edt18")->text(), QString("B7"));
        typeInto(edit(&loss, "edt7"), "5");
        QTest::keyClick(&loss, Qt::Key_F9);
        driver.answer();
        QTest::keyClick(&loss, Qt::Key_F3);
    }
    {
        // and reprices its batch from 0.8 to 1
        PriceAdjustmentWindow reprice(p.ctx, StoreSide::pharmacy());
        reprice.show();
        QVERIFY(QTest::qWaitForWindowActive(&reprice));
        auto* search = edit(&reprice, "edtSearch");
        typeInto(search, "amx");
        auto* results = control<RecordGrid>(&reprice, "dbgrdShow");
        QCOMPARE(results->rowCount(), 1);
        QTest::keyClick(search, Qt::Key_Return);
        QTest::keyClick(results, Qt::Key_Return);
        typeInto(edit(&reprice, "edtTHLSJ"), "1");
        // The gain shown is the 25 left in the pharmacy times (1 − 0.8) = 5.
        QCOMPARE(edit(&reprice, "edtYKM")->text(), QString("5.0000"));
        QTest::keyClick(&reprice, Qt::Key_F2);
        // 25 × 0.8 = 20 before and 25 × 1 = 25 after, a gain of 5.
        QCOMPARE(control<QLabel>(&reprice, "lblCountAll")->text(),
                 QString("合计 记录[1] 数量[25] 调前[￥20] 调后[￥25] 盈亏[￥5]"));
    }
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    // Only the purchase, the issue and the loss report a successful save; the repricing shows no
    // message box.
    QCOMPARE(driver.texts, (QStringList{"数据存储成功！", "数据存储成功！", "数据存储成功！"}));

    const auto warehouse = p.db.records({"select 结存, 零售价, 批号 from yk_kcsub where 药库 = '中心药库'", {}});
    QCOMPARE(warehouse.size(), 1);
    QCOMPARE(warehouse[0].value("结存").toDouble(), 70.0);
    // The warehouse row keeps 0.8, so the repricing changes only the pharmacy side.
    QCOMPARE(warehouse[0].value("零售价").toDouble(), 0.8);
    const auto pharmacy = p.db.records({"select 结存, 零售价, 批号, 生产期, 有效期 from yf_kcsub", {}});
    QCOMPARE(pharmacy.size(), 1);
    QCOMPARE(pharmacy[0].value("结存").toDouble(), 25.0);
    QCOMPARE(pharmacy[0].value("零售价").toDouble(), 1.0);
    QCOMPARE(pharmacy[0].value("生产期").toString(), QString("2025-05-01"));
    QCOMPARE(pharmacy[0].value("有效期").toString(), QString("2097-04-30"));
    QCOMPARE(count(p.db, "yk_ck", "领货单位 = '门诊药房'"), 1);
    QCOMPARE(count(p.db, "yf_ck", "领货单位 = '报损专用' and 药房 = '门诊药房'"), 1);
    QCOMPARE(count(p.db, "yf_tj", "盈亏 = 5"), 1);
}

QTEST_MAIN(TstStockOutWindow)
#include "tst_StockOutWindow.moc"
