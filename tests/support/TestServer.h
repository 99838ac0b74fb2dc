#pragma once

#include "db/DatabaseSettings.h"

#include <QVariant>

// The database server the tests run on as well as on the file: when the environment names a throwaway cluster
// (YKYF_TEST_SERVER, the folder scripts/pg-test-cluster started it in), every TestProgram gets a new, empty
// database on it instead of a file.
namespace TestServer {

bool active();
// A new empty database on the test cluster; fails the test process when the cluster cannot be reached.
DatabaseSettings createDatabase();
// A new database on the test cluster holding the program's schema and first-run content, as a first start on an
// empty database leaves it.
DatabaseSettings createProgramDatabase();
void dropDatabase(const DatabaseSettings& settings);
// Runs one statement on the cluster's maintenance database as its owner (see Cluster::administer).
void administer(const QString& sql, const QVariantList& values = {}, QVariant* value = nullptr);
// Where the cluster is reached: its host and port, the owner's role, the database named.
DatabaseSettings settingsFor(const QString& database);
// A role that logs in with `password` (the server checks it), dropped with what it owns by dropRole().
void createPasswordRole(const QString& role, const QString& password, const QString& attributes = {});
void dropRole(const QString& role);

} // namespace TestServer

// Skips the current test function when the tests run on the server: for what only the file has (opening,
// upgrading and repairing a d.mdb).
#define SKIP_ON_SERVER(why)                                                                                        \
    do {                                                                                                           \
        if (TestServer::active())                                                                                  \
            QSKIP(why);                                                                                            \
    } while (false)
