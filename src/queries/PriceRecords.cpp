/*
 * Builds the price-adjustment record statements for one store side and undoes a single adjustment.
 * The full list, quick search and the advanced query all produce a PriceRecordQuery through
 * `over`, which pairs the list with a totals statement over the same rows and values. remove
 * resets the retail price of the batch rows still at the adjusted price and deletes the record,
 * within one transaction.
 */
#include "queries/PriceRecords.h"

#include "db/Database.h"
#include "db/TextSearch.h"
#include "db/Transaction.h"
#include "queries/QueryConditions.h"
#include "ui/TotalsLine.h"

namespace PriceRecords {

namespace {

// For example, one record with 结存 10, before 2.00 and after 2.50 gives 1, 10, 20, 25 and 5.
const QString Totals = QStringLiteral("select count(*), sum(结存), sum(结存 * 调前零售价), sum(结存 * 调后零售价),"
                                      " sum((调后零售价 - 调前零售价) * 结存) from ");

// The records chosen by `where` (with its values), read from `source` (the table itself unless a search reads it
// through its search tables).
PriceRecordQuery over(StoreSide side, const QString& where, const QVariantList& values,
                      const TextSearch::Source& source = {})
{
    // The list selects only the record table's columns, so reading through search tables adds none
    // of theirs.
    const QString table = side.table("tj");
    const QString from = source.from.isEmpty() ? table : source.from;
    // Only a search source gives an order; otherwise the records come without an order clause.
    const QString order = source.order.isEmpty() ? QString() : QStringLiteral(" order by ") + source.order;
    const QVariantList all = source.values + values;
    // `where` must already begin with " where " (empty for all records); the totals reuse the same
    // `from`, `where` and values without the order.
    return {{QStringLiteral("select %1.* from %2%3%4").arg(table, from, where, order), all}, {Totals + from + where, all}};
}

} // namespace

PriceRecordQuery all(StoreSide side)
{
    return over(side, {}, {});
}

PriceRecordQuery quickSearch(StoreSide side, const QString& text)
{
    const QString pattern = containsPattern(text.trimmed());
    // 结存 is matched as text by `like`, like the other searched columns.
    const QStringList columns{side.storeColumn(), QStringLiteral("名称"), QStringLiteral("结存"), QStringLiteral("单位"),
                              QStringLiteral("操作员")};
    QStringList conditions;
    QVariantList values;
    for (const QString& column : columns) {
        conditions << column + QStringLiteral(" like ? escape '\\'");
        values << pattern;
    }
    // the records' search tables find the few that can hold the text; the `like` conditions decide
    return over(side, QStringLiteral(" where ") + conditions.join(QStringLiteral(" or ")), values,
                TextSearch::source(side.table("tj"), columns, text));
}

PriceRecordQuery advanced(StoreSide side, const PriceRecordCriteria& criteria)
{
    // The period always applies. Store and operator are added through QueryConditions::addExact,
    // and the drug as a contains match on 名称 only when ticked.
    QString where = QStringLiteral(" where 时间 between ? and ?");
    QVariantList values{criteria.period.startText(), criteria.period.endText()};
    QueryConditions::addExact(&where, &values, side.storeColumn(), criteria.store);
    QueryConditions::addExact(&where, &values, QStringLiteral("操作员"), criteria.operatorName);
    if (criteria.drug.ticked) {
        where += QStringLiteral(" and 名称 like ? escape '\\'");
        values << containsPattern(criteria.drug.value.trimmed());
    }
    return over(side, where, values);
}

bool readTotals(Database& db, const Statement& totals, PriceRecordTotals* result, QString* error)
{
    QSqlRecord r;
    if (!QueryConditions::readAggregate(db, totals, &r, error))
        return false;
    *result = {r.value(0).toLongLong(), r.value(1), r.value(2), r.value(3), r.value(4)};
    return true;
}

QString totalsText(const PriceRecordTotals& totals)
{
    return QStringLiteral("合计：记录【%1】 数量【%2】 调前【%3】 调后【%4】 盈亏【%5】")
        .arg(QString::number(totals.count), totalFigure(totals.quantity), totalFigure(totals.before),
             totalFigure(totals.after), totalFigure(totals.gain));
}

QString deleteQuestion(const QString& store, const QString& name)
{
    // Store and name are trimmed before they go into the question.
    return QStringLiteral("确定删除【%1】中的【%2】吗？删除后零售价将转回调前零售价，继续吗？")
        .arg(store.trimmed(), name.trimmed());
}

bool remove(Database& db, StoreSide side, qint64 id, QString* error)
{
    Transaction tx(db, error);
    if (!tx.isActive())
        return false;
    bool ok = false;
    const QList<QSqlRecord> rows = db.records(
        {QStringLiteral("select %1, 名称, 调前零售价, 调后零售价 from %2 where id = ?")
             .arg(side.storeColumn(), side.table("tj")),
         {id}},
        error, &ok);
    if (!ok)
        return false;
    // A record that no longer exists is not an error: the transaction is committed with no
    // changes.
    if (rows.isEmpty())
        return tx.commit(error);
    const QSqlRecord& record = rows.first();
    // prices are stored to four decimals; a row still at this adjustment's new price is one it changed
    if (!db.exec({QStringLiteral("update %1 set 零售价 = ? where 名称 = ? and %2 = ? and abs(零售价 - ?) < 0.00005")
                      .arg(side.table("kcsub"), side.storeColumn()),
                  {record.value(2), record.value(1).toString().trimmed(), record.value(0).toString().trimmed(),
                   record.value(3)}},
                 error))
        return false;
    // The record is deleted only after the price update succeeds; a failed step returns before the
    // commit.
    if (!db.exec({QStringLiteral("delete from %1 where id = ?").arg(side.table("tj")), {id}}, error))
        return false;
    return tx.commit(error);
}

} // namespace PriceRecords
