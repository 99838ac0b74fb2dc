/*
 * Works out whole-day periods for the period presets, counted from a given date, and formats
 * date-times as the stored "yyyy-MM-dd HH:mm:ss" text. Each preset becomes a first and last day,
 * which wholeDays widens to the first and last second. presetNames gives the drop-down captions in
 * the same order.
 */
#include "ui/Period.h"

namespace {

const QTime DayStart(0, 0, 0);
const QTime DayEnd(23, 59, 59);

Period wholeDays(QDate first, QDate last)
{
    return {QDateTime(first, DayStart), QDateTime(last, DayEnd)};
}

} // namespace

QString storedTimeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Period::startText() const
{
    return storedTimeText(start);
}

QString Period::endText() const
{
    return storedTimeText(end);
}

Period presetPeriod(PeriodPreset preset, QDate today)
{
    // The first of the month minus one day is the last day of the month before, whatever its
    // length.
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (preset) {
    case PeriodPreset::Today:
        return wholeDays(today, today);
    case PeriodPreset::Yesterday:
        return wholeDays(today.addDays(-1), today.addDays(-1));
    case PeriodPreset::LastMonth: // in January: the December of the year before
        return wholeDays(firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1));
    case PeriodPreset::ThisMonth:
        return wholeDays(firstOfMonth, today);
    case PeriodPreset::ThisYear:
        return wholeDays(QDate(today.year(), 1, 1), today);
    }
    // Reached only for a value cast from outside the enumeration; it falls back to today.
    return wholeDays(today, today);
}

// PeriodSelector casts a drop-down index to PeriodPreset, so this order must match the
// enumeration.
QStringList presetNames()
{
    return {QStringLiteral("统计今天"), QStringLiteral("统计昨天"), QStringLiteral("统计上月"),
            QStringLiteral("统计本月"), QStringLiteral("统计本年")};
}
