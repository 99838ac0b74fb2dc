/*
 * Tests of the trace export: splitting a stock name into its parts, the CSV bytes TraceExport::csv
 * produces, and the files TraceFileUpload writes in the format its extension chooses. The CSV is
 * compared byte for byte. The workbook is read back through readWorkbook and checked cell by cell
 * for value, text or number type, and bold. A temporary directory shared by the slots holds the
 * written files. A missing folder is used to see a failed write reported.
 */
#include "support/PrintFixtures.h"
#include "trace/TraceExport.h"

#include <QJsonObject>
#include <QtTest>

namespace {

// A receipt row with every column filled; the tests change single fields of copies of it.
TraceExportRow receipt()
{
    TraceExportRow row;
    row.code = "81234560000000000001";
    row.kind = "20位码";
    row.productPart = "8123456";
    row.name = "阿莫西林胶囊";
    row.size = "0.25g*24";
    row.maker = "华北制药";
    row.batch = "B1";
    row.expiry = "2027-01-31";
    row.documentKind = "入库";
    row.number = "20260301-10001";
    row.line = 1;
    row.store = "中心药库";
    row.party = "九州通";
    row.time = "2026-03-01 09:00:00";
    row.operatorName = "张三";
    return row;
}

// The header line the CSV must start with, its fields in column order, ended by CRLF like every
// row.
const QByteArray Heading = "追溯码,追溯码类型,产品码,药品名称,规格,生产厂商,批号,有效期,单据类型,单据号,行号,库房,往来单位,时间,"
                           "操作员\r\n";

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file gives empty bytes, so the comparison fails instead of the test stopping.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The upload file of the boxes' movements, as .csv bytes and as an .xlsx workbook read back by another reader.
class TstTraceExport : public QObject
{
    Q_OBJECT
private slots:
    void stockNameParts_data();
    void stockNameParts();
    void csvQuotesWhatWouldBreakAField_data();
    void csvQuotesWhatWouldBreakAField();
    void filesOfBothKindsReadBack();
    void anUnwritableFileIsTold_data();
    void anUnwritableFileIsTold();

private:
    QTemporaryDir m_dir;
};

void TstTraceExport::stockNameParts_data()
{
    QTest::addColumn<QString>("stockName");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("name, 规格, maker") << "阿莫西林胶囊\\0.25g*24\\华北制药"
                                                << QStringList{"阿莫西林胶囊", "0.25g*24", "华北制药"};
    // Only the last two backslashes split: what lies before them, backslash included, is the name.
    QTest::newRow("a backslash in the name stays in it") << "复方\\甘草片\\100片\\本地"
                                                         << QStringList{"复方\\甘草片", "100片", "本地"};
    // Missing trailing parts come back empty rather than making the split fail.
    QTest::newRow("empty maker") << "维生素C\\100mg\\" << QStringList{"维生素C", "100mg", ""};
    QTest::newRow("no maker") << "维生素C\\100mg" << QStringList{"维生素C", "100mg", ""};
    QTest::newRow("a name alone") << "维生素C" << QStringList{"维生素C", "", ""};
}

void TstTraceExport::stockNameParts()
{
    QFETCH(QString, stockName);
    QFETCH(QStringList, parts);
    const TraceExport::StockNameParts split = TraceExport::splitStockName(stockName);
    QCOMPARE((QStringList{split.name, split.size, split.maker}), parts);
}

void TstTraceExport::csvQuotesWhatWouldBreakAField_data()
{
    QTest::addColumn<QString>("party");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << "九州通" << QByteArray("九州通");
    QTest::newRow("comma") << "国药,九州" << QByteArray("\"国药,九州\"");
    // A quote forces quoting and each inner quote is doubled, so "康"药业 is written as """康""药业".
    QTest::newRow("quote") << "\"康\"药业" << QByteArray("\"\"\"康\"\"药业\"");
    QTest::newRow("line break") << "一部\n二部" << QByteArray("\"一部\n二部\"");
    QTest::newRow("carriage return") << "一部\r二部" << QByteArray("\"一部\r二部\"");
    // Leading and trailing blanks alone do not cause quoting and are written as they are.
    QTest::newRow("blanks kept unquoted") << " 内科 " << QByteArray(" 内科 ");
    QTest::newRow("empty") << "" << QByteArray("");
}

void TstTraceExport::csvQuotesWhatWouldBreakAField()
{
    QFETCH(QString, party);
    QFETCH(QByteArray, written);
    TraceExportRow row = receipt();
    row.party = party;
    TraceExportRow second = receipt();
    second.code = "81234560000000000002";
    second.line = 12;
    const QByteArray expected = "\xEF\xBB\xBF" + Heading
                                + "81234560000000000001,20位码,8123456,阿莫西林胶囊,0.25g*24,华北制药,B1,2027-01-31,入库,"
                                  "20260301-10001,1,中心药库,"
                                + written
                                + ",2026-03-01 09:00:00,张三\r\n"
                                  "81234560000000000002,20位码,8123456,阿莫西林胶囊,0.25g*24,华北制药,B1,2027-01-31,入库,"
                                  "20260301-10001,12,中心药库,九州通,2026-03-01 09:00:00,张三\r\n";
    QCOMPARE(TraceExport::csv({row, second}), expected);
}

void TstTraceExport::filesOfBothKindsReadBack()
{
    TraceExportRow row = receipt();
    row.party = "国药,九州";
    TraceExportRow gs1 = receipt();
    gs1.code = "010690123456789221SN0001";
    gs1.kind = "GS1码";
    gs1.productPart = "06901234567892";
    gs1.line = 3;
    QString error;

    const QString csvPath = m_dir.filePath("上传.csv");
    // The .csv file must hold exactly the bytes csv() returns.
    QVERIFY2(TraceFileUpload(csvPath).send({row, gs1}, &error), qPrintable(error));
    QCOMPARE(readFile(csvPath), TraceExport::csv({row, gs1}));

    // The upper-case extension still yields a workbook, so the choice of format ignores case.
    const QString xlsxPath = m_dir.filePath("上传.XLSX");
    QVERIFY2(TraceFileUpload(xlsxPath).send({row, gs1}, &error), qPrintable(error));
    // readWorkbook reports each sheet's rows and each cell's value, type and bold flag; the error
    // stays empty on success.
    const QJsonArray sheets = readWorkbook(xlsxPath, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    const QJsonArray rows = sheets[0]["rows"].toArray();
    QCOMPARE(rows.size(), 3);
    QStringList heading;
    for (const QJsonValue& cell : rows[0].toArray()) {
        heading << cell["value"].toString();
        QVERIFY(cell["bold"].toBool());
    }
    QCOMPARE(heading, TraceExport::columns());
    // every code keeps each of its digits as text; the line is a number
    QCOMPARE(rows[1][0]["type"].toString(), "text");
    QCOMPARE(rows[1][0]["value"].toString(), "81234560000000000001");
    QCOMPARE(rows[2][0]["value"].toString(), "010690123456789221SN0001");
    QCOMPARE(rows[2][2]["value"].toString(), "06901234567892");
    QCOMPARE(rows[1][10]["type"].toString(), "number");
    QCOMPARE(rows[2][10]["value"].toInt(), 3);
    // A workbook cell needs no quoting, so the comma stays in the party as typed.
    QCOMPARE(rows[1][12]["value"].toString(), "国药,九州");
    QCOMPARE(rows[1][13]["value"].toString(), "2026-03-01 09:00:00");
}

void TstTraceExport::anUnwritableFileIsTold_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << "没有的文件夹/上传.csv";
    QTest::newRow("xlsx") << "没有的文件夹/上传.xlsx";
}

void TstTraceExport::anUnwritableFileIsTold()
{
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    QString error;
    // The parent folder does not exist, so the write fails for either format.
    QVERIFY(!TraceFileUpload(path).send({receipt()}, &error));
    // The message names the path with the platform's separators, so the user sees where writing
    // failed.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    // Nothing is created at that path.
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TstTraceExport)
#include "tst_TraceExport.moc"
