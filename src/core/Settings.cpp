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

namespace {

const QString TraceModeKey = QStringLiteral("Trace/mode");
const QString TracePrefixKey = QStringLiteral("Trace/productPrefixLength");
const QString TraceGsKey = QStringLiteral("Trace/gsSubstitute");

void write(const QString& path, const QString& key, const QVariant& value)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(key, value);
    ini.sync();
}

} // namespace

Settings::TraceMode Settings::traceMode() const
{
    const QString mode = QSettings(m_path, QSettings::IniFormat).value(TraceModeKey).toString().trimmed();
    if (mode == QLatin1String("off"))
        return TraceMode::Off;
    if (mode == QLatin1String("required"))
        return TraceMode::Required;
    return TraceMode::Remind;
}

void Settings::setTraceMode(TraceMode mode)
{
    write(m_path, TraceModeKey,
          mode == TraceMode::Off        ? QStringLiteral("off")
          : mode == TraceMode::Required ? QStringLiteral("required")
                                        : QStringLiteral("remind"));
}

int Settings::traceProductPrefixLength() const
{
    bool ok = false;
    const int digits = QSettings(m_path, QSettings::IniFormat).value(TracePrefixKey, 7).toInt(&ok);
    return ok && digits >= 1 && digits <= 19 ? digits : 7;
}

void Settings::setTraceProductPrefixLength(int digits)
{
    write(m_path, TracePrefixKey, digits);
}

QString Settings::traceGsSubstitute() const
{
    // a substitute such as "," reads back as a list of the texts around it
    const QVariant value = QSettings(m_path, QSettings::IniFormat).value(TraceGsKey);
    return value.metaType().id() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString();
}

void Settings::setTraceGsSubstitute(const QString& text)
{
    write(m_path, TraceGsKey, text);
}
