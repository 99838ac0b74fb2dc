/*
 * Drives the stock-in document window and its party pick list through simulated keys, typing and
 * mouse clicks, then checks widget state, dialog texts and the database rows a save leaves. Each
 * test gets a fresh TestProgram with an administrator logged in, two suppliers, two handlers and
 * two drugs, so numbers such as the first document sequence 10001 hold in every test. Modal
 * dialogs are answered by a ModalDriver: steps queued with then() or answer() before the key that
 * opens the dialog, while unexpected and texts hold what it met. Nested dialogs are reached by
 * deferring the inner clicks with a zero timer inside the outer step. The helpers in the anonymous
 * namespace find controls by object name and replay the usual sequences: header confirmation, drug
 * pick and one-line entry.
 */
#include "documents/DocumentNumber.h"
#include "masterdata/FirstRunContent.h"
#include "app/AppCommands.h"
#include "documents/PartyPickList.h"
#include "documents/StockInWindow.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/RecordGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Fixtures;

namespace {

QLineEdit* edit(QWidget* w, const QString& name)
{
    // Looks the control up by its object name, so tests depend on the window keeping names such as
    // edt7 and edtSearch.
    return control<QLineEdit>(w, name);
}

QString todayNumber(int sequence)
{
    // Builds the number a new document gets today, for example datePart(today) + "-10001" for the
    // first document, so comparisons follow the current date.
    return DocumentNumber::datePart(QDate::currentDate()) + '-' + QString::number(sequence);
}

// Answers the header dialog: optionally checks it, types the delivery note and confirms with its F2 key.
std::function<void(QWidget*)> confirmHeader(const QString& deliveryNote = {},
                                            std::function<void(QWidget*)> check = {})
{
    // The values are captured by copy because the driver calls the step later, after confirmHeader
    // has returned.
    return [deliveryNote, check](QWidget* dialog) {
        if (check)
            check(dialog);
        // An empty note leaves the dialog's delivery-note field untouched.
        if (!deliveryNote.isEmpty())
            typeInto(edit(dialog, "edtDJH"), deliveryNote);
        // The F2 key is sent to the dialog itself, so it only confirms if the dialog handles the
        // key there.
        QTest::keyClick(dialog, Qt::Key_F2);
    };
}

QStringList items(QComboBox* list)
{
    QStringList texts;
    // The null check makes a missing combo box yield an empty list, so the comparison fails
    // instead of crashing.
    for (int i = 0; list && i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// Types a code into the search box and picks the first result with Enter, Enter.
// A modal window closed before: focus comes back with the activation.
void activate(QWidget* window)
{
    // QVERIFY returns from this helper only, so a failure here does not stop the caller; the
    // caller's next check then fails on focus.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void pickDrug(QWidget* window, const QString& code)
{
    activate(window);
    // The search box is only enabled once a header has been confirmed, so callers must run F2 with
    // confirmHeader first.
    auto* search = edit(window, "edtSearch");
    typeInto(search, code);
    auto* results = control<QTableView>(window, "dbgrdShow");
    QVERIFY(results->isVisible());
    // The first Return moves focus from the search box into the result grid, which the next line
    // checks; the second Return on the grid takes the highlighted first row and hides the grid.
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), results);
    QTest::keyClick(results, Qt::Key_Return);
    QVERIFY(!results->isVisible());
}

// Shows the window and adds one line to a new document: 5 of the first drug, batch B9.
void addOneLine(QWidget& window, ModalDriver& driver)
{
    // The window must be active before F2, otherwise the key does not reach its handler.
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The header step is queued before F2 because F2 opens the header dialog modally and blocks
    // until it closes.
    driver.then(confirmHeader());
    QTest::keyClick(&window, Qt::Key_F2);
    pickDrug(&window, "AMX");
    // Typing "5" assumes the loose-quantity box is enabled, which is the default with chk1 ticked.
    typeInto(edit(&window, "edt7"), "5");
    typeInto(edit(&window, "edt18"), "B9");
    // F9 adds the entry as a line without saving, so callers still press F3 to store it.
    QTest::keyClick(&window, Qt::Key_F9);
}

} // namespace

// Each private slot is one Qt Test case; init runs before every one of them, so no case sees
// another's data.
class TstStockInWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void purchaseFromOpeningToPrint();
    void idleKeysRunTheirHandlersAndSayWhatIsMissing();
    void refusedLineFocusesTheField();
    void quantityBoxesTakeOnlyDigitsAndPoint();
    void stocktakeUsesTheStocktakeSupplier();
    void failedSaveKeepsTheDocumentOpen();
    void connectionLostDuringSaveKeepsTheDocumentAndReconnects();
    void cancelledDocumentLeavesNoTraceAndItsNumberIsReused();
    void pharmacyOffersPharmaciesAndCountsOnlyTheDocumentsStore();
    void supplierPickListSelectsInTheHeader();
    void handlerPickListSearchesAndDeletingSupplierAsksFirst();
    void supplierAddedFromThePickListReachesPickListAndHeader();
    void commandsOpenTheStockInWindows();

private:
    // Owned here and replaced in init, so the previous test's program and database are released
    // before the next test builds a new one.
    std::unique_ptr<TestProgram> m_program;
};

void TstStockInWindow::init()
{
    // A new TestProgram per test keeps document numbers and table counts starting from zero.
    m_program = std::make_unique<TestProgram>();
    m_program->logInAdministrator();
    Database& db = m_program->db;
    // The insertion order sets the order of the header's supplier list, so 国药控股 comes first and
    // 九州通 is the second row the pick list tests double-click.
    insertRow(db, "jb_jhs", {{"jhs", "国药控股"}, {"py", "GYKG"}, {"wb", "LAR"}});
    insertRow(db, "jb_jhs", {{"jhs", "九州通"}, {"py", "JZT"}, {"wb", "VYC"}});
    // 张三 is inserted first and is the handler the header dialog preselects.
    insertRow(db, "jb_cgry", {{"mc", "张三"}, {"py", "ZS"}, {"wb", "XD"}});
    insertRow(db, "jb_cgry", {{"mc", "李四"}, {"py", "LS"}, {"wb", "SL"}});
    // The first drug gets a conversion factor of 10, which the tests later see in edt15 and which
    // turns 2 whole packages into 20 units.
    addDrug(db, {{"换算系数", 10}});
    // The second drug has a null supplier; the stocktake test relies on this to find an empty
    // supplier in the payment ledger.
    addDrug(db, {{"名称", "布洛芬缓释胶囊"}, {"拼音码", "BLFHSJN"}, {"自编码", "B02"}, {"供货商", QVariant()},
                 {"药品编号", "10002"}, {"条形码", "6901234567890"}});
}

void TstStockInWindow::purchaseFromOpeningToPrint()
{
    TestProgram& p = *m_program;
    // PrintKind is set before the window is built and is checked again after printing to show the
    // print toolbar leaves it at 1.
    p.session.PrintKind = 1;
    // StoreSide::warehouse() gives the warehouse variant, whose object name and title are checked
    // next.
    StockInWindow window(p.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.objectName(), QString("TfrmYkRk"));
    QCOMPARE(window.windowTitle(), QString("药库：购货入库"));
    // idle
    QVERIFY(control<QPushButton>(&window, "btnAdd")->isEnabled());
    // In the idle state only adding is possible: save, cancel and the search box stay disabled
    // until a header is confirmed.
    QVERIFY(!control<QPushButton>(&window, "btnSave")->isEnabled());
    QVERIFY(!control<QPushButton>(&window, "btnCancel")->isEnabled());
    QVERIFY(!edit(&window, "edtSearch")->isEnabled());
    QCOMPARE(edit(&window, "edt7")->text(), QString("0.00"));
    QCOMPARE(edit(&window, "edt9")->text(), QString("0.0000"));
    QCOMPARE(edit(&window, "edt15")->text(), QString("0"));
    QVERIFY(control<QCheckBox>(&window, "chk1")->isChecked());
    QVERIFY(!control<QCheckBox>(&window, "chk1")->isEnabled());

    ModalDriver driver;
    // The checks run inside the header dialog while it is open, then the note FH-77 is typed and
    // the dialog confirmed.
    driver.then(confirmHeader("FH-77", [](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QString("TfrmYkRkS"));
        QCOMPARE(dialog->windowTitle(), QString("请选择供货单位、药库、采购人员"));
        QCOMPARE(items(control<QComboBox>(dialog, "cbbGHDW")), (QStringList{"国药控股", "九州通"}));
        QCOMPARE(items(control<QComboBox>(dialog, "cbbYK")), QStringList{"中心药库"});
        QCOMPARE(control<QComboBox>(dialog, "cbbRY")->currentText(), QString("张三"));
        QCOMPARE(control<QLabel>(dialog, "lblYK")->text(), QString("药         库："));
        QVERIFY(control<QPushButton>(dialog, "btnGHDW")->isEnabled());
    }));
    QTest::keyClick(&window, Qt::Key_F2);
    // Any dialog the driver had no step for ends up in unexpected, and joining it into the failure
    // text shows which one appeared.
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    // The header fields are copied into the window's read-only edits, and the first document of
    // the day is numbered 10001.
    QCOMPARE(edit(&window, "edt1")->text(), todayNumber(10001));
    QCOMPARE(edit(&window, "edt2")->text(), QString("国药控股"));
    QCOMPARE(edit(&window, "edt3")->text(), QString("中心药库"));
    QCOMPARE(edit(&window, "edt4")->text(), QString("张三"));
    QCOMPARE(edit(&window, "edt19")->text(), QString("FH-77"));
    QVERIFY(!control<QPushButton>(&window, "btnAdd")->isEnabled());
    QVERIFY(edit(&window, "edt19")->isEnabled());
    QVERIFY(!edit(&window, "edt1")->isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // After the header closes, focus goes straight to the drug search box, so pickDrug can type
    // into it without clicking.
    QCOMPARE(QApplication::focusWidget(), edit(&window, "edtSearch"));

    // a loose line
    addStock(p.db, StoreSide::warehouse(), "阿莫西林胶囊\\0.25g*24\\华北制药", {{"结存", 6}});
    // The stock row is added after the header but before the pick, so edt5 shows 6 as existing
    // stock; the lowercase "amx" finds the same drug as "AMX" in other tests.
    pickDrug(&window, "amx");
    QCOMPARE(edit(&window, "edtSearch")->text(), QString("阿莫西林胶囊\\0.25g*24\\华北制药"));
    QCOMPARE(edit(&window, "edt5")->text(), QString("6"));
    QCOMPARE(edit(&window, "edt6")->text(), QString("粒"));
    // Picking fills the prices and the unit data; edt9 shows 0.5 as the loose purchase price and
    // edt13 12 as the package price, while edt15 shows the conversion factor 10.
    QCOMPARE(edit(&window, "edt9")->text(), QString("0.5000"));
    QCOMPARE(edit(&window, "edt13")->text(), QString("12.0000"));
    QCOMPARE(edit(&window, "edt15")->text(), QString("10"));
    QCOMPARE(edit(&window, "edt17")->text(), QString("盒"));
    QCOMPARE(QApplication::focusWidget(), edit(&window, "edt7"));
    typeInto(edit(&window, "edt7"), "5");
    // Return in the quantity box moves focus on to the batch box instead of adding the line.
    QTest::keyClick(edit(&window, "edt7"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), edit(&window, "edt18"));
    typeInto(edit(&window, "edt18"), "B001");
    control<QDateTimeEdit>(&window, "dtp1")->setDate(QDate(2025, 1, 1));
    control<QDateTimeEdit>(&window, "dtp2")->setDate(QDate(2097, 1, 1));
    // F9 adds the loose line; the entry fields are then reset, as the cleared search box and edt15
    // back at "0" show.
    QTest::keyClick(&window, Qt::Key_F9);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    auto* lines = control<QTableView>(&window, "dbgrd1");
    QCOMPARE(lines->model()->rowCount(), 1);
    QCOMPARE(lines->model()->index(0, 1).data().toString(), QString("5"));
    QCOMPARE(edit(&window, "edtSearch")->text(), QString());
    QCOMPARE(edit(&window, "edt15")->text(), QString("0"));

    // a whole-package line: 2 packages of 10
    pickDrug(&window, "AMX");
    // Ticking chk2 switches to whole-package entry: chk1 is unticked and the loose-quantity box
    // disabled, so the amount goes into edt11 as packages.
    QTest::mouseClick(control<QCheckBox>(&window, "chk2"), Qt::LeftButton);
    QVERIFY(!control<QCheckBox>(&window, "chk1")->isChecked());
    QVERIFY(!edit(&window, "edt7")->isEnabled());
    typeInto(edit(&window, "edt11"), "2");
    typeInto(edit(&window, "edt18"), "B001");
    control<QDateTimeEdit>(&window, "dtp1")->setDate(QDate(2025, 1, 1));
    control<QDateTimeEdit>(&window, "dtp2")->setDate(QDate(2097, 1, 1));
    // btnAddOn adds the line like F9 does; the grid then holds both lines.
    QVERIFY(clickButton(&window, "btnAddOn"));
    QCOMPARE(lines->model()->rowCount(), 2);

    // One answer is queued for the success message the save shows.
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts, QStringList{"数据存储成功！"});
    // A successful save records the document number in the session and clears the window back to
    // the idle state.
    QCOMPARE(p.session.CurrentDocNo, todayNumber(10001));
    QCOMPARE(lines->model()->rowCount(), 0);
    QVERIFY(control<QPushButton>(&window, "btnAdd")->isEnabled());
    QVERIFY(!control<QPushButton>(&window, "btnSave")->isEnabled());
    QVERIFY(edit(&window, "edt1")->text().isEmpty());

    // Ordering by rowid gives the stored lines in the order the save wrote them.
    const auto stored = p.db.records({"select 数量, 批发价, 实进价, 零售价, 批号, 生产期, 有效期 from yk_rkyp"
                                      " where 单据号 = ? order by rowid", {todayNumber(10001)}});
    QCOMPARE(stored.size(), 2);
    // the whole-package line went in at the grid's current row, before the loose one
    QCOMPARE(stored[0].value("数量").toDouble(), 20.0);
    QCOMPARE(stored[0].value("批发价").toDouble(), 12.0);
    // The loose line keeps its 5 units with purchase price 0.5 and retail price 0.8 per unit, and
    // its production date from dtp1.
    QCOMPARE(stored[1].value("数量").toDouble(), 5.0);
    QCOMPARE(stored[1].value("实进价").toDouble(), 0.5);
    QCOMPARE(stored[1].value("零售价").toDouble(), 0.8);
    QCOMPARE(stored[1].value("生产期").toString(), QString("2025-01-01"));
    QCOMPARE(count(p.db, "yk_rk", "单据号 = ? and 供货单位 = '国药控股' and 经办人 = '张三' and 操作员 = '管理员'"
                                  " and 供货单号 = 'FH-77'", {todayNumber(10001)}), 1);
    // The payment ledger gets one unpaid row per line, here 2, for the header's supplier.
    QCOMPARE(count(p.db, "jb_ghsfk", "供货商 = '国药控股' and 是否付款 = '否'"), 2);
    // Stock totals 6 already present + 5 loose + 20 from packages = 31.
    QCOMPARE(p.db.value({"select sum(结存) from yk_kcsub", {}}).toDouble(), 6 + 5 + 20.0);

    // print the saved document through the print toolbar
    driver.then([](QWidget* toolbar) {
        QCOMPARE(toolbar->objectName(), QString("TfrmPrintTools"));
        // Rejecting the toolbar closes it without printing; the checks after it only need the
        // toolbar to have opened.
        static_cast<QDialog*>(toolbar)->reject();
    });
    QTest::keyClick(&window, Qt::Key_F7);
    QVERIFY(driver.done());
    QCOMPARE(p.session.PrintKind, 1);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
}

void TstStockInWindow::idleKeysRunTheirHandlersAndSayWhatIsMissing()
{
    TestProgram& p = *m_program;
    p.session.PrintKind = 1;
    StockInWindow window(p.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalDriver driver;
    // Four answers for the four refusal messages the keys below produce, one each.
    driver.answer().answer().answer().answer();
    // In the idle state F9, Delete, F3 and F7 each only show their message, in this order, and
    // nothing is written.
    QTest::keyClick(&window, Qt::Key_F9);
    QTest::keyClick(&window, Qt::Key_Delete);
    QTest::keyClick(&window, Qt::Key_F3);
    QTest::keyClick(&window, Qt::Key_F7);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts, (QStringList{"没有选择入库药品！", "没有添加任何药品，不能进行删除！",
                                        "没有添加任何药品，不能进行保存！", "先单据存盘才能打印！"}));
    QCOMPARE(count(p.db, "yk_rk"), 0);
}

void TstStockInWindow::refusedLineFocusesTheField()
{
    TestProgram& p = *m_program;
    p.session.PrintKind = 1;
    StockInWindow window(p.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalDriver driver;
    driver.then(confirmHeader());
    QTest::keyClick(&window, Qt::Key_F2);
    pickDrug(&window, "AMX");

    driver.answer();
    // With the quantity still at 0.00 the line is refused; afterwards focus sits on the quantity
    // box with its whole text selected, so typing replaces it.
    QTest::keyClick(&window, Qt::Key_F9);
    QCOMPARE(driver.texts.value(0), QString("请输入数量"));
    // The message box took the activation, so the window is activated again before focus is
    // compared.
    activate(&window);
    QCOMPARE(QApplication::focusWidget(), edit(&window, "edt7"));
    QCOMPARE(edit(&window, "edt7")->selectedText(), QString("0.00"));

    typeInto(edit(&window, "edt7"), "3");
    driver.answer();
    // With quantity 3 but no batch, the refusal now names the batch and focuses edt18.
    QTest::keyClick(&window, Qt::Key_F9);
    QCOMPARE(driver.texts.value(1), QString("请输入批号"));
    activate(&window);
    QCOMPARE(QApplication::focusWidget(), edit(&window, "edt18"));
    // the entry stays as it was
    QCOMPARE(edit(&window, "edtSearch")->text(), QString("阿莫西林胶囊\\0.25g*24\\华北制药"));

    // With both boxes ticked, adding and saving both refuse with the same message and no line is
    // added.
    control<QCheckBox>(&window, "chk2")->setChecked(true); // both ticked (as a program could leave them)
    driver.answer().answer();
    QTest::keyClick(&window, Qt::Key_F9);
    QTest::keyClick(&window, Qt::Key_F3);
    QCOMPARE(driver.texts.mid(2), (QStringList{"散量入库和整量入库只能选择其一！", "散量入库和整量入库只能选择其一！"}));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(control<QTableView>(&window, "dbgrd1")->model()->rowCount(), 0);
}

void TstStockInWindow::quantityBoxesTakeOnlyDigitsAndPoint()
{
    TestProgram& p = *m_program;
    StockInWindow window(p.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalDriver driver;
    driver.then(confirmHeader());
    QTest::keyClick(&window, Qt::Key_F2);
    // Each of the three boxes drops letters, the minus sign and the Chinese character from
    // "1a2.5-x中", leaving "12.5".
    for (const char* name : {"edt7", "edt9", "edt10"}) {
        typeInto(edit(&window, name), "1a2.5-x中");
        QCOMPARE(edit(&window, name)->text(), QString("12.5"));
    }
    // The batch box has no such filter and keeps letters and the minus sign.
    typeInto(edit(&window, "edt18"), "Lot-7a");
    QCOMPARE(edit(&window, "edt18")->text(), QString("Lot-7a"));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
}

void TstStockInWindow::stocktakeUsesTheStocktakeSupplier()
{
    TestProgram& p = *m_program;
    // PrintKind 2 is set together with the stocktake captions below.
    p.session.PrintKind = 2;
    StockInWindow window(p.ctx, StoreSide::warehouse());
    // the main window sets the header captions of a stocktake
    for (const auto& [name, caption] : {std::pair{"lbl2", "[盘存专用]"}, {"lbl3", "[盘存药库]"}, {"lbl4", "[盘存人员]"}}) {
        auto* l = window.findChild<QLabel*>(name);
        QVERIFY(l);
        l->setText(caption);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalDriver driver;
    driver.then(confirmHeader({}, [](QWidget* dialog) {
        // With these captions the supplier list holds only 盘存专用 and the supplier pick button is
        // disabled.
        QCOMPARE(items(control<QComboBox>(dialog, "cbbGHDW")), QStringList{"盘存专用"});
        QVERIFY(!control<QPushButton>(dialog, "btnGHDW")->isEnabled());
        QCOMPARE(control<QLabel>(dialog, "lblGHDW")->text(), QString("[盘存专用]"));
        QCOMPARE(control<QLabel>(dialog, "lblYK")->text(), QString("[盘存药库]"));
        QCOMPARE(control<QLabel>(dialog, "lblRY")->text(), QString("[盘存人员]"));
    }));
    QTest::keyClick(&window, Qt::Key_F2);
    QCOMPARE(edit(&window, "edt2")->text(), QString("盘存专用"));
    // "BLF" finds the second drug, the one stored without a supplier.
    pickDrug(&window, "BLF");
    typeInto(edit(&window, "edt7"), "4");
    typeInto(edit(&window, "edt18"), "P1");
    QTest::keyClick(&window, Qt::Key_F9);
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts, QStringList{"数据存储成功！"});
    QCOMPARE(count(p.db, "yk_rk", "供货单位 = '盘存专用'"), 1);
    // stocktake documents fill the ledger too, with the catalogue's (here empty) supplier
    QCOMPARE(count(p.db, "jb_ghsfk", "供货商 = '' and 数量 = 4"), 1);
}

void TstStockInWindow::failedSaveKeepsTheDocumentOpen()
{
    TestProgram& p = *m_program;
    StockInWindow window(p.ctx, StoreSide::warehouse());
    ModalDriver driver;
    addOneLine(window, driver);
    // Inserts into yk_kcsub fail with the given message from here on; the returned statement, run
    // later, lets them through again.
    const Statement makeRoom = refuseWrites(p.db, "no_room", "insert", "yk_kcsub", "磁盘已满");

    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    // The save's error message carries the database's text.
    QVERIFY(driver.texts.value(0).contains("磁盘已满"));
    // The window keeps its line, its document number and an enabled save button, so the user can
    // retry.
    QCOMPARE(control<QTableView>(&window, "dbgrd1")->model()->rowCount(), 1);
    QVERIFY(control<QPushButton>(&window, "btnSave")->isEnabled());
    QCOMPARE(edit(&window, "edt1")->text(), todayNumber(10001));
    QVERIFY(p.session.CurrentDocNo.isEmpty());
    // None of the four tables has a row, so the rows the save wrote before the failing insert were
    // undone with it.
    for (const char* table : {"yk_rk", "yk_rkyp", "jb_ghsfk", "yk_kcsub"})
        QCOMPARE(count(p.db, table), 0);

    // After the refusal is lifted the same document saves with its batch B9 and 5 units.
    QVERIFY(p.db.exec(makeRoom));
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QCOMPARE(driver.texts.value(1), QString("数据存储成功！"));
    QCOMPARE(count(p.db, "yk_kcsub", "结存 = 5 and 批号 = 'B9'"), 1);
}

void TstStockInWindow::connectionLostDuringSaveKeepsTheDocumentAndReconnects()
{
    // The trigger below uses PostgreSQL functions, so the test needs a running server.
    if (!TestServer::active())
        QSKIP("a connection to a database server");
    TestProgram& p = *m_program;
    StockInWindow window(p.ctx, StoreSide::warehouse());
    ModalDriver driver;
    addOneLine(window, driver);
    // the server ends the session in the middle of the save, after the document's lines and header went in, as
    // a server stopped at that moment would
    QVERIFY(p.db.exec({"create function end_session() returns trigger language plpgsql as"
                       " $$ begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$", {}}));
    QVERIFY(p.db.exec({"create trigger end_session before insert on yk_kcsub for each row execute function end_session()",
                       {}}));

    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    // The message names the lost connection; the second argument prints the actual text when it
    // does not.
    QVERIFY2(driver.texts.value(0).contains("与数据库服务器的连接中断"), qPrintable(driver.texts.value(0)));
    QCOMPARE(control<QTableView>(&window, "dbgrd1")->model()->rowCount(), 1);
    QVERIFY(control<QPushButton>(&window, "btnSave")->isEnabled());
    QCOMPARE(edit(&window, "edt1")->text(), todayNumber(10001));
    // the program is connected again for its next statement; nothing of the document was stored
    for (const char* table : {"yk_rk", "yk_rkyp", "jb_ghsfk", "yk_kcsub"})
        QCOMPARE(count(p.db, table), 0);
    // This statement on p.db succeeding shows the program reconnected on its own.
    QVERIFY(p.db.exec({"drop trigger end_session on yk_kcsub", {}}));

    // the server ends the session again while the window waits (restarted meanwhile): the save connects anew
    const QVariant session = p.db.value({"select pg_backend_pid()", {}});
    Database other{firstRunContent()};
    QString error;
    QVERIFY2(p.openAgain(other, &error), qPrintable(error));
    // The second argument waits up to 5000 milliseconds for the session to end, so the window's
    // next save finds its connection already gone.
    QVERIFY(other.value({"select pg_terminate_backend(?, 5000)", {session}}).toBool());
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts.value(1), QString("数据存储成功！"));
    QCOMPARE(count(p.db, "yk_kcsub", "结存 = 5 and 批号 = 'B9'"), 1);
    // The second connection sees the header row, so the save was committed on the reconnected
    // session.
    QCOMPARE(count(other, "yk_rk"), 1);
}

void TstStockInWindow::cancelledDocumentLeavesNoTraceAndItsNumberIsReused()
{
    TestProgram& p = *m_program;
    StockInWindow window(p.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalDriver driver;
    driver.then(confirmHeader());
    QTest::keyClick(&window, Qt::Key_F2);
    pickDrug(&window, "AMX");
    typeInto(edit(&window, "edt7"), "5");
    typeInto(edit(&window, "edt18"), "B1");
    QTest::keyClick(&window, Qt::Key_F9);
    // F5 cancels the unsaved document: lines go away, the window returns to idle and nothing was
    // stored.
    QTest::keyClick(&window, Qt::Key_F5);
    QCOMPARE(control<QTableView>(&window, "dbgrd1")->model()->rowCount(), 0);
    QVERIFY(control<QPushButton>(&window, "btnAdd")->isEnabled());
    QVERIFY(!control<QPushButton>(&window, "btnCancel")->isEnabled());
    QCOMPARE(count(p.db, "yk_rkyp") + count(p.db, "yk_kcsub"), 0);

    // a header dialog closed without confirming leaves the buttons of a started document
    driver.then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QTest::keyClick(&window, Qt::Key_F2);
    // Save is enabled but the search box stays disabled, since no header was taken; F5 then clears
    // this state.
    QVERIFY(control<QPushButton>(&window, "btnSave")->isEnabled());
    QVERIFY(!edit(&window, "edtSearch")->isEnabled());
    QTest::keyClick(&window, Qt::Key_F5);

    driver.then(confirmHeader());
    QTest::keyClick(&window, Qt::Key_F2);
    // Neither cancelled document was stored, so the next header gets 10001 again.
    QCOMPARE(edit(&window, "edt1")->text(), todayNumber(10001));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
}

void TstStockInWindow::pharmacyOffersPharmaciesAndCountsOnlyTheDocumentsStore()
{
    TestProgram& p = *m_program;
    // PrintKind 14 is set before the pharmacy window is built.
    p.session.PrintKind = 14;
    const QString amx = "阿莫西林胶囊\\0.25g*24\\华北制药";
    // Two pharmacies hold the same drug with 3 and 40; only the one chosen in the header counts.
    addStock(p.db, StoreSide::pharmacy(), amx, {{"药房", "门诊药房"}, {"结存", 3}, {"实进价", 0.5}});
    addStock(p.db, StoreSide::pharmacy(), amx, {{"药房", "住院药房"}, {"结存", 40}});
    StockInWindow window(p.ctx, StoreSide::pharmacy());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.objectName(), QString("TfrmYfRk"));
    QCOMPARE(window.windowTitle(), QString("药房：购货入库"));
    ModalDriver driver;
    driver.then(confirmHeader({}, [](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QString("TfrmYfRkS"));
        // The pharmacy header lists pharmacies in the store field, the first of them preselected.
        QCOMPARE(items(control<QComboBox>(dialog, "cbbYK")), (QStringList{"门诊药房", "住院药房"}));
        QCOMPARE(control<QLabel>(dialog, "lblYK")->text(), QString("药        房："));
    }));
    QTest::keyClick(&window, Qt::Key_F2);
    QCOMPARE(edit(&window, "edt3")->text(), QString("门诊药房"));
    pickDrug(&window, "AMX");
    // The stock shown is 3 from 门诊药房, not 43 over both pharmacies.
    QCOMPARE(edit(&window, "edt5")->text(), QString("3"));
    typeInto(edit(&window, "edt7"), "2");
    typeInto(edit(&window, "edt18"), "B001");
    control<QDateTimeEdit>(&window, "dtp1")->setDate(QDate(2025, 1, 1));
    control<QDateTimeEdit>(&window, "dtp2")->setDate(QDate(2097, 1, 1));
    QTest::keyClick(&window, Qt::Key_F9);
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    // 3 already present + 2 added = 5 in 门诊药房, while 住院药房 stays at 40.
    QCOMPARE(p.db.value({"select 结存 from yf_kcsub where 药房 = '门诊药房'", {}}).toDouble(), 5.0);
    QCOMPARE(p.db.value({"select 结存 from yf_kcsub where 药房 = '住院药房'", {}}).toDouble(), 40.0);
    // Pharmacy stock-ins write no payment ledger rows.
    QCOMPARE(count(p.db, "jb_ghsfk"), 0);
    QCOMPARE(count(p.db, "yf_rk", "药房 = '门诊药房'"), 1);
}

void TstStockInWindow::supplierPickListSelectsInTheHeader()
{
    TestProgram& p = *m_program;
    p.session.PrintKind = 1;
    StockInWindow window(p.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalDriver driver;
    QString picked;
    QStringList seen; // what the pick list showed, checked once it is closed
    // The outer step answers the header dialog; the inner clicks are deferred so they run inside
    // that dialog's own event loop.
    driver.then([&driver, &picked, &seen](QWidget* dialog) {
        // the pick list is opened from a fresh event, so the driver answers it too
        QTimer::singleShot(0, dialog, [&driver, &picked, &seen, dialog] {
            // This step answers the supplier pick list that btnGHDW opens, and records what it
            // showed before choosing.
            driver.then([&seen](QWidget* picker) {
                auto* grid = control<QTableView>(picker, "dbgrd1");
                // Row 1 is the second supplier, 九州通.
                const QModelIndex second = grid->model()->index(1, 1);
                seen << picker->objectName() << picker->windowTitle()
                     << QString::number(control<QPushButton>(picker, "btnAdd")->isVisible())
                     << QString::number(control<QLabel>(picker, "lblJBR")->isVisible())
                     << grid->model()->headerData(1, Qt::Horizontal).toString()
                     << QString::number(grid->columnWidth(1)) << second.data().toString();
                // A click selects the row first, then the double-click chooses it and closes the
                // pick list.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
                // If the double-click did not close the pick list, it is rejected so the header
                // dialog can continue.
                if (picker->isVisible())
                    static_cast<QDialog*>(picker)->reject();
            });
            clickButton(dialog, "btnGHDW");
            // The choice is read from the header's supplier list before F2 confirms it.
            picked = control<QComboBox>(dialog, "cbbGHDW")->currentText();
            QTest::keyClick(dialog, Qt::Key_F2);
        });
    });
    QTest::keyClick(&window, Qt::Key_F2);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    // Expected: the pick list's name and title, btnAdd shown and lblJBR hidden, the column header
    // and width 180, and the second row's text.
    QCOMPARE(seen, (QStringList{"TfrmYKRKSS", "供货单位选择-双击表格内容进行选择", "1", "0", "供货单位", "180",
                                "九州通"}));
    QCOMPARE(picked, QString("九州通"));
    QCOMPARE(edit(&window, "edt2")->text(), QString("九州通"));
}

void TstStockInWindow::handlerPickListSearchesAndDeletingSupplierAsksFirst()
{
    TestProgram& p = *m_program;
    // FormMode 2 is set before the first pick list is built; the window then shows the handler
    // title, lblJBR and no btnAdd.
    p.session.FormMode = 2;
    {
        // The inner scope destroys this pick list before the second one is built.
        PartyPickList picker(p.ctx, StoreSide::warehouse());
        picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QCOMPARE(picker.windowTitle(), QString("经办人选择-双击表格内容进行选择"));
        QVERIFY(control<QLabel>(&picker, "lblJBR")->isVisible());
        QVERIFY(!control<QPushButton>(&picker, "btnAdd")->isVisible());
        auto* grid = control<QTableView>(&picker, "dbgrd1");
        // Both handlers are listed at first.
        QCOMPARE(grid->model()->rowCount(), 2);
        // Only 李四 has an L in its codes (LS and SL), so one row is left; the lowercase "l" still
        // matches.
        typeInto(edit(&picker, "edtSearch"), "l");
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QString("李四"));
        // Clearing the search restores both rows.
        typeInto(edit(&picker, "edtSearch"), "");
        QCOMPARE(grid->model()->rowCount(), 2);
    }
    // FormMode 1 with the pharmacy side gives the supplier pick list, named TfrmYFRKSS.
    p.session.FormMode = 1;
    PartyPickList picker(p.ctx, StoreSide::pharmacy());
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    QCOMPARE(picker.objectName(), QString("TfrmYFRKSS"));
    auto* grid = control<QTableView>(&picker, "dbgrd1");
    ModalDriver driver;
    // The first delete prompt is answered No and the second Yes.
    driver.answer(QMessageBox::No).answer(QMessageBox::Yes);
    // F4 asks about the current row, the first supplier 国药控股; after No both suppliers remain.
    QTest::keyClick(&picker, Qt::Key_F4);
    QCOMPARE(count(p.db, "jb_jhs"), 2);
    int visible = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        visible += grid->isColumnHidden(c) ? 0 : 1;
    // Only 3 of the model's columns are shown in the grid.
    QCOMPARE(visible, 3);
    QTest::keyClick(&picker, Qt::Key_F4);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    // Both prompts show the same text because the first answer changed nothing and the same row
    // stays current.
    QCOMPARE(driver.texts, (QStringList{"是否删除【国药控股】？", "是否删除【国药控股】？"}));
    QCOMPARE(driver.titles.value(0), QString("系统提示"));
    QCOMPARE(count(p.db, "jb_jhs", "jhs = '国药控股'"), 0);
    // The deleted supplier also leaves the grid, leaving one row.
    QCOMPARE(grid->model()->rowCount(), 1);
}

void TstStockInWindow::supplierAddedFromThePickListReachesPickListAndHeader()
{
    TestProgram& p = *m_program;
    p.session.PrintKind = 1;
    StockInWindow window(p.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ModalDriver driver;
    QStringList seen; // what the windows showed, checked once they are closed
    // Answers the supplier editor: records its object name, types a new supplier name and confirms
    // with F2.
    const auto editorStep = [&seen](QWidget* editor) {
        seen << editor->objectName();
        typeInto(control<QLineEdit>(editor, "edtName"), "华润医药");
        QTest::keyClick(editor, Qt::Key_F2);
    };
    // Answers the same editor opened for an existing row: records the name it was filled with,
    // then renames it.
    const auto modifyStep = [&seen](QWidget* editor) {
        seen << control<QLineEdit>(editor, "edtName")->text();
        typeInto(control<QLineEdit>(editor, "edtName"), "九州通医药");
        QTest::keyClick(editor, Qt::Key_F2);
    };
    // Each level defers its work with a zero timer and queues the driver step for the dialog it
    // opens next, so three modal levels are answered in turn.
    const auto pickerStep = [&driver, &seen, editorStep, modifyStep](QWidget* picker) {
        QTimer::singleShot(0, picker, [&driver, &seen, editorStep, modifyStep, picker] {
            auto* grid = control<QTableView>(picker, "dbgrd1");
            driver.then(editorStep);
            QTest::keyClick(picker, Qt::Key_F2);
            // After adding, the grid shows 3 suppliers.
            seen << QString::number(grid->model()->rowCount());
            // Row 1 is 九州通, the row F3 edits.
            static_cast<RecordGrid*>(grid)->selectRow(1);
            driver.then(modifyStep);
            QTest::keyClick(picker, Qt::Key_F3);
            // The grid shows the new name at once, without reopening the pick list.
            seen << grid->model()->index(1, 1).data().toString();
            static_cast<QDialog*>(picker)->reject();
        });
    };
    driver.then([&driver, &seen, pickerStep](QWidget* dialog) {
        QTimer::singleShot(0, dialog, [&driver, &seen, pickerStep, dialog] {
            driver.then(pickerStep);
            clickButton(dialog, "btnGHDW");
            // The header's supplier list is read after the pick list closes, with the rename and
            // the new supplier included.
            seen << items(control<QComboBox>(dialog, "cbbGHDW")).join(',');
            // Escape closes the header without taking a supplier; the supplier added through the
            // pick list stays stored.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
    });
    QTest::keyClick(&window, Qt::Key_F2);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    // Expected in order: the editor's name, the row count 3, the old name shown for editing, the
    // renamed row and the header list.
    QCOMPARE(seen, (QStringList{"TfrmYKGhdwS", "3", "九州通", "九州通医药", "国药控股,九州通医药,华润医药"}));
    QCOMPARE(count(p.db, "jb_jhs", "jhs = '华润医药'"), 1);
}

void TstStockInWindow::commandsOpenTheStockInWindows()
{
    TestProgram& p = *m_program;
    // Maps command codes to window factories, as the main menu does.
    const CommandWindows windows = allCommandWindows();
    // Two codes open the warehouse window and two the pharmacy window.
    for (const auto& [command, name] : {std::pair{"N012", "TfrmYkRk"}, {"N022", "TfrmYkRk"}, {"N014", "TfrmYfRk"},
                                        {"N024", "TfrmYfRk"}}) {
        QVERIFY2(windows.contains(command), command);
        // The factory builds the window without a parent; unique_ptr deletes it at the end of each
        // pass.
        std::unique_ptr<QDialog> window(windows.find(command)(p.ctx, nullptr));
        QCOMPARE(window->objectName(), QString(name));
        // The stocktake test sets captions on lbl2 to lbl4 by name, so every window these commands
        // open must have those labels.
        QVERIFY(window->findChild<QLabel*>("lbl2") && window->findChild<QLabel*>("lbl3")
                && window->findChild<QLabel*>("lbl4"));
    }
}

// QTEST_MAIN creates the application object the window tests need and runs every private slot,
// with init before each.
QTEST_MAIN(TstStockInWindow)
#include "tst_StockInWindow.moc"
