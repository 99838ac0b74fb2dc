#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// What the file's and the server's backup and restore share: the backup's file, its check and its outcome.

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

// A path as the operating system's file functions take it.
QByteArray nativeFileName(const QString& path);

enum class RestoreOutcome {
    Restored,
    Missing,      // no such file
    Unusable,     // not a database of this program, or damaged
    Busy,         // another program holds the database
    Cancelled,
    Failed,       // anything else; the database is as it was
    ReopenFailed, // restored, but the connection could not be opened again
};
