/*
 * Checks DocumentNumber::claim, which gives the number a saved document gets. Each data row names
 * a header table, the number the form showed and the number expected back. Every run starts a
 * fresh TestProgram database holding the same two yk_ck numbers.
 */
#include "documents/DocumentNumber.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"

#include <QtTest>

using namespace Fixtures;

namespace {

// A fixed day, so the expected numbers never depend on when the test runs.
const QDate Today(2025, 3, 10);

} // namespace

class TstDocumentNumber : public QObject
{
    Q_OBJECT
private slots:
    void claim_data();
    void claim();
};

void TstDocumentNumber::claim_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("claimed");
    // yk_ck holds 20250309-10001 and 20250310-10001, yf_ck nothing
    QTest::newRow("a shown number taken meanwhile gives the next of its day")
        << "yk_ck" << "20250310-10001" << "20250310-10002";
    QTest::newRow("a shown number still free is kept") << "yk_ck" << "20250310-10005" << "20250310-10005";
    QTest::newRow("no shown number gives the next of today") << "yk_ck" << "" << "20250310-10002";
    QTest::newRow("a number taken in another header table is free") << "yf_ck" << "20250310-10001" << "20250310-10001";
    // a document opened before midnight and saved after it keeps a number of the day it was opened
    QTest::newRow("a number of yesterday taken meanwhile gives the next of yesterday")
        << "yk_ck" << "20250309-10001" << "20250309-10002";
}

void TstDocumentNumber::claim()
{
    QFETCH(QString, table);
    QFETCH(QString, shown);
    QFETCH(QString, claimed);
    // A new program for each data row, so every row starts from just the two seeded numbers.
    TestProgram program;
    insertRow(program.db, "yk_ck", {{"单据号", "20250309-10001"}});
    insertRow(program.db, "yk_ck", {{"单据号", "20250310-10001"}});
    QString error;
    const QString number = DocumentNumber::claim(program.db, table, shown, Today, &error);
    // A shown number taken meanwhile is no failure: claim moves to the next free one without an
    // error.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(number, claimed);
}

QTEST_MAIN(TstDocumentNumber)
#include "tst_DocumentNumber.moc"
