/*
 * A bold, centred label whose text comes from a Sum callback, either at once or once a single-shot
 * timer of DelayMs fires. Each later request restarts the timer, so only the last request of a run
 * of keystrokes is summed.
 */
#include "ui/TotalsLine.h"

#include <QTimer>

TotalsLine::TotalsLine(QWidget* parent)
    : QLabel(parent), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("lblCount"));
    setAlignment(Qt::AlignCenter);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    m_timer->setSingleShot(true);
    m_timer->setInterval(DelayMs);
    connect(m_timer, &QTimer::timeout, this, &TotalsLine::sumPending);
}

bool TotalsLine::showNow(const Sum& sum)
{
    // Read before stopping the timer, since pending() asks the timer.
    const bool wasPending = pending();
    m_timer->stop();
    m_pending = {};
    QString text;
    if (!sum(&text)) {
        if (wasPending)
            clear();
        return false;
    }
    setText(text);
    return true;
}

bool TotalsLine::show(Sum sum, When when)
{
    if (when == When::Now)
        return showNow(sum);
    m_pending = std::move(sum);
    setText(pendingText());
    // Restarting drops the earlier wait, and its Sum has just been replaced.
    m_timer->start();
    return true;
}

bool TotalsLine::pending() const
{
    return m_timer->isActive();
}

void TotalsLine::sumPending()
{
    // Moved out before running, so m_pending is empty while the sum runs.
    const Sum sum = std::move(m_pending);
    m_pending = {};
    QString text;
    if (sum && sum(&text))
        setText(text);
    else
        clear();
}

QString totalFigure(const QVariant& sum)
{
    // For example, 3.456 gives "3.46", and a null sum gives "0.00".
    return QString::number(sum.isNull() ? 0.0 : sum.toDouble(), 'f', 2);
}
