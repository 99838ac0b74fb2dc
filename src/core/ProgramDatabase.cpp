/*
 * Reads the [Database] section of the data folder's Sys.ini and opens either a server connection
 * or the local database file, as those settings choose.
 */
#include "core/ProgramDatabase.h"

DatabaseSettings databaseSettingsOf(const AppContext& ctx)
{
    return DatabaseSettings::read(ctx.dataPath(QStringLiteral("Sys.ini")));
}

bool openProgramDatabase(AppContext& ctx, QString* error, const Schema::Progress& progress)
{
    const DatabaseSettings settings = databaseSettingsOf(ctx);
    return settings.isServer() ? ctx.db.openServer(settings, error) : ctx.db.open(ctx.databasePath(), error, progress);
}
