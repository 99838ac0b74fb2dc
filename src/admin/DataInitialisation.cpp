/*
 * Lists the groups of tables an initialisation can empty, and empties the ticked ones. Each group
 * pairs a caption with its statements: most delete every row of one or two tables, and the last
 * resets the drug numbering row. run executes the ticked groups in list order inside one
 * Transaction and returns before the commit at the first failing statement.
 */
#include "admin/DataInitialisation.h"

#include "db/Transaction.h"

namespace DataInitialisation {

const QList<Group>& groups()
{
    // Builds one parameterless DELETE of every row for each table name.
    auto emptying = [](std::initializer_list<const char*> tables) {
        QList<Statement> statements;
        for (const char* table : tables)
            statements.append({QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)), {}});
        return statements;
    };
    // Built once, on the first call. A group's position here is the index the ticked list refers
    // to. Caption numbers restart in each section, so index 7, for example, is the group that
    // empties yk_rk and yk_rkyp.
    static const QList<Group> list{
        {QStringLiteral("1：药品资料数据"), emptying({"jb_yp"})},
        {QStringLiteral("2：药品产地"), emptying({"jb_cd"})},
        {QStringLiteral("3：药品规格"), emptying({"jb_gg"})},
        {QStringLiteral("4：计量单位"), emptying({"jb_dw"})},
        {QStringLiteral("5：库房和领货单位"), emptying({"jb_ykf"})},
        {QStringLiteral("6：供货单位"), emptying({"jb_jhs"})},
        {QStringLiteral("7：经办人"), emptying({"jb_cgry"})},
        {QStringLiteral("1：药库入库数据"), emptying({"yk_rk", "yk_rkyp"})},
        {QStringLiteral("2：药库出库数据"), emptying({"yk_ck", "yk_ckyp"})},
        {QStringLiteral("3：药库库存数据"), emptying({"yk_kcsub"})},
        {QStringLiteral("4：药库调价记录数据"), emptying({"yk_tj"})},
        {QStringLiteral("1：药房入库数据"), emptying({"yf_rk", "yf_rkyp"})},
        {QStringLiteral("2：药房出库数据"), emptying({"yf_ck", "yf_ckyp"})},
        {QStringLiteral("3：药房库存数据"), emptying({"yf_kcsub"})},
        {QStringLiteral("4：药房调价记录数据"), emptying({"yf_tj"})},
        {QStringLiteral("8：药品类别"), emptying({"jb_lb"})},
        {QStringLiteral("9：供货商付款情况"), emptying({"jb_ghsfk"})},
        {QStringLiteral("10：药品编号设置"),
         {{QStringLiteral("UPDATE jb_ypbh SET 编号字母='', 编号规则='10001', 用户设定='否'"), {}}}},
    };
    return list;
}

bool run(Database& db, const QList<int>& ticked, QString* error)
{
    Transaction tx(db, error);
    if (!tx.isActive())
        return false;
    // Only indexes of existing groups are acted on; out-of-range or repeated ticks change nothing.
    for (int i = 0; i < groups().size(); ++i) {
        if (!ticked.contains(i))
            continue;
        for (const Statement& statement : groups().at(i).statements) {
            if (!db.exec(statement, error))
                return false;
        }
    }
    // The result of the commit is the result of the whole run.
    return tx.commit(error);
}

} // namespace DataInitialisation
