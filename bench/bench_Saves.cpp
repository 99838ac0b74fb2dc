// The saves of the stock documents and the next document number on the hospital database: the program's own
// document classes on the upgraded file beside plain SQLite running the same statements, each prepared once, on a
// copy of it without any trigger (no search index, short substrings, document sums, limit counts or stock totals
// kept): what a save costs the program over what the statements alone cost.
#include "HospitalData.h"
#include "PlainSqlite.h"
#include "db/Database.h"
#include "db/StockName.h"
#include "documents/DocumentNumber.h"
#include "documents/NumberText.h"
#include "documents/PriceAdjustment.h"
#include "documents/StockIn.h"
#include "documents/StockOut.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

// Times each stock save twice: once through the program's document classes on the hospital
// database, and once as hand-written statements on plain SQLite's trigger-less copy, so the gap
// between them is what the program itself adds. Each pair shares Now, the store names and the
// WarmUp and Timed settings. Untimed setup (building the lines, picking batches, making the next
// number) runs between PauseTiming and ResumeTiming. The program runs use even rounds and the
// plain runs use odd ones. plainNextNumber and raisePlain redo in SQL what DocumentNumber::next
// and the stock rule do, and every plain benchmark goes through the one connection that plain()
// holds.
const QDateTime Now(QDate(2026, 12, 12), QTime(10, 0));
const QString Warehouse = QStringLiteral("中心药库");
const QString Pharmacy = QStringLiteral("门诊药房");
// Seconds of untimed saves before each save is timed, the program's as plain SQLite's: each connection then reads
// the pages a save touches from its own cache, whichever of the two runs first
constexpr double WarmUp = 1.0;
// Seconds of timed saves: a save writes to the disk, whose pace varies, so each is timed over dozens of rounds
constexpr double Timed = 3.0;

// Opened on the first call and kept for the whole process, so every plain benchmark shares one
// connection to the file without upkeep triggers.
PlainSqlite& plain()
{
    static PlainSqlite p(plainWithoutUpkeepPath());
    return p;
}

// The next number of a document of `headerTable` on plain SQLite's file, as DocumentNumber::next() makes it.
QString plainNextNumber(PlainSqlite& p, const char* headerTable)
{
    // A number is the day part, a hyphen and a running count, for example "20250603-10042".
    const QString day = DocumentNumber::datePart(Now.date());
    // Taking numbers from day+'-' up to but not including day+'.' covers every number of that day,
    // because '.' is the character right after '-'.
    const QByteArray sql = QStringLiteral("select max(单据号) from %1 where 单据号 >= ? and 单据号 < ?")
                               .arg(QLatin1String(headerTable))
                               .toUtf8();
    const QString last = PlainSqlite::text(p.run(sql.constData(), {day + '-', day + '.'}), 0);
    p.reset();
    // mid(9, 5) reads the count after an eight-character day and its hyphen: "20250603-10042"
    // gives 10042 + 1 = "20250603-10043". If the day has no number yet, the day starts at 10001.
    return day + '-' + QString::number(last.isEmpty() ? 10001 : last.mid(9, 5).toInt() + 1);
}

// The stock rule in plain SQL: the batch row of the same lot and prices takes the quantity, or a new row is made
// with the catalogue's codes.
void raisePlain(PlainSqlite& p, StoreSide side, const QString& store, const DocumentLine& l)
{
    // A batch row takes the quantity only if all ten fields match: store, name, unit, the three
    // prices, lot, and both dates. A lot delivered again at another price therefore gets its own
    // row.
    const QByteArray update = QStringLiteral("update %1 set 结存 = 结存 + ? where %2 = ? and 名称 = ? and 单位 = ?"
                                             " and 批发价 = ? and 实进价 = ? and 零售价 = ? and 批号 = ? and 生产期 = ?"
                                             " and 有效期 = ?")
                                  .arg(side.table("kcsub"), side.storeColumn())
                                  .toUtf8();
    // change() gives the number of rows the update touched, so any count above zero means an
    // existing row took the stock.
    if (p.change(update.constData(), {l.quantity, store, l.stockName, l.unit, l.wholesalePrice, l.purchasePrice,
                                      l.retailPrice, l.batch, l.produced, l.expires})
        > 0)
        return;
    // Built only once, as static. When several catalogue rows share a stock name, the one with the
    // lowest id supplies the codes.
    static const QByteArray codesOfDrug = QStringLiteral("select 拼音码, 五笔码, 自编码, 药品编号, 供货商, 药品类别, 条形码"
                                                         " from jb_yp where %1 = ? order by id limit 1")
                                              .arg(StockName::expression())
                                              .toUtf8();
    sqlite3_stmt* d = p.run(codesOfDrug.constData(), {l.stockName});
    QVariantList codes;
    // The seven columns in select order: indices 0–2 are the search codes, 3 is the drug number, 4
    // the supplier, 5 the category and 6 the barcode, as the insert below uses them.
    for (int c = 0; c < 7; ++c)
        codes << PlainSqlite::text(d, c);
    const QByteArray insert = QStringLiteral("insert into %1(%2, 名称, 拼音码, 五笔码, 自编码, 结存, 单位, 批发价, 实进价,"
                                             " 零售价, 批号, 生产期, 有效期, 类型, 药品编号, 供货商, 药品类别, 条形码)"
                                             " values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                  .arg(side.table("kcsub"), side.storeColumn())
                                  .toUtf8();
    p.run(insert.constData(), {store, l.stockName, codes[0], codes[1], codes[2], l.quantity, l.unit, l.wholesalePrice,
                               l.purchasePrice, l.retailPrice, l.batch, l.produced, l.expires, l.type, codes[3],
                               codes[4], codes[5], codes[6]});
}

// Each round adds a fresh 100-line purchase built from hospitalPurchase. Only the save itself is
// timed.
void saveStockIn100Lines_program(benchmark::State& state)
{
    Database& db = hospitalDatabase();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StockInDocument document(StoreSide::warehouse());
        for (const DocumentLine& l : hospitalPurchase(db, round))
            document.add(l);
        // The number is made outside the timed part, so the timing matches the plain run, whose
        // number is also made while paused.
        const QString number = DocumentNumber::next(db, document.headerTable(), Now.date(), nullptr);
        state.ResumeTiming();
        QString stored, error;
        if (!document.save(db, {number, QStringLiteral("北京医药有限公司"), Warehouse, QStringLiteral("张伟"), {}},
                           QStringLiteral("管理员"), Now, &stored, &error))
            state.SkipWithError(qPrintable(error));
        // Steps of two keep this run on even rounds while the plain run uses odd ones.
        round += 2;
    }
}
BENCHMARK(saveStockIn100Lines_program)->Unit(benchmark::kMillisecond)->MinWarmUpTime(WarmUp)->MinTime(Timed);

// Repeats the program's purchase save in order: a number check, one supplier-ledger row per line,
// the document lines, the header, and then the stock rule for each line.
void saveStockIn100Lines_plain(benchmark::State& state)
{
    Database& db = plainHospitalDatabase();
    PlainSqlite& p = plain();
    int round = 1;
    const QString time = Now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QByteArray supplierOfDrug =
        QStringLiteral("select 供货商 from jb_yp where %1 = ? order by id limit 1").arg(StockName::expression()).toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        // The lines are built from the plain file's Database, which holds the same catalogue.
        const QList<DocumentLine> lines = hospitalPurchase(db, round); // the catalogue is the same in both files
        const QString number = plainNextNumber(p, "yk_rk");
        state.ResumeTiming();
        // "begin immediate" takes the write lock at the start, so no statement inside waits for it
        // halfway through.
        p.exec("begin immediate");
        // Repeats the program's check that the number is still unused; the result itself is not
        // read.
        p.run("select 1 from yk_rk where 单据号 = ?", {number});
        for (const DocumentLine& l : lines) {
            sqlite3_stmt* drug = p.run(supplierOfDrug.constData(), {l.stockName});
            // A line whose name matches no drug is booked with an empty supplier.
            const QString supplier = p.hasRow() ? PlainSqlite::text(drug, 0) : QString();
            // 小计 is price times quantity, for example 2.5 × 10 = 25.
            p.run("insert into jb_ghsfk(名称, 实进价, 数量, 小计, 入库时间, 单位, 供货商) values(?, ?, ?, ?, ?, ?, ?)",
                  {l.stockName, l.purchasePrice, l.quantity, l.purchasePrice * l.quantity, time, l.unit, supplier});
        }
        for (const DocumentLine& l : lines)
            p.run("insert into yk_rkyp(单据号, 名称, 数量, 批发价, 实进价, 零售价, 批号, 生产期, 有效期, 类型, 单位, 拼音码,"
                  " 五笔码, 自编码) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {number, l.stockName, l.quantity, l.wholesalePrice, l.purchasePrice, l.retailPrice, l.batch,
                   l.produced, l.expires, l.type, l.unit, l.pinyin, l.wubi, l.ownCode});
        p.run("insert into yk_rk(单据号, 供货单位, 药库, 经办人, 时间, 操作员, 供货单号) values(?, ?, ?, ?, ?, ?, ?)",
              {number, QStringLiteral("北京医药有限公司"), Warehouse, QStringLiteral("张伟"), time,
               QStringLiteral("管理员"), QString("")});
        for (const DocumentLine& l : lines)
            raisePlain(p, StoreSide::warehouse(), Warehouse, l);
        p.exec("commit");
        round += 2;
    }
}
BENCHMARK(saveStockIn100Lines_plain)->Unit(benchmark::kMillisecond)->MinWarmUpTime(WarmUp)->MinTime(Timed);

// 100 warehouse batch rows in stock, a different run of them each round.
const QString BatchesInStock = QStringLiteral("select * from yk_kcsub where 结存 >= 1 and id > ? order by id limit 100");
// The highest batch id less 2000, so each round's window starts at least 2000 ids below the end.
const QString LastBatches = QStringLiteral("select max(id) - 2000 from yk_kcsub");

int batchesFrom(int round, const QVariant& lastBatches)
{
    // Round times 997, wrapped at that bound. For example, round 3 with a bound of 50000 starts
    // after id 2991. qMax keeps the divisor at least 1, so an empty table or a bound at or below
    // zero starts the window at id 0.
    return (round * 997) % qMax(1, lastBatches.toInt());
}

QList<QSqlRecord> batchesInStock(Database& db, int round)
{
    return db.records({BatchesInStock, {batchesFrom(round, db.value({LastBatches, {}}))}});
}

// The same on plain SQLite's file, where its own issues took the stock.
QList<QSqlRecord> batchesInStock(PlainSqlite& p, int round)
{
    // value(0).value(0) gives an invalid QVariant when no row comes back, which batchesFrom turns
    // into a start of 0.
    const QVariant last = p.records(LastBatches.toUtf8().constData()).value(0).value(0);
    return p.records(BatchesInStock.toUtf8().constData(), {batchesFrom(round, last)});
}

void saveIssueToPharmacy100Lines_program(benchmark::State& state)
{
    Database& db = hospitalDatabase();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StockOutDocument document(StoreSide::warehouse());
        // Each batch row becomes an entry of one loose unit, checked against that batch, and the
        // line the check returns goes into the document.
        for (const QSqlRecord& row : batchesInStock(db, round)) {
            StockOutEntry entry;
            entry.searchText = row.value(QStringLiteral("拼音码")).toString();
            entry.looseQuantity = QStringLiteral("1");
            document.add(document.checkEntry(entry, PickedBatch::fromRow(row)).line);
        }
        const QString number = DocumentNumber::next(db, document.headerTable(), Now.date(), nullptr);
        state.ResumeTiming();
        QString stored, error;
        // This save returns a SaveResult, and anything other than Saved marks the benchmark as
        // skipped.
        if (document.save(db, {number, Pharmacy, Warehouse, QStringLiteral("张伟")}, QStringLiteral("管理员"), Now,
                          &stored, &error)
            != StockOutDocument::SaveResult::Saved)
            state.SkipWithError(qPrintable(error));
        round += 2;
    }
}
BENCHMARK(saveIssueToPharmacy100Lines_program)->Unit(benchmark::kMillisecond)->MinWarmUpTime(WarmUp)->MinTime(Timed);

// Repeats the issue save: a number check, a re-read of each batch's stock, the lines, the header,
// and then each unit moved from the warehouse row to the pharmacy's stock.
void saveIssueToPharmacy100Lines_plain(benchmark::State& state)
{
    PlainSqlite& p = plain();
    int round = 1;
    const QString time = Now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (auto _ : state) {
        state.PauseTiming();
        QList<PickedBatch> lines;
        for (const QSqlRecord& row : batchesInStock(p, round))
            lines << PickedBatch::fromRow(row);
        const QString number = plainNextNumber(p, "yk_ck");
        state.ResumeTiming();
        p.exec("begin immediate");
        p.run("select 1 from yk_ck where 单据号 = ?", {number});
        for (const PickedBatch& b : lines) {
            // Inside the transaction, a batch row that has gone or holds less than one unit
            // reports short stock.
            sqlite3_stmt* s = p.run("select 结存 from yk_kcsub where id = ? and 药库 = ?", {b.id, Warehouse});
            if (!p.hasRow() || sqlite3_column_double(s, 0) < 1)
                state.SkipWithError("short stock");
        }
        // 库存ID links each issued line to the warehouse batch row it came from.
        for (const PickedBatch& b : lines)
            p.run("insert into yk_ckyp(单据号, 名称, 数量, 批发价, 实进价, 零售价, 批号, 生产期, 有效期, 类型, 单位, 拼音码,"
                  " 五笔码, 自编码, 库存ID) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {number, b.stockName, 1.0, b.wholesalePrice, b.purchasePrice, b.retailPrice, b.batch, b.produced,
                   b.expires, b.type, b.unit, b.pinyin, b.wubi, b.ownCode, b.id});
        p.run("insert into yk_ck(单据号, 领货单位, 药库, 经办人, 时间, 操作员) values(?, ?, ?, ?, ?, ?)",
              {number, Pharmacy, Warehouse, QStringLiteral("张伟"), time, QStringLiteral("管理员")});
        for (const PickedBatch& b : lines) {
            // Takes the unit from the exact warehouse row by id, then passes a line with the same
            // lot and prices to the stock rule on the pharmacy side.
            p.run("update yk_kcsub set 结存 = 结存 - ? where id = ? and 药库 = ?", {1.0, b.id, Warehouse});
            DocumentLine l;
            l.stockName = b.stockName;
            l.quantity = 1;
            l.unit = b.unit;
            l.wholesalePrice = b.wholesalePrice;
            l.purchasePrice = b.purchasePrice;
            l.retailPrice = b.retailPrice;
            l.batch = b.batch;
            l.produced = b.produced;
            l.expires = b.expires;
            l.type = b.type;
            raisePlain(p, StoreSide::pharmacy(), Pharmacy, l);
        }
        p.exec("commit");
        round += 2;
    }
}
BENCHMARK(saveIssueToPharmacy100Lines_plain)->Unit(benchmark::kMillisecond)->MinWarmUpTime(WarmUp)->MinTime(Timed);

// Repricing one warehouse lot: every row of its name, number and dates, and the log row.
const char* const LotsToReprice = "select * from yk_kcsub where 结存 > 0 order by id desc limit 200";

// Read once per benchmark; the rounds then cycle through these 200 rows.
QList<QSqlRecord> lotsToReprice(Database& db)
{
    return db.records({QString::fromUtf8(LotsToReprice), {}});
}

void priceAdjustment_program(benchmark::State& state)
{
    Database& db = hospitalDatabase();
    PriceAdjustment adjustment(db, StoreSide::warehouse());
    const QList<QSqlRecord> lots = lotsToReprice(db);
    int round = 0;
    for (auto _ : state) {
        const RepricedBatch batch = RepricedBatch::fromRow(lots.at(round % lots.size()), StoreSide::warehouse());
        QString error;
        // The new price cycles from 3 to 7; for example, round 12 gives 3 + 2 = 5.
        if (adjustment.save(batch, QString::number(3 + round % 5), QStringLiteral("管理员"), Now, &error)
            != PriceAdjustment::Outcome::Saved)
            state.SkipWithError(qPrintable(error));
        ++round;
    }
}
BENCHMARK(priceAdjustment_program)->Unit(benchmark::kMillisecond)->MinWarmUpTime(WarmUp)->MinTime(Timed);

void priceAdjustment_plain(benchmark::State& state)
{
    PlainSqlite& p = plain();
    const QList<QSqlRecord> lots = p.records(LotsToReprice);
    const QString time = Now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    int round = 0;
    for (auto _ : state) {
        const RepricedBatch b = RepricedBatch::fromRow(lots.at(round % lots.size()), StoreSide::warehouse());
        const double price = 3 + round % 5;
        p.exec("begin immediate");
        // Matches every row with the lot's name, lot number and both dates, whatever its prices.
        p.change("update yk_kcsub set 零售价 = ? where 名称 = ? and 批号 = ? and 生产期 = ? and 有效期 = ?",
                 {price, b.stockName, b.batch, b.produced, b.expires});
        // 盈亏 is the price change times the stock, for example (5 − 4.2) × 30 = 24.
        p.run("insert into yk_tj(药库, 名称, 结存, 单位, 调前零售价, 调后零售价, 盈亏, 时间, 操作员)"
              " values(?, ?, ?, ?, ?, ?, ?, ?, ?)",
              {b.store, b.stockName, b.stock, b.unit, b.oldPrice, price, (price - b.oldPrice) * b.stock, time,
               QStringLiteral("管理员")});
        p.exec("commit");
        ++round;
    }
}
BENCHMARK(priceAdjustment_plain)->Unit(benchmark::kMillisecond)->MinWarmUpTime(WarmUp)->MinTime(Timed);

void nextDocumentNumber_program(benchmark::State& state)
{
    Database& db = hospitalDatabase();
    // A fixed day, so every round asks for the next number of the same day.
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentNumber::next(db, QStringLiteral("yk_rk"), QDate(2025, 6, 3), nullptr));
}
BENCHMARK(nextDocumentNumber_program)->Unit(benchmark::kMillisecond);

void nextDocumentNumber_plain(benchmark::State& state)
{
    PlainSqlite& p = plain();
    for (auto _ : state) {
        // The same day range as plainNextNumber, with the day part written out.
        sqlite3_stmt* s = p.run("select max(单据号) from yk_rk where 单据号 >= ? and 单据号 < ?",
                                {QStringLiteral("20250603-"), QStringLiteral("20250603.")});
        const QString last = PlainSqlite::text(s, 0);
        // The count after the nine-character prefix, plus one, becomes the next number.
        benchmark::DoNotOptimize(QStringLiteral("20250603-") + QString::number(last.mid(9, 5).toInt() + 1));
        p.reset();
    }
}
BENCHMARK(nextDocumentNumber_plain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
