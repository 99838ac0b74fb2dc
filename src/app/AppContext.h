#pragma once

#include "app/Session.h"
#include "app/Settings.h"
#include "app/SystemControl.h"
#include "db/Database.h"

#include <QDir>

// What every window works with: the one database connection, the shared values, the program folder and the
// desktop services.
struct AppContext
{
    Database& db;
    Session& session;
    QString programDir; // folder of the executable: d.mdb, Sys.ini, RepMod/, dbbak/ live here
    SystemControl& system;

    QString programPath(const QString& name) const { return QDir(programDir).filePath(name); }
    Settings settings() const { return Settings(programPath(QStringLiteral("Sys.ini"))); }
    QString databasePath() const { return programPath(QStringLiteral("d.mdb")); }
};
