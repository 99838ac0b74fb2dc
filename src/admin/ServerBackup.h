#pragma once

#include "admin/BackupFile.h"
#include "db/DatabaseSettings.h"

#include <QProcessEnvironment>
#include <QStringList>

class Database;

// Backup and restore of a database on the server, through the server's own client programs (pg_dump, pg_restore,
// psql). The connection settings reach them in their environment, never on a command line.
namespace ServerBackup {

// Where the client program `name` is: on PATH, else in the newest of Debian's /usr/lib/postgresql/<version>/bin.
// Empty when it is not installed.
QString clientProgram(const QString& name);

// The settings the open connection was made with.
DatabaseSettings settingsOf(const Database& db);
// The environment for a client program: the current one with PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE
// (or PGSERVICE) of `settings`.
QProcessEnvironment environmentFor(const DatabaseSettings& settings);

// Writes the open server database into `targetFile` in the client's custom format, under a temporary name first,
// so a backup that fails leaves an earlier file of that name as it was.
bool backup(Database& db, const QString& targetFile, QString* error, const CopyProgress& progress = {});

// Replaces the content of the open server database by the backup in `sourceFile`. The file is read through once
// before anything changes (a damaged or cut-off file goes no further); the database's tables are then dropped and
// the backup's created and filled in one transaction, which ends only after the operators are found readable, so
// the database ends wholly restored or as it was. The connection is opened again afterwards, which gives a backup
// of an older version what it lacks.
RestoreOutcome restore(Database& db, const QString& sourceFile, QString* error, const CopyProgress& progress = {});

} // namespace ServerBackup
