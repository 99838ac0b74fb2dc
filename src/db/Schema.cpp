#include "db/Schema.h"

#include "app/Password.h"
#include "db/Database.h"
#include "db/DocumentSums.h"
#include "db/TextSearch.h"
#include "db/Transaction.h"
#include "masterdata/InputCode.h"

#include <QSqlRecord>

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
    return t;
}

QStringList buildExtras()
{
    QStringList s;
    for (const QString p : {QStringLiteral("yk_"), QStringLiteral("yf_")}) {
        // a document number is stored once per header table
        s << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_%1rk_djh ON %1rk(单据号)").arg(p)
          << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_%1ck_djh ON %1ck(单据号)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1rk_sj ON %1rk(时间)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1ck_sj ON %1ck(时间)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1rkyp_djh ON %1rkyp(单据号)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1rkyp_mc ON %1rkyp(名称)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1ckyp_djh ON %1ckyp(单据号)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1ckyp_mc ON %1ckyp(名称)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1kcsub_mc ON %1kcsub(名称, 批号)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1kcsub_yxq ON %1kcsub(有效期)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1tj_sj ON %1tj(时间)").arg(p)
          << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1tj_mc ON %1tj(名称)").arg(p);
    }
    s << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_jb_yp_mc_gg ON jb_yp(名称, 规格)")
      // the limit views join each batch row to its drug through the stock name 名称\规格\产地
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_jb_yp_stockname ON jb_yp(名称 || '\\' || 规格 || '\\' || 产地)")
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_jb_ghsfk_sffk ON jb_ghsfk(是否付款)")
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_jb_ghsfk_rksj ON jb_ghsfk(入库时间)")
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_jb_ghsfk_fksj ON jb_ghsfk(付款时间)")
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_jb_ghsfk_ghs ON jb_ghsfk(供货商)")
      << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_public_user_bh ON Public_User(bh)");
    return s;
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

bool ensure(Database& db, QString* error)
{
    // Everything below is decided and written inside one immediate transaction: a second copy of the program
    // opening the same file waits here and then finds the work done, and a start cut short leaves either nothing
    // or everything.
    Transaction tx(db, error);
    if (!tx.isActive())
        return false;
    for (const QString& sql : db.dialect().schemaPreamble()) {
        if (!db.exec({sql, {}}, error))
            return false;
    }
    for (const Table& table : tables()) {
        if (!db.exec({createStatement(db.dialect(), table), {}}, error))
            return false;
        if (!addMissingColumns(db, table, error))
            return false;
    }
    for (const QString& sql : extras()) {
        if (!db.exec({db.dialect().indexDefinition(sql), {}}, error))
            return false;
    }
    const bool searchable = db.dialect().isServer() ? TextSearch::ensureOnServer(db, error) : TextSearch::ensure(db, error);
    if (!searchable || !DocumentSums::ensure(db, error))
        return false;
    // a file without any operator is new, or its first start never finished: it gets the first-run content
    bool ok = false;
    const bool hasOperator = db.hasRows({QStringLiteral("select 1 from Public_User limit 1"), {}}, error, &ok);
    if (!ok)
        return false;
    if (!hasOperator && !seedFirstRun(db, error))
        return false;
    if (!roundStock(db, error))
        return false;
    return tx.commit(error);
}

bool roundStock(Database& db, QString* error)
{
    for (const QString table : {QStringLiteral("yk_kcsub"), QStringLiteral("yf_kcsub")}) {
        if (!db.exec({QStringLiteral("update %1 set 结存 = round(结存, 4) where 结存 <> round(结存, 4)").arg(table), {}},
                     error))
            return false;
    }
    return true;
}

bool seedFirstRun(Database& db, QString* error)
{
    const QList<Statement> seed{
        {"INSERT INTO Public_User(bh, mz, pwd, qx, tsqx, dayworm) VALUES(?, ?, ?, ?, ?, 0)",
         {"1000", "管理员", passwordDigest(QString()), QString(45, '1'), "000"}},
        {"INSERT INTO jb_ypbh(编号字母, 编号规则, 用户设定) VALUES('', '10001', '否')", {}},
    };
    for (const Statement& s : seed) {
        if (!db.exec(s, error))
            return false;
    }
    // The types, units and stores an operator starts with; their codes come from the input-code tables.
    auto insertNamed = [&](const QString& sql, const QString& name, const QVariantList& more) {
        const InputCodes codes = inputCodesOf(name);
        return db.exec({sql, QVariantList{name, codes.pinyin, codes.wubi} + more}, error);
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
