/*
 * Turns the `[Database]` section of Sys.ini into settings and back, and into the option text the
 * PostgreSQL client library and the QPSQL driver take. read() yields the settings, problem()
 * rejects values that would break the option text before any connection is tried, and resolved()
 * fills empty fields from what libpq completes. connectOptions() quotes each option with
 * connectOption(), and write() stores the section again.
 */
#include "db/DatabaseSettings.h"

#include "db/SysIni.h"

#include <QStringList>
#include <postgresql/libpq-fe.h>

namespace {

const QString Section = QStringLiteral("Database");

// The values problem() accepts for SslMode; read() lowercases the key's value, so "Require" in
// Sys.ini passes as "require".
const QStringList SslModes{QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                           QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

} // namespace

QString connectOption(const QString& key, const QString& value)
{
    QString escaped = value;
    escaped.replace('\\', QLatin1String("\\\\")).replace('\'', QLatin1String("\\'"));
    return key + QStringLiteral("='") + escaped + '\'';
}

QString DatabaseSettings::serverText() const
{
    // A service with no host is shown by the service's name; otherwise a missing host shows as
    // localhost and a missing port as 5432.
    if (!service.isEmpty() && host.isEmpty())
        return QStringLiteral("服务 %1").arg(service);
    return QStringLiteral("%1:%2").arg(host.isEmpty() ? QStringLiteral("localhost") : host).arg(port > 0 ? port : 5432);
}

QString DatabaseSettings::problem() const
{
    // An empty SslMode passes and is left to the client library.
    if (!sslMode.isEmpty() && !SslModes.contains(sslMode))
        return QStringLiteral("Sys.ini 中 [Database] 的 SslMode=%1 无效，应为 disable、require、verify-ca 或 verify-full。")
            .arg(sslMode);
    // the QPSQL driver takes the options as one text in which `;` separates them
    for (const auto& [key, value] : {std::pair{QStringLiteral("Service"), service},
                                     std::pair{QStringLiteral("SslRootCert"), sslRootCert}}) {
        // A `;` would split the value into two options once connectOptions() joins them.
        if (value.contains(';'))
            return QStringLiteral("Sys.ini 中 [Database] 的 %1 不能含有分号（;）：%2").arg(key, value);
    }
    return {};
}

DatabaseSettings DatabaseSettings::resolved() const
{
    DatabaseSettings s = *this;
    // Settings for the file come back unchanged.
    if (!isServer())
        return s;
    QStringList conninfo;
    auto add = [&](const char* key, const QString& value) {
        // Empty values are left out, so the service and libpq's defaults can supply them.
        if (!value.isEmpty())
            conninfo << connectOption(QString::fromLatin1(key), value);
    };
    add("service", service);
    add("host", host);
    add("port", port > 0 ? QString::number(port) : QString());
    add("dbname", name);
    add("user", user);
    // the options as the client library completes them, without connecting: a service file it cannot read or
    // that lacks the service leaves the settings as they are
    PQconninfoOption* options = PQconninfoParse(conninfo.join(' ').toUtf8().constData(), nullptr);
    // Null means libpq could not parse the text; the parsed options serve only as this check and
    // are freed at once.
    if (!options)
        return s;
    PQconninfoFree(options);
    PGconn* connection = PQconnectStart(conninfo.join(' ').toUtf8().constData());
    if (!connection)
        return s;
    // PQconninfo() lists every option of the started connection as libpq completed it, from the
    // given text, the service and its defaults; only fields still empty (port 0 or below) take
    // them.
    if (PQconninfoOption* used = PQconninfo(connection)) {
        for (PQconninfoOption* o = used; o->keyword; ++o) {
            if (!o->val || !*o->val)
                continue;
            const QString value = QString::fromUtf8(o->val);
            const QByteArray key(o->keyword);
            if (key == "host" && s.host.isEmpty())
                s.host = value;
            else if (key == "port" && s.port <= 0)
                s.port = value.toInt();
            else if (key == "dbname" && s.name.isEmpty())
                s.name = value;
            else if (key == "user" && s.user.isEmpty())
                s.user = value;
        }
        PQconninfoFree(used);
    }
    // Freed whether or not the started connection got anywhere; only the values read above are
    // kept.
    PQfinish(connection);
    return s;
}

QString DatabaseSettings::connectOptions(const QStringList& extra) const
{
    QStringList options;
    if (!service.isEmpty())
        options << connectOption(QStringLiteral("service"), service);
    if (!sslMode.isEmpty())
        options << connectOption(QStringLiteral("sslmode"), sslMode);
    if (!sslRootCert.isEmpty())
        options << connectOption(QStringLiteral("sslrootcert"), sslRootCert);
    options << extra;
    return options.join(';');
}

DatabaseSettings DatabaseSettings::read(const QString& iniPath)
{
    const SysIni ini(iniPath);
    DatabaseSettings s;
    const QString driver = ini.value(Section, QStringLiteral("Driver")).toUpper();
    // Any other Driver, or none, keeps the default QSQLITE.
    if (driver == QLatin1String("QPSQL"))
        s.driver = driver;
    s.host = ini.value(Section, QStringLiteral("Host"));
    const int port = ini.number(Section, QStringLiteral("Port"), 0);
    // A port outside 1 to 65535, or a missing one, stays 0 (not given).
    if (port > 0 && port < 65536)
        s.port = port;
    s.name = ini.value(Section, QStringLiteral("Name"));
    s.user = ini.value(Section, QStringLiteral("User"));
    s.password = ini.value(Section, QStringLiteral("Password"));
    s.service = ini.value(Section, QStringLiteral("Service"));
    s.sslMode = ini.value(Section, QStringLiteral("SslMode")).toLower();
    s.sslRootCert = ini.value(Section, QStringLiteral("SslRootCert"));
    return s;
}

bool DatabaseSettings::write(const QString& iniPath, QString* error) const
{
    // Driver is always written; on the file it is the only key written.
    QList<SysIni::Entry> entries{{Section, QStringLiteral("Driver"), driver}};
    if (isServer()) {
        // what is not given is not written, so that the client library's own defaults and the service's hold
        auto add = [&](const char* key, const QString& value) {
            entries.append({Section, QString::fromLatin1(key), value.isEmpty() ? QString() : value});
        };
        add("Host", host);
        add("Port", port > 0 ? QString::number(port) : QString());
        add("Name", name);
        add("User", user);
        add("Password", password);
        add("Service", service);
        add("SslMode", sslMode);
        add("SslRootCert", sslRootCert);
    }
    return SysIni::write(iniPath, entries, error);
}
