/*
 * Checks the time ranges behind the period presets and the PeriodSelector that offers them, plus
 * how totalFigure prints a sum. presetPeriod turns a preset and a given today into start and end
 * times. The selector applies a preset when an entry is activated, or builds the period from its
 * two date and two time pickers. setToday pins "today" so the expected texts are fixed.
 */
#include "ui/Period.h"
#include "ui/PeriodSelector.h"
#include "ui/TotalsLine.h"

#include "support/Widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QtTest>

class TstPeriod : public QObject
{
    Q_OBJECT
private slots:
    void presets_data();
    void presets();
    void selectorOpensOnTodayFromMidnight();
    void choosingAnEntryAppliesIt();
    void editedPickersMakeThePeriod();
    void totalFigures_data();
    void totalFigures();
};

void TstPeriod::presets_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // A fixed date makes every expected text independent of the day the test runs.
    const QDate day(2009, 4, 15);
    QTest::newRow("today") << day << int(PeriodPreset::Today) << "2009-04-15 00:00:00" << "2009-04-15 23:59:59";
    QTest::newRow("yesterday") << day << int(PeriodPreset::Yesterday) << "2009-04-14 00:00:00"
                               << "2009-04-14 23:59:59";
    // 2024 is a leap year, so the day before March 1 is February 29.
    QTest::newRow("yesterday of the first of March in a leap year")
        << QDate(2024, 3, 1) << int(PeriodPreset::Yesterday) << "2024-02-29 00:00:00" << "2024-02-29 23:59:59";
    QTest::newRow("last month") << day << int(PeriodPreset::LastMonth) << "2009-03-01 00:00:00"
                                << "2009-03-31 23:59:59";
    QTest::newRow("last month in January is December of the year before")
        << QDate(2010, 1, 20) << int(PeriodPreset::LastMonth) << "2009-12-01 00:00:00" << "2009-12-31 23:59:59";
    // 2009 is not a leap year, so last month seen from March 31 ends on February 28, not the 31st.
    QTest::newRow("last month ends on its own last day")
        << QDate(2009, 3, 31) << int(PeriodPreset::LastMonth) << "2009-02-01 00:00:00" << "2009-02-28 23:59:59";
    // This month and this year end today at 23:59:59, not at the end of the month or year.
    QTest::newRow("this month") << day << int(PeriodPreset::ThisMonth) << "2009-04-01 00:00:00"
                                << "2009-04-15 23:59:59";
    QTest::newRow("this year") << day << int(PeriodPreset::ThisYear) << "2009-01-01 00:00:00"
                               << "2009-04-15 23:59:59";
}

void TstPeriod::presets()
{
    QFETCH(QDate, today);
    QFETCH(int, preset);
    QFETCH(QString, start);
    QFETCH(QString, end);
    const Period period = presetPeriod(static_cast<PeriodPreset>(preset), today);
    QCOMPARE(period.startText(), start);
    QCOMPARE(period.endText(), end);
}

void TstPeriod::selectorOpensOnTodayFromMidnight()
{
    PeriodSelector selector(QStringLiteral("入库时间："));
    auto* presets = control<QComboBox>(&selector, QStringLiteral("cbbSD"));
    QVERIFY(presets);
    // Five entries, opening on the first one with today's whole day from midnight to 23:59:59.
    QCOMPARE(presets->count(), 5);
    QCOMPARE(presets->currentText(), QStringLiteral("统计今天"));
    const Period period = selector.period();
    QCOMPARE(period.start, QDateTime(QDate::currentDate(), QTime(0, 0, 0)));
    QCOMPARE(period.end, QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    for (const char* name : {"dtp1", "dtp3"})
        QVERIFY(control<QDateEdit>(&selector, QString::fromLatin1(name)));
    for (const char* name : {"dtp2", "dtp4"})
        QVERIFY(control<QTimeEdit>(&selector, QString::fromLatin1(name)));
}

void TstPeriod::choosingAnEntryAppliesIt()
{
    PeriodSelector selector(QStringLiteral("付款时间："));
    selector.setToday(QDate(2010, 1, 20));
    QSignalSpy changed(&selector, &PeriodSelector::periodChanged);
    auto* presets = control<QComboBox>(&selector, QStringLiteral("cbbSD"));
    // An edited start time is reset by the preset.
    control<QTimeEdit>(&selector, QStringLiteral("dtp2"))->setTime(QTime(8, 30, 0));
    presets->setCurrentIndex(int(PeriodPreset::LastMonth));
    // setCurrentIndex does not emit activated, which only user choices raise, so the test emits it
    // itself to apply the preset.
    emit presets->activated(int(PeriodPreset::LastMonth));
    QCOMPARE(selector.period().startText(), QStringLiteral("2009-12-01 00:00:00"));
    QCOMPARE(selector.period().endText(), QStringLiteral("2009-12-31 23:59:59"));
    QCOMPARE(changed.count(), 2); // the edited time, then the preset once
}

void TstPeriod::editedPickersMakeThePeriod()
{
    PeriodSelector selector(QStringLiteral("入库时间："));
    selector.setToday(QDate(2009, 4, 15));
    // Only dtp1's date and dtp4's time change: the start keeps 00:00:00 and the end keeps today's
    // date.
    control<QDateEdit>(&selector, QStringLiteral("dtp1"))->setDate(QDate(2009, 4, 1));
    control<QTimeEdit>(&selector, QStringLiteral("dtp4"))->setTime(QTime(12, 0, 5));
    QCOMPARE(selector.period().startText(), QStringLiteral("2009-04-01 00:00:00"));
    QCOMPARE(selector.period().endText(), QStringLiteral("2009-04-15 12:00:05"));
}

void TstPeriod::totalFigures_data()
{
    QTest::addColumn<QVariant>("sum");
    QTest::addColumn<QString>("shown");
    // An invalid QVariant, as a sum over no rows gives, prints as 0.00.
    QTest::newRow("no rows") << QVariant() << "0.00";
    QTest::newRow("rounded half up") << QVariant(6.255) << "6.25"; // binary 6.2549…
    // Two decimals and no thousands separators.
    QTest::newRow("no grouping") << QVariant(1234567.891) << "1234567.89";
    QTest::newRow("negative") << QVariant(-3.5) << "-3.50";
}

void TstPeriod::totalFigures()
{
    QFETCH(QVariant, sum);
    QFETCH(QString, shown);
    QCOMPARE(totalFigure(sum), shown);
}

QTEST_MAIN(TstPeriod)
#include "tst_Period.moc"
