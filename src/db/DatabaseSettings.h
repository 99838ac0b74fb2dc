#pragma once

#include <QString>

// Where the program's data lives, from the `[Database]` section of Sys.ini: the database file in the program's
// data folder (Driver=QSQLITE, the default: nothing to set up), or a PostgreSQL server shared by several
// workstations (Driver=QPSQL with Host, Port, Name, User and Password, or Service naming a libpq service).
struct DatabaseSettings
{
    QString driver = QStringLiteral("QSQLITE");
    QString host;
    int port = 5432;
    QString name;
    QString user;
    QString password;
    QString service;

    bool isServer() const { return driver == QLatin1String("QPSQL"); }
    // "host:port" (or the service's name) for messages to the operator
    QString serverText() const;

    // Reads the section; a missing file, section or key gives the file (and the server's defaults).
    static DatabaseSettings read(const QString& iniPath);
    void write(const QString& iniPath) const;
};
