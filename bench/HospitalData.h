#pragma once

// The database of a large hospital for the benchmarks, and what every benchmark program shares.
//
// The generator makes a program-folder database through the program's own schema and fills it with three years
// of work: a catalogue of real generic names in their forms, strengths and makers (input codes from GetBm),
// one warehouse and five pharmacies, suppliers, stock-in documents with their supplier ledger rows, issues from
// the warehouse to the pharmacies, the pharmacies' stock-outs and repricings. Batch rows hold exactly what the
// documents booked into and out of them. At scale 1.0: 20,000 drugs, about 500,000 batch rows and 2,000,000
// document lines. The same scale always gives the same content.

#include "db/Database.h"
#include "db/Statement.h"
#include "documents/StockRule.h"

#include <QString>
#include <functional>

class QSqlQuery;

struct HospitalScale
{
    double scale = 1.0;

    int drugs() const { return qMax(200, int(20000 * scale)); }
    int suppliers() const { return qMax(8, int(80 * scale)); }
    qint64 stockInLines() const { return qint64(400000 * scale); }
    qint64 issueLines() const { return qint64(700000 * scale); }
    qint64 pharmacyOutLines() const { return qint64(900000 * scale); }
    int warehouseRepricings() const { return qMax(20, int(2000 * scale)); }
    int pharmacyRepricings() const { return qMax(20, int(1000 * scale)); }
};

// What the generator wrote, for its report.
struct HospitalCounts
{
    qint64 drugs = 0, warehouseBatches = 0, pharmacyBatches = 0, documents = 0, lines = 0, ledgerRows = 0,
           repricings = 0;
};

// Makes the database file `path` (replacing it) and, beside it, the same file as a version without the search
// indexes left it (olderHospitalFile); `path` is that file as the program's own opening upgraded it.
// `progress` hears a line of text after each step.
bool makeHospitalDatabase(const QString& path, const HospitalScale& scale, HospitalCounts* counts, QString* error,
                          const std::function<void(const QString&)>& progress = {});

QString olderHospitalFile(const QString& path);
// Makes `path` anew from its older file, upgraded by this build's opening (after a change of the structure).
bool upgradeHospitalDatabase(const QString& path, QString* error, const std::function<void(const QString&)>& progress = {});

// The hospital file the benchmarks run on: $YKYF_BENCH_DB when set (made by `make bench-data`), otherwise one
// made once at $YKYF_BENCH_SCALE (default 0.01) in the system's temporary folder.
QString hospitalDataFile();

// Copies the hospital file to a fresh program folder and opens the copy, so every benchmark program starts from
// the same file; `prepare` runs once after the opening (on the server `prepareOnServer`, the same in the server's
// spelling, while `prepare` still runs on the file copy plain SQLite reads). With $YKYF_BENCH_AFTER_UPGRADE set the copy is of the
// older file, upgraded by this opening. With $YKYF_BENCH_SERVER naming the folder of a running
// scripts/pg-test-cluster, the program works on a database server instead: on its own copy of the hospital file
// moved there once by the program's migration (the file copy stays, for plain SQLite).
Database& hospitalDatabase(const Statement& prepare = {}, const Statement& prepareOnServer = {});
bool benchOnServer();
// The same hospital file copy for the plain formulations: hospitalDatabase() itself, unless the program works on a
// server, when it is the file copy opened by the program's Database (with the same `prepare` run on it).
Database& plainHospitalDatabase();
// The path of that copy.
QString hospitalDatabasePath();
// A copy of the hospital file of its own (made once, in the same program folder) for plain SQLite to write to
// without the program's upkeep: the same rows and indexes, with no trigger of any kind, so its statements pay for
// the tables and their indexes alone and the program's saves pay for all that its triggers keep besides. Never
// opened through the program, which would make the triggers again.
QString plainWithoutUpkeepPath();

// Runs a search and reads the first screen of its rows (the plain formulations).
int firstScreen(Database& db, const Statement& search);
// The program's first screen of a list: the grid the windows list in loads the statement (on a server it reads the
// first screen through a limit) and the number of rows it then holds.
int gridFirstScreen(Database& db, const Statement& list);

// 100 catalogue drugs as a purchase lists them, from a place of the catalogue that moves with `round`: a new lot of
// each (batch numbers `batchPrefix`<round>-<line>), ten units, the catalogue's prices.
QList<DocumentLine> hospitalPurchase(Database& db, int round, const QString& batchPrefix = QStringLiteral("BM"));

// The main() of every benchmark program: the Qt application the database needs, then the benchmarks.
int runBenchmarks(int argc, char** argv);
