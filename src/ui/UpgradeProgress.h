#pragma once

#include "db/Schema.h"

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// The window "正在升级数据库，请稍候…" of an opening (or a restore) that does one-time work on a file of an older
// version (indexes, search indexes, document sums, the rounding of its stock), its bar showing the share done: made
// at the first report of that work, so an opening without any shows nothing, and closed with this object.
// objectName `frmUpgrade`.
class UpgradeProgress
{
public:
    explicit UpgradeProgress(QWidget* parent = nullptr);
    ~UpgradeProgress();
    UpgradeProgress(const UpgradeProgress&) = delete;
    UpgradeProgress& operator=(const UpgradeProgress&) = delete;

    // What Database::open() reports to.
    Schema::Progress reporter();
    QProgressDialog* window() const { return m_window; }
    bool wasShown() const { return m_shown; }

    static QString text();

private:
    void report(int done, int total);

    QWidget* m_parent;
    QPointer<QProgressDialog> m_window;
    bool m_shown = false;
};
