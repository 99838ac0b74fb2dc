// Opening the limit, batch-detail, expiry and supplier-payment windows on a database at the scale of a large
// hospital (see HospitalData.h): the first screen of the list and the one aggregate of the totals line, through the
// program's statements, each beside a plain formulation that walks every row and does without the indexes made for
// these windows.
// Build with `cmake --build build --target bench_StockViews` and run build/bin/bench_StockViews.
#include "HospitalData.h"
#include "documents/SupplierPayments.h"
#include "views/ExpiryView.h"
#include "views/StockLimits.h"

#include <benchmark/benchmark.h>

namespace {

// The hospital database; its payment ledger holds a row per warehouse stock-in line, the last two months' unpaid.
Database& hospital()
{
    return hospitalDatabase();
}

// Every row of a statement, as a grid that loads everything would read them.
int allRows(Database& db, const Statement& statement)
{
    QSqlQuery q = db.run(statement);
    int rows = 0;
    while (q.next())
        ++rows;
    return rows;
}

// What a window does on opening: the totals aggregate and the first screen of its list.
void openView(benchmark::State& state, const StockQuery& query)
{
    Database& db = hospital();
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.records(query.totals));
        benchmark::DoNotOptimize(gridFirstScreen(db, query.list));
    }
}

void plainView(benchmark::State& state, const Statement& list, const Statement& totals)
{
    hospital();
    Database& db = plainHospitalDatabase();
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.records(totals));
        benchmark::DoNotOptimize(allRows(db, list));
    }
}

// Without the catalogue's stock-name index SQLite runs through the drugs and finds their batches by name.
const QString PlainJoin = QStringLiteral(
    "FROM yk_kcsub a, jb_yp b NOT INDEXED WHERE a.名称 = b.名称||'\\'||b.规格||'\\'||b.产地 AND ");

void shortageView(benchmark::State& state)
{
    openView(state, StockLimits::listing(StoreSide::warehouse(), LimitMode::Shortage));
}
BENCHMARK(shortageView)->Unit(benchmark::kMillisecond);

void shortageViewPlain(benchmark::State& state)
{
    plainView(state, {QStringLiteral("SELECT a.*, b.* ") + PlainJoin + QStringLiteral("a.结存 < b.库存下限"), {}},
              {QStringLiteral("SELECT count(*), sum(a.结存) ") + PlainJoin + QStringLiteral("a.结存 < b.库存下限"), {}});
}
BENCHMARK(shortageViewPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

void overstockView(benchmark::State& state)
{
    openView(state, StockLimits::listing(StoreSide::warehouse(), LimitMode::Overstock));
}
BENCHMARK(overstockView)->Unit(benchmark::kMillisecond);

// A keystroke in the shortage view's quick search shows the first screen of the batches found (three letters go
// through the trigram index, one or two walk the catalogue); the totals line is summed once typing pauses.
void shortageSearch(benchmark::State& state, const char* typed)
{
    Database& db = hospital();
    const StockQuery query = *StockLimits::quickSearch(StoreSide::warehouse(), LimitMode::Shortage, typed);
    for (auto _ : state)
        benchmark::DoNotOptimize(gridFirstScreen(db, query.list));
}
BENCHMARK_CAPTURE(shortageSearch, HAJ, "HAJ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(shortageSearch, ZS, "ZS")->Unit(benchmark::kMillisecond);

void shortageTotalsAfterTyping(benchmark::State& state, const char* typed)
{
    Database& db = hospital();
    const StockQuery query = *StockLimits::quickSearch(StoreSide::warehouse(), LimitMode::Shortage, typed);
    for (auto _ : state)
        benchmark::DoNotOptimize(db.records(query.totals));
}
BENCHMARK_CAPTURE(shortageTotalsAfterTyping, HAJ, "HAJ")->Unit(benchmark::kMillisecond);

void batchDetail(benchmark::State& state)
{
    const QString name = hospital().value({QStringLiteral("SELECT 名称 FROM yk_kcsub WHERE id = 4321"), {}}).toString();
    openView(state, BatchDetail::of(StoreSide::warehouse(), name));
}
BENCHMARK(batchDetail)->Unit(benchmark::kMillisecond);

void batchDetailPlain(benchmark::State& state)
{
    const QString name = hospital().value({QStringLiteral("SELECT 名称 FROM yk_kcsub WHERE id = 4321"), {}}).toString();
    plainView(state, {QStringLiteral("SELECT * FROM yk_kcsub NOT INDEXED WHERE 名称 = ?"), {name}},
              {QStringLiteral("SELECT count(*), sum(结存), sum(批发价*结存), sum(实进价*结存), sum(零售价*结存)"
                              " FROM yk_kcsub NOT INDEXED WHERE 名称 = ?"),
               {name}});
}
BENCHMARK(batchDetailPlain)->Unit(benchmark::kMillisecond);

// Nothing of the warehouse expires within 30 days of this day: the usual case.
void expiryView(benchmark::State& state)
{
    openView(state, ExpiryView::listing(StoreSide::warehouse(), ExpiryView::cutoff(QDate(2026, 12, 12), 30)));
}
BENCHMARK(expiryView)->Unit(benchmark::kMillisecond);

void expiryViewPlain(benchmark::State& state)
{
    const QVariantList cutoff{QStringLiteral("2027-01-12")};
    plainView(state, {QStringLiteral("SELECT * FROM yk_kcsub NOT INDEXED WHERE 有效期 < ?"), cutoff},
              {QStringLiteral("SELECT count(*), sum(结存), sum(结存*批发价), sum(结存*实进价), sum(结存*零售价)"
                              " FROM yk_kcsub NOT INDEXED WHERE 有效期 < ?"),
               cutoff});
}
BENCHMARK(expiryViewPlain)->Unit(benchmark::kMillisecond);

// The supplier payments window opens on the unpaid rows.
void unpaidLedger(benchmark::State& state)
{
    Database& db = hospital();
    const Statement list = SupplierPayments::list(SupplierPayments::View::Unpaid);
    for (auto _ : state) {
        SupplierPayments::ViewTotals totals;
        QString error;
        benchmark::DoNotOptimize(SupplierPayments::readTotals(db, SupplierPayments::View::Unpaid, &totals, &error));
        benchmark::DoNotOptimize(gridFirstScreen(db, list));
    }
}
BENCHMARK(unpaidLedger)->Unit(benchmark::kMillisecond);

void unpaidLedgerPlain(benchmark::State& state)
{
    plainView(state, {QStringLiteral("SELECT * FROM jb_ghsfk NOT INDEXED WHERE 是否付款 = '否'"), {}},
              {QStringLiteral("SELECT sum(数量*实进价) FROM jb_ghsfk NOT INDEXED WHERE 是否付款 = '否'"), {}});
}
BENCHMARK(unpaidLedgerPlain)->Unit(benchmark::kMillisecond);

// The payment query over one month of one supplier's paid rows.
void paymentQuery(benchmark::State& state)
{
    Database& db = hospital();
    const Period month{QDateTime(QDate(2026, 6, 1), QTime(0, 0)), QDateTime(QDate(2026, 6, 30), QTime(23, 59, 59))};
    const auto query = *SupplierPayments::query(QStringLiteral("是"), QStringLiteral("华北医药有限公司"), month);
    for (auto _ : state) {
        QString text, error;
        benchmark::DoNotOptimize(SupplierPayments::readTotalText(db, query, &text, &error));
        benchmark::DoNotOptimize(gridFirstScreen(db, query.list));
    }
}
BENCHMARK(paymentQuery)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
