#pragma once

#include "db/Statement.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The figures of a statistics run's chart, read from the same lines statement as its grid and totals: the
// amount of every month of the period, and the drugs with the greatest amounts.
namespace StatisticsChart {

// Which price a line's amount counts: 数量 × 批发价, 实进价 or 零售价.
enum class Amount { Wholesale, Purchase, Retail };
QString amountTitle(Amount amount);

struct Bar
{
    QString label;
    double value = 0;
};

// Per month ("2024-03") of the lines' 时间, the sum of the amounts, in month order.
Statement monthly(const Statement& lines, Amount amount);
// The `count` drugs (by stock name 名称) with the greatest sums of amounts, greatest first; equal sums by name.
Statement topDrugs(const Statement& lines, Amount amount, int count = 10);
// Runs one of the statements above into bars.
bool read(Database& db, const Statement& statement, QList<Bar>* bars, QString* error);

// Every month from `from` to `to`, each with its bar's value or 0: a month without lines still shows.
QList<Bar> everyMonth(const QList<Bar>& months, QDate from, QDate to);
// The labels of drugs by stock name "名称\规格\产地": "名称 规格", with the 产地 too where two would read alike.
QStringList drugLabels(const QList<Bar>& drugs);

} // namespace StatisticsChart
