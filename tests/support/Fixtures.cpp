/*
 * Builds test data straight through SQL instead of through documents: drugs, stock batches and
 * purchase lines with fixed defaults, row counts, triggers that refuse writes, and files shaped
 * like ones made before search indexes, document sums and limit counts. Each helper works on an
 * open Database, and its SQL differs between the server and the file as the dialect says. A
 * failing setup step ends the process through qFatal or fails the running test through QVERIFY.
 */
#include "support/Fixtures.h"
#include "masterdata/FirstRunContent.h"

#include "db/Database.h"
#include "db/DocumentSums.h"
#include "db/LimitCounts.h"
#include "db/TextSearch.h"

#include <QtTest>

#include <QSqlQuery>

namespace Fixtures {

// Its prices, batch and dates are the same values addStock() puts in a batch; batchId is passed
// through unchanged.
DocumentLine purchaseLine(const QString& stockName, double quantity, qint64 batchId)
{
    DocumentLine line;
    line.stockName = stockName;
    line.quantity = quantity;
    line.wholesalePrice = 0.5;
    line.purchasePrice = 0.45;
    line.retailPrice = 0.8;
    line.batch = QStringLiteral("B001");
    line.produced = QStringLiteral("2025-01-01");
    line.expires = QStringLiteral("2097-01-01");
    line.type = QStringLiteral("西药");
    line.unit = QStringLiteral("粒");
    line.batchId = batchId;
    return line;
}

// Column names go through the dialect's identifier quoting, and marks and values are added in the
// same key order, so each value binds to its own column.
qint64 insertRow(Database& db, const QString& table, const QVariantMap& fields)
{
    QStringList columns, marks;
    QVariantList values;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        columns << db.dialect().identifier(it.key());
        marks << QStringLiteral("?");
        values << it.value();
    }
    QString error;
    QSqlQuery query = db.run({QStringLiteral("insert into %1(%2) values(%3)")
                                  .arg(table, columns.join(", "), marks.join(", ")),
                              values},
                             &error);
    if (!query.isActive())
        qFatal("fixture insert into %s failed: %s", qPrintable(table), qPrintable(error));
    // every table on the server numbers its rows from a sequence (its id, or the row order of a table without one)
    if (db.dialect().isServer())
        return db.value({QStringLiteral("select lastval()"), {}}).toLongLong();
    // On the file, the driver's last insert id is the new row's id.
    return query.lastInsertId().toLongLong();
}

qint64 addDrug(Database& db, const QVariantMap& fields)
{
    // A complete drug by default; a key in fields replaces its default or adds a column.
    QVariantMap row{{"名称", "阿莫西林胶囊"}, {"拼音码", "AMXLJN"}, {"五笔码", "BAS"},   {"自编码", "A01"},
                    {"单位", "粒"},           {"换算系数", 24},      {"整量单位", "盒"}, {"规格", "0.25g*24"},
                    {"批发价", 0.5},          {"整量批价", 12},      {"零售价", 0.8},    {"库存上限", 1000},
                    {"库存下限", 10},         {"产地", "华北制药"},  {"类型", "西药"},   {"供货商", "国药控股"},
                    {"药品编号", "10001"},    {"药品类别", "抗生素"}, {"条形码", "6900000000001"}};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    return insertRow(db, "jb_yp", row);
}

QString stockNameOf(Database& db, qint64 drugId)
{
    // Name, specification and place of origin, each trimmed and joined by a backslash: the default
    // drug gives 阿莫西林胶囊\0.25g*24\华北制药.
    return db.value({"select trim(名称) || '\\' || trim(规格) || '\\' || trim(产地) from jb_yp where id = ?", {drugId}})
        .toString();
}

qint64 addStock(Database& db, StoreSide side, const QString& stockName, const QVariantMap& fields)
{
    // The side supplies the store column, one of the two store names and the stock table; a batch
    // holds 10 unless fields say otherwise.
    QVariantMap row{{side.storeColumn(), side.pick("中心药库", "门诊药房")},
                    {"名称", stockName},
                    {"拼音码", "AMXLJN"},
                    {"五笔码", "BAS"},
                    {"自编码", "A01"},
                    {"结存", 10},
                    {"单位", "粒"},
                    {"批发价", 0.5},
                    {"实进价", 0.45},
                    {"零售价", 0.8},
                    {"批号", "B001"},
                    {"生产期", "2025-01-01"},
                    {"有效期", "2097-01-01"},
                    {"类型", "西药"},
                    {"药品编号", "10001"},
                    {"供货商", "国药控股"},
                    {"药品类别", "抗生素"},
                    {"条形码", "6900000000001"}};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    return insertRow(db, side.table("kcsub"), row);
}

int count(Database& db, const QString& table, const QString& where, const QVariantList& values)
{
    // An empty where counts the whole table; values bind to the marks in where, in order.
    QString sql = QStringLiteral("select count(*) from %1").arg(table);
    if (!where.isEmpty())
        sql += " where " + where;
    return db.value({sql, values}).toInt();
}

// Installs a trigger that aborts each matching write with message while when holds; the returned
// statement drops it again. message sits inside single quotes as it is given, so it must hold no
// quote of its own.
Statement refuseWrites(Database& db, const QString& name, const QString& event, const QString& table,
                       const QString& message, const QString& when)
{
    QStringList statements;
    if (db.dialect().isServer()) {
        // The server's trigger needs a function; an empty when stands for true, and rows that pass
        // are let through unchanged.
        statements << QStringLiteral("create function %1_refuse() returns trigger language plpgsql as"
                                     " $$ begin if %3 then raise exception '%2'; end if; return new; end $$")
                          .arg(name, message, when.isEmpty() ? QStringLiteral("true") : when)
                   << QStringLiteral("create trigger %1 before %2 on %3 for each row execute function %1_refuse()")
                          .arg(name, event, table);
    } else {
        // The file's trigger uses when as its WHEN clause, left out when empty.
        statements << QStringLiteral("create trigger %1 before %2 on %3 %5 begin select raise(abort, '%4'); end")
                          .arg(name, event, table, message, when.isEmpty() ? QString() : QStringLiteral("when ") + when);
    }
    for (const QString& sql : statements) {
        QString error;
        if (!db.exec({sql, {}}, &error))
            qFatal("cannot make %s refuse writes: %s", qPrintable(table), qPrintable(error));
    }
    // The server drops a trigger by name and table, the file by name alone.
    return {db.dialect().isServer() ? QStringLiteral("drop trigger %1 on %2").arg(name, table)
                                    : QStringLiteral("drop trigger %1").arg(name),
            {}};
}

// Leaves a file as it was before search indexes: each index's triggers go before its tables, then
// the shared positions table, and user_version is set back to 0.
void removeSearchIndexes(Database& db)
{
    for (const TextSearch::Index& ix : TextSearch::indexes()) {
        for (const char* kind : {"ai", "ad", "au"})
            QVERIFY(db.exec({QStringLiteral("drop trigger %1_%2").arg(ix.index, kind), {}}));
        QVERIFY(db.exec({QStringLiteral("drop table %1").arg(ix.index), {}}));
        // Indexes kept by stock name have a texts table with two triggers of its own.
        if (ix.byStockName) {
            const QString texts = TextSearch::textsTable(ix);
            for (const char* kind : {"ai", "au"})
                QVERIFY(db.exec({QStringLiteral("drop trigger %1_%2").arg(texts, kind), {}}));
            QVERIFY(db.exec({QStringLiteral("drop table %1").arg(texts), {}}));
        }
        if (ix.grams) {
            const QString grams = TextSearch::gramsTable(ix);
            // kept by stock name, nothing is taken away when a row goes
            for (const char* kind : {"ai", "ad", "au"})
                QVERIFY(db.exec({QStringLiteral("drop trigger if exists %1_%2").arg(grams, kind), {}}));
            QVERIFY(db.exec({QStringLiteral("drop table %1").arg(grams), {}}));
        }
    }
    // Shared by all the indexes, so it goes once, after the loop.
    QVERIFY(db.exec({QStringLiteral("drop table search_positions"), {}}));
    QVERIFY(db.exec({QStringLiteral("PRAGMA user_version = 0"), {}}));
}

void removeSumsAndLimitCounts(Database& db)
{
    // every trigger that writes into them goes with them
    for (const Trigger& t : DocumentSums::fileTriggers() + LimitCounts::fileTriggers())
        QVERIFY2(db.exec({QStringLiteral("drop trigger %1").arg(t.name), {}}), qPrintable(t.name));
    // Each line table has one sums table, and each side one limit-count table.
    for (const QString& lines : DocumentSums::lineTables())
        QVERIFY(db.exec({QStringLiteral("drop table %1").arg(DocumentSums::table(lines)), {}}));
    for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()})
        QVERIFY(db.exec({QStringLiteral("drop table %1").arg(LimitCounts::table(side)), {}}));
}

// For rows = 1000: 1000 drugs, 1000 batches in each stock table, 100 documents of each kind on
// each side with up to 1000 lines, and 100 rows in each side's tj table.
void addOlderFileRows(Database& db, int rows)
{
    // A recursive count from 1 to the bound value, put in front of each insert, so that value sets
    // how many rows it makes.
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < ?) ");
    // The two hex codes are random; every other code column follows i.
    const QString codes = QStringLiteral("hex(randomblob(3)), hex(randomblob(3)), 'Z'||i, 6900000000000+i*7919,"
                                         " '供货商'||(i%50), 10000+i, '类别'||(i%12)");
    // drugs with stock limits; their batches, five to a stock name, hold stock above, within and below them
    QVERIFY(db.exec({numbers + QStringLiteral("insert into jb_yp(名称, 规格, 产地, 拼音码, 五笔码, 自编码, 条形码, 供货商,"
                                              " 药品编号, 药品类别, 库存上限, 库存下限) select '药品'||i, '0.25g*24粒',"
                                              " '制药厂', %1, 4 + i % 3, 1 + i % 2 from n")
                                   .arg(codes),
                     {rows}}));
    for (const QString& table : {QStringLiteral("yk_kcsub"), QStringLiteral("yf_kcsub")}) {
        // Batch i goes to drug 1 + i % max(1, rows / 5), named in stockNameOf()'s form: with rows
        // = 100, batches fall on drugs 1 to 20, five each, holding i % 8, from 0 to 7.
        QVERIFY(db.exec({numbers + QStringLiteral("insert into %1(名称, 拼音码, 五笔码, 自编码, 条形码, 供货商, 药品编号,"
                                                  " 药品类别, 结存) select '药品'||(1 + i % ?)||'\\0.25g*24粒\\制药厂',"
                                                  " %2, i % 8 from n")
                                       .arg(table, codes),
                         {rows, qMax(1, rows / 5)}}));
    }
    // documents and price records, a tenth as many; the documents with about ten lines each, and one with 150
    for (const QString p : {QStringLiteral("yk_"), QStringLiteral("yf_")}) {
        // Each side names its store column differently.
        const QString store = p == QLatin1String("yk_") ? QStringLiteral("药库") : QStringLiteral("药房");
        for (const QString kind : {QStringLiteral("rk"), QStringLiteral("ck")}) {
            QVERIFY(db.exec({numbers + QStringLiteral("insert into %1%2(单据号, %3, 经办人, 操作员, 时间) select"
                                                      " '20260101-'||(10000+i), '库'||(i%5), '经办'||(i%7), '管理员',"
                                                      " '2026-01-01 08:00:00' from n")
                                           .arg(p, kind, store),
                             {rows / 10}}));
            // Lines with i up to 150 share number 20260101-10000; each later line goes to 10000 +
            // i / 10, ten to a number, so i = 151 to 159 go to 20260101-10015. Every fiftieth line
            // has no quantity.
            QVERIFY(db.exec({numbers + QStringLiteral("insert into %1%2yp(单据号, 名称, 数量, 批发价, 实进价, 零售价)"
                                                      " select case when i <= 150 then '20260101-10000'"
                                                      " else '20260101-'||(10000 + i / 10) end, '药品'||i,"
                                                      " case when i % 50 = 0 then null else 0.1 * (i % 9) + 1 end,"
                                                      " 0.1 * (i % 13), 0.3 * (i % 11), 0.7 * (i % 17) from n")
                                           .arg(p, kind),
                             {qMin(rows, 5000)}}));
        }
        // One tj row for every tenth of rows, holding half of i.
        QVERIFY(db.exec({numbers + QStringLiteral("insert into %1tj(%2, 名称, 结存, 单位, 操作员) select '库'||(i%5),"
                                                  " '药品'||i, i*0.5, '盒', '管理员' from n")
                                       .arg(p, store),
                         {rows / 10}}));
    }
}

// A failing QVERIFY in the helpers returns only from that helper, so the caller must check the
// test's state before relying on the file.
void makeFileBeforeSearchIndexes(const QString& path, int rows)
{
    Database db{firstRunContent()};
    QString error;
    QVERIFY2(db.open(path, &error), qPrintable(error));
    removeSearchIndexes(db);
    addOlderFileRows(db, rows);
}

// One step for each index and a second for each with a grams table: three indexes, one of them
// with grams, give 4.
int searchBuildSteps()
{
    int steps = 0;
    for (const TextSearch::Index& ix : TextSearch::indexes())
        steps += ix.grams ? 2 : 1;
    return steps;
}

// The number of distinct segments in the index's _idx table.
int searchIndexSegments(Database& db, const QString& index)
{
    return db.value({QStringLiteral("select count(distinct segid) from %1_idx").arg(index), {}}).toInt();
}

} // namespace Fixtures
