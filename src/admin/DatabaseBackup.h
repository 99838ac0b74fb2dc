#pragma once

#include "db/Schema.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// The tables every database of this program has; a backup without them is not one of ours.
const QStringList& requiredTables();
// The name of the backup file in a backup folder: d.mdb, a copy of the database file; on a server d.dump, the
// server's own backup format.
QString backupFileName(const Database& db);
// Gives a complete file its final name in one step, replacing a file of that name.
bool replaceFile(const QString& from, const QString& to, QString* error);

// The dated backup folder under the program folder: <program folder>/dbbak/yyyy-MM-dd/
QString datedBackupFolder(const QString& dataDir, const QDate& today);

// How far a long copy has come, in steps of `total`; returning false stops it.
using CopyProgress = std::function<bool(qint64 done, qint64 total)>;

// Writes a consistent copy of the open database (on a server: see ServerBackup::backup) to `targetFile`, replacing a file of that name. The copy is
// read page by page through the connection, so neither a statement in progress nor another program writing
// leaves a torn file; it is written under a temporary name and takes the target's name only once complete.
bool backupDatabase(Database& db, const QString& targetFile, QString* error, const CopyProgress& progress = {});

enum class RestoreOutcome {
    Restored,
    Missing,      // no such file
    Unusable,     // not a database of this program, or damaged
    Busy,         // another program holds the database
    Cancelled,
    Failed,       // anything else; the database is as it was
    ReopenFailed, // restored, but the connection could not be opened again
};

// Replaces the content of the open database by the database in `sourceFile` (on a server: see
// ServerBackup::restore). The file is checked first (it
// opens as a database, passes the integrity check and has this program's tables) on a copy beside the
// database; the copy then goes into the database in one transaction, so the database ends either wholly
// restored or as it was, even if the program is killed on the way. A backup of an older version gets what it
// lacks on the copy, before it goes in, with `upgrade` hearing that work as an opening's does. The same connection
// object is reopened afterwards, so every window goes on working with it.
RestoreOutcome restoreDatabase(Database& db, const QString& sourceFile, QString* error,
                               const CopyProgress& progress = {}, const Schema::Progress& upgrade = {});
