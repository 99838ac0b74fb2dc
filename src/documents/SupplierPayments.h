#pragma once

#include "db/Statement.h"
#include "ui/Period.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <optional>

class Database;

// The supplier payment ledger (jb_ghsfk): its unpaid and paid rows, paying selected rows, and the payment query.
namespace SupplierPayments {

enum class View { Unpaid, Paid };

// Every ledger row of the view.
Statement list(View view);

// 应付 (the sum of 数量 × 实进价) and, in the paid view, 实付 (the sum of 付款金额) over the view's rows; 0 over none.
struct ViewTotals
{
    double owed = 0;
    double paid = 0;
};
bool readTotals(Database& db, View view, ViewTotals* totals, QString* error);

// Amounts as the payment windows show them: "90.0000".
QString money(double value);
// A payment factor: a number of 0 or more; false for anything else (empty text included).
bool readFactor(const QString& text, double* factor);

enum class PaymentOutcome {
    Paid,
    NothingSelected,
    BadFactor,   // the factor is not a number of 0 or more: nothing is written
    AlreadyPaid, // a row was paid meanwhile (another copy of the program): nothing is written
    Failed,      // the database refused: nothing is written
};
// Marks the rows `ids` paid: 付款金额 = 小计 × factor rounded to four decimals, one 付款时间 (`now`) for all of them.
// All rows or none; a row that is no longer unpaid stops the whole payment.
PaymentOutcome pay(Database& db, const QList<qint64>& ids, const QString& factorText, const QDateTime& now,
                   QString* error);

// The payment query: ledger rows of one payment state in a period, optionally of one supplier, and their total.
// Paid rows count by their 付款时间, unpaid rows by their 入库时间 (they have no payment time).
struct Query
{
    Statement list;
    Statement total;
    QString label; // "已付款：" or "应付款："
};
// `paid` is the chosen "是" or "否"; nothing when neither is chosen. A blank supplier means every supplier.
std::optional<Query> query(const QString& paid, const QString& supplier, const Period& period);
// The total line: the query's label and its sum, "已付款：90.0000"; a sum over no rows shows 0.0000.
bool readTotalText(Database& db, const Query& query, QString* text, QString* error);

} // namespace SupplierPayments
