/*
 * Builds the SQL for the drug table jb_yp. A drug record is a list of nineteen strings in
 * columns() order: load produces it, validate checks its number fields, values turns it into bound
 * values, and insert and update write it. save wraps the write and the drug's traceability flag in
 * one transaction. The static statements list drugs in several orders and search them by their
 * codes.
 */
#include "masterdata/DrugCatalogue.h"

#include "db/Database.h"
#include "db/TextSearch.h"
#include "db/Transaction.h"
#include "trace/TraceBook.h"

#include <cmath>

namespace {

const QString Number = QStringLiteral("药品编号");

// Double-quotes each column and joins them with commas, in the given order.
QString quotedColumns(const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns)
        out << '"' + c + '"';
    return out.join(", ");
}

} // namespace

// This order defines every record position; column() gives -1 for a name not in it.
const QStringList& DrugCatalogue::columns()
{
    static const QStringList c{"名称",     "拼音码", "五笔码",   "自编码",   "单位",     "换算系数", "整量单位",
                               "规格",     "批发价", "整量批价", "零售价",   "库存上限", "库存下限", "产地",
                               "类型",     "供货商", "药品编号", "药品类别", "条形码"};
    return c;
}

// These are the six number columns. Only these are converted to numbers in values() and checked by
// validate().
bool DrugCatalogue::isNumber(const QString& column)
{
    static const QStringList numbers{"换算系数", "批发价", "整量批价", "零售价", "库存上限", "库存下限"};
    return numbers.contains(column);
}

// The three price columns, a subset of the number columns, are the ones given four decimals.
bool DrugCatalogue::isPrice(const QString& column)
{
    static const QStringList prices{"批发价", "整量批价", "零售价"};
    return prices.contains(column);
}

// Name breaks out of the switch to the final return, which also serves any value outside the enum.
Statement DrugCatalogue::list(DrugOrder order)
{
    switch (order) {
    case DrugOrder::Name:
        break;
    case DrugOrder::WholesalePrice:
        return {QStringLiteral("Select * from jb_yp order by 批发价 asc"), {}};
    case DrugOrder::BulkPrice:
        return {QStringLiteral("Select * from jb_yp order by 整量批价 asc"), {}};
    case DrugOrder::RetailPrice:
        return {QStringLiteral("Select * from jb_yp order by 零售价 asc"), {}};
    case DrugOrder::ManufacturerDescending:
        return {QStringLiteral("Select * from jb_yp order by 产地 desc"), {}};
    case DrugOrder::Type:
        return {QStringLiteral("Select * from jb_yp order by 类型 asc"), {}};
    }
    return {QStringLiteral("Select * from jb_yp order by 名称 asc"), {}};
}

// The same pattern is bound to all four code columns. With a type, the code conditions are
// parenthesised: without the parentheses, "a or b or c or d and 类型 = ?" would apply the type only
// to d. The source's values are bound first, since its from clause comes before the where clause
// in the text.
Statement DrugCatalogue::search(const QString& text, const QString& type)
{
    const QString pattern = containsPattern(text);
    QString codes = QStringLiteral("拼音码 like ? escape '\\' or 五笔码 like ? escape '\\' or 自编码 like ? escape '\\'"
                                   " or 条形码 like ? escape '\\'");
    QVariantList values{pattern, pattern, pattern, pattern};
    Statement condition{codes, values};
    if (!type.isEmpty()) {
        values << type;
        condition = {QStringLiteral("(%1) and 类型 = ?").arg(codes), values};
    }
    const TextSearch::Source source =
        TextSearch::source(QStringLiteral("jb_yp"), {"拼音码", "五笔码", "自编码", "条形码"}, text);
    return {QStringLiteral("Select jb_yp.* from %1 where %2 order by %3").arg(source.from, condition.sql, source.order),
            source.values + condition.values};
}

Statement DrugCatalogue::printAll()
{
    return {QStringLiteral("Select * from jb_yp order by id asc"), {}};
}

// Wraps the statement as a derived table named listed and binds the same values. An invalid result
// reads as 0.
int DrugCatalogue::count(const Statement& statement, QString* error) const
{
    QString sql = statement.sql;
    return m_db.value({QStringLiteral("Select count(*) from (%1) as listed").arg(sql), statement.values}, error).toInt();
}

// Exactly one row is required. Non-null prices are formatted to four decimals, so 12.5 becomes
// "12.5000"; a null price becomes an empty string.
std::optional<QStringList> DrugCatalogue::load(qint64 id, QString* error) const
{
    bool ok = false;
    const QList<QSqlRecord> rows = m_db.records(
        {QStringLiteral("Select %1 from jb_yp where id = ?").arg(quotedColumns(columns())), {id}}, error, &ok);
    if (!ok || rows.size() != 1)
        return std::nullopt;
    QStringList record;
    for (int i = 0; i < columns().size(); ++i) {
        const QVariant value = rows.first().value(i);
        if (isPrice(columns()[i]) && !value.isNull())
            record << QString::number(value.toDouble(), 'f', 4);
        else
            record << value.toString();
    }
    return record;
}

// Reads the names from jldw, the name column of the types dictionary.
QStringList DrugCatalogue::typeNames(QString* error) const
{
    QStringList names;
    for (const QSqlRecord& r : m_db.records({QStringLiteral("Select jldw from jb_lx"), {}}, error))
        names << r.value(0).toString();
    return names;
}

QStringList DrugCatalogue::categoryNames(QString* error) const
{
    QStringList names;
    for (const QSqlRecord& r : m_db.records({QStringLiteral("Select jldw from jb_lb"), {}}, error))
        names << r.value(0).toString();
    return names;
}

bool DrugCatalogue::validate(const QStringList& record, QString* message)
{
    for (int i = 0; i < columns().size(); ++i) {
        if (!isNumber(columns()[i]))
            continue;
        const QString text = record.value(i).trimmed();
        bool ok = true;
        // NaN and infinity read as numbers but cannot be stored as one
        if (!text.isEmpty())
            ok = std::isfinite(text.toDouble(&ok)) && ok;
        if (!ok) {
            if (message)
                *message = QStringLiteral("“%1”不是有效的数字：%2").arg(columns()[i], text);
            return false;
        }
    }
    return true;
}

// With withNumber false, 药品编号 is dropped so the values line up with update's set list. An empty
// number becomes 0.0. A price is rounded through text to four decimals, so 1.23456 becomes 1.2346.
// Other columns stay trimmed text.
QVariantList DrugCatalogue::values(const QStringList& record, bool withNumber) const
{
    QVariantList out;
    for (int i = 0; i < columns().size(); ++i) {
        const QString& column = columns()[i];
        if (!withNumber && column == Number)
            continue;
        const QString text = record.value(i).trimmed();
        if (isNumber(column)) {
            const double number = text.isEmpty() ? 0.0 : text.toDouble();
            out << (isPrice(column) ? QString::number(number, 'f', 4).toDouble() : number);
        } else {
            out << text;
        }
    }
    return out;
}

// Validation runs first, so a bad number puts its message into error and nothing is executed.
bool DrugCatalogue::insert(const QStringList& record, QString* error) const
{
    if (!validate(record, error))
        return false;
    return m_db.exec({QStringLiteral("Insert into jb_yp (%1) values (%2)")
                          .arg(quotedColumns(columns()), QStringList(columns().size(), QStringLiteral("?")).join(", ")),
                      values(record, true)},
                     error);
}

// An id of 0 inserts and a positive id updates. Any failure returns false before commit. A new
// row's id is read with max(id) inside the same transaction before the traceability flag is stored
// for it.
bool DrugCatalogue::save(qint64 id, const QStringList& record, bool requiresCodes, QString* error) const
{
    Transaction tx(m_db, error);
    if (!tx.isActive())
        return false;
    if (!(id > 0 ? update(id, record, error) : insert(record, error)))
        return false;
    if (id == 0) {
        bool ok = false;
        id = m_db.value({QStringLiteral("select max(id) from jb_yp"), {}}, error, &ok).toLongLong();
        if (!ok)
            return false;
    }
    return TraceBook::setRequiresCodes(m_db, id, requiresCodes, error) && tx.commit(error);
}

// 药品编号 is never in the set list, so an update keeps the stored number. The id is bound after the
// column values to match the where placeholder.
bool DrugCatalogue::update(qint64 id, const QStringList& record, QString* error) const
{
    if (!validate(record, error))
        return false;
    QStringList sets;
    for (const QString& c : columns()) {
        if (c != Number)
            sets << '"' + c + QStringLiteral("\" = ?");
    }
    QVariantList bound = values(record, false);
    bound << id;
    return m_db.exec({QStringLiteral("Update jb_yp set %1 where id = ?").arg(sets.join(", ")), bound}, error);
}

bool DrugCatalogue::remove(qint64 id, QString* error) const
{
    return m_db.exec({QStringLiteral("Delete from jb_yp where id = ?"), {id}}, error);
}
