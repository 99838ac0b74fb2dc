#include "db/Database.h"
#include "masterdata/FirstRunContent.h"
#include "support/Fixtures.h"
#include "support/Saver.h"
#include "support/StockAudit.h"

#include <QRegularExpression>
#include <QtTest>

// Several copies of the program on one database (a d.mdb, or workstations on one server): each waits for the
// others instead of failing, and together they lose nothing, number nothing twice and take no stock that is not
// there.
class TstSeveralCopies : public QObject
{
    Q_OBJECT
private slots:
    void copiesStartingTogetherOnANewFileSeedItOnce_data();
    void copiesStartingTogetherOnANewFileSeedItOnce();
    void copiesBookingAtOnceLoseNothing_data();
    void copiesBookingAtOnceLoseNothing();
};

void TstSeveralCopies::copiesStartingTogetherOnANewFileSeedItOnce_data()
{
    QTest::addColumn<int>("copies");
    QTest::newRow("2 copies") << 2;
    QTest::newRow("4 copies") << 4;
}

void TstSeveralCopies::copiesStartingTogetherOnANewFileSeedItOnce()
{
    QFETCH(int, copies);
    for (int round = 0; round < Saver::rounds(3); ++round) {
        const Saver::Place place;
        std::vector<std::unique_ptr<QProcess>> savers;
        for (int i = 0; i < copies; ++i)
            savers.emplace_back(Saver::start({"open", place.where()}));
        for (auto& s : savers) {
            QVERIFY(s->waitForFinished(60000));
            QVERIFY2(s->exitCode() == 0, s->readAllStandardError().constData());
        }
        Database db{firstRunContent()};
        QVERIFY(place.open(db));
        QCOMPARE(Fixtures::count(db, "Public_User"), 1);
        QCOMPARE(db.value({"select bh from Public_User", {}}).toString(), QString("1000"));
        QCOMPARE(Fixtures::count(db, "jb_ykf"), 3);
        QCOMPARE(Fixtures::count(db, "jb_ykf", "mc = '中心药库'"), 1);
        QCOMPARE(Fixtures::count(db, "jb_dw"), 8);
        QCOMPARE(Fixtures::count(db, "jb_lx"), 4);
        QCOMPARE(Fixtures::count(db, "jb_ypbh"), 1);
    }
}

void TstSeveralCopies::copiesBookingAtOnceLoseNothing_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("wait"); // how long a copy waits for a busy database, in ms; 0: the program's own wait
    QTest::newRow("2 copies") << 2 << 0;
    QTest::newRow("4 copies") << 4 << 0;
    // copies that wait only a moment find the database busy again and again: each time they are told so in Chinese
    // and keep the document, which is then saved
    QTest::newRow("4 impatient copies") << 4 << 1;
}

void TstSeveralCopies::copiesBookingAtOnceLoseNothing()
{
    QFETCH(int, copies);
    QFETCH(int, wait);
    Saver::Place place;
    QVERIFY(place.create());
    const int documents = Saver::rounds(15) * 2;
    std::vector<std::unique_ptr<QProcess>> savers;
    for (int i = 0; i < copies; ++i) {
        QStringList arguments{"book", place.where(), QString::number(100 + i), QString::number(documents)};
        if (wait > 0)
            arguments << QString::number(wait);
        savers.emplace_back(Saver::start(arguments));
    }
    int lines = 0, saved = 0, shortStock = 0, retried = 0;
    const QRegularExpression summary(
        "docs=(\\d+) lines=(\\d+) short=(\\d+) failed=(\\d+) retried=(\\d+) notkept=(\\d+)");
    for (auto& s : savers) {
        QVERIFY(s->waitForFinished(240000));
        const QString out = QString::fromUtf8(s->readAllStandardOutput());
        const QString err = QString::fromUtf8(s->readAllStandardError());
        const QRegularExpressionMatch m = summary.match(out);
        QVERIFY2(s->exitCode() == 0 && m.hasMatch(), qPrintable(err));
        // a busy database is waited for, or told of with the document kept and saved again: no save fails for good
        QVERIFY2(m.captured(4).toInt() == 0 && m.captured(6).toInt() == 0, qPrintable(err));
        retried += m.captured(5).toInt();
        saved += m.captured(1).toInt();
        lines += m.captured(2).toInt();
        shortStock += m.captured(3).toInt();
    }
    Database db{firstRunContent()};
    QVERIFY(place.open(db));
    const QStringList faults = StockAudit::faults(db);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QCOMPARE(StockAudit::lineCount(db), lines);
    QCOMPARE(Fixtures::count(db, "yk_rk") + Fixtures::count(db, "yk_ck") + Fixtures::count(db, "yf_rk")
                 + Fixtures::count(db, "yf_ck"),
             saved);
    QVERIFY(saved > 0);
    if (wait > 0)
        QVERIFY2(retried > 0, "no copy ever found the database busy");
    qInfo("%d copies: %d documents saved, %d refused for stock another copy took, %d saves tried again", copies,
          saved, shortStock, retried);
}

QTEST_GUILESS_MAIN(TstSeveralCopies)
#include "tst_SeveralCopies.moc"
