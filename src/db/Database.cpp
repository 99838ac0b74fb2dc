#include "db/Database.h"

#include "db/Schema.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>

namespace {
QAtomicInt connectionCounter;
}

QString containsPattern(const QString& text)
{
    QString escaped = text;
    escaped.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    return '%' + escaped + '%';
}

QString errorText(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

Database::Database()
    : m_name(QStringLiteral("ykyf-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    close();
}

bool Database::open(const QString& path, QString* error)
{
    close();
    const bool isNew = !QFileInfo::exists(path);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            if (error)
                *error = errorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            return false;
        }
    }
    m_path = path;
    if (!Schema::ensure(*this, isNew, error)) {
        close();
        return false;
    }
    return true;
}

void Database::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery Database::run(const Statement& statement, QString* error, bool forwardOnly) const
{
    if (!isOpen()) {
        if (error)
            *error = QStringLiteral("数据库没有打开：%1").arg(m_path);
        return QSqlQuery();
    }
    QSqlQuery query(connection());
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(statement.sql)) {
        if (error)
            *error = errorText(query.lastError());
        return QSqlQuery();
    }
    for (const QVariant& value : statement.values)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = errorText(query.lastError());
        return QSqlQuery();
    }
    return query;
}

bool Database::exec(const Statement& statement, QString* error) const
{
    return run(statement, error).isActive();
}

QList<QSqlRecord> Database::records(const Statement& statement, QString* error, bool* ok) const
{
    QList<QSqlRecord> rows;
    QSqlQuery query = run(statement, error);
    if (ok)
        *ok = query.isActive();
    while (query.next())
        rows.append(query.record());
    return rows;
}

QVariant Database::value(const Statement& statement, QString* error, bool* ok) const
{
    QSqlQuery query = run(statement, error);
    if (ok)
        *ok = query.isActive();
    return query.next() ? query.value(0) : QVariant();
}

bool Database::hasRows(const Statement& statement, QString* error, bool* ok) const
{
    QSqlQuery query = run(statement, error);
    if (ok)
        *ok = query.isActive();
    return query.next();
}
