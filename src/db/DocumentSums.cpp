#include "db/DocumentSums.h"

#include "db/Database.h"
#include "db/Pieces.h"

namespace DocumentSums {

namespace {

// The values one line adds to its document's row: its count and its four sums.
QString lineValues(const QString& row)
{
    return QStringLiteral("1, coalesce(%1.数量, 0), coalesce(%1.批发价*%1.数量, 0), coalesce(%1.实进价*%1.数量, 0),"
                          " coalesce(%1.零售价*%1.数量, 0)")
        .arg(row);
}

QString addLine(const QString& sums)
{
    return QStringLiteral("insert into %1 values(new.单据号, %2) on conflict(单据号) do update set 行数 = %1.行数 + 1,"
                          " 数量 = %1.数量 + excluded.数量, 批发金额 = %1.批发金额 + excluded.批发金额,"
                          " 进价金额 = %1.进价金额 + excluded.进价金额, 零售金额 = %1.零售金额 + excluded.零售金额;")
        .arg(sums, lineValues(QStringLiteral("new")));
}

QString removeLine(const QString& sums)
{
    return QStringLiteral("update %1 set 行数 = 行数 - 1, 数量 = 数量 - coalesce(old.数量, 0),"
                          " 批发金额 = 批发金额 - coalesce(old.批发价*old.数量, 0),"
                          " 进价金额 = 进价金额 - coalesce(old.实进价*old.数量, 0),"
                          " 零售金额 = 零售金额 - coalesce(old.零售价*old.数量, 0) where 单据号 = old.单据号;"
                          " delete from %1 where 单据号 = old.单据号 and 行数 <= 0;")
        .arg(sums);
}

// On the file four triggers keep a line table's sums, each with its own condition.
QList<Trigger> linesTriggers(const QString& lines, const QString& sums)
{
    return {
        {sums + QStringLiteral("_ai"),
         QStringLiteral("create trigger if not exists %1_ai after insert on %2 when new.单据号 is not null begin %3 end")
             .arg(sums, lines, addLine(sums))},
        {sums + QStringLiteral("_ad"),
         QStringLiteral("create trigger if not exists %1_ad after delete on %2 when old.单据号 is not null begin %3 end")
             .arg(sums, lines, removeLine(sums))},
        // the old line leaves its document's row and the new one joins its own
        {sums + QStringLiteral("_au_old"),
         QStringLiteral("create trigger if not exists %1_au_old after update of 单据号, 数量, 批发价, 实进价, 零售价 on %2"
                        " when old.单据号 is not null begin %3 end")
             .arg(sums, lines, removeLine(sums))},
        {sums + QStringLiteral("_au_new"),
         QStringLiteral("create trigger if not exists %1_au_new after update of 单据号, 数量, 批发价, 实进价, 零售价 on %2"
                        " when new.单据号 is not null begin %3 end")
             .arg(sums, lines, addLine(sums))},
    };
}

QStringList fileStatements(const QString& lines, const QString& sums)
{
    QStringList statements{
        QStringLiteral("create table %1(单据号 TEXT PRIMARY KEY, 行数 INTEGER NOT NULL, 数量 REAL NOT NULL,"
                       " 批发金额 REAL NOT NULL, 进价金额 REAL NOT NULL, 零售金额 REAL NOT NULL)")
            .arg(sums)};
    for (const Trigger& t : linesTriggers(lines, sums))
        statements << t.sql;
    return statements;
}

// Fills a new sums table from the lines already stored whose document number lies in `range`.
QString fill(const QString& lines, const QString& sums, const QString& range)
{
    return QStringLiteral("insert into %1 select 单据号, count(*), coalesce(sum(数量), 0), coalesce(sum(批发价*数量), 0),"
                          " coalesce(sum(实进价*数量), 0), coalesce(sum(零售价*数量), 0) from %2"
                          " where 单据号 is not null and %3 group by 单据号")
        .arg(sums, lines, range);
}

// On the server one trigger function per line table keeps its sums: the old line leaves its document's row, the
// new one joins its own.
QStringList serverStatements(const QString& lines, const QString& sums)
{
    return {
        QStringLiteral("create table if not exists %1(单据号 text COLLATE \"C\" PRIMARY KEY, 行数 bigint NOT NULL,"
                       " 数量 double precision NOT NULL, 批发金额 double precision NOT NULL,"
                       " 进价金额 double precision NOT NULL, 零售金额 double precision NOT NULL)")
            .arg(sums),
        QStringLiteral("create or replace function %1_keep() returns trigger language plpgsql as $$ begin"
                       " if tg_op <> 'INSERT' and old.单据号 is not null then %2 end if;"
                       " if tg_op <> 'DELETE' and new.单据号 is not null then %3 end if;"
                       " return null; end $$")
            .arg(sums, removeLine(sums), addLine(sums)),
        QStringLiteral("create trigger %1_keep after insert or delete or update of 单据号, 数量, 批发价, 实进价, 零售价"
                       " on %2 for each row execute function %1_keep()")
            .arg(sums, lines),
    };
}

} // namespace

const QStringList& lineTables()
{
    static const QStringList tables{QStringLiteral("yk_rkyp"), QStringLiteral("yf_rkyp"), QStringLiteral("yk_ckyp"),
                                    QStringLiteral("yf_ckyp")};
    return tables;
}

QList<Trigger> fileTriggers()
{
    QList<Trigger> list;
    for (const QString& lines : lineTables())
        list += linesTriggers(lines, table(lines));
    return list;
}

bool ensure(Database& db, QString* error, const Pieces::Told& told)
{
    for (const QString& lines : lineTables()) {
        const QString sums = table(lines);
        bool ok = false;
        const bool exists = db.hasRows(db.dialect().objectExists(sums), error, &ok);
        if (!ok)
            return false;
        if (exists)
            continue;
        const bool server = db.dialect().isServer();
        QStringList statements = server ? serverStatements(lines, sums) : fileStatements(lines, sums);
        // the server fills a table in one statement; the file by ranges of document numbers, each document's lines
        // summed in one piece and in the order one statement sums them
        if (server)
            statements << fill(lines, sums, QStringLiteral("1 = 1"));
        for (const QString& sql : statements) {
            if (!db.exec({sql, {}}, error))
                return false;
        }
        if (!server && !Pieces::run(db, lines, QStringLiteral("单据号"),
                                    [&](const QString& range) { return fill(lines, sums, range); }, told, error))
            return false;
    }
    return true;
}

} // namespace DocumentSums
