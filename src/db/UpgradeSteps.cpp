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
// How far into a step that is not cut the bar goes by its time alone: the rest waits for the step's end.
constexpr double MostOfAStep = 0.9;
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

void UpgradeSteps::estimateWithinStep()
{
    if (!m_uncut || m_finishedWeight == 0)
        return;
    const double expectedNs = double(m_uncut->weight) * double(m_finishedNs) / double(m_finishedWeight);
    const double part = qMin(MostOfAStep, double(m_inStep.nsecsElapsed()) / qMax(expectedNs, 1.0));
    m_done = qMax(m_done, m_uncutBefore + qint64(double(m_uncut->weight) * part));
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
            if (m_sinceReport.elapsed() >= QuietMs) {
                estimateWithinStep();
                report();
            }
        });
    }
    const auto untick = qScopeGuard([this] { m_db.setTick({}); });
    m_done = 0;
    m_sinceWriteOut.start();
    report();
    for (const Step& step : std::as_const(m_steps)) {
        const qint64 before = m_done;
        m_uncut = step.walked == 0 ? &step : nullptr;
        m_uncutBefore = before;
        m_inStep.start();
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
        m_uncut = nullptr;
        m_finishedWeight += step.weight;
        m_finishedNs += m_inStep.nsecsElapsed();
        m_done = before + step.weight;
        // a step's pages are written and done with: out they go, before the next step's
        if (!writeOut())
            return false;
    }
    if (m_told < Schema::ProgressTotal)
        report();
    return true;
}
