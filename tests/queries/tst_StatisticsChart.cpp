/*
 * Checks the 图表 page of the statistics windows opened by command: N023 for warehouse stock-in and
 * N054 for pharmacy stock-out. addDocuments fills both sides with the same documents. A test opens
 * a window, sets the period and an optional drug filter and runs it with F2. It then reads the
 * grid's rows and the totals label and compares them with the bars that drawn() takes from the two
 * QChartViews, for each amount in the combo box and again after a new run. A second test saves and
 * prints the chart through ModalDriver, and a third calls StatisticsChart's topDrugs, read and
 * drugLabels directly.
 */
#include "app/AppCommands.h"
#include "db/Database.h"
#include "queries/StatisticsChart.h"
#include "support/Fixtures.h"
#include "support/Grids.h"
#include "support/ModalDriver.h"
#include "support/PrintFixtures.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/Messages.h"
#include "ui/PeriodSelector.h"
#include "ui/RecordGrid.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

// The 图表 page of the statistics windows: its bars add up the lines the grid lists and the totals count.
class TstStatisticsChart : public QObject
{
    Q_OBJECT
private slots:
    // Each data row gives a command, a period, an optional drug filter, the months and grid lines
    // expected and the labels of the greatest drugs.
    void chartAddsUpTheGridAndTotals_data();
    void chartAddsUpTheGridAndTotals();
    void savedPictureAndPrint();
    void greatestDrugsAndTheirLabels();
};

namespace {

using StatisticsChart::Bar;

// Twelve drugs; the last ones come in the greatest amounts. The two amoxicillins differ only by maker.
const QStringList DrugNames{"复方甘草片\\100片\\北京双鹤",  "板蓝根颗粒\\10g*20\\白云山",  "藿香正气水\\10ml*10\\太极",
                            "二甲双胍片\\0.5g*20\\施贵宝",  "布洛芬缓释胶囊\\0.3g\\史克",  "硝苯地平缓释片\\10mg\\拜耳",
                            "葡萄糖注射液\\250ml\\科伦",    "医用脱脂纱布\\8cm*10m\\稳健", "维生素C片\\0.1g\\东北",
                            "头孢拉定胶囊\\0.5g\\石药",     "阿莫西林胶囊\\0.25g\\华北",   "阿莫西林胶囊\\0.25g\\联邦"};
// The times sit on month and year edges: the last second of 2025 and of March 2026, and midnight
// on April 1, so periods ending at 23:59:59 test both ends as inclusive.
const QStringList DocumentTimes{"2025-11-20 10:00:00", "2025-12-31 23:59:59", "2026-02-01 00:00:00",
                                "2026-02-14 15:30:00", "2026-03-31 23:59:59", "2026-04-01 00:00:00"};

// The same documents as warehouse stock-in and pharmacy stock-out: document i holds every drug j, i+1 times
// (j+2) units at a wholesale price growing with j.
void addDocuments(Database& db)
{
    for (int i = 0; i < DocumentTimes.size(); ++i) {
        // The number pads i to four digits, e.g. i = 2 gives "20260002-10002", so each document
        // has its own number, shared by its header and its lines.
        const QString number = QStringLiteral("2026%1-1000%2").arg(i, 4, 10, QChar('0')).arg(i);
        Fixtures::insertRow(db, "yk_rk", {{"单据号", number}, {"时间", DocumentTimes[i]}, {"药库", "中心药库"},
                                          {"供货单位", "国药控股"}, {"经办人", "张三"}, {"操作员", "管理员"}});
        Fixtures::insertRow(db, "yf_ck", {{"单据号", number}, {"时间", DocumentTimes[i]}, {"药房", "门诊药房"},
                                          {"领货单位", "内科"}, {"经办人", "张三"}, {"操作员", "管理员"}});
        for (int j = 0; j < DrugNames.size(); ++j) {
            // Drug j holds (i+1)(j+2) units at 批发价 0.35 + 0.5j, with 实进价 0.05 lower and 零售价 0.17
            // higher; in document 0 the last drug (j = 11) holds 13 units at 5.85. Quantity and
            // price both grow with j, so the later drugs give the greatest sums.
            const double wholesale = 0.35 + j * 0.5;
            const QVariantMap line{{"单据号", number},
                                   {"名称", DrugNames[j]},
                                   {"数量", (i + 1) * (j + 2)},
                                   {"批发价", wholesale},
                                   {"实进价", wholesale - 0.05},
                                   {"零售价", wholesale + 0.17}};
            // The same line goes into both line tables, so either window sees the same figures.
            Fixtures::insertRow(db, "yk_rkyp", line);
            Fixtures::insertRow(db, "yf_ckyp", line);
        }
    }
}

std::unique_ptr<QDialog> openWindow(TestProgram& program, const QString& command)
{
    // The command's factory builds the dialog with no parent and the unique_ptr owns it. nullptr
    // is returned if the window never becomes active, and the callers check for it.
    std::unique_ptr<QDialog> window(allCommandWindows().find(command)(program.ctx, nullptr));
    window->show();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

void setPeriod(QWidget* window, const QDateTime& from, const QDateTime& to)
{
    // dtp1 and dtp2 hold the start date and time, dtp3 and dtp4 the end, so a period can end at
    // 23:59:59 on its last day.
    control<QDateEdit>(window, "dtp1")->setDate(from.date());
    control<QTimeEdit>(window, "dtp2")->setTime(from.time());
    control<QDateEdit>(window, "dtp3")->setDate(to.date());
    control<QTimeEdit>(window, "dtp4")->setTime(to.time());
}

void showPage(QWidget* window, const QString& title)
{
    auto* pages = control<QTabWidget>(window, "pgcShow");
    // Selects the tab whose text is the title; the comparison below fails the test when no tab
    // carries it.
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == title)
            pages->setCurrentIndex(i);
    QCOMPARE(pages->tabText(pages->currentIndex()), title);
}

// The bars a chart draws, in the order of its categories, and their colour.
struct Drawn
{
    QStringList categories;
    QList<double> values;
    QColor colour;
};

Drawn drawn(QWidget* window, const QString& chartName)
{
    Drawn out;
    auto* view = control<QChartView>(window, chartName);
    // Only the first series is read. With no view, no series or more than one bar set, the result
    // stays empty and then fails the comparisons.
    auto* series = view ? qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0)) : nullptr;
    if (!series || series->count() != 1)
        return out;
    // The categories come from whichever attached axis is a QBarCategoryAxis; the value axis is
    // passed over.
    for (QAbstractAxis* axis : series->attachedAxes())
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
            out.categories = categories->categories();
    QBarSet* set = series->barSets().constFirst();
    for (int i = 0; i < set->count(); ++i)
        out.values << set->at(i);
    out.colour = set->color();
    return out;
}

// Sums of 数量 × the price column over the grid's rows, by the key a row gives.
QMap<QString, double> gridSums(RecordGrid* grid, const QString& priceColumn,
                               const std::function<QString(int row)>& keyOf)
{
    const QStringList quantities = Grids::values(grid, "数量");
    const QStringList prices = Grids::values(grid, priceColumn);
    QMap<QString, double> sums;
    // Both columns are read as the grid's text, so the sums follow what the grid shows; a key such
    // as "2026-02" gathers every row of that month.
    for (int row = 0; row < quantities.size(); ++row)
        sums[keyOf(row)] += quantities[row].toDouble() * prices[row].toDouble();
    return sums;
}

// The figure of `name` in the totals line "合计：单据[2] 数量[…] 批发价[…] …".
double totalOf(QWidget* window, const QString& name)
{
    // escape keeps the price name literal, e.g. "批发价[12.30]" gives 12.3; a name missing from the
    // label captures nothing and gives 0.
    const QRegularExpression figure(QRegularExpression::escape(name) + "\\[([-0-9.]+)\\]");
    return figure.match(control<QLabel>(window, "lblCount")->text()).captured(1).toDouble();
}

double sum(const QList<double>& values)
{
    // Starting from 0.0 keeps the accumulation in double.
    return std::accumulate(values.begin(), values.end(), 0.0);
}

} // namespace

void TstStatisticsChart::chartAddsUpTheGridAndTotals_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("drug");        // the drug filter, ticked when given
    QTest::addColumn<QStringList>("months");  // every month the chart shows
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("topDrugs"); // labels of the greatest drugs, greatest first
    const auto at = [](const char* text) { return QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss"); };
    // From January through March only the documents of 2026-02-01, 2026-02-14 and 2026-03-31
    // 23:59:59 fall in, 3 × 12 = 36 lines, yet January is still listed. The two amoxicillins share
    // name and strength, so their labels keep the maker, while 头孢拉定胶囊 0.5g drops it.
    QTest::newRow("a quarter with a month without documents")
        << "N023" << at("2026-01-01 00:00:00") << at("2026-03-31 23:59:59") << ""
        << QStringList{"2026-01", "2026-02", "2026-03"} << 36
        << QStringList{"阿莫西林胶囊 0.25g 联邦", "阿莫西林胶囊 0.25g 华北", "头孢拉定胶囊 0.5g"};
    // 2025-11-20, 2025-12-31 23:59:59 and 2026-02-01 fall between 2025-11-15 and 2026-02-10: again
    // 36 lines, with months on both sides of the year.
    QTest::newRow("over the turn of the year")
        << "N023" << at("2025-11-15 00:00:00") << at("2026-02-10 23:59:59") << ""
        << QStringList{"2025-11", "2025-12", "2026-01", "2026-02"} << 36
        << QStringList{"阿莫西林胶囊 0.25g 联邦", "阿莫西林胶囊 0.25g 华北", "头孢拉定胶囊 0.5g"};
    // No document falls in May or June, so the grid is empty, both months are still listed and no
    // drug bar is expected.
    QTest::newRow("a period without documents")
        << "N023" << at("2026-05-01 00:00:00") << at("2026-06-30 23:59:59") << ""
        << QStringList{"2026-05", "2026-06"} << 0 << QStringList{};
    // The filter keeps the two amoxicillins of the four documents from 2025-12-31 to 2026-03-31
    // 23:59:59, giving 8 lines.
    QTest::newRow("pharmacy stock-out of one drug, to the last second of a month")
        << "N054" << at("2025-12-01 00:00:00") << at("2026-03-31 23:59:59") << "阿莫西林"
        << QStringList{"2025-12", "2026-01", "2026-02", "2026-03"} << 8
        << QStringList{"阿莫西林胶囊 0.25g 联邦", "阿莫西林胶囊 0.25g 华北"};
}

void TstStatisticsChart::chartAddsUpTheGridAndTotals()
{
    QFETCH(QString, command);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, drug);
    QFETCH(QStringList, months);
    QFETCH(int, lines);
    QFETCH(QStringList, topDrugs);
    TestProgram program;
    addDocuments(program.db);
    auto window = openWindow(program, command);
    QVERIFY(window);
    setPeriod(window.get(), from, to);
    if (!drug.isEmpty()) {
        // Ticking chk5 turns on the drug filter typed into edt5.
        control<QCheckBox>(window.get(), "chk5")->setChecked(true);
        typeInto(control<QLineEdit>(window.get(), "edt5"), drug);
    }
    // run with the lines in front, then look at the chart
    QTest::keyClick(window.get(), Qt::Key_F2);
    auto* grid = control<RecordGrid>(window.get(), "dbgrdShow");
    // The grid must hold the expected lines before the chart is compared with it.
    QCOMPARE(grid->rowCount(), lines);
    showPage(window.get(), "图表");

    const QStringList times = Grids::values(grid, "时间");
    const QStringList names = Grids::values(grid, "名称");
    auto* amounts = control<QComboBox>(window.get(), "cbbAmount");
    const QStringList prices{"批发价", "实进价", "零售价"};
    // The combo box offers one entry per price column, in the order of prices, so index a picks
    // prices[a].
    QCOMPARE(amounts->count(), prices.size());
    for (int a = 0; a < prices.size(); ++a) {
        amounts->setCurrentIndex(a); // redraws at once, the page being in front
        const QString price = prices[a];
        // Month keys are the first seven characters of 时间, e.g. "2026-02-14 15:30:00" gives
        // "2026-02"; drug keys are the whole 名称.
        const auto byMonth = gridSums(grid, price, [&times](int row) { return times[row].left(7); });
        const auto byDrug = gridSums(grid, price, [&names](int row) { return names[row]; });

        const Drawn monthBars = drawn(window.get(), "chartMonths");
        QCOMPARE(monthBars.categories, months);
        QCOMPARE(monthBars.values.size(), months.size());
        // Each bar must come within 0.005 of the grid's sum, so rounding in the grid's text cannot
        // fail it; a month with no rows must draw 0, the map's default.
        for (int m = 0; m < months.size(); ++m)
            QVERIFY2(qAbs(monthBars.values[m] - byMonth.value(months[m])) < 0.005,
                     qPrintable(QStringLiteral("%1 %2: %3").arg(price, months[m]).arg(monthBars.values[m])));
        // Taken together, the month bars must equal the totals label's figure for the same price,
        // to two decimals.
        QCOMPARE(QString::number(sum(monthBars.values), 'f', 2), QString::number(totalOf(window.get(), price), 'f', 2));

        // the greatest on top, at most ten
        const Drawn drugBars = drawn(window.get(), "chartDrugs");
        QList<double> drugSums = byDrug.values();
        // The grid's sums, sorted greatest first and cut to ten, are the bars the chart should
        // draw.
        std::sort(drugSums.begin(), drugSums.end(), std::greater<>());
        drugSums = drugSums.mid(0, 10);
        // A horizontal bar chart lists its categories from the bottom up, so reversing values and
        // labels gives the top bar first.
        QList<double> shown(drugBars.values.crbegin(), drugBars.values.crend());
        QCOMPARE(shown.size(), drugSums.size());
        for (int d = 0; d < shown.size(); ++d)
            QVERIFY2(qAbs(shown[d] - drugSums[d]) < 0.005, qPrintable(QStringLiteral("%1 drug %2").arg(price).arg(d)));
        const QStringList labels(drugBars.categories.crbegin(), drugBars.categories.crend());
        // Only as many leading labels as the data row gives are checked.
        QCOMPARE(labels.mid(0, topDrugs.size()), topDrugs);
    }
    QVERIFY(control<QPushButton>(window.get(), "btnSaveChart")->isEnabled());

    // a new run with the chart in front redraws it: the period after the last document charts nothing
    setPeriod(window.get(), QDateTime(QDate(2026, 4, 2), QTime(0, 0)), QDateTime(QDate(2026, 4, 30), QTime(23, 59, 59)));
    QTest::keyClick(window.get(), Qt::Key_F2);
    // No document falls after 2026-04-01 00:00:00, so April is drawn at 0 and the drug chart has
    // no bars.
    QCOMPARE(drawn(window.get(), "chartMonths").categories, QStringList{"2026-04"});
    QCOMPARE(drawn(window.get(), "chartMonths").values, QList<double>{0});
    QVERIFY(drawn(window.get(), "chartDrugs").values.isEmpty());
}

void TstStatisticsChart::savedPictureAndPrint()
{
    TestProgram program;
    program.logInAdministrator();
    addDocuments(program.db);
    auto window = openWindow(program, "N023");
    QVERIFY(window);
    showPage(window.get(), "图表");
    // nothing to save or print before the first run
    QVERIFY(!control<QPushButton>(window.get(), "btnSaveChart")->isEnabled());
    QVERIFY(!control<QPushButton>(window.get(), "btnPrintChart")->isEnabled());
    setPeriod(window.get(), QDateTime(QDate(2025, 11, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
    QTest::keyClick(window.get(), Qt::Key_F2);

    // The picture goes into the program's own folder.
    const QString png = QDir(program.dir()).filePath("月度入库.png");
    ModalDriver driver;
    // The driver answers the next file dialog with png and collects the texts of the messages that
    // follow.
    driver.chooseFile(-1, png).answer();
    QVERIFY(clickButton(window.get(), "btnSaveChart"));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    // A single message names the saved file with native separators.
    QCOMPARE(driver.texts, QStringList{"图片已保存：" + QDir::toNativeSeparators(png)});
    QImage picture;
    QVERIFY(picture.load(png, "PNG"));
    // the heading above, the months' chart, then the drugs' chart: both draw their bars
    const QColor bars = drawn(window.get(), "chartMonths").colour;
    const auto barPixels = [&picture, &bars](int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += picture.pixelColor(x, y).rgb() == bars.rgb();
        return count;
    };
    // The 1200 × 1180 picture holds a 60-pixel heading with no bar pixels and two charts of 560
    // rows each, each needing more than 5000 pixels of bar colour.
    QCOMPARE(picture.size(), QSize(1200, 1180));
    QCOMPARE(barPixels(0, 60), 0);
    QVERIFY(barPixels(60, 620) > 5000);
    QVERIFY(barPixels(620, 1180) > 5000);

    // a folder that is not there: said, nothing written
    const QString nowhere = QDir(program.dir()).filePath("没有的文件夹/图表.png");
    // The missing folder is not created: the save fails with a message under the application's
    // title that names the chosen path.
    driver.chooseFile(-1, nowhere).answer();
    QVERIFY(clickButton(window.get(), "btnSaveChart"));
    QVERIFY(driver.done());
    QCOMPARE(driver.texts.last(), "不能保存图片：" + QDir::toNativeSeparators(driver.files.last()));
    QVERIFY(driver.files.last().endsWith("没有的文件夹/图表.png"));
    QCOMPARE(driver.titles.last(), applicationTitle());
    QVERIFY(!QFile::exists(driver.files.last()));

    // printing previews the same page; what the preview prints is read back from a PDF
    const QString pdf = QDir(program.dir()).filePath("chart.pdf");
    // This handler acts on the preview when it opens. It prints into a high-resolution PDF through
    // paintRequested and then rejects the dialog, so the test can read what would be printed.
    driver.then([&pdf](QWidget* shown) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(shown);
        QVERIFY(preview);
        QCOMPARE(preview->objectName(), QString("frmChartPreview"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        emit preview->paintRequested(&printer);
        preview->reject();
    });
    QVERIFY(clickButton(window.get(), "btnPrintChart"));
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    // The whole chart fits on one PDF page carrying the heading, the period as set, both chart
    // titles and their labels.
    QCOMPARE(pdfPageCount(pdf), 1);
    const QString printed = pdfText(pdf);
    for (const QString& text : {"药库-入库统计", "2025-11-01 00:00:00 至 2026-03-31 23:59:59", "每月批发金额",
                                "批发金额前十位的药品", "2025-12", "2026-01", "0.25g 联邦"})
        QVERIFY2(printed.contains(text), qPrintable(text + " not in:\n" + printed));
}

void TstStatisticsChart::greatestDrugsAndTheirLabels()
{
    TestProgram program;
    // One document, dated after the statement's 2026-01-01 bound, holds all six lines.
    Fixtures::insertRow(program.db, "yk_rk", {{"单据号", "D1"}, {"时间", "2026-03-01 08:00:00"}});
    // With 数量 1 each line's amount is its 批发价; 甲\1g\甲厂 appears twice and adds up to 30 + 25 = 55.
    const QList<std::pair<QString, double>> lines{{"丙\\1g\\甲厂", 50}, {"甲\\1g\\甲厂", 30}, {"乙\\2g\\甲厂", 50},
                                                  {"乙\\2g\\乙厂", 10}, {"丁", 5}, {"甲\\1g\\甲厂", 25}};
    for (const auto& [name, amount] : lines)
        Fixtures::insertRow(program.db, "yk_rkyp", {{"单据号", "D1"}, {"名称", name}, {"数量", 1}, {"批发价", amount}});
    // The statement joins header and lines and selects 名称, 数量, the three prices and 时间; topDrugs
    // builds on it with the wholesale amount and a limit of four.
    const Statement statement{"select b.名称, b.数量, b.批发价, b.实进价, b.零售价, a.时间 from yk_rk a"
                              " join yk_rkyp b on b.单据号 = a.单据号 where a.时间 >= ?",
                              {"2026-01-01"}};
    QList<Bar> drugs;
    QString error;
    QVERIFY2(StatisticsChart::read(program.db, StatisticsChart::topDrugs(statement, StatisticsChart::Amount::Wholesale, 4),
                                   &drugs, &error),
             qPrintable(error));
    QStringList figures;
    for (const Bar& bar : drugs)
        figures << QStringLiteral("%1=%2").arg(bar.label).arg(bar.value);
    // one drug over several lines adds up; equal amounts in name order; the fifth is left out
    QCOMPARE(figures, (QStringList{"甲\\1g\\甲厂=55", "丙\\1g\\甲厂=50", "乙\\2g\\甲厂=50", "乙\\2g\\乙厂=10"}));
    // The two 乙 2g drugs share name and strength, so their labels keep the maker; every other
    // label keeps name and strength only.
    QCOMPARE(StatisticsChart::drugLabels(drugs), (QStringList{"甲 1g", "丙 1g", "乙 2g 甲厂", "乙 2g 乙厂"}));
    // A name with no backslash stays whole, and a unique name keeps only its first two segments,
    // dropping the rest.
    QCOMPARE(StatisticsChart::drugLabels({{"丁", 5}, {"戊\\5ml\\厂\\分厂", 1}}), (QStringList{"丁", "戊 5ml"}));
}

QTEST_MAIN(TstStatisticsChart)
#include "tst_StatisticsChart.moc"
