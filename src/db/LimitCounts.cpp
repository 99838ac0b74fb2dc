#include "db/LimitCounts.h"

#include "db/Database.h"
#include "db/StockName.h"

#include <QSqlRecord>

#include <functional>

namespace LimitCounts {

namespace {

// The stock name of a catalogue row b, as the batches carry it.
const QString StockNameOfB = StockName::expression(QStringLiteral("b"));

// What each count counts: whether the stock `%1` of a batch lies above (below) the limits of catalogue row b, and
// below them while not 0. These are the comparisons of the limit views, so a missing limit or stock counts nothing.
struct Count
{
    QString column;
    QString condition;
};
const QList<Count>& counts()
{
    static const QList<Count> all{
        {aboveColumn(), QStringLiteral("%1 > b.库存上限")},
        {belowColumn(), QStringLiteral("%1 < b.库存下限")},
        {belowInStockColumn(), QStringLiteral("%1 < b.库存下限 and %1 <> 0")},
    };
    return all;
}

// `term(column, flag)` for each count, joined by commas; flag is the count's 1-or-0 for the stock `stock`.
QString eachCount(const QString& stock, const std::function<QString(const QString&, const QString&)>& term)
{
    QStringList terms;
    for (const Count& c : counts())
        terms << term(c.column, QStringLiteral("case when %1 then 1 else 0 end").arg(c.condition.arg(stock)));
    return terms.join(QStringLiteral(", "));
}

// The insert of `values` (each count's change, by catalogue row b) for the drugs of `where`, added to their counts.
QString addToCounts(StoreSide side, const QString& values, const QString& where)
{
    const QString t = table(side);
    const QString added = eachCount(QString(), [&t](const QString& column, const QString&) {
        return QStringLiteral("%1 = %2.%1 + excluded.%1").arg(column, t);
    });
    return QStringLiteral("insert into %1(药品ID, %2) select b.id, %3 from jb_yp b where %4 on conflict(药品ID) do update"
                          " set %5;")
        .arg(t, countColumns().join(QStringLiteral(", ")), values, where, added);
}

// A batch row `row` (old or new) leaves (sign -) or joins (+) the counts of the drugs of its stock name. Only a
// batch beyond a limit changes a count, so a batch within its limits costs one look into the catalogue.
QString batchChange(StoreSide side, const QString& row, const QChar sign)
{
    const QString stock = row + QStringLiteral(".结存");
    const QString flags = eachCount(stock, [sign](const QString&, const QString& flag) { return sign + flag; });
    return addToCounts(side, flags,
                       QStringLiteral("%1 = %2.名称 and (%3 > b.库存上限 or %3 < b.库存下限)").arg(StockNameOfB, row, stock));
}

// A batch row whose stock changes under the same stock name: the drugs of the name whose counts it moves between
// take the difference, in one look into the catalogue; a stock that stays on the same side of the limits writes
// nothing.
QString batchStockChange(StoreSide side)
{
    QStringList differences, changed;
    for (const Count& c : counts()) {
        const QString difference = QStringLiteral("(case when %1 then 1 else 0 end) - (case when %2 then 1 else 0 end)")
                                       .arg(c.condition.arg(QStringLiteral("new.结存")),
                                            c.condition.arg(QStringLiteral("old.结存")));
        differences << difference;
        changed << difference + QStringLiteral(" <> 0");
    }
    return addToCounts(side, differences.join(QStringLiteral(", ")),
                       QStringLiteral("%1 = new.名称 and (%2)").arg(StockNameOfB, changed.join(QStringLiteral(" or "))));
}

// The counts of the catalogue rows b that satisfy `drugs`, from their batches: one walk of each drug's batches.
QString countDrugs(StoreSide side, const QString& drugs)
{
    const QString sums = eachCount(QStringLiteral("a.结存"), [](const QString&, const QString& flag) {
        return QStringLiteral("sum(%1)").arg(flag);
    });
    return QStringLiteral("insert into %1(药品ID, %2) select b.id, %3 from jb_yp b inner join %4 a on a.名称 = %5"
                          " where %6 group by b.id having sum(case when a.结存 > b.库存上限 or a.结存 < b.库存下限"
                          " then 1 else 0 end) > 0;")
        .arg(table(side), countColumns().join(QStringLiteral(", ")), sums, side.table(QStringLiteral("kcsub")),
             StockNameOfB, drugs);
}

QString forgetDrug(StoreSide side)
{
    return QStringLiteral("delete from %1 where 药品ID = old.id;").arg(table(side));
}

QString countDrug(StoreSide side)
{
    return countDrugs(side, QStringLiteral("b.id = new.id"));
}

const QString BatchColumns = QStringLiteral("名称, 结存");
const QString DrugColumns = QStringLiteral("id, 名称, 规格, 产地, 库存上限, 库存下限");

QString createTable(const Dialect& dialect, StoreSide side)
{
    const QString count = dialect.columnDeclaration(QStringLiteral("INTEGER NOT NULL"));
    QStringList columns{QStringLiteral("药品ID ") + dialect.columnDeclaration(QStringLiteral("INTEGER PRIMARY KEY"))};
    for (const QString& column : countColumns())
        columns << column + ' ' + count;
    return QStringLiteral("create table %1(%2)").arg(table(side), columns.join(QStringLiteral(", ")));
}

// On the file a batch row written leaves the counts of its old stock name and joins those of its new one (its
// stock changed under the same name, the difference alone); a catalogue row written is counted anew.
QList<Trigger> triggersOf(StoreSide side)
{
    const QString t = table(side);
    const QString batches = side.table(QStringLiteral("kcsub"));
    const QString leave = batchChange(side, QStringLiteral("old"), '-');
    const QString join = batchChange(side, QStringLiteral("new"), '+');
    const QList<QStringList> triggers{
        {t + QStringLiteral("_batch_ai"), QStringLiteral("insert on ") + batches, join},
        {t + QStringLiteral("_batch_ad"), QStringLiteral("delete on ") + batches, leave},
        {t + QStringLiteral("_batch_au"),
         QStringLiteral("update of %1 on %2 when old.名称 is new.名称 and old.结存 is not new.结存").arg(BatchColumns, batches),
         batchStockChange(side)},
        {t + QStringLiteral("_batch_au_name"),
         QStringLiteral("update of %1 on %2 when old.名称 is not new.名称").arg(BatchColumns, batches), leave + join},
        {t + QStringLiteral("_drug_ai"), QStringLiteral("insert on jb_yp"), countDrug(side)},
        {t + QStringLiteral("_drug_ad"), QStringLiteral("delete on jb_yp"), forgetDrug(side)},
        {t + QStringLiteral("_drug_au"), QStringLiteral("update of %1 on jb_yp").arg(DrugColumns),
         forgetDrug(side) + countDrug(side)},
    };
    QList<Trigger> list;
    for (const QStringList& trigger : triggers) {
        list.append({trigger[0], QStringLiteral("create trigger %1 after %2 begin %3 end")
                                     .arg(trigger[0], trigger[1], trigger[2])});
    }
    return list;
}

QStringList fileStatements(const Dialect& dialect, StoreSide side)
{
    QStringList statements{createTable(dialect, side)};
    for (const Trigger& trigger : triggersOf(side))
        statements << trigger.sql;
    return statements;
}

// On the server a trigger function `name` runs `leave` for the old row of `table` and `join` for its new one.
QStringList serverTrigger(const QString& name, const QString& table, const QString& columns, const QString& leave,
                          const QString& join)
{
    return {QStringLiteral("create or replace function %1() returns trigger language plpgsql as $$ begin"
                           " if tg_op <> 'INSERT' then %2 end if; if tg_op <> 'DELETE' then %3 end if;"
                           " return null; end $$")
                .arg(name, leave, join),
            QStringLiteral("create trigger %1 after insert or delete or update of %3 on %2 for each row"
                           " execute function %1()")
                .arg(name, table, columns)};
}

// On the server one trigger function for the batch rows and one for the catalogue keep a store's counts.
QStringList serverFunctions(StoreSide side)
{
    return {table(side) + QStringLiteral("_batch"), table(side) + QStringLiteral("_drug")};
}

QStringList serverStatements(const Dialect& dialect, StoreSide side)
{
    const QStringList functions = serverFunctions(side);
    return QStringList{createTable(dialect, side)}
           + serverTrigger(functions[0], side.table(QStringLiteral("kcsub")), BatchColumns,
                           batchChange(side, QStringLiteral("old"), '-'), batchChange(side, QStringLiteral("new"), '+'))
           + serverTrigger(functions[1], QStringLiteral("jb_yp"), DrugColumns, forgetDrug(side), countDrug(side));
}

// A table of an earlier version goes with its triggers, which count into its columns.
QStringList dropStatements(const Dialect& dialect, StoreSide side)
{
    QStringList statements;
    if (dialect.isServer()) {
        for (const QString& function : serverFunctions(side))
            statements << QStringLiteral("drop function if exists %1() cascade").arg(function);
    } else {
        for (const Trigger& trigger : triggersOf(side))
            statements << QStringLiteral("drop trigger if exists %1").arg(trigger.name);
    }
    return statements << QStringLiteral("drop table if exists %1").arg(table(side));
}

} // namespace

QStringList countColumns()
{
    QStringList columns;
    for (const Count& c : counts())
        columns << c.column;
    return columns;
}

QList<Trigger> fileTriggers()
{
    return triggersOf(StoreSide::warehouse()) + triggersOf(StoreSide::pharmacy());
}

QList<StoreSide> outdated(Database& db)
{
    QList<StoreSide> sides;
    for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
        const QSqlRecord columns = db.connection().record(db.dialect().storedName(table(side)));
        for (const QString& column : countColumns()) {
            if (columns.indexOf(column) < 0) {
                sides << side;
                break;
            }
        }
    }
    return sides;
}

bool ensure(Database& db, QString* error, const Pieces::Told& told)
{
    const Dialect& d = db.dialect();
    for (const StoreSide side : outdated(db)) {
        QStringList statements = dropStatements(d, side);
        statements << (d.isServer() ? serverStatements(d, side) : fileStatements(d, side));
        // the server counts in one statement; the file by ranges of the catalogue, each drug counted in one piece
        if (d.isServer())
            statements << countDrugs(side, QStringLiteral("1 = 1"));
        for (const QString& sql : statements) {
            if (!db.exec({sql, {}}, error))
                return false;
        }
        if (!d.isServer()
            && !Pieces::run(db, QStringLiteral("jb_yp"), QStringLiteral("id"),
                            [&](const QString& range) { return countDrugs(side, range); }, told, error,
                            QStringLiteral("b.id")))
            return false;
    }
    return true;
}

} // namespace LimitCounts
