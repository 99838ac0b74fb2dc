#include "db/Database.h"
#include "db/Schema.h"

// Opening is connecting and then giving the database what its schema lacks; the connection itself knows nothing
// of the schema.

bool Database::open(const QString& path, QString* error, const Schema::Progress& progress)
{
    if (!connectFile(path, error))
        return false;
    if (!Schema::ensure(*this, error, progress)) {
        close();
        return false;
    }
    return true;
}

bool Database::openServer(const DatabaseSettings& settings, QString* error)
{
    if (!connectServer(settings, error))
        return false;
    if (!setBusyTimeout(BusyTimeoutMs, error) || !Schema::ensure(*this, error)) {
        close();
        return false;
    }
    return true;
}
