#include "db/Dialect.h"

#include <QRegularExpression>

namespace {

// Calls `visit(position, length)` for each stretch of `sql` outside quoted text and names.
template<typename Visit>
void forEachUnquoted(const QString& sql, Visit visit)
{
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
                start = i + 1;
            }
        } else if (c == '\'' || c == '"') {
            visit(start, i - start);
            quote = c;
        }
    }
    if (quote.isNull())
        visit(start, sql.size() - start);
}

// How many `?` placeholders `sql` holds before `end`, outside quoted text.
int placeholdersBefore(const QString& sql, qsizetype end)
{
    int count = 0;
    forEachUnquoted(sql.left(end), [&](qsizetype from, qsizetype length) {
        count += int(QStringView(sql).mid(from, length).count('?'));
    });
    return count;
}

// A glob pattern as the same anchored regular expression: `*` any text, `?` one character, `[…]` a set as it is.
QString globPattern(const QString& glob)
{
    QString out = QStringLiteral("^");
    bool inSet = false;
    for (const QChar c : glob) {
        if (inSet) {
            out += c;
            inSet = c != ']';
        } else if (c == '[') {
            out += c;
            inSet = true;
        } else if (c == '*') {
            out += QStringLiteral(".*");
        } else if (c == '?') {
            out += '.';
        } else if (QStringLiteral("\\.^$+(){}|").contains(c)) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + '$';
}

bool isAsciiUpper(QChar c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

Statement Dialect::translate(const Statement& statement) const
{
    if (!isServer())
        return statement;
    Statement s = statement;

    // a code search narrowed through the file's trigram tables: the server's trigram indexes serve the search's
    // own `like` conditions, so the narrowing and its value go
    // (a batch table's narrowing goes through its stock names' texts)
    static const QRegularExpression narrowing(
        QStringLiteral(R"( and [\w.]+ in \((?:select 名称 from \w+_texts where id in \(select rowid from (\w+_fts))"
                       R"( where \1 match \?\)|select rowid from (\w+_fts) where \2 match \?)\))"),
        QRegularExpression::UseUnicodePropertiesOption);
    for (QRegularExpressionMatch m = narrowing.match(s.sql); m.hasMatch(); m = narrowing.match(s.sql)) {
        const int value = placeholdersBefore(s.sql, m.capturedStart()) + int(m.captured(0).count('?')) - 1;
        if (value < s.values.size())
            s.values.removeAt(value);
        s.sql.remove(m.capturedStart(), m.capturedLength());
    }

    // a quick search reading its table through the rows the file's search tables find: the server reads the table
    // itself in the order of its key, and the search's own conditions use its trigram indexes where they can
    static const QRegularExpression source(
        QStringLiteral(R"(\(select \w+ as found from \w+ where (?:\w+ match \?|gram = lower\(\?\))\) as search)"
                       R"( cross join (\w+) on (\1\.\w+) = search\.found)"),
        QRegularExpression::UseUnicodePropertiesOption);
    for (QRegularExpressionMatch m = source.match(s.sql); m.hasMatch(); m = source.match(s.sql)) {
        const int value = placeholdersBefore(s.sql, m.capturedStart());
        if (value < s.values.size())
            s.values.removeAt(value);
        const QString key = m.captured(2);
        s.sql.replace(m.capturedStart(), m.capturedLength(), m.captured(1));
        s.sql.replace(QStringLiteral("search.found"), key);
    }

    // an index the file's planner is told to walk: the server's planner chooses its own
    static const QRegularExpression indexedBy(QStringLiteral(R"( indexed by \w+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    s.sql.remove(indexedBy);

    // `glob` with a pattern written out: the server matches the same with a regular expression
    static const QRegularExpression glob(QStringLiteral(R"(\bglob\s+'([^']*)')"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (QRegularExpressionMatch m = glob.match(s.sql); m.hasMatch(); m = glob.match(s.sql))
        s.sql.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("~ '%1'").arg(globPattern(m.captured(1))));

    // `like` on the file ignores the case of ASCII letters; on the server that is `ilike`
    static const QRegularExpression like(QStringLiteral(R"(\blike\b)"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::UseUnicodePropertiesOption);
    QString out;
    out.reserve(s.sql.size() + 16);
    qsizetype copied = 0;
    forEachUnquoted(s.sql, [&](qsizetype from, qsizetype length) {
        const QString part = s.sql.mid(from, length);
        out += s.sql.mid(copied, from - copied);
        QString replaced = part;
        replaced.replace(like, QStringLiteral("ilike"));
        out += replaced;
        copied = from + length;
    });
    out += s.sql.mid(copied);
    s.sql = out;
    return s;
}

QString Dialect::storedName(const QString& name) const
{
    if (!isServer())
        return name;
    QString folded = name;
    for (QChar& c : folded) {
        if (isAsciiUpper(c))
            c = c.toLower();
    }
    return folded;
}

QString Dialect::identifier(const QString& name) const
{
    return '"' + storedName(name) + '"';
}

QString Dialect::columnDeclaration(const QString& declaration) const
{
    if (!isServer())
        return declaration;
    QString d = declaration;
    d.replace(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
              QStringLiteral("bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    // REAL is single precision on the server: money needs double
    d.replace(QRegularExpression(QStringLiteral("^REAL\\b")), QStringLiteral("double precision"));
    d.replace(QRegularExpression(QStringLiteral("^INTEGER\\b")), QStringLiteral("bigint"));
    // text compares and sorts by its bytes, as on the file, whatever collation the server's database was made with
    d.replace(QRegularExpression(QStringLiteral("^TEXT\\b")), QStringLiteral("text COLLATE \"C\""));
    d.replace(QStringLiteral("(datetime('now','localtime'))"),
              QStringLiteral("(to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'))"));
    return d;
}

QString Dialect::rowOrderColumn() const
{
    return isServer() ? QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY") : QString();
}

QString Dialect::indexDefinition(const QString& sql) const
{
    if (!isServer())
        return sql;
    // ON table(a || b) → ON table((a || b)); an index of several columns writes its expressions in parentheses
    static const QRegularExpression expression(QStringLiteral(R"(\bON (\w+)\(([^,]*\|\|[^,]*)\)$)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString s = sql;
    s.replace(expression, QStringLiteral("ON \\1((\\2))"));
    return s;
}

Statement Dialect::objectExists(const QString& name) const
{
    if (!isServer())
        return {QStringLiteral("select 1 from sqlite_master where name = ?"), {name}};
    const QString folded = storedName(name);
    return {QStringLiteral("select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace"
                           " where c.relname = ? and n.nspname = current_schema()"
                           " union all select 1 from pg_trigger where tgname = ?"),
            {folded, folded}};
}

QStringList Dialect::schemaPreamble() const
{
    if (!isServer())
        return {};
    return {
        // two workstations starting on a new database: the second waits here and then finds the schema in place
        QStringLiteral("select pg_advisory_xact_lock(7919001)"),
        // round(x, n) on a double, as the file has it (half away from zero)
        QStringLiteral("create or replace function round(double precision, integer) returns double precision"
                       " language sql immutable strict as $$ select round($1::numeric, $2)::double precision $$"),
        // a number as the file writes it as text: fifteen significant digits, a whole number with ".0". One
        // expression, not strict (a missing number gives no text all the same): the server then writes it into the
        // statement that uses it instead of calling a function for every row
        QStringLiteral("create or replace function number_text(double precision) returns text"
                       " language sql immutable as $$ select case when $1 = trunc($1) then trunc($1::numeric)::text"
                       " || '.0' else $1::numeric::text end $$"),
        // `like` on a number compares its text, as on the file (the server has no such comparison of its own). A
        // pattern holding anything a number's text cannot (a name typed into a quick search) matches no number:
        // decided once from the typed value, before any number is turned into text
        QStringLiteral("create or replace function number_like(double precision, text) returns boolean"
                       " language sql immutable as $$ select case when $2 ~ '[^-+.eE0-9%_\\\\]' then false"
                       " else number_text($1) ilike $2 end $$"),
        QStringLiteral("create or replace function number_like(bigint, text) returns boolean"
                       " language sql immutable strict as $$ select $1::text ilike $2 $$"),
        QStringLiteral("do $$ declare t text; begin foreach t in array array['double precision', 'bigint'] loop"
                       " if not exists (select 1 from pg_operator where oprname = '~~*' and oprleft = t::regtype"
                       " and oprright = 'text'::regtype) then"
                       " execute format('create operator ~~* (leftarg = %s, rightarg = text, function = number_like)', t);"
                       " end if; end loop; end $$"),
        // printf with %g (six significant digits, trailing zeros dropped, an exponent outside 1e-4 … 1e6), the
        // only conversion the statements use; a missing number counts as 0, as on the file
        QStringLiteral(
            "create or replace function printf(format text, variadic args double precision[]) returns text"
            " language plpgsql immutable as $$"
            " declare result text := ''; rest text := format; i int := 1; p int; n numeric; e int; s text;"
            " begin loop p := strpos(rest, '%g'); exit when p = 0;"
            " n := coalesce(args[i], 0)::numeric; i := i + 1;"
            " if n = 0 then s := '0'; else"
            " e := floor(log(abs(n))); if abs(round(n, 5 - e)) >= 10::numeric ^ (e + 1) then e := e + 1; end if;"
            " if e < -4 or e >= 6 then"
            " s := trim_scale(round(n / 10::numeric ^ e, 5))::text || 'e' || case when e < 0 then '-' else '+' end"
            " || lpad(abs(e)::text, 2, '0');"
            " else s := trim_scale(round(n, 5 - e))::text; end if; end if;"
            " result := result || left(rest, p - 1) || s; rest := substr(rest, p + 2); end loop;"
            " return result || rest; end $$"),
    };
}

namespace {
// the writers' turn on the server: a transaction-wide advisory lock of this key
constexpr int WritersTurnKey = 7919002;
}

QStringList Dialect::beginWriting() const
{
    if (!isServer())
        return {QStringLiteral("BEGIN IMMEDIATE")};
    return {QStringLiteral("BEGIN"), QStringLiteral("select pg_advisory_xact_lock(%1)").arg(WritersTurnKey)};
}

Statement Dialect::writersTurnHolder() const
{
    if (!isServer())
        return {};
    // a key of one bigint is held as its high and low halves, the second marked by objsubid 1
    return {QStringLiteral("select a.application_name, host(a.client_addr) from pg_locks l"
                           " join pg_stat_activity a on a.pid = l.pid"
                           " where l.locktype = 'advisory' and l.granted and l.database = (select oid from pg_database"
                           " where datname = current_database()) and l.classid = 0 and l.objid = ? and l.objsubid = 1"),
            {WritersTurnKey}};
}

Statement Dialect::busyTimeout(int ms) const
{
    // a number of ours, not a value from outside: neither statement takes a bound value
    const QString sql = isServer() ? QStringLiteral("set lock_timeout = %1") : QStringLiteral("pragma busy_timeout = %1");
    return {sql.arg(ms), {}};
}

QString Dialect::describe(const QSqlError& error) const
{
    return isServer() ? serverErrorText(error) : errorText(error);
}

QString serverErrorText(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    const QString unchanged = QStringLiteral("本次操作没有完成，数据库中已有的数据没有改变。");
    const QString text = error.databaseText().trimmed().isEmpty() ? error.text().trimmed()
                                                                   : error.databaseText().trimmed();
    if (code == QLatin1String("23505"))
        return QStringLiteral("要保存的数据与数据库中已有的数据冲突（例如单据号重复）。") + unchanged;
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03"))
        return QStringLiteral("数据库正忙：另一台电脑正在修改同样的数据。") + unchanged + QStringLiteral("请稍后再试。");
    if (connectionLost(error))
        return QStringLiteral("与数据库服务器的连接中断。") + unchanged + QStringLiteral("请检查网络和服务器后再试。\n（%1）")
            .arg(text);
    if (code == QLatin1String("P0001")) // a message of ours raised by a trigger
        return QString(text).remove(QRegularExpression(QStringLiteral(R"(^ERROR:\s*|\s*\(P0001\)$)"))).trimmed();
    if (code == QLatin1String("53100"))
        return QStringLiteral("数据库服务器的磁盘空间已满，无法写入。") + unchanged;
    if (code == QLatin1String("25006")) // a database or connection set to read only, or a standby server
        return QStringLiteral("数据库服务器只允许读取，无法写入（数据库被设为只读，或者连接的是只读的备用服务器）。")
               + unchanged + QStringLiteral("请联系数据库管理员。");
    if (code == QLatin1String("42501"))
        return QStringLiteral("数据库用户没有写入这些数据的权限。") + unchanged + QStringLiteral("\n（%1）").arg(text);
    return QStringLiteral("数据库操作失败。") + unchanged + QStringLiteral("\n（%1）").arg(text);
}

bool connectionLost(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    // 25P03 and 57P05: the server ended a session that idled too long (inside a transaction, or at all)
    return code.isEmpty() || code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01")
           || code == QLatin1String("57P02") || code == QLatin1String("57P03") || code == QLatin1String("25P03")
           || code == QLatin1String("57P05");
}

QString errorText(const QSqlError& error)
{
    // the operator reads what went wrong and what became of the work in Chinese; the driver's own text only
    // accompanies faults that have no plain explanation
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber) & 0xff;
    const QString unchanged = QStringLiteral("本次操作没有完成，数据库中已有的数据没有改变。");
    if (isNumber) {
        switch (code) {
        case 5: // busy
        case 6: // locked
            return QStringLiteral("数据库正忙：另一个程序或另一台电脑正在使用数据库，等待超时。") + unchanged
                   + QStringLiteral("请稍后再试。");
        case 13: // full
            return QStringLiteral("磁盘空间已满，无法写入数据库。") + unchanged
                   + QStringLiteral("请清理磁盘空间后再试。");
        case 3: // permission
        case 8: // read-only
            return QStringLiteral("数据库文件是只读的（或没有写入权限），无法写入。") + unchanged
                   + QStringLiteral("请检查 d.mdb 和程序目录的权限。");
        case 14: // cannot open
            return QStringLiteral("无法打开或创建数据库文件，请检查文件所在的文件夹是否存在、是否允许写入。") + unchanged;
        case 10: // disk i/o
            // also what a file that stopped being writable while open gives
            return QStringLiteral("读写数据库文件时出错：磁盘故障，或者文件已不允许写入。") + unchanged;
        case 11: // corrupt
        case 26: // not a database
            return QStringLiteral("数据库文件已损坏，或者不是本系统的数据库文件。");
        case 19: // constraint: the database's own wording; a trigger's raise() carries a message of ours
            if (error.databaseText().contains(QStringLiteral("constraint failed")))
                return QStringLiteral("要保存的数据与数据库中已有的数据冲突（例如单据号重复）。") + unchanged;
            return error.databaseText().trimmed();
        default:
            break;
        }
    }
    const QString text = error.databaseText().trimmed();
    return QStringLiteral("数据库操作失败。") + unchanged + QStringLiteral("\n（%1）")
        .arg(text.isEmpty() ? error.text().trimmed() : text);
}
