#include "documents/DocumentNumber.h"
#include "documents/StockIn.h"
#include "documents/StockOut.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"

#include <QtTest>

// 结存 is kept to 4 decimal places by every save: a batch row emptied by issues that took exactly what came in
// holds 0, not the residue of binary sums, and drops out of every list filtered on 结存<>0.
class TstStockResidue : public QObject
{
    Q_OBJECT
private slots:
    void emptiedRowsHoldExactlyZero_data();
    void emptiedRowsHoldExactlyZero();
};

namespace {

const QDateTime Now(QDate(2026, 12, 12), QTime(9, 0));

void stockIn(Database& db, StoreSide side, const QString& stockName, double quantity)
{
    StockInDocument document(side);
    document.add(Fixtures::purchaseLine(stockName, quantity));
    QString error;
    QVERIFY2(document.save(db, {QString(), "国药控股", side.pick("中心药库", "门诊药房"), "张三", ""}, "管理员", Now,
                           nullptr, &error),
             qPrintable(error));
}

void stockOut(Database& db, StoreSide side, const QString& receiver, qint64 batchId, const QString& stockName,
              double quantity)
{
    StockOutDocument document(side);
    document.add(Fixtures::purchaseLine(stockName, quantity, batchId));
    QString error;
    QCOMPARE(document.save(db, {QString(), receiver, side.pick("中心药库", "门诊药房"), "李四"}, "管理员", Now, nullptr,
                           &error),
             StockOutDocument::SaveResult::Saved);
}

} // namespace

void TstStockResidue::emptiedRowsHoldExactlyZero_data()
{
    QTest::addColumn<QList<double>>("in");
    QTest::addColumn<QList<double>>("out");
    QTest::newRow("0.1 + 0.2 - 0.3") << QList<double>{0.1, 0.2} << QList<double>{0.3};
    QTest::newRow("0.7 + 0.1 + 0.2 - 1") << QList<double>{0.7, 0.1, 0.2} << QList<double>{1};
    QTest::newRow("1.1 + 2.2 - 3.3") << QList<double>{1.1, 2.2} << QList<double>{3.3};
    QTest::newRow("ten times 0.1, out in halves") << QList<double>(10, 0.1) << QList<double>{0.5, 0.5};
    QTest::newRow("3 out in thirds of a unit") << QList<double>{3} << QList<double>{0.3333, 0.3333, 2.3334};
}

void TstStockResidue::emptiedRowsHoldExactlyZero()
{
    QFETCH(QList<double>, in);
    QFETCH(QList<double>, out);
    TestProgram program;
    Database& db = program.db;
    const QString name = Fixtures::stockNameOf(db, Fixtures::addDrug(db));

    // into the warehouse line by line, issued to a pharmacy piece by piece (moving the stock there), and the
    // pharmacy's own stock-in written off the same way
    for (double q : in) {
        stockIn(db, StoreSide::warehouse(), name, q);
        stockIn(db, StoreSide::pharmacy(), name, q);
    }
    const qint64 warehouseRow = db.value({"select id from yk_kcsub", {}}).toLongLong();
    for (double q : out)
        stockOut(db, StoreSide::warehouse(), "门诊药房", warehouseRow, name, q);
    const qint64 pharmacyRow = db.value({"select id from yf_kcsub", {}}).toLongLong();
    QCOMPARE(Fixtures::count(db, "yf_kcsub"), 1); // the transfer lands on the pharmacy's own row of the batch
    for (double q : out)
        stockOut(db, StoreSide::pharmacy(), "报损", pharmacyRow, name, q);
    for (double q : in)
        stockOut(db, StoreSide::pharmacy(), "报损", pharmacyRow, name, q);

    QCOMPARE(db.value({"select 结存 from yk_kcsub", {}}).toDouble(), 0.0);
    QCOMPARE(db.value({"select 结存 from yf_kcsub", {}}).toDouble(), 0.0);
    QCOMPARE(Fixtures::count(db, "yk_kcsub", "结存 <> 0") + Fixtures::count(db, "yf_kcsub", "结存 <> 0"), 0);
    // the stock-out search, filtered on 结存<>0, no longer offers the rows
    for (StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
        const Statement search = StockOutDocument(side).batchSearch(side.pick("中心药库", "门诊药房"), "AMX");
        QVERIFY(!db.hasRows(search));
    }
}

QTEST_GUILESS_MAIN(TstStockResidue)
#include "tst_StockResidue.moc"
