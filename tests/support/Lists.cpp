/*
 * Keeps each record's 名称 up to its first backslash, or all of it when there is none, sorted so the
 * list's order does not matter.
 */
#include "support/Lists.h"

#include "db/Database.h"

namespace Lists {

QStringList drugNames(Database& db, const Statement& list)
{
    QStringList names;
    for (const QSqlRecord& r : db.records(list))
        names << r.value("名称").toString().section('\\', 0, 0);
    names.sort();
    return names;
}

} // namespace Lists
