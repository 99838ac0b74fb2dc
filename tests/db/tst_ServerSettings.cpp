/*
 * Tests how DatabaseSettings and SysIni read the [Database] section of Sys.ini as written by hand,
 * and how the program's own writes leave the rest of the file and its permissions. It also tests
 * what connection options reach libpq, parsed here with PQconninfoParse after semicolons become
 * blanks. The later tests need a live test cluster from TestServer. They create a role and a
 * program database, log in through a written Sys.ini, run ServerBackup as a second check, and drop
 * what they made. encryptedServerOnly starts a TLS-only cluster through the cluster script the
 * first time it runs. cleanupTestCase stops it, and the member temporary directory removes its
 * files.
 */
#include "admin/ServerBackup.h"
#include "core/Settings.h"
#include "db/Database.h"
#include "db/DatabaseSettings.h"
#include "db/SysIni.h"
#include "masterdata/FirstRunContent.h"
#include "support/TestServer.h"

#include <QTemporaryDir>
#include <QtTest>
#include <postgresql/libpq-fe.h>

namespace {

// The test run stops through qFatal when the file cannot be opened. The QFile is closed, and its
// data written, as it goes out of scope after the full path is returned.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(text);
    return file.fileName();
}

// An unreadable or missing file gives an empty array, so a missing port file reads as empty text.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the client library reads from the options the QPSQL driver hands it (the driver turns every `;` into a
// blank before it does).
QMap<QString, QString> asTheClientLibraryReadsThem(const QString& options)
{
    QString conninfo = options;
    conninfo.replace(';', ' ');
    char* problem = nullptr;
    // PQconninfoParse returns null on a syntax error and sets problem to a message that must be
    // freed with PQfreemem. On success, the array must be freed with PQconninfoFree.
    PQconninfoOption* parsed = PQconninfoParse(conninfo.toUtf8().constData(), &problem);
    QMap<QString, QString> values;
    if (!parsed) {
        values.insert(QStringLiteral("error"), QString::fromUtf8(problem));
        PQfreemem(problem);
        return values;
    }
    // The array ends at an entry with a null keyword. Entries with no value are skipped, so the
    // map holds only the keywords the options set.
    for (PQconninfoOption* o = parsed; o->keyword; ++o) {
        if (o->val)
            values.insert(QString::fromLatin1(o->keyword), QString::fromUtf8(o->val));
    }
    PQconninfoFree(parsed);
    return values;
}

// A role of the test cluster that logs in with `password`, checked by the server.
QString roleWithPassword(const QString& password)
{
    // The role name carries the process id, so separate test processes on one cluster use
    // different roles.
    const QString role = QStringLiteral("ykyf_pw_%1").arg(QCoreApplication::applicationPid());
    TestServer::createPasswordRole(role, password, "superuser");
    return role;
}

// Sys.ini's [Database] for `server`'s database as `role`, with `more` lines after (a password…).
QByteArray serverIni(const DatabaseSettings& server, const QString& role, const QString& more = {})
{
    // The more text is appended as given, so it must bring its own trailing newline. An example is
    // "Password=x\n".
    return QStringLiteral("[Database]\nDriver=QPSQL\nHost=%1\nPort=%2\nName=%3\nUser=%4\n%5")
        .arg(server.host)
        .arg(server.port)
        .arg(server.name, role, more)
        .toUtf8();
}

// What keeps the program from logging in with Sys.ini `ini` as `role`, its own connection and the server's programs
// (a backup into `dir`) alike; empty when both do.
QString logInProblem(const QString& ini, const QString& role, const QTemporaryDir& dir)
{
    // The checks run in order, and the first failure is returned. Opening must succeed,
    // current_user must be the role from Sys.ini, and a backup through the server's programs must
    // succeed.
    Database db{firstRunContent()};
    QString error;
    if (!db.openServer(DatabaseSettings::read(ini), &error))
        return error;
    const QString user = db.value({"select current_user", {}}).toString();
    if (user != role)
        return "logged in as " + user;
    if (!ServerBackup::backup(db, dir.filePath("d.dump"), &error))
        return error;
    return {};
}

// An awkward value in each of the places a value of Sys.ini's [Database] reaches.
void awkwardValues()
{
    // This fills one QString column named value. It is shared by the data functions of the three
    // tests that take awkward values.
    QTest::addColumn<QString>("value");
    QTest::newRow("comma") << "ab,cd";
    QTest::newRow("semicolon") << "a;b";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("backslash at the end") << "ab\\";
    QTest::newRow("double quotes") << "\"ab\"";
    QTest::newRow("single quote") << "it's";
    QTest::newRow("equals") << "a=b=";
    QTest::newRow("hash") << "a#b";
    QTest::newRow("semicolon first") << ";ab";
    QTest::newRow("hash first") << "#ab";
    QTest::newRow("blank inside") << "pass word";
    QTest::newRow("Chinese") << "药库密码1";
    QTest::newRow("all together") << "p@ss, w;o\\r\"d=#'1";
}

} // namespace

// Sys.ini's [Database] read as an IT person writes it, and what reaches the server's client library from it.
class TstServerSettings : public QObject
{
    Q_OBJECT
private slots:
    void valuesReadAsWritten_data() { awkwardValues(); }
    void valuesReadAsWritten();
    void programsWritesKeepTheSection();
    void passwordFileIsTheOwnersOnly();
    void optionsReachTheClientLibraryAsGiven_data() { awkwardValues(); }
    void optionsReachTheClientLibraryAsGiven();
    void badSslModeIsNamed();

    void awkwardPasswordsLogIn_data() { awkwardValues(); }
    void awkwardPasswordsLogIn();
    void wrongPasswordIsRefused();
    void serviceAloneNamesServerDatabaseAndUser();
    void passwordLeftToTheClientLibrarysFile();
    void encryptedServerOnly_data();
    void encryptedServerOnly();
    void cleanupTestCase();

private:
    // This runs the cluster script from the source directory named by YKYF_SOURCE_DIR and returns
    // its exit code. QProcess::execute returns -2 if bash cannot start and -1 if it crashes.
    int clusterScript(const QStringList& arguments)
    {
        return QProcess::execute("bash", QStringList{qEnvironmentVariable("YKYF_SOURCE_DIR") + "/scripts/pg-test-cluster"}
                                             + arguments);
    }
    // This holds the TLS cluster in its subfolder "tls". The directory is deleted with the test
    // object, after cleanupTestCase has stopped the cluster.
    QTemporaryDir m_tlsCluster;
};

void TstServerSettings::cleanupTestCase()
{
    // The port file exists only if encryptedServerOnly started the cluster, so nothing is stopped
    // otherwise.
    if (QFile::exists(m_tlsCluster.filePath("tls/port")))
        clusterScript({"stop", m_tlsCluster.filePath("tls")});
}

// Only [database] counts, whatever its letter case. Keys like password match regardless of case,
// CRLF line ends and blanks around = are accepted, and lines in comments or other sections with
// the same keys are ignored.
void TstServerSettings::valuesReadAsWritten()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    // comments, another section with the same keys, other letters' case and blanks around `=`
    const QString ini = writeFile(dir, "Sys.ini",
                                  ("; the server\n# Password=not this\n[Skins]\nskinId=2\nPassword=nor this\n"
                                   "[database]\r\nDriver = QPSQL\r\nHost=db.hospital.local\r\npassword=" + value
                                   + "\r\nSslRootCert = /etc/ykyf/" + value + "/root.crt\r\nUser=" + value
                                   + "\r\n\r\n[Trace]\nmode=off\n")
                                      .toUtf8());
    const DatabaseSettings s = DatabaseSettings::read(ini);
    QVERIFY(s.isServer());
    QCOMPARE(s.host, QStringLiteral("db.hospital.local"));
    QCOMPARE(s.password, value);
    QCOMPARE(s.user, value);
    QCOMPARE(s.sslRootCert, "/etc/ykyf/" + value + "/root.crt");
    // No Port line gives 0.
    QCOMPARE(s.port, 0);

    // written back by the program, it reads the same
    DatabaseSettings again = s;
    again.port = 5433;
    QVERIFY(again.write(ini));
    const DatabaseSettings read = DatabaseSettings::read(ini);
    QCOMPARE(read.password, value);
    QCOMPARE(read.sslRootCert, s.sslRootCert);
    QCOMPARE(read.port, 5433);
    QCOMPARE(SysIni(ini).value("Trace", "mode"), QStringLiteral("off"));
}

// The program's own settings written into a Sys.ini an IT person wrote leave every other line as it was.
void TstServerSettings::programsWritesKeepTheSection()
{
    // The expected file is the hand-written text with skinId changed in place. The two new
    // sections follow, in the order they were first set, each after a blank line.
    QTemporaryDir dir;
    const QByteArray written = "; written by hand\n[Database]\nDriver=QPSQL\nPassword=a;b,c\\d\"e\n# the service\n"
                               "Service=ykyf\n\n[Skins]\nskinId=2\n";
    const QString ini = writeFile(dir, "Sys.ini", written);
    Settings settings(ini);
    settings.setSkinId(7);
    settings.setTraceGsSubstitute(",");
    settings.setBackgroundImage("/home/药房/图片 1,2.jpg");
    QCOMPARE(readFile(ini), QByteArray(written).replace("skinId=2", "skinId=7")
                                + "\n[Trace]\ngsSubstitute=,\n\n[MainBackGround]\nimageUrl=/home/药房/图片 1,2.jpg\n");
    QCOMPARE(settings.skinId(), 7);
    QCOMPARE(settings.traceGsSubstitute(), QStringLiteral(","));
    QCOMPARE(settings.backgroundImage(), QStringLiteral("/home/药房/图片 1,2.jpg"));
    QCOMPARE(DatabaseSettings::read(ini).password, QStringLiteral("a;b,c\\d\"e"));
}

void TstServerSettings::passwordFileIsTheOwnersOnly()
{
    QTemporaryDir dir;
    const QString ini = writeFile(dir, "Sys.ini", "[Skins]\nskinId=2\n");
    QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(!SysIni::exposesPassword(ini));

    DatabaseSettings server;
    server.driver = "QPSQL";
    server.host = "db";
    QVERIFY(server.write(ini));
    // no password: the file keeps the mode it had
    QCOMPARE(QFile::permissions(ini) & (QFile::ReadGroup | QFile::ReadOther), QFile::ReadGroup | QFile::ReadOther);

    server.password = "secret";
    QVERIFY(server.write(ini));
    // The ReadUser, WriteUser and ExeUser bits repeat the owner bits for the current user, so they
    // are masked out. The rest must be exactly owner read and write, with nothing for group or
    // others.
    QCOMPARE(QFile::permissions(ini) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(!SysIni::exposesPassword(ini));

    // made readable again by hand: the self-check has something to say
    QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(SysIni::exposesPassword(ini));
    // the program's next write of any setting takes it back
    Settings(ini).setSkinId(3);
    QVERIFY(!SysIni::exposesPassword(ini));
}

// The value, with its semicolons removed, goes into the service, the certificate path and
// application_name, because the driver turns ; into blanks. Only the server options value carries
// it whole. Each must come out of libpq's parse exactly as given.
void TstServerSettings::optionsReachTheClientLibraryAsGiven()
{
    QFETCH(QString, value);
    DatabaseSettings s;
    s.driver = "QPSQL";
    s.sslMode = "verify-full";
    s.sslRootCert = "/etc/ykyf/" + QString(value).remove(';') + "/root.crt";
    s.service = QString(value).remove(';');
    const QMap<QString, QString> read =
        asTheClientLibraryReadsThem(s.connectOptions({connectOption("application_name", QString(value).remove(';')),
                                                      connectOption("options", "-c a=" + value)}));
    // An empty error entry means PQconninfoParse accepted the whole string.
    QCOMPARE(read.value("error"), QString());
    QCOMPARE(read.value("sslmode"), QStringLiteral("verify-full"));
    QCOMPARE(read.value("sslrootcert"), s.sslRootCert);
    QCOMPARE(read.value("service"), s.service);
    QCOMPARE(read.value("application_name"), QString(value).remove(';'));
}

void TstServerSettings::badSslModeIsNamed()
{
    // Both settings are refused by openServer with a message naming the Sys.ini key, before any
    // server is needed.
    DatabaseSettings s;
    s.driver = "QPSQL";
    s.sslMode = "verify_full";
    Database db;
    QString error;
    QVERIFY(!db.openServer(s, &error));
    QCOMPARE(error, QStringLiteral("Sys.ini 中 [Database] 的 SslMode=verify_full 无效，应为 disable、require、verify-ca 或 "
                                   "verify-full。"));
    s.sslMode.clear();
    // A semicolon in SslRootCert is refused because the driver would turn it into a blank in the
    // options.
    s.sslRootCert = "/etc/a;b.crt";
    QVERIFY(!db.openServer(s, &error));
    QCOMPARE(error, QStringLiteral("Sys.ini 中 [Database] 的 SslRootCert 不能含有分号（;）：/etc/a;b.crt"));
}

void TstServerSettings::awkwardPasswordsLogIn()
{
    if (!TestServer::active())
        QSKIP("needs the test cluster");
    QFETCH(QString, value);
    // Each awkward value becomes the real password of a new superuser role, so the server itself
    // checks it.
    const QString role = roleWithPassword(value);
    const DatabaseSettings server = TestServer::createProgramDatabase();
    QTemporaryDir dir;
    // written plainly after `Password=`, as README shows it
    const QString problem = logInProblem(writeFile(dir, "Sys.ini", serverIni(server, role, "Password=" + value + "\n")),
                                         role, dir);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    TestServer::dropDatabase(server);
    TestServer::dropRole(role);
}

void TstServerSettings::wrongPasswordIsRefused()
{
    if (!TestServer::active())
        QSKIP("needs the test cluster");
    const QString role = roleWithPassword("right");
    // settingsFor("postgres") gives working settings for the test cluster. Only the user and
    // password are replaced, with a role whose password is "right".
    DatabaseSettings s = TestServer::settingsFor("postgres");
    s.user = role;
    s.password = "wrong";
    Database db;
    QString error;
    QVERIFY(!db.openServer(s, &error));
    QVERIFY2(error.contains("password authentication failed"), qPrintable(error));
    TestServer::dropRole(role);
}

// Service= alone: the service file's server, port, database and user are the connection's and the messages'.
void TstServerSettings::serviceAloneNamesServerDatabaseAndUser()
{
    if (!TestServer::active())
        QSKIP("needs the test cluster");
    const DatabaseSettings server = TestServer::createProgramDatabase();
    // The port must not be libpq's default of 5432. Otherwise a default port could pass the check
    // without the service file supplying it.
    QVERIFY(server.port != 5432);
    QTemporaryDir dir;
    const QString services = writeFile(dir, "pg_service.conf",
                                       QStringLiteral("[ward]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n\n"
                                                      "[gone]\nhost=%1\nport=%2\ndbname=no_such_db\nuser=%4\n")
                                           .arg(server.host)
                                           .arg(server.port)
                                           .arg(server.name, server.user)
                                           .toUtf8());
    // PGSERVICEFILE points libpq at this file. Sys.ini then names only the service, so host, port,
    // database and user all come from its [ward] entry.
    qputenv("PGSERVICEFILE", services.toUtf8());
    const QString ini = writeFile(dir, "Sys.ini", "[Database]\nDriver=QPSQL\nService=ward\n");
    const DatabaseSettings settings = DatabaseSettings::read(ini);
    // resolved fills the settings from the service entry. The checks below compare them with the
    // created database.
    const DatabaseSettings used = settings.resolved();
    QCOMPARE(used.host, server.host);
    QCOMPARE(used.port, server.port);
    QCOMPARE(used.name, server.name);
    QCOMPARE(used.user, server.user);
    {
        Database db{firstRunContent()};
        QString error;
        QVERIFY2(db.openServer(settings, &error), qPrintable(error));
        QCOMPARE(db.value({"select current_database()", {}}).toString(), server.name);
        QCOMPARE(db.value({"select inet_server_port()", {}}).toInt(), server.port);
        QVERIFY2(ServerBackup::backup(db, dir.filePath("d.dump"), &error), qPrintable(error));
    }
    {
        // The [gone] entry names a database that does not exist. The error must name the server's
        // host and port, the service and the database.
        DatabaseSettings gone = settings;
        gone.service = "gone";
        Database db;
        QString error;
        QVERIFY(!db.openServer(gone, &error));
        QVERIFY2(error.contains(QStringLiteral("无法连接数据库服务器 %1:%2（服务 gone）（数据库 no_such_db）")
                                    .arg(server.host)
                                    .arg(server.port)),
                 qPrintable(error));
    }
    qunsetenv("PGSERVICEFILE");
    TestServer::dropDatabase(server);
}

// No password in Sys.ini: the client library takes it from its own password file (PGPASSFILE, else ~/.pgpass).
void TstServerSettings::passwordLeftToTheClientLibrarysFile()
{
    if (!TestServer::active())
        QSKIP("needs the test cluster");
    // The password holds a colon and a backslash, which the password file must escape.
    const QString role = roleWithPassword("from:the\\file");
    const DatabaseSettings server = TestServer::createProgramDatabase();
    QTemporaryDir dir;
    // the file's own spelling: `:` and `\` escaped
    const QString passwords = writeFile(dir, "pgpass", QStringLiteral("%1:%2:*:%3:from\\:the\\\\file\n")
                                                           .arg(server.host)
                                                           .arg(server.port)
                                                           .arg(role)
                                                           .toUtf8());
    // libpq ignores a password file on Unix that group or others can read, so it is made
    // owner-only first.
    QVERIFY(QFile::setPermissions(passwords, QFile::ReadOwner | QFile::WriteOwner));
    qputenv("PGPASSFILE", passwords.toUtf8());
    // The Sys.ini has no Password line, so the only source of the password is the file named by
    // PGPASSFILE.
    const QString problem = logInProblem(writeFile(dir, "Sys.ini", serverIni(server, role)), role, dir);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    qunsetenv("PGPASSFILE");
    TestServer::dropDatabase(server);
    TestServer::dropRole(role);
}

void TstServerSettings::encryptedServerOnly_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("sslMode");
    QTest::addColumn<QString>("refusal"); // empty: connects, encrypted
    QTest::newRow("verify-full, the certificate's name") << "localhost" << "verify-full" << "";
    QTest::newRow("verify-ca checks the authority only") << "127.0.0.1" << "verify-ca" << "";
    QTest::newRow("require") << "localhost" << "require" << "";
    QTest::newRow("verify-full, another name") << "127.0.0.1" << "verify-full" << "does not match host name";
    QTest::newRow("disable: the server wants encryption") << "localhost" << "disable" << "no encryption";
}

// A server that takes encrypted connections only, with a certificate made for this test by an authority of its own.
void TstServerSettings::encryptedServerOnly()
{
    if (!TestServer::active())
        QSKIP("needs the test cluster's programs");
    QFETCH(QString, host);
    QFETCH(QString, sslMode);
    QFETCH(QString, refusal);
    // started once for the rows, stopped with the test
    const QString folder = m_tlsCluster.filePath("tls");
    // The script writes the port file when it starts the cluster. Later rows find the file and
    // reuse the same cluster.
    if (!QFile::exists(folder + "/port"))
        QCOMPARE(clusterScript({"start", folder, "tls"}), 0);
    QTemporaryDir dir;
    const QString ini = writeFile(dir, "Sys.ini",
                                  QStringLiteral("[Database]\nDriver=QPSQL\nHost=%1\nPort=%2\nName=postgres\nUser=ykyf\n"
                                                 "SslMode=%3\nSslRootCert=%4\n")
                                      .arg(host, QString::fromLatin1(readFile(folder + "/port")).trimmed(), sslMode,
                                           folder + "/root.crt")
                                      .toUtf8());
    Database db{firstRunContent()};
    QString error;
    const bool opened = db.openServer(DatabaseSettings::read(ini), &error);
    // A refused row must fail to open with an error that starts with the host and contains the
    // expected refusal, and it ends there.
    if (!refusal.isEmpty()) {
        QVERIFY(!opened);
        QVERIFY2(error.startsWith(QStringLiteral("无法连接数据库服务器 %1:").arg(host)) && error.contains(refusal),
                 qPrintable(error));
        return;
    }
    QVERIFY2(opened, qPrintable(error));
    // pg_stat_ssl reports, for this backend's process, whether its connection is encrypted.
    QCOMPARE(db.value({"select ssl from pg_stat_ssl where pid = pg_backend_pid()", {}}).toBool(), true);
    // the server's own programs connect as the program does
    QVERIFY2(ServerBackup::backup(db, dir.filePath("d.dump"), &error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TstServerSettings)
#include "tst_ServerSettings.moc"
