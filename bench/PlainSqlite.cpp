/*
 * Wraps a raw SQLite connection to an existing file that keeps one prepared statement per SQL text
 * in m_statements. run prepares or reuses a statement, binds the values and steps once, storing
 * the result in m_lastStep. rows, records and hasRow read m_lastStep to tell whether a first row
 * exists, and next keeps stepping from there. rows and records reset their statement when they
 * finish. exec resets every cached statement before it runs free SQL.
 */
#include "PlainSqlite.h"

#include "db/Database.h"

#include <QSqlField>
#include <QtGlobal>

PlainSqlite::PlainSqlite(const QString& path)
{
    // Without SQLITE_OPEN_CREATE a missing file fails to open instead of being made, and any
    // failure aborts.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("plain sqlite cannot open %s", qPrintable(path));
    // Waits up to five seconds on a locked file rather than failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
    // the program's own page cache, so both read the same pages from memory
    sqlite3_exec(m_db, QByteArray("pragma cache_size = -" + QByteArray::number(Database::PageCacheKib)).constData(),
                 nullptr, nullptr, nullptr);
}

PlainSqlite::~PlainSqlite()
{
    // Every cached statement is finalized first; sqlite3_close refuses to close while statements
    // remain.
    for (auto& [sql, s] : m_statements)
        sqlite3_finalize(s);
    sqlite3_close(m_db);
}

sqlite3_stmt* PlainSqlite::prepared(const char* sql)
{
    // The key is a std::string copy of the text, so equal texts at different addresses share one
    // statement.
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        // Resetting puts a reused statement back at its start; old bindings stay until rebound.
        sqlite3_reset(it->second);
        return it->second;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
        qFatal("plain sqlite cannot prepare %s: %s", sql, sqlite3_errmsg(m_db));
    m_statements.emplace(sql, s);
    return s;
}

sqlite3_stmt* PlainSqlite::run(const char* sql, const QVariantList& values)
{
    sqlite3_stmt* s = prepared(sql);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        // SQLite numbers parameters from 1. Int and LongLong bind as 64-bit integers; any other
        // non-null type binds as its toString text.
        switch (v.typeId()) {
        case QMetaType::Double:
            sqlite3_bind_double(s, i + 1, v.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(s, i + 1, v.toLongLong());
            break;
        default:
            if (v.isNull()) {
                sqlite3_bind_null(s, i + 1);
            } else {
                const QByteArray utf8 = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed at the end
                // of this block.
                sqlite3_bind_text(s, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
        }
    }
    // Only one step is taken, so the caller reads the first row straight from the returned
    // statement.
    m_lastStep = sqlite3_step(s);
    if (m_lastStep != SQLITE_ROW && m_lastStep != SQLITE_DONE)
        qFatal("plain sqlite cannot run %s: %s", sql, sqlite3_errmsg(m_db));
    return s;
}

int PlainSqlite::change(const char* sql, const QVariantList& values)
{
    run(sql, values);
    return sqlite3_changes(m_db);
}

bool PlainSqlite::next(sqlite3_stmt* s)
{
    m_lastStep = sqlite3_step(s);
    return m_lastStep == SQLITE_ROW;
}

int PlainSqlite::rows(const char* sql, const QVariantList& values, int limit)
{
    sqlite3_stmt* s = run(sql, values);
    int n = 0;
    // Starts from the step run already took; with 100 rows and limit 40, it reads 40 rows and
    // returns 40.
    for (bool row = m_lastStep == SQLITE_ROW; row && n < limit; row = next(s)) {
        // every column read, as a grid reads the rows it shows
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            sqlite3_column_text(s, c);
        ++n;
    }
    // The reset releases the read lock that a half-read statement would keep.
    sqlite3_reset(s);
    return n;
}

QList<QSqlRecord> PlainSqlite::records(const char* sql, const QVariantList& values)
{
    sqlite3_stmt* s = run(sql, values);
    QList<QSqlRecord> list;
    for (bool row = m_lastStep == SQLITE_ROW; row; row = next(s)) {
        QSqlRecord r;
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            QVariant value;
            // An SQL NULL leaves an invalid QVariant, and text or blob columns go through text().
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER:
                value = qint64(sqlite3_column_int64(s, c));
                break;
            case SQLITE_FLOAT:
                value = sqlite3_column_double(s, c);
                break;
            case SQLITE_NULL:
                break;
            default:
                value = text(s, c);
            }
            QSqlField field(QString::fromUtf8(sqlite3_column_name(s, c)), value.metaType());
            field.setValue(value);
            r.append(field);
        }
        list << r;
    }
    sqlite3_reset(s);
    return list;
}

void PlainSqlite::reset()
{
    for (auto& [sql, s] : m_statements)
        sqlite3_reset(s);
}

void PlainSqlite::exec(const char* sql)
{
    reset();
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK)
        qFatal("plain sqlite cannot run %s: %s", sql, message);
}

QString PlainSqlite::text(sqlite3_stmt* s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)));
}
