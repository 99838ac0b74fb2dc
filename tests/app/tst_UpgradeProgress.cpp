/*
 * Checks UpgradeProgress, whose reporter is handed to Database::open as the progress callback. A
 * file built by Fixtures::makeFileBeforeSearchIndexes forces an upgrade. Each callback first
 * forwards to the reporter, then records the frmUpgrade dialog's label, value, maximum and bar
 * text. A file that is already current raises no report, so no window is shown.
 */
#include "db/Database.h"
#include "masterdata/FirstRunContent.h"
#include "support/Fixtures.h"
#include "ui/UpgradeProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QtTest>

// The window an opening shows while it upgrades an older file, before the login.
class TstUpgradeProgress : public QObject
{
    Q_OBJECT
private slots:
    void olderFileShowsTheWindowWhileItUpgrades();
    void currentFileShowsNothing();
};

void TstUpgradeProgress::olderFileShowsTheWindowWhileItUpgrades()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.mdb");
    Fixtures::makeFileBeforeSearchIndexes(path, 2000);
    QStringList seen;
    QList<int> told;
    QList<int> shown;
    QStringList percents;
    {
        // The UpgradeProgress sits in an inner block so it is destroyed before the final check
        // that no visible frmUpgrade window remains.
        UpgradeProgress upgrade;
        const Schema::Progress show = upgrade.reporter();
        Database db{firstRunContent()};
        QVERIFY(db.open(path, nullptr, [&](int done, int total) {
            // show runs before the checks, so the window already reflects this callback's done and
            // total when it is read.
            show(done, total);
            QProgressDialog* window = upgrade.window();
            QVERIFY(window && window->isVisible());
            QCOMPARE(window->objectName(), QStringLiteral("frmUpgrade"));
            seen << window->findChild<QLabel*>()->text();
            told << done;
            shown << window->value();
            QCOMPARE(window->maximum(), total);
            const QProgressBar* bar = window->findChild<QProgressBar*>();
            QVERIFY(bar && bar->isVisible());
            percents << bar->text();
        }));
        QVERIFY(upgrade.wasShown());
    }
    // the bar follows the share of the work done, piece by piece, from the start to the whole
    QCOMPARE(shown, told);
    QCOMPARE(told.first(), 0);
    QCOMPARE(told.last(), Schema::ProgressTotal);
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    // More distinct values than the search build steps plus one requires progress to be reported
    // within steps, not only at their boundaries.
    QVERIFY2(QSet<int>(told.cbegin(), told.cend()).size() > Fixtures::searchBuildSteps() + 1,
             qPrintable(QString::number(told.size())));
    QCOMPARE(percents.first(), QStringLiteral("0%"));
    QCOMPARE(percents.last(), QStringLiteral("100%"));
    QVERIFY(seen.first().startsWith(QStringLiteral("正在升级数据库，请稍候…")));
    // gone once the opening is over, before the login
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(w->objectName() != QStringLiteral("frmUpgrade") || !w->isVisible());
}

void TstUpgradeProgress::currentFileShowsNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.mdb");
    {
        // The first open creates a current file, so reopening it needs no upgrade.
        Database db{firstRunContent()};
        QVERIFY(db.open(path, nullptr));
    }
    UpgradeProgress upgrade;
    Database db{firstRunContent()};
    QVERIFY(db.open(path, nullptr, upgrade.reporter()));
    QVERIFY(!upgrade.wasShown());
}

QTEST_MAIN(TstUpgradeProgress)
#include "tst_UpgradeProgress.moc"
