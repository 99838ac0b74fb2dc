#include "app/AboutWindow.h"
#include "masterdata/FirstRunContent.h"
#include "app/DatabaseStart.h"
#include "support/TestProgram.h"
#include "support/ModalDriver.h"
#include "support/TestServer.h"
#include "db/SysIni.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// A program folder whose Sys.ini names a server nobody answers on.
struct UnreachableServer
{
    QTemporaryDir dir;
    // The members are initialised in declaration order, so db, session and system must stay
    // declared above ctx, whose initialiser refers to them.
    Database db{firstRunContent()};
    Session session;
    SystemControl system;
    AppContext ctx{db, session, {}, system};

    UnreachableServer()
    {
        // Both folder entries point at the temporary directory, so dataPath and databasePath
        // resolve inside it and vanish with it.
        ctx.folders = {dir.path(), dir.path()};
        DatabaseSettings s;
        s.driver = "QPSQL";
        s.host = "127.0.0.1";
        s.port = 1;
        s.name = "ykyf";
        s.write(ctx.dataPath("Sys.ini"));
    }
};

// On failure QVERIFY returns only from this helper, but the test is still marked failed.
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
    void aboutTellsWhichDatabaseIsUsed();
    void selfCheckWarnsOfAPasswordOthersCanRead();
};

void TstDatabaseStart::quitWhenTheServerStaysAway()
{
    UnreachableServer program;
    ModalDriver driver;
    QString text;
    // Two boxes are expected. The retry fails and brings the box back, and the second handler
    // records its message and quits. driver.done() below confirms that both handlers ran.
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
    // A fresh database holds the first-run content, in which user 1000 is named 管理员.
    QCOMPARE(program.db.value({"select mz from Public_User where bh = ?", {"1000"}}).toString(), QStringLiteral("管理员"));
    program.db.close();
    TestServer::dropDatabase(reachable);
}

void TstDatabaseStart::aboutTellsWhichDatabaseIsUsed()
{
    TestProgram program;
    const DatabaseSettings settings = databaseSettingsOf(program.ctx);
    const bool server = settings.isServer();
    const QString where = server ? QStringLiteral("%1:%2/%3").arg(settings.host).arg(settings.port).arg(settings.name)
                                 : QDir::toNativeSeparators(program.ctx.databasePath());
    const AboutFacts facts = AboutFacts::of(program.ctx);
    QCOMPARE(facts.databaseFile, where);
    QVERIFY(facts.databaseSize > 0);
    // A server engine only needs a leading major.minor version, while SQLite must match a full
    // three-part version and nothing more.
    const QString engine = server ? R"(^PostgreSQL \d+\.\d+)" : R"(^SQLite 3\.\d+\.\d+$)";
    QVERIFY2(QRegularExpression(engine).match(facts.engine).hasMatch(), qPrintable(facts.engine));
    {
        AboutWindow window(program.ctx);
        auto* label = window.findChild<QLabel*>("lblDatabase");
        QVERIFY(label);
        QCOMPARE(label->text(), where);
        auto* form = window.findChild<QFormLayout*>();
        QVERIFY(form);
        auto* caption = qobject_cast<QLabel*>(form->labelForField(label));
        QVERIFY(caption);
        QCOMPARE(caption->text(), server ? "数据库服务器：" : "数据库文件：");
    }
    QVERIFY(!installationProblems(program.ctx).join('\n').contains("数据库"));
    program.db.close();
    // Once the database is closed, the self-check must name the exact location that the About
    // window showed.
    QVERIFY(installationProblems(program.ctx).contains("数据库没有打开：" + where));
}

void TstDatabaseStart::selfCheckWarnsOfAPasswordOthersCanRead()
{
    TestProgram program;
    const QString ini = program.ctx.dataPath("Sys.ini");
    // the program writes a password into a file only its owner reads
    QVERIFY(SysIni::write(ini, "Database", "Password", "s;cret"));
    QVERIFY(!installationProblems(program.ctx).join('\n').contains("Sys.ini"));
    // Adding read permission for others turns the stored password into a reported problem, and the
    // message quotes the native path of the file.
    QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(installationProblems(program.ctx)
                .contains("Sys.ini 中有数据库密码，但本机其他用户也能读取它：" + QDir::toNativeSeparators(ini)
                          + "。请把它改为只有所有者可读写（chmod 600），或者删去密码、改用 PostgreSQL 的密码文件（~/.pgpass）。"));
    // without a password there is nothing to hide
    QVERIFY(SysIni::write(ini, "Database", "Password", QString()));
    // Even with the same loose permissions, an empty password must raise no warning.
    QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(!installationProblems(program.ctx).join('\n').contains("Sys.ini"));
}

QTEST_MAIN(TstDatabaseStart)
#include "tst_DatabaseStart.moc"
