// Opening the hospital database: the first opening of the file as a version without search indexes left it (the
// program's one-time upgrade with its progress window, beside plain SQLite making the same indexes and rounding
// the same stock), and the opening of a file that needs nothing. The saves of the first session after an upgrade
// are bench_Saves run on the older file (see scripts/bench-table.py).
#include "HospitalData.h"
#include "PlainSqlite.h"
#include "db/TextSearch.h"
#include "ui/UpgradeProgress.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A fresh copy of `source` in a program folder of its own.
QString copyOf(const QString& source, QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("d.mdb"));
    QFile::remove(path);
    if (!QFile::copy(source, path))
        qFatal("cannot copy %s", qPrintable(source));
    return path;
}

void firstOpenOfOlderFile_program(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = copyOf(olderHospitalFile(hospitalDataFile()), dir);
        state.ResumeTiming();
        UpgradeProgress upgrade;
        Database db;
        QString error;
        if (!db.open(path, &error, upgrade.reporter()))
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(firstOpenOfOlderFile_program)->Unit(benchmark::kMillisecond)->Iterations(1);

void firstOpenOfOlderFile_plain(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = copyOf(olderHospitalFile(hospitalDataFile()), dir);
        state.ResumeTiming();
        PlainSqlite p(path);
        p.exec("begin immediate");
        for (const TextSearch::Index& ix : TextSearch::indexes()) {
            QStringList columns, fresh, old;
            for (const QString& c : ix.columns) {
                columns << '"' + c + '"';
                fresh << "new.\"" + c + '"';
                old << "old.\"" + c + '"';
            }
            const QString c = columns.join(", "), n = fresh.join(", "), o = old.join(", ");
            for (const QString& sql :
                 {QStringLiteral("create virtual table %1 using fts5(%2, content='%3', content_rowid='%4',"
                                 " tokenize='trigram')").arg(ix.index, c, ix.table, ix.key),
                  QStringLiteral("create trigger %1_ai after insert on %2 begin insert into %1(rowid, %3)"
                                 " values(new.%5, %4); end").arg(ix.index, ix.table, c, n, ix.key),
                  QStringLiteral("create trigger %1_ad after delete on %2 begin insert into %1(%1, rowid, %3)"
                                 " values('delete', old.%5, %4); end").arg(ix.index, ix.table, c, o, ix.key),
                  QStringLiteral("create trigger %1_au after update of %3 on %2 begin insert into %1(%1, rowid, %3)"
                                 " values('delete', old.%6, %4); insert into %1(rowid, %3) values(new.%6, %5); end")
                      .arg(ix.index, ix.table, c, o, n, ix.key),
                  QStringLiteral("insert into %1(%1) values('rebuild')").arg(ix.index),
                  QStringLiteral("insert into %1(%1) values('optimize')").arg(ix.index)})
                p.exec(sql.toUtf8().constData());
        }
        for (const char* sql : {"update yk_kcsub set 结存 = round(结存, 4) where 结存 <> round(结存, 4)",
                                "update yf_kcsub set 结存 = round(结存, 4) where 结存 <> round(结存, 4)"})
            p.exec(sql);
        p.exec("commit");
    }
}
BENCHMARK(firstOpenOfOlderFile_plain)->Unit(benchmark::kMillisecond)->Iterations(1);

void openUpgradedFile_program(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = copyOf(hospitalDataFile(), dir);
    for (auto _ : state) {
        UpgradeProgress upgrade;
        Database db;
        QString error;
        if (!db.open(path, &error, upgrade.reporter()) || upgrade.wasShown())
            state.SkipWithError("the upgraded file was upgraded again");
    }
}
BENCHMARK(openUpgradedFile_program)->Unit(benchmark::kMillisecond);

void openUpgradedFile_plain(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = copyOf(hospitalDataFile(), dir);
    for (auto _ : state) {
        PlainSqlite p(path);
        // what any opening reads: the file's stamp, and whether it has an operator
        benchmark::DoNotOptimize(p.rows("PRAGMA user_version", {}, 1));
        benchmark::DoNotOptimize(p.rows("select 1 from Public_User limit 1", {}, 1));
    }
}
BENCHMARK(openUpgradedFile_plain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
