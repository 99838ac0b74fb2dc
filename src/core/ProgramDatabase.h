#pragma once

#include "core/AppContext.h"
#include "db/DatabaseSettings.h"
#include "db/Schema.h"

// The [Database] section of the program's Sys.ini.
DatabaseSettings databaseSettingsOf(const AppContext& ctx);
// Opens the program's database where Sys.ini says: the file d.mdb in the data folder (the default) or a server;
// `progress` hears the one-time work on a file of an older version.
bool openProgramDatabase(AppContext& ctx, QString* error, const Schema::Progress& progress = {});
