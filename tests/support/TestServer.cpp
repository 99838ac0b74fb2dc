#include "support/TestServer.h"

#include "db/Database.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace TestServer {
namespace {

QAtomicInt databaseCounter;

QString clusterFolder()
{
    return qEnvironmentVariable("YKYF_TEST_SERVER");
}

DatabaseSettings clusterSettings(const QString& name)
{
    QFile portFile(clusterFolder() + QStringLiteral("/port"));
    if (!portFile.open(QIODevice::ReadOnly))
        qFatal("the test cluster in %s is not running (no port file)", qPrintable(clusterFolder()));
    DatabaseSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.host = QStringLiteral("127.0.0.1");
    s.port = QString::fromLatin1(portFile.readAll()).trimmed().toInt();
    s.user = QStringLiteral("ykyf");
    s.name = name;
    return s;
}

// Runs one statement on the cluster's maintenance database.
void administer(const QString& sql)
{
    const QString connection = QStringLiteral("ykyf-test-admin");
    {
        QSqlDatabase admin = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection)
                                                                : QSqlDatabase::addDatabase("QPSQL", connection);
        if (!admin.isOpen()) {
            const DatabaseSettings s = clusterSettings(QStringLiteral("postgres"));
            admin.setHostName(s.host);
            admin.setPort(s.port);
            admin.setUserName(s.user);
            admin.setDatabaseName(s.name);
            admin.setConnectOptions(QStringLiteral("options='-c client_min_messages=warning'"));
            if (!admin.open())
                qFatal("cannot reach the test cluster: %s", qPrintable(admin.lastError().text()));
        }
        QSqlQuery query(admin);
        if (!query.exec(sql))
            qFatal("%s failed on the test cluster: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    }
}

bool templateExists(const QString& name)
{
    const QString connection = QStringLiteral("ykyf-test-admin");
    QSqlQuery query(QSqlDatabase::database(connection));
    if (!query.prepare(QStringLiteral("select 1 from pg_database where datname = ?")))
        qFatal("cannot look up databases on the test cluster: %s", qPrintable(query.lastError().text()));
    query.addBindValue(name);
    if (!query.exec())
        qFatal("cannot look up databases on the test cluster: %s", qPrintable(query.lastError().text()));
    return query.next();
}

} // namespace

bool active()
{
    return !clusterFolder().isEmpty();
}

DatabaseSettings createDatabase()
{
    const QString name = QStringLiteral("ykyf_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(databaseCounter.fetchAndAddRelaxed(1));
    administer(QStringLiteral("drop database if exists %1").arg(name));
    administer(QStringLiteral("create database %1").arg(name));
    return clusterSettings(name);
}

DatabaseSettings createProgramDatabase()
{
    // the schema and first-run content are made once per cluster, in a template every test program's database
    // is copied from; test executables running side by side take turns making it
    static const QString Template = QStringLiteral("ykyf_program_template");
    administer(QStringLiteral("select pg_advisory_lock(7919100)"));
    if (!templateExists(Template)) {
        const QString building = Template + QStringLiteral("_%1").arg(QCoreApplication::applicationPid());
        administer(QStringLiteral("drop database if exists %1").arg(building));
        administer(QStringLiteral("create database %1").arg(building));
        {
            Database db;
            QString error;
            if (!db.openServer(clusterSettings(building), &error))
                qFatal("cannot make the test program's database: %s", qPrintable(error));
        }
        administer(QStringLiteral("alter database %1 rename to %2").arg(building, Template));
    }
    administer(QStringLiteral("select pg_advisory_unlock(7919100)"));
    const QString name = QStringLiteral("ykyf_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(databaseCounter.fetchAndAddRelaxed(1));
    administer(QStringLiteral("drop database if exists %1").arg(name));
    administer(QStringLiteral("create database %1 template %2 strategy file_copy").arg(name, Template));
    return clusterSettings(name);
}

void dropDatabase(const DatabaseSettings& settings)
{
    administer(QStringLiteral("drop database if exists %1 with (force)").arg(settings.name));
}

} // namespace TestServer
