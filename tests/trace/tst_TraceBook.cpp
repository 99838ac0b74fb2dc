/*
 * Tests the trace-code book: boxes received, transferred and dispensed by code, refusals, boxes
 * unknown to the book, opened boxes, two connections dispatching one box, and product-part links.
 * Each test builds a TestProgram with a fresh database and adds batch rows through Fixtures. It
 * wraps each TraceBook write in a Transaction and commits only the writes that should last.
 * historyOf reads zs_code and zs_move back into one string, so each step is checked with a single
 * comparison.
 */
#include "db/Database.h"
#include "db/Transaction.h"
#include "masterdata/FirstRunContent.h"
#include "support/TraceCodes.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"
#include "trace/TraceBook.h"

#include <QtTest>

namespace {

// The C++ escape "\\" stores a single backslash, which separates the parts of the stock name.
const QString Drug = "阿莫西林胶囊\\0.25g*24\\华北制药";

TraceCode::Code code(const QString& scanned)
{
    return TraceCodes::read(scanned);
}

TraceBook::BatchRef batchOf(Database& db, StoreSide side, qint64 row)
{
    // Reads the store, name, batch number and expiry of one kcsub row, in the order BatchRef takes
    // them. value(0) of an empty result is an empty record, so a missing row yields empty strings.
    const QSqlRecord r = db.records({QStringLiteral("select %1, 名称, 批号, 有效期 from %2 where id = ?")
                                         .arg(side.storeColumn(), side.table("kcsub")),
                                     {row}})
                             .value(0);
    return {side, row, r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString()};
}

TraceBook::Movement movement(const QString& kind, const QString& number, const QString& party, const QString& time)
{
    // The operator is always 管理员, the first-run administrator.
    return {kind, number, party, "管理员", time};
}

// What the book says of a code: its state, store and the documents of its movements in order.
QString historyOf(Database& db, const QString& code)
{
    // Ordering by m.id lists the movements in the order they were written, each as "单据类型:单据号".
    const QList<QSqlRecord> moves = db.records(
        {"select m.单据类型 || ':' || m.单据号 from zs_move m join zs_code c on c.id = m.码ID where c.追溯码 = ? order by m.id",
         {code}});
    QStringList documents;
    for (const QSqlRecord& r : moves)
        documents << r.value(0).toString();
    const QSqlRecord box = db.records({"select 状态, 库房 from zs_code where 追溯码 = ?", {code}}).value(0);
    // For example, "在库@中心药库 入库:20260301-10001" means state 在库, store 中心药库, one stock-in movement.
    return box.value(0).toString() + "@" + box.value(1).toString() + " " + documents.join(' ');
}

} // namespace

class TstTraceBook : public QObject
{
    Q_OBJECT
private slots:
    void aBoxReceivedTransferredAndDispensedCannotLeaveAgain();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void aBoxUnknownToTheBookIsEnteredAsItLeaves();
    void anOpenedBoxIsRecordedOnce();
    void twoWorkstationsDispatchingOneBoxOneWins();
    void productPartsAreLearnedOnce();
};

void TstTraceBook::aBoxReceivedTransferredAndDispensedCannotLeaveAgain()
{
    TestProgram program;
    Database& db = program.db;
    const qint64 warehouseRow = Fixtures::addStock(db, StoreSide::warehouse(), Drug);
    const qint64 pharmacyRow = Fixtures::addStock(db, StoreSide::pharmacy(), Drug);
    const TraceCode::Code box = code("81234560000012345678");
    QString error;
    {
        Transaction tx(db);
        QVERIFY2(TraceBook::receive(db, movement("入库", "20260301-10001", "九州通", "2026-03-01 09:00:00"), 1,
                                    batchOf(db, StoreSide::warehouse(), warehouseRow), {box}, &error),
                 qPrintable(error));
        QVERIFY(tx.commit());
    }
    QCOMPARE(historyOf(db, box.code), "在库@中心药库 入库:20260301-10001");
    {
        Transaction tx(db);
        // A transfer names the pharmacy batch as its destination, so the box stays 在库 and moves to
        // 门诊药房.
        QVERIFY2(TraceBook::dispatch(db, movement("调拨", "20260302-10007", "门诊药房", "2026-03-02 10:15:30"), 1,
                                     batchOf(db, StoreSide::warehouse(), warehouseRow),
                                     batchOf(db, StoreSide::pharmacy(), pharmacyRow), false, {box}, nullptr, &error),
                 qPrintable(error));
        QVERIFY(tx.commit());
    }
    QCOMPARE(historyOf(db, box.code), "在库@门诊药房 入库:20260301-10001 调拨:20260302-10007");
    {
        Transaction tx(db);
        // Without a destination batch the box leaves the stores: its state becomes 已出库 while its
        // store stays 门诊药房.
        QVERIFY2(TraceBook::dispatch(db, movement("出库", "20260303-10002", "内科", "2026-03-03 08:05:00"), 1,
                                     batchOf(db, StoreSide::pharmacy(), pharmacyRow), std::nullopt, false, {box},
                                     nullptr, &error),
                 qPrintable(error));
        QVERIFY(tx.commit());
    }
    QCOMPARE(historyOf(db, box.code), "已出库@门诊药房 入库:20260301-10001 调拨:20260302-10007 出库:20260303-10002");

    // the same box again: refused at dispensing and at receipt, naming the document it left with
    QVERIFY(!TraceBook::dispatch(db, movement("出库", "20260304-10001", "外科", "2026-03-04 08:00:00"), 1,
                                 batchOf(db, StoreSide::pharmacy(), pharmacyRow), std::nullopt, false, {box}, nullptr,
                                 &error));
    // The seconds of 08:05:00 are dropped in the message.
    QCOMPARE(error, "该追溯码已于 2026-03-03 08:05 随单据 20260303-10002 出库");
    QVERIFY(!TraceBook::receive(db, movement("入库", "20260305-10001", "九州通", "2026-03-05 09:00:00"), 1,
                                batchOf(db, StoreSide::warehouse(), warehouseRow), {box}, &error));
    // A receipt of a box that has already left is refused as well. The message names the document
    // it left with and 回流药.
    QVERIFY2(error.contains("20260303-10002") && error.contains("回流药"), qPrintable(error));
    // Three moves remain, one per successful save; the two refusals wrote none.
    QCOMPARE(Fixtures::count(db, "zs_move"), 3);
}

void TstTraceBook::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("attempt");
    QTest::addColumn<QString>("said");
    // Each row gives the attempt to make and a fragment its refusal must contain.
    QTest::newRow("received twice, named among new boxes") << "receive" << "追溯码 81234560000000000001 已在中心药库";
    QTest::newRow("scanned twice into one line") << "twice" << "扫描了两次";
    QTest::newRow("out of another store") << "elsewhere" << "是中心药库的库存，不在门诊药房";
}

void TstTraceBook::refusalsWriteNothing()
{
    QFETCH(QString, attempt);
    QFETCH(QString, said);
    TestProgram program;
    Database& db = program.db;
    const qint64 warehouseRow = Fixtures::addStock(db, StoreSide::warehouse(), Drug);
    const qint64 pharmacyRow = Fixtures::addStock(db, StoreSide::pharmacy(), Drug);
    const TraceCode::Code first = code("81234560000000000001");
    const TraceCode::Code second = code("81234560000000000002");
    QString error;
    {
        Transaction tx(db);
        QVERIFY(TraceBook::receive(db, movement("入库", "20260301-10001", "九州通", "2026-03-01 09:00:00"), 1,
                                   batchOf(db, StoreSide::warehouse(), warehouseRow), {first}, &error));
        QVERIFY(tx.commit());
    }
    const int codes = Fixtures::count(db, "zs_code");
    const int moves = Fixtures::count(db, "zs_move");
    bool done = true;
    {
        Transaction tx(db);
        // The new code `second` comes before the already-stocked `first`. The count checks below
        // show that `second` was not kept either.
        if (attempt == "receive")
            done = TraceBook::receive(db, movement("入库", "20260302-10001", "九州通", "2026-03-02 09:00:00"), 1,
                                      batchOf(db, StoreSide::warehouse(), warehouseRow), {second, first}, &error);
        else if (attempt == "twice")
            done = TraceBook::receive(db, movement("入库", "20260302-10001", "九州通", "2026-03-02 09:00:00"), 1,
                                      batchOf(db, StoreSide::warehouse(), warehouseRow), {second, second}, &error);
        else
            done = TraceBook::dispatch(db, movement("出库", "20260302-10001", "内科", "2026-03-02 09:00:00"), 1,
                                       batchOf(db, StoreSide::pharmacy(), pharmacyRow), std::nullopt, false, {first},
                                       nullptr, &error);
        // the save stops at the refusal and its transaction rolls back
    }
    // Each attempt ends inside a transaction that is never committed, so the counts below must be
    // those read before it.
    QVERIFY(!done);
    QVERIFY2(error.contains(said), qPrintable(error));
    QCOMPARE(Fixtures::count(db, "zs_code"), codes);
    QCOMPARE(Fixtures::count(db, "zs_move"), moves);
    QCOMPARE(historyOf(db, first.code), "在库@中心药库 入库:20260301-10001");
}

void TstTraceBook::aBoxUnknownToTheBookIsEnteredAsItLeaves()
{
    TestProgram program;
    Database& db = program.db;
    const qint64 row = Fixtures::addStock(db, StoreSide::warehouse(), Drug);
    // A GS1 element string; the book has no row for it before this dispatch, which books a
    // quantity of 2.
    const TraceCode::Code box = code("(01)06901234567892(17)270131(10)B001(21)SN9");
    QStringList unknown;
    QString error;
    Transaction tx(db);
    QVERIFY2(TraceBook::dispatch(db, movement("报损", "20260301-10001", "", "2026-03-01 09:00:00"), 2,
                                 batchOf(db, StoreSide::warehouse(), row), std::nullopt, false, {box}, &unknown, &error),
             qPrintable(error));
    QVERIFY(tx.commit());
    // The unknown code is reported back through `unknown`, and the box is entered already gone.
    QCOMPARE(unknown, QStringList{box.code});
    QCOMPARE(historyOf(db, box.code), "已出库@中心药库 报损:20260301-10001");
    // The type and product part are stored from the code, here from its (01) part.
    QCOMPARE(db.value({"select 类型 || '/' || 产品码 from zs_code", {}}).toString(), "GS1码/06901234567892");
}

void TstTraceBook::anOpenedBoxIsRecordedOnce()
{
    TestProgram program;
    Database& db = program.db;
    const qint64 row = Fixtures::addStock(db, StoreSide::pharmacy(), Drug);
    const TraceCode::Code box = code("81234560000012345678");
    const TraceBook::BatchRef from = batchOf(db, StoreSide::pharmacy(), row);
    QString error;
    // The same box is dispatched twice with `true`; only the first document is recorded, as the
    // history below shows.
    for (const char* number : {"20260301-10001", "20260301-10002"}) {
        Transaction tx(db);
        QVERIFY2(TraceBook::dispatch(db, movement("出库", number, "门诊", "2026-03-01 09:00:00"), 1, from, std::nullopt,
                                     true, {box}, nullptr, &error),
                 qPrintable(error));
        QVERIFY(tx.commit());
    }
    QCOMPARE(historyOf(db, box.code), "已拆零@门诊药房 出库:20260301-10001");
    // an opened box no longer leaves whole
    QVERIFY(!TraceBook::dispatch(db, movement("出库", "20260301-10003", "门诊", "2026-03-01 10:00:00"), 1, from,
                                 std::nullopt, false, {box}, nullptr, &error));
    QVERIFY2(error.contains("已拆零"), qPrintable(error));
}

void TstTraceBook::twoWorkstationsDispatchingOneBoxOneWins()
{
    TestProgram program;
    Database& db = program.db;
    const qint64 row = Fixtures::addStock(db, StoreSide::warehouse(), Drug);
    const TraceCode::Code box = code("81234560000012345678");
    const TraceBook::BatchRef from = batchOf(db, StoreSide::warehouse(), row);
    // A second connection on the same database, as another workstation.
    Database other{firstRunContent()};
    QString error;
    QVERIFY2(program.openAgain(other, &error), qPrintable(error));
    // both scanned the box while it was in stock; their saves take their turns
    bool ok = false;
    // An empty refusal means the other workstation would allow the dispatch at this point; `ok`
    // confirms the lookup itself succeeded.
    QVERIFY(TraceBook::refusalToDispatch(TraceBook::find(other, box.code, &ok, &error), from.side, from.store, false)
                .isEmpty());
    QVERIFY(ok);
    {
        Transaction tx(db);
        QVERIFY(TraceBook::dispatch(db, movement("出库", "20260301-10001", "内科", "2026-03-01 09:00:00"), 1, from,
                                    std::nullopt, false, {box}, nullptr, &error));
        QVERIFY(tx.commit());
    }
    {
        Transaction tx(other);
        // This dispatch happens after the first has been committed. It is refused, its transaction
        // is never committed, and the message names the first workstation's document.
        QVERIFY(!TraceBook::dispatch(other, movement("出库", "20260301-10001", "外科", "2026-03-01 09:00:05"), 1, from,
                                     std::nullopt, false, {box}, nullptr, &error));
    }
    QCOMPARE(error, "该追溯码已于 2026-03-01 09:00 随单据 20260301-10001 出库");
    // Only the winning dispatch wrote a move.
    QCOMPARE(Fixtures::count(db, "zs_move"), 1);
}

void TstTraceBook::productPartsAreLearnedOnce()
{
    TestProgram program;
    Database& db = program.db;
    const qint64 first = Fixtures::addDrug(db);
    const qint64 second = Fixtures::addDrug(db, {{"名称", "头孢克肟片"}});
    const TraceCode::Code common = code("81234560000012345678");
    bool ok = false;
    QString error;
    // Before any link the lookup finds no drug, and `ok` confirms the query ran.
    QVERIFY(!TraceBook::drugOfProduct(db, common.productPart, &ok, &error));
    QVERIFY(ok);
    QVERIFY(TraceBook::linkProduct(db, common, first, "管理员", "2026-03-01 09:00:00", &error));
    // another box of the same product is known at once; a relink replaces the link
    QCOMPARE(TraceBook::drugOfProduct(db, code("81234569999999999999").productPart, &ok, &error), first);
    QVERIFY(TraceBook::linkProduct(db, common, second, "管理员", "2026-03-02 09:00:00", &error));
    QCOMPARE(TraceBook::drugOfProduct(db, common.productPart, &ok, &error), second);
    // Relinking replaced the row instead of adding a second one.
    QCOMPARE(Fixtures::count(db, "zs_product"), 1);
    // a maker's own code names no product
    QVERIFY(!TraceBook::linkProduct(db, code("AB12345678CD"), first, "管理员", "2026-03-02 09:00:00", &error));
    // The requirement is set per drug, so setting it on `second` leaves `first` unaffected, and
    // clearing it turns it off again.
    QVERIFY(TraceBook::setRequiresCodes(db, second, true, &error));
    QVERIFY(TraceBook::requiresCodes(db, second, &ok, &error));
    QVERIFY(!TraceBook::requiresCodes(db, first, &ok, &error));
    QVERIFY(TraceBook::setRequiresCodes(db, second, false, &error));
    QVERIFY(!TraceBook::requiresCodes(db, second, &ok, &error));
}

// The tests need no GUI, so they run under a core application.
QTEST_GUILESS_MAIN(TstTraceBook)
#include "tst_TraceBook.moc"
