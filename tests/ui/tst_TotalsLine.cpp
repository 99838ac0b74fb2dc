/*
 * Tests TotalsLine, which shows a totals text either at once or after a typing pause. A Now
 * request runs its sum immediately and returns whether it succeeded. A Later request shows a
 * placeholder, and only the last Later request still waiting when the delay ends is run. Each sum
 * counts its runs, so the tests can prove that replaced or cancelled requests never ran.
 */
#include "ui/TotalsLine.h"

#include <QtTest>

// A sum that counts its runs and answers with its name, or fails.
struct CountedSum
{
    QString name;
    bool fails = false;
    int runs = 0;

    // The lambda captures this, so the CountedSum must outlive any line that may still run it; it
    // writes name even when it then reports failure.
    TotalsLine::Sum sum()
    {
        return [this](QString* text) {
            ++runs;
            *text = name;
            return !fails;
        };
    }
};

class TstTotalsLine : public QObject
{
    Q_OBJECT
private slots:
    void keystrokesSumOnlyTheLastOnceTypingPauses();
    void totalsShownNowReplaceThoseStillToCome();
    void aFailedSumLeavesNoPlaceholder_data();
    void aFailedSumLeavesNoPlaceholder();
};

void TstTotalsLine::keystrokesSumOnlyTheLastOnceTypingPauses()
{
    TotalsLine line;
    CountedSum opening{"合计：记录[9]"}, first{"合计：记录[3]"}, second{"合计：记录[1]"};
    QVERIFY(line.show(opening.sum(), TotalsLine::When::Now));
    QCOMPARE(line.text(), QString("合计：记录[9]"));
    line.show(first.sum(), TotalsLine::When::Later);
    QCOMPARE(line.text(), QString("合计：正在计算……"));
    QVERIFY(line.pending());
    line.show(second.sum(), TotalsLine::When::Later);
    // QTRY_COMPARE polls until the delayed sum has run; the first Later request was replaced
    // before its delay ended, so only the second ever runs.
    QTRY_COMPARE(line.text(), QString("合计：记录[1]"));
    QVERIFY(!line.pending());
    QCOMPARE(opening.runs, 1);
    QCOMPARE(first.runs, 0);
    QCOMPARE(second.runs, 1);
}

void TstTotalsLine::totalsShownNowReplaceThoseStillToCome()
{
    TotalsLine line;
    CountedSum keystroke{"合计：记录[1]"}, all{"合计：记录[9]"};
    line.show(keystroke.sum(), TotalsLine::When::Later);
    QVERIFY(line.show(all.sum(), TotalsLine::When::Now));
    QCOMPARE(line.text(), QString("合计：记录[9]"));
    // Waiting twice the delay gives the cancelled Later request time to fire if it were still
    // scheduled.
    QTest::qWait(TotalsLine::DelayMs * 2);
    QCOMPARE(line.text(), QString("合计：记录[9]"));
    QCOMPARE(keystroke.runs, 0);
}

void TstTotalsLine::aFailedSumLeavesNoPlaceholder_data()
{
    QTest::addColumn<bool>("keystrokeFirst");
    QTest::addColumn<TotalsLine::When>("failing");
    QTest::addColumn<QString>("shown");
    // a failure shown now keeps the totals of what was listed before …
    QTest::newRow("now") << false << TotalsLine::When::Now << "合计：记录[9]";
    // … but never leaves the line saying the totals are on their way
    QTest::newRow("now, after a keystroke") << true << TotalsLine::When::Now << "";
    // A failing Later sum runs once after the delay and leaves an empty line rather than the
    // placeholder.
    QTest::newRow("later") << false << TotalsLine::When::Later << "";
}

void TstTotalsLine::aFailedSumLeavesNoPlaceholder()
{
    QFETCH(bool, keystrokeFirst);
    QFETCH(TotalsLine::When, failing);
    QFETCH(QString, shown);
    TotalsLine line;
    CountedSum opening{"合计：记录[9]"}, keystroke{"合计：记录[1]"}, broken{"", true};
    line.show(opening.sum(), TotalsLine::When::Now);
    if (keystrokeFirst)
        line.show(keystroke.sum(), TotalsLine::When::Later);
    // A failing Now sum makes show return false, while a Later request returns true because its
    // sum has not run yet.
    QCOMPARE(line.show(broken.sum(), failing), failing == TotalsLine::When::Later);
    QTRY_VERIFY(!line.pending());
    QCOMPARE(broken.runs, 1);
    QCOMPARE(line.text(), shown);
}

QTEST_MAIN(TstTotalsLine)
#include "tst_TotalsLine.moc"
