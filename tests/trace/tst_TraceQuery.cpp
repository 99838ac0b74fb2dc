/*
 * Tests TraceQuery's lists and export rows against one booked month of box movements. Each test
 * builds a fresh database, books the Story through TraceBook and then runs a query. The lists come
 * back as a row statement and a count statement, which listed and counted execute. listed swaps
 * each code for its box number, so expected rows read as #1 to #6. The export filter combines a
 * period closed at both ends, a document kind and a store side.
 */
#include "db/Database.h"
#include "db/Transaction.h"
#include "support/TraceCodes.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"
#include "trace/TraceExport.h"
#include "trace/TraceQuery.h"

#include <QtTest>

using namespace Fixtures;

namespace {

// Stock names hold name, size and maker separated by backslashes; the export splits them back
// apart.
const QString Amoxicillin = QStringLiteral("阿莫西林胶囊\\0.25g*24\\华北制药");
const QString Vitamin = QStringLiteral("维生素C片\\100mg\\东北制药");

TraceCode::Code code(const QString& scanned)
{
    return TraceCodes::read(scanned);
}

// The boxes of the story below, by their number in it.
const QStringList Scanned{"81234560000000000001", "81234560000000000002", "81234560000000000003",
                          "(01)06901234567892(17)270131(10)B1(21)SN0001", "81234560000000000005",
                          "81234560000000000006"};

// Box numbers are 1-based as in the story; each call reads the scanned text again.
QString box(int n)
{
    return code(Scanned[n - 1]).code;
}

// Six boxes in March 2026. The warehouse receives 1, 2 and 5 (amoxicillin B1, line 1), 3 (amoxicillin B2, line 2)
// and 4 (vitamin C, line 3) on document 20260301-10001; it transfers 1 and 5 to the out-patient pharmacy on
// 20260302-10001 and writes 4 off on 20260303-10002. The pharmacy counts 6 in on 20260302-10001 (its own
// numbering) and on 20260303-10001 dispenses 1 and opens 6.
class Story
{
public:
    // Books every step straight through TraceBook in the order described, each in its own
    // transaction. The times given in each Movement, not the clock, order the lists tested below.
    explicit Story(Database& db) : m_db(db)
    {
        // Each batch is a fresh stock row with its own batch number and a far expiry. Its store is
        // named by side: 中心药库 for the warehouse, 门诊药房 for the pharmacy.
        const auto batch = [&db](StoreSide side, const QString& name, const QString& number) {
            const qint64 row = addStock(db, side, name, {{"批号", number}});
            return TraceBook::BatchRef{side, row, side.pick("中心药库", "门诊药房"), name, number, "2097-01-01"};
        };
        const TraceBook::BatchRef warehouseB1 = batch(StoreSide::warehouse(), Amoxicillin, "B1");
        const TraceBook::BatchRef warehouseB2 = batch(StoreSide::warehouse(), Amoxicillin, "B2");
        const TraceBook::BatchRef warehouseVitamin = batch(StoreSide::warehouse(), Vitamin, "B1");
        const TraceBook::BatchRef pharmacyB1 = batch(StoreSide::pharmacy(), Amoxicillin, "B1");

        const TraceBook::Movement receipt{"入库", "20260301-10001", "九州通", "张三", "2026-03-01 09:00:00"};
        run([&](QString* e) { return TraceBook::receive(db, receipt, 1, warehouseB1, codes({1, 2, 5}), e); });
        run([&](QString* e) { return TraceBook::receive(db, receipt, 2, warehouseB2, codes({3}), e); });
        run([&](QString* e) { return TraceBook::receive(db, receipt, 3, warehouseVitamin, codes({4}), e); });
        const TraceBook::Movement transfer{"调拨", "20260302-10001", "门诊药房", "张三", "2026-03-02 10:00:00"};
        run([&](QString* e) {
            // A transfer names the source batch and the target batch, so boxes 1 and 5 move to the
            // pharmacy's B1 row.
            return TraceBook::dispatch(db, transfer, 1, warehouseB1, pharmacyB1, false, codes({1, 5}), nullptr, e);
        });
        // The count reuses the transfer's number under another kind and store, with an empty
        // party.
        const TraceBook::Movement count{"盘点入库", "20260302-10001", "", "李四", "2026-03-02 11:00:00"};
        run([&](QString* e) { return TraceBook::receive(db, count, 1, pharmacyB1, codes({6}), e); });
        const TraceBook::Movement issue{"出库", "20260303-10001", "内科", "李四", "2026-03-03 08:00:00"};
        run([&](QString* e) {
            // With no target batch the box leaves stock; with the flag false, box 1 ends in state
            // 已出库.
            return TraceBook::dispatch(db, issue, 1, pharmacyB1, std::nullopt, false, codes({1}), nullptr, e);
        });
        const TraceBook::Movement opening{"拆零", "20260303-10001", "内科", "李四", "2026-03-03 08:00:00"};
        run([&](QString* e) {
            return TraceBook::dispatch(db, opening, 2, pharmacyB1, std::nullopt, true, codes({6}), nullptr, e);
        });
        const TraceBook::Movement loss{"报损", "20260303-10002", "", "张三", "2026-03-03 09:00:00"};
        run([&](QString* e) {
            // The write-off takes the GS1 box 4 out of the warehouse's vitamin batch.
            return TraceBook::dispatch(db, loss, 1, warehouseVitamin, std::nullopt, false, codes({4}), nullptr, e);
        });
    }

    // The box's id in the book.
    qint64 id(int n) const
    {
        return m_db.value({"select id from zs_code where 追溯码 = ?", {box(n)}}).toLongLong();
    }

private:
    // Reads the story's boxes by their 1-based numbers, in the order given.
    static QList<TraceCode::Code> codes(std::initializer_list<int> numbers)
    {
        QList<TraceCode::Code> read;
        for (int n : numbers)
            read << code(Scanned[n - 1]);
        return read;
    }

    void run(const std::function<bool(QString*)>& write)
    {
        // Each step is committed at once. A failed write or commit aborts the whole run through
        // qFatal, so no test runs on a half-booked story.
        Transaction tx(m_db);
        QString error;
        if (!write(&error) || !tx.commit(&error))
            qFatal("the story could not be booked: %s", qPrintable(error));
    }

    Database& m_db;
};

// "#n" for the code of the story's box n; any other text as it is.
QString tagged(const QString& value)
{
    // Compares the value against each story box's read code; a value matching none, such as a time
    // or a store, comes back unchanged.
    for (int n = 1; n <= Scanned.size(); ++n)
        if (value == box(n))
            return QString("#%1").arg(n);
    return value;
}

// The rows of a list, each its `fields` joined by '|', the box numbers of the story in place of the codes.
QStringList listed(Database& db, const Statement& statement, const QStringList& fields)
{
    QStringList rows;
    // Values are taken by column name, so the statement's column order does not matter.
    for (const QSqlRecord& r : db.records(statement)) {
        QStringList values;
        for (const QString& field : fields)
            values << tagged(r.value(field).toString());
        rows << values.join('|');
    }
    return rows;
}

QStringList texts(const QVariantList& values)
{
    QStringList t;
    for (const QVariant& v : values)
        t << v.toString();
    return t;
}

int counted(Database& db, const Statement& count)
{
    // The -1 stays when readCount fails, so the count comparison fails, with the warning printed
    // beside it.
    int n = -1;
    QString error;
    if (!TraceQuery::readCount(db, count, &n, &error))
        qWarning("%s", qPrintable(error));
    return n;
}

Period period(const QString& start, const QString& end)
{
    // Both ends are parsed to the second; a malformed text gives an invalid QDateTime.
    return {QDateTime::fromString(start, "yyyy-MM-dd HH:mm:ss"), QDateTime::fromString(end, "yyyy-MM-dd HH:mm:ss")};
}

} // namespace

// The traceability query's lists and the movements it exports, on a month of one store's boxes.
class TstTraceQuery : public QObject
{
    Q_OBJECT
private slots:
    void aBoxsHistoryInTheOrderItWasBooked();
    void aDocumentsBoxes_data();
    void aDocumentsBoxes();
    void aBatchsBoxesInStock_data();
    void aBatchsBoxesInStock();
    void exportTakesThePeriodKindAndSide_data();
    void exportTakesThePeriodKindAndSide();
    void anExportRowCarriesTheBoxAndItsMovement();
};

void TstTraceQuery::aBoxsHistoryInTheOrderItWasBooked()
{
    TestProgram program;
    const Story story(program.db);
    // The query is built without the database and is run later by listed and counted.
    const TraceQuery::List history = TraceQuery::history(story.id(1));
    // For a transfer, 库房 is the store the box left and 往来单位 is the store it went to.
    QCOMPARE(listed(program.db, history.rows, {"时间", "单据类型", "单据号", "行号", "库房", "往来单位", "操作员"}),
             (QStringList{"2026-03-01 09:00:00|入库|20260301-10001|1|中心药库|九州通|张三",
                          "2026-03-02 10:00:00|调拨|20260302-10001|1|中心药库|门诊药房|张三",
                          "2026-03-03 08:00:00|出库|20260303-10001|1|门诊药房|内科|李四"}));
    QCOMPARE(counted(program.db, history.count), 3);
    // The total text is built from the count alone.
    QCOMPARE(TraceQuery::movesText(3), "合计：流向记录[3]条");

    bool ok = false;
    QString error;
    // ok tells whether the lookup ran, and the optional tells whether the code is known.
    const std::optional<TraceBook::Box> found = TraceBook::find(program.db, box(1), &ok, &error);
    QVERIFY2(ok && found, qPrintable(error));
    // The store carries its side in brackets. The batch and expiry are those of the box's current
    // row, the pharmacy's B1, not those of the batch it was received in.
    QCOMPARE(TraceQuery::boxText(*found),
             "药品：阿莫西林胶囊\\0.25g*24\\华北制药　批号：B1　有效期：2097-01-01　库房：门诊药房（药房）　状态：已出库");
}

void TstTraceQuery::aDocumentsBoxes_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("kind"); // empty: every kind
    QTest::addColumn<QStringList>("rows"); // box|kind|line|store|state|drug
    QTest::addColumn<int>("boxes");
    // Rows come line by line and, within a line, in the order booked: 1, 2, 5, then 3 and 4. The
    // state is the box's present one, not its state just after this document.
    QTest::newRow("a receipt's boxes line by line")
        << "20260301-10001" << ""
        << QStringList{"#1|入库|1|中心药库|已出库|" + Amoxicillin, "#2|入库|1|中心药库|在库|" + Amoxicillin,
                       "#5|入库|1|中心药库|在库|" + Amoxicillin, "#3|入库|2|中心药库|在库|" + Amoxicillin,
                       "#4|入库|3|中心药库|已出库|" + Vitamin}
        << 5;
    // A warehouse transfer and a pharmacy count use the same number; with no kind both appear, the
    // transfer's boxes first by time.
    QTest::newRow("a warehouse transfer and a pharmacy count sharing a number, in the order of time")
        << "20260302-10001" << ""
        << QStringList{"#1|调拨|1|中心药库|已出库|" + Amoxicillin, "#5|调拨|1|中心药库|在库|" + Amoxicillin,
                       "#6|盘点入库|1|门诊药房|已拆零|" + Amoxicillin}
        << 3;
    QTest::newRow("the kind tells documents sharing a number apart")
        << "20260302-10001" << "盘点入库" << QStringList{"#6|盘点入库|1|门诊药房|已拆零|" + Amoxicillin} << 1;
    // The issue and the opening share a number and a time, and their line numbers 1 and 2 keep
    // their order.
    QTest::newRow("an issue and an opening at the same time, by kind")
        << "20260303-10001" << ""
        << QStringList{"#1|出库|1|门诊药房|已出库|" + Amoxicillin, "#6|拆零|2|门诊药房|已拆零|" + Amoxicillin}
        << 2;
    QTest::newRow("a number no box went with") << "20260303-10003" << "" << QStringList{} << 0;
    QTest::newRow("a kind the number has no boxes of") << "20260301-10001" << "出库" << QStringList{} << 0;
}

void TstTraceQuery::aDocumentsBoxes()
{
    QFETCH(QString, number);
    QFETCH(QString, kind);
    QFETCH(QStringList, rows);
    QFETCH(int, boxes);
    TestProgram program;
    const Story story(program.db);
    const TraceQuery::List list = TraceQuery::ofDocument(number, kind);
    QCOMPARE(listed(program.db, list.rows, {"追溯码", "单据类型", "行号", "库房", "状态", "名称"}), rows);
    QCOMPARE(counted(program.db, list.count), boxes);
}

void TstTraceQuery::aBatchsBoxesInStock_data()
{
    QTest::addColumn<int>("side"); // -1: both
    QTest::addColumn<QString>("drug");
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QStringList>("rows"); // box|side|store|batch|since|document
    const int warehouse = StoreSide::Warehouse;
    const int pharmacy = StoreSide::Pharmacy;
    // Boxes 1 and 5 went to the pharmacy, so only box 2 of B1 is left. The time and number are
    // those of the receipt that brought it into this store.
    QTest::newRow("the warehouse keeps one box of B1")
        << warehouse << Amoxicillin << "B1" << QStringList{"#2|药库|中心药库|B1|2026-03-01 09:00:00|20260301-10001"};
    QTest::newRow("every batch of the drug")
        << warehouse << Amoxicillin << ""
        << QStringList{"#2|药库|中心药库|B1|2026-03-01 09:00:00|20260301-10001",
                       "#3|药库|中心药库|B2|2026-03-01 09:00:00|20260301-10001"};
    // Box 5 counts from the transfer into the pharmacy. Box 1, which was dispensed, and box 6,
    // which was opened, are left out.
    QTest::newRow("the pharmacy: a dispensed and an opened box are not in stock")
        << pharmacy << Amoxicillin << "B1" << QStringList{"#5|药房|门诊药房|B1|2026-03-02 10:00:00|20260302-10001"};
    QTest::newRow("both sides, the warehouse first")
        << -1 << Amoxicillin << "B1"
        << QStringList{"#2|药库|中心药库|B1|2026-03-01 09:00:00|20260301-10001",
                       "#5|药房|门诊药房|B1|2026-03-02 10:00:00|20260302-10001"};
    QTest::newRow("a box written off") << warehouse << Vitamin << "B1" << QStringList{};
    QTest::newRow("a batch without boxes") << -1 << Amoxicillin << "B9" << QStringList{};
}

void TstTraceQuery::aBatchsBoxesInStock()
{
    QFETCH(int, side);
    QFETCH(QString, drug);
    QFETCH(QString, batch);
    QFETCH(QStringList, rows);
    TestProgram program;
    const Story story(program.db);
    // A negative side means no side filter, so both the warehouse and the pharmacy are listed.
    const std::optional<StoreSide> sides =
        side < 0 ? std::nullopt : std::optional<StoreSide>(StoreSide(StoreSide::Kind(side)));
    const TraceQuery::List list = TraceQuery::inStock(sides, drug, batch);
    QCOMPARE(listed(program.db, list.rows, {"追溯码", "库别", "库房", "批号", "时间", "单据号"}), rows);
    // The count must agree with the number of rows listed.
    QCOMPARE(counted(program.db, list.count), rows.size());
}

void TstTraceQuery::exportTakesThePeriodKindAndSide_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("kind"); // empty: every kind
    QTest::addColumn<int>("side");     // -1: both
    QTest::addColumn<QStringList>("rows"); // kind|number|box
    const QString first = "2026-03-01 00:00:00";
    const QString last = "2026-03-31 23:59:59";
    // The rows are ordered by time and, within one time, in the order booked, which keeps the
    // receipt's lines as 1, 1, 1, 2, 3.
    QTest::newRow("the month, everything, in the order of time")
        << first << last << "" << -1
        << QStringList{"入库|20260301-10001|#1", "入库|20260301-10001|#2", "入库|20260301-10001|#5",
                       "入库|20260301-10001|#3", "入库|20260301-10001|#4", "调拨|20260302-10001|#1",
                       "调拨|20260302-10001|#5", "盘点入库|20260302-10001|#6", "出库|20260303-10001|#1",
                       "拆零|20260303-10001|#6", "报损|20260303-10002|#4"};
    QTest::newRow("transfers only") << first << last << "调拨" << -1
                                    << QStringList{"调拨|20260302-10001|#1", "调拨|20260302-10001|#5"};
    // A move belongs to the side of the store it was booked in. The transfer is the warehouse's,
    // so the pharmacy's list leaves it out.
    QTest::newRow("the pharmacy's stores")
        << first << last << "" << int(StoreSide::Pharmacy)
        << QStringList{"盘点入库|20260302-10001|#6", "出库|20260303-10001|#1", "拆零|20260303-10001|#6"};
    QTest::newRow("the warehouse's write-offs") << first << last << "报损" << int(StoreSide::Warehouse)
                                                << QStringList{"报损|20260303-10002|#4"};
    QTest::newRow("one day") << "2026-03-02 00:00:00" << "2026-03-02 23:59:59" << "" << -1
                             << QStringList{"调拨|20260302-10001|#1", "调拨|20260302-10001|#5",
                                            "盘点入库|20260302-10001|#6"};
    // Both ends are inclusive to the second: the count at 11:00:00 and the issue and opening at
    // 08:00:00 are all listed.
    QTest::newRow("both ends included to the second")
        << "2026-03-02 11:00:00" << "2026-03-03 08:00:00" << "" << -1
        << QStringList{"盘点入库|20260302-10001|#6", "出库|20260303-10001|#1", "拆零|20260303-10001|#6"};
    QTest::newRow("a kind the period lacks") << "2026-03-01 00:00:00" << "2026-03-01 23:59:59" << "出库" << -1
                                             << QStringList{};
}

void TstTraceQuery::exportTakesThePeriodKindAndSide()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, kind);
    QFETCH(int, side);
    QFETCH(QStringList, rows);
    TestProgram program;
    const Story story(program.db);
    // The side starts empty, meaning both sides, and is set only for a non-negative row value.
    TraceQuery::ExportFilter filter{period(start, end), kind, std::nullopt};
    if (side >= 0)
        filter.side = StoreSide(StoreSide::Kind(side));
    QList<TraceExportRow> read;
    QString error;
    QVERIFY2(TraceQuery::readExportRows(program.db, filter, &read, &error), qPrintable(error));
    QStringList got;
    for (const TraceExportRow& r : read)
        got << QStringList{r.documentKind, r.number, tagged(r.code)}.join('|');
    QCOMPARE(got, rows);
}

void TstTraceQuery::anExportRowCarriesTheBoxAndItsMovement()
{
    TestProgram program;
    const Story story(program.db);
    QList<TraceExportRow> read;
    QString error;
    // A period of one second catches only the write-off at 09:00:00.
    QVERIFY2(TraceQuery::readExportRows(program.db, {period("2026-03-03 09:00:00", "2026-03-03 09:00:00"), "", {}},
                                        &read, &error),
             qPrintable(error));
    QCOMPARE(read.size(), 1);
    TraceExportRow expected;
    expected.code = "010690123456789221SN0001";
    expected.kind = "GS1码";
    expected.productPart = "06901234567892";
    expected.name = "维生素C片";
    expected.size = "100mg";
    expected.maker = "东北制药";
    expected.batch = "B1";
    expected.expiry = "2097-01-01";
    expected.documentKind = "报损";
    expected.number = "20260303-10002";
    expected.line = 1;
    expected.store = "中心药库";
    expected.party = "";
    expected.time = "2026-03-03 09:00:00";
    expected.operatorName = "张三";
    // values() gives the row's cells in column order, and comparing them as text checks each
    // column. The stock name comes split into name, size and maker, and the expiry is the batch's,
    // not the one inside the GS1 code.
    QCOMPARE(texts(TraceExport::values(read.value(0))), texts(TraceExport::values(expected)));
}

QTEST_MAIN(TstTraceQuery)
#include "tst_TraceQuery.moc"
