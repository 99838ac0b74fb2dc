#include "core/Settings.h"

#include "db/SysIni.h"

// Sys.ini is read and written as written (see SysIni), so that the [Database] lines an IT person wrote, a password
// among them, stay as they are when the program writes a setting of its own.
namespace {

const QString Background = QStringLiteral("MainBackGround");
const QString Skins = QStringLiteral("Skins");
const QString Trace = QStringLiteral("Trace");

} // namespace

QString Settings::backgroundImage() const
{
    return SysIni(m_path).value(Background, QStringLiteral("imageUrl"));
}

void Settings::setBackgroundImage(const QString& path)
{
    SysIni::write(m_path, Background, QStringLiteral("imageUrl"), path);
}

int Settings::skinId() const
{
    return SysIni(m_path).number(Skins, QStringLiteral("skinId"), 1);
}

void Settings::setSkinId(int id)
{
    SysIni::write(m_path, Skins, QStringLiteral("skinId"), QString::number(id));
}

Settings::TraceMode Settings::traceMode() const
{
    const QString mode = SysIni(m_path).value(Trace, QStringLiteral("mode"));
    if (mode == QLatin1String("off"))
        return TraceMode::Off;
    if (mode == QLatin1String("required"))
        return TraceMode::Required;
    return TraceMode::Remind;
}

void Settings::setTraceMode(TraceMode mode)
{
    SysIni::write(m_path, Trace, QStringLiteral("mode"),
                  mode == TraceMode::Off        ? QStringLiteral("off")
                  : mode == TraceMode::Required ? QStringLiteral("required")
                                                : QStringLiteral("remind"));
}

int Settings::traceProductPrefixLength() const
{
    const int digits = SysIni(m_path).number(Trace, QStringLiteral("productPrefixLength"), 7);
    return digits >= 1 && digits <= 19 ? digits : 7;
}

void Settings::setTraceProductPrefixLength(int digits)
{
    SysIni::write(m_path, Trace, QStringLiteral("productPrefixLength"), QString::number(digits));
}

QString Settings::traceGsSubstitute() const
{
    return SysIni(m_path).value(Trace, QStringLiteral("gsSubstitute"));
}

void Settings::setTraceGsSubstitute(const QString& text)
{
    // an empty substitute is written as none at all
    SysIni::write(m_path, Trace, QStringLiteral("gsSubstitute"), text.isEmpty() ? QString() : text);
}

bool Settings::backupOnExit() const
{
    return SysIni(m_path).flag(QStringLiteral("Backup"), QStringLiteral("OnExit"), false);
}
