// Opening the hospital database: the first opening of the file as a version without search indexes left it (the
// program's one-time upgrade with its progress window, beside plain SQLite making the same indexes and rounding
// the same stock), and the opening of a file that needs nothing. The saves of the first session after an upgrade
// are bench_Saves run on the older file (see scripts/bench-table.py).
#include "HospitalData.h"
#include "masterdata/FirstRunContent.h"
#include "PlainSqlite.h"
#include "db/TextSearch.h"
#include "ui/UpgradeProgress.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

// The opening through its progress window, with the longest time the window heard nothing (from the opening's
// start to its first report, between two reports, from the last one to the opening's end): what an operator sees
// as a frozen window. Beside it the longest time the bar stood still (a told share that did not move: the work in
// one long step). And the upgraded file's size against the older file's.
void firstOpenOfOlderFile_program(benchmark::State& state)
{
    QTemporaryDir dir;
    qint64 longestSilenceNs = 0;
    qint64 longestStillNs = 0;
    double sizeRatio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString older = olderHospitalFile(hospitalDataFile());
        const QString path = copyOf(older, dir);
        state.ResumeTiming();
        UpgradeProgress upgrade;
        const Schema::Progress show = upgrade.reporter();
        QElapsedTimer sinceReport;
        sinceReport.start();
        QElapsedTimer sinceMove;
        sinceMove.start();
        int lastDone = -1;
        const auto heard = [&] { longestSilenceNs = qMax(longestSilenceNs, sinceReport.nsecsElapsed()); };
        Database db{firstRunContent()};
        QString error;
        const bool opened = db.open(path, &error, [&](int done, int total) {
            heard();
            if (done != lastDone) {
                longestStillNs = qMax(longestStillNs, sinceMove.nsecsElapsed());
                lastDone = done;
                sinceMove.start();
            }
            show(done, total);
            sinceReport.start();
        });
        heard();
        longestStillNs = qMax(longestStillNs, sinceMove.nsecsElapsed());
        if (!opened)
            state.SkipWithError(qPrintable(error));
        state.PauseTiming();
        db.close();
        sizeRatio = double(QFileInfo(path).size()) / double(QFileInfo(older).size());
        state.ResumeTiming();
    }
    state.counters["longest_silence_ms"] = double(longestSilenceNs) / 1e6;
    state.counters["longest_still_ms"] = double(longestStillNs) / 1e6;
    state.counters["size_ratio"] = sizeRatio;
}
BENCHMARK(firstOpenOfOlderFile_program)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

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
            // a batch table's index holds its stock names' distinct texts, gathered first into a table of them
            QString content = ix.table;
            if (ix.byStockName) {
                content = TextSearch::textsTable(ix);
                QStringList texts, held, values;
                for (const QString& column : ix.columns) {
                    texts << QStringLiteral("coalesce(\"%1\", '')").arg(column);
                    held << QStringLiteral("t.\"%1\" = coalesce(new.\"%1\", '')").arg(column);
                    values << QStringLiteral("coalesce(new.\"%1\", '')").arg(column);
                }
                const QString insertNew = QStringLiteral("when not exists (select 1 from %1 t where t.名称 = new.名称 and %2)"
                                                         " begin insert into %1(%3) values(%4); end")
                                              .arg(content, held.join(" and "), c, values.join(", "));
                for (const QString& sql :
                     {QStringLiteral("create table %1(id integer primary key, %2)").arg(content, c),
                      QStringLiteral("insert into %1(%2) select distinct %3 from %4 order by 名称")
                          .arg(content, c, texts.join(", "), ix.table),
                      QStringLiteral("create index %1_name on %1(名称)").arg(content),
                      QStringLiteral("create trigger %1_ai after insert on %2 %3").arg(content, ix.table, insertNew),
                      QStringLiteral("create trigger %1_au after update of %3 on %2 %4")
                          .arg(content, ix.table, c, insertNew)})
                    p.exec(sql.toUtf8().constData());
            }
            for (const QString& sql :
                 {QStringLiteral("create virtual table %1 using fts5(%2, content='%3', content_rowid='%4',"
                                 " tokenize='trigram')").arg(ix.index, c, content, ix.key),
                  QStringLiteral("create trigger %1_ai after insert on %2 begin insert into %1(rowid, %3)"
                                 " values(new.%5, %4); end").arg(ix.index, content, c, n, ix.key),
                  QStringLiteral("create trigger %1_ad after delete on %2 begin insert into %1(%1, rowid, %3)"
                                 " values('delete', old.%5, %4); end").arg(ix.index, content, c, o, ix.key),
                  QStringLiteral("create trigger %1_au after update of %3 on %2 begin insert into %1(%1, rowid, %3)"
                                 " values('delete', old.%6, %4); insert into %1(rowid, %3) values(new.%6, %5); end")
                      .arg(ix.index, content, c, o, n, ix.key),
                  QStringLiteral("insert into %1(%1) values('rebuild')").arg(ix.index),
                  QStringLiteral("insert into %1(%1) values('optimize')").arg(ix.index)})
                p.exec(sql.toUtf8().constData());
        }
        // the one- and two-character substrings of the documents' and price records' searched columns, kept by
        // triggers that count positions in a table of 0…999 (three of them reach past any text's length)
        p.exec("create table if not exists search_positions(n integer primary key)");
        p.exec("insert or ignore into search_positions with recursive p(n) as (select 0 union all select n + 1 from p"
               " where n < 999) select n from p");
        for (const TextSearch::Index& ix : TextSearch::indexes()) {
            if (!ix.grams)
                continue;
            const auto grams = [&](const QString& texts) {
                QStringList parts;
                for (const int n : {1, 2})
                    parts << QStringLiteral("select lower(substr(v.t, 1 + a.n + 1000 * b.n + 1000000 * c.n, %1)) gram, v.k"
                                            " from (%2) v join search_positions c on c.n <= (length(v.t) - %1) / 1000000"
                                            " join search_positions b on b.n <= (length(v.t) - %1 - 1000000 * c.n) / 1000"
                                            " join search_positions a on a.n <= length(v.t) - %1 - 1000000 * c.n - 1000 * b.n")
                                 .arg(n)
                                 .arg(texts);
                return parts.join(" union all ");
            };
            // the batch tables keep theirs by stock name, never taking one away; they and the catalogue keep the
            // ASCII ones alone
            const QString key = ix.byStockName ? QStringLiteral("名称") : ix.key;
            const QString ascii = ix.byStockName || ix.asciiGrams
                                      ? QStringLiteral(" where length(cast(gram as blob)) = length(gram)")
                                      : QString();
            QStringList all, fresh, old, columns;
            for (const QString& c : ix.columns) {
                all << QStringLiteral("select %1 k, cast(\"%2\" as text) t from %3").arg(key, c, ix.table);
                fresh << QStringLiteral("select new.%1 k, cast(new.\"%2\" as text) t").arg(key, c);
                old << QStringLiteral("select old.%1 k, cast(old.\"%2\" as text) t").arg(key, c);
                columns << '"' + c + '"';
            }
            const QString g = ix.table + "_grams";
            if (ix.byStockName) {
                // from the names' texts, each entering with the first batch that brings it
                QStringList texts;
                for (const QString& c : ix.columns)
                    texts << QStringLiteral("select 名称 k, cast(\"%1\" as text) t from %2").arg(c, TextSearch::textsTable(ix));
                const QString insert = QStringLiteral("insert or ignore into %1 select gram, k from (%2)%3;")
                                           .arg(g, grams(fresh.join(" union all ")), ascii);
                for (const QString& sql :
                     {QStringLiteral("create table %1(gram text not null, 名称 text not null, primary key(gram, 名称))"
                                     " without rowid").arg(g),
                      QStringLiteral("create trigger %1_ai after insert on %2 begin %3 end")
                          .arg(g, TextSearch::textsTable(ix), insert),
                      QStringLiteral("insert or ignore into %1 select gram, k from (%2)%3")
                          .arg(g, grams(texts.join(" union all ")), ascii)})
                    p.exec(sql.toUtf8().constData());
                continue;
            }
            const QString insert = QStringLiteral("insert or ignore into %1 select gram, k from (%2)%3;")
                                       .arg(g, grams(fresh.join(" union all ")), ascii);
            const QString remove = QStringLiteral("delete from %1 where id = old.%2 and gram in (select gram from (%3));")
                                       .arg(g, ix.key, grams(old.join(" union all ")));
            for (const QString& sql :
                 {QStringLiteral("create table %1(gram text not null, id integer not null, primary key(gram, id))"
                                 " without rowid").arg(g),
                  QStringLiteral("create trigger %1_ai after insert on %2 begin %3 end").arg(g, ix.table, insert),
                  QStringLiteral("create trigger %1_ad after delete on %2 begin %3 end").arg(g, ix.table, remove),
                  QStringLiteral("create trigger %1_au after update of %3 on %2 begin %4 %5 end")
                      .arg(g, ix.table, columns.join(", "), remove, insert),
                  QStringLiteral("insert or ignore into %1 select gram, k from (%2)%3")
                      .arg(g, grams(all.join(" union all ")), ascii)})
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
        Database db{firstRunContent()};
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
