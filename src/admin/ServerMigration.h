#pragma once

#include "admin/DatabaseBackup.h"
#include "db/DatabaseSettings.h"

#include <functional>

// Moving a database file (d.mdb) onto a database server, for several workstations on one stock.
namespace ServerMigration {

// Hears one line per table once it is copied and checked.
using Log = std::function<void(const QString& line)>;

// Copies every table of `sourceFile` into the server database of `target`, which gets the schema when it has none
// and must not hold documents, stock or drugs yet. Each table is emptied and copied in one transaction of its own,
// its rows in their stored order with their ids (document numbers included), and the ids' sequences moved past
// them. The copy counts as done only when every table holds as many rows on the server as in the file and every
// money and quantity column sums the same; otherwise `error` names the table that differs, and the server
// database is emptied again, so it can be tried once more. The file is only read.
bool migrate(const QString& sourceFile, const DatabaseSettings& target, QString* error, const Log& log = {},
             const CopyProgress& progress = {});

} // namespace ServerMigration
