#include "support/TestProgram.h"

#include "core/ProgramDatabase.h"
#include "support/TestServer.h"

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
    if (TestServer::active()) {
        m_server = TestServer::createProgramDatabase();
        m_server.write(ctx.dataPath(QStringLiteral("Sys.ini")));
    }
    QString error;
    if (!openProgramDatabase(ctx, &error))
        qFatal("cannot create the test database: %s", qPrintable(error));
}

TestProgram::~TestProgram()
{
    db.close();
    if (m_server.isServer())
        TestServer::dropDatabase(m_server);
}

bool TestProgram::openAgain(Database& other, QString* error) const
{
    return m_server.isServer() ? other.openServer(m_server, error) : other.open(db.path(), error);
}

void TestProgram::logInAdministrator()
{
    session.OperatorNo = QStringLiteral("1000");
    session.OperatorName = QStringLiteral("管理员");
    session.OperatorRights = QString(45, '1');
}
