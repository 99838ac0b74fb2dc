#include "db/DatabaseSettings.h"

#include <QSettings>

QString DatabaseSettings::serverText() const
{
    if (!service.isEmpty() && host.isEmpty())
        return QStringLiteral("服务 %1").arg(service);
    return QStringLiteral("%1:%2").arg(host.isEmpty() ? QStringLiteral("localhost") : host).arg(port);
}

DatabaseSettings DatabaseSettings::read(const QString& iniPath)
{
    const QSettings ini(iniPath, QSettings::IniFormat);
    DatabaseSettings s;
    const QString driver = ini.value(QStringLiteral("Database/Driver")).toString().trimmed().toUpper();
    if (driver == QLatin1String("QPSQL"))
        s.driver = driver;
    s.host = ini.value(QStringLiteral("Database/Host")).toString().trimmed();
    bool ok = false;
    const int port = ini.value(QStringLiteral("Database/Port")).toInt(&ok);
    if (ok && port > 0 && port < 65536)
        s.port = port;
    s.name = ini.value(QStringLiteral("Database/Name")).toString().trimmed();
    s.user = ini.value(QStringLiteral("Database/User")).toString().trimmed();
    s.password = ini.value(QStringLiteral("Database/Password")).toString();
    s.service = ini.value(QStringLiteral("Database/Service")).toString().trimmed();
    return s;
}

void DatabaseSettings::write(const QString& iniPath) const
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Database"));
    ini.setValue(QStringLiteral("Driver"), driver);
    if (isServer()) {
        ini.setValue(QStringLiteral("Host"), host);
        ini.setValue(QStringLiteral("Port"), port);
        ini.setValue(QStringLiteral("Name"), name);
        ini.setValue(QStringLiteral("User"), user);
        ini.setValue(QStringLiteral("Password"), password);
        if (!service.isEmpty())
            ini.setValue(QStringLiteral("Service"), service);
    }
    ini.endGroup();
    ini.sync();
}
