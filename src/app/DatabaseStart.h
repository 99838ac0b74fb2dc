#pragma once

#include "app/AppContext.h"
#include "db/DatabaseSettings.h"
#include "db/Schema.h"

class QWidget;

// The [Database] section of the program's Sys.ini.
DatabaseSettings databaseSettingsOf(const AppContext& ctx);
// Opens the program's database where Sys.ini says: the file d.mdb in the data folder (the default) or a server;
// `progress` hears the one-time work on a file of an older version.
bool openProgramDatabase(AppContext& ctx, QString* error, const Schema::Progress& progress = {});
// At start: a server that cannot be reached is tried again as long as the operator asks for it (重试); false when
// the operator quits instead. The file's faults are shown as before and the program starts. An older file's
// upgrade shows its progress window.
bool openProgramDatabaseOrQuit(AppContext& ctx, QWidget* parent);
