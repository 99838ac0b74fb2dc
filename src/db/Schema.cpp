#include "db/Schema.h"

#include "db/Database.h"
#include "db/ServerStructure.h"
#include "db/DocumentSums.h"
#include "db/LimitCounts.h"
#include "db/StockName.h"
#include "db/InStockTotals.h"
#include "db/StoreSide.h"
#include "db/TextSearch.h"
#include "db/Transaction.h"
#include "db/UpgradeSteps.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <QtEndian>

namespace Schema {
namespace {

const QString Key = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
const QString Text = QStringLiteral("TEXT");
const QString Real = QStringLiteral("REAL");
const QString Int = QStringLiteral("INTEGER");

QList<Column> dictionary(const QString& nameColumn, QList<Column> extra = {})
{
    QList<Column> columns{{"id", Key}, {nameColumn, Text}, {"py", Text}, {"wb", Text}};
    columns += extra;
    return columns;
}

QList<Column> stockInLines()
{
    return {{"单据号", Text}, {"名称", Text},   {"数量", Real},   {"批发价", Real}, {"实进价", Real},
            {"零售价", Real}, {"批号", Text},   {"生产期", Text}, {"有效期", Text}, {"类型", Text},
            {"单位", Text},   {"拼音码", Text}, {"五笔码", Text}, {"自编码", Text}};
}

QList<Table> storeTables(const QString& prefix, const QString& store, const QString& batchRef)
{
    QList<Column> stockOutLines = stockInLines();
    stockOutLines.append({batchRef, Int});
    return {
        {prefix + "rk",
         {{"单据号", Text}, {"供货单位", Text}, {store, Text}, {"经办人", Text}, {"时间", Text}, {"操作员", Text},
          {"供货单号", Text}}},
        {prefix + "rkyp", stockInLines()},
        {prefix + "ck",
         {{"单据号", Text}, {"领货单位", Text}, {store, Text}, {"经办人", Text}, {"时间", Text}, {"操作员", Text}}},
        {prefix + "ckyp", stockOutLines},
        {prefix + "kcsub",
         {{"id", Key},       {store, Text},      {"名称", Text},     {"拼音码", Text},   {"五笔码", Text},
          {"自编码", Text},   {"结存", Real},     {"单位", Text},     {"批发价", Real},   {"实进价", Real},
          {"零售价", Real},   {"批号", Text},     {"生产期", Text},   {"有效期", Text},   {"类型", Text},
          {"药品编号", Text}, {"供货商", Text},   {"药品类别", Text}, {"条形码", Text}}},
        {prefix + "tj",
         {{"id", Key}, {store, Text}, {"名称", Text}, {"结存", Real}, {"单位", Text}, {"调前零售价", Real},
          {"调后零售价", Real}, {"盈亏", Real}, {"时间", Text}, {"操作员", Text}}},
    };
}

// Traceability codes of drug boxes, kept beside the documents: each code once with the batch row and store it is
// in now and its state (在库, 已出库, 已拆零), every movement of a code, the product parts (a 20-digit code's
// prefix, a GTIN) learned as catalogue drugs, and the drugs whose boxes must each bring their code.
QList<Table> traceTables()
{
    return {
        {"zs_code",
         {{"id", Key},       {"追溯码", Text}, {"类型", Text},   {"产品码", Text}, {"名称", Text},
          {"批号", Text},     {"有效期", Text}, {"库别", Text},   {"库存ID", Int},  {"库房", Text},
          {"状态", Text},     {"时间", Text}}},
        {"zs_move",
         {{"id", Key},       {"码ID", Int},     {"单据类型", Text}, {"单据号", Text}, {"行号", Int},
          {"库房", Text},     {"往来单位", Text}, {"时间", Text},     {"操作员", Text}}},
        {"zs_product", {{"id", Key}, {"产品码", Text}, {"类型", Text}, {"药品ID", Int}, {"时间", Text}, {"操作员", Text}}},
        {"zs_required", {{"id", Key}, {"药品ID", Int}}},
    };
}

QList<Table> buildTables()
{
    QList<Table> t{
        {"Public_User",
         {{"bh", Text}, {"mz", Text}, {"pwd", Text}, {"qx", Text}, {"tsqx", Text}, {"dayworm", Int + " DEFAULT 0"}}},
        {"Public_UserInfo", {{"User_Name", Text}, {"User_Addr", Text}, {"User_Tel", Text}}},
        {"jb_cd", dictionary("cd")},
        {"jb_gg", dictionary("ypgg")},
        {"jb_dw", dictionary("jldw")},
        {"jb_cgry", dictionary("mc")},
        {"jb_lb", dictionary("jldw")},
        {"jb_lx", dictionary("jldw")},
        {"jb_jhs", dictionary("jhs", {{"dz", Text}, {"dh", Text}})},
        {"jb_ykf", dictionary("mc", {{"lb", Text}})},
        {"jb_ypbh", {{"编号字母", Text}, {"编号规则", Text}, {"用户设定", Text}}},
        {"jb_yp",
         {{"id", Key},         {"名称", Text},     {"拼音码", Text},   {"五笔码", Text},   {"自编码", Text},
          {"单位", Text},       {"换算系数", Real}, {"整量单位", Text}, {"规格", Text},     {"批发价", Real},
          {"整量批价", Real},   {"零售价", Real},   {"库存上限", Real}, {"库存下限", Real}, {"产地", Text},
          {"类型", Text},       {"供货商", Text},   {"药品编号", Text}, {"药品类别", Text}, {"条形码", Text}}},
    };
    t += storeTables("yk_", "药库", "库存ID");
    t += storeTables("yf_", "药房", "药房库存ID");
    t.append({"jb_ghsfk",
              {{"id", Key},
               {"供货商", Text},
               {"名称", Text},
               {"实进价", Real},
               {"单位", Text},
               {"数量", Real},
               {"小计", Real},
               {"是否付款", Text + " DEFAULT '否'"},
               {"付款系数", Real + " DEFAULT 1"},
               {"付款金额", Real},
               // unpaid rows carry the moment they were booked, so the payment query's period finds them
               {"付款时间", Text + " DEFAULT (datetime('now','localtime'))"},
               {"入库时间", Text}}});
    t += traceTables();
    return t;
}

QStringList buildExtras()
{
    QStringList s;
    for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
        const QString p = side.prefix();
        // a document number is stored once per header table
        s << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_%1rk_djh ON %1rk(单据号)").arg(p)
          << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_%1ck_djh ON %1ck(单据号)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1rk_sj ON %1rk(时间)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1ck_sj ON %1ck(时间)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1rkyp_djh ON %1rkyp(单据号)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1rkyp_mc ON %1rkyp(名称)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1ckyp_djh ON %1ckyp(单据号)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1ckyp_mc ON %1ckyp(名称)").arg(p)
          // a store's batches by stock name and batch number. It carries the stock too, so the limit views compare
          // each drug's batches with its limits and sum them without reading the batch rows; after the name and
          // batch number it is ordered by id, so the batches are met in the order they always were
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1kcsub_name ON %1kcsub(名称, 批号, id, 结存)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1kcsub_yxq ON %1kcsub(有效期)").arg(p)
          // the batches with an expiry date, carrying what the expiry view's totals line sums, in the order of the
          // index above. Only the expiry view names the condition, so no other totals are summed in another order
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1kcsub_expiry ON %1kcsub(有效期, id, 结存, 批发价, 实进价,"
                            " 零售价) WHERE 有效期 <> ''")
                 .arg(p)
          // a batch search of one or two letters walks the store's batches in the order the issue grid shows them
          // and stops at its first screen. The walk carries the columns such a search looks into, so each batch is
          // tested in the index and only the ones found are read. Keyed by the store as that search alone spells it
          // (`store || ''`): the store's totals and lists keep their scan of the table
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1kcsub_search ON %1kcsub((%2 || ''), 名称,"
                            " (coalesce(有效期, '') = ''), 有效期, id, 拼音码, 五笔码, 自编码, 供货商, 药品编号, 药品类别)")
                 .arg(p, side.storeColumn())
          // the batches in stock, a fifth of a hospital's rows, newest first as the stock status lists them, with
          // what its totals line sums and the codes its quick search looks into: the opening walks these alone, and
          // the totals of a search of a letter or two, which many stock names hold, are summed in the index
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1kcsub_stocked ON %1kcsub(id, 结存, 批发价, 实进价, 零售价,"
                            " 拼音码, 五笔码, 自编码, 条形码) WHERE 结存<>0")
                 .arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1tj_sj ON %1tj(时间)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1tj_mc ON %1tj(名称)").arg(p);
    }
    s << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_jb_yp_mc_gg ON jb_yp(名称, 规格)")
      // the limit views join each batch row to its drug through the stock name 名称\规格\产地
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_jb_yp_stockname ON jb_yp(%1)").arg(StockName::expression())
      // the paid or unpaid rows with what the payment window's totals sum, in the order of the rows
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_jb_ghsfk_paid ON jb_ghsfk(是否付款, id, 数量, 实进价, 付款金额)")
      // the payment query's period, of the unpaid rows by their booking and of the paid ones by their payment; its
      // supplier, compared on the rows of the period, has no index of its own to keep up at every stock-in line
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_jb_ghsfk_rksj ON jb_ghsfk(入库时间)")
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_jb_ghsfk_fksj ON jb_ghsfk(付款时间)")
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_public_user_bh ON Public_User(bh)")
      // a box's code is stored once; its history is read by the code, a document's codes by its number, a batch's
      // codes in stock by the batch row, the codes of a period by the movements' time
      << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_zs_code_code ON zs_code(追溯码)")
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_zs_code_batch ON zs_code(库别, 库存ID, 状态)")
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_zs_move_code ON zs_move(码ID, id)")
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_zs_move_number ON zs_move(单据号)")
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_zs_move_time ON zs_move(时间)")
      << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_zs_product_code ON zs_product(产品码)")
      << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_zs_required_drug ON zs_required(药品ID)");
    return s;
}

// Indexes of earlier versions that those above replace: an opening that looks a file through drops them.
QStringList buildRetired()
{
    QStringList names{QStringLiteral("ix_jb_ghsfk_sffk"), QStringLiteral("ix_jb_ghsfk_ghs")};
    for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
        const QString p = side.prefix();
        names << QStringLiteral("ix_%1kcsub_mc").arg(p) << QStringLiteral("ix_%1kcsub_pick").arg(p)
              << QStringLiteral("ix_%1kcsub_order").arg(p) << QStringLiteral("ix_%1kcsub_instock").arg(p);
    }
    return names;
}

QString createStatement(const Dialect& dialect, const Table& table)
{
    QStringList columns;
    bool hasId = false;
    for (const Column& c : table.columns) {
        columns << QStringLiteral("%1 %2").arg(dialect.identifier(c.name), dialect.columnDeclaration(c.declaration));
        hasId = hasId || c.name == QLatin1String("id");
    }
    if (!hasId && !dialect.rowOrderColumn().isEmpty())
        columns << dialect.rowOrderColumn();
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(dialect.identifier(table.name), columns.join(", "));
}

// Adds the columns an older file lacks, at the end (SQLite cannot insert them in between).
bool addMissingColumns(Database& db, const Table& table, QString* error)
{
    const QSqlRecord existing = db.connection().record(db.dialect().storedName(table.name));
    for (const Column& c : table.columns) {
        if (existing.indexOf(c.name) >= 0 || c.declaration.contains("PRIMARY KEY"))
            continue;
        // ALTER TABLE cannot take a non-constant default such as datetime(); such columns come without one
        QString declaration = c.declaration;
        if (declaration.contains('('))
            declaration = declaration.section(" DEFAULT", 0, 0);
        const Dialect& d = db.dialect();
        if (!db.exec({QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                          .arg(d.identifier(table.name), d.identifier(c.name), d.columnDeclaration(declaration)),
                      {}},
                     error))
            return false;
    }
    return true;
}

// The triggers of the search indexes, document sums and limit counts on the file.
QList<Trigger> fileTriggers()
{
    return TextSearch::fileTriggers() + DocumentSums::fileTriggers() + LimitCounts::fileTriggers()
           + InStockTotals::fileTriggers();
}

// A trigger an earlier version made with another text (or did not make) is made as this version makes it: its
// upkeep table is there by now, and `create trigger if not exists` would keep the old text.
bool replaceOutdatedTriggers(Database& db, QString* error)
{
    bool ok = false;
    QHash<QString, QString> stored;
    const QList<QSqlRecord> rows =
        db.records({QStringLiteral("select name, sql from sqlite_master where type = 'trigger'"), {}}, error, &ok);
    if (!ok)
        return false;
    for (const QSqlRecord& r : rows)
        stored.insert(r.value(0).toString(), r.value(1).toString());
    for (const Trigger& t : fileTriggers()) {
        if (stored.value(t.name) == t.storedText())
            continue;
        if (!db.exec({QStringLiteral("drop trigger if exists %1").arg(t.name), {}}, error) || !db.exec({t.sql, {}}, error))
            return false;
    }
    return true;
}

} // namespace

const QList<Table>& tables()
{
    static const QList<Table> t = buildTables();
    return t;
}

const QStringList& extras()
{
    static const QStringList s = buildExtras();
    return s;
}

const QStringList& retiredIndexes()
{
    static const QStringList s = buildRetired();
    return s;
}

int stamp()
{
    // the structure as this program makes it: a table, column, index, search index or sums table more or less, or
    // a trigger of other text, gives another stamp, so a file stamped by another version is looked through once more
    static const int value = [] {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const Table& table : tables())
            hash.addData(createStatement(Dialect(Dialect::File), table).toUtf8());
        for (const QString& sql : extras())
            hash.addData(sql.toUtf8());
        for (const QString& name : retiredIndexes())
            hash.addData(name.toUtf8());
        for (const TextSearch::Index& ix : TextSearch::indexes())
            hash.addData((ix.index + ix.columns.join(',') + ix.key + (ix.grams ? TextSearch::gramsTable(ix) : QString()))
                             .toUtf8());
        for (const QString& lines : DocumentSums::lineTables())
            hash.addData(DocumentSums::table(lines).toUtf8());
        for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()})
            hash.addData((LimitCounts::table(side) + LimitCounts::countColumns().join(',') + InStockTotals::table(side))
                             .toUtf8());
        for (const Trigger& t : fileTriggers())
            hash.addData(t.sql.toUtf8());
        const QByteArray digest = hash.result();
        const int number = int(qFromBigEndian<quint32>(digest.constData()) & 0x7fffffff);
        return number == 0 ? 1 : number;
    }();
    return value;
}

namespace {

// Every table the structure names, created where missing and given the columns it lacks.
bool createTables(Database& db, QString* error)
{
    for (const Table& table : tables()) {
        if (!db.exec({createStatement(db.dialect(), table), {}}, error) || !addMissingColumns(db, table, error))
            return false;
    }
    return true;
}

// The names of the indexes and tables extras() makes.
const QSet<QString>& extrasNames()
{
    static const QSet<QString> names = [] {
        static const QRegularExpression name(QStringLiteral("IF NOT EXISTS (\\S+)"));
        QSet<QString> found;
        for (const QString& sql : extras())
            found.insert(name.match(sql).captured(1));
        return found;
    }();
    return names;
}

// Indexes an older version made on columns that an index of this version starts with, in the same order: every
// search they served the newer one serves, while each write paid for both. Unique and partial indexes are kept
// (they say more than an order), and so is any index on an expression, another collation or a descending column.
QStringList twinIndexes(Database& db, QString* error, bool* ok)
{
    struct Keys
    {
        QString table;
        bool unique = false;
        bool partial = false;
        QStringList columns; // an expression's name is empty
        bool simple = true;  // every column a plain ascending one in the binary order
    };
    QHash<QString, Keys> indexes;
    QStringList order;
    const QList<QSqlRecord> rows = db.records(
        {QStringLiteral("select m.name, il.name, il.\"unique\", il.partial, ii.cid, ii.name, ii.\"desc\", ii.coll"
                        " from sqlite_master m, pragma_index_list(m.name) il, pragma_index_xinfo(il.name) ii"
                        " where m.type = 'table' and ii.key = 1 order by il.name, ii.seqno"),
         {}},
        error, ok);
    if (!*ok)
        return {};
    for (const QSqlRecord& r : rows) {
        const QString name = r.value(1).toString();
        if (!indexes.contains(name))
            order << name;
        Keys& keys = indexes[name];
        keys.table = r.value(0).toString();
        keys.unique = r.value(2).toInt() != 0;
        keys.partial = r.value(3).toInt() != 0;
        const bool simpleColumn = r.value(4).toInt() >= 0 && r.value(6).toInt() == 0
                                  && r.value(7).toString().compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0;
        keys.simple = keys.simple && simpleColumn;
        keys.columns << r.value(5).toString();
    }
    const QSet<QString>& ours = extrasNames();
    QStringList twins;
    for (const QString& name : std::as_const(order)) {
        const Keys& old = indexes[name];
        if (ours.contains(name) || old.unique || old.partial || !old.simple)
            continue;
        for (const QString& newer : ours) {
            const auto found = indexes.constFind(newer);
            if (found == indexes.constEnd() || found->table != old.table || found->partial
                || found->columns.size() < old.columns.size())
                continue;
            bool prefix = true;
            for (qsizetype i = 0; i < old.columns.size() && prefix; ++i)
                prefix = found->columns.at(i) == old.columns.at(i) && !found->columns.at(i).isEmpty();
            if (prefix) {
                twins << name;
                break;
            }
        }
    }
    return twins;
}

// What a row costs each kind of step, in proportion to the time it takes (measured on a hospital's file): the weights
// that share the progress of an upgrade among its steps, so the bar moves at an even pace. A search index and a
// table of short substrings cost by the cells they read (a batch table's substrings only for its distinct texts of
// each stock name).
constexpr qint64 IndexRowCost = 2;
constexpr qint64 SearchCellCost = 4;
constexpr qint64 GramsCellCost = 20;
constexpr qint64 TextsRowCost = 1;
constexpr qint64 SumsLineCost = 1;
constexpr qint64 RoundRowCost = 1;
constexpr qint64 DropRowCost = 1;
constexpr qint64 LimitBatchCost = 2;

// How many rows a table holds, as its first and last row numbers tell it (each read from the end of the table,
// without a walk through it).
qint64 rowsOf(Database& db, const QString& table)
{
    return db.value({QStringLiteral("select coalesce((select max(rowid) from %1) - (select min(rowid) from %1) + 1, 0)")
                         .arg(table),
                     {}})
        .toLongLong();
}

// While an index is made its rows are sorted in memory a page cache's worth at a time, and a sort cannot be cut: a
// small cache keeps each sort to a few hundredths of a second on any table (and costs the making of the index
// nothing).
bool createIndex(Database& db, const QString& sql, QString* error)
{
    constexpr int SortKib = 4096;
    const auto cache = [&db](int kib, QString* error) {
        return db.exec({QStringLiteral("PRAGMA cache_size = -%1").arg(kib), {}}, error);
    };
    if (!cache(SortKib, error))
        return false;
    const bool made = db.exec({db.dialect().indexDefinition(sql), {}}, error);
    return cache(Database::PageCacheKib, made ? error : nullptr) && made;
}

// Whether the database holds an operator; `ok` is false when it could not be read.
bool holdsOperator(Database& db, QString* error, bool* ok)
{
    return db.hasRows({QStringLiteral("select 1 from Public_User limit 1"), {}}, error, ok);
}

// A database without any operator is new, or its first start never finished: it gets the first-run content.
bool seedWithoutOperator(Database& db, QString* error)
{
    bool ok = false;
    const bool hasOperator = holdsOperator(db, error, &ok);
    return ok && (hasOperator || seedFirstRun(db, error));
}

// A server database stamped with this version's structure is taken as it is, without a change of its structure
// (the daily role may only read and write the tables); it gets the first-run content when it holds no operator. Any
// other gets everything it lacks (its catalogue answers cheaply), the first-run content, the rounding of its stock
// and the stamp, in one transaction, as the file does; a newer one is refused.
bool ensureServer(Database& db, QString* error)
{
    bool ok = false;
    const ServerStructure::Found found = ServerStructure::read(db, stamp(), error, &ok);
    if (!ok)
        return false;
    if (found.state == ServerStructure::Found::Newer) {
        if (error)
            *error = ServerStructure::newerText(found);
        return false;
    }
    if (found.state == ServerStructure::Found::Current) {
        if (holdsOperator(db, error, &ok) || !ok)
            return ok;
        Transaction tx(db, error);
        return tx.isActive() && seedWithoutOperator(db, error) && tx.commit(error);
    }
    if (!ServerStructure::mayChangeStructure(db, error, &ok)) {
        if (ok && error)
            *error = ServerStructure::deniedText(found, db.value({QStringLiteral("select current_user"), {}}).toString());
        return false;
    }
    Transaction tx(db, error);
    if (!tx.isActive())
        return false;
    for (const QString& sql : db.dialect().schemaPreamble()) {
        if (!db.exec({sql, {}}, error))
            return false;
    }
    if (!createTables(db, error))
        return false;
    for (const QString& name : retiredIndexes()) {
        if (!db.exec({QStringLiteral("DROP INDEX IF EXISTS %1").arg(name), {}}, error))
            return false;
    }
    for (const QString& sql : extras()) {
        if (!db.exec({db.dialect().indexDefinition(sql), {}}, error))
            return false;
    }
    if (!TextSearch::ensureOnServer(db, error) || !DocumentSums::ensure(db, error))
        return false;
    if (!seedWithoutOperator(db, error) || !roundStock(db, error) || !LimitCounts::ensure(db, error)
        || !InStockTotals::ensure(db, error) || !ServerStructure::write(db, stamp(), error))
        return false;
    return tx.commit(error);
}

} // namespace

bool isOlder(Database& db)
{
    bool ok = false;
    const int stamped = db.value({QStringLiteral("PRAGMA user_version"), {}}, nullptr, &ok).toInt();
    return ok && stamped != stamp()
           && db.hasRows({QStringLiteral("select 1 from sqlite_master where type = 'table'"), {}}, nullptr, &ok);
}

bool ensure(Database& db, QString* error, const Progress& progress)
{
    if (db.dialect().isServer())
        return ensureServer(db, error);

    // A file stamped with this version's structure, with an operator, has everything: it opens without a
    // look at its tables and without a write.
    bool ok = false;
    const QVariant stamped = db.value({QStringLiteral("PRAGMA user_version"), {}}, error, &ok);
    if (!ok)
        return false;
    if (stamped.toInt() == stamp() && (holdsOperator(db, error, &ok) || !ok))
        return ok;

    // Everything below is decided and written inside one immediate transaction: a second copy of the program
    // opening the same file waits here and then finds the work done, and a start cut short leaves either nothing
    // or everything.
    Transaction tx(db, error);
    if (!tx.isActive())
        return false;
    // read again inside the transaction: another copy may have upgraded the file meanwhile
    const int before = db.value({QStringLiteral("PRAGMA user_version"), {}}, error, &ok).toInt();
    if (!ok)
        return false;
    QSet<QString> present;
    for (const QSqlRecord& r : db.records({QStringLiteral("select name from sqlite_master"), {}}, error, &ok))
        present.insert(r.value(0).toString());
    if (!ok)
        return false;
    const bool existing = !present.isEmpty();
    if (!createTables(db, error))
        return false;
    // The indexes, search indexes and document sums the file lacks and, once, the rounding of its stock: on a
    // large file of an older version the long part of the opening, so an existing file reports it as it goes.
    UpgradeSteps steps(db, existing ? progress : Progress(), error);
    if (std::any_of(retiredIndexes().begin(), retiredIndexes().end(),
                    [&present](const QString& name) { return present.contains(name); })) {
        steps.add(0, 0, [&db, &present, error](const Pieces::Told&) {
            for (const QString& name : retiredIndexes()) {
                if (present.contains(name) && !db.exec({QStringLiteral("DROP INDEX %1").arg(name), {}}, error))
                    return false;
            }
            return true;
        });
    }
    static const QRegularExpression indexName(QStringLiteral("IF NOT EXISTS (\\S+) ON (\\w+)"));
    for (const QString& sql : extras()) {
        const QRegularExpressionMatch name = indexName.match(sql);
        if (present.contains(name.captured(1)))
            continue;
        steps.add(rowsOf(db, name.captured(2)) * IndexRowCost, 0, [&db, error, sql](const Pieces::Told&) {
            return createIndex(db, sql, error);
        });
    }
    if (existing) {
        // a drop frees the index's pages in one go, which the connection's tick does not hear: the step weighs the
        // rows of the older version's indexes (which ones are twins shows once the new ones are made) and moves
        // the share between two drops
        qint64 olderIndexRows = 0;
        qint64 olderIndexes = 0;
        bool ok = false;
        for (const QSqlRecord& r : db.records({QStringLiteral("select name, tbl_name from sqlite_master where type ="
                                                             " 'index' and sql is not null"), {}}, error, &ok)) {
            if (!extrasNames().contains(r.value(0).toString())) {
                olderIndexRows += rowsOf(db, r.value(1).toString());
                ++olderIndexes;
            }
        }
        if (!ok)
            return false;
        steps.add(olderIndexRows * DropRowCost, olderIndexes, [&db, error](const Pieces::Told& told) {
            bool ok = false;
            const QStringList twins = twinIndexes(db, error, &ok);
            for (const QString& name : twins) {
                if (!db.exec({QStringLiteral("DROP INDEX \"%1\"").arg(name), {}}, error))
                    return false;
                told(1);
            }
            return ok;
        });
    }
    const QList<Statement> retired = TextSearch::retiredIndexes(present);
    if (!retired.isEmpty()) {
        steps.add(0, 0, [&db, error, retired](const Pieces::Told&) {
            return std::all_of(retired.begin(), retired.end(), [&](const Statement& s) { return db.exec(s, error); });
        });
    }
    // a batch table's index and short substrings are kept over its stock names' distinct texts, gathered first:
    // about one set for each drug of the catalogue (a stock name is a drug's), their steps weigh that many rows
    const auto readRows = [&db, &present](const TextSearch::Index& ix) {
        if (!ix.byStockName)
            return rowsOf(db, ix.table);
        const QString texts = TextSearch::textsTable(ix);
        return present.contains(texts) ? rowsOf(db, texts) : rowsOf(db, QStringLiteral("jb_yp"));
    };
    for (const TextSearch::Index& ix : TextSearch::indexes()) {
        if (!ix.byStockName || present.contains(TextSearch::textsTable(ix)))
            continue;
        const qint64 rows = rowsOf(db, ix.table);
        steps.add(rows * TextsRowCost, rows, [&db, error, &ix](const Pieces::Told& told) {
            return TextSearch::buildTexts(db, ix, error, told);
        });
    }
    for (const TextSearch::Index& ix : TextSearch::indexes()) {
        if (present.contains(ix.index))
            continue;
        const qint64 rows = readRows(ix);
        steps.add(rows * ix.columns.size() * SearchCellCost, ix.byStockName ? 0 : rows,
                  [&db, error, &ix](const Pieces::Told& told) { return TextSearch::build(db, ix, error, told); });
    }
    for (const TextSearch::Index& ix : TextSearch::indexes()) {
        if (!ix.grams || present.contains(TextSearch::gramsTable(ix)))
            continue;
        const qint64 rows = readRows(ix);
        steps.add(rows * ix.columns.size() * GramsCellCost, rows, [&db, error, &ix](const Pieces::Told& told) {
            return TextSearch::buildGrams(db, ix, error, told);
        });
    }
    int sums = 0;
    qint64 lines = 0;
    for (const QString& table : DocumentSums::lineTables()) {
        if (present.contains(DocumentSums::table(table)))
            continue;
        ++sums;
        lines += rowsOf(db, table);
    }
    if (sums > 0)
        steps.add(lines * SumsLineCost, lines, [&db, error](const Pieces::Told& told) {
            return DocumentSums::ensure(db, error, told);
        });
    // a file from before the stamps may hold stock with the residue of unrounded sums; stamped files never do
    if (existing && before == 0) {
        qint64 batches = 0;
        for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()})
            batches += rowsOf(db, side.table(QStringLiteral("kcsub")));
        steps.add(batches * RoundRowCost, batches, [&db, error](const Pieces::Told& told) {
            return roundStock(db, error, told);
        });
    }
    // after the rounding, whose writes then pass through no counting trigger
    const QList<StoreSide> outdatedCounts = LimitCounts::outdated(db);
    if (!outdatedCounts.isEmpty()) {
        qint64 batches = 0;
        for (const StoreSide side : outdatedCounts)
            batches += rowsOf(db, side.table(QStringLiteral("kcsub")));
        steps.add(batches * LimitBatchCost, rowsOf(db, QStringLiteral("jb_yp")) * outdatedCounts.size(),
                  [&db, error](const Pieces::Told& told) { return LimitCounts::ensure(db, error, told); });
    }
    // after the rounding too: the totals add up the stock as it stays
    const QList<StoreSide> outdatedTotals = InStockTotals::outdated(db);
    if (!outdatedTotals.isEmpty()) {
        qint64 batches = 0;
        for (const StoreSide side : outdatedTotals)
            batches += rowsOf(db, side.table(QStringLiteral("kcsub")));
        steps.add(batches * RoundRowCost, 0, [&db, error](const Pieces::Told&) { return InStockTotals::ensure(db, error); });
    }
    // The planner measures the upgraded file (a sample of each index: a moment even on a large file, reported as
    // the other steps are). Unmeasured, it takes an index's first column for a selective one and may walk hundreds
    // of batch rows sharing an expiry date where the stock name and batch number name two.
    if (existing) {
        qint64 batches = 0;
        for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()})
            batches += rowsOf(db, side.table(QStringLiteral("kcsub")));
        steps.add(batches * RoundRowCost, 0, [&db, error](const Pieces::Told&) {
            return db.exec({QStringLiteral("ANALYZE"), {}}, error);
        });
    }
    if (!steps.isEmpty() && !steps.run())
        return false;
    if (!replaceOutdatedTriggers(db, error) || !seedWithoutOperator(db, error))
        return false;
    // the stamp is written with the work, so it is there exactly when the work is
    if (!db.exec({QStringLiteral("PRAGMA user_version = %1").arg(stamp()), {}}, error))
        return false;
    return tx.commit(error);
}

bool roundStock(Database& db, QString* error, const Pieces::Told& told)
{
    for (const QString table : {QStringLiteral("yk_kcsub"), QStringLiteral("yf_kcsub")}) {
        const auto update = [&table](const QString& range) {
            return QStringLiteral("update %1 set 结存 = round(结存, 4) where %2 and 结存 <> round(结存, 4)").arg(table, range);
        };
        if (db.dialect().isServer() ? !db.exec({update(QStringLiteral("1 = 1")), {}}, error)
                                    : !Pieces::run(db, table, QStringLiteral("id"), update, told, error))
            return false;
    }
    return true;
}

bool seedFirstRun(Database& db, QString* error)
{
    const FirstRun& content = db.firstRun();
    if (!content.isComplete()) {
        if (error)
            *error = QStringLiteral("数据库中还没有操作员，而程序没有交给它管理员的口令与输入码，无法建立首次使用的内容。");
        return false;
    }
    const QList<Statement> seed{
        {"INSERT INTO Public_User(bh, mz, pwd, qx, tsqx, dayworm) VALUES(?, ?, ?, ?, ?, 0)",
         {"1000", "管理员", content.administratorDigest, QString(45, '1'), "000"}},
        {"INSERT INTO jb_ypbh(编号字母, 编号规则, 用户设定) VALUES('', '10001', '否')", {}},
    };
    for (const Statement& s : seed) {
        if (!db.exec(s, error))
            return false;
    }
    // The types, units and stores an operator starts with, with the input codes handed in.
    auto insertNamed = [&](const QString& sql, const QString& name, const QVariantList& more) {
        const auto [pinyin, wubi] = content.inputCodes(name);
        return db.exec({sql, QVariantList{name, pinyin, wubi} + more}, error);
    };
    for (const char* name : {"西药", "中成药", "中草药", "卫生材料"}) {
        if (!insertNamed("INSERT INTO jb_lx(jldw, py, wb) VALUES(?, ?, ?)", name, {}))
            return false;
    }
    for (const char* name : {"盒", "片", "瓶", "支", "袋", "粒", "板", "克"}) {
        if (!insertNamed("INSERT INTO jb_dw(jldw, py, wb) VALUES(?, ?, ?)", name, {}))
            return false;
    }
    const QList<QStringList> stores{{"中心药库", "药库"}, {"门诊药房", "门诊药房"}, {"住院药房", "住院药房"}};
    for (const QStringList& r : stores) {
        if (!insertNamed("INSERT INTO jb_ykf(mc, py, wb, lb) VALUES(?, ?, ?, ?)", r[0], {r[1]}))
            return false;
    }
    return true;
}

} // namespace Schema
