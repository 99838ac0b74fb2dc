// Keystroke searches and the stock status window's opening on the hospital database: the statements of the
// program's logic classes loaded into the grid the windows use (and the totals line where the window shows one),
// beside plain SQLite reading the first screen (as many rows as the grid reads at once) of the same statements on
// the same file.
#include "HospitalData.h"
#include "PlainSqlite.h"
#include "documents/PriceAdjustment.h"
#include "documents/StockIn.h"
#include "documents/StockOut.h"
#include "ui/RecordGrid.h"
#include "views/StockStatus.h"

#include <benchmark/benchmark.h>
#include <functional>

namespace {

PlainSqlite& plain()
{
    static PlainSqlite p(hospitalDatabasePath());
    return p;
}

// What a window runs for one keystroke or opening: the list and, for the stock windows, its totals (either may be
// left out).
struct Search
{
    Statement list;
    Statement totals;
};

void program(benchmark::State& state, const std::function<Search()>& make)
{
    Database& db = hospitalDatabase();
    RecordGrid grid;
    for (auto _ : state) {
        const Search s = make(); // the window builds the statement from the typed text at each keystroke
        QString error;
        if (!s.list.isEmpty() && !grid.load(db, s.list, &error))
            state.SkipWithError(qPrintable(error));
        if (!s.totals.isEmpty()) {
            StockTotals totals;
            if (!StockStatus::readTotals(db, s.totals, &totals, &error))
                state.SkipWithError(qPrintable(error));
            benchmark::DoNotOptimize(StockStatus::totalsText(totals));
        }
        benchmark::DoNotOptimize(grid.rowCount());
    }
}

void plainSqlite(benchmark::State& state, const std::function<Search()>& make)
{
    hospitalDatabase();
    const Search s = make();
    const QByteArray list = s.list.sql.toUtf8(), totals = s.totals.sql.toUtf8();
    PlainSqlite& p = plain();
    for (auto _ : state) {
        if (!list.isEmpty())
            benchmark::DoNotOptimize(p.rows(list.constData(), s.list.values, RecordModel::FirstRows));
        if (!totals.isEmpty())
            benchmark::DoNotOptimize(p.rows(totals.constData(), s.totals.values, 1));
    }
}

void add(const QString& action, const std::function<Search()>& make)
{
    benchmark::RegisterBenchmark((action + "_program").toUtf8().constData(), program, make)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((action + "_plain").toUtf8().constData(), plainSqlite, make)
        ->Unit(benchmark::kMillisecond);
}

Search fromStock(const std::optional<StockQuery>& q)
{
    return q ? Search{q->list, q->totals} : Search{};
}

void registerAll()
{
    // the codes an operator types for 头孢… (头孢克肟, 头孢克洛): one, two and three letters
    for (const QString text : {QStringLiteral("T"), QStringLiteral("TB"), QStringLiteral("TBK"), QStringLiteral("VV")}) {
        const QString typed = QStringLiteral(" '%1'").arg(text);
        add("drug search" + typed, [text] { return Search{StockInDocument::drugSearch(text), {}}; });
        add("warehouse batch search" + typed, [text] {
            return Search{StockOutDocument(StoreSide::warehouse()).batchSearch(QStringLiteral("中心药库"), text), {}};
        });
        add("pharmacy batch search" + typed, [text] {
            return Search{StockOutDocument(StoreSide::pharmacy()).batchSearch(QStringLiteral("门诊药房"), text), {}};
        });
        // a keystroke shows the rows; the window sums them for its totals line once typing pauses
        add("stock status quick search" + typed,
            [text] { return Search{fromStock(StockStatus::quickSearch(hospitalDatabase(), StoreSide::warehouse(), text)).list, {}}; });
        add("stock status totals after typing" + typed,
            [text] { return Search{{}, fromStock(StockStatus::quickSearch(hospitalDatabase(), StoreSide::warehouse(), text)).totals}; });
        add("repricing search" + typed, [text] {
            return Search{PriceAdjustment(hospitalDatabase(), StoreSide::warehouse()).search(text), {}};
        });
    }
    add("warehouse stock status opening", [] { return fromStock(StockStatus::opening(StoreSide::warehouse())); });
    add("pharmacy stock status opening", [] { return fromStock(StockStatus::opening(StoreSide::pharmacy())); });
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    return runBenchmarks(argc, argv);
}
