#pragma once

#include "db/DatabaseSettings.h"
#include "db/Dialect.h"
#include "db/SchemaTypes.h"
#include "db/Statement.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <functional>

struct sqlite3;

// The one connection to the program's database file. Every statement goes through here with bound values.
class Database
{
public:
    // `firstRun` is what a database without an operator gets on opening (see Schema::FirstRun).
    explicit Database(Schema::FirstRun firstRun = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // How long a statement waits for another copy of the program that holds the file before it fails; on a
    // server, also how long a write waits for its turn behind another workstation's.
    static constexpr int BusyTimeoutMs = 30000;
    // On a server: how long a workstation's transaction may wait between its statements before the server ends its
    // session and undoes the transaction. A workstation that froze or lost its cable inside a save then gives the
    // writers' turn back well within BusyTimeoutMs, so the others' saves wait for it and go through.
    static constexpr int IdleInTransactionMs = 20000;
    // On a server: a connection whose other end stays silent this long is taken as broken, by either side (TCP
    // keepalives: first probe after 10 s, then every 5 s, three missed).
    static constexpr int KeepaliveIdleS = 10;
    static constexpr int KeepaliveIntervalS = 5;
    static constexpr int KeepaliveCount = 3;
    // How much of the file a connection keeps in memory (KiB): a large hospital's database passes a gigabyte, and
    // the pages a search, a view or a save reads again then come from memory rather than from the file. The views
    // and searches walk narrow indexes, so a share of the file serves them; the program as a whole stays within
    // 100 MB with it.
    static constexpr int PageCacheKib = 32768;
    // How many rows of each index the planner's measures read (ANALYZE samples beyond that).
    static constexpr int AnalysisRows = 1000;

    const Schema::FirstRun& firstRun() const { return m_firstRun; }

    // Opens the file, creating it with the full schema and the first-run content when it does not exist;
    // an existing file is opened as it is and only gets what its schema lacks (and its first-run content when
    // it holds no operator yet); `progress` hears that work when there is any (see Schema::Progress).
    bool open(const QString& path, QString* error, const Schema::Progress& progress = {});
    // Connects to a database server instead (several workstations on one stock); an empty database gets the
    // schema and the first-run content, an existing one what it lacks. A connection that breaks (the server
    // stopped, the network down) fails the statement it broke and the rest of its transaction; the next statement
    // outside a transaction connects again with the same settings first.
    bool openServer(const DatabaseSettings& settings, QString* error);
    void close();
    bool isOpen() const;
    // The server's settings as given to openServer() (empty on the file).
    const DatabaseSettings& serverSettings() const { return m_server; }
    // Who works on this connection, shown to the server's other workstations (its `application_name`: the
    // computer's name and this text, e.g. the operator's): a workstation that waits for the writers' turn is told
    // which one holds it.
    void setWorkstation(const QString& who);
    QString workstationName() const;
    // The database file; empty on a server.
    QString path() const { return m_path; }
    const Dialect& dialect() const { return m_dialect; }

    // Runs a statement; the returned query is active on success and positioned before the first row.
    QSqlQuery run(const Statement& statement, QString* error = nullptr, bool forwardOnly = true) const;
    // Takes back a query run() returned that its reader is done with: it lets go of its rows at once, and on the
    // file its preparation serves the next run() of the same statement (a list run again at each keystroke).
    void giveBack(QSqlQuery&& query) const;
    bool exec(const Statement& statement, QString* error = nullptr) const;
    // Runs a writing statement and tells how many rows it changed; -1 on error.
    int changed(const Statement& statement, QString* error = nullptr) const;
    // All rows of a (small) result.
    QList<QSqlRecord> records(const Statement& statement, QString* error = nullptr, bool* ok = nullptr) const;
    // The first column of the first row, or an invalid value when there is no row or on error.
    QVariant value(const Statement& statement, QString* error = nullptr, bool* ok = nullptr) const;
    bool hasRows(const Statement& statement, QString* error = nullptr, bool* ok = nullptr) const;

    // A write that takes its turn: one at a time among all copies of the program and workstations on the
    // database, so that what it reads (the day's last document number, a batch row's stock) stays true until it
    // commits. Used through Transaction.
    bool begin(QString* error = nullptr);
    bool commit(QString* error = nullptr);
    void rollback();
    // How long a statement, or a write waiting for its turn, waits for another copy before it fails as busy.
    bool setBusyTimeout(int ms, QString* error = nullptr);

    QSqlDatabase connection() const;
    QString connectionName() const { return m_name; }
    // The file's connection of the SQLite library itself (what the driver works through); null on a server or
    // when closed.
    sqlite3* fileHandle() const;

    // While set, `tick` is called from inside every statement on the file, every thousand or so of its steps: a
    // long one-time work keeps its progress window alive through a statement that cannot be cut (an index made
    // over millions of rows). The file admits no statement from inside a running one, so any statement asked for
    // while `tick` runs (a timer's, among the events a window lets through) fails. An empty `tick` removes it.
    void setTick(std::function<void()> tick);
    // Inside a long transaction on the file: writes the pages it changed so far to the file and waits for the disk
    // to hold them, so its commit has only what comes after to write (the journal keeps the file's old pages until
    // then, as when the page cache overflows). Does nothing on a server, nor while another copy of the program
    // reads the file.
    bool writeOut(QString* error = nullptr);

private:
    // The connection alone, without the schema's work (DatabaseOpening.cpp adds it).
    bool connectFile(const QString& path, QString* error);
    bool connectServer(const DatabaseSettings& settings, QString* error);
    // The one-time work of an older file, told to `progress` from this thread while it runs on another.
    bool upgradeAside(const QString& path, QString* error, const Schema::Progress& progress);
    // Runs a statement that is read to its end at once (exec, changed, records, value, hasRows) on a query
    // prepared once per SQL text for the life of the connection: a save repeating the same statements for each of
    // its lines does not compile them again. Null on error. The caller finishes the query before returning.
    QSqlQuery* runPrepared(const Statement& statement, QString* error) const;
    void dropPrepared() const;
    // runPrepared() for a statement that only reads (records, value, hasRows): on a connection found broken outside
    // a transaction it is run once more on a new one, as a transaction's beginning is.
    QSqlQuery* runReading(const Statement& statement, QString* error) const;
    // On the server: notes a failure that broke the connection, and connects again before the next statement
    // outside a transaction (a transaction the break cut off only fails to its end).
    void noteFailure(const QSqlError& error) const;
    // Notes a failed statement, tells why in the operator's words and gives the empty query a failure returns.
    QSqlQuery failed(const QSqlQuery& query, QString* error) const;
    // The empty query of a statement asked for while the tick runs (see setTick).
    QSqlQuery refusedWhileTicking(QString* error) const;
    bool reconnectIfLost(QString* error) const;
    // The connection options of every server connection: the session's limits and keepalives, its name.
    QStringList sessionOptions() const;
    // After the writers' turn did not come: which workstation holds it, in the operator's words.
    QString writersTurnHolder() const;
    // After the connection broke during COMMIT: whether the transaction was stored, asked on a new connection once
    // the broken one's transaction has ended. 1 stored, 0 not stored, -1 unknown (the server cannot be reached).
    int committedAfterAll(QString* error) const;
    // Ends a query runPrepared() gave.
    void release(QSqlQuery* query) const;

    QString m_name;
    QString m_path;
    Dialect m_dialect;
    mutable QHash<QString, QSqlQuery*> m_prepared;
    mutable QSqlQuery m_serverQuery;
    // queries given back, prepared and let go, by their text
    mutable QHash<QString, QSqlQuery> m_idle;
    DatabaseSettings m_server;
    Schema::FirstRun m_firstRun;
    int m_busyTimeoutMs = BusyTimeoutMs;
    bool m_inTransaction = false;
    // the server's id of the running transaction, asked when it begins
    qint64 m_transactionId = 0;
    QString m_workstation;
    // the server's code of the last failure (SQLSTATE)
    mutable QString m_lastCode;
    mutable bool m_lost = false;
    std::function<void()> m_tick;
    bool m_ticking = false;
};
