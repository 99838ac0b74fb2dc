#include "support/TestServer.h"
#include "masterdata/FirstRunContent.h"
#include "support/Cluster.h"

#include "db/Database.h"

#include <QAtomicInt>
#include <QCoreApplication>

namespace TestServer {
namespace {

QAtomicInt databaseCounter;

QString clusterFolder()
{
    return qEnvironmentVariable("YKYF_TEST_SERVER");
}

DatabaseSettings clusterSettings(const QString& name)
{
    return Cluster::settings(clusterFolder(), name);
}

bool templateExists(const QString& name)
{
    QVariant found;
    Cluster::administer(clusterFolder(), QStringLiteral("select 1 from pg_database where datname = ?"), {name}, &found);
    return found.isValid();
}

} // namespace

void administer(const QString& sql, const QVariantList& values, QVariant* value)
{
    Cluster::administer(clusterFolder(), sql, values, value);
}

DatabaseSettings settingsFor(const QString& database)
{
    return clusterSettings(database);
}

void createPasswordRole(const QString& role, const QString& password, const QString& attributes)
{
    // a role's password is part of its statement, which takes no bound value: the server's own quoting makes it
    // a literal whatever it holds
    QVariant literal;
    administer(QStringLiteral("select quote_literal(?)"), {password}, &literal);
    dropRole(role);
    administer(QStringLiteral("create role %1 login %2 in role ykyf_password password %3")
                   .arg(role, attributes, literal.toString()));
}

void dropRole(const QString& role)
{
    QVariant exists;
    administer(QStringLiteral("select 1 from pg_roles where rolname = ?"), {role}, &exists);
    if (!exists.isValid())
        return;
    // what the role owns in the databases that still exist goes with them; its grants are taken back here
    administer(QStringLiteral("drop owned by %1").arg(role));
    administer(QStringLiteral("drop role %1").arg(role));
}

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
            Database db{firstRunContent()};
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
