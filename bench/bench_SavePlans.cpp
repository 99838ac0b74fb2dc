// The plans of every statement a save runs, read on the hospital file: a 100-line purchase, a 100-line issue to a
// pharmacy and a repricing go through the program's own classes while the connection notes each statement it
// finishes and how many rows it walked; each one's plan is then asked of the same connection. A statement that
// walks a table, or finds a lot through its expiry date (shared by hundreds of batch rows), fails the benchmark.
// The plans are kept beside the hospital file, in save-plans.txt.
#include "HospitalData.h"
#include "db/Database.h"
#include "documents/DocumentNumber.h"
#include "documents/PriceAdjustment.h"
#include "documents/StockIn.h"
#include "documents/StockOut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDriver>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const QDateTime Now(QDate(2026, 12, 12), QTime(11, 0));
const QString Warehouse = QStringLiteral("中心药库");

sqlite3* handleOf(const Database& db)
{
    const QVariant handle = db.connection().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

struct Walk
{
    int runs = 0;
    qint64 mostSteps = 0; // the virtual machine's steps of its longest run: what it read, roughly
};

// Each statement's text (a trigger's body counts in the statement that fired it) with its longest run.
int noteStatement(unsigned type, void* context, void* statement, void*)
{
    if (type != SQLITE_TRACE_PROFILE)
        return 0;
    auto* walks = static_cast<QMap<QString, Walk>*>(context);
    auto* s = static_cast<sqlite3_stmt*>(statement);
    Walk& w = (*walks)[QString::fromUtf8(sqlite3_sql(s)).simplified()];
    ++w.runs;
    w.mostSteps = qMax<qint64>(w.mostSteps, sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1));
    return 0;
}

QStringList planOf(sqlite3* db, const QString& sql)
{
    QStringList lines;
    sqlite3_stmt* s = nullptr;
    const QByteArray text = ("EXPLAIN QUERY PLAN " + sql).toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &s, nullptr) != SQLITE_OK)
        return {QStringLiteral("(no plan: %1)").arg(QString::fromUtf8(sqlite3_errmsg(db)))};
    while (sqlite3_step(s) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
    sqlite3_finalize(s);
    return lines;
}

// What a save must never do: walk a table (a search index's few settings and the document's own lots, a list of
// values, aside) or seek a lot by its expiry date.
QString faultOf(const QStringList& plan)
{
    for (const QString& step : plan) {
        if (step.endsWith(QLatin1String("_config")) || step == QLatin1String("SCAN lot"))
            continue;
        if (step.contains(QLatin1String("_yxq")) || step.contains(QLatin1String("_expiry")))
            return QStringLiteral("seeks by the expiry date: ") + step;
        if (step.startsWith(QLatin1String("SCAN ")) && !step.contains(QLatin1String(" USING "))
            && !step.contains(QLatin1String("CONSTANT ROW")))
            return QStringLiteral("walks a table: ") + step;
    }
    return {};
}

void saveStatementPlans(benchmark::State& state)
{
    Database& db = hospitalDatabase();
    sqlite3* handle = handleOf(db);
    if (!handle) {
        state.SkipWithError("the plans are read on the database file only");
        return;
    }
    QMap<QString, Walk> walks;
    for (auto _ : state) {
        QString stored, error;
        QList<DocumentLine> lines = hospitalPurchase(db, 7, QStringLiteral("PLAN"));
        // half of them a second delivery of a lot already in stock
        const QList<QSqlRecord> lots = db.records({QStringLiteral("select * from yk_kcsub where 结存 > 0 order by id"
                                                                  " desc limit 50"),
                                                   {}});
        const QList<QSqlRecord> issued = db.records({QStringLiteral("select * from yk_kcsub where 结存 >= 1 order by id"
                                                                    " limit 100"),
                                                     {}});
        sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, noteStatement, &walks);
        StockInDocument purchase(StoreSide::warehouse());
        for (int i = 0; i < lots.size(); ++i)
            lines[i] = PickedBatch::fromRow(lots.at(i)).line(lines[i].quantity);
        for (const DocumentLine& l : std::as_const(lines))
            purchase.add(l);
        if (!purchase.save(db,
                           {DocumentNumber::next(db, purchase.headerTable(), Now.date(), nullptr),
                            QStringLiteral("北京医药有限公司"), Warehouse, QStringLiteral("张伟"), {}},
                           QStringLiteral("管理员"), Now, &stored, &error))
            state.SkipWithError(qPrintable(error));
        StockOutDocument issue(StoreSide::warehouse());
        for (const QSqlRecord& row : issued) {
            StockOutEntry entry;
            entry.searchText = row.value(QStringLiteral("拼音码")).toString();
            entry.looseQuantity = QStringLiteral("1");
            issue.add(issue.checkEntry(entry, PickedBatch::fromRow(row)).line);
        }
        if (issue.save(db,
                       {DocumentNumber::next(db, issue.headerTable(), Now.date(), nullptr), QStringLiteral("门诊药房"),
                        Warehouse, QStringLiteral("张伟")},
                       QStringLiteral("管理员"), Now, &stored, &error)
            != StockOutDocument::SaveResult::Saved)
            state.SkipWithError(qPrintable(error));
        PriceAdjustment repricing(db, StoreSide::warehouse());
        const RepricedBatch lot = RepricedBatch::fromRow(lots.first(), StoreSide::warehouse());
        if (repricing.save(lot, QStringLiteral("9.99"), QStringLiteral("管理员"), Now, &error)
            != PriceAdjustment::Outcome::Saved)
            state.SkipWithError(qPrintable(error));
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    }

    QFile file(QFileInfo(hospitalDataFile()).absoluteDir().filePath(QStringLiteral("save-plans.txt")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    QTextStream out(&file);
    QStringList faults;
    qint64 mostSteps = 0;
    for (auto it = walks.cbegin(); it != walks.cend(); ++it) {
        const QString& sql = it.key();
        if (sql.startsWith(QLatin1String("--")) || sql.isEmpty())
            continue;
        const QStringList plan = planOf(handle, sql);
        out << sql << "\n  runs " << it->runs << ", longest " << it->mostSteps << " steps\n";
        for (const QString& step : plan)
            out << "  " << step << '\n';
        const QString fault = faultOf(plan);
        if (!fault.isEmpty())
            faults << fault + QStringLiteral(" — ") + sql.left(120);
        mostSteps = qMax(mostSteps, it->mostSteps);
    }
    state.counters["statements"] = double(walks.size());
    state.counters["most_steps"] = double(mostSteps);
    if (!faults.isEmpty())
        state.SkipWithError(qPrintable(faults.join(QStringLiteral("; "))));
}
BENCHMARK(saveStatementPlans)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
