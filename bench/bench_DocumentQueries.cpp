// Document queries on a database at the scale of a large hospital (see HospitalData.h): opening a query window
// and typing into its quick search, each beside a plain-SQLite formulation of the same result.
// Build with `cmake --build build --target bench_DocumentQueries` and run build/bin/bench_DocumentQueries.
#include "HospitalData.h"
#include "queries/DocumentQuery.h"

#include <benchmark/benchmark.h>

namespace {

const DocumentKind WarehouseIn{StoreSide::warehouse(), DocumentKind::In};
const DocumentKind WarehouseOut{StoreSide::warehouse(), DocumentKind::Out};
const DocumentKind PharmacyOut{StoreSide::pharmacy(), DocumentKind::Out};

// The hospital database: three years of purchases, issues to the pharmacies and the pharmacies' stock-outs, each
// stock-out line naming the batch row it lowered.
Database& hospital()
{
    return hospitalDatabase();
}


// The first screen of the grid.
void list(Database& db, const DocumentList& documents)
{
    benchmark::DoNotOptimize(gridFirstScreen(db, documents.list));
}

// The one totals statement.
void totals(benchmark::State& state, Database& db, const DocumentList& documents)
{
    DocumentTotals sums;
    QString error;
    if (!DocumentQuery::readTotals(db, documents.totals, &sums, &error))
        state.SkipWithError(qPrintable(error));
    benchmark::DoNotOptimize(sums);
}

// What the window does to show a list on opening or after an advanced query: the list and its totals.
void show(benchmark::State& state, Database& db, const DocumentList& documents)
{
    list(db, documents);
    totals(state, db, documents);
}

// The same result written by hand: the headers' first screen, and the sums of their lines.
void listPlain(Database& db, const QString& headers, const QString& where, const QVariantList& values)
{
    benchmark::DoNotOptimize(firstScreen(db, {headers + where, values}));
}

void totalsPlain(Database& db, const QString& where, const QVariantList& values)
{
    benchmark::DoNotOptimize(
        db.records({QStringLiteral("SELECT count(*), sum(q), sum(w), sum(p), sum(r) FROM (SELECT sum(l.数量) q,"
                                   " sum(l.批发价*l.数量) w, sum(l.实进价*l.数量) p, sum(l.零售价*l.数量) r"
                                   " FROM yk_rk h JOIN yk_rkyp l ON l.单据号 = h.单据号%1 GROUP BY h.单据号)")
                        .arg(where),
                    values}));
}

void showPlain(Database& db, const QString& headers, const QString& condition, const QVariantList& values)
{
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    listPlain(db, headers, where, values);
    totalsPlain(db, where, values);
}

void stockInQueryOpening_program(benchmark::State& state)
{
    Database& db = hospital();
    for (auto _ : state)
        show(state, db, DocumentQuery::opening(WarehouseIn));
}
BENCHMARK(stockInQueryOpening_program)->Unit(benchmark::kMillisecond);

void stockInQueryOpening_plain(benchmark::State& state)
{
    hospital();
    Database& db = plainHospitalDatabase();
    for (auto _ : state)
        showPlain(db, QStringLiteral("SELECT * FROM yk_rk"), {}, {});
}
BENCHMARK(stockInQueryOpening_plain)->Unit(benchmark::kMillisecond);

// Typing the name of a supplier into the quick search, a letter at a time: each keystroke lists again (one
// keystroke per iteration, in turn); the totals line is summed once typing pauses.
const QStringList& keystrokes()
{
    static const QStringList typed = [] {
        const QString supplier =
            hospital().value({QStringLiteral("SELECT 供货单位 FROM yk_rk ORDER BY rowid LIMIT 1"), {}}).toString();
        QStringList prefixes;
        for (int letters = 1; letters <= qMin(5, int(supplier.size())); ++letters)
            prefixes << supplier.left(letters);
        return prefixes;
    }();
    return typed;
}

const QString SearchCondition = QStringLiteral(" WHERE h.单据号 LIKE ? OR h.供货单位 LIKE ? OR h.药库 LIKE ?"
                                               " OR h.经办人 LIKE ? OR h.操作员 LIKE ? OR h.供货单号 LIKE ?");

QVariantList searchValues(const QString& text)
{
    return QVariantList(6, QVariant('%' + text + '%'));
}

void stockInQuickSearchTyping_program(benchmark::State& state)
{
    Database& db = hospital();
    qsizetype typed = 0;
    for (auto _ : state)
        list(db, DocumentQuery::quickSearch(WarehouseIn, keystrokes()[typed++ % keystrokes().size()]));
}
BENCHMARK(stockInQuickSearchTyping_program)->Unit(benchmark::kMillisecond);

void stockInQuickSearchTyping_plain(benchmark::State& state)
{
    hospital();
    Database& db = plainHospitalDatabase();
    qsizetype typed = 0;
    for (auto _ : state)
        listPlain(db, QStringLiteral("SELECT * FROM yk_rk h"), SearchCondition,
                  searchValues(keystrokes()[typed++ % keystrokes().size()]));
}
BENCHMARK(stockInQuickSearchTyping_plain)->Unit(benchmark::kMillisecond);

void stockInTotalsAfterTyping_program(benchmark::State& state)
{
    Database& db = hospital();
    for (auto _ : state)
        totals(state, db, DocumentQuery::quickSearch(WarehouseIn, keystrokes().last()));
}
BENCHMARK(stockInTotalsAfterTyping_program)->Unit(benchmark::kMillisecond);

void stockInTotalsAfterTyping_plain(benchmark::State& state)
{
    hospital();
    Database& db = plainHospitalDatabase();
    for (auto _ : state)
        totalsPlain(db, SearchCondition, searchValues(keystrokes().last()));
}
BENCHMARK(stockInTotalsAfterTyping_plain)->Unit(benchmark::kMillisecond);

// A search that finds one document among all by its number.
void stockInQuickSearchOneDocument(benchmark::State& state)
{
    Database& db = hospital();
    const QString number =
        db.value({QStringLiteral("SELECT 单据号 FROM yk_rk ORDER BY rowid LIMIT 1 OFFSET 10000"), {}}).toString();
    for (auto _ : state)
        list(db, DocumentQuery::quickSearch(WarehouseIn, number));
}
BENCHMARK(stockInQuickSearchOneDocument)->Unit(benchmark::kMillisecond);

// Two letters that no document holds: too short for a trigram, found through the headers' short substrings.
void stockInQuickSearchTwoLettersFindingNothing(benchmark::State& state)
{
    Database& db = hospital();
    for (auto _ : state)
        list(db, DocumentQuery::quickSearch(WarehouseIn, QStringLiteral("无此")));
}
BENCHMARK(stockInQuickSearchTwoLettersFindingNothing)->Unit(benchmark::kMillisecond);

// Keystrokes into the quick search of the pharmacy's stock-out query, the largest: one or two letters that no
// document holds (found through the headers' short substrings), and two or three that every document holds (the
// operator's name), whose first screen is read without reading every document that holds them.
void pharmacyStockOutQuickSearch(benchmark::State& state, const char* text)
{
    Database& db = hospital();
    for (auto _ : state)
        list(db, DocumentQuery::quickSearch(PharmacyOut, QString::fromUtf8(text)));
}
BENCHMARK_CAPTURE(pharmacyStockOutQuickSearch, oneLetterFindingNothing, "无")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pharmacyStockOutQuickSearch, twoLettersFindingNothing, "无此")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pharmacyStockOutQuickSearch, twoLettersInEveryDocument, "管理")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pharmacyStockOutQuickSearch, threeLettersInEveryDocument, "管理员")->Unit(benchmark::kMillisecond);

// The stock-out query opens newest first.
void stockOutQueryOpening_program(benchmark::State& state)
{
    Database& db = hospital();
    for (auto _ : state)
        show(state, db, DocumentQuery::opening(WarehouseOut));
}
BENCHMARK(stockOutQueryOpening_program)->Unit(benchmark::kMillisecond);

void stockOutQueryOpening_plain(benchmark::State& state)
{
    hospital();
    Database& db = plainHospitalDatabase();
    for (auto _ : state) {
        benchmark::DoNotOptimize(firstScreen(db, {QStringLiteral("SELECT * FROM yk_ck ORDER BY 时间 DESC"), {}}));
        benchmark::DoNotOptimize(db.records(
            {QStringLiteral("SELECT count(DISTINCT l.单据号), sum(l.数量), sum(l.批发价*l.数量), sum(l.实进价*l.数量),"
                            " sum(l.零售价*l.数量) FROM yk_ckyp l WHERE EXISTS (SELECT 1 FROM yk_ck h WHERE h.单据号 = l.单据号)"),
             {}}));
    }
}
BENCHMARK(stockOutQueryOpening_plain)->Unit(benchmark::kMillisecond);

// The detail of one stock-out document: its lines with their batch rows' stock, and its totals.
void stockOutDetail(benchmark::State& state)
{
    Database& db = hospital();
    const QString number = db.value({QStringLiteral("SELECT 单据号 FROM yk_ck ORDER BY 时间 DESC LIMIT 1"), {}}).toString();
    for (auto _ : state)
        show(state, db, DocumentQuery::detail(WarehouseOut, number));
}
BENCHMARK(stockOutDetail)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
