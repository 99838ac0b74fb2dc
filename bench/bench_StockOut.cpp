// Stock-out and price adjustment on a database at the scale of a large hospital (see HospitalData.h).
// Build with `cmake --build build --target bench_StockOut` and run build/bin/bench_StockOut.
#include "HospitalData.h"
#include "documents/DocumentNumber.h"
#include "documents/PriceAdjustment.h"
#include "documents/StockOut.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One database for every benchmark, with enough stock for every round of issues.
Database& hospital()
{
    return hospitalDatabase({QStringLiteral("UPDATE yk_kcsub SET 结存 = 1000000"), {}});
}

// Issuing 100 batch rows from the warehouse to a pharmacy: lines, header, the re-check and decrease of each row
// and the pharmacy stock rule per line.
void saveIssueToPharmacy100Lines(benchmark::State& state)
{
    Database& db = hospital();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StockOutDocument document(StoreSide::warehouse());
        const QList<QSqlRecord> rows = db.records(
            {QStringLiteral("SELECT * FROM yk_kcsub WHERE id > ? ORDER BY id LIMIT 100"), {(round * 997) % 290000}});
        for (const QSqlRecord& row : rows) {
            StockOutEntry entry;
            entry.searchText = row.value(QStringLiteral("名称")).toString();
            entry.looseQuantity = QStringLiteral("2");
            const EntryResult r = document.checkEntry(entry, PickedBatch::fromRow(row));
            document.add(r.line);
        }
        state.ResumeTiming();
        const QDateTime now(QDate(2026, 12, 12), QTime(10, 0));
        QString number, error;
        const QString next = DocumentNumber::next(db, QStringLiteral("yk_ck"), now.date(), &error);
        if (document.save(db, {next, QStringLiteral("门诊药房"), QStringLiteral("中心药库"), QStringLiteral("张三")},
                          QStringLiteral("管理员"), now, &number, &error)
            != StockOutDocument::SaveResult::Saved)
            state.SkipWithError(qPrintable(error));
        ++round;
    }
}
BENCHMARK(saveIssueToPharmacy100Lines)->Unit(benchmark::kMillisecond);

// The batch search of a stock-out entry: the first screen of matches in the warehouse.
void batchSearchFirstScreen(benchmark::State& state)
{
    Database& db = hospital();
    const Statement search = StockOutDocument(StoreSide::warehouse())
                                 .batchSearch(QStringLiteral("中心药库"), QStringLiteral("YP1234"));
    for (auto _ : state)
        benchmark::DoNotOptimize(firstScreen(db, search));
}
BENCHMARK(batchSearchFirstScreen)->Unit(benchmark::kMillisecond);

// Repricing one batch (every row of its name, number and dates) with its log row, and the log's totals line.
void priceAdjustment(benchmark::State& state)
{
    Database& db = hospital();
    PriceAdjustment adjustment(db, StoreSide::warehouse());
    const RepricedBatch batch = RepricedBatch::fromRow(
        db.records({QStringLiteral("SELECT * FROM yk_kcsub WHERE id = 4321"), {}}).first(), StoreSide::warehouse());
    int round = 0;
    for (auto _ : state) {
        QString error;
        if (adjustment.save(batch, QString::number(3 + round % 5), QStringLiteral("管理员"),
                            QDateTime::currentDateTime(), &error)
            != PriceAdjustment::Outcome::Saved)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(adjustment.totalsLine(&error));
        ++round;
    }
}
BENCHMARK(priceAdjustment)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
