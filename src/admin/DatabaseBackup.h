#pragma once

#include <QDate>
#include <QString>

class Database;

// The dated backup folder under the program folder: <program folder>/dbbak/yyyy-MM-dd/
QString datedBackupFolder(const QString& programDir, const QDate& today);

// Writes a consistent copy of the open database to `targetFile`, replacing a file of that name. The copy is
// made by the database itself, so a statement in progress never leaves a torn file; the old copy is replaced
// only once the new one is complete.
bool backupDatabase(Database& db, const QString& targetFile, QString* error);
