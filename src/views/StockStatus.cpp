#include "views/StockStatus.h"

#include "db/Database.h"
#include "db/InStockTotals.h"
#include "db/TextSearch.h"
#include "ui/SearchText.h"

namespace StockStatus {

namespace {

const QString TotalsColumns = QStringLiteral(
    "select count(*), sum(结存), sum(结存*批发价), sum(结存*实进价), sum(结存*零售价) from %1");

// The list and the totals of the store's batches under `where`; the totals read `totalsFrom` when given (the
// table spelled with the index they are summed in).
StockQuery build(StoreSide side, const QString& where, const QVariantList& values, const QString& order = {},
                 const QString& totalsFrom = {})
{
    const QString table = side.table("kcsub");
    const QString condition = where.isEmpty() ? QString() : " where " + where;
    return {{QStringLiteral("select * from %1").arg(table) + condition + order, values},
            {TotalsColumns.arg(totalsFrom.isEmpty() ? table : totalsFrom) + condition, values}};
}

} // namespace

StockQuery opening(StoreSide side)
{
    // the totals of every batch in stock are kept as the stock changes: the opening reads them, not the stock
    StockQuery query = build(side, QStringLiteral("结存<>0"), {}, QStringLiteral(" order by id desc"));
    query.totals = InStockTotals::opening(side);
    return query;
}

std::optional<StockQuery> quickSearch(StoreSide side, const QString& text)
{
    const auto codes = codeCondition(side, text);
    if (!codes)
        return std::nullopt;
    // A letter or two, which many stock names hold, is looked for in every batch in stock: the totals read the
    // index of those batches, which carries the codes and what is summed, rather than every batch row (the planner
    // takes the table, its rows and the index's looking alike to it). A longer text finds its few names first.
    const QString table = side.table("kcsub");
    const QString totalsFrom =
        TextSearch::indexAnswers(text) ? QString() : QStringLiteral("%1 indexed by ix_%1_stocked").arg(table);
    return build(side, QStringLiteral("结存<>0 and (%1)").arg(codes->sql), codes->values, {}, totalsFrom);
}

std::optional<StockQuery> quickSearch(Database& db, StoreSide side, const QString& text)
{
    const QString table = side.table("kcsub");
    const auto codes = codeCondition(side, text);
    const auto names = codes ? TextSearch::fewStockNames(db, table, text) : std::nullopt;
    if (!names)
        return quickSearch(side, text);
    // the batches of the few names, in the order of the table as its walk lists them, the totals summed in it
    const QString rows = QStringLiteral("select %1.* from %2 where 结存<>0 and (%3) order by %1.id")
                             .arg(table, names->from, codes->sql);
    const QVariantList values = names->values + codes->values;
    return StockQuery{{rows, values}, {TotalsColumns.arg('(' + rows + QStringLiteral(") as listed")), values}};
}

std::optional<Statement> codeCondition(StoreSide side, const QString& text, const QString& alias)
{
    const QString t = text.trimmed();
    if (!isCodeText(text) || t.isEmpty())
        return std::nullopt;
    const QString a = alias.isEmpty() ? QString() : alias + '.';
    const QString pattern = containsPattern(t);
    return TextSearch::narrowed(
        {QStringLiteral("%1拼音码 like ? escape '\\' or %1五笔码 like ? escape '\\' or %1自编码 like ? escape '\\'"
                        " or %1条形码 like ? escape '\\'")
             .arg(a),
         {pattern, pattern, pattern, pattern}},
        side.table("kcsub"), {"拼音码", "五笔码", "自编码", "条形码"}, t, a + QStringLiteral("id"));
}

StockQuery advanced(StoreSide side, const QList<StockCriterion>& criteria)
{
    const QStringList conditions{QStringLiteral("供货商 = ?"), side.storeColumn() + QStringLiteral(" = ?"),
                                 QStringLiteral("类型 = ?"), QStringLiteral("药品类别 = ?"),
                                 QStringLiteral("名称 like ? escape '\\'")};
    int i = 0;
    while (i < criteria.size() && !criteria[i].ticked)
        ++i;
    QStringList where;
    QVariantList values;
    for (; i < criteria.size() && i < conditions.size() && criteria[i].ticked; ++i) {
        const QString value = criteria[i].value.trimmed();
        where << conditions[i];
        values << (i == 4 ? containsPattern(value) : value);
    }
    return build(side, where.join(QStringLiteral(" and ")), values);
}

bool readTotals(Database& db, const Statement& totals, StockTotals* result, QString* error)
{
    bool ok = false;
    const QList<QSqlRecord> rows = db.records(totals, error, &ok);
    if (!ok)
        return false;
    *result = {};
    if (rows.isEmpty())
        return true;
    const QSqlRecord& r = rows.first();
    result->count = r.value(0).toLongLong();
    result->quantity = r.value(1).toDouble();
    result->wholesale = r.value(2).toDouble();
    result->purchase = r.value(3).toDouble();
    result->retail = r.value(4).toDouble();
    return true;
}

QString totalsText(const StockTotals& t)
{
    const auto two = [](double v) { return QString::asprintf("%0.2f", v + 0.0); };
    return QStringLiteral("合计：记录条数[%1] 数量[%2] 批发价[%3] 实进价[%4] 零售价[%5]")
        .arg(t.count)
        .arg(two(t.quantity), two(t.wholesale), two(t.purchase), two(t.retail));
}

} // namespace StockStatus
