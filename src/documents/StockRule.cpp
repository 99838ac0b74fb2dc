#include "documents/StockRule.h"

#include "db/Database.h"
#include "db/RowsInsert.h"
#include "db/StockName.h"
#include "documents/NumberText.h"

#include <QSet>

#include <algorithm>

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

namespace {

using RowsInsert::inRuns;
using RowsInsert::placeholders;

// A lot as a line names it: what makes a batch row the row of a line (the store aside).
struct Lot
{
    QString stockName;
    QString unit;
    double wholesalePrice;
    double purchasePrice;
    double retailPrice;
    QString batch;
    QString produced;
    QString expires;

    static Lot of(const DocumentLine& line)
    {
        return {line.stockName,
                line.unit.trimmed(),
                NumberText::round4(line.wholesalePrice),
                NumberText::round4(line.purchasePrice),
                NumberText::round4(line.retailPrice),
                line.batch.trimmed(),
                line.produced,
                line.expires};
    }
    bool operator==(const Lot&) const = default;

    // Whether a batch row holds this lot, as SQL's `=` compares each value: a value none holds matches
    // nothing.
    bool heldBy(const QSqlRecord& row) const
    {
        const auto text = [&row](const char* name, const QString& value) {
            const QVariant v = row.value(QString::fromUtf8(name));
            return !v.isNull() && v.toString() == value;
        };
        const auto number = [&row](const char* name, double value) {
            const QVariant v = row.value(QString::fromUtf8(name));
            return !v.isNull() && v.toDouble() == value;
        };
        return text("名称", stockName) && text("单位", unit) && number("批发价", wholesalePrice)
               && number("实进价", purchasePrice) && number("零售价", retailPrice) && text("批号", batch)
               && text("生产期", produced) && text("有效期", expires);
    }
};

// The batch rows of `store` whose stock name and batch number are those of one of `lots`, through the index on
// the two: a handful of rows each, where the expiry date would name hundreds (real stock shares its dates by the
// hundred, month ends and a maker's year of lots).
QList<QSqlRecord> rowsOfLots(Database& db, StoreSide side, const QString& store, const QList<Lot>& lots,
                             QString* error, bool* ok)
{
    QList<QSqlRecord> found;
    QSet<qint64> seen; // lots of one stock name and batch number (other prices, dates) name the same rows
    *ok = inRuns(lots, [&](const QList<Lot>& run) {
        QVariantList values;
        for (const Lot& lot : run)
            values << lot.stockName << lot.batch;
        values << store;
        bool read = false;
        const QList<QSqlRecord> rows = db.records(
            {QStringLiteral("with lot(名称, 批号) as (values %1) select s.id, s.名称, s.单位, s.批发价, s.实进价, s.零售价,"
                            " s.批号, s.生产期, s.有效期 from lot join %2 s on s.名称 = lot.名称 and s.批号 = lot.批号"
                            " where s.%3 = ? order by s.id")
                 .arg(placeholders(run.size(), QStringLiteral("(?, ?)")), side.table("kcsub"), side.storeColumn()),
             values},
            error, &read);
        for (const QSqlRecord& r : rows) {
            if (!seen.contains(r.value(0).toLongLong())) {
                seen.insert(r.value(0).toLongLong());
                found << r;
            }
        }
        return read;
    });
    // in the order of their ids, whichever run found them
    std::sort(found.begin(), found.end(), [](const QSqlRecord& a, const QSqlRecord& b) {
        return a.value(0).toLongLong() < b.value(0).toLongLong();
    });
    return found;
}

} // namespace

bool addToStock(Database& db, StoreSide side, const QString& store, const QList<std::pair<qint64, double>>& amounts,
                QString* error)
{
    return inRuns(amounts, [&](const QList<std::pair<qint64, double>>& run) {
        QVariantList values, ids;
        for (const auto& [id, amount] : run) {
            values << id << amount;
            ids << id;
        }
        return db.exec({QStringLiteral("update %1 set 结存 = round(结存 + case id %2 end, 4) where id in (%3) and %4 = ?")
                            .arg(side.table("kcsub"),
                                 QStringList(run.size(), QStringLiteral("when ? then cast(? as double precision)")).join(' '),
                                 placeholders(run.size()), side.storeColumn()),
                        values + ids + QVariantList{store.trimmed()}},
                       error);
    });
}

QStringList lineColumns()
{
    return {"单据号", "名称", "数量", "批发价", "实进价", "零售价", "批号", "生产期", "有效期", "类型", "单位", "拼音码", "五笔码", "自编码"};
}

QVariantList lineValues(const QString& number, const DocumentLine& line)
{
    return {number,          line.stockName, line.quantity, line.wholesalePrice, line.purchasePrice,
            line.retailPrice, line.batch,    line.produced, line.expires,        line.type,
            line.unit,        line.pinyin,   line.wubi,     line.ownCode};
}

QHash<QString, QSqlRecord> catalogueRows(Database& db, const QStringList& stockNames, QString* error, bool* ok)
{
    QHash<QString, QSqlRecord> rows;
    QStringList names = stockNames;
    names.removeDuplicates();
    *ok = inRuns(names, [&](const QStringList& run) {
        bool read = false;
        // the first row of each name by id, as catalogueRow() takes it
        const QList<QSqlRecord> found = db.records(
            {QStringLiteral("select * from jb_yp where %1 in (%2) order by id")
                 .arg(StockName::expression(), placeholders(run.size())),
             QVariantList(run.cbegin(), run.cend())},
            error, &read);
        for (const QSqlRecord& r : found) {
            // the name as the catalogue's expression spells it, its parts as stored
            const QString name = r.value(QStringLiteral("名称")).toString() + '\\' + r.value(QStringLiteral("规格")).toString()
                                 + '\\' + r.value(QStringLiteral("产地")).toString();
            if (!rows.contains(name))
                rows.insert(name, r);
        }
        return read;
    });
    if (!*ok)
        return {};
    // a name found no row whole: a catalogue row stored with blanks around its parts
    for (const QString& name : std::as_const(names)) {
        if (rows.contains(name))
            continue;
        const QSqlRecord row = catalogueRow(db, name, error, ok);
        if (!*ok)
            return {};
        if (!row.isEmpty())
            rows.insert(name, row);
    }
    return rows;
}

bool raiseStocks(Database& db, StoreSide side, const QString& store, const QList<DocumentLine>& lines, QString* error,
                 QList<qint64>* rows)
{
    const QString at = store.trimmed();
    // the lines' lots, each once, in the order of their first line, with the quantity of all their lines
    QList<Lot> lots;
    QList<double> quantities;
    QList<qsizetype> lotOfLine;
    for (const DocumentLine& line : lines) {
        const Lot lot = Lot::of(line);
        qsizetype i = lots.indexOf(lot);
        if (i < 0) {
            i = lots.size();
            lots << lot;
            quantities << 0.0;
        }
        quantities[i] = NumberText::round4(quantities[i] + NumberText::round4(line.quantity));
        lotOfLine << i;
    }
    bool ok = false;
    QList<QSqlRecord> found = rowsOfLots(db, side, at, lots, error, &ok);
    if (!ok)
        return false;
    // every row of a lot takes its quantity (two rows of one lot, which an older version could leave, both); a lot
    // without a row makes one
    QList<std::pair<qint64, double>> raised;
    QList<qsizetype> missing;
    for (qsizetype i = 0; i < lots.size(); ++i) {
        bool held = false;
        for (const QSqlRecord& r : std::as_const(found)) {
            if (lots[i].heldBy(r)) {
                raised.append({r.value(0).toLongLong(), quantities[i]});
                held = true;
            }
        }
        if (!held)
            missing << i;
    }
    if (!addToStock(db, side, at, raised, error))
        return false;
    const QString table = side.table("kcsub");
    if (!missing.isEmpty()) {
        QStringList names;
        for (const qsizetype i : std::as_const(missing))
            names << lots[i].stockName;
        const QHash<QString, QSqlRecord> drugs = catalogueRows(db, names, error, &ok);
        if (!ok)
            return false;
        QList<QVariantList> values;
        for (const qsizetype i : std::as_const(missing)) {
            const Lot& lot = lots[i];
            const QSqlRecord drug = drugs.value(lot.stockName);
            const auto field = [&drug](const char* name) {
                const QVariant v = drug.value(QString::fromUtf8(name));
                return v.isNull() ? QStringLiteral("") : v.toString().trimmed();
            };
            const DocumentLine& first = lines.at(lotOfLine.indexOf(i));
            values << QVariantList{at, lot.stockName, field("拼音码"), field("五笔码"), field("自编码"), quantities[i],
                                   lot.unit, lot.wholesalePrice, lot.purchasePrice, lot.retailPrice, lot.batch,
                                   lot.produced, lot.expires, first.type.trimmed(), field("药品编号"), field("供货商"),
                                   field("药品类别"), field("条形码")};
        }
        if (!RowsInsert::insert(db, table,
                                {side.storeColumn(), "名称", "拼音码", "五笔码", "自编码", "结存", "单位", "批发价", "实进价",
                                 "零售价", "批号", "生产期", "有效期", "类型", "药品编号", "供货商", "药品类别", "条形码"},
                                values, error))
            return false;
    }
    if (!rows)
        return true;
    // each line's row: the first of its lot's rows by id, the new ones among them
    if (!missing.isEmpty()) {
        found = rowsOfLots(db, side, at, lots, error, &ok);
        if (!ok)
            return false;
    }
    rows->clear();
    for (const qsizetype i : std::as_const(lotOfLine)) {
        qint64 id = 0;
        for (const QSqlRecord& r : std::as_const(found)) {
            if (lots[i].heldBy(r)) {
                id = r.value(0).toLongLong();
                break;
            }
        }
        if (id == 0) {
            if (error)
                *error = QStringLiteral("找不到药品“%1”（批号 %2）的库存记录。").arg(lots[i].stockName, lots[i].batch);
            return false;
        }
        *rows << id;
    }
    return true;
}

} // namespace StockRule
