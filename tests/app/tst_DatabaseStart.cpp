#include "app/DatabaseStart.h"
#include "support/ModalDriver.h"
#include "support/TestServer.h"

#include <QPushButton>
#include <QtTest>

namespace {

// A program folder whose Sys.ini names a server nobody answers on.
struct UnreachableServer
{
    QTemporaryDir dir;
    Database db;
    Session session;
    SystemControl system;
    AppContext ctx{db, session, {}, system};

    UnreachableServer()
    {
        ctx.folders = {dir.path(), dir.path()};
        DatabaseSettings s;
        s.driver = "QPSQL";
        s.host = "127.0.0.1";
        s.port = 1;
        s.name = "ykyf";
        s.write(ctx.dataPath("Sys.ini"));
    }
};

void press(QWidget* box, const QString& button)
{
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("serverUnreachable"));
    auto* b = box->findChild<QPushButton*>(button);
    QVERIFY(b);
    b->click();
}

} // namespace

// The program starts only with its data: a server that cannot be reached is named, and offered again or left.
class TstDatabaseStart : public QObject
{
    Q_OBJECT
private slots:
    void quitWhenTheServerStaysAway();
    void retryOnceTheServerAnswers();
};

void TstDatabaseStart::quitWhenTheServerStaysAway()
{
    UnreachableServer program;
    ModalDriver driver;
    QString text;
    driver.then([&](QWidget* box) { press(box, "btnRetry"); })
        .then([&](QWidget* box) {
            text = messageText(box);
            press(box, "btnQuit");
        });
    QVERIFY(!openProgramDatabaseOrQuit(program.ctx, nullptr));
    QVERIFY(driver.done());
    QVERIFY(!program.db.isOpen());
    QVERIFY2(text.contains("127.0.0.1:1"), qPrintable(text));
    // nothing was created beside Sys.ini: the file stays untouched while a server is configured
    QVERIFY(!QFile::exists(program.ctx.databasePath()));
}

void TstDatabaseStart::retryOnceTheServerAnswers()
{
    if (!TestServer::active())
        QSKIP("needs the test cluster");
    UnreachableServer program;
    const DatabaseSettings reachable = TestServer::createDatabase();
    ModalDriver driver;
    driver.then([&](QWidget* box) {
        // the operator mends the address meanwhile (or the server comes up) and tries again
        reachable.write(program.ctx.dataPath("Sys.ini"));
        press(box, "btnRetry");
    });
    QVERIFY(openProgramDatabaseOrQuit(program.ctx, nullptr));
    QVERIFY(driver.done());
    QVERIFY(program.db.isOpen());
    QCOMPARE(program.db.value({"select mz from Public_User where bh = ?", {"1000"}}).toString(), QStringLiteral("管理员"));
    program.db.close();
    TestServer::dropDatabase(reachable);
}

QTEST_MAIN(TstDatabaseStart)
#include "tst_DatabaseStart.moc"
