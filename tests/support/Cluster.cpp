/*
 * Gets test-cluster settings from the port file in a folder and runs maintenance statements on one
 * named admin connection. That connection opens on the first call, stays open for later calls and
 * lasts until disconnect() removes it. settings() supplies both the test databases' address and
 * the maintenance database's.
 */
#include "support/Cluster.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace Cluster {
namespace {
// The one name every administer() call looks up, so all of them share one session until
// disconnect() removes it.
const QString Connection = QStringLiteral("ykyf-cluster-admin");
}

DatabaseSettings settings(const QString& folder, const QString& database)
{
    QFile portFile(folder + QStringLiteral("/port"));
    // Without a port file there is no cluster to reach, so the process ends rather than returning
    // settings with no port.
    if (!portFile.open(QIODevice::ReadOnly))
        qFatal("no cluster is running in %s (no port file)", qPrintable(folder));
    DatabaseSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.host = QStringLiteral("127.0.0.1");
    // The port is stored as text and may end in a newline, hence the trim; text that is not a
    // number gives port 0.
    s.port = QString::fromLatin1(portFile.readAll()).trimmed().toInt();
    s.user = QStringLiteral("ykyf");
    s.name = database;
    return s;
}

void administer(const QString& folder, const QString& sql, const QVariantList& values, QVariant* value)
{
    // Reuses the registered connection when there is one; addDatabase runs only on the first call
    // or after disconnect().
    QSqlDatabase admin = QSqlDatabase::contains(Connection) ? QSqlDatabase::database(Connection)
                                                            : QSqlDatabase::addDatabase("QPSQL", Connection);
    if (!admin.isOpen()) {
        const DatabaseSettings s = settings(folder, QStringLiteral("postgres"));
        admin.setHostName(s.host);
        admin.setPort(s.port);
        admin.setUserName(s.user);
        admin.setDatabaseName(s.name);
        // Lowers what the server reports to this session to warnings and above, so notices from
        // maintenance statements stay out of the output.
        admin.setConnectOptions(QStringLiteral("options='-c client_min_messages=warning'"));
        if (!admin.open())
            qFatal("cannot reach the cluster: %s", qPrintable(admin.lastError().text()));
    }
    QSqlQuery query(admin);
    // the server prepares no database commands: only a statement with values goes through a prepared one
    bool done = false;
    if (values.isEmpty()) {
        done = query.exec(sql);
    } else {
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(v);
        done = query.exec();
    }
    if (!done)
        qFatal("%s failed on the cluster: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    // Only the first column of the first row is read; a statement without rows leaves an invalid
    // QVariant.
    if (value)
        *value = query.next() ? query.value(0) : QVariant();
}

void disconnect()
{
    QSqlDatabase::removeDatabase(Connection);
}

} // namespace Cluster
