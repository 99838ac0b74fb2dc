#include "support/TestProgram.h"

#include <QFont>
#include <QGuiApplication>
#include <QtTest>

TestProgram::TestProgram()
    : ctx{db, session, {}, system}
{
    QVERIFY2(m_dir.isValid(), "cannot create a temporary program folder");
    // a writable program folder keeps the data beside the program, as a build or portable copy does
    ctx.folders = {m_dir.path(), m_dir.path()};
    // the program folder holds what the build puts beside the executable
    const QString source = qEnvironmentVariable("YKYF_SOURCE_DIR");
    if (!source.isEmpty())
        QFile::copy(source + "/assets/defGround.jpg", ctx.programPath("defGround.jpg"));
    QString error;
    if (!db.open(ctx.databasePath(), &error))
        qFatal("cannot create the test database: %s", qPrintable(error));
}

void TestProgram::logInAdministrator()
{
    session.OperatorNo = QStringLiteral("1000");
    session.OperatorName = QStringLiteral("管理员");
    session.OperatorRights = QString(45, '1');
}
