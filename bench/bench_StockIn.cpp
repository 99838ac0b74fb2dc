// Stock-in and stock status at hospital scale: 20,000 drugs, 200,000 batch rows, a year of document numbers.
#include "db/Database.h"
#include "db/Transaction.h"
#include "documents/DocumentNumber.h"
#include "documents/StockIn.h"
#include "views/StockStatus.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const int Drugs = 20000;
// Batch row i belongs to drug i % Drugs and carries batch number B(i / Drugs), so each of the
// 20,000 drugs gets ten batches, B0 to B9.
const int Batches = 200000;

// One shared file, filled once.
struct Hospital
{
    // Declared before db, so the directory is created first and outlives the database whose file
    // sits inside it.
    QTemporaryDir dir;
    Database db;
    QString error;

    Hospital()
    {
        // If the file cannot be opened, nothing is filled and error keeps the reason.
        if (!db.open(dir.filePath("d.mdb"), &error))
            return;
        // The whole fill runs in one transaction, committed at the end.
        Transaction tx(db);
        for (int i = 0; i < Drugs; ++i)
            db.exec({"insert into jb_yp(名称, 规格, 产地, 拼音码, 单位, 换算系数, 零售价, 供货商, 药品编号)"
                     " values(?, ?, ?, ?, '粒', 10, 1.5, '国药控股', ?)",
                     {QString("药品%1").arg(i), QString("%1mg").arg(i % 50), "华北制药", QString("YP%1").arg(i),
                      QString::number(10001 + i)}});
        for (int i = 0; i < Batches; ++i)
            db.exec({"insert into yk_kcsub(药库, 名称, 拼音码, 结存, 单位, 批发价, 实进价, 零售价, 批号, 生产期, 有效期)"
                     " values('中心药库', ?, ?, 5, '粒', 1, 0.9, 1.5, ?, '2025-01-01', '2027-01-01')",
                     {QString("药品%1\\%2mg\\华北制药").arg(i % Drugs).arg(i % Drugs % 50), QString("YP%1").arg(i % Drugs),
                      QString("B%1").arg(i / Drugs)}});
        const QDate first(2025, 1, 1);
        // 365 days of 30 numbers each give 10,950 stock-in headers; each day's numbers run from
        // 10001 to 10030 after its date part, so the date asked for in nextDocumentNumber already
        // has numbers.
        for (int day = 0; day < 365; ++day)
            for (int n = 0; n < 30; ++n)
                db.exec({"insert into yk_rk(单据号) values(?)",
                         {DocumentNumber::datePart(first.addDays(day)) + '-' + QString::number(10001 + n)}});
        tx.commit(&error);
    }
};

Hospital& hospital()
{
    // Filled on the first call, which each benchmark makes before its timing loop, so the fill is
    // never timed.
    static Hospital h;
    return h;
}

void nextDocumentNumber(benchmark::State& state)
{
    Hospital& h = hospital();
    QString error;
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentNumber::next(h.db, "yk_rk", QDate(2025, 6, 30), &error));
}
BENCHMARK(nextDocumentNumber)->Unit(benchmark::kMicrosecond);

// A 100-line document: ledger, lines, header and the stock rule, half of the lines raising existing batches.
void save100Lines(benchmark::State& state)
{
    Hospital& h = hospital();
    int run = 0;
    for (auto _ : state) {
        StockInDocument document(StoreSide::warehouse());
        for (int i = 0; i < 100; ++i) {
            DocumentLine line;
            const int drug = (run * 100 + i * 197) % Drugs;
            line.stockName = QString("药品%1\\%2mg\\华北制药").arg(drug).arg(drug % 50);
            line.quantity = 10;
            line.wholesalePrice = 1;
            line.purchasePrice = 0.9;
            line.retailPrice = 1.5;
            // Every drug already holds batch B1 from the fill, so odd lines raise an existing row;
            // even lines bring batch NEW.
            line.batch = i % 2 ? "B1" : "NEW";
            line.produced = "2025-01-01";
            line.expires = "2027-01-01";
            line.unit = "粒";
            document.add(line);
        }
        QString number, error;
        // run grows with each iteration, so each save gets a new document number, starting at
        // 20260101-10001.
        if (!document.save(h.db, {QString("20260101-%1").arg(10001 + run++), "国药控股", "中心药库", "张三", ""},
                           "管理员", QDateTime(QDate(2026, 1, 1), QTime(8, 0)), &number, &error))
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(save100Lines)->Unit(benchmark::kMillisecond);

// The stock status opens with its first screen and the totals line.
void openStockStatus(benchmark::State& state)
{
    Hospital& h = hospital();
    const StockQuery query = StockStatus::opening(StoreSide::warehouse());
    for (auto _ : state) {
        QSqlQuery first = h.db.run(query.list);
        // Reads at most 40 rows, the first screen.
        for (int i = 0; i < 40 && first.next(); ++i)
            benchmark::DoNotOptimize(first.value(0));
        StockTotals totals;
        QString error;
        StockStatus::readTotals(h.db, query.totals, &totals, &error);
        benchmark::DoNotOptimize(totals.count);
    }
}
BENCHMARK(openStockStatus)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object exists before any benchmark opens the database and lasts until all
    // have run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
