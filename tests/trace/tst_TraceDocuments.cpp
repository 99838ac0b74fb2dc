/*
 * Integration tests that save stock-in and stock-out documents carrying box codes, then check the
 * trace book tables. Each test builds a fresh TestProgram database, receives two boxes on a
 * purchase, and then issues or transfers them. It reads the box's state, store and stock row from
 * zs_code and its moves from zs_move. The helpers must run in order, because receive creates the
 * warehouse batch row that issueOf picks from. The second test checks that a refused document
 * leaves every table as it was.
 */
#include "db/Database.h"
#include "documents/StockIn.h"
#include "documents/StockOut.h"
#include "support/TraceCodes.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"
#include "trace/TraceBook.h"

#include <QtTest>

namespace {

// A fixed clock, so the time named in a refusal message can be compared exactly.
const QDateTime Now(QDate(2026, 3, 2), QTime(10, 15, 30));

QList<TraceCode::Code> codes(const QStringList& scanned)
{
    return TraceCodes::read(scanned);
}

// A purchase of 48 capsules (two boxes of 24) of batch B7 into the warehouse.
DocumentLine purchase(Database& db, const QList<TraceCode::Code>& boxes)
{
    DocumentLine line;
    line.stockName = Fixtures::stockNameOf(db, Fixtures::addDrug(db));
    line.quantity = 48;
    line.wholesalePrice = 0.5;
    line.purchasePrice = 0.45;
    line.retailPrice = 0.8;
    line.batch = "B7";
    line.produced = "2026-01-01";
    line.expires = "2028-01-01";
    line.unit = "粒";
    line.traceCodes = boxes;
    return line;
}

DocumentLine issueOf(Database& db, StoreSide side, const QString& store, double quantity,
                     const QList<TraceCode::Code>& boxes)
{
    // Takes the first stock row of the given store in the side's table; each store holds a single
    // batch in these tests, so that row is the one received or transferred. With no row, value(0)
    // yields an empty record.
    const QSqlRecord row = db.records({QStringLiteral("select * from %1 where %2 = ?")
                                           .arg(side.table("kcsub"), side.storeColumn()),
                                       {store}})
                               .value(0);
    // The line copies the batch's details from the row and takes only the quantity to issue.
    DocumentLine line = PickedBatch::fromRow(row).line(quantity);
    line.traceCodes = boxes;
    return line;
}

// Purchase 20260302-10001 of the two boxes into the warehouse.
void receive(Database& db, const QList<TraceCode::Code>& boxes)
{
    QString number, error;
    StockInDocument in(StoreSide::warehouse());
    in.add(purchase(db, boxes));
    // A failing QVERIFY2 returns from this helper only; the calling test's later checks then fail
    // on the missing stock.
    QVERIFY2(in.save(db, {"20260302-10001", "九州通", "中心药库", "张三", ""}, "管理员", Now, &number, &error),
             qPrintable(error));
}

QString stateOf(Database& db, const QString& code)
{
    // Joins state, store and stock row id into one string, so a single comparison checks all
    // three.
    return db.value({"select 状态 || '@' || 库房 || '#' || 库存ID from zs_code where 追溯码 = ?", {code}}).toString();
}

} // namespace

class TstTraceDocuments : public QObject
{
    Q_OBJECT
private slots:
    void boxesFollowTheirDocuments();
    void aRefusedBoxStoresNoneOfTheDocument();
};

void TstTraceDocuments::boxesFollowTheirDocuments()
{
    TestProgram program;
    Database& db = program.db;
    const QList<TraceCode::Code> boxes = codes({"81234560000000000001", "81234560000000000002"});
    receive(db, boxes);
    QString number, error;
    // The purchased batch is the only warehouse stock row at this point.
    const qint64 warehouseRow = db.value({"select id from yk_kcsub", {}}).toLongLong();
    QCOMPARE(stateOf(db, boxes[0].code), QString("在库@中心药库#%1").arg(warehouseRow));

    // one box is transferred to the out-patient pharmacy: it goes into the pharmacy's new batch row
    StockOutDocument transfer(StoreSide::warehouse());
    transfer.add(issueOf(db, StoreSide::warehouse(), "中心药库", 24, {boxes[0]}));
    QCOMPARE(transfer.save(db, {"20260302-10001", "门诊药房", "中心药库", "张三"}, "管理员", Now, &number, &error),
             StockOutDocument::SaveResult::Saved);
    // The transfer created the pharmacy's only batch row, and the box now points at that row.
    const qint64 pharmacyRow = db.value({"select id from yf_kcsub", {}}).toLongLong();
    QCOMPARE(stateOf(db, boxes[0].code), QString("在库@门诊药房#%1").arg(pharmacyRow));
    QCOMPARE(stateOf(db, boxes[1].code), QString("在库@中心药库#%1").arg(warehouseRow));

    // the pharmacy dispenses it, then the same box is scanned out again: refused, naming the first document
    StockOutDocument dispense(StoreSide::pharmacy());
    dispense.add(issueOf(db, StoreSide::pharmacy(), "门诊药房", 24, {boxes[0]}));
    QCOMPARE(dispense.save(db, {"20260302-10001", "内科", "门诊药房", "李四"}, "管理员", Now, &number, &error),
             StockOutDocument::SaveResult::Saved);
    // A dispensed box keeps its last store and stock row; only its state changes.
    QCOMPARE(stateOf(db, boxes[0].code), QString("已出库@门诊药房#%1").arg(pharmacyRow));
    QStringList moves;
    for (const QSqlRecord& r : db.records({"select 单据类型, 单据号, 行号 from zs_move m join zs_code c on c.id = m.码ID"
                                           " where c.追溯码 = ? order by m.id",
                                           {boxes[0].code}}))
        moves << QString("%1:%2:%3").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
    QCOMPARE(moves.join(' '), "入库:20260302-10001:1 调拨:20260302-10001:1 出库:20260302-10001:1");
}

void TstTraceDocuments::aRefusedBoxStoresNoneOfTheDocument()
{
    TestProgram program;
    Database& db = program.db;
    const QList<TraceCode::Code> boxes = codes({"81234560000000000001", "81234560000000000002"});
    receive(db, boxes);
    QString number, error;
    StockOutDocument issue(StoreSide::warehouse());
    issue.add(issueOf(db, StoreSide::warehouse(), "中心药库", 24, {boxes[0]}));
    QCOMPARE(issue.save(db, {"20260302-10001", "内科", "中心药库", "张三"}, "管理员", Now, &number, &error),
             StockOutDocument::SaveResult::Saved);

    // a second issue whose second line holds the box gone already: nothing of it is stored, its lines stay
    StockOutDocument again(StoreSide::warehouse());
    // This line is valid on its own; it shows that refusing a later line discards the earlier ones
    // too.
    again.add(issueOf(db, StoreSide::warehouse(), "中心药库", 1, {}));
    again.add(issueOf(db, StoreSide::warehouse(), "中心药库", 20, {boxes[0]}));
    QCOMPARE(again.save(db, {"20260302-10002", "外科", "中心药库", "张三"}, "管理员", Now, &number, &error),
             StockOutDocument::SaveResult::Refused);
    // The message names the time and number of the document that took the box out, the time coming
    // from the fixed clock.
    QCOMPARE(error, "该追溯码已于 2026-03-02 10:15 随单据 20260302-10001 出库");
    // The refused document keeps both lines, so it can be corrected and saved again.
    QCOMPARE(again.lines().size(), 2);
    QCOMPARE(Fixtures::count(db, "yk_ck"), 1);
    QCOMPARE(Fixtures::count(db, "yk_ckyp"), 1);
    // The 48 received less the 24 of the first issue; the refused 1 and 20 were not taken.
    QCOMPARE(db.value({"select 结存 from yk_kcsub", {}}).toDouble(), 24.0);
    // The two box receipts and the first issue; the refused issue added no move.
    QCOMPARE(Fixtures::count(db, "zs_move"), 3);

    // a purchase bringing a box that is in stock already: refused, nothing stored, not even the ledger row
    StockInDocument twice(StoreSide::warehouse());
    twice.add(purchase(db, {boxes[1]}));
    QVERIFY(!twice.save(db, {"20260302-10002", "九州通", "中心药库", "张三", ""}, "管理员", Now, &number, &error));
    QVERIFY2(error.contains("同一盒药不能再次入库"), qPrintable(error));
    // yk_rk and jb_ghsfk each still hold only the row of the first purchase.
    QCOMPARE(Fixtures::count(db, "yk_rk"), 1);
    QCOMPARE(Fixtures::count(db, "jb_ghsfk"), 1);
    QCOMPARE(db.value({"select sum(结存) from yk_kcsub", {}}).toDouble(), 24.0);
}

QTEST_GUILESS_MAIN(TstTraceDocuments)
#include "tst_TraceDocuments.moc"
