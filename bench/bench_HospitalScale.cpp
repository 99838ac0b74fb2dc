// Stock documents and stock views on a database at the scale of a large hospital (see HospitalData.h).
// Build with `cmake --build build --target bench_HospitalScale` and run build/bin/bench_HospitalScale.
#include "HospitalData.h"
#include "documents/DocumentNumber.h"
#include "documents/StockIn.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One database for every benchmark: making it takes most of a minute.
Database& hospital()
{
    return hospitalDatabase();
}

DocumentLine line(int i)
{
    DocumentLine l;
    l.stockName = QStringLiteral("药品%1\\%2mg*%3片\\厂家%4").arg(i).arg(i % 50).arg(i % 30).arg(i % 300);
    l.quantity = 10;
    l.wholesalePrice = l.purchasePrice = 1.5 + i % 7;
    l.retailPrice = 2.5 + i % 9;
    l.batch = QStringLiteral("B%1").arg(i);
    l.produced = QStringLiteral("2026-01-01");
    l.expires = QStringLiteral("2028-01-01");
    l.type = QStringLiteral("西药");
    l.unit = QStringLiteral("盒");
    return l;
}

// Saving a warehouse purchase of 100 lines: ledger, lines, header and the stock rule's look-ups per line.
void saveStockIn100Lines(benchmark::State& state)
{
    Database& db = hospital();
    int round = 0;
    for (auto _ : state) {
        StockInDocument document(StoreSide::warehouse());
        for (int i = 1; i <= 100; ++i)
            document.add(line(1 + (round * 100 + i) % 20000));
        const QDateTime now(QDate(2026, 12, 12), QTime(10, 0));
        QString number, error;
        const QString next = DocumentNumber::next(db, QStringLiteral("yk_rk"), now.date(), &error);
        if (!document.save(db, {next, QStringLiteral("供货商1"), QStringLiteral("中心药库"), QStringLiteral("张三"), {}},
                           QStringLiteral("管理员"), now, &number, &error))
            state.SkipWithError(qPrintable(error));
        ++round;
    }
}
BENCHMARK(saveStockIn100Lines)->Unit(benchmark::kMillisecond);

void nextDocumentNumber(benchmark::State& state)
{
    Database& db = hospital();
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(DocumentNumber::next(db, QStringLiteral("yk_rk"), QDate(2021, 6, 1), &error));
    }
}
BENCHMARK(nextDocumentNumber)->Unit(benchmark::kMicrosecond);

// The drug search of a stock-in entry: the first screen of matches.
void drugSearchFirstScreen(benchmark::State& state)
{
    Database& db = hospital();
    const Statement search = StockInDocument::drugSearch(QStringLiteral("YP1234"));
    for (auto _ : state)
        benchmark::DoNotOptimize(firstScreen(db, search));
}
BENCHMARK(drugSearchFirstScreen)->Unit(benchmark::kMillisecond);

// The totals line of the warehouse stock status: one aggregate over the batch rows in stock.
void stockTotals(benchmark::State& state)
{
    Database& db = hospital();
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.value({QStringLiteral("SELECT count(*), sum(结存*零售价) FROM yk_kcsub WHERE 结存<>0"), {}}));
    }
}
BENCHMARK(stockTotals)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
