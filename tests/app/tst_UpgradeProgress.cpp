#include "db/Database.h"
#include "masterdata/FirstRunContent.h"
#include "support/Fixtures.h"
#include "ui/UpgradeProgress.h"

#include <QApplication>
#include <QLabel>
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
    Fixtures::makeFileBeforeSearchIndexes(path, 100);
    QStringList seen;
    QList<int> values;
    {
        UpgradeProgress upgrade;
        const Schema::Progress show = upgrade.reporter();
        Database db{firstRunContent()};
        QVERIFY(db.open(path, nullptr, [&](int done, int total) {
            show(done, total);
            QProgressDialog* window = upgrade.window();
            QVERIFY(window && window->isVisible());
            QCOMPARE(window->objectName(), QStringLiteral("frmUpgrade"));
            seen << window->findChild<QLabel*>()->text();
            values << window->value();
        }));
        QVERIFY(upgrade.wasShown());
    }
    // a step for each search index and table of short substrings and one for the rounding of the stock, told
    // before the first and after each
    QList<int> steps;
    for (int done = 0; done <= Fixtures::searchBuildSteps() + 1; ++done)
        steps << done;
    QCOMPARE(values, steps);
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
