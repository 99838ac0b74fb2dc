/*
 * Starts the separate ykyf_saver program from the test binary's directory and prepares the
 * database it works on. A Place holds a temporary directory. When a test server is active, that
 * directory gets a server settings file for a freshly created database, which is dropped at the
 * end; otherwise it gets a local database file. open chooses the server connection by the .ini
 * ending. create opens the place with first-run content and adds three catalogue drugs.
 */
#include "support/Saver.h"
#include "masterdata/FirstRunContent.h"

#include "db/Database.h"
#include "support/Fixtures.h"
#include "support/TestServer.h"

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

bool open(Database& db, const QString& where, QString* error)
{
    if (where.endsWith(QLatin1String(".ini")))
        return db.openServer(DatabaseSettings::read(where), error);
    return db.open(where, error);
}

int rounds(int quick)
{
    bool ok = false;
    // A positive whole number in YKYF_RELIABILITY_ROUNDS overrides quick; zero, a negative number
    // or an unreadable value keeps quick.
    const int n = qEnvironmentVariableIntValue("YKYF_RELIABILITY_ROUNDS", &ok);
    return ok && n > 0 ? n : quick;
}

Place::Place()
{
    if (TestServer::active()) {
        m_server = TestServer::createDatabase();
        m_server.write(where());
    }
}

Place::~Place()
{
    if (m_server.isServer())
        TestServer::dropDatabase(m_server);
}

QString Place::where() const
{
    return m_dir.filePath(m_server.isServer() ? QStringLiteral("Sys.ini") : QStringLiteral("d.mdb"));
}

bool Place::create()
{
    Database db{firstRunContent()};
    if (!open(db))
        return false;
    Fixtures::addDrug(db);
    Fixtures::addDrug(db, {{"名称", "头孢克肟片"}, {"规格", "0.1g*6"}, {"产地", "白云山"}, {"单位", "片"}});
    Fixtures::addDrug(db, {{"名称", "板蓝根颗粒"}, {"规格", "10g*20"}, {"产地", "广州"}, {"单位", "袋"}});
    return true;
}

} // namespace Saver
