#pragma once

#include "db/DatabaseSettings.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class Database;

// The booking program of the reliability tests (ykyf_saver, built beside the test executables).
namespace Saver {

QString program();
// Starts `ykyf_saver <arguments>`; the caller owns the process.
QProcess* start(const QStringList& arguments, QObject* parent = nullptr);
// Opens the database the booking program is pointed at: a database file, or the server a Sys.ini (a path
// ending in .ini) names, as the program at start would.
bool open(Database& db, const QString& where, QString* error);
// How many rounds a reliability test runs: YKYF_RELIABILITY_ROUNDS when set (the full count of
// `make reliability`), else `quick`.
int rounds(int quick);

// A database for copies of the booking program to meet on, removed when it goes out of scope: a new file in a
// folder of its own, or, when the tests run on the server, a new empty database there named by that folder's
// Sys.ini.
class Place
{
public:
    Place();
    ~Place();
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    // What the booking program is given to find the database.
    QString where() const;
    // Creates the database with a catalogue of three drugs for the booking program to book.
    bool create();
    bool open(Database& db, QString* error = nullptr) const { return Saver::open(db, where(), error); }

private:
    QTemporaryDir m_dir;
    DatabaseSettings m_server;
};

} // namespace Saver
