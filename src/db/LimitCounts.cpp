#include "db/LimitCounts.h"

#include "db/Database.h"

namespace LimitCounts {

namespace {

// The stock name of a catalogue row b, as the batches carry it.
const QString StockName = QStringLiteral("b.名称 || '\\' || b.规格 || '\\' || b.产地");

// 1 when the stock `stock` lies above (below) the limits of catalogue row b, else 0: the comparisons of the limit
// views, so a missing limit or stock counts nothing.
QString above(const QString& stock)
{
    return QStringLiteral("case when %1 > b.库存上限 then 1 else 0 end").arg(stock);
}
QString below(const QString& stock)
{
    return QStringLiteral("case when %1 < b.库存下限 then 1 else 0 end").arg(stock);
}

// A batch row `row` (old or new) leaves (sign -) or joins (+) the counts of the drugs of its stock name. Only a
// batch beyond a limit changes a count, so a batch within its limits costs one look into the catalogue.
QString batchChange(StoreSide side, const QString& row, const QChar sign)
{
    const QString stock = row + QStringLiteral(".结存");
    return QStringLiteral("insert into %1(药品ID, %2, %3) select b.id, %4%5, %4%6 from jb_yp b where %7 = %8.名称"
                          " and (%9 > b.库存上限 or %9 < b.库存下限) on conflict(药品ID) do update set"
                          " %2 = %1.%2 + excluded.%2, %3 = %1.%3 + excluded.%3;")
        .arg(table(side), aboveColumn(), belowColumn(), QString(sign), above(stock), below(stock), StockName, row,
             stock);
}

// The counts of the catalogue rows b that satisfy `drugs`, from their batches.
QString countDrugs(StoreSide side, const QString& drugs)
{
    const QString count = QStringLiteral("(select count(*) from %1 a where a.名称 = %2 and a.结存 %3 b.%4)");
    const QString batches = side.table(QStringLiteral("kcsub"));
    return QStringLiteral("insert into %1(药品ID, %2, %3) select id, above, below from (select b.id, %4 above, %5 below"
                          " from jb_yp b where %6) x where above > 0 or below > 0;")
        .arg(table(side), aboveColumn(), belowColumn(), count.arg(batches, StockName, ">", "库存上限"),
             count.arg(batches, StockName, "<", "库存下限"), drugs);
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
    return QStringLiteral("create table %1(药品ID %2, %3 %4, %5 %4)")
        .arg(table(side), dialect.columnDeclaration(QStringLiteral("INTEGER PRIMARY KEY")), aboveColumn(),
             dialect.columnDeclaration(QStringLiteral("INTEGER NOT NULL")), belowColumn());
}

// On the file a batch row written leaves the counts of its old stock name and joins those of its new one; a
// catalogue row written is counted anew.
QStringList fileStatements(const Dialect& dialect, StoreSide side)
{
    const QString t = table(side);
    const QString batches = side.table(QStringLiteral("kcsub"));
    return {
        createTable(dialect, side),
        QStringLiteral("create trigger %1_batch_ai after insert on %2 begin %3 end")
            .arg(t, batches, batchChange(side, QStringLiteral("new"), '+')),
        QStringLiteral("create trigger %1_batch_ad after delete on %2 begin %3 end")
            .arg(t, batches, batchChange(side, QStringLiteral("old"), '-')),
        QStringLiteral("create trigger %1_batch_au after update of %3 on %2 begin %4 %5 end")
            .arg(t, batches, BatchColumns, batchChange(side, QStringLiteral("old"), '-'),
                 batchChange(side, QStringLiteral("new"), '+')),
        QStringLiteral("create trigger %1_drug_ai after insert on jb_yp begin %2 end").arg(t, countDrug(side)),
        QStringLiteral("create trigger %1_drug_ad after delete on jb_yp begin %2 end").arg(t, forgetDrug(side)),
        QStringLiteral("create trigger %1_drug_au after update of %2 on jb_yp begin %3 %4 end")
            .arg(t, DrugColumns, forgetDrug(side), countDrug(side)),
    };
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
QStringList serverStatements(const Dialect& dialect, StoreSide side)
{
    const QString t = table(side);
    return QStringList{createTable(dialect, side)}
           + serverTrigger(t + QStringLiteral("_batch"), side.table(QStringLiteral("kcsub")), BatchColumns,
                           batchChange(side, QStringLiteral("old"), '-'), batchChange(side, QStringLiteral("new"), '+'))
           + serverTrigger(t + QStringLiteral("_drug"), QStringLiteral("jb_yp"), DrugColumns, forgetDrug(side),
                           countDrug(side));
}

} // namespace

bool ensure(Database& db, QString* error)
{
    for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
        bool ok = false;
        const bool exists = db.hasRows(db.dialect().objectExists(table(side)), error, &ok);
        if (!ok)
            return false;
        if (exists)
            continue;
        const Dialect& d = db.dialect();
        QStringList statements = d.isServer() ? serverStatements(d, side) : fileStatements(d, side);
        statements << countDrugs(side, QStringLiteral("1 = 1"));
        for (const QString& sql : statements) {
            if (!db.exec({sql, {}}, error))
                return false;
        }
    }
    return true;
}

} // namespace LimitCounts
