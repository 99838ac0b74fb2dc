// Statistics and price-adjustment records on a database at the scale of a large hospital (see HospitalData.h),
// each beside the same work done with plain SQLite statements as a reference.
// Build with `cmake --build build --target bench_Statistics` and run build/bin/bench_Statistics.
#include "HospitalData.h"
#include "queries/PriceRecords.h"
#include "queries/StockStatistics.h"

#include <benchmark/benchmark.h>

namespace {

// The hospital database with 50,000 price-adjustment records of the warehouse over the year 2020.
Database& hospital()
{
    // the day of each record in the file's and the server's own date arithmetic
    const auto records = [](const QString& day) {
        return Statement{
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<50000)"
                           " INSERT INTO yk_tj(药库, 名称, 结存, 单位, 调前零售价, 调后零售价, 盈亏, 时间, 操作员)"
                           " SELECT '中心药库', '药品'||(1+i%20000)||'\\规格\\厂家', i%40, '盒', 2.5, 2.5+(i%5)*0.1,"
                           " (i%5)*0.1*(i%40), %1, '管理员' FROM n")
                .arg(day),
            {}};
    };
    return hospitalDatabase(records(QStringLiteral("datetime('2020-01-01 08:00:00', '+'||(i%366)||' days')")),
                            records(QStringLiteral("to_char(timestamp '2020-01-01 08:00:00' + (i%366) * interval"
                                                   " '1 day', 'YYYY-MM-DD HH24:MI:SS')")));
}

// What a window does on opening or on a run: the first screen of its list and its totals line's one row.
void listAndTotalsOn(Database& db, benchmark::State& state, const Statement& list, const Statement& totals,
                     int (*screen)(Database&, const Statement&))
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen(db, list));
        QString error;
        bool ok = false;
        benchmark::DoNotOptimize(db.value(totals, &error, &ok));
        if (!ok)
            state.SkipWithError(qPrintable(error));
    }
}

void listAndTotals(benchmark::State& state, const Statement& list, const Statement& totals)
{
    listAndTotalsOn(hospital(), state, list, totals, gridFirstScreen);
}

// The same on the file, for the plain formulations.
void plainListAndTotals(benchmark::State& state, const Statement& list, const Statement& totals)
{
    hospital();
    listAndTotalsOn(plainHospitalDatabase(), state, list, totals, firstScreen);
}

const Period Year2025{QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))};
const QList<DocumentKind> Kinds{{StoreSide::warehouse(), DocumentKind::In}, {StoreSide::pharmacy(), DocumentKind::Out}};
const QString Drug = QStringLiteral("阿莫西林");

// A run of the stock statistics over the year 2025 (a third of the file's lines), of the warehouse's stock-in
// (kind 0) and of the pharmacies' stock-out (kind 1, the most lines), for every drug or one drug's name: the
// grid's first screen and the totals line.
void statisticsYearRun(benchmark::State& state)
{
    StatisticsCriteria criteria{Year2025, {}, {}, {}, {}, {}};
    if (state.range(1))
        criteria.drug = {true, Drug};
    const StatisticsRun run = StockStatistics::build(Kinds.at(int(state.range(0))), criteria);
    listAndTotals(state, run.lines, run.totals);
}
BENCHMARK(statisticsYearRun)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"kind", "drug"})->Unit(benchmark::kMillisecond);

// The same run as plain SQLite: the comma join of header and lines, and per-document sums added up by the
// program, one row per document.
void statisticsYearRunPlain(benchmark::State& state)
{
    hospital();
    Database& db = plainHospitalDatabase();
    const DocumentKind kind = Kinds.at(int(state.range(0)));
    const QString header = kind.headerTable(), linesTable = kind.linesTable();
    const QString period = QStringLiteral(" where 时间 between '2025-01-01 00:00:00' and '2025-12-31 23:59:59'");
    const QString drug = state.range(1) ? QStringLiteral(" and 名称 like '%%1%'").arg(Drug) : QString();
    const Statement lines{QStringLiteral("select a.*, b.* from %1 a, %2 b where a.单据号 = b.单据号 and a.时间"
                                         " between '2025-01-01 00:00:00' and '2025-12-31 23:59:59'")
                                  .arg(header, linesTable)
                              + (state.range(1) ? QStringLiteral(" and b.名称 like '%%1%'").arg(Drug) : QString()),
                          {}};
    const Statement perDocument{QStringLiteral("select sum(数量), sum(批发价*数量), sum(实进价*数量), sum(零售价*数量),"
                                               " 单据号 from %1 where 单据号 in (select 单据号 from %2")
                                        .arg(linesTable, header)
                                    + period + ")" + drug + " group by 单据号",
                                {}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(firstScreen(db, lines));
        QSqlQuery q = db.run(perDocument);
        int documents = 0;
        double quantity = 0;
        while (q.next()) {
            ++documents;
            quantity += q.value(0).toDouble();
        }
        benchmark::DoNotOptimize(documents);
        benchmark::DoNotOptimize(quantity);
    }
}
BENCHMARK(statisticsYearRunPlain)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"kind", "drug"})->Unit(benchmark::kMillisecond);

// Opening the warehouse price records: the first screen of the log and its totals line.
void priceRecordsOpening(benchmark::State& state)
{
    const PriceRecordQuery query = PriceRecords::all(StoreSide::warehouse());
    listAndTotals(state, query.list, query.totals);
}
BENCHMARK(priceRecordsOpening)->Unit(benchmark::kMillisecond);

void priceRecordsOpeningPlain(benchmark::State& state)
{
    plainListAndTotals(state, {QStringLiteral("select * from yk_tj"), {}},
                  {QStringLiteral("select count(*), sum(结存), sum(结存*调前零售价), sum(结存*调后零售价),"
                                  " sum((调后零售价-调前零售价)*结存) from yk_tj"),
                   {}});
}
BENCHMARK(priceRecordsOpeningPlain)->Unit(benchmark::kMillisecond);

// One keystroke of the record window's quick search shows the first screen of what it finds; the totals line is
// summed once typing pauses.
void priceRecordsQuickSearch(benchmark::State& state)
{
    Database& db = hospital();
    const PriceRecordQuery query = PriceRecords::quickSearch(StoreSide::warehouse(), QStringLiteral("药品123"));
    for (auto _ : state)
        benchmark::DoNotOptimize(gridFirstScreen(db, query.list));
}
BENCHMARK(priceRecordsQuickSearch)->Unit(benchmark::kMillisecond);

// Two letters no record holds, too short for a trigram: found through the records' short substrings.
void priceRecordsQuickSearchTwoLettersFindingNothing(benchmark::State& state)
{
    Database& db = hospital();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            gridFirstScreen(db, PriceRecords::quickSearch(StoreSide::warehouse(), QStringLiteral("无此")).list));
}
BENCHMARK(priceRecordsQuickSearchTwoLettersFindingNothing)->Unit(benchmark::kMillisecond);

void priceRecordsTotalsAfterTyping(benchmark::State& state)
{
    Database& db = hospital();
    const PriceRecordQuery query = PriceRecords::quickSearch(StoreSide::warehouse(), QStringLiteral("药品123"));
    for (auto _ : state) {
        PriceRecordTotals totals;
        QString error;
        if (!PriceRecords::readTotals(db, query.totals, &totals, &error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(totals);
    }
}
BENCHMARK(priceRecordsTotalsAfterTyping)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
