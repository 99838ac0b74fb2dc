/*
 * Tests PriceRecords against a fresh TestProgram database in each test. Each test fills a store
 * side's tj price-adjustment log, either with addRecord or through PriceAdjustment, then builds a
 * query or calls remove and reads the result back through Lists and plain SQL. Quick search and
 * the advanced criteria each give a PriceRecordQuery whose list and totals statements are run
 * separately, so both are checked against the same expected rows. Deletion is checked for which
 * kcsub stock prices it restores, for how a later adjustment affects it, and for a refused delete
 * that must leave both prices and log as they were.
 */
#include "documents/PriceAdjustment.h"
#include "queries/PriceRecords.h"
#include "support/Lists.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"

#include <QtTest>

using namespace Fixtures;

namespace {

// The names use backslashes between segments, and the lists compare only the first segment, e.g.
// 阿莫西林胶囊 for this one.
const QString Amoxicillin = QStringLiteral("阿莫西林胶囊\\0.25g*24\\华北制药");
const QString Vitamin = QStringLiteral("维生素C\\100mg\\东北制药");

// Inserts one row into the side's tj table and returns its id. 盈亏 is stored as (after − before) ×
// stock, e.g. (1.0 − 0.8) × 10 = 2, though the totals do not read it back; the unit is fixed and
// the operator has a default.
qint64 addRecord(Database& db, StoreSide side, const QString& store, const QString& name, double stock, double before,
                 double after, const QString& time, const QString& operatorName = "管理员")
{
    return insertRow(db, side.table("tj"),
                     {{side.storeColumn(), store}, {"名称", name}, {"结存", stock}, {"单位", "粒"},
                      {"调前零售价", before}, {"调后零售价", after}, {"盈亏", (after - before) * stock},
                      {"时间", time}, {"操作员", operatorName}});
}

// Four records of the warehouse log.
void addLog(Database& db)
{
    // The times sit at the edges of 2026-03-15: its first and last second, the last second of the
    // day before and midnight of the day after, so a one-day period must take exactly the first
    // two. The last two names carry %, _ and a quote to show that search text is matched
    // literally.
    const StoreSide yk = StoreSide::warehouse();
    addRecord(db, yk, "中心药库", Amoxicillin, 10, 0.8, 1.0, "2026-03-15 00:00:00");
    addRecord(db, yk, "二号药库", Vitamin, 4, 2.0, 1.5, "2026-03-15 23:59:59", "王五");
    addRecord(db, yk, "中心药库", "复方100%_液\\10ml\\本地", 2.5, 1.0, 1.2, "2026-03-14 23:59:59");
    addRecord(db, yk, "中心药库", "O'Neil 滴眼液\\5ml\\进口", 1, 3.0, 3.5, "2026-03-16 00:00:00");
}

QStringList names(Database& db, const Statement& list)
{
    return Lists::drugNames(db, list);
}

QString totalsOf(Database& db, const Statement& totals)
{
    // The reader and formatter are passed in, so the whole totals line, e.g. "合计：记录【4】 …", is
    // compared as text.
    return Lists::totalsText(db, totals, &PriceRecords::readTotals, &PriceRecords::totalsText);
}

double price(Database& db, StoreSide side, qint64 id)
{
    // Reads the 零售价 of one kcsub stock row by id, the value PriceRecords::remove may put back.
    return db.value({QStringLiteral("select 零售价 from %1 where id = ?").arg(side.table("kcsub")), {id}}).toDouble();
}

} // namespace

// Each slot builds its own TestProgram, so no test sees another's rows; each _data slot feeds rows
// to the slot of the same name.
class TstPriceRecords : public QObject
{
    Q_OBJECT
private slots:
    void totalsOfTheWholeLog();
    void quickSearch_data();
    void quickSearch();
    void advanced_data();
    void advanced();
    void deletePutsBackOnlyWhatTheAdjustmentChanged();
    void deleteAfterALaterAdjustment();
    void failedDeleteChangesNothing();
};

void TstPriceRecords::totalsOfTheWholeLog()
{
    TestProgram program;
    const StoreSide yk = StoreSide::warehouse();
    // An empty log still gives a full line of zero figures rather than an empty text.
    QCOMPARE(totalsOf(program.db, PriceRecords::all(yk).totals),
             QString("合计：记录【0】 数量【0.00】 调前【0.00】 调后【0.00】 盈亏【0.00】"));
    addLog(program.db);
    // 盈亏 is worked out from the prices, whatever the stored column holds
    program.db.exec({"update yk_tj set 盈亏 = 999", {}});
    // All four rows are listed although they span three days, so all() applies no period.
    QCOMPARE(names(program.db, PriceRecords::all(yk).list).size(), 4);
    // 结存 17.5; before 8 + 8 + 2.5 + 3; after 10 + 6 + 3 + 3.5; gain 2 − 2 + 0.5 + 0.5
    QCOMPARE(totalsOf(program.db, PriceRecords::all(yk).totals),
             QString("合计：记录【4】 数量【17.50】 调前【21.50】 调后【22.50】 盈亏【1.00】"));
    // The pharmacy side reads its own table, so rows logged for the warehouse never count there.
    QCOMPARE(totalsOf(program.db, PriceRecords::all(StoreSide::pharmacy()).totals),
             QString("合计：记录【0】 数量【0.00】 调前【0.00】 调后【0.00】 盈亏【0.00】"));
}

void TstPriceRecords::quickSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("totals");
    const QStringList all{"O'Neil 滴眼液", "复方100%_液", "维生素C", "阿莫西林胶囊"};
    // Text of two spaces counts as empty and lists every record.
    QTest::newRow("empty text lists every record") << "  " << all
                                                   << "合计：记录【4】 数量【17.50】 调前【21.50】 调后【22.50】 盈亏【1.00】";
    QTest::newRow("part of a name, Chinese") << "维生素" << QStringList{"维生素C"}
                                             << "合计：记录【1】 数量【4.00】 调前【8.00】 调后【6.00】 盈亏【-2.00】";
    QTest::newRow("the store") << "二号" << QStringList{"维生素C"}
                               << "合计：记录【1】 数量【4.00】 调前【8.00】 调后【6.00】 盈亏【-2.00】";
    QTest::newRow("the operator") << "王五" << QStringList{"维生素C"}
                                  << "合计：记录【1】 数量【4.00】 调前【8.00】 调后【6.00】 盈亏【-2.00】";
    // "2.5" appears only in the third record's 结存 and in none of the prices or times, so the
    // quantity is searched as text.
    QTest::newRow("the quantity's text") << "2.5" << QStringList{"复方100%_液"}
                                         << "合计：记录【1】 数量【2.50】 调前【2.50】 调后【3.00】 盈亏【0.50】";
    QTest::newRow("a quote matches itself") << "O'N" << QStringList{"O'Neil 滴眼液"}
                                            << "合计：记录【1】 数量【1.00】 调前【3.00】 调后【3.50】 盈亏【0.50】";
    // Taken as a wildcard, % would match every row; only the one name that contains it comes back.
    QTest::newRow("% matches itself") << "%" << QStringList{"复方100%_液"}
                                      << "合计：记录【1】 数量【2.50】 调前【2.50】 调后【3.00】 盈亏【0.50】";
    // If _ stood for any one character, "0_" would match "00" in 复方100%_液 and in the dates; taken
    // literally, no row contains it, so list and totals are both empty.
    QTest::newRow("_ matches itself") << "0_" << QStringList{}
                                      << "合计：记录【0】 数量【0.00】 调前【0.00】 调后【0.00】 盈亏【0.00】";
    QTest::newRow("_ inside a name") << "%_" << QStringList{"复方100%_液"}
                                     << "合计：记录【1】 数量【2.50】 调前【2.50】 调后【3.00】 盈亏【0.50】";
    // three letters and more are looked up in the records' search index first: the same rows come back
    QTest::newRow("letters in any case") << "o'nEIL" << QStringList{"O'Neil 滴眼液"}
                                         << "合计：记录【1】 数量【1.00】 调前【3.00】 调后【3.50】 盈亏【0.50】";
    // 00%_液 is long enough to go through the search index and still keeps its signs literal.
    QTest::newRow("signs among letters") << "00%_液" << QStringList{"复方100%_液"}
                                         << "合计：记录【1】 数量【2.50】 调前【2.50】 调后【3.00】 盈亏【0.50】";
    // "4.0" finds the record whose 结存 is 4, so a whole quantity's text carries a decimal the
    // search can match.
    QTest::newRow("a whole quantity's text") << "4.0" << QStringList{"维生素C"}
                                             << "合计：记录【1】 数量【4.00】 调前【8.00】 调后【6.00】 盈亏【-2.00】";
    // The store's whole name keeps three rows: 结存 10 + 2.5 + 1 = 13.5, before 8 + 2.5 + 3 = 13.5,
    // after 10 + 3 + 3.5 = 16.5, gain 2 + 0.5 + 0.5 = 3.
    QTest::newRow("the store's whole name") << "中心药库" << QStringList{"O'Neil 滴眼液", "复方100%_液", "阿莫西林胶囊"}
                                            << "合计：记录【3】 数量【13.50】 调前【13.50】 调后【16.50】 盈亏【3.00】";
}

void TstPriceRecords::quickSearch()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(QString, totals);
    TestProgram program;
    addLog(program.db);
    // List and totals come from one query, so the same text must filter both alike.
    const PriceRecordQuery query = PriceRecords::quickSearch(StoreSide::warehouse(), text);
    QCOMPARE(names(program.db, query.list), expected);
    QCOMPARE(totalsOf(program.db, query.totals), totals);
}

void TstPriceRecords::advanced_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QList<bool>>("ticked"); // store, operator, drug
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("expected");
    // These values would narrow the rows, so the rows that leave every box unticked show that an
    // unticked value is ignored.
    const QStringList any{"中心药库", "管理员", "阿莫"};
    // Today on 2026-03-15 runs from 00:00:00 to 23:59:59 inclusive. It takes the records at the
    // first and last second and leaves out 23:59:59 on the 14th and 00:00:00 on the 16th.
    QTest::newRow("the day from midnight to its last second")
        << QDate(2026, 3, 15) << QList<bool>{false, false, false} << any << QStringList{"维生素C", "阿莫西林胶囊"};
    QTest::newRow("the day before") << QDate(2026, 3, 14) << QList<bool>{false, false, false} << any
                                    << QStringList{"复方100%_液"};
    QTest::newRow("store") << QDate(2026, 3, 15) << QList<bool>{true, false, false}
                           << QStringList{"二号药库", "", ""} << QStringList{"维生素C"};
    // On the 15th only the amoxicillin record was logged by this operator and has a name
    // containing 阿莫, so it is the only row left.
    QTest::newRow("operator and drug together") << QDate(2026, 3, 15) << QList<bool>{false, true, true} << any
                                                << QStringList{"阿莫西林胶囊"};
    // The two empty cases differ: an empty drug text keeps the day's rows, while a ticked operator
    // left empty matches none.
    QTest::newRow("drug ticked but empty keeps the period's records")
        << QDate(2026, 3, 15) << QList<bool>{false, false, true} << QStringList{"", "", ""}
        << QStringList{"维生素C", "阿莫西林胶囊"};
    QTest::newRow("operator ticked with nothing chosen finds nothing")
        << QDate(2026, 3, 15) << QList<bool>{false, true, false} << QStringList{"", "", ""} << QStringList{};
    QTest::newRow("a typed % matches itself") << QDate(2026, 3, 14) << QList<bool>{false, false, true}
                                              << QStringList{"", "", "0%_"} << QStringList{"复方100%_液"};
}

void TstPriceRecords::advanced()
{
    QFETCH(QDate, day);
    QFETCH(QList<bool>, ticked);
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);
    TestProgram program;
    addLog(program.db);
    // presetPeriod turns the day into the Today period, and each filter is given as {ticked,
    // text}.
    const PriceRecordCriteria criteria{presetPeriod(PeriodPreset::Today, day), {ticked[0], values[0]},
                                       {ticked[1], values[1]}, {ticked[2], values[2]}};
    const PriceRecordQuery query = PriceRecords::advanced(StoreSide::warehouse(), criteria);
    QCOMPARE(names(program.db, query.list), expected);
    PriceRecordTotals totals;
    QString error;
    // Here the totals are read as figures, and their count must equal the number of listed rows.
    QVERIFY2(PriceRecords::readTotals(program.db, query.totals, &totals, &error), qPrintable(error));
    QCOMPARE(totals.count, qint64(expected.size()));
}

void TstPriceRecords::deletePutsBackOnlyWhatTheAdjustmentChanged()
{
    TestProgram program;
    const StoreSide yf = StoreSide::pharmacy();
    // The four other kcsub rows each differ from the adjusted batch in one thing: batch number,
    // price, store or drug.
    const qint64 adjusted = addStock(program.db, yf, Amoxicillin, {{"零售价", 1.0}, {"批号", "B1"}});
    const qint64 sameStoreOtherBatch = addStock(program.db, yf, Amoxicillin, {{"零售价", 1.0}, {"批号", "B2"}});
    const qint64 otherPrice = addStock(program.db, yf, Amoxicillin, {{"零售价", 1.2}, {"批号", "B3"}});
    const qint64 otherStore = addStock(program.db, yf, Amoxicillin, {{"零售价", 1.0}, {"药房", "住院药房"}});
    const qint64 otherDrug = addStock(program.db, yf, Vitamin, {{"零售价", 1.0}});
    // This record raised amoxicillin in 门诊药房 from 0.8 to 1.0; the vitamin record shows that remove
    // deletes only the one log row.
    const qint64 record = addRecord(program.db, yf, "门诊药房", Amoxicillin, 10, 0.8, 1.0, "2026-03-15 10:00:00");
    const qint64 kept = addRecord(program.db, yf, "门诊药房", Vitamin, 10, 0.9, 1.0, "2026-03-15 11:00:00");
    QString error;
    // Rows of that drug and store still at the after price 1.0 go back to 0.8 whatever their
    // batch. The row at 1.2, the other store's row and the other drug's row keep their prices.
    QVERIFY2(PriceRecords::remove(program.db, yf, record, &error), qPrintable(error));
    QCOMPARE(price(program.db, yf, adjusted), 0.8);
    QCOMPARE(price(program.db, yf, sameStoreOtherBatch), 0.8);
    QCOMPARE(price(program.db, yf, otherPrice), 1.2);
    QCOMPARE(price(program.db, yf, otherStore), 1.0);
    QCOMPARE(price(program.db, yf, otherDrug), 1.0);
    QCOMPARE(count(program.db, "yf_tj", "id = ?", {record}), 0);
    QCOMPARE(count(program.db, "yf_tj", "id = ?", {kept}), 1);
    // a record deleted meanwhile changes nothing
    QVERIFY(PriceRecords::remove(program.db, yf, record, &error));
    QCOMPARE(price(program.db, yf, otherPrice), 1.2);
    // deleteQuestion trims the store and the name before putting them into the question.
    QCOMPARE(PriceRecords::deleteQuestion(" 门诊药房 ", Amoxicillin + " "),
             "确定删除【门诊药房】中的【" + Amoxicillin + "】吗？删除后零售价将转回调前零售价，继续吗？");
}

void TstPriceRecords::deleteAfterALaterAdjustment()
{
    // two adjustments through the price adjustment itself: 0.8 → 1.0 → 1.25
    TestProgram program;
    const StoreSide yk = StoreSide::warehouse();
    // The batch starts at 0.8 with 10 units in stock.
    const qint64 batch = addStock(program.db, yk, Amoxicillin, {{"零售价", 0.8}, {"结存", 10}});
    PriceAdjustment adjustment(program.db, yk);
    RepricedBatch picked{"中心药库", Amoxicillin, 10, "粒", 0.8, "B001", "2025-01-01", "2097-01-01"};
    QString error;
    QCOMPARE(adjustment.save(picked, "1.0", "管理员", QDateTime(QDate(2026, 3, 1), QTime(9, 0)), &error),
             PriceAdjustment::Outcome::Saved);
    // The second save starts from the price the first one set, so the picked batch's old price
    // moves to 1.0.
    picked.oldPrice = 1.0;
    QCOMPARE(adjustment.save(picked, "1.25", "管理员", QDateTime(QDate(2026, 3, 2), QTime(9, 0)), &error),
             PriceAdjustment::Outcome::Saved);
    // Each save appends one yk_tj row, and ordering by id gives them in the order they were saved.
    const QList<QSqlRecord> log = program.db.records({"select id from yk_tj order by id", {}});
    QCOMPARE(log.size(), 2);
    // undoing the first adjustment leaves the later one in place
    QVERIFY2(PriceRecords::remove(program.db, yk, log[0].value(0).toLongLong(), &error), qPrintable(error));
    // The first record's after price, 1.0, no longer matches the batch's 1.25, so removing it only
    // drops its log row.
    QCOMPARE(price(program.db, yk, batch), 1.25);
    // undoing the later one goes back to the price before it
    QVERIFY2(PriceRecords::remove(program.db, yk, log[1].value(0).toLongLong(), &error), qPrintable(error));
    // The second record's after price, 1.25, does match, so the batch returns to 1.0 and the log
    // ends up empty.
    QCOMPARE(price(program.db, yk, batch), 1.0);
    QCOMPARE(count(program.db, "yk_tj"), 0);
}

void TstPriceRecords::failedDeleteChangesNothing()
{
    TestProgram program;
    const StoreSide yk = StoreSide::warehouse();
    const qint64 batch = addStock(program.db, yk, Amoxicillin, {{"零售价", 1.0}});
    const qint64 record = addRecord(program.db, yk, "中心药库", Amoxicillin, 10, 0.8, 1.0, "2026-03-15 10:00:00");
    // refuseWrites makes deletes from yk_tj fail with the message 日志受保护, as the error check below
    // shows.
    refuseWrites(program.db, "keep_log", "delete", "yk_tj", "日志受保护");
    QString error;
    QVERIFY(!PriceRecords::remove(program.db, yk, record, &error));
    QVERIFY2(error.contains("日志受保护"), qPrintable(error));
    // Undoing the record would set the batch back to 0.8, yet it keeps 1.0, so a refused log
    // delete leaves the stock price unchanged as well.
    QCOMPARE(price(program.db, yk, batch), 1.0);
    QCOMPARE(count(program.db, "yk_tj"), 1);
}

QTEST_MAIN(TstPriceRecords)
#include "tst_PriceRecords.moc"
