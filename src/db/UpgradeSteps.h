#pragma once

#include "db/Pieces.h"
#include "db/SchemaTypes.h"

#include <QElapsedTimer>
#include <QList>

class Database;

// The one-time work of opening a file of an older version, step by step, told to a Schema::Progress in thousandths
// of the whole. Each step weighs what it reads (its rows, times what a row costs it); a step cut into pieces moves
// the share piece by piece, and a statement that cannot be cut keeps the progress told through the connection's
// tick (Database::setTick), so the progress never goes quiet for long.
class UpgradeSteps
{
public:
    // A step: runs its work, telling the rows its pieces cover.
    using Work = std::function<bool(const Pieces::Told& told)>;

    // `error` hears why the work stopped, when it was not a step's own failure.
    UpgradeSteps(Database& db, Schema::Progress progress, QString* error);
    UpgradeSteps(const UpgradeSteps&) = delete;
    UpgradeSteps& operator=(const UpgradeSteps&) = delete;

    // A step of `weight`, whose pieces cover `walked` rows in all (0 for a step that is not cut).
    void add(qint64 weight, qint64 walked, Work work);
    bool isEmpty() const { return m_steps.isEmpty(); }
    // Tells 0, runs the steps in order and tells the whole; stops at the first step that fails.
    bool run();

private:
    struct Step
    {
        qint64 weight;
        qint64 walked;
        Work work;
    };
    int share() const;
    void report();
    // Tells the progress when it has gone untold for long enough, or moved enough.
    void reportDue();
    // Inside a step that is not cut into pieces: the share it has probably reached, from the time it has taken
    // against the time the steps done so far took for their weight (never past most of the step, which ends it).
    void estimateWithinStep();
    // While the progress is told: the pages written so far go out to the file (see Database::writeOut), so the
    // commit at the end has only the last of them to write.
    bool writeOut();

    Database& m_db;
    Schema::Progress m_progress;
    QList<Step> m_steps;
    qint64 m_total = 0;
    qint64 m_done = 0;
    int m_told = 0;
    QString* m_error;
    QElapsedTimer m_sinceReport;
    QElapsedTimer m_sinceWriteOut;
    // the step running, when it is not cut, and what the finished steps weighed and took
    const Step* m_uncut = nullptr;
    qint64 m_uncutBefore = 0;
    QElapsedTimer m_inStep;
    qint64 m_finishedWeight = 0;
    qint64 m_finishedNs = 0;
};
