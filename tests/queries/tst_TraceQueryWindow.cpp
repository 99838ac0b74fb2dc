/*
 * Exercises the traceability code query window as opened from the main window. bookThreeBoxes
 * saves real stock-in and stock-out documents with trace codes, giving a known history for three
 * boxes. The first test then scans codes, looks up documents and batches, and exports movements to
 * CSV, all inside one ModalDriver step. Later steps answer the message boxes and the file dialog
 * the window raises, in order. The second test checks that the command and the export button
 * follow the operator's permission string, including strings shorter than the current permission
 * count.
 */
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "core/Password.h"
#include "documents/StockIn.h"
#include "documents/StockOut.h"
#include "support/TraceCodes.h"
#include "support/Fixtures.h"
#include "support/Grids.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/RecordGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Receipt, transfer and dispense times, in that order, so each movement has its own timestamp.
const QDateTime Received(QDate(2026, 3, 2), QTime(9, 0, 0));
const QDateTime Moved(QDate(2026, 3, 2), QTime(10, 15, 30));
const QDateTime Dispensed(QDate(2026, 3, 3), QTime(8, 5, 0));
// Three 20-digit box codes, which the export labels 20位码.
const QStringList Boxes{"81234560000000000001", "81234560000000000002", "81234560000000000003"};

QList<TraceCode::Code> codes(const QStringList& scanned)
{
    return TraceCodes::read(scanned);
}

// Takes the first stock row of the side's kcsub table and turns it into an outgoing line of
// quantity carrying the given boxes' trace codes. Each side holds one batch when this is called
// here.
DocumentLine lineOf(Database& db, StoreSide side, double quantity, const QStringList& boxes)
{
    const QSqlRecord row = db.records({QStringLiteral("select * from %1").arg(side.table("kcsub")), {}}).value(0);
    DocumentLine line = PickedBatch::fromRow(row).line(quantity);
    line.traceCodes = codes(boxes);
    return line;
}

// Three boxes of amoxicillin B7 bought from 九州通 into 中心药库; boxes 1 and 3 transferred to 门诊药房, which
// dispenses box 1 to 内科. The document numbers the saves gave, in that order.
QStringList bookThreeBoxes(Database& db)
{
    QStringList numbers;
    QString number, error;
    DocumentLine purchase;
    purchase.stockName = Fixtures::stockNameOf(db, Fixtures::addDrug(db));
    // 72 units in three boxes of 24, matching the 0.25g*24 specification in the export. The
    // transfer moves 48, two boxes, and the dispense moves 24, one box.
    purchase.quantity = 72;
    purchase.wholesalePrice = 0.5;
    purchase.purchasePrice = 0.45;
    purchase.retailPrice = 0.8;
    purchase.batch = "B7";
    purchase.produced = "2026-01-01";
    purchase.expires = "2028-01-01";
    purchase.unit = "粒";
    purchase.traceCodes = codes(Boxes);
    StockInDocument in(StoreSide::warehouse());
    in.add(purchase);
    // A failed save stops the test run with the error, since every later step depends on these
    // documents.
    if (!in.save(db, {"", "九州通", "中心药库", "张三", ""}, "管理员", Received, &number, &error))
        qFatal("%s", qPrintable(error));
    numbers << number;
    StockOutDocument transfer(StoreSide::warehouse());
    transfer.add(lineOf(db, StoreSide::warehouse(), 48, {Boxes[0], Boxes[2]}));
    if (transfer.save(db, {"", "门诊药房", "中心药库", "张三"}, "管理员", Moved, &number, &error)
        != StockOutDocument::SaveResult::Saved)
        qFatal("%s", qPrintable(error));
    numbers << number;
    StockOutDocument dispense(StoreSide::pharmacy());
    dispense.add(lineOf(db, StoreSide::pharmacy(), 24, {Boxes[0]}));
    if (dispense.save(db, {"", "内科", "门诊药房", "李四"}, "李四", Dispensed, &number, &error)
        != StockOutDocument::SaveResult::Saved)
        qFatal("%s", qPrintable(error));
    numbers << number;
    return numbers;
}

// Types a code into the scan field and confirms with Return.
void scan(QWidget* window, const QString& code)
{
    auto* field = control<QLineEdit>(window, "edtCode");
    typeInto(field, code);
    QTest::keyClick(field, Qt::Key_Return);
}

QString shown(QWidget* window, const QString& label)
{
    return control<QLabel>(window, label)->text();
}

} // namespace

// The traceability code query, opened from the pharmacy reports of the main window as an operator would.
class TstTraceQueryWindow : public QObject
{
    Q_OBJECT
private slots:
    void aScannedBoxShowsWhereItWent();
    void commandAndExportFollowThePermissions();

private:
    QTemporaryDir m_dir;
};

// Everything the window shows is collected into seen while it is open and compared in one go after
// it closes. driver.texts gathers the message box texts.
void TstTraceQueryWindow::aScannedBoxShowsWhereItWent()
{
    TestProgram program;
    program.logInAdministrator();
    const QStringList numbers = bookThreeBoxes(program.db);
    QCOMPARE(numbers[1], numbers[0]); // each kind of document is numbered on its own
    const QString drug = program.db.value({"select 名称 from yk_kcsub", {}}).toString();
    const QString file = m_dir.filePath("上传");
    MainWindow main(program.ctx, allCommandWindows());
    ModalDriver driver;
    QStringList seen;
    driver.then([&](QWidget* w) {
        // The first step handles the query window itself, which opens on the pharmacy side.
        QCOMPARE(w->objectName(), "TfrmZsmCx");
        seen << w->windowTitle() << control<QComboBox>(w, "cbbSide")->currentText();
        auto* grid = control<RecordGrid>(w, "dbgrdShow");

        // a box: where it came from, where it went, with which documents and who booked them
        scan(w, Boxes[0]);
        // Box 1 went receipt, transfer, dispense. It left from 中心药库 twice and then from 门诊药房, with
        // partners 九州通, 门诊药房 and 内科.
        seen << shown(w, "lblBox") << Grids::values(grid, "单据类型").join(',')
             << Grids::values(grid, "单据号").join(',') << Grids::values(grid, "库房").join(',')
             << Grids::values(grid, "往来单位").join(',') << Grids::values(grid, "操作员").join(',')
             << shown(w, "lblCount");
        // The 13-digit barcode raises a message naming its length, and the unknown box raises the
        // no-record message. The two answers queued after this step take both.
        scan(w, "6901234567892");        // the package's barcode
        scan(w, "81234560000000009999"); // a box no document moved

        // a document's boxes: the receipt and the transfer share their number until the kind is chosen; a
        // double-click on a box shows its movements
        typeInto(control<QLineEdit>(w, "edtNumber"), numbers[1]);
        QTest::keyClick(w, Qt::Key_F2);
        // With kind 全部, the shared number matches the receipt's 3 boxes and the transfer's 2: five
        // rows but three distinct codes.
        seen << Grids::values(grid, "单据类型").join(',') << shown(w, "lblCount");
        control<QComboBox>(w, "cbbKind")->setCurrentText("调拨");
        QTest::keyClick(w, Qt::Key_F2);
        seen << Grids::values(grid, "追溯码").join(',') << Grids::values(grid, "名称").join(',')
             << shown(w, "lblCount");
        // Box 3 was received and transferred but never dispensed, so double-clicking it shows
        // 入库,调拨 and puts its code in the scan field.
        QVERIFY(Grids::doubleClickRow(grid, "追溯码", Boxes[2]));
        seen << control<QLineEdit>(w, "edtCode")->text() << Grids::values(grid, "单据类型").join(',');

        // a batch's boxes in stock: the pharmacy's, then both sides'
        auto* search = control<QLineEdit>(w, "edtSearch");
        typeText(search, "amxl");
        QTest::keyClick(search, Qt::Key_Return);
        // Return on the drug grid takes the found drug; Return in the batch field runs the batch
        // query. On the pharmacy side only box 3 is left, because box 1 was dispensed and box 2
        // never left the warehouse.
        QTest::keyClick(control<RecordGrid>(w, "dbgrdDrug"), Qt::Key_Return);
        typeInto(control<QLineEdit>(w, "edtBatch"), "B7");
        QTest::keyClick(control<QLineEdit>(w, "edtBatch"), Qt::Key_Return);
        seen << shown(w, "lblDrug") << Grids::values(grid, "追溯码").join(',') << shown(w, "lblCount");
        control<QComboBox>(w, "cbbSide")->setCurrentText("全部");
        QTest::keyClick(w, Qt::Key_F2);
        // Across both sides, box 2 is still in the warehouse and box 3 in the pharmacy.
        seen << Grids::values(grid, "追溯码").join(',') << Grids::values(grid, "库房").join(',');

        // the month's movements of every kind and side, as CSV
        control<QComboBox>(w, "cbbKind")->setCurrentText("全部");
        control<QDateEdit>(w, "dtp1")->setDate(QDate(2026, 3, 1));
        control<QDateEdit>(w, "dtp3")->setDate(QDate(2026, 3, 31));
        // The export covers March's movements of every kind: 3 receipts, 2 transfers and 1
        // dispense make 6.
        keyLater(w, Qt::Key_F5);
    });
    // Two answers for the scan messages, then the file dialog and the export's result message,
    // then Escape closes the window.
    driver.answer().answer();
    driver.chooseFile(1, file).answer();
    driver.then([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    main.commandAction("N068")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));

    const QString moved = Moved.toString("yyyy-MM-dd HH:mm:ss");
    QCOMPARE(seen, (QStringList{"追溯码查询", "药房",
                                "追溯码：" + Boxes[0] + "　药品：" + drug
                                    + "　批号：B7　有效期：2028-01-01　库房：门诊药房（药房）　状态：已出库",
                                "入库,调拨,出库", numbers.join(','), "中心药库,中心药库,门诊药房", "九州通,门诊药房,内科",
                                "管理员,管理员,李四", "合计：流向记录[3]条",
                                "入库,入库,入库,调拨,调拨", "合计：追溯码[3]个",
                                Boxes[0] + "," + Boxes[2], drug + "," + drug, "合计：追溯码[2]个",
                                Boxes[2], "入库,调拨",
                                "药品：" + drug, Boxes[2], "合计：追溯码[1]个",
                                Boxes[1] + "," + Boxes[2], "中心药库,门诊药房"}));
    QCOMPARE(driver.texts.size(), 3);
    QVERIFY2(driver.texts[0].contains("13 位"), qPrintable(driver.texts[0]));
    QCOMPARE(driver.texts[1], "追溯码 81234560000000009999 没有流向记录：这盒药没有随任何单据入库或出库。");
    // The window appends .csv to the chosen name.
    QCOMPARE(driver.files, QStringList{file + ".csv"});
    QCOMPARE(driver.texts[2], "导出成功！共 6 条流向记录，文件存放位置：" + QDir::toNativeSeparators(file + ".csv"));
    QFile csv(file + ".csv");
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    QCOMPARE(lines.size(), 8); // heading, six movements, the end of the last line
    // The file starts with the UTF-8 byte order mark before the heading.
    QVERIFY(lines[0].startsWith("\xEF\xBB\xBF追溯码,追溯码类型,产品码,药品名称,规格,生产厂商,批号,有效期,单据类型,"));
    // lines[4] holds box 1's transfer. The trailing \r is left over from CRLF line ends after
    // splitting on \n.
    QCOMPARE(QString::fromUtf8(lines[4]),
             Boxes[0] + ",20位码,8123456,阿莫西林胶囊,0.25g*24,华北制药,B7,2028-01-01,调拨," + numbers[1]
                 + ",1,中心药库,门诊药房," + moved + ",管理员\r");
}

void TstTraceQueryWindow::commandAndExportFollowThePermissions()
{
    TestProgram program;
    program.logInAdministrator();
    MainWindow main(program.ctx, allCommandWindows());
    // Position 46 of the rights string gates both N067 and N068; triggering a disabled command
    // opens no window.
    QString rights(PermissionCount, '1');
    // Positions count from 1, so position 46 is index 45.
    rights[46 - 1] = '0';
    main.applyPermissions(rights);
    ModalDriver driver;
    for (const char* command : {"N067", "N068"}) {
        QVERIFY(!main.commandAction(command)->isEnabled());
        QVERIFY(!main.outlookButton(command)->isEnabled());
        main.commandAction(command)->trigger();
    }
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    // a string stored before the query existed allows it
    main.applyPermissions(QString(45, '1'));
    // A string too short to reach position 46 leaves both commands enabled.
    QVERIFY(main.commandAction("N067")->isEnabled());
    QVERIFY(main.outlookButton("N068")->isEnabled());

    // without 导出数据 the export neither shows nor answers its key
    program.session.OperatorRights = QString(43, '1') + "0";
    QStringList seen;
    driver.then([&](QWidget* w) {
        QCOMPARE(w->objectName(), "TfrmZsmCx");
        // With the export right off, the button is disabled and F5 raises nothing, so no dialog
        // step is queued for it.
        seen << QString::number(control<QPushButton>(w, "btnExport")->isEnabled());
        QTest::keyClick(w, Qt::Key_F5);
        // Clearing the rights before closing lets the second opening show the export enabled, as
        // the "1" in seen records.
        program.session.OperatorRights.clear();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // with it, an export of a period without movements says so and writes nothing
    driver.then([&](QWidget* w) {
        QCOMPARE(w->objectName(), "TfrmZsmCx");
        seen << QString::number(control<QPushButton>(w, "btnExport")->isEnabled());
        // No documents were booked, so the default period has no movements. The single answer
        // queued next takes the no-data message, and no file dialog appears.
        keyLater(w, Qt::Key_F5);
    });
    driver.answer();
    driver.then([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    main.commandAction("N067")->trigger();
    main.commandAction("N067")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QCOMPARE(seen, (QStringList{"0", "1"}));
    QCOMPARE(driver.texts, QStringList{"所选时段内没有追溯码流向记录，没有可以导出的数据。"});
}

QTEST_MAIN(TstTraceQueryWindow)
#include "tst_TraceQueryWindow.moc"
