#include "db/Database.h"
#include "masterdata/FirstRunContent.h"
#include "support/Fixtures.h"
#include "support/Saver.h"
#include "support/StockAudit.h"

#include <QRandomGenerator>
#include <QtTest>

// A program killed (SIGKILL) at any moment leaves every document whole or absent, and a database (file or
// server) it can start from.
class TstCrashSafety : public QObject
{
    Q_OBJECT
private slots:
    void killedDuringSavesLeavesEveryDocumentWholeOrAbsent();
    void killedDuringFirstStartLeavesNothingOrEverything();
};

void TstCrashSafety::killedDuringSavesLeavesEveryDocumentWholeOrAbsent()
{
    Saver::Place place;
    QVERIFY(place.create());
    QRandomGenerator random(20261212);
    const int rounds = Saver::rounds(15);
    int saves = 0;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<QProcess> saver(Saver::start({"book", place.where(), QString::number(round), "0"}));
        QVERIFY2(saver->waitForStarted(), qPrintable(saver->errorString()));
        // now during the start, mostly in the middle of saving
        QTest::qWait(random.bounded(20, 600));
        saver->kill(); // SIGKILL
        QVERIFY(saver->waitForFinished());
        saves += QString::fromUtf8(saver->readAllStandardOutput()).count("saved ");

        Database db{firstRunContent()};
        QString error;
        QVERIFY2(place.open(db, &error), qPrintable(QString("round %1: %2").arg(round).arg(error)));
        const QStringList faults = StockAudit::faults(db);
        QVERIFY2(faults.isEmpty(), qPrintable(QString("round %1:\n").arg(round) + faults.join('\n')));
    }
    // the rounds did book documents, and these are all still there
    Database db{firstRunContent()};
    QVERIFY(place.open(db));
    const int stored = Fixtures::count(db, "yk_rk") + Fixtures::count(db, "yk_ck") + Fixtures::count(db, "yf_rk")
                       + Fixtures::count(db, "yf_ck");
    QVERIFY2(saves > 0, "no save finished before the kills");
    QVERIFY2(stored >= saves, qPrintable(QString("%1 documents reported saved, %2 stored").arg(saves).arg(stored)));
    qInfo("%d rounds killed, %d documents saved before the kills", rounds, saves);

    // the audit is no formality: a changed stock and a lost line are both reported
    QVERIFY(db.exec({"update yk_kcsub set 结存 = 结存 + 1 where id = (select min(id) from yk_kcsub)", {}}));
    QVERIFY(db.exec({"delete from yk_ckyp where rowid = (select min(rowid) from yk_ckyp)", {}}));
    const QString found = StockAudit::faults(db).join('\n');
    QVERIFY2(found.contains("stock differs from its lines"), qPrintable(found));
    QVERIFY2(found.contains("yk_kcsub"), qPrintable(found));
}

void TstCrashSafety::killedDuringFirstStartLeavesNothingOrEverything()
{
    QRandomGenerator random(1212);
    const int rounds = Saver::rounds(15);
    for (int round = 0; round < rounds; ++round) {
        const Saver::Place place;
        std::unique_ptr<QProcess> saver(Saver::start({"open", place.where()}));
        QVERIFY(saver->waitForStarted());
        QTest::qWait(random.bounded(0, 120));
        saver->kill(); // SIGKILL, unless it finished first
        saver->waitForFinished();
        QCOMPARE(saver->state(), QProcess::NotRunning);

        // the next start finds a file it can log in to, with the first-run content exactly once
        Database db{firstRunContent()};
        QString error;
        QVERIFY2(place.open(db, &error), qPrintable(error));
        QCOMPARE(Fixtures::count(db, "Public_User"), 1);
        QCOMPARE(db.value({"select bh from Public_User", {}}).toString(), QString("1000"));
        QCOMPARE(Fixtures::count(db, "jb_ykf"), 3);
        QCOMPARE(Fixtures::count(db, "jb_dw"), 8);
        QCOMPARE(Fixtures::count(db, "jb_lx"), 4);
        QCOMPARE(Fixtures::count(db, "jb_ypbh"), 1);
        QVERIFY(StockAudit::faults(db).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TstCrashSafety)
#include "tst_CrashSafety.moc"
