#include "core/Settings.h"

#include <QSettings>

QString Settings::backgroundImage() const
{
    return QSettings(m_path, QSettings::IniFormat).value(QStringLiteral("MainBackGround/imageUrl")).toString();
}

void Settings::setBackgroundImage(const QString& path)
{
    QSettings ini(m_path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("MainBackGround/imageUrl"), path);
    ini.sync();
}

int Settings::skinId() const
{
    bool ok = false;
    const int id = QSettings(m_path, QSettings::IniFormat).value(QStringLiteral("Skins/skinId"), 1).toInt(&ok);
    return ok ? id : 1;
}

void Settings::setSkinId(int id)
{
    QSettings ini(m_path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Skins/skinId"), id);
    ini.sync();
}
