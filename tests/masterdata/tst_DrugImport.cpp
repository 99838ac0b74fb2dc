/*
 * Covers the catalogue import from file bytes to rows in jb_yp. TableFile reads CSV or xlsx into a
 * header, the data rows and their source line numbers. DrugImport::autoMap turns the header into
 * one column index per import field, check lists each row's problems, and import adds the sound
 * rows. Workbooks come either from the program's own XlsxExport or from a Python openpyxl script,
 * so both inline-string and shared-string files are read. All written files live in one
 * QTemporaryDir owned by the test object.
 */
#include "db/Database.h"
#include "masterdata/DrugImport.h"
#include "masterdata/InputCode.h"
#include "masterdata/TableFile.h"
#include "printing/ReportData.h"
#include "printing/XlsxExport.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"

#include <QProcess>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QtTest>

// Reading a spreadsheet, mapping its columns, checking its rows and importing them into the catalogue.
class TstDrugImport : public QObject
{
    Q_OBJECT
private slots:
    void csvCellsAreParsed_data();
    void csvCellsAreParsed();
    void csvEncodingIsDetected_data();
    void csvEncodingIsDetected();
    void xlsxIsReadWhateverWroteIt_data();
    void xlsxIsReadWhateverWroteIt();
    void xlsxDateCellsReadAsShown();
    void unreadableFilesAreReported_data();
    void unreadableFilesAreReported();
    void headingsMapToFields_data();
    void headingsMapToFields();
    void everyRowShowsItsProblems();
    void importAddsTheSoundRowsNumberedAndCoded();
    void failedImportAddsNothing();

private:
    // Holds the files written by the xlsx and unreadable-file tests. It is removed together with
    // the test object.
    QTemporaryDir m_dir;
};

namespace {

// Runs a Python script that writes a workbook with openpyxl to `path` (its first argument).
bool writeWithOpenpyxl(const char* script, const QString& path)
{
    // Runs python3 -c with the path as the next argument, which the script reads as sys.argv[1].
    // It waits up to 60 seconds. A timeout or a non-zero exit logs the script's stderr and returns
    // false, so the caller's QVERIFY fails.
    QProcess process;
    process.start("/usr/bin/python3", {"-c", QString::fromUtf8(script), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s", process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// For each entry of DrugImport::fields(), gives the header column that feeds it, or a negative
// value when no column does.
QList<int> mapOf(const QStringList& header)
{
    return DrugImport::autoMap(header);
}

// A read error only logs a warning and returns the file as read so far, so the failure surfaces in
// the checks that follow.
TableFile csvFile(const QString& text)
{
    TableFile file;
    QString error;
    if (!file.readCsv(text.toUtf8(), &error))
        qWarning("%s", qPrintable(error));
    return file;
}

// Looks up a row by its source line. The "no such line" entry makes a missing row fail the
// comparison, instead of passing as a row with no problems.
QStringList problemsOf(const QList<DrugImport::Row>& rows, int line)
{
    for (const DrugImport::Row& row : rows)
        if (row.line == line)
            return row.problems;
    return {"no such line"};
}

} // namespace

void TstDrugImport::csvCellsAreParsed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("expected");
    QTest::newRow("plain, CRLF") << "a,b\r\n1,2\r\n" << QList<QStringList>{{"a", "b"}, {"1", "2"}};
    QTest::newRow("no final line break") << "a,b\n1,2" << QList<QStringList>{{"a", "b"}, {"1", "2"}};
    // A doubled quote inside a quoted cell becomes one quote, and a quoted line break stays inside
    // the cell.
    QTest::newRow("quoted separator, quote and line break")
        << "名称,备注\n\"阿莫西林,胶囊\",\"说\"\"明\"\"\n第二行\"\n"
        << QList<QStringList>{{"名称", "备注"}, {"阿莫西林,胶囊", "说\"明\"\n第二行"}};
    // Empty cells are kept, even on a line made only of separators.
    QTest::newRow("empty cells kept") << "a,,c\n,,\n" << QList<QStringList>{{"a", "", "c"}, {"", "", ""}};
    // In a tab-separated file the comma in 板蓝根,颗粒 is data and stays in its cell.
    QTest::newRow("tab-separated") << "名称\t规格\n板蓝根,颗粒\t10g\n"
                                   << QList<QStringList>{{"名称", "规格"}, {"板蓝根,颗粒", "10g"}};
}

void TstDrugImport::csvCellsAreParsed()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, expected);
    QCOMPARE(parseCsv(text), expected);
}

// The same text as UTF-8, as UTF-8 with its byte-order mark, and as GBK must all read back to the
// same header and row, and the detected encoding is reported.
void TstDrugImport::csvEncodingIsDetected_data()
{
    const QString text = "名称,规格,单位\n复方丹参滴丸,27mg*180丸,瓶\n";
    QStringEncoder gbk("GBK");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF-8") << text.toUtf8() << "UTF-8";
    // The mark has to be dropped, or the first heading would not equal 名称.
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << "UTF-8";
    QTest::newRow("GBK") << QByteArray(gbk.encode(text)) << "GBK";
}

void TstDrugImport::csvEncodingIsDetected()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    TableFile file;
    QString error;
    QVERIFY2(file.readCsv(bytes, &error), qPrintable(error));
    QCOMPARE(file.encoding, encoding);
    QCOMPARE(file.header, (QStringList{"名称", "规格", "单位"}));
    QCOMPARE(file.rows, (QList<QStringList>{{"复方丹参滴丸", "27mg*180丸", "瓶"}}));
}

void TstDrugImport::xlsxIsReadWhateverWroteIt_data()
{
    QTest::addColumn<bool>("ours");
    QTest::newRow("written by another program (shared strings, a missing row, two sheets)") << false;
    QTest::newRow("written by our own export (inline strings)") << true;
}

void TstDrugImport::xlsxIsReadWhateverWroteIt()
{
    QFETCH(bool, ours);
    const QString path = m_dir.filePath(ours ? "ours.xlsx" : "theirs.xlsx");
    if (ours) {
        ReportDataset dataset;
        dataset.opened = true;
        dataset.fields = {"名称", "规格", "零售价", "条形码"};
        // The all-null middle row becomes a blank sheet row, matching the missing row 3 in the
        // openpyxl file.
        dataset.rows = {{"阿莫西林胶囊", "0.25g*24", 12.5, "00017"}, {QVariant(), QVariant(), QVariant(), QVariant()},
                        {"板蓝根颗粒", "10g*20", 1.8, 6901234567890.0}};
        QString error;
        QVERIFY2(XlsxExport().write(dataset, path, &error), qPrintable(error));
    } else {
        static const char* script = R"(
import sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "药品"
sheet.append(["名称", "规格", "零售价", "条形码"])
sheet["A2"] = "阿莫西林胶囊"
sheet["B2"] = "0.25g*24"
sheet["C2"] = 12.5
sheet["D2"] = "00017"
sheet["A4"] = "板蓝根颗粒"
sheet["B4"] = "10g*20"
sheet["C4"] = 1.8
sheet["D4"] = 6901234567890
other = book.create_sheet("别的")
other["A1"] = "不读"
book.save(sys.argv[1])
)";
        QVERIFY(writeWithOpenpyxl(script, path));
    }
    TableFile file;
    QString error;
    // Only the first sheet is read; the cell on the second sheet never appears.
    QVERIFY2(file.read(path, &error), qPrintable(error));
    QCOMPARE(file.header, (QStringList{"名称", "规格", "零售价", "条形码"}));
    // the blank third row is left out; lines still count it
    QCOMPARE(file.rows, (QList<QStringList>{{"阿莫西林胶囊", "0.25g*24", "12.5", "00017"},
                                            {"板蓝根颗粒", "10g*20", "1.8", "6901234567890"}}));
    // Line numbers are sheet rows, so a problem can point at the row the user sees.
    QCOMPARE(file.lineNumbers, (QList<int>{2, 4}));
}

void TstDrugImport::xlsxDateCellsReadAsShown()
{
    // a spreadsheet stores a date as a number of days with a date style: it is read as the date it shows, while
    // numbers in other styles stay numbers
    static const char* script = R"(
import sys, datetime, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.append(["名称", "规格", "日期", "时刻", "批发价", "零售价", "中文日期"])
sheet.append(["当归", datetime.date(2024, 5, 1), datetime.datetime(2024, 12, 31, 8, 30), datetime.time(17, 5),
              1234.5, 45413, datetime.date(2025, 1, 2)])
sheet["E2"].number_format = '#,##0.00_);[Red](#,##0.00)'
sheet["F2"].number_format = '0.00"d"'
sheet["G2"].number_format = 'yyyy"年"m"月"d"日"'
book.save(sys.argv[1])
)";
    const QString path = m_dir.filePath("dates.xlsx");
    QVERIFY(writeWithOpenpyxl(script, path));
    TableFile file;
    QString error;
    QVERIFY2(file.read(path, &error), qPrintable(error));
    // Dates, date-times and times become ISO text. 1234.5 in an accounting style stays plain, not
    // 1,234.50. 45413 in the style 0.00"d" stays a number, because the quoted d is literal text,
    // not a day code. The 年月日 style is still read as a date.
    QCOMPARE(file.rows, (QList<QStringList>{
                            {"当归", "2024-05-01", "2024-12-31 08:30:00", "17:05:00", "1234.5", "45413", "2025-01-02"}}));
}

void TstDrugImport::unreadableFilesAreReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not a workbook") << "fake.xlsx" << QByteArray("名称,规格\n");
    QTest::newRow("empty csv") << "empty.csv" << QByteArray();
    QTest::newRow("other kind of file") << "list.txt" << QByteArray("名称\n");
    QTest::newRow("missing file") << "" << QByteArray();
}

// Each case must fail with a non-empty message: a CSV saved under an xlsx name, an empty CSV, an
// unsupported extension, and a path that was never written.
void TstDrugImport::unreadableFilesAreReported()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QString path = m_dir.filePath("missing.csv");
    if (!name.isEmpty()) {
        path = m_dir.filePath(name);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The QFile closes at the end of this block, so the bytes are on disk before the read.
        out.write(bytes);
    }
    TableFile file;
    QString error;
    QVERIFY(!file.read(path, &error));
    QVERIFY(!error.isEmpty());
}

void TstDrugImport::headingsMapToFields_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("mapped"); // per column, the field it serves ("" for none)
    QTest::newRow("own names, any order") << QStringList{"零售价", "名称", "单位", "备注"}
                                          << QStringList{"零售价", "名称", "单位", ""};
    QTest::newRow("names suppliers use, blanks and case aside")
        << QStringList{" 药品名称 ", "规格型号", "生产厂家", "包装单位", "售价", "条码"}
        << QStringList{"名称", "规格", "产地", "整量单位", "零售价", "条形码"};
    // 类别 stays unmapped, because 药品类别 in the same header is that field's own name. 上限 maps to
    // 库存上限.
    QTest::newRow("an own name wins over another field's name for it")
        << QStringList{"类别", "药品类别", "上限"} << QStringList{"", "药品类别", "库存上限"};
    // Only the first of two 名称 columns is used.
    QTest::newRow("a repeated heading serves once") << QStringList{"名称", "名称"} << QStringList{"名称", ""};
}

// Inverts the field-to-column mapping into one entry per column that names the field it serves, or
// stays empty when it serves none.
void TstDrugImport::headingsMapToFields()
{
    QFETCH(QStringList, header);
    QFETCH(QStringList, mapped);
    const QList<int> mapping = DrugImport::autoMap(header);
    QStringList served(header.size());
    for (int f = 0; f < mapping.size(); ++f)
        if (mapping[f] >= 0)
            served[mapping[f]] = DrugImport::fields()[f];
    QCOMPARE(served, mapped);
}

void TstDrugImport::everyRowShowsItsProblems()
{
    TestProgram program;
    Fixtures::addDrug(program.db, {{"名称", "阿莫西林胶囊"}, {"规格", "0.25g*24"}});
    const TableFile file = csvFile("名称,规格,单位,零售价,换算系数\n"
                                   "板蓝根颗粒,10g*20,袋,1.8,20\n"       // 2 sound
                                   ",10g,袋,1,1\n"                       // 3 no name
                                   "当归,,,1,1\n"                        // 4 no unit
                                   "黄芪,片,kg,贵,1\n"                   // 5 price not a number
                                   "甘草,片,kg,-2,1\n"                   // 6 negative
                                   "阿莫西林胶囊, 0.25G*24 ,粒,0.8,24\n"  // 7 in the catalogue already
                                   "板蓝根颗粒,10g*20,袋,2,20\n"          // 8 repeats line 2
                                   "板蓝根颗粒,5g*10,袋,1,10\n");         // 9 another 规格: sound
    QList<DrugImport::Row> rows;
    QString error;
    QVERIFY2(DrugImport(program.db).check(file, mapOf(file.header), &rows, &error), qPrintable(error));
    QCOMPARE(rows.size(), 8);
    QCOMPARE(problemsOf(rows, 2), QStringList{});
    QCOMPARE(problemsOf(rows, 3), QStringList{"名称不能为空"});
    QCOMPARE(problemsOf(rows, 4), QStringList{"单位不能为空"});
    QCOMPARE(problemsOf(rows, 5), QStringList{"零售价不是数字：贵"});
    QCOMPARE(problemsOf(rows, 6), QStringList{"零售价不能为负数：-2"});
    QCOMPARE(problemsOf(rows, 7), QStringList{"药品资料中已有此药品（名称和规格相同）"});
    QCOMPARE(problemsOf(rows, 8), QStringList{"与第 2 行重复"});
    QCOMPARE(problemsOf(rows, 9), QStringList{});
    // values are indexed like fields(), and a field with no column holds an empty string.
    QCOMPARE(rows[0].values.value(DrugImport::fields().indexOf("零售价")), "1.8");
    QCOMPARE(rows[0].values.value(DrugImport::fields().indexOf("产地")), ""); // not in the file

    // an unmapped required field shows on every row
    QList<int> mapping = mapOf(file.header);
    mapping[DrugImport::fields().indexOf("单位")] = -1;
    QVERIFY(DrugImport(program.db).check(file, mapping, &rows, &error));
    QVERIFY(std::all_of(rows.cbegin(), rows.cend(), [](const auto& r) { return r.problems.contains("单位不能为空"); }));
}

void TstDrugImport::importAddsTheSoundRowsNumberedAndCoded()
{
    TestProgram program;
    // An existing drug numbered 10007, so new numbers start at 10008.
    Fixtures::addDrug(program.db, {{"名称", "阿莫西林胶囊"}, {"规格", "0.25g*24"}, {"药品编号", "10007"}});
    // The supplier headings go through autoMap. The second data line repeats the existing drug and
    // is skipped.
    const TableFile file = csvFile("药品名称,规格,生产厂家,单位,换算系数,包装单位,批发价,整量批价,零售价,类型,类别,条码,"
                                   "库存上限,库存下限\n"
                                   "复方丹参滴丸,27mg*180丸,天士力,瓶,1,盒,18.123456,18.5,25,中成药,心血管,"
                                   "06901234567890,50,5\n"
                                   "阿莫西林胶囊,0.25g*24,华北制药,粒,24,盒,0.5,12,0.8,西药,抗生素,,,\n"
                                   "人参,,,g,,,,,,中草药,,,,\n");
    DrugImport::Result result;
    QString error;
    QVERIFY2(DrugImport(program.db).import(file, mapOf(file.header), &result, &error), qPrintable(error));
    QCOMPARE(result.added, 2);
    QCOMPARE(result.skipped, 1);

    // Reads the rows added after the fixture drug, in insertion order.
    QSqlQuery query = program.db.run({"select 名称, 拼音码, 五笔码, 药品编号, 规格, 产地, 单位, 换算系数, 整量单位,"
                                      " 批发价, 整量批价, 零售价, 类型, 药品类别, 条形码, 库存上限, 库存下限, 自编码"
                                      " from jb_yp where id > 1 order by id",
                                      {}});
    QVERIFY(query.next());
    const InputCodes codes = inputCodesOf("复方丹参滴丸");
    // The input codes come from the name. 批发价 18.123456 is stored rounded to four places, as
    // 18.1235. The barcode keeps its leading 0 as text. 自编码 is not in the file and is stored
    // empty.
    const QVariantList first{"复方丹参滴丸", codes.pinyin, codes.wubi, "10008", "27mg*180丸", "天士力", "瓶", 1.0, "盒",
                             18.1235, 18.5, 25.0, "中成药", "心血管", "06901234567890", 50.0, 5.0, ""};
    for (int i = 0; i < first.size(); ++i)
        QCOMPARE(query.value(i), first[i]);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), "人参");
    QCOMPARE(query.value(1).toString(), "RS"); // the word's reading
    // Numbers go on in file order, 10008 then 10009, and the skipped line takes none.
    QCOMPARE(query.value(3).toString(), "10009");
    QCOMPARE(query.value(7).toDouble(), 0.0); // an empty number is stored as 0, as the editor stores it
    QVERIFY(!query.next());

    // the same file again adds nothing: every row is in the catalogue now
    QVERIFY(DrugImport(program.db).import(file, mapOf(file.header), &result, &error));
    QCOMPARE(result.added, 0);
    // All three lines are now skipped, and the table still holds three drugs.
    QCOMPARE(result.skipped, 3);
    QCOMPARE(Fixtures::count(program.db, "jb_yp"), 3);
}

void TstDrugImport::failedImportAddsNothing()
{
    TestProgram program;
    // a database that refuses one of the rows half-way through
    Fixtures::refuseWrites(program.db, "refuse", "insert", "jb_yp", "拒绝写入", "new.名称 = '坏药'");
    const TableFile file = csvFile("名称,单位\n好药,盒\n坏药,盒\n另一种好药,盒\n");
    DrugImport::Result result;
    QString error;
    QVERIFY(!DrugImport(program.db).import(file, mapOf(file.header), &result, &error));
    QVERIFY2(error.contains("第 3 行") && error.contains("拒绝写入"), qPrintable(error));
    QCOMPARE(result.added, 0);
    // 好药 was inserted before the refusal but is not left behind: the import adds all of its rows
    // or none.
    QCOMPARE(Fixtures::count(program.db, "jb_yp"), 0);
}

QTEST_MAIN(TstDrugImport)
#include "tst_DrugImport.moc"
