// The catalogue import at hospital scale: a 20,000-row spreadsheet into a 20,000-drug catalogue.
#include "HospitalData.h"
#include "masterdata/FirstRunContent.h"
#include "db/Database.h"
#include "masterdata/DrugImport.h"
#include "masterdata/TableFile.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A supplier's list in GBK: every tenth row repeats the catalogue, every fiftieth has a price that is no number.
QByteArray supplierList(int rows)
{
    const QStringList names{"阿莫西林胶囊", "重组人胰岛素注射液", "复方丹参滴丸", "参苓白术散", "维生素B1片",
                            "枸橼酸铋钾胶囊", "小儿咳喘灵颗粒", "盐酸左氧氟沙星氯化钠注射液"};
    QString text = QStringLiteral("药品名称,规格,生产厂家,单位,换算系数,包装单位,批发价,整量批价,零售价,类型,类别,条码,"
                                  "库存上限,库存下限\n");
    for (int i = 1; i <= rows; ++i) {
        const bool known = i % 10 == 0;
        const QString name = known ? QStringLiteral("药品%1").arg(i) : names[i % names.size()] + QString::number(i);
        const QString spec = known ? QStringLiteral("%1mg*%2片").arg(i % 50).arg(i % 30) : QStringLiteral("规格%1").arg(i);
        const QString price = i % 50 == 0 ? QStringLiteral("面议") : QString::number(1.5 + i % 7);
        text += QStringLiteral("%1,%2,厂家%3,盒,10,箱,%4,15,2.5,西药,类别%5,69%6,1000,10\n")
                    .arg(name, spec)
                    .arg(i % 300)
                    .arg(price)
                    .arg(i % 12)
                    .arg(1000000000 + i);
    }
    QStringEncoder gbk("GBK");
    return gbk.encode(text);
}

void importSupplierList(benchmark::State& state)
{
    const QByteArray bytes = supplierList(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        Database db{firstRunContent()};
        QString error;
        // a hospital's catalogue of 20,000 drugs, among them those every tenth row of the list repeats
        const Statement catalogue{
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000)"
            " INSERT INTO jb_yp(名称, 规格, 单位, 药品编号) SELECT '药品'||i, (i%50)||'mg*'||(i%30)||'片', '盒', 10000+i FROM n",
            {}};
        if (!db.open(dir.filePath("d.mdb"), &error) || !db.exec(catalogue, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.ResumeTiming();

        // what the operator waits for: reading the file, the preview's check, then the import
        TableFile file;
        QList<DrugImport::Row> rows;
        DrugImport::Result result;
        DrugImport import(db);
        const QList<int> mapping = DrugImport::autoMap((file.readCsv(bytes, &error), file.header));
        if (!import.check(file, mapping, &rows, &error) || !import.import(file, mapping, &result, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.counters["added"] = result.added;
        state.counters["skipped"] = result.skipped;
    }
}
BENCHMARK(importSupplierList)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
