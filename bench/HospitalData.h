#pragma once

// A database at the scale of a large hospital, made inside SQLite so it takes seconds: 20,000 drugs,
// 500,000 batch rows (warehouse and pharmacy), 100,000 stock-in documents with 2,000,000 lines.

#include "db/Database.h"
#include "db/Transaction.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

struct HospitalScale
{
    int drugs = 20000;
    int warehouseBatches = 300000;
    int pharmacyBatches = 200000;
    int documents = 100000;
    int linesPerDocument = 20;
};

inline bool fillHospitalDatabase(Database& db, const HospitalScale& scale, QString* error)
{
    Transaction tx(db, error);
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) ");
    const QList<Statement> steps{
        {numbers + "INSERT INTO jb_yp(名称, 拼音码, 五笔码, 自编码, 单位, 换算系数, 整量单位, 规格, 批发价, 整量批价, 零售价,"
                   " 库存上限, 库存下限, 产地, 类型, 供货商, 药品编号, 药品类别, 条形码)"
                   " SELECT '药品'||i, 'YP'||i, 'AK'||i, 'Z'||i, '盒', 10, '箱', (i%50)||'mg*'||(i%30)||'片', 1.5+i%7,"
                   " 15+i%70, 2.5+i%9, 1000, 10, '厂家'||(i%300), '西药', '供货商'||(i%80), 10000+i, '类别'||(i%12),"
                   " 6900000000000+i FROM n",
         {scale.drugs}},
        {numbers + "INSERT INTO yk_kcsub(药库, 名称, 拼音码, 五笔码, 自编码, 结存, 单位, 批发价, 实进价, 零售价, 批号, 生产期, 有效期,"
                   " 类型, 药品编号, 供货商, 药品类别, 条形码)"
                   " SELECT '中心药库', y.名称||'\\'||y.规格||'\\'||y.产地, y.拼音码, y.五笔码, y.自编码, i%40, y.单位, y.批发价,"
                   " y.批发价, y.零售价, 'P'||i, '2025-01-01', '2027-06-30', y.类型, y.药品编号, y.供货商, y.药品类别, y.条形码"
                   " FROM n JOIN jb_yp y ON y.id = 1 + i % ?",
         {scale.warehouseBatches, scale.drugs}},
        {numbers + "INSERT INTO yf_kcsub(药房, 名称, 拼音码, 五笔码, 自编码, 结存, 单位, 批发价, 实进价, 零售价, 批号, 生产期, 有效期,"
                   " 类型, 药品编号, 供货商, 药品类别, 条形码)"
                   " SELECT '门诊药房', y.名称||'\\'||y.规格||'\\'||y.产地, y.拼音码, y.五笔码, y.自编码, i%25, y.单位, y.批发价,"
                   " y.批发价, y.零售价, 'F'||i, '2025-01-01', '2027-06-30', y.类型, y.药品编号, y.供货商, y.药品类别, y.条形码"
                   " FROM n JOIN jb_yp y ON y.id = 1 + i % ?",
         {scale.pharmacyBatches, scale.drugs}},
        {numbers + "INSERT INTO yk_rk(单据号, 供货单位, 药库, 经办人, 时间, 操作员, 供货单号)"
                   " SELECT strftime('%Y%m%d', date('2020-01-01', '+'||(i/500)||' days'))||'-'||(10001+i%500), '供货商'||(i%80),"
                   " '中心药库', '张三', date('2020-01-01', '+'||(i/500)||' days')||' 09:00:00', '管理员', 'D'||i FROM n",
         {scale.documents}},
        {numbers + "INSERT INTO yk_rkyp(单据号, 名称, 数量, 批发价, 实进价, 零售价, 批号, 生产期, 有效期, 类型, 单位, 拼音码, 五笔码, 自编码)"
                   " SELECT r.单据号, '药品'||(1+i%?)||'\\规格\\厂家', 10, 1.5, 1.5, 2.5, 'P'||i, '2025-01-01', '2027-06-30', '西药',"
                   " '盒', 'YP', 'AK', 'Z' FROM n JOIN yk_rk r ON r.rowid = 1 + i % ?",
         {scale.documents * scale.linesPerDocument, scale.drugs, scale.documents}},
    };
    for (const Statement& s : steps) {
        if (!db.exec(s, error))
            return false;
    }
    return tx.commit(error) && db.exec({QStringLiteral("ANALYZE"), {}}, error);
}

// The one hospital database of a benchmark program, made at its first use; `prepare` runs once after the fill.
inline Database& hospitalDatabase(const Statement& prepare = {})
{
    static QTemporaryDir dir;
    // never destroyed: its destructor would reach Qt's connection registry after that is gone at exit; it is
    // closed while the application still stands, and the folder is removed with its file
    static Database& db = *new Database;
    static const bool made = [&prepare] {
        QString error;
        if (!db.open(dir.filePath("d.mdb"), &error) || !fillHospitalDatabase(db, HospitalScale(), &error)
            || (!prepare.isEmpty() && !db.exec(prepare, &error)))
            qFatal("cannot make the hospital database: %s", qPrintable(error));
        qAddPostRoutine([] { db.close(); });
        return true;
    }();
    Q_UNUSED(made);
    return db;
}

// Runs a search and reads the first screen of its rows, as a grid shows them.
inline int firstScreen(Database& db, const Statement& search)
{
    QSqlQuery q = db.run(search);
    int rows = 0;
    while (rows < 40 && q.next())
        ++rows;
    return rows;
}

// The main() of every benchmark program: the Qt application the database needs, then the benchmarks.
inline int runBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
