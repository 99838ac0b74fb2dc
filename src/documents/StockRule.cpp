#include "documents/StockRule.h"

#include "db/Database.h"
#include "db/StockName.h"
#include "documents/NumberText.h"

namespace StockRule {

QString stockName(const QString& name, const QString& spec, const QString& maker)
{
    return name.trimmed() + '\\' + spec.trimmed() + '\\' + maker.trimmed();
}

QSqlRecord catalogueRowOfWholeName(Database& db, const QString& stockName, QString* error, bool* ok)
{
    const QList<QSqlRecord> rows = db.records(
        {QStringLiteral("select * from jb_yp where %1 = ? order by id limit 1").arg(StockName::expression()),
         {stockName}},
        error, ok);
    return rows.isEmpty() ? QSqlRecord() : rows.first();
}

QSqlRecord catalogueRow(Database& db, const QString& stockName, QString* error, bool* ok)
{
    const QSqlRecord whole = catalogueRowOfWholeName(db, stockName, error, ok);
    if (!whole.isEmpty() || (ok && !*ok))
        return whole;
    // a catalogue row stored with blanks around its parts
    const QStringList parts = stockName.split('\\');
    const QString name = parts.value(0);
    const QString spec = parts.value(1);
    const QList<QSqlRecord> rows = db.records(
        {QStringLiteral("select * from jb_yp where 名称 = ? and 规格 = ? order by id limit 1"), {name, spec}},
        error, ok);
    return rows.isEmpty() ? QSqlRecord() : rows.first();
}

double currentStock(Database& db, StoreSide side, const QString& store, const QString& stockName, QString* error,
                    bool* ok)
{
    const QVariant sum = db.value({QStringLiteral("select sum(结存) from %1 where %2 = ? and 名称 = ?")
                                       .arg(side.table("kcsub"), side.storeColumn()),
                                   {store.trimmed(), stockName}},
                                  error, ok);
    return sum.isNull() ? 0.0 : sum.toDouble();
}

QString stockNameOf(const QSqlRecord& catalogueRow)
{
    const auto field = [&catalogueRow](const char* name) {
        return catalogueRow.value(QString::fromUtf8(name)).toString();
    };
    return stockName(field("名称"), field("规格"), field("产地"));
}

bool raiseStock(Database& db, StoreSide side, const QString& store, const DocumentLine& line, QString* error,
                qint64* row)
{
    const QString table = side.table("kcsub");
    const QString storeColumn = side.storeColumn();
    const QVariantList batch{store.trimmed(),
                             line.stockName,
                             line.unit.trimmed(),
                             NumberText::round4(line.wholesalePrice),
                             NumberText::round4(line.purchasePrice),
                             NumberText::round4(line.retailPrice),
                             line.batch.trimmed(),
                             line.produced,
                             line.expires};
    QVariantList increase{NumberText::round4(line.quantity)};
    increase += batch;
    // the batch row a line goes into: same store, stock name, unit, prices, batch number and dates. It is sought
    // through the stock name and batch number, which name a handful of rows; the expiry date is compared as an
    // expression (`|| ''`, the same test) so that no planner takes the expiry index instead, whose dates real
    // stock shares by the hundred (month ends, a maker's year of lots)
    const QString sameBatch = QStringLiteral("%1 = ? and 名称 = ? and 单位 = ? and 批发价 = ? and 实进价 = ? and 零售价 = ?"
                                             " and 批号 = ? and 生产期 = ? and 有效期 || '' = ?")
                                  .arg(storeColumn);
    const int raised = db.changed(
        {QStringLiteral("update %1 set 结存 = round(结存 + ?, 4) where %2").arg(table, sameBatch), increase}, error);
    if (raised < 0)
        return false;
    if (raised > 0) {
        if (!row)
            return true;
        bool found = false;
        *row = db.value({QStringLiteral("select id from %1 where %2 order by id limit 1").arg(table, sameBatch), batch},
                        error, &found)
                   .toLongLong();
        return found;
    }

    bool ok = false;
    const QSqlRecord drug = catalogueRow(db, line.stockName, error, &ok);
    if (!ok)
        return false;
    const auto field = [&drug](const char* name) {
        const QVariant v = drug.value(QString::fromUtf8(name));
        return v.isNull() ? QStringLiteral("") : v.toString().trimmed();
    };
    const Statement insert{
        QStringLiteral("insert into %1(%2, 名称, 拼音码, 五笔码, 自编码, 结存, 单位, 批发价, 实进价, 零售价, 批号, 生产期,"
                       " 有效期, 类型, 药品编号, 供货商, 药品类别, 条形码)"
                       " values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(table, storeColumn),
        {store.trimmed(), line.stockName, field("拼音码"), field("五笔码"), field("自编码"),
         NumberText::round4(line.quantity), line.unit.trimmed(), NumberText::round4(line.wholesalePrice),
         NumberText::round4(line.purchasePrice), NumberText::round4(line.retailPrice), line.batch.trimmed(),
         line.produced, line.expires, line.type.trimmed(), field("药品编号"), field("供货商"), field("药品类别"),
         field("条形码")}};
    if (!db.exec(insert, error))
        return false;
    if (!row)
        return true;
    bool found = false;
    *row = db.value({QStringLiteral("select max(id) from %1").arg(table), {}}, error, &found).toLongLong();
    return found;
}

} // namespace StockRule
