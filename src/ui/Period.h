#pragma once

#include <QDateTime>
#include <QStringList>

// The common periods of the statistics and query windows: 统计今天, 统计昨天, 统计上月, 统计本月, 统计本年.
enum class PeriodPreset { Today, Yesterday, LastMonth, ThisMonth, ThisYear };

// A span of document time, both ends included, to the second.
struct Period
{
    QDateTime start;
    QDateTime end;

    // The ends as they are stored and compared: "yyyy-MM-dd HH:mm:ss".
    QString startText() const;
    QString endText() const;
};

// The period a preset gives on `today`: whole days from 00:00:00 (a document stamped at midnight belongs to its
// day) to 23:59:59.
Period presetPeriod(PeriodPreset preset, QDate today);
// The entries of the preset drop-down, in the order of PeriodPreset.
QStringList presetNames();
// Stored time text of a date-time: "yyyy-MM-dd HH:mm:ss".
QString storedTimeText(const QDateTime& time);
