/*
 * Prints every installed template, taken from the folder named by YKYF_PROGRAM_DIR, through
 * PrintToolsWindow into PDFs in a temporary folder, and checks the text read back. addFixtures
 * fills both store prefixes with documents, batches and price records, plus a shared catalogue.
 * listStatement gives each list kind the statement its list window would hand over.
 * printThroughToolbar sets the session, then either presses F3 or renders the way the preview
 * does, and returns the PDF text. Its numbers follow from the fixture values.
 */
#include "printing/PrintToolsWindow.h"
#include "printing/ReportKinds.h"
#include "support/ModalDriver.h"
#include "support/PrintFixtures.h"
#include "support/TestProgram.h"

#include <QtTest>

// Every report template of the program, printed from fixture data through the toolbar and read back from the PDF.
class TstReportTemplates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyKindHasItsInstalledTemplate();
    void templatePrintsItsData_data();
    void templatePrintsItsData();
    void previewSignsTheSummaryReportsButDirectPrintDoesNot_data();
    void previewSignsTheSummaryReportsButDirectPrintDoesNot();
    void longListRepeatsItsHeaderOnEveryPage();
    void emptyDocumentNumberPrintsAnEmptyReport();

private:
    // Holds every PDF written during the run.
    QTemporaryDir m_out;
};

namespace {

// Batch names join name, spec and maker with backslashes, matching the catalogue join in
// listStatement.
const QString Amoxicillin = QStringLiteral("阿莫西林胶囊\\0.25g*24粒\\某药厂");
const QString Isatis = QStringLiteral("板蓝根颗粒\\10g*20袋\\某药厂");

// Two documents of each kind, one line-rich; batches in both stores; a catalogue; price-adjustment records.
void addFixtures(Database& db)
{
    // Each prefix gets a stock-in document 20240301-10001 and a stock-out document 20240302-10001,
    // with the same two lines in each.
    for (const QString prefix : {QStringLiteral("yk_"), QStringLiteral("yf_")}) {
        const QString store = prefix == "yk_" ? "药库" : "药房";
        const QString storeName = prefix == "yk_" ? "中心药库" : "门诊药房";
        insertRow(db, prefix + "rk", {{"单据号", "20240301-10001"}, {"供货单位", "华东医药公司"}, {store, storeName},
                                      {"经办人", "李明"}, {"时间", "2024-03-01 09:30:00"}, {"操作员", "王芳"},
                                      {"供货单号", "GH-778"}});
        insertRow(db, prefix + "ck", {{"单据号", "20240302-10001"}, {"领货单位", "住院药房"}, {store, storeName},
                                      {"经办人", "赵强"}, {"时间", "2024-03-02 10:00:00"}, {"操作员", "王芳"}});
        // Per document: quantities 10 + 2.5 = 12.50, purchase 82.50 + 2.75 = 85.25, retail 120 +
        // 4.5 = 124.50, and wholesale 85 + 3 = 88.00.
        for (const QString lines : {prefix + "rkyp", prefix + "ckyp"}) {
            const QString number = lines.contains("rk") ? "20240301-10001" : "20240302-10001";
            insertRow(db, lines, {{"单据号", number}, {"名称", Amoxicillin}, {"数量", 10.0}, {"批发价", 8.5},
                                  {"实进价", 8.25}, {"零售价", 12.0}, {"批号", "A2301"}, {"生产期", "2023-01-05"},
                                  {"有效期", "2025-01-04"}, {"类型", "西药"}, {"单位", "盒"}});
            insertRow(db, lines, {{"单据号", number}, {"名称", Isatis}, {"数量", 2.5}, {"批发价", 1.2},
                                  {"实进价", 1.1}, {"零售价", 1.8}, {"批号", "B77"}, {"生产期", "2023-03-01"},
                                  {"有效期", "2024-09-30"}, {"类型", "中成药"}, {"单位", "袋"}});
        }
        // Two batches: stock 120 + 3.5 = 123.50, retail value 1440 + 6.3 = 1446.30.
        insertRow(db, prefix + "kcsub", {{store, storeName}, {"名称", Amoxicillin}, {"拼音码", "AMXLJN"}, {"结存", 120.0},
                                         {"单位", "盒"}, {"批发价", 8.5}, {"实进价", 8.25}, {"零售价", 12.0},
                                         {"批号", "A2301"}, {"生产期", "2023-01-05"}, {"有效期", "2025-01-04"},
                                         {"类型", "西药"}});
        insertRow(db, prefix + "kcsub", {{store, storeName}, {"名称", Isatis}, {"拼音码", "BLGKL"}, {"结存", 3.5},
                                         {"单位", "袋"}, {"批发价", 1.2}, {"实进价", 1.1}, {"零售价", 1.8},
                                         {"批号", "B77"}, {"生产期", "2023-03-01"}, {"有效期", "2024-09-30"},
                                         {"类型", "中成药"}});
        // A price record: 120 boxes from 12.0 to 12.5, so 1440.00 becomes 1500.00 with 60.00 gain.
        insertRow(db, prefix + "tj", {{store, storeName}, {"名称", Amoxicillin}, {"结存", 120.0}, {"单位", "盒"},
                                      {"调前零售价", 12.0}, {"调后零售价", 12.5}, {"盈亏", 60.0},
                                      {"时间", "2024-03-05 08:00:00"}, {"操作员", "王芳"}});
    }
    // The catalogue limits make Amoxicillin overstocked (120 > 100) and Isatis short (3.5 < 10).
    insertRow(db, "jb_yp", {{"名称", "阿莫西林胶囊"}, {"规格", "0.25g*24粒"}, {"产地", "某药厂"}, {"单位", "盒"},
                            {"换算系数", 1.0}, {"批发价", 8.5}, {"零售价", 12.0}, {"库存上限", 100.0},
                            {"库存下限", 5.0}, {"类型", "西药"}, {"药品编号", "YP0001"}, {"拼音码", "AMXLJN"}});
    insertRow(db, "jb_yp", {{"名称", "板蓝根颗粒"}, {"规格", "10g*20袋"}, {"产地", "某药厂"}, {"单位", "袋"},
                            {"换算系数", 20.0}, {"批发价", 1.2}, {"零售价", 1.8}, {"库存上限", 500.0},
                            {"库存下限", 10.0}, {"类型", "中成药"}, {"药品编号", "YP0002"}, {"拼音码", "BLGKL"}});
}

// The statements the list windows hand over, bound as they hand them.
Statement listStatement(int kind)
{
    // Pharmacy kinds read yf_ tables, and all other kinds read yk_ tables.
    const bool pharmacy = QList<int>{16, 17, 18, 19, 23, 24, 26, 220, 250}.contains(kind);
    const QString p = pharmacy ? "yf_" : "yk_";
    // %1 is the prefix, %2 the comparison and %3 the catalogue limit column.
    const QString join = QStringLiteral("select * from %1kcsub a, jb_yp b where a.名称 = b.名称 || '\\' || b.规格 || '\\' || "
                                        "b.产地 and a.结存 %2 b.%3");
    // Document kinds fall to the default, an empty statement, because they load by document
    // number. The date ranges pick out the one stock-in day or the one stock-out day.
    switch (kind) {
    case 3: case 16: return {QStringLiteral("Select * from %1kcsub where 结存<>0 order by id desc").arg(p), {}};
    case 4: case 17: return {join.arg(p, ">", "库存上限"), {}};
    case 5: case 18: return {join.arg(p, "<", "库存下限"), {}};
    // Both batches expire before 2025-12-31, so both are listed.
    case 6: case 19: return {QStringLiteral("Select * from %1kcsub where 有效期 <= ?").arg(p), {"2025-12-31"}};
    case 27: return {"Select * from jb_yp order by id asc", {}};
    case 10: case 23:
        return {QStringLiteral("Select a.*,b.* from %1rk a,%1rkyp b where a.单据号=b.单据号 and a.时间 between ? and ? ").arg(p),
                {"2024-03-01 00:00:01", "2024-03-01 23:59:59"}};
    case 13: case 26:
        return {QStringLiteral("Select a.*,b.* from %1ck a,%1ckyp b where a.单据号=b.单据号 and a.时间 between ? and ? ").arg(p),
                {"2024-03-02 00:00:01", "2024-03-02 23:59:59"}};
    case 11: case 24: return {QStringLiteral("Select * from %1tj").arg(p), {}};
    case 90: case 220: return {QStringLiteral("Select * from %1rk").arg(p), {}};
    case 120: case 250: return {QStringLiteral("Select * from %1ck order by 时间 desc").arg(p), {}};
    default: return {};
    }
}

// Returns the PDF text, an empty string if the preview path finds no template or cannot write the
// PDF, or the unexpected dialogs prefixed with "unexpected:".
QString printThroughToolbar(TestProgram& program, int kind, const QString& pdf, bool asPreview)
{
    program.session.PrintKind = kind;
    // Stock-out document kinds use the 03-02 number and all others the 03-01 number, padded with
    // blanks.
    program.session.CurrentDocNo = QList<int>{7, 8, 12, 20, 21, 25}.contains(kind) ? " 20240302-10001 " : " 20240301-10001 ";
    program.session.PrintSql = listStatement(kind);
    PrintToolsWindow window(program.ctx);
    window.setPrintFile(pdf);
    ModalDriver driver;
    window.show();
    // Instead of opening the preview dialog, renders the window's template, data and preview texts
    // (texts(true)) straight to the PDF.
    if (asPreview) {
        // what the preview window paints
        bool found = false;
        const QString source = window.templateSource(&found);
        if (!found || !ReportRenderer(source, window.data(), window.texts(true)).printToPdf(pdf))
            return QString();
    } else {
        // Direct print to the file set with setPrintFile.
        QTest::keyClick(&window, Qt::Key_F3);
    }
    // Lets pending events run before the driver's record is read.
    QCoreApplication::processEvents();
    // No steps are queued, so any dialog is unexpected. Returning it as text makes the caller's
    // contains checks fail and show it.
    if (!driver.unexpected.isEmpty())
        return "unexpected: " + driver.unexpected.join('\n');
    return pdfText(pdf);
}

} // namespace

// Fails the whole run early if the output folder cannot be made.
void TstReportTemplates::initTestCase()
{
    QVERIFY(m_out.isValid());

}

void TstReportTemplates::everyKindHasItsInstalledTemplate()
{
    // Checks that there are 25 distinct names, and that each installed file has the header memo,
    // the line section and a <thead>.
    const QStringList files = reportTemplateFiles();
    QCOMPARE(files.size(), 25);
    QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), 25);
    const QDir installed(qEnvironmentVariable("YKYF_PROGRAM_DIR") + "/RepMod");
    for (const QString& file : files) {
        QFile f(installed.filePath(file));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.contains("{{Memo1}}"), qPrintable(file));
        QVERIFY2(text.contains("{{#frxdbdtst2}}"), qPrintable(file));
        QVERIFY2(text.contains("<thead>"), qPrintable(file)); // the header row repeats on every page
    }
    // The summary kinds must be marked as signed by the operator.
    for (int kind : {10, 11, 13, 23, 24, 26, 90, 120, 220, 250})
        QVERIFY2(reportKind(kind).signedByOperator, qPrintable(QString::number(kind)));
    QVERIFY(!reportKind(0).exists());
    QVERIFY(reportKind(0).templateFile.isEmpty());
}

void TstReportTemplates::templatePrintsItsData_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    // For the stock-in document: a line quantity of 10.00, a unit price of 8.2500 and a line
    // amount of 82.50, then totals of 12.50 for quantity, 85.25 for purchase (also in capitals)
    // and 124.50 for retail.
    const QStringList inDocument{"药库入库单", "华东医药公司", "GH-778", "中心药库", "李明", "A2301", "B77", "10.00",
                                 "8.2500", "82.50", "12.50", "85.25", "124.50", "捌拾伍元贰角伍分", "药品名称", "进价金额"};
    QTest::newRow("ykrk: warehouse stock-in") << 1 << inDocument;
    QTest::newRow("ykrk: warehouse stocktake") << 2 << inDocument;
    QTest::newRow("ykrk: from the stock-in query") << 9 << inDocument;
    QTest::newRow("ykck: warehouse stock-out") << 7 << QStringList{"药库出库单", "住院药房", "赵强", "中心药库", "A2301", "85.25", "124.50"};
    QTest::newRow("ykck: loss write-off") << 8 << QStringList{"药库出库单", "住院药房", "B77", "12.50"};
    QTest::newRow("yfrk: pharmacy stock-in") << 14 << QStringList{"药房入库单", "门诊药房", "华东医药公司", "A2301", "85.25"};
    QTest::newRow("yfck: pharmacy stock-out") << 25 << QStringList{"药房出库单", "门诊药房", "住院药房", "B77", "124.50"};
    // The stock list shows the 123.50 stock total, the 1446.30 retail value and the batch count.
    QTest::newRow("ykkc: warehouse stock status") << 3 << QStringList{"药库库存状况", "中心药库", "A2301", "B77", "123.50", "1446.30", "共 2 个批次", "结存"};
    QTest::newRow("yfkc: pharmacy stock status") << 16 << QStringList{"药房库存状况", "门诊药房", "A2301", "123.50"};
    QTest::newRow("ykjy: warehouse overstock") << 4 << QStringList{"药库积压药品", "库存上限", "A2301", "120.00", "100.00"};
    QTest::newRow("yfjy: pharmacy overstock") << 17 << QStringList{"药房积压药品", "库存上限", "A2301", "100.00"};
    QTest::newRow("ykqh: warehouse shortage") << 5 << QStringList{"药库缺货药品", "库存下限", "B77", "3.50", "10.00"};
    QTest::newRow("yfqh: pharmacy shortage") << 18 << QStringList{"药房缺货药品", "库存下限", "B77", "10.00"};
    QTest::newRow("ykyxq: warehouse expiry") << 6 << QStringList{"药库近效期药品", "2025-01-04", "2024-09-30", "1446.30"};
    QTest::newRow("yfyxq: pharmacy expiry") << 19 << QStringList{"药房近效期药品", "门诊药房", "2024-09-30"};
    QTest::newRow("ypzl: catalogue") << 27 << QStringList{"药品资料", "YP0001", "YP0002", "0.25g*24粒", "共 2 种药品", "20"};
    QTest::newRow("ykrktj: warehouse stock-in statistics") << 10 << QStringList{"药库入库统计", "20240301-10001", "华东医药公司", "A2301", "85.25", "124.50", "单据 1 张，明细 2 条"};
    QTest::newRow("yfrktj: pharmacy stock-in statistics") << 23 << QStringList{"药房入库统计", "门诊药房", "85.25"};
    QTest::newRow("ykcktj: warehouse stock-out statistics") << 13 << QStringList{"药库出库统计", "住院药房", "B77", "124.50"};
    QTest::newRow("yfcktj: pharmacy stock-out statistics") << 26 << QStringList{"药房出库统计", "门诊药房", "12.50"};
    // The price records show 1440.00 before and 1500.00 after, and the 60.00 gain in figures and
    // in capitals.
    QTest::newRow("ykrk-tj: warehouse price records") << 11 << QStringList{"药库调价记录", "12.0000", "12.5000", "1440.00", "1500.00", "60.00", "陆拾元整"};
    QTest::newRow("yfrk-tj: pharmacy price records") << 24 << QStringList{"药房调价记录", "门诊药房", "60.00"};
    // The stock-in list adds the document's wholesale total, 88.00.
    QTest::newRow("ykrkhz: warehouse stock-in list") << 90 << QStringList{"药库入库单汇总", "20240301-10001", "GH-778", "12.50", "88.00", "85.25", "124.50", "共 1 张单据"};
    QTest::newRow("yfrkhz: pharmacy stock-in list") << 220 << QStringList{"药房入库单汇总", "门诊药房", "85.25"};
    QTest::newRow("ykckhz: warehouse stock-out list") << 120 << QStringList{"药库出库单汇总", "住院药房", "20240302-10001", "124.50"};
    QTest::newRow("yfckhz: pharmacy stock-out list") << 250 << QStringList{"药房出库单汇总", "门诊药房", "124.50"};
}

void TstReportTemplates::templatePrintsItsData()
{
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    TestProgram program;
    program.logInAdministrator();
    // Points the program folder at the installed templates, so real template files are printed.
    program.ctx.folders.program = qEnvironmentVariable("YKYF_PROGRAM_DIR"); // the built templates
    // Padded, and expected back trimmed.
    program.session.OrgName = "  城东社区卫生服务中心  ";
    addFixtures(program.db);
    const QString pdf = m_out.filePath(QStringLiteral("kind%1.pdf").arg(kind));
    const QString text = printThroughToolbar(program, kind, pdf, false);
    QVERIFY2(text.contains("城东社区卫生服务中心"), qPrintable(text));
    for (const QString& plain : expected) {
        const QString value = plain.normalized(QString::NormalizationForm_KC); // as the PDF text is read
        QVERIFY2(text.contains(value), qPrintable(QStringLiteral("%1 missing from:\n%2").arg(value, text)));
    }
    // Each fixture report fits on a single page.
    QVERIFY2(text.contains("第 1 页,共 1 页"), qPrintable(text));
    // No placeholder may be left unfilled.
    QVERIFY(!text.contains("{{"));
}

void TstReportTemplates::previewSignsTheSummaryReportsButDirectPrintDoesNot_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("isSigned");
    QTest::newRow("statistics") << 10 << true;
    QTest::newRow("price records") << 24 << true;
    QTest::newRow("document list") << 250 << true;
    QTest::newRow("document") << 1 << false;
    QTest::newRow("stock list") << 3 << false;
}

// The preview passes the operator as signature, so the signed kinds show "制表人:王芳". Direct print
// never shows the name, but signed templates still print their own label, and unsigned ones have
// no label at all.
void TstReportTemplates::previewSignsTheSummaryReportsButDirectPrintDoesNot()
{
    QFETCH(int, kind);
    QFETCH(bool, isSigned);
    TestProgram program;
    program.logInAdministrator();
    program.ctx.folders.program = qEnvironmentVariable("YKYF_PROGRAM_DIR");
    // The padded name is expected back trimmed after the label.
    program.session.OperatorName = " 王芳 ";
    program.session.OrgName = "城东社区卫生服务中心";
    addFixtures(program.db);
    const QString previewed = printThroughToolbar(program, kind, m_out.filePath("preview.pdf"), true);
    const QString printed = printThroughToolbar(program, kind, m_out.filePath("print.pdf"), false);
    QVERIFY2(previewed.contains("城东社区卫生服务中心"), qPrintable(previewed));
    QCOMPARE(previewed.contains("制表人:王芳"), isSigned);
    // direct printing leaves the template's own text
    QVERIFY2(!printed.contains("制表人:王芳"), qPrintable(printed));
    QCOMPARE(printed.contains("制表人:"), isSigned);
}

// 120 batches in kind 3 must spill onto several pages, with the header row on every page and a
// footer that counts the pages.
void TstReportTemplates::longListRepeatsItsHeaderOnEveryPage()
{
    TestProgram program;
    program.logInAdministrator();
    program.ctx.folders.program = qEnvironmentVariable("YKYF_PROGRAM_DIR");
    program.session.OrgName = "城东社区卫生服务中心";
    // Zero-padded batch codes let the first and last rows be found as P0000 and P0119.
    for (int i = 0; i < 120; ++i)
        insertRow(program.db, "yk_kcsub", {{"药库", "中心药库"}, {"名称", QStringLiteral("药品%1").arg(i)}, {"结存", 1.0},
                                           {"零售价", 2.0}, {"批号", QStringLiteral("P%1").arg(i, 4, 10, QChar('0'))}});
    const QString pdf = m_out.filePath("long.pdf");
    const QString text = printThroughToolbar(program, 3, pdf, false);
    const int pages = pdfPageCount(pdf);
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    QCOMPARE(text.count("零售金额"), pages + 1); // in each page's header row, and once in the closing line
    QVERIFY(text.contains(QStringLiteral("第 %1 页,共 %1 页").arg(pages)));
    QVERIFY(text.contains("P0000"));
    QVERIFY(text.contains("P0119"));
    QVERIFY(text.contains("240.00")); // 120 batches × 1 × 2.00
}

// Kind 20 with an empty document number opens neither dataset, yet F3 still prints the template
// with its empty-list text and no fixture data.
void TstReportTemplates::emptyDocumentNumberPrintsAnEmptyReport()
{
    TestProgram program;
    program.logInAdministrator();
    program.ctx.folders.program = qEnvironmentVariable("YKYF_PROGRAM_DIR");
    addFixtures(program.db);
    program.session.PrintKind = 20;
    program.session.CurrentDocNo = "";
    PrintToolsWindow window(program.ctx);
    const QString pdf = m_out.filePath("empty.pdf");
    window.setPrintFile(pdf);
    window.show();
    QVERIFY(!window.data().header.opened);
    QVERIFY(!window.data().lines.opened);
    QTest::keyClick(&window, Qt::Key_F3);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("药房出库单"), qPrintable(text));
    QVERIFY(text.contains("(无记录)"));
    QVERIFY(!text.contains("A2301"));
}

QTEST_MAIN(TstReportTemplates)
#include "tst_ReportTemplates.moc"
