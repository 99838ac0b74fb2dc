// Input codes and the next drug number at hospital scale (a 20,000-drug catalogue).
#include "HospitalData.h"
#include "masterdata/FirstRunContent.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "masterdata/DrugNumbering.h"
#include "masterdata/InputCode.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QStringList Names{"阿莫西林胶囊", "重组人胰岛素注射液", "复方丹参滴丸", "参苓白术散", "维生素B1片",
                        "枸橼酸铋钾胶囊", "小儿咳喘灵颗粒", "盐酸左氧氟沙星氯化钠注射液"};

void codesOfOneName(benchmark::State& state)
{
    qsizetype i = 0;
    for (auto _ : state) {
        const InputCodes codes = inputCodesOf(Names[i++ % Names.size()]);
        benchmark::DoNotOptimize(codes.pinyin.size() + codes.wubi.size());
    }
}
BENCHMARK(codesOfOneName);

// The drug editor asks for the next number each time it starts a new drug.
void nextDrugNumber(benchmark::State& state)
{
    QTemporaryDir dir;
    Database db{firstRunContent()};
    QString error;
    if (!db.open(dir.filePath("d.mdb"), &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    {
        Transaction tx(db);
        for (int i = 0; i < state.range(0); ++i)
            db.exec({"INSERT INTO jb_yp(名称, 药品编号) VALUES(?, ?)", {QString("药品%1").arg(i), QString::number(10001 + i)}});
        tx.commit();
    }
    DrugNumbering numbering(db);
    for (auto _ : state)
        benchmark::DoNotOptimize(numbering.next());
}
BENCHMARK(nextDrugNumber)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
