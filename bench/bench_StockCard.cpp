// The stock card of a busy drug on a database at the scale of a large hospital (see HospitalData.h): the totals
// line and every row of the card over the whole three years, and over one year in the middle, as the window shows
// them. The drug is the warehouse drug whose movements come nearest to 200, made up to 200 where it has fewer.
// Build with `cmake --build build --target bench_StockCard` and run build/bin/bench_StockCard.
#include "HospitalData.h"
#include "views/StockCard.h"

#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {

struct BusyDrug
{
    QString stockName;
    QString store;
    qint64 movements = 0;
};

// Counted once: stock-in and stock-out lines of each drug in each warehouse store.
const BusyDrug& busyDrug()
{
    static const BusyDrug drug = [] {
        Database& db = hospitalDatabase();
        const QList<QSqlRecord> rows = db.records(
            {QStringLiteral("SELECT 名称, 药库, count(*) AS n FROM ("
                            " SELECT l.名称, h.药库 FROM yk_rkyp l JOIN yk_rk h ON h.单据号 = l.单据号"
                            " UNION ALL SELECT l.名称, h.药库 FROM yk_ckyp l JOIN yk_ck h ON h.单据号 = l.单据号) AS moves"
                            " GROUP BY 名称, 药库 ORDER BY abs(count(*) - 200), 名称 LIMIT 1"),
             {}});
        BusyDrug d;
        if (rows.isEmpty())
            return d;
        d = {rows[0].value(0).toString(), rows[0].value(1).toString(), rows[0].value(2).toLongLong()};
        // the busiest drugs stay below 200 movements: the drug's own stock-in lines, booked a second time in
        // their documents, make up the rest
        const Statement count{
            QStringLiteral("SELECT (SELECT count(*) FROM yk_rkyp l JOIN yk_rk h ON h.单据号 = l.单据号"
                           " WHERE l.名称 = ? AND h.药库 = ?) + (SELECT count(*) FROM yk_ckyp l"
                           " JOIN yk_ck h ON h.单据号 = l.单据号 WHERE l.名称 = ? AND h.药库 = ?)"),
            {d.stockName, d.store, d.stockName, d.store}};
        for (qint64 missing = 200 - d.movements; missing > 0; missing = 200 - d.movements) {
            if (!db.exec({QStringLiteral("INSERT INTO yk_rkyp SELECT l.* FROM yk_rkyp l JOIN yk_rk h"
                                         " ON h.单据号 = l.单据号 WHERE l.名称 = ? AND h.药库 = ? LIMIT ?"),
                          {d.stockName, d.store, missing}}))
                break;
            d.movements = db.value(count).toLongLong();
        }
        return d;
    }();
    return drug;
}

void openCard(benchmark::State& state, const Period& period)
{
    Database& db = hospitalDatabase();
    const BusyDrug& drug = busyDrug();
    const StoreSide side = StoreSide::warehouse();
    qint64 rows = 0;
    for (auto _ : state) {
        StockCardTotals totals;
        QString error;
        benchmark::DoNotOptimize(StockCard::readTotals(db, side, drug.store, drug.stockName, period, &totals, &error));
        QSqlQuery q = db.run(StockCard::rows(side, drug.store, drug.stockName, period));
        rows = 0;
        while (q.next())
            ++rows;
    }
    state.counters["movements"] = double(drug.movements);
    state.counters["rows"] = double(rows);
}

void stockCardThreeYears(benchmark::State& state)
{
    openCard(state, {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59))});
}
BENCHMARK(stockCardThreeYears)->Unit(benchmark::kMillisecond);

void stockCardOneYear(benchmark::State& state)
{
    openCard(state, {QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))});
}
BENCHMARK(stockCardOneYear)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
