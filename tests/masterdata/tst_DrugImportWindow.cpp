/*
 * Drives the drug catalogue import through the real windows. Each test writes a CSV file into the
 * shared temporary directory and queues the modal driver's steps: choose the file, inspect or act
 * on the preview dialog, then answer the message boxes that follow. Only after that does it click
 * the catalogue window's import button and wait for the driver to finish. Results are then checked
 * in three places: what the preview showed, which messages appeared, and what reached jb_yp and
 * the catalogue grid.
 */
#include "masterdata/DrugListWindow.h"
#include "support/Fixtures.h"
#include "support/Grids.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/RecordGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTableView>
#include <QtTest>

// The catalogue import as an operator meets it: from the drug catalogue's button through the preview to the list.
class TstDrugImportWindow : public QObject
{
    Q_OBJECT
private slots:
    void faultyFileIsPreviewedAndItsSoundRowsImported();
    void nothingIsImportedWhenNoRowIsSound_data();
    void nothingIsImportedWhenNoRowIsSound();

private:
    // Shared by every test function for the life of the test object, so file names must differ
    // between tests and between data rows.
    QTemporaryDir m_dir;
};

namespace {

// Writes the bytes unchanged, so the caller decides the encoding. A file that cannot be opened
// stops the whole run with qFatal. The path is returned so a call can sit inline where the path is
// needed.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
}

// The preview's rows: line, then the text of the problems column.
QList<QPair<int, QString>> previewRows(QWidget* window)
{
    QList<QPair<int, QString>> rows;
    auto* view = control<QTableView>(window, "grdPreview");
    // With no preview grid the list stays empty, so a missing dialog shows up as a failed
    // comparison rather than a crash.
    if (!view)
        return rows;
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows.append({model->index(r, 0).data().toInt(), model->index(r, model->columnCount() - 1).data().toString()});
    return rows;
}

} // namespace

void TstDrugImportWindow::faultyFileIsPreviewedAndItsSoundRowsImported()
{
    TestProgram program;
    program.logInAdministrator();
    // The name and specification match the file's third line, so that line must be reported as
    // already in the catalogue. Number 10001 makes the imported drugs continue at 10002.
    Fixtures::addDrug(program.db, {{"名称", "阿莫西林胶囊"}, {"规格", "0.25g*24"}, {"药品编号", "10001"}});
    // an older system's list, saved in GBK, with a column nobody asked for and one heading not recognised
    const QString text = "品名,规格,厂家,单位,售价,备注,包装数\n"
                         "复方丹参滴丸,27mg*180丸,天士力,瓶,25,,1\n"
                         "阿莫西林胶囊,0.25g*24,华北制药,粒,0.8,,24\n"
                         "板蓝根颗粒,10g*20,白云山,袋,一元,,20\n"
                         ",5ml,某厂,支,3,,10\n"
                         "复方丹参滴丸,27mg*180丸,天士力,瓶,26,又一行,1\n"
                         "维生素C片,0.1g*100,东北制药,片,3.5,,100\n";
    // The text is encoded as GBK rather than UTF-8 so the preview has to detect the encoding; the
    // file label checked below must name GBK.
    QStringEncoder gbk("GBK");
    const QString path = writeFile(m_dir.filePath("旧系统药品.csv"), gbk.encode(text));

    DrugListWindow window(program.ctx);
    window.show();
    ModalDriver driver;
    QString fileLabel;
    QString summary;
    QList<QPair<int, QString>> shown;
    QList<QPair<int, QString>> problemsOnly;
    driver.chooseFile(-1, path).then([&](QWidget* w) {
        QCOMPARE(w->objectName(), "frmDrugImport");
        QCOMPARE(w->windowTitle(), "药品资料导入");
        fileLabel = control<QLabel>(w, "lblFile")->text();
        // headings proposed their fields; the one not recognised is mapped by hand
        QCOMPARE(control<QComboBox>(w, "cboMap名称")->currentText(), "A：品名");
        QCOMPARE(control<QComboBox>(w, "cboMap零售价")->currentText(), "E：售价");
        QComboBox* factor = control<QComboBox>(w, "cboMap换算系数");
        // 包装数 is the heading not recognised, so 换算系数 starts at its first entry and is pointed at
        // column G by hand.
        QCOMPARE(factor->currentIndex(), 0);
        factor->setCurrentIndex(factor->findText("G：包装数"));
        // The summary and rows are read after the manual mapping, so they reflect it.
        summary = control<QLabel>(w, "lblSummary")->text();
        shown = previewRows(w);
        control<QCheckBox>(w, "chkProblemsOnly")->setChecked(true);
        // With the filter on, only the four rows with problems remain, in file order.
        problemsOnly = previewRows(w);
        clickButton(w, "btnStartImport");
    });
    // One answer, for the single completion message checked against driver.texts.
    driver.answer();
    QVERIFY(clickButton(&window, "btnImport"));
    QTRY_VERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));

    QCOMPARE(fileLabel, "文件：旧系统药品.csv（编码 GBK）");
    QCOMPARE(summary, "共 6 行：可导入 2 行，有问题 4 行（导入时跳过）");
    const QList<QPair<int, QString>> expected{
        {2, ""},
        {3, "药品资料中已有此药品（名称和规格相同）"},
        {4, "零售价不是数字：一元"},
        {5, "名称不能为空"},
        {6, "与第 2 行重复"},
        {7, ""},
    };
    QCOMPARE(shown, expected);
    QCOMPARE(problemsOnly, expected.mid(1, 4));
    QCOMPARE(driver.texts, QStringList{"导入完成：新增 2 个药品，跳过 4 行。"});

    // the catalogue holds the new drugs, numbered on and with their codes; the list shows them
    QSqlQuery query = program.db.run({"select 名称, 药品编号, 拼音码, 换算系数, 零售价, 产地 from jb_yp order by id", {}});
    QStringList stored;
    while (query.next())
        stored << QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                              query.value(3).toString(), query.value(4).toString(), query.value(5).toString()}
                      .join('|');
    QCOMPARE(stored, (QStringList{"阿莫西林胶囊|10001|AMXLJN|24|0.8|华北制药", "复方丹参滴丸|10002|FFDSDW|1|25|天士力",
                                  "维生素C片|10003|WSSCP|100|3.5|东北制药"}));
    // The grid already lists all three drugs once the import has finished.
    QCOMPARE(Grids::values(window.grid(), "名称"), (QStringList{"复方丹参滴丸", "维生素C片", "阿莫西林胶囊"}));
    QCOMPARE(control<QLabel>(&window, "lblCount")->text(), "当前记录合计：3条");
}

void TstDrugImportWindow::nothingIsImportedWhenNoRowIsSound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("every row faulty") << "名称,单位\n,盒\n当归,\n" << false
                                      << QStringList{"没有可以导入的药品：每一行都有问题。"};
    QTest::newRow("cancelled after the preview") << "名称,单位\n当归,g\n" << true << QStringList{};
    QTest::newRow("only a heading") << "名称,单位\n" << false << QStringList{"文件中除标题行外没有数据。"};
}

void TstDrugImportWindow::nothingIsImportedWhenNoRowIsSound()
{
    QFETCH(QString, text);
    QFETCH(bool, cancel);
    QFETCH(QStringList, messages);
    TestProgram program;
    // The data tag goes into the file name, so each row writes its own file in the shared
    // directory.
    const QString path = writeFile(m_dir.filePath(QString("list%1.csv").arg(QTest::currentDataTag())), text.toUtf8());
    DrugListWindow window(program.ctx);
    window.show();
    ModalDriver driver;
    driver.chooseFile(-1, path);
    // More than one newline means at least one data line, so only then does a preview dialog open
    // and need handling.
    if (text.count('\n') > 1)
        driver.then([&](QWidget* w) {
            if (cancel) {
                clickButton(w, "btnCancel");
                return;
            }
            // The refused import leaves the preview open, so its cancel button is clicked through
            // clickLater rather than at once.
            clickButton(w, "btnStartImport"); // refused with a message
            clickLater(w, "btnCancel");
        });
    // One queued answer per expected message; the cancel case expects none.
    for (int i = 0; i < messages.size(); ++i)
        driver.answer();
    QVERIFY(clickButton(&window, "btnImport"));
    QTRY_VERIFY(driver.done());
    // Waits until no dialog other than the catalogue window is modal.
    QTRY_VERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == &window);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts, messages);
    QCOMPARE(Fixtures::count(program.db, "jb_yp"), 0);
}

QTEST_MAIN(TstDrugImportWindow)
#include "tst_DrugImportWindow.moc"
