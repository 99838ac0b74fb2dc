/*
 * Keeps the server database's structure stamp in the one-row table ykyf_structure. read compares
 * the stored version and stamp with this program's and reports Newer, Current or Older, or
 * Unstamped when the table or its row is missing. mayChangeStructure checks whether the
 * connection's role may make or alter the tables. write replaces the row with this program's
 * version, stamp and program version. The two text functions word the refusals for the operator.
 */
#include "db/ServerStructure.h"

#include "db/Database.h"
#include "db/ProgramVersion.h"

#include <QSqlRecord>

namespace ServerStructure {

const QList<std::pair<int, int>>& versions()
{
    // one more pair with each change of the structure (tst_ServerStructure names the stamp when it differs from the last)
    static const QList<std::pair<int, int>> list{
        {1, 506692264},
    };
    return list;
}

int version()
{
    // The version is the first member of the list's last pair, so the order of the list decides
    // it.
    return versions().last().first;
}

Found read(Database& db, int stamp, QString* error, bool* ok)
{
    Found found;
    // to_regclass yields null for a missing table, so a database without ykyf_structure reads as
    // Unstamped instead of failing on the select below.
    const bool exists = db.hasRows({QStringLiteral("select 1 where to_regclass('ykyf_structure') is not null"), {}},
                                   error, ok);
    if (!*ok || !exists)
        return found;
    const QList<QSqlRecord> rows =
        db.records({QStringLiteral("select version, stamp, program from ykyf_structure"), {}}, error, ok);
    // An existing but empty table also leaves the state Unstamped.
    if (!*ok || rows.isEmpty())
        return found;
    found.version = rows.first().value(0).toInt();
    found.program = rows.first().value(2).toString();
    // For example, a stored version equal to version() whose stamp differs from `stamp` falls
    // through to Older.
    if (found.version > version())
        found.state = Found::Newer;
    else if (found.version == version() && rows.first().value(1).toInt() == stamp)
        found.state = Found::Current;
    else
        found.state = Found::Older; // an older version, or this one's before a change of its structure
    return found;
}

bool mayChangeStructure(Database& db, QString* error, bool* ok)
{
    // the tables' owner (or a member of its role) may change them; a database without them needs the right to make
    // tables in the schema
    const QVariant may = db.value(
        {QStringLiteral("select has_schema_privilege(current_schema(), 'CREATE') and coalesce(bool_and(pg_has_role("
                        "c.relowner, 'USAGE')), true) from pg_class c where c.relnamespace = current_schema()::regnamespace"
                        " and c.relkind in ('r', 'p')"),
         {}},
        error, ok);
    return *ok && may.toBool();
}

bool write(Database& db, int stamp, QString* error)
{
    // The delete before the insert keeps a single row, and each step runs only when the one before
    // it succeeded.
    return db.exec({QStringLiteral("create table if not exists ykyf_structure(version integer not null, stamp integer"
                                   " not null, program text not null)"),
                    {}},
                   error)
           && db.exec({QStringLiteral("delete from ykyf_structure"), {}}, error)
           && db.exec({QStringLiteral("insert into ykyf_structure(version, stamp, program) values(?, ?, ?)"),
                       {version(), stamp, QString::fromLatin1(ProgramVersion)}},
                      error);
}

QString newerText(const Found& found)
{
    // The two-argument arg fills %2 and %3 together, and the next arg fills %4.
    return QStringLiteral("服务器上的数据库结构是第 %1 版（由 %2 版的程序建立），比本工作站的程序（%3 版，数据库结构第 %4 版）新。"
                          "请把本工作站的程序升级到 %2 版或更新的版本后再启动。")
        .arg(found.version)
        .arg(found.program, QString::fromLatin1(ProgramVersion))
        .arg(version());
}

QString deniedText(const Found& found, const QString& role)
{
    // Only Unstamped gets the text for a missing structure; every other state reports the stored
    // version and program.
    const QString need =
        found.state == Found::Unstamped
            ? QStringLiteral("服务器上的数据库还没有本程序（%1 版）的数据表，或者是更早的版本建立的，需要建立或升级数据库结构。")
                  .arg(QString::fromLatin1(ProgramVersion))
            : QStringLiteral("服务器上的数据库结构是第 %1 版（由 %2 版的程序建立），本程序（%3 版）需要第 %4 版，要先升级数据库结构。")
                  .arg(found.version)
                  .arg(found.program, QString::fromLatin1(ProgramVersion))
                  .arg(version());
    return need
           + QStringLiteral("数据库用户 %1 没有修改数据库结构的权限：请在 Sys.ini 的 [Database] 中暂时改用数据库所有者的用户"
                            "（User=）启动一次本程序完成这项工作，然后改回日常使用的用户。")
                 .arg(role);
}

} // namespace ServerStructure
