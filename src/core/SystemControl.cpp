/*
 * Carries out quitting, powering off and opening a file through Qt's process and desktop services.
 * The calls are virtual so another implementation can replace them.
 */
#include "core/SystemControl.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

void SystemControl::quitApplication()
{
    // leaves every event loop, the modal ones included
    QCoreApplication::exit(0);
}

void SystemControl::shutDownComputer()
{
    // startDetached fails only when the program cannot be started, so shutdown -h now is tried
    // where systemctl is absent.
    if (!QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("poweroff")}))
        QProcess::startDetached(QStringLiteral("shutdown"), {QStringLiteral("-h"), QStringLiteral("now")});
}

void SystemControl::openDocument(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
