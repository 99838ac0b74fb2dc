#include "db/Database.h"

#include "db/DatabaseSettings.h"

#include <QAtomicInt>
#include <QSysInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

QAtomicInt connectionCounter;

// A connection's page cache takes its pages from the heap one by one, so the heap holds tens of megabytes of them.
// A statement's short-lived buffers (a trigger's intermediate rows, a sorter) then sit at the heap's top, and by
// default freeing them hands that memory back to the system, which the next statement asks for again page by page:
// a save whose triggers run a few hundred such statements spent most of its time so. Freed memory up to a page
// cache's size stays with the program instead.
void keepFreedMemory()
{
#ifdef __GLIBC__
    static const bool kept = mallopt(M_TRIM_THRESHOLD, Database::PageCacheKib * 1024) == 1;
    Q_UNUSED(kept);
#endif
}

QString unreachableText(const DatabaseSettings& settings, const QSqlError& error)
{
    QString where = settings.serverText();
    if (!settings.service.isEmpty())
        where = QStringLiteral("%1（服务 %2）").arg(where, settings.service);
    return QStringLiteral("无法连接数据库服务器 %1（数据库 %2）。请检查服务器是否已经启动、网络是否畅通，"
                          "以及 Sys.ini 中 [Database] 的设置。\n（%3）")
        .arg(where, settings.name, error.text().trimmed());
}

// A text holding a NUL character is bound without it, on either engine. The character can only come from a paste
// or an imported file, it shows nowhere, and the server cannot store it at all: dropped, the name, batch number or
// search reads and compares the same on the file and on the server, and the operator's work is saved.
QVariant bindable(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QString)
        return value;
    QString text = value.toString();
    if (!text.contains(QChar(0)))
        return value;
    return text.remove(QChar(0));
}

// The server keeps a session's name in printable ASCII only (any other character becomes "?"): the computer's and
// the operator's names travel with every other character written as \uXXXX (and "\" as "\\"), and are read back so.
QString asciiName(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        if (c == '\\')
            out += QStringLiteral("\\\\");
        else if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QChar(u'0'));
    }
    return out;
}

QString nameFromAscii(const QString& ascii)
{
    QString out;
    for (qsizetype i = 0; i < ascii.size(); ++i) {
        if (ascii.at(i) == '\\' && i + 1 < ascii.size() && ascii.at(i + 1) == '\\') {
            out += '\\';
            ++i;
        } else if (ascii.at(i) == '\\' && i + 5 < ascii.size() && ascii.at(i + 1) == 'u') {
            bool ok = false;
            const ushort code = ascii.mid(i + 2, 4).toUShort(&ok, 16);
            out += ok ? QChar(code) : QChar('?');
            i += 5;
        } else {
            out += ascii.at(i);
        }
    }
    return out;
}

} // namespace

QString containsPattern(const QString& text)
{
    QString escaped = text;
    escaped.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    return '%' + escaped + '%';
}


Database::Database(Schema::FirstRun firstRun)
    : m_name(QStringLiteral("ykyf-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    , m_firstRun(std::move(firstRun))
{
}

Database::~Database()
{
    close();
}

bool Database::connectFile(const QString& path, QString* error)
{
    close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // another copy of the program may be saving: a statement waits for it rather than failing at once
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        if (!db.open()) {
            if (error)
                *error = errorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            return false;
        }
        QSqlQuery(QStringLiteral("pragma cache_size = -%1").arg(PageCacheKib), db);
        // a statement that writes many rows (a document's lines in one insert) keeps the pages it may have to undo
        // in a journal of its own: in memory (a few hundred kilobytes), not in a temporary file whose writes would
        // cost a save more than its statements. The lists' sorts are held there too; they are small, as the lists
        // read their first screens in an index's order (a working session stays near 76 MB, bench_Memory)
        QSqlQuery(QStringLiteral("pragma temp_store = memory"), db);
        // the planner's measures (ANALYZE, and `pragma optimize` at closing) sample each index rather than reading
        // all of it, so they take a moment on the largest file
        QSqlQuery(QStringLiteral("pragma analysis_limit = %1").arg(AnalysisRows), db);
        keepFreedMemory();
    }
    m_path = path;
    m_dialect = Dialect(Dialect::File);
    return true;
}

bool Database::connectServer(const DatabaseSettings& settings, QString* error)
{
    close();
    if (const QString problem = settings.problem(); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        if (!db.isValid()) {
            if (error)
                *error = QStringLiteral("本机没有安装连接 PostgreSQL 数据库服务器所需的组件（Qt 的 QPSQL 驱动）。");
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            return false;
        }
        // only what Sys.ini gives: the rest comes from the service (Service=) or the client library's defaults,
        // a password from its password file among them. The driver quotes these values itself
        db.setHostName(settings.host);
        db.setPort(settings.port > 0 ? settings.port : -1);
        db.setDatabaseName(settings.name);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        db.setConnectOptions(settings.connectOptions(sessionOptions()));
        if (!db.open()) {
            if (error)
                *error = unreachableText(settings.resolved(), db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            return false;
        }
    }
    m_path.clear();
    m_server = settings;
    m_dialect = Dialect(Dialect::Server);
    return true;
}

void Database::close()
{
    setTick({});
    dropPrepared();
    m_inTransaction = false;
    m_lost = false;
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        // from time to time the planner measures the tables that grew much since it last did (and those the
        // session's statements would have chosen better for), so a file's plans keep up with its stock
        if (db.isOpen() && m_dialect.engine() == Dialect::File)
            QSqlQuery(QStringLiteral("pragma optimize"), db);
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
    if (!reconnectIfLost(error))
        return QSqlQuery();
    if (!isOpen()) {
        if (error)
            *error = QStringLiteral("数据库没有打开：%1").arg(m_path);
        return QSqlQuery();
    }
    if (m_ticking)
        return refusedWhileTicking(error);
    const Statement s = m_dialect.translate(statement);
    // a statement given back prepared runs again as it is
    QSqlQuery query = forwardOnly ? m_idle.take(s.sql) : QSqlQuery();
    if (query.isValid() || query.lastQuery() != s.sql) {
        query = QSqlQuery(connection());
        query.setForwardOnly(forwardOnly);
        // the server prepares only queries and data changes; statements without values (schema, transactions) run
        // as they are
        if (m_dialect.isServer() && s.values.isEmpty()) {
            if (!query.exec(s.sql))
                return failed(query, error);
            return query;
        }
        if (!query.prepare(s.sql))
            return failed(query, error);
    }
    for (const QVariant& value : s.values)
        query.addBindValue(bindable(value));
    if (!query.exec())
        return failed(query, error);
    return query;
}

QSqlQuery Database::failed(const QSqlQuery& query, QString* error) const
{
    m_lastCode = query.lastError().nativeErrorCode();
    noteFailure(query.lastError());
    if (error)
        *error = m_dialect.describe(query.lastError());
    return QSqlQuery();
}

void Database::noteFailure(const QSqlError& error) const
{
    if (m_dialect.isServer() && connectionLost(error))
        m_lost = true;
}

bool Database::reconnectIfLost(QString* error) const
{
    if (!m_lost || m_inTransaction || !QSqlDatabase::contains(m_name))
        return true;
    QSqlDatabase db = connection();
    // the statements prepared on the broken connection went with it
    dropPrepared();
    db.close();
    if (!db.open()) {
        if (error)
            *error = unreachableText(m_server, db.lastError());
        return false;
    }
    QSqlQuery timeout(db);
    if (!timeout.exec(m_dialect.busyTimeout(m_busyTimeoutMs).sql)) {
        if (error)
            *error = m_dialect.describe(timeout.lastError());
        return false;
    }
    m_lost = false;
    return true;
}

QSqlQuery* Database::runPrepared(const Statement& statement, QString* error) const
{
    if (m_dialect.isServer() && statement.values.isEmpty()) {
        // statements without values (transactions, locks) run as they are (see run())
        QSqlQuery query = run(statement, error);
        if (!query.isActive())
            return nullptr;
        m_serverQuery = std::move(query);
        return &m_serverQuery;
    }
    if (!reconnectIfLost(error))
        return nullptr;
    if (!isOpen()) {
        if (error)
            *error = QStringLiteral("数据库没有打开：%1").arg(m_path);
        return nullptr;
    }
    if (m_ticking) {
        refusedWhileTicking(error);
        return nullptr;
    }
    // the server's text of a statement, and which of its values stay, follow from the program's text alone
    const Statement s = m_dialect.translate(statement);
    QSqlQuery* query = m_prepared.value(statement.sql);
    if (!query) {
        auto made = std::make_unique<QSqlQuery>(connection());
        // the server hands a query's rows over whole when it runs, so the connection is free for the next
        // statement at once; the file steps through them
        made->setForwardOnly(!m_dialect.isServer());
        if (!made->prepare(s.sql)) {
            failed(*made, error);
            return nullptr;
        }
        // the texts are the program's own, with values bound: a few hundred at most; kept bounded all the same
        if (m_prepared.size() >= 500)
            dropPrepared();
        query = made.release();
        m_prepared.insert(statement.sql, query);
    }
    for (int i = 0; i < s.values.size(); ++i)
        query->bindValue(i, bindable(s.values.at(i)));
    if (!query->exec()) {
        failed(*query, error);
        // prepared afresh next time: on the server a statement prepared before another workstation restored a
        // backup may no longer fit the tables
        delete m_prepared.take(statement.sql);
        return nullptr;
    }
    return query;
}

void Database::release(QSqlQuery* query) const
{
    query->finish();
    // a server statement goes as soon as it is read, before any other statement runs on the connection
    if (query == &m_serverQuery)
        m_serverQuery = QSqlQuery();
}

void Database::giveBack(QSqlQuery&& query) const
{
    QSqlQuery given = std::move(query);
    if (given.lastQuery().isEmpty())
        return;
    given.finish();
    // the file's statements only, a few dozen at most (the lists' texts are the program's own)
    if (m_dialect.isServer() || !given.isForwardOnly() || m_idle.size() >= 50)
        return;
    m_idle.insert(given.lastQuery(), given);
}

void Database::dropPrepared() const
{
    m_idle.clear();
    qDeleteAll(m_prepared);
    m_prepared.clear();
    m_serverQuery = QSqlQuery();
}

bool Database::exec(const Statement& statement, QString* error) const
{
    QSqlQuery* query = runPrepared(statement, error);
    if (!query)
        return false;
    // read to its end: the server may send a statement's failure after its first row (a lock granted just as the
    // wait for it ran out), which leaves the transaction failed though the statement began well
    while (query->next()) {
    }
    const bool ok = !query->lastError().isValid();
    if (!ok)
        failed(*query, error);
    release(query);
    return ok;
}

int Database::changed(const Statement& statement, QString* error) const
{
    QSqlQuery* query = runPrepared(statement, error);
    if (!query)
        return -1;
    const int rows = query->numRowsAffected();
    release(query);
    return rows;
}

QSqlQuery* Database::runReading(const Statement& statement, QString* error) const
{
    QString failure;
    QSqlQuery* query = runPrepared(statement, &failure);
    // a read that found the connection broken outside a transaction changed nothing: connect again and read anew
    if (!query && m_lost && !m_inTransaction) {
        failure.clear();
        query = runPrepared(statement, &failure);
    }
    if (!query && error)
        *error = failure;
    return query;
}

QList<QSqlRecord> Database::records(const Statement& statement, QString* error, bool* ok) const
{
    QList<QSqlRecord> rows;
    QSqlQuery* query = runReading(statement, error);
    if (ok)
        *ok = query != nullptr;
    if (!query)
        return rows;
    while (query->next())
        rows.append(query->record());
    // a failure the server sent after the first rows (see exec())
    if (query->lastError().isValid()) {
        failed(*query, error);
        rows.clear();
        if (ok)
            *ok = false;
    }
    release(query);
    return rows;
}

QVariant Database::value(const Statement& statement, QString* error, bool* ok) const
{
    QSqlQuery* query = runReading(statement, error);
    if (ok)
        *ok = query != nullptr;
    if (!query)
        return {};
    const QVariant v = query->next() ? query->value(0) : QVariant();
    release(query);
    return v;
}

bool Database::hasRows(const Statement& statement, QString* error, bool* ok) const
{
    QSqlQuery* query = runReading(statement, error);
    if (ok)
        *ok = query != nullptr;
    if (!query)
        return false;
    const bool found = query->next();
    release(query);
    return found;
}

bool Database::begin(QString* error)
{
    const QStringList statements = m_dialect.beginWriting();
    // a connection found broken when the transaction begins has done nothing yet: connect again and begin anew
    for (int attempt = 0;; ++attempt) {
        QString failure;
        if (exec({statements.first(), {}}, &failure))
            break;
        if (!m_lost || attempt > 0) {
            if (error)
                *error = failure;
            return false;
        }
    }
    m_inTransaction = true;
    for (const QString& sql : statements.mid(1)) {
        m_lastCode.clear();
        if (!exec({sql, {}}, error)) {
            const bool turnNotCome = m_lastCode == QLatin1String("55P03");
            // begun, but its turn did not come: end what was begun
            rollback();
            if (turnNotCome && error)
                *error = writersTurnHolder();
            return false;
        }
    }
    m_transactionId = 0;
    if (m_dialect.isServer()) {
        // kept to learn after a COMMIT whose answer the network lost whether it was stored
        bool ok = false;
        m_transactionId = value({QStringLiteral("select txid_current()"), {}}, error, &ok).toLongLong();
        if (!ok) {
            rollback();
            return false;
        }
    }
    return true;
}

bool Database::commit(QString* error)
{
    QString failure;
    if (!exec({QStringLiteral("COMMIT"), {}}, &failure)) {
        // a commit the connection broke off may have been stored or not: the server knows which
        if (m_lost) {
            m_inTransaction = false;
            const int stored = committedAfterAll(error);
            if (stored == 1)
                return true;
            if (error && stored == 0)
                *error = QStringLiteral("与数据库服务器的连接在保存时中断。服务器确认本次操作没有保存，数据库中已有的数据"
                                        "没有改变。请再保存一次。\n（%1）").arg(failure);
            return false;
        }
        // on the file the transaction stays open for the rollback that follows
        if (error)
            *error = failure;
        return false;
    }
    m_inTransaction = false;
    return true;
}

int Database::committedAfterAll(QString* error) const
{
    const auto unknown = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("与数据库服务器的连接在保存的最后一步中断，无法确认本次操作是否已经保存。"
                                    "请在网络和服务器恢复后查询刚才的单据（或数据），确认没有保存时再保存一次。\n（%1）")
                         .arg(why);
        return -1;
    };
    if (!m_transactionId)
        return unknown(QStringLiteral("没有事务号"));
    QString failure;
    if (!reconnectIfLost(&failure))
        return unknown(failure);
    // the writers' turn comes once the broken connection's transaction has ended on the server, one way or the other
    const QStringList turn = m_dialect.beginWriting();
    QString status;
    bool asked = false;
    if (exec({turn.first(), {}}, &failure)) {
        if (exec({turn.at(1), {}}, &failure)) {
            status = value({QStringLiteral("select txid_status(?)"), {m_transactionId}}, &failure, &asked).toString();
        }
        exec({QStringLiteral("ROLLBACK"), {}});
    }
    if (!asked)
        return unknown(failure);
    if (status == QLatin1String("committed"))
        return 1;
    if (status == QLatin1String("aborted"))
        return 0;
    return unknown(status.isEmpty() ? QStringLiteral("服务器已不记得这个事务") : status);
}

QString Database::writersTurnHolder() const
{
    const QList<QSqlRecord> holders = records(m_dialect.writersTurnHolder());
    QStringList names;
    for (const QSqlRecord& holder : holders) {
        const QString name = nameFromAscii(holder.value(0).toString().trimmed());
        const QString address = holder.value(1).toString();
        names << QStringLiteral("“%1”").arg(name.isEmpty() ? QStringLiteral("未知的工作站") : name)
                     + (address.isEmpty() ? QString() : QStringLiteral("（%1）").arg(address));
    }
    const QString who = names.isEmpty() ? QStringLiteral("另一台电脑") : QStringLiteral("工作站") + names.join(QStringLiteral("、"));
    return QStringLiteral("数据库正忙：%1正在保存数据，等待超过 %2 秒。本次操作没有完成，数据库中已有的数据没有改变。"
                          "请稍后再试；那台电脑如果已经没有响应，服务器最多在 %3 秒后撤销它没有完成的保存。")
        .arg(who, QString::number(m_busyTimeoutMs / 1000.0, 'g', 3))
        .arg(IdleInTransactionMs / 1000);
}

void Database::rollback()
{
    exec({QStringLiteral("ROLLBACK"), {}});
    m_inTransaction = false;
}

QStringList Database::sessionOptions() const
{
    // the server's notices (an index already there…) are no news for the operator nor the log. A statement
    // prepared once is planned again for the values of each run: a search's plan depends on what is typed (a
    // letter or two scans the table, three letters go through the trigram indexes). A session idle inside its
    // transaction is ended by the server, and the server probes a silent workstation as the workstation probes it
    const QString serverOptions =
        QStringLiteral("-c client_min_messages=warning -c plan_cache_mode=force_custom_plan"
                       " -c idle_in_transaction_session_timeout=%1 -c tcp_keepalives_idle=%2"
                       " -c tcp_keepalives_interval=%3 -c tcp_keepalives_count=%4 -c tcp_user_timeout=%5")
            .arg(IdleInTransactionMs)
            .arg(KeepaliveIdleS)
            .arg(KeepaliveIntervalS)
            .arg(KeepaliveCount)
            .arg((KeepaliveIdleS + KeepaliveIntervalS * KeepaliveCount) * 1000);
    // the options travel as one text whose `;` separates them
    QString name = asciiName(workstationName());
    name.replace(';', ',');
    return {QStringLiteral("connect_timeout=10"),
            QStringLiteral("keepalives=1"),
            QStringLiteral("keepalives_idle=%1").arg(KeepaliveIdleS),
            QStringLiteral("keepalives_interval=%1").arg(KeepaliveIntervalS),
            QStringLiteral("keepalives_count=%1").arg(KeepaliveCount),
            connectOption(QStringLiteral("application_name"), name),
            connectOption(QStringLiteral("options"), serverOptions)};
}

QString Database::workstationName() const
{
    const QString computer = QSysInfo::machineHostName();
    return m_workstation.isEmpty() ? computer : computer + ' ' + m_workstation;
}

void Database::setWorkstation(const QString& who)
{
    m_workstation = who;
    if (!m_dialect.isServer() || !isOpen())
        return;
    // a connection made again later takes the name from its options; the running session is told now
    QSqlDatabase db = connection();
    db.setConnectOptions(m_server.connectOptions(sessionOptions()));
    value({QStringLiteral("select set_config('application_name', ?, false)"), {asciiName(workstationName())}});
}

QSqlQuery Database::refusedWhileTicking(QString* error) const
{
    if (error)
        *error = QStringLiteral("数据库正在升级，请稍候再试。");
    return QSqlQuery();
}

sqlite3* Database::fileHandle() const
{
    if (m_dialect.isServer() || !isOpen())
        return nullptr;
    const QVariant handle = connection().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

void Database::setTick(std::function<void()> tick)
{
    m_tick = std::move(tick);
    sqlite3* file = fileHandle();
    if (!file)
        return;
    if (!m_tick) {
        sqlite3_progress_handler(file, 0, nullptr, nullptr);
        return;
    }
    // every thousand steps of the virtual machine: tens of microseconds of work
    sqlite3_progress_handler(file, 1000, [](void* self) {
        Database* db = static_cast<Database*>(self);
        if (!db->m_ticking) {
            db->m_ticking = true;
            db->m_tick();
            db->m_ticking = false;
        }
        return 0; // never cuts the statement short
    }, this);
}

bool Database::writeOut(QString* error)
{
    sqlite3* file = fileHandle();
    if (!file)
        return true;
    // writing takes the file from its readers; another copy of the program reading it now is not waited for (the
    // pages then wait for the commit, which waits as every write does)
    sqlite3_busy_timeout(file, 0);
    int code = sqlite3_db_cacheflush(file);
    sqlite3_busy_timeout(file, m_busyTimeoutMs);
    if (code == SQLITE_BUSY)
        return true;
    sqlite3_file* main = nullptr;
    if (code == SQLITE_OK)
        code = sqlite3_file_control(file, "main", SQLITE_FCNTL_FILE_POINTER, &main);
    if (code == SQLITE_OK && main && main->pMethods)
        code = main->pMethods->xSync(main, SQLITE_SYNC_NORMAL);
    if (code != SQLITE_OK && error) {
        const QString text = QString::fromUtf8(sqlite3_errstr(code));
        *error = m_dialect.describe(QSqlError(text, text, QSqlError::StatementError, QString::number(code)));
    }
    return code == SQLITE_OK;
}

bool Database::setBusyTimeout(int ms, QString* error)
{
    if (!exec(m_dialect.busyTimeout(ms), error))
        return false;
    m_busyTimeoutMs = ms;
    return true;
}
