#pragma once

#include "db/Statement.h"

#include <QSqlError>
#include <QStringList>

// What differs between the embedded database file (SQLite) and a database server (PostgreSQL) shared by several
// workstations. The schema and every statement are written once, in the file's spelling; the server gets them
// through here. Windows and logic classes never ask which engine they talk to.
class Dialect
{
public:
    enum Engine { File, Server };

    explicit Dialect(Engine engine = File) : m_engine(engine) {}
    Engine engine() const { return m_engine; }
    bool isServer() const { return m_engine == Server; }

    // A statement as this engine spells it: on the server `like` compares without regard to ASCII case (as on the
    // file), and the trigram narrowing of a code search is left to the
    // server's own trigram indexes (its value dropped with it).
    Statement translate(const Statement& statement) const;

    // A table or column name for DDL, quoted: the server folds unquoted names to lower case, so the names it
    // stores are the folded ones and unquoted statements find them.
    QString identifier(const QString& name) const;
    // A table or column name as the database stores it (the server's folded one), unquoted.
    QString storedName(const QString& name) const;
    // A column's type and constraints written for the file ("INTEGER PRIMARY KEY AUTOINCREMENT", "REAL",
    // "TEXT DEFAULT (datetime('now','localtime'))") as this engine declares them.
    // On the server text columns take the byte order the file uses, so lists come out in the same order.
    QString columnDeclaration(const QString& declaration) const;
    // The column the server adds to a table without an `id` so that `order by rowid` keeps its meaning there:
    // the order rows were stored in. Empty on the file, whose tables have one of their own.
    QString rowOrderColumn() const;
    // An index definition as this engine takes it (the server wants expressions in their own parentheses).
    QString indexDefinition(const QString& sql) const;
    // Whether the database holds a table, index or trigger of that name.
    Statement objectExists(const QString& name) const;
    // Statements run first when the schema is checked: they wait for another workstation doing the same and
    // add the functions the file's statements use that the server lacks. Empty on the file.
    QStringList schemaPreamble() const;

    // The statements that begin a write transaction which takes its turn among every connection writing to the
    // database: the file's immediate transaction; on the server a transaction that first waits for a
    // transaction-wide lock all writers share (the same key for every workstation).
    QStringList beginWriting() const;
    // The workstations (their `application_name` and address) holding the writers' turn on the server.
    Statement writersTurnHolder() const;
    // The statement that makes lock waits give up after `ms` milliseconds.
    Statement busyTimeout(int ms) const;

    // The error as the operator should read it: in Chinese, saying what became of the work.
    QString describe(const QSqlError& error) const;

private:
    Engine m_engine;
};

// The server's error as the operator should read it (SQLSTATE codes).
QString serverErrorText(const QSqlError& error);
// Whether the server's error says the connection broke: the server ending it (shut down, the session
// terminated) or the client library finding it gone, which gives no SQLSTATE of the server's.
bool connectionLost(const QSqlError& error);

// A file's error as the operator should read it: in Chinese, saying what became of the work.
QString errorText(const QSqlError& error);
