/*
 * Writes .xlsx files into temporary folders and reads each workbook back with readWorkbook, which
 * gives per sheet its name, frozen cell, column widths by letter and rows of cells with type,
 * value, number format and boldness. XlsxExport::shownDecimals picks a number's decimals from the
 * value, returning -1 for anything not held as a number. The cells of a column take the format of
 * the most decimals shown in that column. An XlsxExport built with a row count moves records past
 * it onto further sheets, each repeating the bold heading. A failed write keeps any earlier file
 * unchanged and leaves no partial file.
 */
#include "printing/DataExport.h"
#include "printing/ReportData.h"
#include "printing/XlsxExport.h"
#include "support/PrintFixtures.h"

#include <QJsonObject>
#include <QtTest>

// The .xlsx export, read back cell by cell by an independent reader.
class TstXlsxExport : public QObject
{
    Q_OBJECT
private slots:
    void shownDecimalsFollowTheList_data();
    void shownDecimalsFollowTheList();
    void cellsReadBackAsTheListShowsThem();
    void recordsBeyondASheetContinueOnFurtherSheets();
    void failedExportKeepsTheEarlierFile_data();
    void failedExportKeepsTheEarlierFile();

private:
    QTemporaryDir m_dir;
};

namespace {

// Logs a reading error but still returns whatever was read, so a failure shows up in the
// comparisons that follow, with the reader's message beside it.
QJsonArray readBack(const QString& path)
{
    QString error;
    const QJsonArray sheets = readWorkbook(path, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return sheets;
}

} // namespace

// -1 marks a value written as text or left empty; numbers get the decimals the list shows.
void TstXlsxExport::shownDecimalsFollowTheList_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("decimals");
    QTest::newRow("whole real") << QVariant(120.0) << 0;
    QTest::newRow("integer") << QVariant(qint64(17)) << 0;
    QTest::newRow("two decimals") << QVariant(8.25) << 2;
    // As a double, 0.1 + 0.2 is 0.30000000000000004, yet it shows as 0.3, so it gets one decimal.
    QTest::newRow("sum with binary noise shows what the list shows") << QVariant(0.1 + 0.2) << 1;
    // 1/3 never ends, so its decimals stop at six.
    QTest::newRow("a third is cut at six") << QVariant(1.0 / 3) << 6;
    QTest::newRow("huge number") << QVariant(1e20) << 0;
    // The value's type decides: a string holding a number stays text, unlike the .xls writer's
    // rule, which reads the text.
    QTest::newRow("number stored as text is text") << QVariant(QString("8.25")) << -1;
    QTest::newRow("code") << QVariant(QString("00017")) << -1;
    QTest::newRow("null") << QVariant() << -1;
}

void TstXlsxExport::shownDecimalsFollowTheList()
{
    QFETCH(QVariant, value);
    QFETCH(int, decimals);
    QCOMPARE(XlsxExport::shownDecimals(value), decimals);
}

void TstXlsxExport::cellsReadBackAsTheListShowsThem()
{
    ReportDataset dataset;
    dataset.opened = true;
    dataset.fields = {"id", "a.名称", "结存", "零售价", "有效期", "自编码", "条形码", "备注"};
    // The second record's last field holds 40000 characters, beyond MaxTextLength, and the first
    // record's last field is null.
    dataset.rows = {
        {qint64(1), "阿莫西林胶囊\\0.25g*24粒", 120.0, 12.5, "2025-01-04", "00017", "6901234567890", QVariant()},
        {qint64(2), "板蓝根颗粒", 3.25, 1.8, "2024-09-30", "0", "", QString(40000, 'x')},
    };
    const QString path = m_dir.filePath("list.xlsx");
    QString error;
    QVERIFY2(exportDataset(dataset, path, ExportFormat::Xlsx, &error), qPrintable(error));

    const QJsonArray sheets = readBack(path);
    QCOMPARE(sheets.size(), 1);
    const QJsonObject sheet = sheets[0].toObject();
    QCOMPARE(sheet["freeze"].toString(), "A2"); // the heading row stays in view
    const QJsonArray rows = sheet["rows"].toArray();
    QCOMPARE(rows.size(), 3);
    const QJsonArray heading = rows[0].toArray();
    // Column widths are keyed by letter, A to H for the eight fields.
    const QString letters = "ABCDEFGH";
    for (int c = 0; c < dataset.fields.size(); ++c) {
        QCOMPARE(heading[c]["value"].toString(), dataset.fields[c]);
        QCOMPARE(heading[c]["type"].toString(), "text");
        QVERIFY(heading[c]["bold"].toBool());
        // wide enough for the title: a Chinese character takes two
        QVERIFY2(sheet["widths"][QString(letters[c])].toDouble() >= XlsxExport::textWidth(dataset.fields[c]),
                 qPrintable(dataset.fields[c]));
    }
    auto cell = [&](int row, int column) { return rows[row].toArray()[column].toObject(); };
    // numbers are numbers, shown with the decimals the list shows in that column
    QCOMPARE(cell(1, 0)["type"].toString(), "number");
    QCOMPARE(cell(1, 0)["format"].toString(), "0");
    QCOMPARE(cell(1, 2)["value"].toDouble(), 120.0);
    // The format belongs to the column: 3.25 needs two decimals, so 120.0 above it shows 0.00 too.
    QCOMPARE(cell(1, 2)["format"].toString(), "0.00");
    QCOMPARE(cell(2, 2)["value"].toDouble(), 3.25);
    QCOMPARE(cell(1, 3)["value"].toDouble(), 12.5);
    // 12.5 and 1.8 both show one decimal, so this column gets 0.0.
    QCOMPARE(cell(2, 3)["format"].toString(), "0.0");
    QVERIFY(!cell(1, 2)["bold"].toBool());
    // text stays the text shown: names, dates, codes with leading zeros, long digit strings of text columns
    QCOMPARE(cell(1, 1)["value"].toString(), "阿莫西林胶囊\\0.25g*24粒");
    QCOMPARE(cell(1, 4)["type"].toString(), "text");
    QCOMPARE(cell(1, 4)["value"].toString(), "2025-01-04");
    QCOMPARE(cell(1, 5)["type"].toString(), "text");
    QCOMPARE(cell(1, 5)["value"].toString(), "00017");
    QCOMPARE(cell(2, 5)["value"].toString(), "0");
    QCOMPARE(cell(1, 6)["type"].toString(), "text");
    // This 13-digit string stays text because it arrives as a string, whereas the .xls writer
    // would write the same digits as a number.
    QCOMPARE(cell(1, 6)["value"].toString(), "6901234567890");
    QCOMPARE(cell(1, 7)["type"].toString(), "empty");
    // The 40000 characters are cut to MaxTextLength.
    QCOMPARE(cell(2, 7)["value"].toString().size(), XlsxExport::MaxTextLength); // a cell's most
}

void TstXlsxExport::recordsBeyondASheetContinueOnFurtherSheets()
{
    ReportDataset dataset;
    dataset.opened = true;
    dataset.fields = {"id", "名称"};
    for (int i = 1; i <= 7; ++i)
        dataset.rows.append({qint64(i), QStringLiteral("药品%1").arg(i)});
    const QString path = m_dir.filePath("long.xlsx");
    QString error;
    // Seven records at three per sheet give sheets of 3, 3 and 1 records, hence 4, 4 and 2 rows.
    QVERIFY2(XlsxExport(4).write(dataset, path, &error), qPrintable(error)); // a heading and three records a sheet

    const QJsonArray sheets = readBack(path);
    QCOMPARE(sheets.size(), 3);
    // The count runs across all sheets, so each record must appear once and in order; after seven
    // records it reaches 8.
    int expected = 1;
    for (int s = 0; s < sheets.size(); ++s) {
        const QJsonObject sheet = sheets[s].toObject();
        QCOMPARE(sheet["name"].toString(), QStringLiteral("Sheet%1").arg(s + 1));
        QCOMPARE(sheet["freeze"].toString(), "A2");
        const QJsonArray rows = sheet["rows"].toArray();
        QCOMPARE(rows.size(), s < 2 ? 4 : 2);
        QCOMPARE(rows[0][1]["value"].toString(), "名称");
        QVERIFY(rows[0][1]["bold"].toBool());
        for (int r = 1; r < rows.size(); ++r, ++expected) {
            QCOMPARE(rows[r][0]["value"].toDouble(), double(expected));
            QCOMPARE(rows[r][1]["value"].toString(), QStringLiteral("药品%1").arg(expected));
        }
    }
    QCOMPARE(expected, 8); // every record once, in order

    // an empty list still writes its heading
    dataset.rows.clear();
    // Written over the file of the previous export.
    QVERIFY2(XlsxExport(4).write(dataset, path, &error), qPrintable(error));
    const QJsonArray empty = readBack(path);
    QCOMPARE(empty.size(), 1);
    QCOMPARE(empty[0]["rows"].toArray().size(), 1);
}

void TstXlsxExport::failedExportKeepsTheEarlierFile_data()
{
    QTest::addColumn<bool>("missingFolder");
    QTest::addColumn<int>("columns");
    QTest::newRow("folder that does not exist") << true << 2;
    // Here the folder exists and an earlier file is in place, so only the column count can make
    // the write fail.
    QTest::newRow("more columns than a sheet holds") << false << XlsxExport::MaxColumns + 1;
}

void TstXlsxExport::failedExportKeepsTheEarlierFile()
{
    QFETCH(bool, missingFolder);
    QFETCH(int, columns);
    ReportDataset dataset;
    dataset.opened = true;
    for (int c = 0; c < columns; ++c)
        dataset.fields << QStringLiteral("f%1").arg(c);
    QTemporaryDir dir;
    const QString path = missingFolder ? dir.filePath("no/such/folder/x.xlsx") : dir.filePath("kept.xlsx");
    if (!missingFolder) {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // Known content to compare against after the failed write.
        earlier.write("earlier");
    }
    QString error;
    QVERIFY(!XlsxExport().write(dataset, path, &error));
    QVERIFY(!error.isEmpty());
    if (!missingFolder) {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), "earlier");
    }
    // no partial file is left beside it
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // In the missing-folder case, the temporary folder itself must stay empty.
    QCOMPARE(left, missingFolder ? QStringList{} : QStringList{"kept.xlsx"});
}

QTEST_MAIN(TstXlsxExport)
#include "tst_XlsxExport.moc"
