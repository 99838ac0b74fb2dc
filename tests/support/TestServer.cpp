#include "support/TestServer.h"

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
            if (!admin.open())
                qFatal("cannot reach the test cluster: %s", qPrintable(admin.lastError().text()));
        }
        QSqlQuery query(admin);
        if (!query.exec(sql))
            qFatal("%s failed on the test cluster: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    }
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

void dropDatabase(const DatabaseSettings& settings)
{
    administer(QStringLiteral("drop database if exists %1 with (force)").arg(settings.name));
}

} // namespace TestServer
