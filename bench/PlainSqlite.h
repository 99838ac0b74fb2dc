#pragma once

// Plain SQLite beside the program: a connection of the C library itself on the same file, every statement
// prepared once and reused. What the benchmarks set the program's own code paths against.

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <sqlite3.h>

#include <unordered_map>

class PlainSqlite
{
public:
    explicit PlainSqlite(const QString& path);
    ~PlainSqlite();
    PlainSqlite(const PlainSqlite&) = delete;
    PlainSqlite& operator=(const PlainSqlite&) = delete;

    // Binds the values to the statement of `sql` (prepared at its first use) and steps it once; the statement
    // stays positioned on its first row, if any, until the next use of the same text.
    sqlite3_stmt* run(const char* sql, const QVariantList& values = {});
    // Runs a writing statement and returns how many rows it changed.
    int change(const char* sql, const QVariantList& values = {});
    // Steps `sql` until `limit` rows (or all) are read; returns how many.
    int rows(const char* sql, const QVariantList& values = {}, int limit = 40);
    // Every row of `sql` as records of its columns' names and values (what a benchmark reads before it times).
    QList<QSqlRecord> records(const char* sql, const QVariantList& values = {});
    bool hasRow() const { return m_lastStep == SQLITE_ROW; }
    bool next(sqlite3_stmt* s);
    // Runs SQL text (begin, commit, …) after resetting every statement, so none holds a read lock past it.
    void exec(const char* sql);
    // Resets every statement: the connection holds no lock the program's connection would wait for.
    void reset();
    sqlite3* handle() const { return m_db; }

    static QString text(sqlite3_stmt* s, int column);

private:
    sqlite3_stmt* prepared(const char* sql);

    sqlite3* m_db = nullptr;
    int m_lastStep = SQLITE_DONE;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
};
