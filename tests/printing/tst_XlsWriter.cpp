/*
 * Saves .xls files into a temporary folder and reads them back outside the writer: through
 * readSpreadsheet, which yields sheets of rows of cells with a type and a value, or, for the large
 * export, through a python3 script using xlrd. xlsCellKind decides from the text alone whether a
 * cell is written as text or as a number. The setters reject positions past 256 columns and 65536
 * rows, and exportDataset spreads a long dataset over several sheets, each with the heading.
 * exportFileName is checked against files already in a folder.
 */
#include "printing/DataExport.h"
#include "printing/ReportData.h"
#include "printing/XlsWriter.h"
#include "support/PrintFixtures.h"

#include <QJsonObject>
#include <QProcess>
#include <QtTest>

// The spreadsheet writer and the export file naming, read back by an independent reader.
class TstXlsWriter : public QObject
{
    Q_OBJECT
private slots:
    void cellKindFollowsTheText_data();
    void cellKindFollowsTheText();
    void everyCellReadsBackAsWritten();
    void manyLongStringsCrossRecordBoundaries();
    void largeExportContinuesOnFurtherSheets();
    void fileNameGetsACounterInsteadOfReplacing_data();
    void fileNameGetsACounterInsteadOfReplacing();
    void unwritableFileIsReported();

private:
    // One folder shared by every test of this object and removed with it, so each test writes
    // under its own file name.
    QTemporaryDir m_dir;
};

void TstXlsWriter::cellKindFollowsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    // The kinds as these rows expect them: 0 keeps the text as typed, 1 is a whole number and 2 is
    // a number with decimals.
    QTest::newRow("whole number") << "120" << 1;
    QTest::newRow("negative whole number") << "-3" << 1;
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("decimal") << "8.25" << 2;
    QTest::newRow("negative decimal") << "-0.5" << 2;
    // A number cell would drop the leading zeros, so the code must stay text.
    QTest::newRow("code with leading zeros stays text") << "00017" << 0;
    QTest::newRow("barcode of 13 digits is a number") << "6901234567890" << 1;
    // Thirteen digits lie below 2^53 and survive a double exactly; twenty digits do not, so they
    // stay text to keep every digit.
    QTest::newRow("digits beyond a double's precision stay text") << "12345678901234567890" << 0;
    QTest::newRow("date") << "2024-03-01" << 0;
    QTest::newRow("document number") << "20240301-10001" << 0;
    // Only plain signed digits with an optional fraction count as numbers here. An exponent, a
    // point with no digits after it or a leading blank leaves the text as it is.
    QTest::newRow("exponent") << "1e5" << 0;
    QTest::newRow("trailing point") << "12." << 0;
    QTest::newRow("blanks around") << " 12" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("Chinese") << "阿莫西林" << 0;
}

void TstXlsWriter::cellKindFollowsTheText()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QCOMPARE(xlsCellKind(text), kind);
}

void TstXlsWriter::everyCellReadsBackAsWritten()
{
    XlsWriter writer;
    writer.addSheet("数据");
    // "名称" appears twice to exercise a shared string entry, and the empty text is still written as
    // a text cell.
    const QStringList texts{"名称", "阿莫西林胶囊\\0.25g*24粒", "a.单据号", "", "名称"}; // a repeated text is shared
    for (int c = 0; c < texts.size(); ++c)
        QVERIFY(writer.setText(0, c, texts[c]));
    // 536870911 is 2^29−1 and -536870912 is −2^29, the two ends of a 30-bit signed integer;
    // 536870912 lies one past the top.
    QVERIFY(writer.setCellText(1, 0, "536870911"));   // largest integer of a compact cell
    QVERIFY(writer.setCellText(1, 1, "536870912"));   // one more needs a full number cell
    QVERIFY(writer.setCellText(1, 2, "-536870912"));
    QVERIFY(writer.setCellText(1, 3, "0.0001"));
    QVERIFY(writer.setCellText(1, 4, "6901234567890"));
    QVERIFY(writer.setNumber(3, 255, -1234.5678)); // a row gap and the last column
    // Positions are zero-based, so column 256 and row 65536 are one past the sheet's limits and
    // the setters return false.
    QVERIFY(!writer.setText(0, 256, "outside"));
    QVERIFY(!writer.setText(65536, 0, "outside"));
    const QString path = m_dir.filePath("cells.xls");
    QString error;
    QVERIFY2(writer.save(path, &error), qPrintable(error));

    const QJsonArray sheets = readSpreadsheet(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    const QJsonArray rows = sheets[0].toArray();
    QCOMPARE(rows.size(), 4);
    for (int c = 0; c < texts.size(); ++c) {
        // Both branches give "text", so the empty text is expected back as a text cell like the
        // others.
        QCOMPARE(rows[0][c]["type"].toString(), texts[c].isEmpty() ? "text" : "text");
        QCOMPARE(rows[0][c]["value"].toString(), texts[c]);
    }
    const QList<double> numbers{536870911, 536870912, -536870912, 0.0001, 6901234567890};
    for (int c = 0; c < numbers.size(); ++c) {
        QCOMPARE(rows[1][c]["type"].toString(), "number");
        QCOMPARE(rows[1][c]["value"].toDouble(), numbers[c]);
    }
    for (const QJsonValue cell : rows[2].toArray()) // xlrd pads a row to the sheet's width
        QCOMPARE(cell["type"].toString(), "empty");
    QCOMPARE(rows[3].toArray().size(), 256);
    QCOMPARE(rows[3][255]["value"].toDouble(), -1234.5678);
    QCOMPARE(rows[3][0]["type"].toString(), "empty");
}

void TstXlsWriter::manyLongStringsCrossRecordBoundaries()
{
    // thousands of distinct Chinese texts and one of 20,000 characters: the string table spans many records and
    // texts are split between them
    XlsWriter writer;
    QStringList expected;
    for (int i = 0; i < 3000; ++i)
        expected << QStringLiteral("药品名称%1\\规格%2\\产地厂家").arg(i).arg(i * 7);
    // 20000 characters and a different last one, read back whole, so the end of a text split
    // across records must survive.
    expected << QString(20000, QChar(u'药')) + "尾";
    // Ten characters over MaxTextLength: setText still accepts it, and the saved text is cut.
    expected << QString(XlsWriter::MaxTextLength + 10, 'x');
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY(writer.setText(i, 0, expected[i]));
    const QString path = m_dir.filePath("strings.xls");
    QString error;
    QVERIFY2(writer.save(path, &error), qPrintable(error));
    const QJsonArray rows = readSpreadsheet(path, &error)[0].toArray();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < expected.size() - 1; ++i)
        QCOMPARE(rows[i][0]["value"].toString(), expected[i]);
    QCOMPARE(rows.last()[0]["value"].toString().size(), XlsWriter::MaxTextLength); // cut at the format's limit
}

void TstXlsWriter::largeExportContinuesOnFurtherSheets()
{
    ReportDataset dataset;
    dataset.opened = true;
    dataset.fields = {"id", "名称", "结存", "零售价", "a", "b", "c", "d", "e", "f"};
    const int records = 70000; // beyond one sheet, and a file larger than the first allocation table covers
    for (int i = 0; i < records; ++i)
        dataset.rows << QVariantList{i + 1, QStringLiteral("药品%1").arg(i), 1.5 + i, QVariant(), 1, 2, 3, 4, 5, 6};
    const QString path = m_dir.filePath("large.xls");
    QString error;
    QVERIFY2(exportDataset(dataset, path, &error), qPrintable(error));
    QVERIFY(QFileInfo(path).size() > 7 * 1024 * 1024);

    // For each sheet the script prints the row count, the column count, the heading row, the first
    // record row and the last row, in that order, and the indexes below follow it.
    static const char* script = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
print(json.dumps([[s.nrows, s.ncols, s.row_values(0), s.row_values(1), s.row_values(s.nrows - 1)] for s in book.sheets()],
                 ensure_ascii=False))
)";
    QProcess process;
    // Needs /usr/bin/python3 with xlrd installed; a non-zero exit fails and shows the script's
    // error output.
    process.start("/usr/bin/python3", {"-c", QString::fromUtf8(script), path});
    QVERIFY(process.waitForFinished(120000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QJsonArray sheets = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    QCOMPARE(sheets.size(), 2);
    // Sheet one holds the heading and 65535 records. Sheet two holds the heading and 70000 − 65535
    // = 4465 records, so 4466 rows.
    QCOMPARE(sheets[0][0].toInt(), 65536);
    QCOMPARE(sheets[1][0].toInt(), records - 65535 + 1);
    for (const QJsonValue sheet : sheets)
        QCOMPARE(sheet[2].toArray(), QJsonArray({"id", "名称", "结存", "零售价", "a", "b", "c", "d", "e", "f"}));
    QCOMPARE(sheets[0][3][1].toString(), "药品0");
    QCOMPARE(sheets[0][3][2].toDouble(), 1.5);
    // The second sheet's first record is id 65536, following ids 1 to 65535 on the first.
    QCOMPARE(sheets[1][3][0].toDouble(), 65536.0);
    QCOMPARE(sheets[1][4][0].toDouble(), double(records));
    QCOMPARE(sheets[1][4][2].toDouble(), 1.5 + records - 1);
}

// A name is the export time as yyyyMMddhhmmss. A taken name gets -2, then -3, and only a file with
// the same extension counts as taken.
void TstXlsWriter::fileNameGetsACounterInsteadOfReplacing_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("xlsx");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free name") << QStringList{} << false << "20240301093005.xls";
    QTest::newRow("same second") << QStringList{"20240301093005.xls"} << false << "20240301093005-2.xls";
    QTest::newRow("third in a second") << QStringList{"20240301093005.xls", "20240301093005-2.xls"} << false
                                        << "20240301093005-3.xls";
    QTest::newRow("xlsx beside an xls of that second") << QStringList{"20240301093005.xls"} << true
                                                       << "20240301093005.xlsx";
    QTest::newRow("xlsx in the same second") << QStringList{"20240301093005.xlsx"} << true
                                             << "20240301093005-2.xlsx";
}

void TstXlsWriter::fileNameGetsACounterInsteadOfReplacing()
{
    QFETCH(QStringList, existing);
    QFETCH(bool, xlsx);
    QFETCH(QString, expected);
    // A fresh folder for each row, so files created by other rows cannot take the name.
    QTemporaryDir folder;
    for (const QString& name : existing) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(exportFileName(QDir(folder.path()), QDateTime(QDate(2024, 3, 1), QTime(9, 30, 5)),
                            xlsx ? ExportFormat::Xlsx : ExportFormat::Xls),
             expected);
}

void TstXlsWriter::unwritableFileIsReported()
{
    ReportDataset dataset;
    dataset.opened = true;
    dataset.fields = {"id"};
    QString error;
    // The folder path does not exist, so the export fails and must leave an error text.
    QVERIFY(!exportDataset(dataset, m_dir.filePath("no/such/folder/x.xls"), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TstXlsWriter)
#include "tst_XlsWriter.moc"
