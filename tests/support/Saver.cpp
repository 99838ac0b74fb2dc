#include "support/Saver.h"

#include <QCoreApplication>
#include <QDir>

namespace Saver {

QString program()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ykyf_saver"));
}

QProcess* start(const QStringList& arguments, QObject* parent)
{
    auto* process = new QProcess(parent);
    process->setProgram(program());
    process->setArguments(arguments);
    process->start();
    return process;
}

int rounds(int quick)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("YKYF_RELIABILITY_ROUNDS", &ok);
    return ok && n > 0 ? n : quick;
}

} // namespace Saver
