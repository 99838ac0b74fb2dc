/*
 * Turns a spreadsheet's rows into new catalogue drugs. Headings are matched to the catalogue's
 * fields by their own names, then by the other names lists use for them. check() reads every
 * stored 名称/规格 pair and marks each file row with its problems. import() opens a transaction, runs
 * check() again inside it, asks DrugNumbering for exactly as many numbers as there are sound rows,
 * and inserts those rows one by one. The first failed insert ends the import with nothing kept.
 */
#include "masterdata/DrugImport.h"

#include "db/Database.h"
#include "db/Transaction.h"
#include "masterdata/DrugCatalogue.h"
#include "masterdata/DrugNumbering.h"
#include "masterdata/InputCode.h"
#include "masterdata/TableFile.h"

#include <QHash>
#include <QSet>

namespace {

// The key a drug is known by: 名称 and 规格, blanks around and letter case aside.
QString drugKey(const QString& name, const QString& spec)
{
    // The separator keeps the two parts apart, so name "ab" with spec "c" and name "a" with spec
    // "bc" give different keys.
    return name.trimmed().toCaseFolded() + QChar(0x1F) + spec.trimmed().toCaseFolded();
}

// Headings suppliers' and older systems' lists use for a field, besides the field's own name.
const QHash<QString, QStringList>& headingNames()
{
    static const QHash<QString, QStringList> names{
        {"名称", {"药品名称", "品名", "通用名", "通用名称", "药名"}},
        {"规格", {"药品规格", "规格型号", "型号"}},
        {"产地", {"生产厂家", "厂家", "生产企业", "生产厂商", "厂商"}},
        {"单位", {"计量单位", "基本单位", "最小单位"}},
        {"换算系数", {"包装系数", "系数", "包装数量"}},
        {"整量单位", {"包装单位", "大单位"}},
        {"批发价", {"批发价格", "进价", "采购价"}},
        {"整量批价", {"整量批发价", "包装批价"}},
        {"零售价", {"零售价格", "售价", "销售价"}},
        {"类型", {"药品类型"}},
        {"药品类别", {"类别", "分类"}},
        {"条形码", {"条码"}},
        {"库存上限", {"上限"}},
        {"库存下限", {"下限"}},
    };
    return names;
}

// Headings compare without any spaces and without letter case, so " 零售 价" matches "零售价".
QString headingKey(const QString& heading)
{
    QString key = heading.trimmed().toCaseFolded();
    key.remove(QLatin1Char(' '));
    return key;
}

} // namespace

const QStringList& DrugImport::fields()
{
    static const QStringList f{"名称",   "规格",   "产地",     "单位",     "换算系数", "整量单位", "批发价",
                               "整量批价", "零售价", "类型", "药品类别", "条形码",   "库存上限", "库存下限"};
    return f;
}

bool DrugImport::isRequired(const QString& field)
{
    return field == QStringLiteral("名称") || field == QStringLiteral("单位");
}

bool DrugImport::isNumber(const QString& field)
{
    return DrugCatalogue::isNumber(field);
}

QList<int> DrugImport::autoMap(const QStringList& header)
{
    // One slot per field, in fields() order; -1 means no column.
    QList<int> mapping(fields().size(), -1);
    QSet<int> taken;
    // own names first, so "批发价" goes to 批发价 even where another field's names would also take it
    for (const bool own : {true, false}) {
        for (int f = 0; f < fields().size(); ++f) {
            if (mapping[f] >= 0)
                continue;
            const QStringList names = own ? QStringList{fields()[f]} : headingNames().value(fields()[f]);
            for (int c = 0; c < header.size() && mapping[f] < 0; ++c) {
                if (taken.contains(c))
                    continue;
                for (const QString& name : names)
                    if (headingKey(header[c]) == headingKey(name)) {
                        mapping[f] = c;
                        taken.insert(c);
                        break;
                    }
            }
        }
    }
    return mapping;
}

bool DrugImport::check(const TableFile& file, const QList<int>& mapping, QList<Row>* rows, QString* error) const
{
    // Cleared first, so a failed catalogue read leaves the caller with no rows rather than stale
    // ones.
    rows->clear();
    QSet<QString> catalogue;
    QSqlQuery query = m_db.run({QStringLiteral("Select 名称, 规格 from jb_yp"), {}}, error);
    if (!query.isActive())
        return false;
    while (query.next())
        catalogue.insert(drugKey(query.value(0).toString(), query.value(1).toString()));

    const int nameField = int(fields().indexOf(QStringLiteral("名称")));
    const int specField = int(fields().indexOf(QStringLiteral("规格")));
    QHash<QString, int> firstLine;
    rows->reserve(file.rows.size());
    for (qsizetype r = 0; r < file.rows.size(); ++r) {
        const QStringList& cells = file.rows[r];
        Row row;
        row.line = file.lineNumbers.value(r, int(r + 2));
        for (int f = 0; f < fields().size(); ++f) {
            const int column = mapping.value(f, -1);
            // A row shorter than the mapped column gives an empty value rather than failing.
            row.values << (column >= 0 ? cells.value(column).trimmed() : QString());
        }
        for (int f = 0; f < fields().size(); ++f) {
            const QString& field = fields()[f];
            const QString& value = row.values[f];
            // An empty optional number field is allowed; only a filled one is parsed.
            if (value.isEmpty()) {
                if (isRequired(field))
                    row.problems << QStringLiteral("%1不能为空").arg(field);
                continue;
            }
            if (!isNumber(field))
                continue;
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok || !std::isfinite(number))
                row.problems << QStringLiteral("%1不是数字：%2").arg(field, value);
            else if (number < 0)
                row.problems << QStringLiteral("%1不能为负数：%2").arg(field, value);
        }
        // Rows without a name are not keyed: they already carry the required-field problem, and
        // blank names would all count as repeats of each other.
        if (!row.values[nameField].isEmpty()) {
            const QString key = drugKey(row.values[nameField], row.values[specField]);
            if (catalogue.contains(key))
                row.problems << QStringLiteral("药品资料中已有此药品（名称和规格相同）");
            const auto earlier = firstLine.constFind(key);
            // The first occurrence is recorded even when it has problems of its own, so each later
            // copy is still reported. A row can get both the catalogue and the repeat problem.
            if (earlier != firstLine.constEnd())
                row.problems << QStringLiteral("与第 %1 行重复").arg(*earlier);
            else
                firstLine.insert(key, row.line);
        }
        rows->append(row);
    }
    return true;
}

bool DrugImport::import(const TableFile& file, const QList<int>& mapping, Result* result, QString* error) const
{
    *result = Result();
    // The transaction is opened before check(), so the duplicate test and the inserts see the same
    // catalogue state.
    Transaction tx(m_db, error);
    if (!tx.isActive())
        return false;
    QList<Row> rows;
    if (!check(file, mapping, &rows, error))
        return false;
    // Only sound rows take a number, so skipped rows leave no gaps in the numbering.
    const qsizetype importable = std::count_if(rows.cbegin(), rows.cend(), [](const Row& r) { return r.importable(); });
    const std::optional<QStringList> numbers = DrugNumbering(m_db).next(int(importable), error);
    if (!numbers) {
        // An empty result with no error from DrugNumbering is read as a missing numbering rule.
        if (error && error->isEmpty())
            *error = QStringLiteral("没有药品编号规则，不能编号。");
        return false;
    }

    const DrugCatalogue catalogue(m_db);
    const QStringList& columns = DrugCatalogue::columns();
    int numbered = 0;
    for (const Row& row : std::as_const(rows)) {
        if (!row.importable()) {
            ++result->skipped;
            continue;
        }
        // Catalogue columns that no import field fills stay as empty strings.
        QStringList record(columns.size());
        for (int f = 0; f < fields().size(); ++f)
            record[columns.indexOf(fields()[f])] = row.values[f];
        // The input codes come from the imported 名称, so a file cannot supply its own 拼音码 or 五笔码.
        const InputCodes codes = inputCodesOf(row.values[fields().indexOf(QStringLiteral("名称"))]);
        record[columns.indexOf(QStringLiteral("拼音码"))] = codes.pinyin;
        record[columns.indexOf(QStringLiteral("五笔码"))] = codes.wubi;
        record[columns.indexOf(QStringLiteral("药品编号"))] = numbers->value(numbered++);
        QString failure;
        if (!catalogue.insert(record, &failure)) {
            if (error)
                *error = QStringLiteral("第 %1 行：%2").arg(row.line).arg(failure);
            *result = Result();
            return false; // tx rolls back: nothing is added
        }
        ++result->added;
    }
    if (!tx.commit(error)) {
        *result = Result();
        return false;
    }
    return true;
}
