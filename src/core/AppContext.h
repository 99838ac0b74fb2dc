#pragma once

#include "core/ProgramFolders.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SystemControl.h"
#include "db/Database.h"

#include <QDir>

// What every window works with: the one database connection, the shared values, the program's folders and the
// desktop services.
struct AppContext
{
    Database& db;
    Session& session;
    ProgramFolders folders;
    SystemControl& system;

    // A file the program ships: the manual, the default background picture.
    QString programPath(const QString& name) const { return folders.programPath(name); }
    // A file the program writes: the database, Sys.ini, backups.
    QString dataPath(const QString& name) const { return folders.dataPath(name); }
    Settings settings() const { return Settings(dataPath(QStringLiteral("Sys.ini"))); }
    QString databasePath() const { return dataPath(QStringLiteral("d.mdb")); }
    QString manualPath() const { return programPath(QStringLiteral("药库药房管理系统说明书.doc")); }
};
