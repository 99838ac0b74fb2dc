/*
 * Lays out the period row and keeps its four pickers and the preset drop-down in step. Any picker
 * edit emits periodChanged. Choosing a preset computes the period from the stored today through
 * presetPeriod and writes all four pickers under signal blockers, then emits a single
 * periodChanged. period() reads the pickers back, cut to whole seconds.
 */
#include "ui/PeriodSelector.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace {

// The calendar popup lets a date be picked from a calendar as well as typed.
QDateEdit* datePicker(const QString& name)
{
    auto* picker = new QDateEdit;
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

QTimeEdit* timePicker(const QString& name)
{
    auto* picker = new QTimeEdit;
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}

} // namespace

PeriodSelector::PeriodSelector(const QString& caption, QWidget* parent)
    : QWidget(parent), m_today(QDate::currentDate()), m_startDate(datePicker(QStringLiteral("dtp1"))),
      m_startTime(timePicker(QStringLiteral("dtp2"))), m_endDate(datePicker(QStringLiteral("dtp3"))),
      m_endTime(timePicker(QStringLiteral("dtp4"))), m_presets(new QComboBox)
{
    setObjectName(QStringLiteral("periodSelector"));
    m_presets->setObjectName(QStringLiteral("cbbSD"));
    m_presets->addItems(presetNames());

    auto* captionLabel = new QLabel(caption);
    captionLabel->setObjectName(QStringLiteral("lblPeriod"));
    // The buddy makes the caption's mnemonic move focus to the start date.
    captionLabel->setBuddy(m_startDate);
    auto* presetLabel = new QLabel(QStringLiteral("常用时段："));
    presetLabel->setObjectName(QStringLiteral("lblPreset"));
    presetLabel->setBuddy(m_presets);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(captionLabel);
    layout->addWidget(m_startDate);
    layout->addWidget(m_startTime);
    layout->addWidget(new QLabel(QStringLiteral("至")));
    layout->addWidget(m_endDate);
    layout->addWidget(m_endTime);
    layout->addSpacing(12);
    layout->addWidget(presetLabel);
    layout->addWidget(m_presets);
    layout->addStretch(1);

    // Each single picker edit announces a change at once, so an edit spanning two pickers
    // announces twice.
    for (auto* picker : {m_startDate, m_endDate})
        connect(picker, &QDateEdit::dateChanged, this, &PeriodSelector::periodChanged);
    for (auto* picker : {m_startTime, m_endTime})
        connect(picker, &QTimeEdit::timeChanged, this, &PeriodSelector::periodChanged);
    // Choosing an entry applies it; so does choosing the entry already shown again.
    connect(m_presets, &QComboBox::activated, this,
            [this](int index) { applyPreset(static_cast<PeriodPreset>(index)); });

    // Runs last, after the connections exist, so the opening period is announced once.
    setToday(m_today);
}

void PeriodSelector::setToday(QDate today)
{
    m_today = today;
    {
        const QSignalBlocker blocker(m_presets);
        // Setting the index from code does not emit activated, so the preset is applied explicitly
        // below.
        m_presets->setCurrentIndex(int(PeriodPreset::Today));
    }
    applyPreset(PeriodPreset::Today);
}

Period PeriodSelector::period() const
{
    // Milliseconds are dropped, so a typed 08:30:15.250 reads as 08:30:15 and matches the stored
    // text to the second.
    const auto wholeSeconds = [](QTime time) { return QTime(time.hour(), time.minute(), time.second()); };
    return {QDateTime(m_startDate->date(), wholeSeconds(m_startTime->time())),
            QDateTime(m_endDate->date(), wholeSeconds(m_endTime->time()))};
}

void PeriodSelector::applyPreset(PeriodPreset preset)
{
    // Counts from the stored day, not the clock, so the presets follow setToday.
    const Period chosen = presetPeriod(preset, m_today);
    {
        // One announcement for the whole change, not one per picker.
        const QSignalBlocker b1(m_startDate), b2(m_startTime), b3(m_endDate), b4(m_endTime);
        m_startDate->setDate(chosen.start.date());
        m_startTime->setTime(chosen.start.time());
        m_endDate->setDate(chosen.end.date());
        m_endTime->setTime(chosen.end.time());
    }
    // The blockers go out of scope first, so listeners see all four pickers already set. The
    // signal fires even when nothing changed.
    emit periodChanged();
}
