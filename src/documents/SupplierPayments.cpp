/*
 * Builds the SQL for the supplier payment ledger jb_ghsfk and runs its reads and the payment. The
 * 是否付款 column holds 是 or 否, which flagOf() and query() map to the paid and unpaid views. pay()
 * updates each selected row inside one transaction and reaches the commit only when every row was
 * still unpaid.
 */
#include "documents/SupplierPayments.h"

#include "db/Database.h"
#include "db/Transaction.h"
#include "documents/NumberText.h"

#include <cmath>

namespace SupplierPayments {

namespace {

QString flagOf(View view)
{
    return view == View::Paid ? QStringLiteral("是") : QStringLiteral("否");
}

} // namespace

Statement list(View view)
{
    return {QStringLiteral("Select * from jb_ghsfk where 是否付款 = ?"), {flagOf(view)}};
}

bool readTotals(Database& db, View view, ViewTotals* totals, QString* error)
{
    bool ok = false;
    const QList<QSqlRecord> rows = db.records(
        {QStringLiteral("Select sum(数量*实进价), sum(付款金额) from jb_ghsfk where 是否付款 = ?"), {flagOf(view)}},
        error, &ok);
    if (!ok)
        return false;
    *totals = {};
    if (!rows.isEmpty()) {
        totals->owed = rows.first().value(0).toDouble();
        if (view == View::Paid)
            totals->paid = rows.first().value(1).toDouble();
    }
    return true;
}

QString money(double value)
{
    // Adding 0.0 turns -0 into 0, so the text reads 0.0000 rather than -0.0000.
    return QString::asprintf("%0.4f", value + 0.0);
}

bool readFactor(const QString& text, double* factor)
{
    double value = 0;
    if (!NumberText::read(text, &value) || value < 0)
        return false;
    *factor = value + 0.0; // no -0
    return true;
}

PaymentOutcome pay(Database& db, const QList<qint64>& ids, const QString& factorText, const QDateTime& now,
                   QString* error)
{
    double factor = 0;
    // The factor is checked before the selection, so a bad factor is reported even when no rows
    // are chosen.
    if (!readFactor(factorText, &factor))
        return PaymentOutcome::BadFactor;
    if (ids.isEmpty())
        return PaymentOutcome::NothingSelected;
    Transaction tx(db, error);
    if (!tx.isActive())
        return PaymentOutcome::Failed;
    // One time text is used for every row, so all rows of a payment share their 付款时间.
    const QString time = storedTimeText(now);
    // For example, a row with 小计 90 and a factor of 0.95 stores 付款金额 85.5.
    for (const qint64 id : ids) {
        // only a row still unpaid is paid: a list another copy of the program has paid from meanwhile pays nothing
        QSqlQuery update = db.run({QStringLiteral("Update jb_ghsfk set 是否付款 = '是', 付款金额 = round(小计 * ?, 4),"
                                                  " 付款时间 = ? where id = ? and 是否付款 = '否'"),
                                   {factor, time, id}},
                                  error);
        if (!update.isActive())
            return PaymentOutcome::Failed;
        // A row already paid, or an id listed twice, affects no row, and the function returns
        // before commit() is reached.
        if (update.numRowsAffected() != 1)
            return PaymentOutcome::AlreadyPaid;
    }
    return tx.commit(error) ? PaymentOutcome::Paid : PaymentOutcome::Failed;
}

std::optional<Query> query(const QString& paid, const QString& supplier, const Period& period)
{
    const QString flag = paid.trimmed();
    if (flag != QStringLiteral("是") && flag != QStringLiteral("否"))
        return std::nullopt;
    const bool isPaid = flag == QStringLiteral("是");
    QString where = QStringLiteral("是否付款 = ? and %1 between ? and ?")
                        .arg(isPaid ? QStringLiteral("付款时间") : QStringLiteral("入库时间"));
    QVariantList values{flag, period.startText(), period.endText()};
    const QString x = supplier.trimmed();
    // The supplier condition and its value are both prepended, keeping placeholders and values in
    // the same order: "供货商 = ? and 是否付款 = ? and 付款时间 between ? and ?" with the values supplier, 是,
    // start, end.
    if (!x.isEmpty()) {
        where.prepend(QStringLiteral("供货商 = ? and "));
        values.prepend(x);
    }
    // The total statement reuses the same condition and values, summing 付款金额 for paid rows and 小计
    // for unpaid ones.
    const QString sum = isPaid ? QStringLiteral("sum(付款金额)") : QStringLiteral("sum(小计)");
    return Query{{QStringLiteral("Select * from jb_ghsfk where ") + where, values},
                 {QStringLiteral("Select %1 from jb_ghsfk where %2").arg(sum, where), values},
                 isPaid ? QStringLiteral("已付款：") : QStringLiteral("应付款：")};
}

bool readTotalText(Database& db, const Query& query, QString* text, QString* error)
{
    bool ok = false;
    const QVariant sum = db.value(query.total, error, &ok);
    if (!ok)
        return false;
    *text = query.label + money(sum.isNull() ? 0.0 : sum.toDouble());
    return true;
}

} // namespace SupplierPayments
