/*
 * Drives the print toolbar window through real keys and clicks, while a ModalDriver answers each
 * dialog it opens, and checks the button layout, the rights that gate export and design,
 * spreadsheet exports, missing or broken templates, the report designer and the print preview.
 * Each test builds a TestProgram, logs in the administrator and sets the session's PrintKind,
 * PrintSql or document number before it constructs PrintToolsWindow. Driver steps are queued
 * before the key that opens their dialog, and done() is then polled. Any dialog with no queued
 * step lands in driver.unexpected, which each test checks. init makes a fresh temporary folder the
 * current directory, because exports are written there, and cleanup restores the old directory.
 */
#include "printing/PrintTools.h"
#include "printing/PrintToolsWindow.h"
#include "printing/ReportDesigner.h"
#include "support/ModalDriver.h"
#include "support/PrintFixtures.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"

#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QToolButton>
#include <QtTest>

// The print toolbar as the operator meets it: its buttons and keys, its rights, its data and its failures.
class TstPrintToolsWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowHasItsButtonsAndCaption();
    void rightsGateExportAndDesign_data();
    void rightsGateExportAndDesign();
    void failingStatementIsReportedAndToolbarStillOpens();
    void exportWritesEveryFieldAndNeverReplacesAnEarlierFile();
    void exportOfNeverOpenedDatasetWritesNothing();
    void exportChoosesItsFileAndType_data();
    void exportChoosesItsFileAndType();
    void missingTemplateNeitherPreviewsNorFails();
    void designerBuildsAndSavesAMissingTemplate();
    void previewOpensOnTheFilledReport();
    void designerEditsTheTemplateWithALivePreview();

private:
    // Made the current directory for each test, so files written by an export can be counted with
    // entryList.
    QTemporaryDir m_workDir;
    // The directory that was current before init, restored by cleanup.
    QString m_oldDir;
};

namespace {

// Inserts two yk_kcsub batches in a fixed order, so the exports see ids 1 and 2 in that order.
// Their stock is 120 and 3.5. Only the first has a 自编码, "00017", whose leading zeros the export
// must keep. Each name joins name, spec and maker with backslashes.
void addStockRows(Database& db)
{
    insertRow(db, "yk_kcsub", {{"药库", "中心药库"}, {"名称", "阿莫西林胶囊\\0.25g*24粒\\某药厂"}, {"拼音码", "AMXLJN"},
                               {"结存", 120.0}, {"单位", "盒"}, {"批发价", 8.5}, {"实进价", 8.25}, {"零售价", 12.0},
                               {"批号", "A2301"}, {"生产期", "2023-01-05"}, {"有效期", "2025-01-04"}, {"类型", "西药"},
                               {"自编码", "00017"}});
    insertRow(db, "yk_kcsub", {{"药库", "中心药库"}, {"名称", "板蓝根颗粒\\10g*20袋\\某药厂"}, {"拼音码", "BLGKL"},
                               {"结存", 3.5}, {"单位", "袋"}, {"批发价", 1.2}, {"实进价", 1.1}, {"零售价", 1.8},
                               {"批号", "B77"}, {"生产期", "2023-03-01"}, {"有效期", "2024-09-30"}, {"类型", "中成药"}});
}

// Looks up a toolbar button through control() by its object name, after turning the Latin-1 name
// into a QString.
QToolButton* button(QWidget* window, const char* name)
{
    return control<QToolButton>(window, QString::fromLatin1(name));
}

} // namespace

// Runs before every test function.
void TstPrintToolsWindow::init()
{
    QVERIFY(m_workDir.isValid());
    m_oldDir = QDir::currentPath();
    // exports land in the current directory
    QDir(m_workDir.path()).removeRecursively();
    QDir().mkpath(m_workDir.path());
    QDir::setCurrent(m_workDir.path());
}

// Runs after every test function, so later tests never run inside the work folder.
void TstPrintToolsWindow::cleanup()
{
    QDir::setCurrent(m_oldDir);
}

// Checks the object name, caption, fixed size and the five buttons in their order, then checks
// that Escape hides the window.
void TstPrintToolsWindow::windowHasItsButtonsAndCaption()
{
    TestProgram program;
    program.logInAdministrator();
    PrintToolsWindow window(program.ctx);
    QCOMPARE(window.objectName(), "TfrmPrintTools");
    QCOMPARE(window.windowTitle(), "打印工具条");
    QCOMPARE(window.size(), QSize(600, 90));
    const QList<QPair<const char*, QString>> buttons{{"btnPreview", "打印预览 F2"}, {"btnPrint", "直接打印 F3"},
                                                     {"btnExport", "导出数据 F5"}, {"btnModReport", "修改报表 F7"},
                                                     {"btnBack", "关闭返回 Esc"}};
    // Starts below any real x, so the first button passes at x = 0.
    int lastX = -1;
    // Shown before positions are read, so the layout has placed the buttons.
    window.show();
    for (const auto& [name, caption] : buttons) {
        QToolButton* b = button(&window, name);
        QVERIFY2(b, name);
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(b->x() > lastX); // left to right in this order
        lastX = b->x();
    }
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

// Rights are a string of '0' and '1' flags. The row names count positions from 1: 44 gates export
// and 45 gates design. For example, 43 ones followed by "01" puts '0' at 44 and '1' at 45. A
// 43-character string has neither position, and both buttons stay enabled.
void TstPrintToolsWindow::rightsGateExportAndDesign_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<bool>("canExport");
    QTest::addColumn<bool>("canDesign");
    QTest::newRow("every right") << QString(45, '1') << true << true;
    QTest::newRow("0 at 44 denies export only") << QString(43, '1') + "01" << false << true;
    QTest::newRow("0 at 45 denies design only") << QString(44, '1') + "0" << true << false;
    QTest::newRow("both denied") << QString(43, '1') + "00" << false << false;
    QTest::newRow("missing positions allow") << QString(43, '0') << true << true;
}

void TstPrintToolsWindow::rightsGateExportAndDesign()
{
    QFETCH(QString, rights);
    QFETCH(bool, canExport);
    QFETCH(bool, canDesign);
    TestProgram program;
    program.logInAdministrator();
    program.session.OperatorRights = rights;
    addStockRows(program.db);
    // Kind 3 with a plain select, so an allowed export has rows to write.
    program.session.PrintKind = 3;
    program.session.PrintSql = {"select * from yk_kcsub order by id", {}};

    ModalDriver driver;
    QString designerName;
    // Two file choices, each followed by its success message. If export is denied, no step is
    // queued, so any export dialog would show up in driver.unexpected.
    if (canExport)
        driver.chooseFile().answer().chooseFile().answer(); // the key, then the click
    if (canDesign)
        driver.then([&](QWidget* w) {
            designerName = w->objectName();
            static_cast<QDialog*>(w)->reject();
        });
    PrintToolsWindow window(program.ctx);
    window.show();
    QCOMPARE(button(&window, "btnExport")->isEnabled(), canExport);
    QCOMPARE(button(&window, "btnModReport")->isEnabled(), canDesign);
    QVERIFY(button(&window, "btnPreview")->isEnabled());
    QVERIFY(button(&window, "btnPrint")->isEnabled());

    QTest::keyClick(&window, Qt::Key_F5);
    // With export allowed, this click starts a second export, and a second file choice is queued
    // for it.
    QTest::mouseClick(button(&window, "btnExport"), Qt::LeftButton); // a disabled button ignores the click
    QTest::keyClick(&window, Qt::Key_F7);
    // Waits until every queued step has been used.
    QTRY_VERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    const QStringList written = QDir::current().entryList({"*.xls"}, QDir::Files);
    // the key exported once; the click a second time, into a file of its own
    QCOMPARE(written.size(), canExport ? 2 : 0);
    if (canExport)
        QVERIFY(driver.texts.value(0).startsWith("导出成功！文件存放位置："));
    // Stays empty when design is denied, because no designer step was queued and none may appear.
    QCOMPARE(designerName, canDesign ? "frmReportDesigner" : "");
}

// A statement on a missing table must produce an error box over the toolbar, and the toolbar must
// still open, close and be deleted.
void TstPrintToolsWindow::failingStatementIsReportedAndToolbarStillOpens()
{
    TestProgram program;
    program.logInAdministrator();
    // Kind 16 is a list kind, so the failing statement is the one that runs.
    program.session.PrintKind = 16;
    program.session.PrintSql = {"select * from no_such_table", {}};
    ModalDriver driver;
    // QPointer turns null once the toolbar is deleted, which the check after the run relies on.
    QPointer<QWidget> toolbar;
    bool reported = false;
    // the toolbar and its error box may reach the driver in either order
    auto step = [&](QWidget* w) {
        // The widget that is not a message box is taken as the toolbar. For the box, its text is
        // recorded, its parent is taken as the toolbar, the visibility of that parent is noted,
        // and the box is accepted.
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            toolbar = w;
        } else {
            driver.texts << box->text();
            toolbar = box->parentWidget();
            reported = toolbar && toolbar->isVisible(); // still open under the error
            box->accept();
        }
        // Escape is sent only once the toolbar is known and an error text has been recorded. A
        // zero-time single shot makes it arrive after this step has returned.
        if (toolbar && !driver.texts.isEmpty())
            QTimer::singleShot(0, toolbar, [&] { QTest::keyClick(toolbar, Qt::Key_Escape); });
    };
    // The same step is queued twice, so either arrival order is handled.
    driver.then(step).then(step);
    // No parent window. The checks below expect the toolbar to be closed and deleted by the time
    // this call returns.
    openPrintTools(program.ctx, nullptr);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(reported);
    QVERIFY2(driver.texts.value(0).contains("no_such_table"), qPrintable(driver.texts.value(0)));
    QVERIFY(!toolbar); // deleted after closing
    // The failed load must not clear or rewrite the session's statement.
    QCOMPARE(program.session.PrintSql.sql, "select * from no_such_table"); // shared values stay as they were
}

// Two exports of the same data must write two distinct files that hold every table field, keep
// types, and leave the first file in place.
void TstPrintToolsWindow::exportWritesEveryFieldAndNeverReplacesAnEarlierFile()
{
    TestProgram program;
    program.logInAdministrator();
    addStockRows(program.db);
    program.session.PrintKind = 3;
    // Leading and trailing spaces and one bound value. Both fixture rows have 结存 above 1 (120 and
    // 3.5), so both are exported.
    program.session.PrintSql = {"  select * from yk_kcsub where 结存 > ? order by id  ", {1}};
    PrintToolsWindow window(program.ctx);
    window.show();
    ModalDriver driver;
    // the file dialog's proposal accepted as it stands: the export writes what it always wrote
    driver.chooseFile().answer().chooseFile().answer();
    // The second export proposes the same time-stamped name, so it must get a name of its own. The
    // pattern checked below allows a "-2" suffix.
    QTest::keyClick(&window, Qt::Key_F5);
    QTest::keyClick(&window, Qt::Key_F5);
    QTRY_VERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));

    // Sorted by name, so files[0] is the plain time-stamped name.
    QStringList files = QDir::current().entryList({"*.xls"}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    // each message names the file it wrote
    for (int i = 0; i < 2; ++i) {
        const QString text = driver.texts.value(i);
        QVERIFY2(text.startsWith("导出成功！文件存放位置："), qPrintable(text));
        // The text after the full-width colon is the written path, and its file name must be one
        // of the files on disk.
        QVERIFY2(files.contains(QFileInfo(text.section("：", 1)).fileName()), qPrintable(text));
        QCOMPARE(driver.titles.value(i), "提示");
    }
    QVERIFY(QRegularExpression("^\\d{14}(-2)?\\.xls$").match(files[0]).hasMatch());
    // The names offered in the two file dialogs, sorted, must be exactly the files written.
    QStringList chosen;
    for (const QString& file : std::as_const(driver.files))
        chosen << QFileInfo(file).fileName();
    chosen.sort();
    QCOMPARE(chosen, files);

    QString error;
    // readSpreadsheet returns sheets as arrays of rows, and each row is an array of cells with a
    // type and a value.
    const QJsonArray sheets = readSpreadsheet(QDir::current().filePath(files[0]), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    const QJsonArray rows = sheets[0].toArray();
    // One header row plus the two data rows.
    QCOMPARE(rows.size(), 3);
    // Every column of yk_kcsub in table order, including those the fixture left empty.
    const QStringList expectedFields{"id", "药库", "名称", "拼音码", "五笔码", "自编码", "结存", "单位", "批发价",
                                     "实进价", "零售价", "批号", "生产期", "有效期", "类型", "药品编号", "供货商",
                                     "药品类别", "条形码"};
    QStringList fields;
    for (const QJsonValue cell : rows[0].toArray()) {
        QCOMPARE(cell["type"].toString(), "text");
        fields << cell["value"].toString();
    }
    QCOMPARE(fields, expectedFields);
    const QJsonArray first = rows[1].toArray();
    QCOMPARE(first.size(), expectedFields.size());
    // Finds a cell by its field's position in the header.
    auto cell = [&](const QJsonArray& row, const QString& field) { return row[expectedFields.indexOf(field)]; };
    QCOMPARE(cell(first, "id")["type"].toString(), "number");
    QCOMPARE(cell(first, "id")["value"].toDouble(), 1.0);
    QCOMPARE(cell(first, "名称")["value"].toString(), "阿莫西林胶囊\\0.25g*24粒\\某药厂");
    QCOMPARE(cell(first, "结存")["type"].toString(), "number");
    QCOMPARE(cell(first, "结存")["value"].toDouble(), 120.0);
    QCOMPARE(cell(first, "实进价")["value"].toDouble(), 8.25);
    // Dates are written as text, not as numbers.
    QCOMPARE(cell(first, "有效期")["type"].toString(), "text");
    QCOMPARE(cell(first, "有效期")["value"].toString(), "2025-01-04");
    QCOMPARE(cell(first, "自编码")["type"].toString(), "text"); // a code keeps its leading zeros
    QCOMPARE(cell(first, "自编码")["value"].toString(), "00017");
    const QJsonArray second = rows[2].toArray();
    QCOMPARE(cell(second, "结存")["value"].toDouble(), 3.5);
    QCOMPARE(cell(second, "类型")["value"].toString(), "中成药");
}

// A document kind whose document number is only blanks loads nothing, so an export shows a message
// and writes no file.
void TstPrintToolsWindow::exportOfNeverOpenedDatasetWritesNothing()
{
    TestProgram program;
    program.logInAdministrator();
    program.session.PrintKind = 1;
    program.session.CurrentDocNo = "  "; // no document: nothing is loaded
    PrintToolsWindow window(program.ctx);
    window.show();
    ModalDriver driver;
    // One step: the "nothing to export" message.
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F5);
    QTRY_VERIFY(driver.done());
    QCOMPARE(driver.texts.value(0), "没有可以导出的数据。");
    QVERIFY(QDir::current().entryList({"*.xls"}, QDir::Files).isEmpty());
}

// filter is the index of the type chosen in the file dialog: 0 writes .xls and 1 writes .xlsx.
// typed is the name entered, and empty keeps the proposal. -2 marks the cancelled row, in which
// the dialog is rejected.
void TstPrintToolsWindow::exportChoosesItsFileAndType_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written"); // a pattern; empty when nothing is written
    QTest::newRow("the newer type renames the proposal") << 1 << "" << "^\\d{14}\\.xlsx$";
    QTest::newRow("a typed name gets the chosen type") << 1 << "库存" << "^库存\\.xlsx$";
    QTest::newRow("a typed suffix decides the type") << 0 << "库存.xlsx" << "^库存\\.xlsx$";
    QTest::newRow("a typed name gets the default type") << 0 << "库存" << "^库存\\.xls$";
    QTest::newRow("cancelled") << -2 << "" << "";
}

void TstPrintToolsWindow::exportChoosesItsFileAndType()
{
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    TestProgram program;
    program.logInAdministrator();
    addStockRows(program.db);
    program.session.PrintKind = 3;
    program.session.PrintSql = {"select 名称, 结存, 零售价, 有效期, 自编码 from yk_kcsub order by id", {}};
    PrintToolsWindow window(program.ctx);
    window.show();
    ModalDriver driver;
    QString dialogName;
    // For a cancel, the dialog is rejected and its object name recorded.
    if (filter == -2)
        driver.then([&](QWidget* w) {
            dialogName = w->objectName();
            static_cast<QDialog*>(w)->reject();
        });
    else
        driver.chooseFile(filter, typed).answer();
    QTest::keyClick(&window, Qt::Key_F5);
    QTRY_VERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));

    // All files, not only .xls, so a stray .xlsx would also count.
    const QStringList files = QDir::current().entryList(QDir::Files);
    if (written.isEmpty()) {
        QCOMPARE(dialogName, "dlgExportFile");
        QVERIFY(files.isEmpty());
        QVERIFY(driver.texts.isEmpty()); // a cancelled export says nothing
        return;
    }
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(written).match(files[0]).hasMatch(), qPrintable(files[0]));
    // The message shows the full path with native separators.
    QCOMPARE(driver.texts.value(0), "导出成功！文件存放位置：" + QDir::toNativeSeparators(QDir::current().filePath(files[0])));
    QString error;
    // An .xls file only has its row count checked: the header plus two rows.
    if (files[0].endsWith(".xls")) {
        QCOMPARE(readSpreadsheet(files[0], &error)[0].toArray().size(), 3);
        return;
    }
    // readWorkbook returns sheets whose rows hold cells with a value and a number format.
    const QJsonArray sheets = readWorkbook(files[0], &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    const QJsonArray rows = sheets[0]["rows"].toArray();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0][0]["value"].toString(), "名称");
    QCOMPARE(rows[1][0]["value"].toString(), "阿莫西林胶囊\\0.25g*24粒\\某药厂");
    QCOMPARE(rows[2][1]["value"].toDouble(), 3.5);
    // Numbers keep at least one decimal in the format: 3.5 and 12.0 both carry "0.0".
    QCOMPARE(rows[2][1]["format"].toString(), "0.0");
    QCOMPARE(rows[1][2]["value"].toDouble(), 12.0);
    QCOMPARE(rows[1][2]["format"].toString(), "0.0");
    QCOMPARE(rows[1][3]["value"].toString(), "2025-01-04");
    QCOMPARE(rows[1][4]["value"].toString(), "00017");
}

// Kind 16 uses yfkc.fr3. With no template, preview and direct print each report the missing file,
// print nothing and leave the toolbar open.
void TstPrintToolsWindow::missingTemplateNeitherPreviewsNorFails()
{
    TestProgram program; // its program folder has no RepMod at all
    program.logInAdministrator();
    addStockRows(program.db);
    program.session.PrintKind = 16;
    program.session.PrintSql = {"select * from yk_kcsub", {}};
    PrintToolsWindow window(program.ctx);
    const QString pdf = QDir::current().filePath("out.pdf");
    // Direct printing goes to this PDF instead of a printer.
    window.setPrintFile(pdf);
    window.show();
    ModalDriver driver;
    // One answer for the message after F2 and one for the message after F3.
    driver.answer().answer();
    QTest::keyClick(&window, Qt::Key_F2);
    QTest::keyClick(&window, Qt::Key_F3);
    QTRY_VERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.texts.value(0).startsWith("找不到报表文件："));
    QVERIFY(driver.texts.value(0).contains("yfkc.fr3"));
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(window.isVisible());
}

// Kind 6 uses ykyxq.fr3. The designer opens empty on the missing template, saves new source to the
// data folder, and the toolbar then prints with it.
void TstPrintToolsWindow::designerBuildsAndSavesAMissingTemplate()
{
    TestProgram program;
    program.logInAdministrator();
    // The padded name is expected back trimmed in the printed text.
    program.session.OrgName = "  城东社区卫生服务中心 ";
    addStockRows(program.db);
    program.session.PrintKind = 6;
    program.session.PrintSql = {"select * from yk_kcsub", {}};
    PrintToolsWindow window(program.ctx);
    window.show();
    const QString path = program.ctx.dataPath("RepMod/ykyxq.fr3");
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        auto* designer = qobject_cast<ReportDesigner*>(w);
        QVERIFY(designer);
        auto* source = control<QPlainTextEdit>(designer, "edtSource");
        QVERIFY(source);
        QCOMPARE(source->toPlainText(), QString()); // a missing template opens empty
        // A minimal template: Memo1 for the header text, and a frxdbdtst2 section that repeats
        // once per row with its 批号.
        source->setPlainText("<p>{{Memo1}}</p><table><thead><tr><th>批号</th></tr></thead>"
                             "{{#frxdbdtst2}}<tr><td>{{批号}}</td></tr>{{/frxdbdtst2}}</table>");
        QVERIFY(clickButton(designer, "btnSave"));
        QVERIFY(clickButton(designer, "btnBack"));
    });
    QTest::keyClick(&window, Qt::Key_F7);
    QTRY_VERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(QFile::exists(path));

    // the saved template now prints
    const QString pdf = QDir::current().filePath("saved.pdf");
    window.setPrintFile(pdf);
    // The PDF is read right after the key, so direct printing must finish while the key is
    // handled.
    QTest::keyClick(&window, Qt::Key_F3);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("城东社区卫生服务中心"), qPrintable(text));
    QVERIFY2(text.contains("A2301"), qPrintable(text));
    QVERIFY(text.contains("B77"));
}

// A two-row report in a one-line-per-row template must open in the preview dialog as exactly one
// page.
void TstPrintToolsWindow::previewOpensOnTheFilledReport()
{
    TestProgram program;
    program.logInAdministrator();
    addStockRows(program.db);
    // The template is written where kind 3 looks for ykkc.fr3.
    QDir().mkpath(program.ctx.dataPath("RepMod"));
    QFile file(program.ctx.dataPath("RepMod/ykkc.fr3"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<p>{{Memo1}}</p>{{#frxdbdtst2}}<p>{{名称}}</p>{{/frxdbdtst2}}");
    file.close();
    program.session.PrintKind = 3;
    program.session.PrintSql = {"select * from yk_kcsub", {}};
    PrintToolsWindow window(program.ctx);
    window.show();
    int pages = 0;
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
        QVERIFY(preview);
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        QVERIFY(widget);
        // Polled, because the preview may report no pages until it has laid out.
        QTRY_VERIFY(widget->pageCount() > 0);
        pages = widget->pageCount();
        preview->reject();
    });
    QTest::keyClick(&window, Qt::Key_F2);
    QTRY_VERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(pages, 1);
}

// Kind 4 uses ykjy.fr3. Editing the source in the designer updates its preview, and Yes in the
// closing question writes the edit to the file.
void TstPrintToolsWindow::designerEditsTheTemplateWithALivePreview()
{
    TestProgram program;
    program.logInAdministrator();
    addStockRows(program.db);
    QDir().mkpath(program.ctx.dataPath("RepMod"));
    const QString path = program.ctx.dataPath("RepMod/ykjy.fr3");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<p>{{Memo1}}</p>");
    file.close();
    program.session.PrintKind = 4;
    program.session.PrintSql = {"select * from yk_kcsub", {}};
    PrintToolsWindow window(program.ctx);
    window.show();
    int pagesBefore = 0;
    int pagesAfter = 0;
    ModalDriver driver;
    QString opened;
    driver.then([&](QWidget* w) {
        auto* source = control<QPlainTextEdit>(w, "edtSource");
        auto* preview = w->findChild<QPrintPreviewWidget*>("previewReport");
        // Only when both the source editor and the preview are found. Otherwise the values stay 0
        // and the comparisons below fail.
        if (source && preview) {
            opened = source->toPlainText();
            QTest::qWaitFor([&] { return preview->pageCount() > 0; });
            pagesBefore = preview->pageCount();
            // a forced page break after each row: the preview follows the source as it is typed
            source->selectAll();
            // Replaces the whole source with a section that forces a page break after each row.
            source->insertPlainText("{{#frxdbdtst2}}<p style=\"page-break-after: always\">{{批号}}</p>{{/frxdbdtst2}}");
            QTest::qWaitFor([&] { return preview->pageCount() == 2; });
            pagesAfter = preview->pageCount();
        }
        // unsaved: closing asks, and Yes saves (clicked once this step has returned, so the driver sees the question)
        QTimer::singleShot(0, w, [w] { clickButton(w, "btnBack"); });
    }).answer(QMessageBox::Yes);
    QTest::keyClick(&window, Qt::Key_F7);
    QTRY_VERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts.value(0), "报表已修改，保存吗？");
    QCOMPARE(opened, "<p>{{Memo1}}</p>");
    QCOMPARE(pagesBefore, 1);
    QCOMPARE(pagesAfter, 2);
    // Read back from disk to show that the Yes answer saved the edited source.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll()).contains("page-break-after"));
}

QTEST_MAIN(TstPrintToolsWindow)
#include "tst_PrintToolsWindow.moc"
