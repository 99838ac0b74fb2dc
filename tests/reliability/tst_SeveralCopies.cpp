#include "db/Database.h"
#include "support/Fixtures.h"
#include "support/Saver.h"
#include "support/StockAudit.h"

#include <QRegularExpression>
#include <QtTest>

// Several copies of the program on one d.mdb: each waits for the others instead of failing, and together they
// lose nothing, number nothing twice and take no stock that is not there.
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
        QTemporaryDir dir;
        const QString path = dir.filePath("d.mdb");
        std::vector<std::unique_ptr<QProcess>> savers;
        for (int i = 0; i < copies; ++i)
            savers.emplace_back(Saver::start({"open", path}));
        for (auto& s : savers) {
            QVERIFY(s->waitForFinished(60000));
            QVERIFY2(s->exitCode() == 0, s->readAllStandardError().constData());
        }
        Database db;
        QVERIFY(db.open(path, nullptr));
        QCOMPARE(db.value({"select group_concat(bh) from Public_User", {}}).toString(), QString("1000"));
        QCOMPARE(Fixtures::count(db, "jb_ykf"), 3);
        QCOMPARE(Fixtures::count(db, "jb_ykf", "mc = '中心药库'"), 1);
        QCOMPARE(Fixtures::count(db, "jb_dw"), 8);
        QCOMPARE(Fixtures::count(db, "jb_lx"), 4);
        QCOMPARE(Fixtures::count(db, "jb_ypbh"), 1);
    }
}

void TstSeveralCopies::copiesBookingAtOnceLoseNothing_data()
{
    copiesStartingTogetherOnANewFileSeedItOnce_data();
}

void TstSeveralCopies::copiesBookingAtOnceLoseNothing()
{
    QFETCH(int, copies);
    QTemporaryDir dir;
    const QString path = dir.filePath("d.mdb");
    QVERIFY(Saver::createFile(path));
    const int documents = Saver::rounds(15) * 2;
    std::vector<std::unique_ptr<QProcess>> savers;
    for (int i = 0; i < copies; ++i)
        savers.emplace_back(Saver::start({"book", path, QString::number(100 + i), QString::number(documents)}));
    int lines = 0, saved = 0, shortStock = 0;
    const QRegularExpression summary("docs=(\\d+) lines=(\\d+) short=(\\d+) failed=(\\d+)");
    for (auto& s : savers) {
        QVERIFY(s->waitForFinished(240000));
        const QString out = QString::fromUtf8(s->readAllStandardOutput());
        const QString err = QString::fromUtf8(s->readAllStandardError());
        const QRegularExpressionMatch m = summary.match(out);
        QVERIFY2(s->exitCode() == 0 && m.hasMatch(), qPrintable(err));
        // a busy file is waited for: no save fails for want of the lock
        QVERIFY2(m.captured(4).toInt() == 0, qPrintable(err));
        saved += m.captured(1).toInt();
        lines += m.captured(2).toInt();
        shortStock += m.captured(3).toInt();
    }
    Database db;
    QVERIFY(db.open(path, nullptr));
    const QStringList faults = StockAudit::faults(db);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QCOMPARE(StockAudit::lineCount(db), lines);
    QCOMPARE(Fixtures::count(db, "yk_rk") + Fixtures::count(db, "yk_ck") + Fixtures::count(db, "yf_rk")
                 + Fixtures::count(db, "yf_ck"),
             saved);
    QVERIFY(saved > 0);
    qInfo("%d copies: %d documents saved, %d refused for stock another copy took", copies, saved, shortStock);
}

QTEST_GUILESS_MAIN(TstSeveralCopies)
#include "tst_SeveralCopies.moc"
