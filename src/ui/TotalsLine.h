#pragma once

#include "db/Statement.h"
#include "ui/Messages.h"

#include <QLabel>

#include <functional>

class Database;
class QTimer;

// The totals line under a list grid: bold, centred, named `lblCount` unless the window renames it.
//
// A list's totals are summed over every row it matches, which for a short quick search code is much of the store:
// summed at each keystroke they would hold up the next one. A keystroke therefore shows its rows at once and its
// totals later: the line says "合计：正在计算……" and sums once typing has paused. Opening a list, showing every
// record or an advanced query sum now, which also forgets a sum still waiting, so that a search typed just before
// cannot overwrite the totals of what is listed now.
class TotalsLine : public QLabel
{
    Q_OBJECT
public:
    // How long typing must pause before a keystroke's totals are summed.
    static constexpr int DelayMs = 300;
    static QString pendingText() { return QStringLiteral("合计：正在计算……"); }

    // Sums the totals into `text`; false when they cannot be read (the sum has told the operator why).
    using Sum = std::function<bool(QString* text)>;

    // The sum of a list's totals statement: read by `read` into its figures, worded by `words`; a failure is told
    // to the operator over `window`.
    template <typename Totals>
    static Sum sumOf(QWidget* window, Database& db, Statement totals,
                     bool (*read)(Database&, const Statement&, Totals*, QString*), QString (*words)(const Totals&))
    {
        return [window, &db, totals = std::move(totals), read, words](QString* text) {
            Totals figures;
            QString error;
            if (!read(db, totals, &figures, &error)) {
                showDatabaseError(window, error);
                return false;
            }
            *text = words(figures);
            return true;
        };
    }

    explicit TotalsLine(QWidget* parent = nullptr);

    // When a list's totals are summed: now, or (for a keystroke) once typing pauses.
    enum class When { Now, Later };

    // Now: shows the totals of `sum` and forgets a sum still waiting; false when it fails, which leaves the line
    // as it was (empty in place of totals still to come). Later: shows "合计：正在计算……" and sums once nothing
    // newer came for DelayMs.
    bool show(Sum sum, When when);
    // True while a keystroke's totals are still to come.
    bool pending() const;

private:
    bool showNow(const Sum& sum);
    void sumPending();

    QTimer* m_timer;
    Sum m_pending;
};

// A sum as totals lines show it: two decimals, no grouping ("%0.2f"); a missing sum (no rows) counts 0.
QString totalFigure(const QVariant& sum);
