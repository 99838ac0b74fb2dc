#pragma once

#include <QString>

// Where the program's data lives, from the `[Database]` section of Sys.ini: the database file in the program's
// data folder (Driver=QSQLITE, the default: nothing to set up), or a PostgreSQL server shared by several
// workstations (Driver=QPSQL with Host, Port, Name, User and Password, or Service naming a libpq service; SslMode
// and SslRootCert for an encrypted connection). What is left out is left to the client library: the service's
// values, then its own defaults (a password from its password file, the server on this computer, port 5432).
struct DatabaseSettings
{
    QString driver = QStringLiteral("QSQLITE");
    QString host;
    int port = 0; // 0: not given
    QString name;
    QString user;
    QString password;
    QString service;
    QString sslMode; // disable, allow, prefer, require, verify-ca, verify-full; empty: the client library's default
    QString sslRootCert;

    bool isServer() const { return driver == QLatin1String("QPSQL"); }
    // "host:port" (or the service's name) for messages to the operator
    QString serverText() const;
    // What is wrong with the settings before any connection is tried (an SslMode the client library does not
    // know…), in the operator's words; empty when nothing is.
    QString problem() const;

    // The settings as the client library completes them: a service's host, port, database and user, its
    // defaults for what neither gives. Only what the settings leave empty is filled in.
    DatabaseSettings resolved() const;
    // The options of the connection beyond host, port, database, user and password, as the QPSQL driver takes
    // them (`key='value'` separated by `;`, quoted and escaped for the client library); `extra` are added after.
    QString connectOptions(const QStringList& extra = {}) const;

    // Reads the section as written (see SysIni); a missing file, section or key gives the file.
    static DatabaseSettings read(const QString& iniPath);
    // Writes the section's keys into the file, keeping its other lines; a file holding a password is made
    // readable by its owner only.
    bool write(const QString& iniPath, QString* error = nullptr) const;
};

// `key='value'` as the client library reads a connection option whatever the value holds.
QString connectOption(const QString& key, const QString& value);
