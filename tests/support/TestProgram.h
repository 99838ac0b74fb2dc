#pragma once

#include "core/AppContext.h"
#include "masterdata/FirstRunContent.h"
#include "db/DatabaseSettings.h"
#include "support/TestServer.h"

#include <QStringList>
#include <QTemporaryDir>

// A system stand-in that records what the program asks of the desktop instead of doing it.
class RecordingSystem : public SystemControl
{
public:
    void quitApplication() override { ++quitCount; }
    void shutDownComputer() override { ++shutdownCount; }
    void openDocument(const QString& path) override { openedDocuments << path; }

    int quitCount = 0;
    int shutdownCount = 0;
    QStringList openedDocuments;
};

// A fresh program folder with a new database (full schema and first-run content), fresh shared values and a
// recording system. Everything is removed when it goes out of scope. When the tests run on the server, the
// folder's Sys.ini points at a new database there and the program opens it as it would at start.
class TestProgram
{
public:
    TestProgram();
    ~TestProgram();

    QString dir() const { return m_dir.path(); }
    Database db{firstRunContent()};
    Session session;
    RecordingSystem system;
    AppContext ctx;

    // Opens `other` on this program's database, as a second workstation (or copy of the program) would.
    bool openAgain(Database& other, QString* error) const;

    // Logs the first-run operator in, as a login would: number 1000, name 管理员, every right.
    void logInAdministrator();

private:
    QTemporaryDir m_dir;
    DatabaseSettings m_server;
};
