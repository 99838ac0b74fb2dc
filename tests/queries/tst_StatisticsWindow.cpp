/*
 * Drives the stock statistics windows through the main window and their own controls. It checks
 * which window each command opens, the totals line, that printing uses the last run, the period
 * presets, and the party and handler pickers of the four stock-in and stock-out twins. Each test
 * builds its own TestProgram and inserts rows through Fixtures. openWindow sets the print kind and
 * a fixed today before showing the window. Modal dialogs are handled by ModalDriver steps queued
 * before the key or click that raises them, in the order they appear; any dialog nobody queued for
 * lands in driver.unexpected.
 */
#include "core/CommandWindows.h"
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "queries/StatisticsWindow.h"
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

namespace {

// The totals line of a run that found no lines: zero documents, with the quantity and every price
// column formatted to two decimals.
const QString NoLines = QStringLiteral("合计：单据[0] 数量[0.00] 批发价[0.00] 实进价[0.00] 零售价[0.00]");

// Inserts one header row into the table named by prefix and each line into prefix + "yp", stamping
// every line with the header's document number. Entries in header override the default handler,
// time and operator, so a test names only what it varies.
void addDocument(Database& db, const QString& prefix, const QString& number, const QString& time,
                 const QVariantMap& header, const QList<QVariantMap>& lines)
{
    QVariantMap row{{"单据号", number}, {"经办人", "张三"}, {"时间", time}, {"操作员", "管理员"}};
    for (auto it = header.begin(); it != header.end(); ++it)
        row[it.key()] = it.value();
    Fixtures::insertRow(db, prefix, row);
    // line is taken by value so the document number is set on a copy, not on the caller's list.
    for (QVariantMap line : lines) {
        line["单据号"] = number;
        Fixtures::insertRow(db, prefix + "yp", line);
    }
}

// Every line costs 1.0 wholesale, 0.5 purchase and 2.0 retail per unit, so the money totals are
// the quantity times these: 19 units give 19.00, 9.50 and 38.00.
QVariantMap line(const QString& name, double quantity, const QString& code)
{
    return {{"名称", name}, {"数量", quantity}, {"批发价", 1.0}, {"实进价", 0.5}, {"零售价", 2.0}, {"拼音码", code}};
}

// A statistics window of `command` as the main window opens it, counting from `today`.
std::unique_ptr<QDialog> openWindow(TestProgram& program, const QString& command, int printKind, QDate today)
{
    program.session.PrintKind = printKind;
    // Builds the window from the registry of command windows, keyed by command code, with no
    // parent.
    std::unique_ptr<QDialog> window(allCommandWindows().find(command)(program.ctx, nullptr));
    // A fixed today makes the period presets independent of the real clock.
    control<PeriodSelector>(window.get(), "periodSelector")->setToday(today);
    window->show();
    // A window that never becomes active yields null, which the callers turn into a failed
    // QVERIFY.
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

// Returns a sorted copy so that grid order does not matter in comparisons.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TstStatisticsWindow : public QObject
{
    Q_OBJECT
private slots:
    void mainWindowOpensStatisticsAndRecords();
    void runTotalsAndPrintingTheLastRun();
    void periodPresets_data();
    void periodPresets();
    void twinsAndTheirPickers_data();
    void twinsAndTheirPickers();
};

// Triggers the six commands from the main window and records each window's object name, title and
// the session's print kind while it is open. The six queued steps match the six commands one to
// one, and each rejects its dialog so the next trigger can run.
void TstStatisticsWindow::mainWindowOpensStatisticsAndRecords()
{
    TestProgram program;
    MainWindow main(program.ctx, allCommandWindows());
    QStringList seen;
    ModalDriver driver;
    const QStringList commands{"N023", "N025", "N052", "N054", "N033", "N035"};
    for (int i = 0; i < commands.size(); ++i) {
        driver.then([&seen, &program](QWidget* window) {
            // PrintKind is read while the window is open, so the expected numbers are the values
            // each command has set by then.
            seen << QStringLiteral("%1 %2 %3").arg(window->objectName(), window->windowTitle()).arg(program.session.PrintKind);
            static_cast<QDialog*>(window)->reject();
        });
    }
    for (const QString& command : commands)
        main.commandAction(command)->trigger();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(seen, (QStringList{"TfrmYkRkTj 药库-入库统计 10", "TfrmYfRkTj 药房-入库统计 23",
                                "TfrmYkCkTj 药库-出库统计 13", "TfrmYfCkTj 药房-出库统计 26",
                                "TfrmYkTjCx 药库-查询调价记录 11", "TfrmYfTjCx 药房-查询调价记录 24"}));
}

// Walks one stock-in statistics window from its empty start through runs and filters to a print,
// and checks that the print uses the statement of the last run, not the filters currently on
// screen.
void TstStatisticsWindow::runTotalsAndPrintingTheLastRun()
{
    TestProgram program;
    program.logInAdministrator();
    program.ctx.folders.program = qEnvironmentVariable("YKYF_PROGRAM_DIR"); // the built report templates
    // The store name is stored with spaces around it; the combo box offers it trimmed, as
    // itemText(1) shows.
    Fixtures::insertRow(program.db, "jb_ykf", {{"mc", " 二号药库 "}, {"lb", "药库"}});
    Fixtures::insertRow(program.db, "Public_User", {{"bh", "1001"}, {"mz", "王五"}});
    addDocument(program.db, "yk_rk", "20260315-10001", "2026-03-15 00:00:00", {{"供货单位", "国药控股"}, {"药库", "中心药库"}},
                {line("阿莫西林胶囊\\0.25g\\华北", 10, "AMXL"), line("头孢拉定\\0.5g\\石药", 4, "TBLD")});
    addDocument(program.db, "yk_rk", "20260315-10002", "2026-03-15 16:00:00",
                {{"供货单位", "九州通"}, {"药库", "二号药库"}, {"操作员", "王五"}},
                {line("阿莫西林胶囊\\0.5g\\联邦", 5, "AMXL")});
    // A header without lines, which the run must not count as a document.
    addDocument(program.db, "yk_rk", "20260315-10003", "2026-03-15 17:00:00", {{"药库", "中心药库"}}, {});

    auto window = openWindow(program, "N023", 10, QDate(2026, 3, 15));
    QVERIFY(window);
    auto* grid = control<RecordGrid>(window.get(), "dbgrdShow");
    auto* totals = control<QLabel>(window.get(), "lblCount");
    auto* stores = control<QComboBox>(window.get(), "edt2");
    auto* operators = control<QComboBox>(window.get(), "edt4");
    QCOMPARE(window->findChild<QCheckBox*>("chk1")->text(), QString("按供货单位统计"));
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY(totals->text().isEmpty());
    QVERIFY(totals->font().bold());
    // No store or operator is chosen at first, so a ticked store filter has nothing to match.
    QCOMPARE(stores->currentIndex(), -1);
    QCOMPARE(stores->count(), 2);
    QCOMPARE(stores->itemText(1), QString("二号药库"));
    QCOMPARE(operators->count(), 2);
    QCOMPARE(operators->currentIndex(), -1);

    // printing before the first run does nothing
    ModalDriver driver;
    // F5 prints. With no run yet, no dialog appears and PrintSql stays empty.
    QTest::keyClick(window.get(), Qt::Key_F5);
    QCoreApplication::processEvents();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(program.session.PrintSql.isEmpty());

    // no filter: both documents with lines, the empty one is not counted
    QTest::keyClick(window.get(), Qt::Key_F2);
    // Three lines: two from 10001 and one from 10002. That is 10 + 4 + 5 = 19 units, 19 × 0.5 =
    // 9.50 and 19 × 2.0 = 38.00. 单据 is 2 because 10003 has no lines.
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("单据号"));
    QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QString("名称"));
    QCOMPARE(totals->text(), QString("合计：单据[2] 数量[19.00] 批发价[19.00] 实进价[9.50] 零售价[38.00]"));

    // the drug filter narrows the grid and the totals alike
    control<QCheckBox>(window.get(), "chk5")->setChecked(true);
    // "amxl" finds both lines coded AMXL, so the pinyin match ignores case here: 10 + 5 = 15 units
    // from two documents.
    typeInto(control<QLineEdit>(window.get(), "edt5"), "amxl");
    QTest::keyClick(window.get(), Qt::Key_F2);
    QCOMPARE(sorted(Grids::values(grid, "名称")), (QStringList{"阿莫西林胶囊\\0.25g\\华北", "阿莫西林胶囊\\0.5g\\联邦"}));
    QCOMPARE(totals->text(), QString("合计：单据[2] 数量[15.00] 批发价[15.00] 实进价[7.50] 零售价[30.00]"));
    // Kept to show later that the print does not reuse this earlier run.
    const Statement lastRun = static_cast<StatisticsWindow*>(window.get())->lastRun().lines;

    // the operator's store box left empty finds nothing
    control<QCheckBox>(window.get(), "chk2")->setChecked(true);
    // A ticked store box with index -1 finds nothing, so the totals read NoLines rather than
    // covering all stores.
    QTest::keyClick(window.get(), Qt::Key_F2);
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(totals->text(), NoLines);

    // with a store chosen, then filters changed without a run: the print is that of the last run
    stores->setCurrentIndex(1);
    // Store and drug filters together leave only the 5-unit line of 10002, the one document
    // stocked into 二号药库.
    QTest::keyClick(window.get(), Qt::Key_F2);
    QCOMPARE(Grids::values(grid, "单据号"), QStringList{"20260315-10002"});
    // Unticking both filters without pressing F2 must not change what gets printed.
    control<QCheckBox>(window.get(), "chk2")->setChecked(false);
    control<QCheckBox>(window.get(), "chk5")->setChecked(false);
    const QString pdf = QDir(program.dir()).filePath("statistics.pdf");
    QString printed;
    // The print preview arrives as a modal toolbar. previewedText writes it to the PDF and takes
    // its text, then the preview is closed.
    driver.then([&pdf, &printed](QWidget* toolbar) {
        printed = previewedText(toolbar, pdf);
        static_cast<QDialog*>(toolbar)->reject();
    });
    QTest::keyClick(window.get(), Qt::Key_F5);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    QCOMPARE(program.session.PrintKind, 10);
    // The printed statement is that of the store run, not the earlier drug-only run, and it still
    // yields only the single 10002 line.
    QVERIFY(lastRun != program.session.PrintSql);
    QCOMPARE(program.session.PrintSql, static_cast<StatisticsWindow*>(window.get())->lastRun().lines);
    QCOMPARE(program.db.records(program.session.PrintSql).size(), 1);
    QVERIFY2(printed.contains("制表人:管理员"), qPrintable(printed)); // pdftotext text is NFKC
    QVERIFY(printed.contains("20260315-10002"));
    QVERIFY(printed.contains("九州通"));
    // 10001 and its 头孢拉定 line were outside the last run, so they stay out of the print.
    QVERIFY(!printed.contains("20260315-10001"));
    QVERIFY(!printed.contains("头孢拉定"));
}

// Each row gives the fixed today, the preset index chosen in cbbSD, and the document numbers the
// run must find. The row names show the preset order: today, yesterday, last month, this month,
// this year.
void TstStatisticsWindow::periodPresets_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QStringList>("documents");
    const QDate january(2026, 1, 15);
    QTest::newRow("统计今天 from midnight") << january << 0 << QStringList{"D-today-0000"};
    QTest::newRow("统计昨天") << january << 1 << QStringList{"D-yesterday-0000", "D-yesterday-2359"};
    // In January, last month crosses into December 2025 while excluding D-november-last.
    QTest::newRow("统计上月 in January: December of the year before")
        << january << 2 << QStringList{"D-december-first", "D-december-last"};
    // This month runs from the first to the end of today, so D-tomorrow on 16 January stays out.
    QTest::newRow("统计本月") << january << 3
                           << QStringList{"D-january-first", "D-today-0000", "D-yesterday-0000", "D-yesterday-2359"};
    // With today on 1 March, this year runs from 1 January to the end of 1 March. D-march-first at
    // 08:00 is in; D-march-second and the 2025 documents are out.
    QTest::newRow("统计本年 in March")
        << QDate(2026, 3, 1) << 4
        << QStringList{"D-january-first", "D-march-first", "D-today-0000", "D-tomorrow", "D-yesterday-0000",
                       "D-yesterday-2359"};
    // February 2026 holds no documents, so the grid is empty and every total is zero.
    QTest::newRow("统计上月 in March: February") << QDate(2026, 3, 1) << 2 << QStringList{};
}

void TstStatisticsWindow::periodPresets()
{
    QFETCH(QDate, today);
    QFETCH(int, preset);
    QFETCH(QStringList, documents);
    TestProgram program;
    // Document numbers are descriptive labels, each placed on a boundary second of the periods
    // under test.
    const QList<std::pair<QString, QString>> stamps{
        {"D-november-last", "2025-11-30 23:59:59"}, {"D-december-first", "2025-12-01 00:00:00"},
        {"D-december-last", "2025-12-31 23:59:59"}, {"D-january-first", "2026-01-01 00:00:00"},
        {"D-yesterday-0000", "2026-01-14 00:00:00"}, {"D-yesterday-2359", "2026-01-14 23:59:59"},
        {"D-today-0000", "2026-01-15 00:00:00"},     {"D-tomorrow", "2026-01-16 00:00:00"},
        {"D-march-first", "2026-03-01 08:00:00"},    {"D-march-second", "2026-03-02 00:00:00"}};
    // Each document has one line of quantity 1, so each document found adds 1 unit, 1.00
    // wholesale, 0.50 purchase and 2.00 retail.
    for (const auto& [number, time] : stamps)
        addDocument(program.db, "yf_ck", number, time, {{"领货单位", "内科"}, {"药房", "门诊药房"}},
                    {line("阿莫西林胶囊", 1, "AMXL")});
    auto window = openWindow(program, "N054", 26, today);
    QVERIFY(window);
    auto* presets = control<QComboBox>(window.get(), "cbbSD");
    presets->setCurrentIndex(preset);
    // Setting the index from code does not emit activated in Qt, so the signal is emitted by hand
    // as a user's choice would.
    emit presets->activated(preset);
    QTest::keyClick(window.get(), Qt::Key_F2);
    QCOMPARE(sorted(Grids::values(control<RecordGrid>(window.get(), "dbgrdShow"), "单据号")), documents);
    // Builds the expected totals from the count. For two documents, %1 fills quantity and
    // wholesale with 2, purchase is 2 × 0.5 formatted as "1.00", and retail is 2 × 2 = 4, giving
    // 数量[2.00] 批发价[2.00] 实进价[1.00] 零售价[4.00].
    QCOMPARE(control<QLabel>(window.get(), "lblCount")->text(),
             QStringLiteral("合计：单据[%1] 数量[%1.00] 批发价[%1.00] 实进价[%2] 零售价[%3.00]")
                 .arg(documents.size())
                 .arg(QString::number(documents.size() * 0.5, 'f', 2))
                 .arg(documents.size() * 2));
}

// Each row names a command, its expected window name and captions, the FormMode its party picker
// opens with, the name to pick, and how many entries the store box holds.
void TstStatisticsWindow::twinsAndTheirPickers_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("names"); // window, chk1, chk2, party and store titles
    QTest::addColumn<int>("partyMode");
    QTest::addColumn<QString>("party");     // the name the party picker offers
    QTest::addColumn<int>("stores");
    QTest::newRow("warehouse stock-in")
        << "N023" << QStringList{"TfrmYkRkTj", "按供货单位统计", "按药库统计", "供货单位", "药库"} << 52 << "九州通" << 1;
    QTest::newRow("pharmacy stock-in")
        << "N025" << QStringList{"TfrmYfRkTj", "按供货单位统计", "按药房统计", "供货单位", "药房"} << 56 << "九州通" << 2;
    QTest::newRow("warehouse stock-out: receiving units of every kind")
        << "N052" << QStringList{"TfrmYkCkTj", "按领货单位统计", "按药库统计", "领货单位", "药库"} << 62 << "中心药库" << 1;
    QTest::newRow("pharmacy stock-out")
        << "N054" << QStringList{"TfrmYfCkTj", "按领货单位统计", "按药房统计", "领货单位", "药房"} << 64 << "住院药房" << 2;
}

// Checks each twin's captions and grid headings, then opens the party and handler pickers in turn
// and checks the mode each opens with and the text each writes back.
void TstStatisticsWindow::twinsAndTheirPickers()
{
    QFETCH(QString, command);
    QFETCH(QStringList, names);
    QFETCH(int, partyMode);
    QFETCH(QString, party);
    QFETCH(int, stores);
    TestProgram program;
    Fixtures::insertRow(program.db, "jb_jhs", {{"jhs", "九州通"}, {"py", "JZT"}, {"wb", "VYC"}});
    Fixtures::insertRow(program.db, "jb_cgry", {{"mc", "李四"}, {"py", "LS"}, {"wb", "SL"}});
    auto window = openWindow(program, command, 0, QDate(2026, 3, 15));
    QVERIFY(window);
    QCOMPARE(window->objectName(), names[0]);
    QCOMPARE(control<QCheckBox>(window.get(), "chk1")->text(), names[1]);
    QCOMPARE(control<QCheckBox>(window.get(), "chk2")->text(), names[2]);
    QCOMPARE(control<QComboBox>(window.get(), "edt2")->count(), stores);
    control<QCheckBox>(window.get(), "chk1")->setChecked(true); // let the grid show its columns
    QTest::keyClick(window.get(), Qt::Key_F2);
    auto* grid = control<RecordGrid>(window.get(), "dbgrdShow");
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), names[3]);
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), names[4]);

    QStringList seen;
    ModalDriver driver;
    // Builds one driver step per picker. The step records the picker's name, title and the session
    // FormMode, then double-clicks the row whose field holds value. If no such row exists it
    // rejects the picker, so the picker still closes.
    const auto pickRow = [&seen, &program](const QString& field, const QString& value) {
        return [&seen, &program, field, value](QWidget* picker) {
            seen << QStringLiteral("%1 %2 %3").arg(picker->objectName(), picker->windowTitle()).arg(program.session.FormMode);
            if (!Grids::doubleClickRow(control<RecordGrid>(picker, "dbgrd1"), field, value))
                static_cast<QDialog*>(picker)->reject();
        };
    };
    // Modes below 60 belong to the stock-in windows, whose party picker lists suppliers in the jhs
    // column; the stock-out pickers list units under mc.
    driver.then(pickRow(partyMode < 60 ? "jhs" : "mc", party));
    clickButton(window.get(), "btnGHDW");
    driver.then(pickRow("mc", "李四"));
    clickButton(window.get(), "btnJbr");
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    const QString partyCaption = partyMode < 60 ? "供货单位选择-双击表格内容进行选择" : "领货单位选择-双击表格内容进行选择";
    // Both pickers are the same TfrmYKRKSS window. The handler picker opens with the party mode
    // plus one, for example 64 then 65 for pharmacy stock-out.
    QCOMPARE(seen, (QStringList{QStringLiteral("TfrmYKRKSS %1 %2").arg(partyCaption).arg(partyMode),
                                QStringLiteral("TfrmYKRKSS 经办人选择-双击表格内容进行选择 %1").arg(partyMode + 1)}));
    // The picked names land in the edt1 and edt3 fields next to the buttons.
    QCOMPARE(control<QLineEdit>(window.get(), "edt1")->text(), party);
    QCOMPARE(control<QLineEdit>(window.get(), "edt3")->text(), QString("李四"));
    QVERIFY(!control<QCheckBox>(window.get(), "chk3")->isChecked()); // picking ticks nothing
}

QTEST_MAIN(TstStatisticsWindow)
#include "tst_StatisticsWindow.moc"
