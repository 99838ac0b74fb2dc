#include "db/Database.h"
#include "db/Transaction.h"
#include "documents/StockIn.h"
#include "masterdata/FirstRunContent.h"
#include "support/CuttingProxy.h"
#include "support/Fixtures.h"
#include "support/Saver.h"
#include "support/StockAudit.h"
#include "support/TestProgram.h"
#include "support/TestServer.h"

#include <QSysInfo>
#include <QtTest>

#include <csignal>

using namespace Fixtures;

namespace {

// The application_name of the session holding the writers' turn in `database`; empty when no one holds it.
QString turnHolder(const QString& database)
{
    QVariant holder;
    TestServer::administer(QStringLiteral("select string_agg(a.application_name, ',') from pg_locks l"
                                          " join pg_stat_activity a on a.pid = l.pid where l.locktype = 'advisory'"
                                          " and l.granted and l.objid = 7919002 and a.datname = ?"),
                           {database}, &holder);
    return holder.toString();
}

// A running copy of the booking program and the documents it reported saved so far.
struct Booker
{
    std::unique_ptr<QProcess> process;
    QString output;

    int saved()
    {
        output += QString::fromUtf8(process->readAllStandardOutput());
        return int(output.count(QStringLiteral("saved ")));
    }
    void stop()
    {
        ::kill(pid_t(process->processId()), SIGCONT);
        process->kill();
        process->waitForFinished();
    }
};

} // namespace

// Workstations on one server: one that stops answering inside a save does not stop the others for long, a
// workstation waiting for its turn is told which one holds it, and a save whose COMMIT lost its answer is told as
// it ended on the server.
class TstWorkstations : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void frozenWorkstationDelaysOthersBoundedly();
    void waitingWorkstationIsToldWhoHoldsTheTurn();
    void lostCommitIsToldAsItEnded_data();
    void lostCommitIsToldAsItEnded();
};

void TstWorkstations::init()
{
    if (!TestServer::active())
        QSKIP("workstations share a server");
}

// A workstation stopped (SIGSTOP: its process stands still, its connection stays open) while it holds the writers'
// turn: the server ends its session once it has idled inside the transaction for Database::IdleInTransactionMs,
// undoing the half-made save, and the two others, waiting meanwhile, store documents again well within a minute.
void TstWorkstations::frozenWorkstationDelaysOthersBoundedly()
{
    Saver::Place place;
    QVERIFY(place.create());
    const QString database = DatabaseSettings::read(place.where()).name;
    std::vector<Booker> bookers(3);
    for (int i = 0; i < 3; ++i)
        bookers[i].process.reset(Saver::start({"book", place.where(), QString::number(1 + i), "0"}));
    for (Booker& b : bookers)
        QTRY_VERIFY_WITH_TIMEOUT(b.saved() >= 2, 30000);

    // stopped at a moment it holds the turn
    Booker& frozen = bookers[0];
    const pid_t pid = pid_t(frozen.process->processId());
    bool caught = false;
    for (int attempt = 0; attempt < 400 && !caught; ++attempt) {
        ::kill(pid, SIGSTOP);
        QTest::qWait(30); // a statement it sent just before reaches the server
        caught = turnHolder(database).endsWith(QStringLiteral(" saver 1"));
        if (!caught) {
            ::kill(pid, SIGCONT);
            QTest::qWait(attempt % 7);
        }
    }
    QVERIFY2(caught, "the booking program was never stopped inside a save");
    const int frozenSaved = frozen.saved();
    QVector<int> before{bookers[1].saved(), bookers[2].saved()};
    QTRY_VERIFY_WITH_TIMEOUT(bookers[1].saved() > before[0] && bookers[2].saved() > before[1], 60000);
    // its session is gone, and with it its turn
    QVERIFY(!turnHolder(database).contains(QStringLiteral(" saver 1")));

    // woken, it finds its connection ended, connects again and books on
    ::kill(pid, SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(frozen.saved() > frozenSaved, 60000);
    for (Booker& b : bookers)
        b.stop();

    Database db{firstRunContent()};
    QVERIFY(place.open(db));
    const QStringList faults = StockAudit::faults(db);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void TstWorkstations::waitingWorkstationIsToldWhoHoldsTheTurn()
{
    TestProgram program;
    program.db.setWorkstation("1000 管理员");
    Transaction holding(program.db);
    QVERIFY(holding.isActive());
    // every server connection carries its limits and its name
    QCOMPARE(program.db.value({"show idle_in_transaction_session_timeout", {}}).toString(), QStringLiteral("20s"));
    // in the server's printable ASCII, the operator's name written out as its characters' codes
    QCOMPARE(program.db.value({"show application_name", {}}).toString(),
             QSysInfo::machineHostName() + QStringLiteral(" 1000 \\u7ba1\\u7406\\u5458"));

    Database other{firstRunContent()};
    QString error;
    QVERIFY2(program.openAgain(other, &error), qPrintable(error));
    QVERIFY(other.setBusyTimeout(300));
    {
        Transaction waiting(other, &error);
        QVERIFY(!waiting.isActive());
    }
    QVERIFY2(error.startsWith(QStringLiteral("数据库正忙：工作站“%1 1000 管理员”（127.0.0.1）正在保存数据，等待超过 0.3 秒。"
                                             "本次操作没有完成，数据库中已有的数据没有改变。")
                                  .arg(QSysInfo::machineHostName())),
             qPrintable(error));
    QVERIFY(holding.commit());
    QVERIFY(Transaction(other).isActive());
}

void TstWorkstations::lostCommitIsToldAsItEnded_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("stored");
    QTest::newRow("the server stored it, its answer was lost") << int(CuttingProxy::Cut::AfterCommit) << true;
    QTest::newRow("the connection broke before the COMMIT left") << int(CuttingProxy::Cut::BeforeCommit) << false;
}

void TstWorkstations::lostCommitIsToldAsItEnded()
{
    QFETCH(int, cut);
    QFETCH(bool, stored);
    TestProgram program;
    const QString name = stockNameOf(program.db, addDrug(program.db));
    CuttingProxy proxy(quint16(program.db.serverSettings().port));
    DatabaseSettings viaProxy = program.db.serverSettings();
    viaProxy.port = proxy.port();
    Database workstation{firstRunContent()};
    QString error;
    QVERIFY2(workstation.openServer(viaProxy, &error), qPrintable(error));

    StockInDocument document(StoreSide::warehouse());
    document.add(purchaseLine(name, 5));
    proxy.cutAtNextCommit(CuttingProxy::Cut(cut));
    QString number;
    const bool saved = document.save(workstation, {"20250310-10001", "国药控股", "中心药库", "张三", "FH-1"}, "管理员",
                                     QDateTime(QDate(2025, 3, 10), QTime(9, 30)), &number, &error);
    QVERIFY(proxy.hasCut());
    QCOMPARE(saved, stored);
    QCOMPARE(count(program.db, "yk_rk", "单据号 = ?", {"20250310-10001"}), stored ? 1 : 0);
    QCOMPARE(count(program.db, "yk_rkyp", "单据号 = ?", {"20250310-10001"}), stored ? 1 : 0);
    if (stored) {
        QCOMPARE(number, QStringLiteral("20250310-10001"));
        QVERIFY(document.lines().isEmpty());
    } else {
        QVERIFY2(error.startsWith(QStringLiteral("与数据库服务器的连接在保存时中断。服务器确认本次操作没有保存")),
                 qPrintable(error));
        // the document stays for another try, which goes through on the connection made again
        QCOMPARE(int(document.lines().size()), 1);
        QVERIFY2(document.save(workstation, {"20250310-10001", "国药控股", "中心药库", "张三", "FH-1"}, "管理员",
                               QDateTime(QDate(2025, 3, 10), QTime(9, 30)), &number, &error),
                 qPrintable(error));
    }
    const QStringList faults = StockAudit::faults(program.db);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

QTEST_MAIN(TstWorkstations)
#include "tst_Workstations.moc"
