/*
 * Tests StockStatistics::build, which turns a document kind and a StatisticsCriteria into two
 * statements: one for the lines a run shows and one for its totals. The Lists helpers read both
 * back. The fixtures store documents of one kind in that kind's header and lines tables, under the
 * party and store columns the kind names, so the same helpers serve warehouse stock-in and
 * pharmacy stock-out. Criteria hold a period plus one value per filter with a tick, and the tests
 * show that only ticked values count. The pick-mode helpers are checked against fixed numbers.
 */
#include "queries/StockStatistics.h"
#include "support/Lists.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"

#include <QtTest>

using namespace Fixtures;

namespace {

const DocumentKind WarehouseIn{StoreSide::warehouse(), DocumentKind::In};
const DocumentKind PharmacyOut{StoreSide::pharmacy(), DocumentKind::Out};

// Fills party, store, handler, time and operator with defaults: 国药控股, then 中心药库 on the warehouse
// side or 门诊药房 on the pharmacy side. Header entries then override these defaults.
void addDocument(Database& db, const DocumentKind& kind, const QString& number, const QString& time,
                 const QVariantMap& header, const QList<QVariantMap>& lines)
{
    QVariantMap row{{"单据号", number},          {StockStatistics::partyColumn(kind), "国药控股"},
                    {kind.side.storeColumn(), kind.side.pick("中心药库", "门诊药房")},
                    {"经办人", "张三"},           {"时间", time},
                    {"操作员", "管理员"}};
    for (auto it = header.begin(); it != header.end(); ++it)
        row[it.key()] = it.value();
    insertRow(db, kind.headerTable(), row);
    for (QVariantMap line : lines) {
        line["单据号"] = number;
        insertRow(db, kind.linesTable(), line);
    }
}

QVariantMap line(const QString& name, double quantity, const QString& code = "X")
{
    return {{"名称", name}, {"数量", quantity}, {"批发价", 1.0}, {"实进价", 0.5}, {"零售价", 2.0}, {"拼音码", code},
            {"五笔码", "W"}, {"自编码", "Z"}};
}

// Documents of 15 March 2026 (and one of the day after) in the warehouse stock-in tables.
void addMarch(Database& db)
{
    addDocument(db, WarehouseIn, "20260315-10001", "2026-03-15 00:00:00", {},
                {line("阿莫西林胶囊\\0.25g\\华北", 10, "AMXL"), line("头孢拉定\\0.5g\\石药", 4, "TBLD"),
                 line("维生素C\\100mg\\东北", 6, "WSSC")});
    addDocument(db, WarehouseIn, "20260315-10002", "2026-03-15 09:30:00",
                {{"供货单位", "九州通"}, {"药库", "二号药库"}, {"经办人", "李四"}, {"操作员", "王五"}},
                {line("阿莫西林胶囊\\0.5g\\联邦", 5, "AMXL")});
    // The handler with a quote and the name with % and _ feed the escaping cases of filters.
    addDocument(db, WarehouseIn, "20260315-10003", "2026-03-15 23:59:59", {{"经办人", "O'Neil"}},
                {line("复方100%浓缩液\\10ml\\本地", 2, "FF_1")});
    addDocument(db, WarehouseIn, "20260315-10004", "2026-03-15 12:00:00", {}, {}); // a header without lines
    // The 16 March document lies outside the Today period and stays out of every 15 March run.
    addDocument(db, WarehouseIn, "20260316-10001", "2026-03-16 00:00:00", {},
                {line("阿莫西林胶囊\\0.25g\\华北", 100, "AMXL")});
}

StatisticsCriteria march15()
{
    // Today on 15 March 2026, from midnight to the day's last second, with all five filters left
    // unticked.
    return {presetPeriod(PeriodPreset::Today, QDate(2026, 3, 15)), {}, {}, {}, {}, {}};
}

// Yields drug names only; the expected lists hold the part of the stock name before the first
// backslash.
QStringList lineNames(Database& db, const Statement& lines)
{
    return Lists::drugNames(db, lines);
}

// Reads the totals statement and formats it with the same StockStatistics functions the windows
// use.
QString totalsOf(Database& db, const Statement& totals)
{
    return Lists::totalsText(db, totals, &StockStatistics::readTotals, &StockStatistics::totalsText);
}

} // namespace

class TstStockStatistics : public QObject
{
    Q_OBJECT
private slots:
    void filters_data();
    void filters();
    void emptyPeriodTotals();
    void stockOutOfThePharmacy();
    void linesCarryTheirHeader();
};

void TstStockStatistics::filters_data()
{
    QTest::addColumn<int>("filter"); // 1 party, 2 store, 3 handler, 4 operator, 5 drug; 0 none; 13 party and handler
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("totals");
    // The whole day: 10 + 4 + 6 + 5 + 2 = 27 units from three documents, since 10004 has no lines.
    // That gives 27.00, 13.50 and 54.00.
    const QStringList day{"复方100%浓缩液", "头孢拉定", "维生素C", "阿莫西林胶囊", "阿莫西林胶囊"};
    QTest::newRow("no filter: the day from midnight to its last second, headers without lines not counted")
        << 0 << "" << "" << day << "合计：单据[3] 数量[27.00] 批发价[27.00] 实进价[13.50] 零售价[54.00]";
    QTest::newRow("drug text narrows grid and totals alike")
        << 5 << "amxl" << "" << QStringList{"阿莫西林胶囊", "阿莫西林胶囊"}
        << "合计：单据[2] 数量[15.00] 批发价[15.00] 实进价[7.50] 零售价[30.00]";
    // "0.5g" appears in the names of 头孢拉定 and the 0.5g amoxicillin but not in "0.25g": 4 + 5 = 9
    // units in two documents.
    QTest::newRow("drug text finds a 规格 inside the stock name")
        << 5 << "0.5g" << "" << QStringList{"头孢拉定", "阿莫西林胶囊"}
        << "合计：单据[2] 数量[9.00] 批发价[9.00] 实进价[4.50] 零售价[18.00]";
    // Drug text of only spaces acts as if no drug filter were ticked.
    QTest::newRow("drug ticked but empty keeps every line")
        << 5 << "  " << "" << day << "合计：单据[3] 数量[27.00] 批发价[27.00] 实进价[13.50] 零售价[54.00]";
    QTest::newRow("a typed % matches itself")
        << 5 << "100%" << "" << QStringList{"复方100%浓缩液"}
        << "合计：单据[1] 数量[2.00] 批发价[2.00] 实进价[1.00] 零售价[4.00]";
    // Matched literally, "_1" finds only the code FF_1.
    QTest::newRow("a typed _ matches itself") << 5 << "_1" << "" << QStringList{"复方100%浓缩液"}
                                              << "合计：单据[1] 数量[2.00] 批发价[2.00] 实进价[1.00] 零售价[4.00]";
    // Were _ a wildcard, "AM_L" would find AMXL; it finds nothing.
    QTest::newRow("a _ does not stand for any letter") << 5 << "AM_L" << "" << QStringList{}
                                                       << "合计：单据[0] 数量[0.00] 批发价[0.00] 实进价[0.00] 零售价[0.00]";
    QTest::newRow("a handler with a quote") << 3 << "O'Neil" << "" << QStringList{"复方100%浓缩液"}
                                            << "合计：单据[1] 数量[2.00] 批发价[2.00] 实进价[1.00] 零售价[4.00]";
    QTest::newRow("store") << 2 << "二号药库" << "" << QStringList{"阿莫西林胶囊"}
                           << "合计：单据[1] 数量[5.00] 批发价[5.00] 实进价[2.50] 零售价[10.00]";
    QTest::newRow("store ticked with nothing chosen finds nothing")
        << 2 << "" << "" << QStringList{} << "合计：单据[0] 数量[0.00] 批发价[0.00] 实进价[0.00] 零售价[0.00]";
    QTest::newRow("operator") << 4 << "王五" << "" << QStringList{"阿莫西林胶囊"}
                              << "合计：单据[1] 数量[5.00] 批发价[5.00] 实进价[2.50] 零售价[10.00]";
    // 国药控股 and 张三 are both defaults and meet only in 10001: 10 + 4 + 6 = 20 units. 10003 has
    // handler O'Neil, and 10002 has 九州通 with 李四.
    QTest::newRow("party and handler together")
        << 13 << "国药控股" << "张三" << QStringList{"头孢拉定", "维生素C", "阿莫西林胶囊"}
        << "合计：单据[1] 数量[20.00] 批发价[20.00] 实进价[10.00] 零售价[40.00]";
    QTest::newRow("party and handler that never met")
        << 13 << "九州通" << "张三" << QStringList{} << "合计：单据[0] 数量[0.00] 批发价[0.00] 实进价[0.00] 零售价[0.00]";
}

void TstStockStatistics::filters()
{
    QFETCH(int, filter);
    QFETCH(QString, value);
    QFETCH(QString, second);
    QFETCH(QStringList, lines);
    QFETCH(QString, totals);
    TestProgram program;
    addMarch(program.db);
    StatisticsCriteria criteria = march15();
    // every field holds something; only the ticked ones count
    criteria.party.value = "九州通";
    criteria.store.value = "二号药库";
    criteria.handler.value = "李四";
    criteria.operatorName.value = "王五";
    criteria.drug.value = "头孢";
    // Indexed by the filter number of the data rows; slot 0 stands for no filter and is never
    // dereferenced.
    StockCriterion* const filters[]{nullptr, &criteria.party, &criteria.store, &criteria.handler,
                                    &criteria.operatorName, &criteria.drug};
    // 13 ticks party and handler together, taking value and second.
    if (filter == 13) {
        criteria.party = {true, value};
        criteria.handler = {true, second};
    } else if (filter > 0) {
        *filters[filter] = {true, value};
    }
    const StatisticsRun run = StockStatistics::build(WarehouseIn, criteria);
    QCOMPARE(lineNames(program.db, run.lines), lines);
    QCOMPARE(totalsOf(program.db, run.totals), totals);
}

// With no documents at all, the totals still come back as a line of zeros.
void TstStockStatistics::emptyPeriodTotals()
{
    TestProgram program;
    const StatisticsRun run = StockStatistics::build(WarehouseIn, march15());
    QVERIFY(lineNames(program.db, run.lines).isEmpty());
    QCOMPARE(totalsOf(program.db, run.totals), QString("合计：单据[0] 数量[0.00] 批发价[0.00] 实进价[0.00] 零售价[0.00]"));
}

void TstStockStatistics::stockOutOfThePharmacy()
{
    TestProgram program;
    addMarch(program.db); // stock-in documents of the warehouse stay out
    addDocument(program.db, PharmacyOut, "20260315-10001", "2026-03-15 08:00:00", {{"领货单位", "内科"}},
                {line("阿莫西林胶囊\\0.25g\\华北", 3), line("头孢拉定\\0.5g\\石药", 1)});
    addDocument(program.db, PharmacyOut, "20260315-10002", "2026-03-15 10:00:00",
                {{"领货单位", "外科"}, {"药房", "住院药房"}}, {line("维生素C\\100mg\\东北", 2)});
    StatisticsCriteria criteria = march15();
    // Party 内科 finds only the first pharmacy document: 3 + 1 = 4 units.
    criteria.party = {true, "内科"};
    const StatisticsRun run = StockStatistics::build(PharmacyOut, criteria);
    QCOMPARE(lineNames(program.db, run.lines), (QStringList{"头孢拉定", "阿莫西林胶囊"}));
    QCOMPARE(totalsOf(program.db, run.totals), QString("合计：单据[1] 数量[4.00] 批发价[4.00] 实进价[2.00] 零售价[8.00]"));
    criteria.party = {};
    // On the pharmacy side the store filter reads the pharmacy column, and only the second
    // document sits in 住院药房.
    criteria.store = {true, "住院药房"};
    QCOMPARE(lineNames(program.db, StockStatistics::build(PharmacyOut, criteria).lines), QStringList{"维生素C"});
    // Each handler mode is one above the party mode of the same kind: 64 and 65 here, and 57 after
    // the 56 that pharmacy stock-in uses.
    QCOMPARE(StockStatistics::partyPickMode(PharmacyOut), 64);
    QCOMPARE(StockStatistics::handlerPickMode(PharmacyOut), 65);
    QCOMPARE(StockStatistics::partyPickMode(WarehouseIn), 52);
    QCOMPARE(StockStatistics::handlerPickMode(DocumentKind{StoreSide::pharmacy(), DocumentKind::In}), 57);
    QCOMPARE(StockStatistics::partyPickMode(DocumentKind{StoreSide::warehouse(), DocumentKind::Out}), 62);
}

// Each row of the lines statement carries its document's header columns, such as number, party,
// handler and time, next to the line's own columns.
void TstStockStatistics::linesCarryTheirHeader()
{
    TestProgram program;
    addMarch(program.db);
    StatisticsCriteria criteria = march15();
    criteria.store = {true, "二号药库"};
    const QList<QSqlRecord> rows = program.db.records(StockStatistics::build(WarehouseIn, criteria).lines);
    QCOMPARE(rows.size(), 1);
    const QSqlRecord& r = rows.first();
    QCOMPARE(r.value("单据号").toString(), QString("20260315-10002"));
    QCOMPARE(r.value("供货单位").toString(), QString("九州通"));
    QCOMPARE(r.value("经办人").toString(), QString("李四"));
    QCOMPARE(r.value("时间").toString(), QString("2026-03-15 09:30:00"));
    QCOMPARE(r.value("数量").toDouble(), 5.0);
    QCOMPARE(r.value("拼音码").toString(), QString("AMXL"));
}

QTEST_MAIN(TstStockStatistics)
#include "tst_StockStatistics.moc"
