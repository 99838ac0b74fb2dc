/*
 * Drives the stock-in and stock-out windows the way an operator with a barcode scanner would: keys
 * go to named controls, and a ModalDriver answers the message boxes and dialogs those keys open.
 * The helpers start a document, type a scan and pick a drug. Each test checks what the window
 * shows, then what saving leaves in the trace tables: zs_code, zs_product, zs_move and
 * zs_required. init gives every test function a fresh TestProgram with one drug, so a test never
 * sees the codes another one saved.
 */
#include "db/Database.h"
#include "documents/StockInWindow.h"
#include "documents/StockOutWindow.h"
#include "admin/TraceSettingsDialog.h"
#include "masterdata/DrugEditor.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace Fixtures;

namespace {

// The ASCII group separator. In the raw GS1 form of a code it ends the variable-length batch field
// (10), so the serial field (21) after it is read as its own field and not as part of the batch.
const QString Gs(QChar(0x1d));
// two boxes of one imported product: GTIN 06901234567892, batch B2026A, expiry 2027-01-31
const QString FirstBox = "0106901234567892" "17270131" "10B2026A" + Gs + "21SN0001";
// The same product and batch as FirstBox, but with another serial and in the bracketed
// human-readable form, so both spellings of a code must be parsed into the same fields.
const QString SecondBox = "(01)06901234567892(17)270131(10)B2026A(21)SN0002";

QLineEdit* edit(QWidget* w, const QString& name)
{
    return control<QLineEdit>(w, name);
}

// Waits until the window is active, so the key clicks that follow reach it. A failed QVERIFY here
// returns from this helper only; the test function goes on but is marked failed.
void open(QWidget& window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// F2, and the header dialog confirmed as it proposes.
void startDocument(QWidget& window, ModalDriver& driver)
{
    // The step is queued before the F2 that opens the header dialog, because that dialog runs
    // modally inside the keyClick and the call returns only once the dialog is closed.
    driver.then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_F2); });
    QTest::keyClick(&window, Qt::Key_F2);
    QVERIFY(driver.done());
    // After the dialog closes, the window is activated again so the next keys go to it and not to
    // whatever took focus.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// What a scanner types into the focused `field`: the code key by key, the group separator as Ctrl+], then Enter.
void typeScan(QWidget* field, const QString& code)
{
    for (const QChar c : code) {
        // The group separator cannot be typed as a plain character, so the key events are built by
        // hand: the key is Ctrl+] and the event text is the separator itself, as a keyboard-wedge
        // scanner sends it.
        if (c == QChar(0x1d)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_BracketRight, Qt::ControlModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_BracketRight, Qt::ControlModifier, QString(c));
            QApplication::sendEvent(field, &press);
            QApplication::sendEvent(field, &release);
        } else {
            // Codes here are ASCII, so toLatin1 keeps each character; a character above U+00FF
            // would be sent as 0.
            QTest::keyClick(field, c.toLatin1());
        }
    }
    QTest::keyClick(field, Qt::Key_Return);
}

// A scanner at the scan field.
void scan(QWidget& window, const QString& code)
{
    auto* field = edit(&window, "edtTraceCode");
    field->setFocus();
    typeScan(field, code);
}

// Return in the search field lists the matches in dbgrdShow, and Return in that grid picks the
// current row; the grid hides once a drug is picked, which is the check below.
void pickDrug(QWidget& window, const QString& code)
{
    auto* search = edit(&window, "edtSearch");
    typeInto(search, code);
    auto* results = control<QTableView>(&window, "dbgrdShow");
    QTest::keyClick(search, Qt::Key_Return);
    QTest::keyClick(results, Qt::Key_Return);
    QVERIFY(!results->isVisible());
}

// Column 11 of the document's line grid holds the codes scanned against the whole packs the line
// needs, written as "scanned/packs", for example "2/2" or "1/3".
QString lineCodes(QWidget& window, int row)
{
    auto* grid = control<QTableView>(&window, "dbgrd1");
    return grid->model()->index(row, 11).data().toString();
}

} // namespace

class TstTraceWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void scannedBoxesPickTheirDrugAndGoInWithTheLine();
    void aScanIntoTheQuantityPicksTheBatchAndTheBoxMovesWithTheTransfer();
    void fewerCodesThanBoxesAsksBeforeSaving();
    void aDrugThatRequiresItsCodesIsNotSavedWithoutThem();

private:
    std::unique_ptr<TestProgram> m_program;
};

// QtTest calls init before every test function, so each one starts from a new database with an
// administrator logged in. The drug's 换算系数 of 10 turns the quantities typed later into pack
// counts: 20 gives 2, 30 gives 3.
void TstTraceWindows::init()
{
    m_program = std::make_unique<TestProgram>();
    m_program->logInAdministrator();
    Database& db = m_program->db;
    insertRow(db, "jb_jhs", {{"jhs", "九州通"}, {"py", "JZT"}, {"wb", "VYC"}});
    insertRow(db, "jb_cgry", {{"mc", "张三"}, {"py", "ZS"}, {"wb", "XD"}});
    addDrug(db, {{"换算系数", 10}});
}

void TstTraceWindows::scannedBoxesPickTheirDrugAndGoInWithTheLine()
{
    Database& db = m_program->db;
    StockInWindow window(m_program->ctx, StoreSide::warehouse());
    ModalDriver driver;
    open(window);
    startDocument(window, driver);

    // a product never seen: the operator picks its drug first
    driver.answer();
    // The product code is not yet linked to any drug, so the scan only raises a message, which
    // answer() closes. The message must name the product code.
    scan(window, FirstBox);
    QVERIFY(driver.done());
    QVERIFY2(driver.texts.last().contains("产品码 06901234567892 还没有对应的药品"), qPrintable(driver.texts.last()));
    pickDrug(window, "AMX");
    // Yes accepts linking the product code to the drug just picked; the same scan then fills the
    // batch and expiry from the code's fields.
    driver.answer(QMessageBox::Yes);
    scan(window, FirstBox);
    QVERIFY(driver.done());
    QVERIFY(driver.texts.last().contains("它是“阿莫西林胶囊\\0.25g*24\\华北制药”吗"));
    QCOMPARE(edit(&window, "edt18")->text(), "B2026A");
    QCOMPARE(control<QDateTimeEdit>(&window, "dtp2")->date(), QDate(2027, 1, 31));
    // the second box of the product is known now; the same box twice is refused
    scan(window, SecondBox);
    driver.answer();
    scan(window, SecondBox);
    QVERIFY(driver.texts.last().contains("已在本单据中扫描过"));
    QCOMPARE(control<QLabel>(&window, "lblTraceCount")->text(), "已扫描2盒");

    // 20 units at a factor of 10 is 2 packs, and two codes were scanned, so the line shows "2/2"
    // and saving asks nothing before it succeeds.
    typeInto(edit(&window, "edt7"), "20");
    QTest::keyClick(&window, Qt::Key_F9);
    QCOMPARE(lineCodes(window, 0), "2/2");
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY(driver.done());
    QCOMPARE(driver.texts.last(), "数据存储成功！");
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    // Both boxes are in the warehouse stock under the batch, yet only one product row exists for
    // the two of them.
    QCOMPARE(count(db, "zs_code", "状态 = '在库' and 库房 = '中心药库' and 批号 = 'B2026A'"), 2);
    QCOMPARE(count(db, "zs_product", "产品码 = '06901234567892'"), 1);

    // the next document: a box received already cannot come in again, and scanning it picks nothing
    startDocument(window, driver);
    driver.answer();
    scan(window, SecondBox);
    QVERIFY(driver.texts.last().contains("同一盒药不能再次入库"));
    QCOMPARE(edit(&window, "edtSearch")->text(), "");
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
}

void TstTraceWindows::aScanIntoTheQuantityPicksTheBatchAndTheBoxMovesWithTheTransfer()
{
    Database& db = m_program->db;
    const QString drug = stockNameOf(db, 1);
    // A stock row of 30 in batch B5, plus a zs_code row that ties the code to that stock row's id,
    // so the scan can find both the drug and the batch.
    const qint64 batch = addStock(db, StoreSide::warehouse(), drug, {{"结存", 30}, {"批号", "B5"}});
    insertRow(db, "zs_code", {{"追溯码", "81234560000012345678"}, {"类型", "20位码"}, {"产品码", "8123456"},
                              {"名称", drug}, {"批号", "B5"}, {"库别", "药库"}, {"库存ID", batch},
                              {"库房", "中心药库"}, {"状态", "在库"}, {"时间", "2026-01-01 08:00:00"}});
    StockOutWindow window(m_program->ctx, StoreSide::warehouse());
    ModalDriver driver;
    open(window);
    startDocument(window, driver);

    // the scanner types while the quantity box has the focus: the code is a scan, not a quantity
    auto* quantity = edit(&window, "edt7");
    quantity->setFocus();
    // The scanner types into the quantity field. The window must treat the keys as a scan and fill
    // the drug and batch from it, leaving no digits of the code in the quantity.
    typeScan(quantity, "81234560000012345678");
    QCOMPARE(edit(&window, "edtSearch")->text(), drug);
    QCOMPARE(edit(&window, "edt18")->text(), "B5");
    QVERIFY2(!quantity->text().contains("8123456"), qPrintable(quantity->text()));
    QCOMPARE(control<QLabel>(&window, "lblTraceCount")->text(), "已扫描1盒");

    // 10 units is one pack, matching the single code, so the line reads "1/1".
    typeInto(quantity, "10");
    QTest::keyClick(&window, Qt::Key_F9);
    QCOMPARE(lineCodes(window, 0), "1/1");
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY(driver.done());
    QCOMPARE(driver.texts.last(), "数据存储成功！");
    // the warehouse issued to the out-patient pharmacy (the header's first choice): the box moved there with it
    const QString number = db.value({"select 单据号 from yk_ck", {}}).toString();
    const qint64 pharmacyBatch = db.value({"select id from yf_kcsub", {}}).toLongLong();
    // The code stays in stock but moves to the pharmacy, and its 库存ID now points at the pharmacy's
    // stock row; one zs_move row records the move under the document's number.
    QCOMPARE(db.value({"select 状态 || '@' || 库房 || '#' || 库存ID from zs_code", {}}).toString(),
             QString("在库@门诊药房#%1").arg(pharmacyBatch));
    QCOMPARE(count(db, "zs_move", "单据号 = ? and 单据类型 = '调拨'", {number}), 1);

    // the same box in the warehouse's next document: refused, it is the pharmacy's stock now
    startDocument(window, driver);
    driver.answer();
    // Stock-out checks the code's store. A code held by another store is refused with a message
    // naming both stores, and no drug is picked.
    scan(window, "81234560000012345678");
    QVERIFY(driver.done());
    QCOMPARE(driver.texts.last(), "追溯码 81234560000012345678 是门诊药房的库存，不在中心药库，不能从这里出库。");
    QCOMPARE(edit(&window, "edtSearch")->text(), "");
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
}

void TstTraceWindows::fewerCodesThanBoxesAsksBeforeSaving()
{
    Database& db = m_program->db;
    StockInWindow window(m_program->ctx, StoreSide::warehouse());
    ModalDriver driver;
    open(window);
    startDocument(window, driver);
    pickDrug(window, "AMX");
    driver.answer(QMessageBox::Yes);
    scan(window, FirstBox);
    // 30 units is 3 packs against one code, hence "1/3".
    typeInto(edit(&window, "edt7"), "30");
    QTest::keyClick(&window, Qt::Key_F9);
    QCOMPARE(lineCodes(window, 0), "1/3");

    // one code for three boxes: the operator is asked, and No keeps the document open unsaved
    driver.answer(QMessageBox::No);
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY(driver.done());
    QVERIFY2(driver.texts.last().contains("第1行") && driver.texts.last().contains("追溯码1个，整包装3个"),
             qPrintable(driver.texts.last()));
    QCOMPARE(count(db, "yk_rk"), 0);
    QCOMPARE(count(db, "zs_code"), 0);
    QCOMPARE(lineCodes(window, 0), "1/3");
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
}

void TstTraceWindows::aDrugThatRequiresItsCodesIsNotSavedWithoutThem()
{
    Database& db = m_program->db;
    ModalDriver driver;
    // collection required, set in its window
    {
        TraceSettingsDialog settings(m_program->ctx);
        // The test expects index 2 of cbbMode to be the required mode, which is checked once the
        // dialog is gone.
        control<QComboBox>(&settings, "cbbMode")->setCurrentIndex(2);
        driver.answer();
        QTest::keyClick(&settings, Qt::Key_F2);
        QVERIFY(driver.done());
        QCOMPARE(settings.result(), int(QDialog::Accepted));
    }
    QCOMPARE(m_program->ctx.settings().traceMode(), Settings::TraceMode::Required);
    // the drug is marked in its editor
    {
        m_program->session.AddMode = false;
        DrugEditor editor(m_program->ctx, 1);
        auto* required = control<QCheckBox>(&editor, "chkTraceRequired");
        QVERIFY(!required->isChecked());
        required->setChecked(true);
        driver.answer();
        QTest::keyClick(&editor, Qt::Key_F2);
        QVERIFY(driver.done());
        QCOMPARE(driver.texts.last(), "保存成功！");
    }
    // Ticking the box in the editor writes one zs_required row for drug 1.
    QCOMPARE(count(db, "zs_required", "药品ID = 1"), 1);

    StockInWindow window(m_program->ctx, StoreSide::warehouse());
    open(window);
    startDocument(window, driver);
    pickDrug(window, "AMX");
    typeInto(edit(&window, "edt7"), "20");
    typeInto(edit(&window, "edt18"), "B1");
    QTest::keyClick(&window, Qt::Key_F9);
    // Once the mode is required and the drug is marked, saving a line of 2 packs with no codes is
    // refused outright, with no Yes/No question, so answer() only closes the message. Neither
    // yk_rk nor yk_kcsub gets a row.
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY(driver.done());
    QVERIFY2(driver.texts.last().contains("追溯码0个，整包装2个") && driver.texts.last().contains("必须逐盒扫描"),
             qPrintable(driver.texts.last()));
    QCOMPARE(count(db, "yk_rk"), 0);
    QCOMPARE(count(db, "yk_kcsub"), 0);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
}

QTEST_MAIN(TstTraceWindows)
#include "tst_TraceWindows.moc"
