#include "support/TestProgram.h"

#include <QFont>
#include <QGuiApplication>
#include <QtTest>

TestProgram::TestProgram()
    : ctx{db, session, QString(), system}
{
    QVERIFY2(m_dir.isValid(), "cannot create a temporary program folder");
    ctx.programDir = m_dir.path();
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
