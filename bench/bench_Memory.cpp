// The program's peak memory over a working session on the hospital database, with no plain SQLite beside it in
// the process: the stock status of both stores read ahead as far as an idle grid reads, a year's statistics of the
// pharmacies' stock-out and of the warehouse's stock-in with their totals, the expiry view, and a 100-line purchase.
// Reported as the process's peak resident size (counter peak_mb), which bench-table.py prints under the table.
#include "HospitalData.h"
#include "db/Database.h"
#include "documents/DocumentNumber.h"
#include "documents/StockIn.h"
#include "queries/StockStatistics.h"
#include "ui/RecordModel.h"
#include "views/ExpiryView.h"
#include "views/StockStatus.h"

#include <sys/resource.h>

#include <benchmark/benchmark.h>

namespace {

// A grid's list as the idle program reads it: the first screen, then step by step up to its read-ahead.
int readAhead(Database& db, const Statement& list)
{
    RecordModel model;
    QString error;
    QSqlQuery query = db.run(list, &error);
    if (!query.isActive())
        qFatal("cannot list: %s", qPrintable(error));
    model.setQuery(std::move(query));
    while (model.canFetchMore() && model.rowCount() < RecordModel::ReadAhead)
        model.fetchMore();
    return model.rowCount();
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // KiB on Linux
}

void workingSession(benchmark::State& state)
{
    Database& db = hospitalDatabase();
    const Period year{QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))};
    int round = 0;
    for (auto _ : state) {
        for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
            const StockQuery status = StockStatus::opening(side);
            benchmark::DoNotOptimize(readAhead(db, status.list));
            benchmark::DoNotOptimize(db.value(status.totals));
            const StockQuery expiry = ExpiryView::listing(side, QDate(2027, 6, 30));
            benchmark::DoNotOptimize(readAhead(db, expiry.list));
            benchmark::DoNotOptimize(db.value(expiry.totals));
        }
        for (const DocumentKind& kind : {DocumentKind{StoreSide::pharmacy(), DocumentKind::Out},
                                         DocumentKind{StoreSide::warehouse(), DocumentKind::In}}) {
            const StatisticsRun run = StockStatistics::build(kind, {year, {}, {}, {}, {}, {}});
            benchmark::DoNotOptimize(readAhead(db, run.lines));
            benchmark::DoNotOptimize(db.value(run.totals));
        }
        StockInDocument purchase(StoreSide::warehouse());
        for (const DocumentLine& l : hospitalPurchase(db, round++, QStringLiteral("MEM")))
            purchase.add(l);
        QString stored, error;
        if (!purchase.save(db,
                           {DocumentNumber::next(db, purchase.headerTable(), QDate(2026, 12, 12), nullptr),
                            QStringLiteral("北京医药有限公司"), QStringLiteral("中心药库"), QStringLiteral("张伟"), {}},
                           QStringLiteral("管理员"), QDateTime(QDate(2026, 12, 12), QTime(9, 0)), &stored, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["peak_mb"] = peakMegabytes();
}
BENCHMARK(workingSession)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
