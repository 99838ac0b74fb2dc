#include "support/Widgets.h"
#include "ui/ProgressWindow.h"

#include <QProgressDialog>
#include <QtTest>

// The progress window of long work: hidden for short work, shown and stoppable for long work.
class TstProgressWindow : public QObject
{
    Q_OBJECT
private slots:
    void shortWorkShowsNothing();
    void longWorkShowsTheWindowAndCanBeStopped();
};

void TstProgressWindow::shortWorkShowsNothing()
{
    ProgressWindow progress(nullptr, "正在备份数据，请稍候……");
    for (int i = 1; i <= 10; ++i)
        QVERIFY(progress.report(i, 10));
    QVERIFY(!topLevel("progressWindow"));
}

void TstProgressWindow::longWorkShowsTheWindowAndCanBeStopped()
{
    ProgressWindow progress(nullptr, "正在恢复数据，请稍候……");
    QVERIFY(progress.report(1, 100));
    QTest::qWait(450);
    // a phase that does not advance still brings the window up
    QVERIFY(progress.report(1, 100));
    auto* dialog = qobject_cast<QProgressDialog*>(topLevel("progressWindow"));
    QVERIFY(dialog);
    QCOMPARE(dialog->labelText(), "正在恢复数据，请稍候……");
    QVERIFY(dialog->isModal());
    QVERIFY(progress.report(50, 100));
    QCOMPARE(dialog->value(), 500);
    dialog->cancel();
    QVERIFY(!progress.report(60, 100));
}

QTEST_MAIN(TstProgressWindow)
#include "tst_ProgressWindow.moc"
