#include "db/Database.h"
#include "db/Schema.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <chrono>
#include <future>

// Opening is connecting and then giving the database what its schema lacks; the connection itself knows nothing
// of the schema.

namespace {

// How often the progress is told while the one-time work runs aside: the window paints and answers the desktop
// that often, whatever the work is in the middle of.
constexpr auto TellEvery = std::chrono::milliseconds(50);

} // namespace

bool Database::open(const QString& path, QString* error, const Schema::Progress& progress)
{
    if (!connectFile(path, error))
        return false;
    if (progress && Schema::isOlder(*this) && !upgradeAside(path, error, progress)) {
        close();
        return false;
    }
    if (!Schema::ensure(*this, error, progress)) {
        close();
        return false;
    }
    return true;
}

bool Database::upgradeAside(const QString& path, QString* error, const Schema::Progress& progress)
{
    // The work runs on a connection of its own on another thread: a single step of it (sorting an index's keys,
    // writing out a full page cache, freeing a dropped index's pages) can take seconds on a large file, which on
    // this thread would leave the window unpainted. Here the share it reached is told every moment, and a
    // statement asked for meanwhile (an event the window lets through) is refused as during a tick. Every share
    // the work tells is told here, in order.
    QMutex reportsLock;
    QList<QPair<int, int>> reports;
    QString asideError;
    std::future<bool> upgraded = std::async(std::launch::async, [&] {
        Database aside(m_firstRun);
        return aside.connectFile(path, &asideError) && Schema::ensure(aside, &asideError, [&](int done, int total) {
            const QMutexLocker locked(&reportsLock);
            reports.append({done, total});
        });
    });
    m_ticking = true;
    // an older file is upgraded here unless another copy of the program is at it: its window shows at once, told
    // while the work waits for the file too
    QPair<int, int> last{0, Schema::ProgressTotal};
    progress(0, Schema::ProgressTotal);
    const auto tell = [&] {
        QList<QPair<int, int>> told;
        {
            const QMutexLocker locked(&reportsLock);
            told.swap(reports);
        }
        bool moved = false;
        for (const auto& [done, total] : std::as_const(told)) {
            if (last == qMakePair(done, total))
                continue;
            progress(done, total);
            last = qMakePair(done, total);
            moved = true;
        }
        // nothing new: the share reached is told again, the window painting meanwhile
        if (!moved)
            progress(last.first, last.second);
    };
    while (upgraded.wait_for(TellEvery) != std::future_status::ready)
        tell();
    m_ticking = false;
    const bool ok = upgraded.get();
    tell();
    if (!ok && error)
        *error = asideError;
    return ok;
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
