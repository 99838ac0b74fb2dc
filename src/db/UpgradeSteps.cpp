#include "db/UpgradeSteps.h"

#include "db/Database.h"

#include <QScopeGuard>

namespace {

// How long the progress goes untold at the most while the work runs: a piece done tells it once this long has
// passed since it was last told (or the share has moved by a hundredth), and a statement that cannot be cut tells it
// again, unchanged, from inside. Often enough for a window to stay alive, and seldom enough that painting the
// window costs the work nothing.
constexpr qint64 QuietMs = 50;
constexpr int StepShare = Schema::ProgressTotal / 100;
// How often the pages written so far go out to the disk: the commit at the end then writes only the last of them,
// rather than a page cache's worth and all the file's growth at once.
constexpr qint64 WriteOutMs = 1000;

} // namespace

UpgradeSteps::UpgradeSteps(Database& db, Schema::Progress progress, QString* error)
    : m_db(db)
    , m_progress(std::move(progress))
    , m_error(error)
{
}

void UpgradeSteps::add(qint64 weight, qint64 walked, Work work)
{
    // every step moves the share a little, however few its rows
    const qint64 w = qMax<qint64>(weight, 1);
    m_steps.append({w, walked, std::move(work)});
    m_total += w;
}

int UpgradeSteps::share() const
{
    return int(m_done * Schema::ProgressTotal / qMax<qint64>(m_total, 1));
}

void UpgradeSteps::report()
{
    if (!m_progress)
        return;
    m_told = share();
    m_progress(m_told, Schema::ProgressTotal);
    m_sinceReport.start();
}

bool UpgradeSteps::writeOut()
{
    if (!m_progress)
        return true;
    // told on both sides: the write is a wait of its own
    report();
    const bool written = m_db.writeOut(m_error);
    m_sinceWriteOut.start();
    report();
    return written;
}

void UpgradeSteps::reportDue()
{
    if (m_sinceReport.elapsed() >= QuietMs || share() >= m_told + StepShare)
        report();
}

bool UpgradeSteps::run()
{
    if (m_progress) {
        m_db.setTick([this] {
            if (m_sinceReport.elapsed() >= QuietMs)
                report();
        });
    }
    const auto untick = qScopeGuard([this] { m_db.setTick({}); });
    m_done = 0;
    m_sinceWriteOut.start();
    report();
    for (const Step& step : std::as_const(m_steps)) {
        const qint64 before = m_done;
        qint64 covered = 0;
        bool written = true;
        const auto told = [&](qint64 rows) {
            covered = qMin(covered + rows, step.walked);
            m_done = before + step.weight * covered / qMax<qint64>(step.walked, 1);
            if (written && m_sinceWriteOut.elapsed() >= WriteOutMs)
                written = writeOut();
            else
                reportDue();
        };
        if (!step.work(told) || !written)
            return false;
        m_done = before + step.weight;
        // a step's pages are written and done with: out they go, before the next step's
        if (!writeOut())
            return false;
    }
    if (m_told < Schema::ProgressTotal)
        report();
    return true;
}
