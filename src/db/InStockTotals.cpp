#include "db/InStockTotals.h"

#include "db/Database.h"
#include "db/Statement.h"

namespace InStockTotals {

namespace {

const QStringList Prices{QStringLiteral("批发价"), QStringLiteral("实进价"), QStringLiteral("零售价")};
const QStringList Amounts{QStringLiteral("批发金额"), QStringLiteral("进价金额"), QStringLiteral("零售金额")};
// the batches in stock with each price at all: an amount of none of them is no figure, as sum() gives none
const QStringList Priced{QStringLiteral("批发价数"), QStringLiteral("实进价数"), QStringLiteral("零售价数")};

// A stored quantity or price as a whole number of ten-thousandths (a missing one counts 0). Exact numbers: on the
// server without bound, on the file whole numbers up to 9·10^18 (the largest amounts of a hospital's stock stay a
// hundred times below; a larger one would be kept as a real number there)
QString units(const QString& value)
{
    return QStringLiteral("cast(round(coalesce(%1, 0) * 10000) as numeric)").arg(value);
}

// What the batch row `row` (new, old, or a table's alias) adds to each column, in the order of the table's columns.
QStringList shares(const QString& row)
{
    const QString stock = row + QStringLiteral(".结存");
    QStringList values{QStringLiteral("case when coalesce(%1, 0) <> 0 then 1 else 0 end").arg(stock), units(stock)};
    for (const QString& price : Prices)
        values << QStringLiteral("%1 * %2").arg(units(stock), units(row + '.' + price));
    for (const QString& price : Prices)
        values << QStringLiteral("case when coalesce(%1, 0) <> 0 and %2.%3 is not null then 1 else 0 end")
                      .arg(stock, row, price);
    return values;
}

QStringList columns()
{
    return QStringList{QStringLiteral("行数"), QStringLiteral("结存")} + Amounts + Priced;
}

// The one row taking `row`'s shares with `sign`.
QString change(StoreSide side, const QString& row, QChar sign)
{
    const QStringList values = shares(row);
    QStringList sets;
    for (int i = 0; i < columns().size(); ++i)
        sets << QStringLiteral("%1 = %1 %2 %3").arg(columns().at(i), sign, values.at(i));
    return QStringLiteral("update %1 set %2;").arg(table(side), sets.join(QStringLiteral(", ")));
}

QString watched()
{
    return QStringLiteral("结存, ") + Prices.join(QStringLiteral(", "));
}

QString trigger(StoreSide side, const QString& kind)
{
    return table(side) + '_' + kind;
}

// On the file only a row in stock, before or after, moves the totals.
QList<Trigger> fileTriggersOf(StoreSide side)
{
    const QString batches = side.table(QStringLiteral("kcsub"));
    const QString leave = change(side, QStringLiteral("old"), '-');
    const QString join = change(side, QStringLiteral("new"), '+');
    const QString ai = trigger(side, QStringLiteral("ai")), ad = trigger(side, QStringLiteral("ad")),
                  au = trigger(side, QStringLiteral("au"));
    return {
        {ai, QStringLiteral("create trigger %1 after insert on %2 when new.结存 <> 0 begin %3 end").arg(ai, batches, join)},
        {ad, QStringLiteral("create trigger %1 after delete on %2 when old.结存 <> 0 begin %3 end").arg(ad, batches, leave)},
        {au, QStringLiteral("create trigger %1 after update of %3 on %2 begin %4 %5 end")
                 .arg(au, batches, watched(), leave, join)},
    };
}

QStringList createStatements(const Dialect& dialect, StoreSide side)
{
    QStringList declared;
    for (const QString& c : columns()) {
        const bool count = c == QLatin1String("行数") || Priced.contains(c);
        declared << c + ' '
                        + (count ? dialect.columnDeclaration(QStringLiteral("INTEGER NOT NULL"))
                                 : QStringLiteral("NUMERIC NOT NULL"));
    }
    QStringList sums;
    for (const QString& share : shares(QStringLiteral("a")))
        sums << QStringLiteral("coalesce(sum(%1), 0)").arg(share);
    QStringList statements{
        QStringLiteral("create table %1(%2)").arg(table(side), declared.join(QStringLiteral(", "))),
        QStringLiteral("insert into %1 select %2 from %3 a where a.结存 <> 0")
            .arg(table(side), sums.join(QStringLiteral(", ")), side.table(QStringLiteral("kcsub"))),
    };
    const QString batches = side.table(QStringLiteral("kcsub"));
    const QString leave = change(side, QStringLiteral("old"), '-');
    const QString join = change(side, QStringLiteral("new"), '+');
    if (dialect.isServer()) {
        const QString function = trigger(side, QStringLiteral("batch"));
        statements << QStringLiteral("create or replace function %1() returns trigger language plpgsql as $$ begin"
                                     " if tg_op <> 'INSERT' then %2 end if; if tg_op <> 'DELETE' then %3 end if;"
                                     " return null; end $$")
                          .arg(function, leave, join)
                   << QStringLiteral("create trigger %1 after insert or delete or update of %3 on %2 for each row"
                                     " execute function %1()")
                          .arg(function, batches, watched());
    } else {
        for (const Trigger& t : fileTriggersOf(side))
            statements << t.sql;
    }
    return statements;
}

} // namespace

QList<Trigger> fileTriggers()
{
    return fileTriggersOf(StoreSide::warehouse()) + fileTriggersOf(StoreSide::pharmacy());
}

QList<StoreSide> outdated(Database& db)
{
    QList<StoreSide> sides;
    for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
        bool ok = false;
        const bool present = db.hasRows(db.dialect().objectExists(table(side)), nullptr, &ok);
        if (!ok || !present)
            sides << side;
    }
    return sides;
}

bool ensure(Database& db, QString* error)
{
    for (const StoreSide side : outdated(db)) {
        for (const QString& sql : createStatements(db.dialect(), side)) {
            if (!db.exec({sql, {}}, error))
                return false;
        }
    }
    return true;
}

Statement opening(StoreSide side)
{
    QStringList figures{QStringLiteral("行数")};
    figures << QStringLiteral("case when 行数 > 0 then cast(结存 / 10000.0 as double precision) end");
    for (int i = 0; i < Amounts.size(); ++i)
        figures << QStringLiteral("case when %1 > 0 then cast(%2 / 100000000.0 as double precision) end")
                       .arg(Priced.at(i), Amounts.at(i));
    return {QStringLiteral("select %1 from %2").arg(figures.join(QStringLiteral(", ")), table(side)), {}};
}

} // namespace InStockTotals
