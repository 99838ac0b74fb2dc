#pragma once

#include "ui/Period.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QTimeEdit;

// The period row of the statistics and query windows: a caption, start date `dtp1` and time `dtp2`, "至", end
// date `dtp3` and time `dtp4`, and the common periods "常用时段：" `cbbSD`. It opens on 统计今天.
class PeriodSelector : public QWidget
{
    Q_OBJECT
public:
    explicit PeriodSelector(const QString& caption, QWidget* parent = nullptr);

    // The day the presets count from; the pickers return to 统计今天 of that day.
    void setToday(QDate today);
    // The date of dtp1 with the time of dtp2, to the date of dtp3 with the time of dtp4.
    Period period() const;
    // Sets both dates and the day's first and last second, as choosing the entry in cbbSD does.
    void applyPreset(PeriodPreset preset);

signals:
    void periodChanged();

private:
    QDate m_today;
    QDateEdit* m_startDate;
    QTimeEdit* m_startTime;
    QDateEdit* m_endDate;
    QTimeEdit* m_endTime;
    QComboBox* m_presets;
};
