// The boxes' traceability codes on the hospital database: 45 codes for every warehouse batch row (ten million at
// scale 1.0), most of them gone out, with the few very busy products a hospital has. Reading a scan and a code's
// history through the program's book beside plain SQLite on the same file, and a 100-line purchase bringing 1,000
// codes beside the same purchase without codes.
#include "HospitalData.h"
#include "PlainSqlite.h"
#include "db/Database.h"
#include "documents/StockIn.h"
#include "trace/TraceBook.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

const QDateTime Now(QDate(2026, 12, 12), QTime(10, 0));

// 45 codes per warehouse batch row: 20 digits, a product part of the batch row (one row in ten shares one of 90
// busy products, the rest spread over 9,000), the serial from the row and the box. Each code has its receipt;
// three boxes in four have left, with their issue.
const Statement Codes{
    QStringLiteral("insert into zs_code(追溯码, 类型, 产品码, 名称, 批号, 有效期, 库别, 库存ID, 库房, 状态, 时间)"
                   " with recursive box(i) as (select 0 union all select i + 1 from box where i < 44)"
                   " select printf('8%06d%013d', (abs(k.id * 7919) % 9000) / (case when k.id % 10 = 0 then 100 else 1 end),"
                   " k.id * 45 + box.i), '20位码', printf('8%06d', (abs(k.id * 7919) % 9000)"
                   " / (case when k.id % 10 = 0 then 100 else 1 end)), k.名称, k.批号, k.有效期, '药库', k.id, k.药库,"
                   " case when box.i < 34 then '已出库' else '在库' end, '2025-06-01 10:00:00'"
                   " from yk_kcsub k, box"),
    {}};
const Statement Receipts{QStringLiteral("insert into zs_move(码ID, 单据类型, 单据号, 行号, 库房, 往来单位, 时间, 操作员)"
                                        " select id, '入库', '20250601-10001', 1, 库房, '国药控股', 时间, '管理员'"
                                        " from zs_code"),
                         {}};
const Statement Issues{QStringLiteral("insert into zs_move(码ID, 单据类型, 单据号, 行号, 库房, 往来单位, 时间, 操作员)"
                                      " select id, '出库', '20250701-10001', 1, 库房, '内科', '2025-07-01 09:00:00', '张伟'"
                                      " from zs_code where 状态 = '已出库'"),
                       {}};

Database& hospital()
{
    Database& db = hospitalDatabase(Codes);
    static const bool moved = [&db] {
        for (Database* d : {&db, &plainHospitalDatabase()}) {
            if (d->value({QStringLiteral("select count(*) from zs_move"), {}}).toLongLong() == 0
                && !(d->exec(Receipts) && d->exec(Issues)))
                qFatal("cannot fill the codes' movements");
        }
        return true;
    }();
    Q_UNUSED(moved);
    return db;
}

PlainSqlite& plain()
{
    static PlainSqlite p(hospitalDatabasePath());
    return p;
}

// A code of the file, chosen at random among them all.
QString someCode(Database& db)
{
    static const qint64 rows = db.value({QStringLiteral("select max(id) from zs_code"), {}}).toLongLong();
    const qint64 id = 1 + QRandomGenerator::global()->bounded(qMax<qint64>(1, rows));
    return db.value({QStringLiteral("select 追溯码 from zs_code where id = ?"), {id}}).toString();
}

// Times `look` on a code of the file chosen anew (untimed) before each run.
template <typename Look>
void onRandomCodes(benchmark::State& state, Look look)
{
    Database& db = hospital();
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = someCode(db);
        state.ResumeTiming();
        look(code);
    }
}

void traceScanSearch_program(benchmark::State& state)
{
    Database& db = hospital();
    onRandomCodes(state, [&db](const QString& code) {
        bool ok = false;
        QString error;
        benchmark::DoNotOptimize(TraceBook::find(db, code, &ok, &error));
    });
}
BENCHMARK(traceScanSearch_program)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void traceScanSearch_plain(benchmark::State& state)
{
    PlainSqlite& p = plain();
    // what the program's look-up reads: the box and the number of its last movement
    onRandomCodes(state, [&p](const QString& code) {
        benchmark::DoNotOptimize(p.rows("select c.*, (select m.单据号 from zs_move m where m.码ID = c.id order by m.id desc"
                                        " limit 1) from zs_code c where c.追溯码 = ?",
                                        {code}, 1));
    });
    p.reset();
}
BENCHMARK(traceScanSearch_plain)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A code's history: the code and its movements in order.
void traceHistory_program(benchmark::State& state)
{
    Database& db = hospital();
    onRandomCodes(state, [&db](const QString& code) {
        bool ok = false;
        QString error;
        const std::optional<TraceBook::Box> box = TraceBook::find(db, code, &ok, &error);
        benchmark::DoNotOptimize(
            db.records({QStringLiteral("select * from zs_move where 码ID = ? order by id"), {box ? box->id : 0}}));
    });
}
BENCHMARK(traceHistory_program)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void traceHistory_plain(benchmark::State& state)
{
    PlainSqlite& p = plain();
    // the box, then its movements, as the program reads them
    onRandomCodes(state, [&p](const QString& code) {
        sqlite3_stmt* box = p.run("select c.*, (select m.单据号 from zs_move m where m.码ID = c.id order by m.id desc"
                                  " limit 1) from zs_code c where c.追溯码 = ?",
                                  {code});
        const qint64 id = p.hasRow() ? sqlite3_column_int64(box, 0) : 0;
        benchmark::DoNotOptimize(p.rows("select * from zs_move where 码ID = ? order by id", {id}, 1000));
    });
    p.reset();
}
BENCHMARK(traceHistory_plain)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The purchase of the save benchmarks, ten boxes a line, with their codes when `codes`.
QList<DocumentLine> purchase(Database& db, int round, bool codes)
{
    QList<DocumentLine> lines = hospitalPurchase(db, round, QStringLiteral("TR"));
    for (int line = 0; codes && line < lines.size(); ++line) {
        for (int box = 0; box < 10; ++box) {
            TraceCode::Code c;
            QString error;
            TraceCode::read(QStringLiteral("9%1%2%3").arg(line, 6, 10, QChar('0')).arg(round, 9, 10, QChar('0'))
                                .arg(box, 4, 10, QChar('0')),
                            {}, &c, &error);
            lines[line].traceCodes << c;
        }
    }
    return lines;
}

void savePurchase(benchmark::State& state, bool codes)
{
    Database& db = hospital();
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StockInDocument document(StoreSide::warehouse());
        for (const DocumentLine& l : purchase(db, ++round, codes))
            document.add(l);
        state.ResumeTiming();
        QString number, error;
        if (!document.save(db, {{}, QStringLiteral("国药控股"), QStringLiteral("中心药库"), QStringLiteral("张伟"), {}},
                           QStringLiteral("管理员"), Now, &number, &error))
            state.SkipWithError(qPrintable(error));
    }
}

// A purchase with its 1,000 codes beside the same purchase without them (in the plain column): the codes may cost
// no more than the purchase itself
void savePurchaseWith1000Codes_program(benchmark::State& state)
{
    savePurchase(state, true);
}
BENCHMARK(savePurchaseWith1000Codes_program)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0)->MinTime(3.0);

void savePurchaseWith1000Codes_plain(benchmark::State& state)
{
    savePurchase(state, false);
}
BENCHMARK(savePurchaseWith1000Codes_plain)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
