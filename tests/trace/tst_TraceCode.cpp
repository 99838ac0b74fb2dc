/*
 * Data-driven Qt tests of TraceCode::read, which turns a raw scanner string into a traceability
 * code, and of TraceCode::gtinCheckDigitValid. Each *_data slot fills one table row per case, and
 * the slot of the same name fetches the columns and checks the reader against them. Accepted scans
 * must give the expected kind, stored code, product part, batch and expiry. Refused scans must
 * fail with an error containing the expected words. The accepted rows cover 20-digit codes, GS1
 * strings in raw, bracketed and prefixed forms, and other codes kept as the maker's own.
 */
#include "trace/TraceCode.h"

#include <QtTest>

using TraceCode::Kind;

class TstTraceCode : public QObject
{
    Q_OBJECT
private slots:
    void readsWhatScannersSend_data();
    void readsWhatScannersSend();
    void refusesWhatCannotBeABox_data();
    void refusesWhatCannotBeABox();
    void gtinCheckDigit_data();
    void gtinCheckDigit();
};

void TstTraceCode::readsWhatScannersSend_data()
{
    QTest::addColumn<QString>("scanned");
    // The character the scanner sends in place of the GS separator; it stays empty where a row
    // needs none.
    QTest::addColumn<QString>("gsSubstitute");
    // The kind is carried as an int so the enum needs no metatype registration for the data table.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("productPart");
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QDate>("expiry");

    // ASCII 0x1d is the GS separator that ends a variable-length GS1 field in a raw scan.
    const QString gs(QChar(0x1d));
    // Every GS1 row expects this one stored code: only the GTIN field 01 and the serial field 21,
    // in that order, whatever order and extra fields the scan had, so one box reads the same
    // however it was printed or typed.
    const QString box = "010690123456789221SN0001";
    const QDate jan31(2027, 1, 31);
    // A 20-digit code is stored as scanned, and its product part is its first 7 digits, the length
    // passed as the first option in readsWhatScannersSend.
    QTest::newRow("20-digit code, its first 7 digits name the product")
        << "81234560000012345678" << "" << int(Kind::Common) << "81234560000012345678" << "8123456" << "" << QDate();
    QTest::newRow("20-digit code with the scanner's Enter and blanks")
        << " 81234560000012345678\r\n" << "" << int(Kind::Common) << "81234560000012345678" << "8123456" << ""
        << QDate();
    QTest::newRow("20-digit code typed with full-width digits")
        << "８１２３４５６０００００１２３４５６７８" << "" << int(Kind::Common) << "81234560000012345678" << "8123456"
        << "" << QDate();
    QTest::newRow("GS1 raw: fixed fields first, batch ended by GS, serial last")
        << "0106901234567892" "17270131" "10B2026A" + gs + "21SN0001" << "" << int(Kind::Gs1) << box
        << "06901234567892" << "B2026A" << jan31;
    QTest::newRow("GS1 raw: serial before batch, the last field without GS")
        << "0106901234567892" "21SN0001" + gs + "17270131" "10B2026A" << "" << int(Kind::Gs1) << box
        << "06901234567892" << "B2026A" << jan31;
    QTest::newRow("GS1 raw: expiry last, after a variable field ended by GS")
        << "0106901234567892" "10B2026A" + gs + "21SN0001" + gs + "17270131" << "" << int(Kind::Gs1) << box
        << "06901234567892" << "B2026A" << jan31;
    QTest::newRow("GS1 with the DataMatrix symbology identifier and a leading FNC1")
        << "]d2" + gs + "0106901234567892" "17270131" "10B2026A" + gs + "21SN0001" << "" << int(Kind::Gs1) << box
        << "06901234567892" << "B2026A" << jan31;
    QTest::newRow("GS1 with the scanner's substitute for GS")
        << "010690123456789217270131" "10B2026A~21SN0001" << "~" << int(Kind::Gs1) << box << "06901234567892"
        << "B2026A" << jan31;
    QTest::newRow("GS1 typed in its human-readable form")
        << "(01)06901234567892(17)270131(10)B2026A(21)SN0001" << "" << int(Kind::Gs1) << box << "06901234567892"
        << "B2026A" << jan31;
    QTest::newRow("GS1 human-readable, fields in another order")
        << "(21)SN0001(10)B2026A(01)06901234567892(17)270131" << "" << int(Kind::Gs1) << box << "06901234567892"
        << "B2026A" << jan31;
    // A day of 00 in the YYMMDD expiry stands for the month's last day, so 280200 gives day 29 of
    // month 02, year 28 being a leap year.
    QTest::newRow("GS1 expiry day 00 is the month's last day")
        << "(01)06901234567892(17)280200(21)SN0001" << "" << int(Kind::Gs1) << box << "06901234567892" << ""
        << QDate(2028, 2, 29);
    // Field 11 is a fixed six-digit date that is read past without being kept, so the expiry stays
    // null and the batch stays empty.
    QTest::newRow("GS1 with a field of its own kind (11 production date) and no batch")
        << "0106901234567892" "11250601" "21SN0001" << "" << int(Kind::Gs1) << box << "06901234567892" << ""
        << QDate();
    // A code of neither shape is kept as the maker's kind, upper-cased, with no product part.
    QTest::newRow("maker's own code, letters upper-cased")
        << "ab12345678cd" << "" << int(Kind::Maker) << "AB12345678CD" << "" << "" << QDate();
    QTest::newRow("maker's digits of another length")
        << "1234567890123456" << "" << int(Kind::Maker) << "1234567890123456" << "" << "" << QDate();
}

void TstTraceCode::readsWhatScannersSend()
{
    QFETCH(QString, scanned);
    QFETCH(QString, gsSubstitute);
    QFETCH(int, kind);
    QFETCH(QString, code);
    QFETCH(QString, productPart);
    QFETCH(QString, batch);
    QFETCH(QDate, expiry);

    TraceCode::Code read;
    QString error;
    // The 7 matches the product part length expected of the 20-digit rows; on failure the reader's
    // own message becomes the test's message.
    QVERIFY2(TraceCode::read(scanned, {7, gsSubstitute}, &read, &error), qPrintable(error));
    QCOMPARE(int(read.kind), kind);
    QCOMPARE(read.code, code);
    QCOMPARE(read.productPart, productPart);
    QCOMPARE(read.batch, batch);
    QCOMPARE(read.expiry, expiry);
}

void TstTraceCode::refusesWhatCannotBeABox_data()
{
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("said");

    const QString gs(QChar(0x1d));
    // Each row's words need only appear inside the error, so the reader may add to the message
    // around them.
    QTest::newRow("nothing") << "  " << "没有扫描到追溯码";
    // A bare 13- or 14-digit product barcode is refused with its own message, not as a code of the
    // wrong length.
    QTest::newRow("the package's 13-digit barcode") << "6901234567892" << "商品条形码（13 位）";
    QTest::newRow("a GTIN alone") << "06901234567892" << "商品条形码（14 位）";
    QTest::newRow("too short") << "12345" << "长度不对：扫描到 5 位";
    QTest::newRow("too long") << QString(41, 'A') << "长度不对：扫描到 41 位";
    QTest::newRow("a character no code holds") << "81234560000012345*78" << "不应有“*”";
    QTest::newRow("Chinese typed into the scan field") << "阿莫西林胶囊" << "不应有“阿”";
    QTest::newRow("GS1 GTIN with a wrong check digit") << "(01)06901234567893(21)SN0001" << "校验位不对";
    QTest::newRow("GS1 month 13") << "(01)06901234567892(17)271301(21)SN0001" << "不是有效的日期";
    QTest::newRow("GS1 31 February") << "(01)06901234567892(17)270231(21)SN0001" << "不是有效的日期";
    QTest::newRow("GS1 expiry with letters") << "(01)06901234567892(17)27AB01(21)SN0001" << "不是有效的日期";
    QTest::newRow("GS1 without a serial") << "0106901234567892" "17270131" "10B2026A" << "没有序列号";
    QTest::newRow("GS1 without a GTIN") << "(17)270131(21)SN0001" << "没有商品编码";
    // After the 16 characters of field 01, the '17' leaves only '2', which is one digit where the
    // expiry needs 6.
    QTest::newRow("GS1 raw cut inside the expiry") << "0106901234567892" "172" << "应为 6 位，实际为 1 位";
    QTest::newRow("GS1 human-readable with a stray parenthesis") << "(01)06901234567892(21)SN0001)" << "无法识别";
    QTest::newRow("GS1 field twice") << "(01)06901234567892(21)A1(21)A2" << "出现了两次";
    // Twenty-one nines are one more than the serial's limit of 20.
    QTest::newRow("GS1 serial longer than 20") << "0106901234567892" "21" + QString(21, '9') << "超过 20 位";
}

void TstTraceCode::refusesWhatCannotBeABox()
{
    QFETCH(QString, scanned);
    QFETCH(QString, said);

    TraceCode::Code read;
    QString error;
    // Empty options: none of these rows depends on a GS substitute.
    QVERIFY(!TraceCode::read(scanned, {}, &read, &error));
    QVERIFY2(error.contains(said), qPrintable(error));
}

void TstTraceCode::gtinCheckDigit_data()
{
    QTest::addColumn<QString>("gtin");
    QTest::addColumn<bool>("valid");
    // The rows follow the GS1 mod-10 rule: weighting the first 13 digits of 06901234567892 by
    // 3,1,3,… from the left sums to 128, and 10 − 8 gives the check digit 2.
    QTest::newRow("a GTIN-13 padded to 14") << "06901234567892" << true;
    QTest::newRow("an indicator digit 1") << "16950123456783" << true;
    QTest::newRow("check digit 0") << "00000000000000" << true;
    QTest::newRow("one digit off") << "06901234567891" << false;
    // Swapping the last two digits puts 2 at a weight-3 place, so the sum becomes 107, which needs
    // 3, not 9.
    QTest::newRow("two digits swapped") << "06901234567829" << false;
    // Only 14 digits are accepted, so the valid GTIN-13 without its leading zero is refused.
    QTest::newRow("13 digits") << "6901234567892" << false;
}

void TstTraceCode::gtinCheckDigit()
{
    QFETCH(QString, gtin);
    QFETCH(bool, valid);
    QCOMPARE(TraceCode::gtinCheckDigitValid(gtin), valid);
}

QTEST_GUILESS_MAIN(TstTraceCode)
#include "tst_TraceCode.moc"
