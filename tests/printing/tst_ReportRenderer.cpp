/*
 * Tests report data loading and template filling without any window. chineseCapitalAmount writes
 * amounts in capital characters, and reportFieldText formats a value by its field name.
 * ReportData::load picks a header table and a line table by report kind, or runs the handed
 * statement for list kinds, and builds per-document sums for document lists. ReportRenderer fills
 * a template: {{#section}} repeats per line, {{^name}} is used when a text is absent,
 * {{frxdbdtst1.x}} reads the header and {{合计.x}} gives totals. It also reads the page orientation
 * from a meta tag, and turns a broken template into an error page.
 */
#include "printing/ReportData.h"
#include "printing/ReportKinds.h"
#include "printing/ReportRenderer.h"
#include "support/PrintFixtures.h"
#include "support/TestProgram.h"

#include <QtTest>

// Filling templates: the data each report kind loads, number formats, totals and template faults.
class TstReportRenderer : public QObject
{
    Q_OBJECT
private slots:
    void capitalAmount_data();
    void capitalAmount();
    void fieldText_data();
    void fieldText();
    void documentKindsLoadHeaderAndLines_data();
    void documentKindsLoadHeaderAndLines();
    void listKindsRunTheHandedStatement();
    void otherKindsLoadNothing();
    void documentListsGetTheSumsOfTheirLines();
    void contextGivesRowsTotalsAndNamedTexts();
    void faultyTemplateShowsWhyInsteadOfFailing();
};

// Examples: 1200.05 has no jiao, so 零 stands before the fen. 0.999 rounds to 1.00 and ends in 整.
// 100050000 has an empty group of ten-thousands, written as a single 零 before 伍万.
void TstReportRenderer::capitalAmount_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "零元整";
    QTest::newRow("yuan, jiao and fen") << 85.25 << "捌拾伍元贰角伍分";
    QTest::newRow("jiao only after yuan") << 1234.5 << "壹仟贰佰叁拾肆元伍角整";
    QTest::newRow("fen after whole yuan") << 1200.05 << "壹仟贰佰元零伍分";
    QTest::newRow("fen only") << 0.05 << "伍分";
    QTest::newRow("inner zero") << 1005.0 << "壹仟零伍元整";
    QTest::newRow("ten thousands") << 100000.0 << "壹拾万元整";
    QTest::newRow("empty group between") << 100050000.0 << "壹亿零伍万元整";
    QTest::newRow("negative") << -60.0 << "负陆拾元整";
    QTest::newRow("rounded to the fen") << 0.999 << "壹元整";
}

void TstReportRenderer::capitalAmount()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(chineseCapitalAmount(amount), text);
}

// The format depends on the field name. Prices get four decimals (8.25 gives "8.2500"), quantities
// and stock limits get two, and the conversion factor is written as it is. An invalid QVariant
// gives an empty string.
void TstReportRenderer::fieldText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("unit price, four decimals") << "实进价" << QVariant(8.25) << "8.2500";
    QTest::newRow("price before adjustment") << "调前零售价" << QVariant(12.0) << "12.0000";
    QTest::newRow("quantity, two decimals") << "数量" << QVariant(2.5) << "2.50";
    QTest::newRow("stock limit") << "库存上限" << QVariant(100.0) << "100.00";
    QTest::newRow("conversion factor as it is") << "换算系数" << QVariant(20.0) << "20";
    QTest::newRow("key") << "id" << QVariant(qlonglong(17)) << "17";
    QTest::newRow("text") << "批号" << QVariant("0017") << "0017";
    QTest::newRow("missing value") << "零售价" << QVariant() << "";
}

void TstReportRenderer::fieldText()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(reportFieldText(field, value), text);
}

// Each document kind maps to a header table, to that table plus "yp" for its lines, and to a
// template file.
void TstReportRenderer::documentKindsLoadHeaderAndLines_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("templateFile");
    for (int kind : {1, 2, 9})
        QTest::addRow("%d", kind) << kind << "yk_rk" << "ykrk.fr3";
    for (int kind : {7, 8, 12})
        QTest::addRow("%d", kind) << kind << "yk_ck" << "ykck.fr3";
    for (int kind : {14, 15, 22})
        QTest::addRow("%d", kind) << kind << "yf_rk" << "yfrk.fr3";
    for (int kind : {20, 21, 25})
        QTest::addRow("%d", kind) << kind << "yf_ck" << "yfck.fr3";
}

void TstReportRenderer::documentKindsLoadHeaderAndLines()
{
    QFETCH(int, kind);
    QFETCH(QString, header);
    QFETCH(QString, templateFile);
    TestProgram program;
    // The store column is 药库 for yk tables and 药房 for yf tables.
    const QString store = header.startsWith("yk") ? "药库" : "药房";
    // a number with a quote in it reaches the statement as a value
    for (const QString number : {QStringLiteral("20240301-10001"), QStringLiteral("2024'0301")}) {
        insertRow(program.db, header, {{"单据号", number}, {store, "中心"}, {"经办人", number}});
        insertRow(program.db, header + "yp", {{"单据号", number}, {"名称", "甲"}, {"数量", 1.0}});
        insertRow(program.db, header + "yp", {{"单据号", number}, {"名称", "乙"}, {"数量", 2.0}});
    }
    // A line of another document, which the load must leave out.
    insertRow(program.db, header + "yp", {{"单据号", "其他"}, {"名称", "丙"}});
    const ReportKind reportKindOf = reportKind(kind);
    QVERIFY(reportKindOf.isDocument());
    QCOMPARE(reportKindOf.templateFile, templateFile);
    program.session.PrintKind = kind;
    // The padded number must be trimmed and still match the stored number with its quote. 经办人
    // repeats the number, so the loaded header row shows which document matched.
    program.session.CurrentDocNo = " 2024'0301 ";
    ReportData data;
    QString error;
    QVERIFY2(data.load(program.db, program.session, &error), qPrintable(error));
    QCOMPARE(data.header.rows.size(), 1);
    QCOMPARE(data.header.rows[0][data.header.fieldIndex("经办人")].toString(), "2024'0301");
    QCOMPARE(data.lines.rows.size(), 2);
    // The lines keep the line table's column order, starting with 单据号.
    QCOMPARE(data.lines.fields.value(0), "单据号");
}

// Kind 11 is a list kind. The statement, despite a leading newline, spaces and "Select" in mixed
// case, runs with its two bound times. Only 乙, at 03-02 08:00, lies in the range, and only the
// lines are opened.
void TstReportRenderer::listKindsRunTheHandedStatement()
{
    TestProgram program;
    insertRow(program.db, "yk_tj", {{"名称", "甲"}, {"时间", "2024-03-01 08:00:00"}});
    insertRow(program.db, "yk_tj", {{"名称", "乙"}, {"时间", "2024-03-02 08:00:00"}});
    program.session.PrintKind = 11;
    // a time value with colons, bound as the statistics windows bind it
    program.session.PrintSql = {"\n  Select * from yk_tj where 时间 between ? and ? ", {"2024-03-02 00:00:01", "2024-03-02 23:59:59"}};
    ReportData data;
    QString error;
    QVERIFY2(data.load(program.db, program.session, &error), qPrintable(error));
    QVERIFY(data.lines.opened);
    QVERIFY(!data.header.opened);
    QCOMPARE(data.lines.rows.size(), 1);
    QCOMPARE(data.lines.rows[0][data.lines.fieldIndex("名称")].toString(), "乙");
    QCOMPARE(data.lines.fields.first(), "id"); // hidden fields come along
}

void TstReportRenderer::otherKindsLoadNothing()
{
    TestProgram program;
    // For kinds with no report, load succeeds, accepts a null error pointer and opens nothing,
    // even with a statement and a document number set.
    for (int kind : {0, 30, 91, -1}) {
        program.session.PrintKind = kind;
        program.session.PrintSql = {"select * from yk_tj", {}};
        program.session.CurrentDocNo = "1";
        ReportData data;
        QVERIFY(data.load(program.db, program.session, nullptr));
        QVERIFY(!data.lines.opened);
        QVERIFY(!data.header.opened);
        QVERIFY(!reportKind(kind).exists());
    }
}

// Kind 250 lists documents from the handed statement, and sums each document's lines. For A:
// quantity 2+1 = 3, purchase 2×1.5 + 1×4 = 7, retail 2×2 + 1×5 = 9, wholesale 2×1 + 1×3 = 5, and
// 品种数 2.
void TstReportRenderer::documentListsGetTheSumsOfTheirLines()
{
    TestProgram program;
    insertRow(program.db, "yf_ck", {{"单据号", "A"}, {"时间", "2024-03-02 10:00:00"}});
    insertRow(program.db, "yf_ck", {{"单据号", "B"}, {"时间", "2024-03-01 10:00:00"}});
    insertRow(program.db, "yf_ckyp", {{"单据号", "A"}, {"数量", 2.0}, {"实进价", 1.5}, {"零售价", 2.0}, {"批发价", 1.0}});
    insertRow(program.db, "yf_ckyp", {{"单据号", "A"}, {"数量", 1.0}, {"实进价", 4.0}, {"零售价", 5.0}, {"批发价", 3.0}});
    program.session.PrintKind = 250;
    program.session.PrintSql = {"Select * from yf_ck order by 时间 desc", {}};
    ReportData data;
    QVERIFY(data.load(program.db, program.session, nullptr));
    QCOMPARE(data.lines.rows.size(), 2);
    const QVariantHash sums = data.documentSums.value("A");
    QCOMPARE(sums.value("品种数").toInt(), 2);
    QCOMPARE(sums.value("数量").toDouble(), 3.0);
    QCOMPARE(sums.value("进价金额").toDouble(), 7.0);
    QCOMPARE(sums.value("零售金额").toDouble(), 9.0);
    QCOMPARE(sums.value("批发金额").toDouble(), 5.0);
    QVERIFY(!data.documentSums.contains("B")); // a document without lines has no sums

    // B has no sums, so its fields render empty, as in "[B::]". The totals count both documents
    // but add only A's 7.00, spelled in capitals as 柒元整.
    const ReportRenderer renderer("{{#frxdbdtst2}}[{{单据号}}:{{数量}}:{{进价金额}}]{{/frxdbdtst2}}"
                                  "{{合计.单据数}}|{{合计.进价金额}}|{{合计.进价金额大写}}",
                                  data, {});
    QCOMPARE(renderer.html(), "[A:3.00:7.00][B::]2|7.00|柒元整");
}

// Hand-built data tests the renderer's context: Memo1 and the optional Memo47 come from the texts,
// frxdbdtst1 reads header fields, and lines get 序号 and a derived 进价金额.
void TstReportRenderer::contextGivesRowsTotalsAndNamedTexts()
{
    ReportData data;
    data.header.opened = data.lines.opened = true;
    data.header.fields = {"单据号", "药库"};
    data.header.rows = {{"N1", "中心<药库>"}};
    // 单据号 appears twice among the line fields, to test which column a repeated name reads.
    data.lines.fields = {"单据号", "名称", "数量", "实进价", "零售价", "单据号"};
    data.lines.rows = {{"N1", "甲", 2.0, 1.25, 2.0, "x"}, {"N1", "乙", 0.5, 3.0, 4.0, "y"}};
    // 进价金额 is 数量 × 实进价: 2 × 1.25 = 2.50 and 0.5 × 3 = 1.50, totalling 4.00. 零售金额 is 2×2 + 0.5×4 =
    // 6.00. The header value is HTML-escaped.
    const QString source = "{{Memo1}}|{{Memo47}}{{^Memo47}}制表人：{{/Memo47}}|{{frxdbdtst1.药库}}|"
                           "{{#frxdbdtst2}}{{序号}}.{{名称}}:{{数量}}x{{实进价}}={{进价金额}};{{/frxdbdtst2}}|"
                           "{{合计.记录数}}/{{合计.数量}}/{{合计.进价金额}}/{{合计.零售金额}}";
    // The texts are the organisation name and an optional signature. Without one, the {{^Memo47}}
    // block prints the bare label.
    const ReportRenderer unsigned_(source, data, {"城东", std::nullopt});
    QCOMPARE(unsigned_.html(), "城东|制表人：|中心&lt;药库&gt;|1.甲:2.00x1.2500=2.50;2.乙:0.50x3.0000=1.50;|"
                               "2/2.50/4.00/6.00");
    const ReportRenderer signed_(source, data, {"城东", QStringLiteral("制表人：王芳")});
    QVERIFY(signed_.html().startsWith("城东|制表人：王芳|"));
    // a repeated field name keeps the first column's value
    QCOMPARE(ReportRenderer("{{#frxdbdtst2}}{{单据号}}{{/frxdbdtst2}}", data, {}).html(), "N1N1");
    // A landscape meta tag sets the orientation. A template without the tag stays portrait.
    QCOMPARE(ReportRenderer("<meta name=\"orientation\" content=\"landscape\">", data, {}).orientation(),
             QPageLayout::Landscape);
    QCOMPARE(ReportRenderer("<p>", data, {}).orientation(), QPageLayout::Portrait);
}

// A section left open makes html() fill the error and return a page saying why. That page still
// prints to a PDF.
void TstReportRenderer::faultyTemplateShowsWhyInsteadOfFailing()
{
    ReportData data;
    const ReportRenderer renderer("{{#frxdbdtst2}}<p>{{名称}}</p>", data, {"城东", std::nullopt});
    QString error;
    const QString html = renderer.html(&error);
    QVERIFY(!error.isEmpty());
    QVERIFY(html.contains("报表模板有误"));
    QTemporaryDir dir;
    QVERIFY(renderer.printToPdf(dir.filePath("faulty.pdf")));
    QVERIFY(pdfText(dir.filePath("faulty.pdf")).contains("报表模板有误"));
}

QTEST_MAIN(TstReportRenderer)
#include "tst_ReportRenderer.moc"
