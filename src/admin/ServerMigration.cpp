/*
 * Copies a SQLite database file into a PostgreSQL server database, table by table, and proves each
 * copy by comparing row counts and sums. migrate checks the target, the file and the server in
 * turn, and refuses a server that already holds rows in any of the in-use tables. It then walks
 * Schema::tables(): each table present in the file is emptied, filled by batched multi-row
 * inserts, has its sequence moved past the copied ids, and is committed and compared. SourceFile
 * holds the read-only file connection for the whole run. The copy, flush and undo lambdas share
 * the problem text, the list of tables touched and the running row count used for progress.
 */
#include "admin/ServerMigration.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "masterdata/FirstRunContent.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace ServerMigration {
namespace {

// Numbers each SourceFile's connection name, so files opened at once or one after another never
// share a name in Qt's connection registry.
QAtomicInt sourceCounter;

// Values bound in one insert statement at most (the server takes up to 65535).
constexpr int ValuesPerInsert = 20000;
// Upper bound of rows per insert; a wide table gets fewer, as copy divides ValuesPerInsert by its
// column count.
constexpr int RowsPerInsert = 500;

// Tables whose rows mean the server database is already in use: a migration never mixes two stocks.
const char* const InUseTables[] = {"yk_rk", "yk_ck", "yf_rk", "yf_ck", "yk_kcsub", "yf_kcsub", "jb_yp", "jb_ghsfk"};

// True for columns declared REAL or INTEGER; serverValue turns text held in them into numbers.
bool isNumeric(const Schema::Column& column)
{
    return column.declaration.startsWith(QLatin1String("REAL")) || column.declaration.startsWith(QLatin1String("INTEGER"));
}

// Only REAL columns are summed in the check after each copy; INTEGER columns are covered by the
// row count alone.
bool isMoney(const Schema::Column& column)
{
    return column.declaration.startsWith(QLatin1String("REAL"));
}

// The database file, opened only for reading, closed when this goes.
class SourceFile
{
public:
    // The name is taken before addDatabase, so each instance registers its own connection. Opening
    // read-only leaves the file unchanged, and the busy timeout makes it wait up to
    // Database::BusyTimeoutMs on a locked file instead of failing at once.
    explicit SourceFile(const QString& path)
        : m_name(QStringLiteral("ykyf-migration-%1").arg(sourceCounter.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(Database::BusyTimeoutMs));
        m_open = db.open();
        // On failure the driver's text is kept for migrate's message; the connection stays
        // registered until the destructor removes it.
        if (!m_open)
            m_error = db.lastError().text();
    }
    ~SourceFile()
    {
        {
            // The handle lives in its own block so it is gone before removeDatabase runs; Qt warns
            // when a connection is removed while a handle to it still exists.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    // Looked up by name without opening, so after a failed open this returns the unopened handle
    // rather than trying again.
    QSqlDatabase connection() const { return QSqlDatabase::database(m_name, false); }
    // The table's column names as the file has them, none when it lacks the table.
    QStringList columns(const QString& table) const
    {
        QStringList names;
        QSqlQuery query(connection());
        query.prepare(QStringLiteral("select name from pragma_table_info(?)"));
        query.addBindValue(table);
        if (query.exec()) {
            while (query.next())
                names << query.value(0).toString();
        }
        return names;
    }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// A value of the file as the server's column takes it: the file keeps whatever was written, the server a number in a
// number column (an empty text there is no number) and text in a text column.
bool serverValue(const QVariant& value, const Schema::Column& column, QVariant* converted)
{
    // Null stays null in every column type.
    if (value.isNull()) {
        *converted = value;
        return true;
    }
    // Text columns get the text form of whatever the file holds, e.g. an integer 7 becomes "7".
    if (!isNumeric(column)) {
        *converted = value.toString();
        return true;
    }
    // SQLite can store text in a numeric column. " 12.5 " becomes 12.5 and blank text becomes
    // null, while "abc" returns false, so the caller stops with the row and column named. Any
    // non-text value is converted by the declaration: to double for REAL, to a 64-bit integer
    // otherwise.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            *converted = QVariant();
            return true;
        }
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok)
            return false;
        *converted = number;
        return true;
    }
    *converted = column.declaration.startsWith(QLatin1String("REAL")) ? QVariant(value.toDouble())
                                                                      : QVariant(value.toLongLong());
    return true;
}

// "行数, 合计(数量), …" of a table: the figures that must be the same on both sides.
QString checkStatement(const QString& table, const QList<Schema::Column>& money)
{
    // Yields one row: count(*) first, then one sum per money column in list order, so result
    // column i+1 belongs to money[i]. coalesce makes an empty table sum to 0 on both sides rather
    // than null.
    QStringList parts{QStringLiteral("count(*)")};
    for (const Schema::Column& column : money)
        parts << QStringLiteral("coalesce(sum(%1), 0)").arg(column.name);
    return QStringLiteral("select %1 from %2").arg(parts.join(QStringLiteral(", ")), table);
}

// Relative tolerance of one millionth with a floor of 1e-6: for a = 1000000 the sides may differ
// by 1.0, for a = 0.5 only by 0.000001.
bool sameSum(double a, double b)
{
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
}

} // namespace

bool migrate(const QString& sourceFile, const DatabaseSettings& target, QString* error, const Log& log,
             const CopyProgress& progress)
{
    // Every early return goes through here, so `error` is written only when the caller passed one.
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!target.isServer())
        return fail(QStringLiteral("Sys.ini 的 [Database] 没有指向数据库服务器（Driver=QPSQL，以及 Host、Port、Name、User、"
                                   "Password），无法迁移。"));
    if (!QFileInfo(sourceFile).isFile())
        return fail(QStringLiteral("找不到要迁移的数据库文件：%1").arg(QDir::toNativeSeparators(sourceFile)));
    SourceFile source(sourceFile);
    if (!source.isOpen())
        return fail(QStringLiteral("无法打开数据库文件 %1：%2").arg(QDir::toNativeSeparators(sourceFile), source.error()));
    // All required tables must exist in the file before the server is touched; the message lists
    // each missing one.
    QStringList missing;
    for (const QString& table : requiredTables()) {
        if (source.columns(table).isEmpty())
            missing << table;
    }
    if (!missing.isEmpty())
        return fail(QStringLiteral("%1 不是本系统的数据库（缺少数据表：%2）")
                        .arg(QDir::toNativeSeparators(sourceFile), missing.join(QStringLiteral("、"))));

    Database server{firstRunContent()};
    QString problem;
    if (!server.openServer(target, &problem))
        return fail(problem);
    // Any row in one of these tables refuses the migration before anything is written; a count
    // that fails stops it too.
    for (const char* table : InUseTables) {
        bool ok = false;
        const QVariant rows = server.value({QStringLiteral("select count(*) from %1").arg(QLatin1String(table)), {}},
                                           &problem, &ok);
        if (!ok)
            return fail(problem);
        if (rows.toLongLong() > 0)
            return fail(QStringLiteral("服务器上的数据库 %1（%2）已经有数据（%3 表有 %4 行），不能迁移到这里。"
                                       "请在服务器上新建一个空的数据库，修改 Sys.ini 后再迁移。")
                            .arg(target.resolved().name, target.resolved().serverText(), QLatin1String(table))
                            .arg(rows.toLongLong()));
    }

    // the rows to copy, for the progress
    qint64 total = 0;
    // Counts only the tables the schema knows and the file has, the same set the copy loop visits;
    // a count that fails adds nothing.
    for (const Schema::Table& table : Schema::tables()) {
        if (source.columns(table.name).isEmpty())
            continue;
        QSqlQuery count(source.connection());
        if (count.exec(QStringLiteral("select count(*) from \"%1\"").arg(table.name)) && count.next())
            total += count.value(0).toLongLong();
    }

    QStringList copied;
    // a migration that stops half-way leaves the server database empty again, to be tried once more
    auto undo = [&](const QString& text) {
        for (auto it = copied.crbegin(); it != copied.crend(); ++it)
            server.exec({QStringLiteral("delete from %1").arg(server.dialect().identifier(*it)), {}});
        return fail(text + QStringLiteral("\n服务器上的数据库已清空，可以再次迁移。"));
    };
    qint64 done = 0;
    // copies one table in a transaction of its own and compares both sides; false with `problem` told
    auto copy = [&](const Schema::Table& table, const QStringList& present) -> bool {
        auto stop = [&](const QString& text) {
            problem = text;
            return false;
        };
        // Keeps the schema's column order but only the columns the file has, matched without
        // regard to case, so columns the file lacks are left out of the insert.
        QList<Schema::Column> columns;
        for (const Schema::Column& column : table.columns) {
            if (present.contains(column.name, Qt::CaseInsensitive))
                columns << column;
        }
        QStringList names;
        QStringList quoted;
        for (const Schema::Column& column : std::as_const(columns)) {
            names << QStringLiteral("\"%1\"").arg(column.name);
            quoted << server.dialect().identifier(column.name);
        }
        const QString serverTable = server.dialect().identifier(table.name);
        // With 60 columns, 20000 / 60 gives 333 rows per insert; with 10 columns, 2000 is capped
        // at 500. At least one row always goes per statement.
        const int rowsPerInsert = std::max(1, std::min<int>(RowsPerInsert, ValuesPerInsert / int(columns.size())));
        // One placeholder group, e.g. "(?,?,?)" for three columns; flush repeats it once for each
        // pending row.
        const QString row = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(',') + QLatin1Char(')');

        // Emptying and refilling both run inside this transaction, which is committed only after
        // the sequence is set.
        Transaction tx(server, &problem);
        if (!tx.isActive())
            return false;
        // Emptying first means that a table with leftover rows on the server ends with exactly the
        // file's rows.
        if (!server.exec({QStringLiteral("delete from %1").arg(serverTable), {}}, &problem))
            return false;
        QSqlQuery read(source.connection());
        // Forward-only lets the driver hand over rows one at a time instead of keeping the whole
        // table.
        read.setForwardOnly(true);
        // the stored order: a table without ids is read back in it on the server too
        if (!read.exec(QStringLiteral("select %1 from \"%2\" order by rowid").arg(names.join(','), table.name)))
            return stop(QStringLiteral("读取 %1 表失败：%2").arg(table.name, read.lastError().text()));
        QVariantList values;
        int pending = 0;
        qint64 rowNumber = 0;
        // Sends the pending rows as one statement, their values flattened row after row. problem
        // is cleared on success, so an empty problem after a false return means progress asked to
        // stop, which callers report as "迁移已取消". done grows even when the insert fails.
        auto flush = [&]() {
            if (pending == 0)
                return true;
            const QString sql = QStringLiteral("insert into %1(%2) values %3")
                                    .arg(serverTable, quoted.join(','), QStringList(pending, row).join(','));
            const bool ok = server.exec({sql, values}, &problem);
            if (ok)
                problem.clear();
            done += pending;
            values.clear();
            pending = 0;
            return ok && (!progress || progress(done, total));
        };
        while (read.next()) {
            ++rowNumber;
            for (int i = 0; i < columns.size(); ++i) {
                QVariant value;
                if (!serverValue(read.value(i), columns.at(i), &value))
                    return stop(QStringLiteral("%1 表第 %2 行的 %3 不是数字：%4")
                                    .arg(table.name)
                                    .arg(rowNumber)
                                    .arg(columns.at(i).name, read.value(i).toString()));
                values << value;
            }
            // Flushes at each full batch: 1234 rows at 500 per insert go as 500, 500, and the last
            // 234 in the flush after the loop.
            if (++pending == rowsPerInsert && !flush())
                return stop(problem.isEmpty() ? QStringLiteral("迁移已取消。") : problem);
        }
        // next() also returns false on a read error, so the error is checked to tell it apart from
        // the end of the rows.
        if (read.lastError().isValid())
            return stop(QStringLiteral("读取 %1 表失败：%2").arg(table.name, read.lastError().text()));
        if (!flush())
            return stop(problem.isEmpty() ? QStringLiteral("迁移已取消。") : problem);
        // the next id (or stored-order number) follows the copied rows
        const QString order = names.contains(QStringLiteral("\"id\"")) ? QStringLiteral("id") : QStringLiteral("rowid");
        // is_called false makes the next nextval return max + 1 itself: with ids up to 41 the next
        // is 42, and an empty table starts at 1. The sequence is found by the server's stored
        // table name and the column, bound as parameters.
        if (!server.exec({QStringLiteral("select setval(pg_get_serial_sequence(?, ?), coalesce(max(%1), 0) + 1, false)"
                                         " from %2")
                              .arg(order, serverTable),
                          {server.dialect().storedName(table.name), order}},
                         &problem))
            return false;
        // Counts and sums are compared only after commit, against what the server now holds; a
        // mismatch then goes to undo like any other failure.
        if (!tx.commit(&problem))
            return false;

        // the same rows and the same sums on both sides
        QList<Schema::Column> money;
        for (const Schema::Column& column : std::as_const(columns)) {
            if (isMoney(column))
                money << column;
        }
        QSqlQuery fileCheck(source.connection());
        // The same statement runs on both sides, differing only in how the table name is quoted.
        if (!fileCheck.exec(checkStatement(QStringLiteral("\"%1\"").arg(table.name), money)) || !fileCheck.next())
            return stop(QStringLiteral("读取 %1 表失败：%2").arg(table.name, fileCheck.lastError().text()));
        bool ok = false;
        const QList<QSqlRecord> serverCheck = server.records({checkStatement(serverTable, money), {}}, &problem, &ok);
        if (!ok || serverCheck.isEmpty())
            return false;
        const qint64 fileRows = fileCheck.value(0).toLongLong();
        const qint64 serverRows = serverCheck.first().value(0).toLongLong();
        // Rows are compared first, and the sums only once the counts agree; sums are shown with
        // four decimals.
        if (fileRows != serverRows)
            return stop(QStringLiteral("迁移后核对不一致：%1 表在文件中有 %2 行，在服务器上有 %3 行。")
                            .arg(table.name)
                            .arg(fileRows)
                            .arg(serverRows));
        for (int i = 0; i < money.size(); ++i) {
            const double fileSum = fileCheck.value(i + 1).toDouble();
            const double serverSum = serverCheck.first().value(i + 1).toDouble();
            if (!sameSum(fileSum, serverSum))
                return stop(QStringLiteral("迁移后核对不一致：%1 表的 %2 合计在文件中是 %3，在服务器上是 %4。")
                                .arg(table.name, money.at(i).name)
                                .arg(fileSum, 0, 'f', 4)
                                .arg(serverSum, 0, 'f', 4));
        }
        // Log hears a table only after its check has passed.
        if (log)
            log(QStringLiteral("%1：%2 行，核对一致").arg(table.name).arg(serverRows));
        return true;
    };
    // Tables are copied in Schema::tables() order, and the first failure ends the run. Each table
    // joins `copied` before its copy, so undo also empties the one that failed half-way.
    for (const Schema::Table& table : Schema::tables()) {
        const QStringList present = source.columns(table.name);
        if (present.isEmpty())
            continue; // a table of a later version: it stays as the schema made it
        copied << table.name;
        if (!copy(table, present))
            return undo(problem);
    }
    return true;
}

} // namespace ServerMigration
