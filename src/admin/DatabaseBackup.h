#pragma once

#include "admin/BackupFile.h"
#include "db/Schema.h"

#include <QString>

class Database;

// Writes a consistent copy of the open database (on a server: see ServerBackup::backup) to `targetFile`, replacing a file of that name. The copy is
// read page by page through the connection, so neither a statement in progress nor another program writing
// leaves a torn file; it is written under a temporary name and takes the target's name only once complete.
bool backupDatabase(Database& db, const QString& targetFile, QString* error, const CopyProgress& progress = {});

// Replaces the content of the open database by the database in `sourceFile` (on a server: see
// ServerBackup::restore). The file is checked first (it
// opens as a database, passes the integrity check and has this program's tables) on a copy beside the
// database; the copy then goes into the database in one transaction, so the database ends either wholly
// restored or as it was, even if the program is killed on the way. A backup of an older version gets what it
// lacks on the copy, before it goes in, with `upgrade` hearing that work as an opening's does. The same connection
// object is reopened afterwards, so every window goes on working with it.
RestoreOutcome restoreDatabase(Database& db, const QString& sourceFile, QString* error,
                               const CopyProgress& progress = {}, const Schema::Progress& upgrade = {});
