/*
 * Builds chart statements by wrapping a statistics run's lines statement as a subquery, so the
 * charts sum exactly the lines the grid lists, and reads the results into label and value bars.
 * everyMonth fills gaps in the monthly bars, and drugLabels shortens stock names for the axis.
 */
#include "queries/StatisticsChart.h"

#include "db/Database.h"

#include <QHash>

namespace StatisticsChart {
namespace {

// The line's price column an amount counts, and the amount's title, in the order of Amount.
struct AmountKind
{
    const char* priceColumn;
    const char* title;
};
constexpr AmountKind AmountKinds[] = {{"批发价", "批发金额"}, {"实进价", "进价金额"}, {"零售价", "零售金额"}};

QString priceColumn(Amount amount)
{
    return QString::fromUtf8(AmountKinds[int(amount)].priceColumn);
}

} // namespace

QString amountTitle(Amount amount)
{
    return QString::fromUtf8(AmountKinds[int(amount)].title);
}

Statement monthly(const Statement& lines, Amount amount)
{
    // the grid's own statement as the source: the chart adds up exactly the lines listed
    return {QStringLiteral("select substr(时间, 1, 7) as 月份, sum(数量 * %1) from (%2) as lines group by 月份 order by 月份")
                .arg(priceColumn(amount), lines.sql),
            lines.values};
}

Statement topDrugs(const Statement& lines, Amount amount, int count)
{
    Statement statement{QStringLiteral("select 名称, sum(数量 * %1) as 金额 from (%2) as lines group by 名称"
                                       " order by 金额 desc, 名称 limit ?")
                            .arg(priceColumn(amount), lines.sql),
                        lines.values};
    // The limit's placeholder comes last in the text, after every placeholder of the inner lines
    // statement, so its value is appended after the lines' values.
    statement.values << count;
    return statement;
}

bool read(Database& db, const Statement& statement, QList<Bar>* bars, QString* error)
{
    bars->clear();
    QSqlQuery query = db.run(statement, error);
    if (!query.isActive())
        return false;
    while (query.next())
        bars->append({query.value(0).toString(), query.value(1).toDouble()});
    return true;
}

QList<Bar> everyMonth(const QList<Bar>& months, QDate from, QDate to)
{
    QHash<QString, double> values;
    for (const Bar& bar : months)
        values.insert(bar.label, bar.value);
    QList<Bar> out;
    // An invalid or reversed period returns the bars as read, with no months filled in.
    if (!from.isValid() || !to.isValid() || from > to)
        return months;
    // Starting on the first of from's month takes in a partial first month: a period from the 15th
    // of one month to the 3rd of the next gives two bars.
    for (QDate month(from.year(), from.month(), 1); month <= to; month = month.addMonths(1)) {
        const QString label = month.toString(QStringLiteral("yyyy-MM"));
        // take removes the label, so whatever stays in the hash afterwards lies outside the
        // period.
        out.append({label, values.take(label)});
    }
    // lines outside the period (never, from the statistics' own statement) are not dropped silently
    for (const Bar& bar : months)
        if (values.contains(bar.label))
            out.append(bar);
    return out;
}

QStringList drugLabels(const QList<Bar>& drugs)
{
    const auto nameAndSpec = [](const QString& stockName) {
        return stockName.split(QLatin1Char('\\')).mid(0, 2).join(QLatin1Char(' '));
    };
    QHash<QString, int> uses;
    for (const Bar& drug : drugs)
        ++uses[nameAndSpec(drug.label)];
    QStringList labels;
    for (const Bar& drug : drugs) {
        const QString shortLabel = nameAndSpec(drug.label);
        // Two stock names that share 名称 and 规格 but differ in 产地 both count 2, so both keep all
        // three parts with spaces for backslashes. A name without backslashes is its own short
        // label.
        labels << (uses.value(shortLabel) > 1 ? QString(drug.label).replace(QLatin1Char('\\'), QLatin1Char(' '))
                                              : shortLabel);
    }
    return labels;
}

} // namespace StatisticsChart
