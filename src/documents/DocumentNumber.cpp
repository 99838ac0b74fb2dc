/*
 * Issues document numbers of the form yyyyMMdd-NNNNN for each header table. next() takes the day's
 * greatest number and adds one, starting at 10001 and refusing anything past 99999. claim() keeps
 * a typed number while it is free and otherwise draws the next one of the day it names.
 */
#include "documents/DocumentNumber.h"

#include "db/Database.h"

namespace DocumentNumber {

namespace {
const int FirstSequence = 10001;
const int LastSequence = 99999;
}

QString datePart(QDate day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

QString next(Database& db, const QString& headerTable, QDate day, QString* error)
{
    const QString date = datePart(day);
    // a range on the indexed column instead of like 'date%': the index answers it without a scan;
    // '.' follows '-' in every collation order, so the range holds exactly the day's numbers
    bool ok = false;
    const QVariant last = db.value({QStringLiteral("select max(单据号) from %1 where 单据号 >= ? and 单据号 < ?")
                                        .arg(headerTable),
                                    {date + '-', date + '.'}},
                                   error, &ok);
    if (!ok)
        return {};
    int sequence = FirstSequence;
    if (!last.isNull()) {
        bool isNumber = false;
        // The sequence is the five characters after the eight date digits and the dash: for
        // D-10007 they read 10007, and the next number is D-10008. Because max() compares text, an
        // odd entry can be the greatest yet unreadable, which is what sends the code to the full
        // scan below.
        const int lastSequence = last.toString().mid(9, 5).toInt(&isNumber);
        // A readable sequence below the first, such as 00042, still restarts at 10001.
        sequence = isNumber ? qMax(lastSequence + 1, FirstSequence) : FirstSequence;
        if (!isNumber) {
            // a number not of our making: continue after the greatest readable one of the day
            const QList<QSqlRecord> rows = db.records(
                {QStringLiteral("select 单据号 from %1 where 单据号 >= ? and 单据号 < ?").arg(headerTable),
                 {date + '-', date + '.'}},
                error, &ok);
            if (!ok)
                return {};
            for (const QSqlRecord& row : rows) {
                const int n = row.value(0).toString().mid(9, 5).toInt(&isNumber);
                if (isNumber && n >= sequence)
                    sequence = n + 1;
            }
        }
    }
    // After D-99999 the day is full: callers get an empty number together with the error.
    if (sequence > LastSequence) {
        if (error)
            *error = QStringLiteral("今天的单据号已经用完（%1-%2），不能再开新单。").arg(date).arg(LastSequence);
        return {};
    }
    return date + '-' + QString::number(sequence);
}

bool isTaken(Database& db, const QString& headerTable, const QString& number, QString* error, bool* ok)
{
    return db.hasRows({QStringLiteral("select 1 from %1 where 单据号 = ?").arg(headerTable), {number}}, error, ok);
}

QString claim(Database& db, const QString& headerTable, const QString& shown, QDate today, QString* error)
{
    const QString number = shown.trimmed();
    bool ok = false;
    // The lookup runs only for a typed number, and a failed lookup returns empty with its error.
    const bool taken = !number.isEmpty() && isTaken(db, headerTable, number, error, &ok);
    if (!number.isEmpty() && !ok)
        return {};
    // A free typed number is kept as typed, even when it is not of the generated form.
    if (!number.isEmpty() && !taken)
        return number;
    // A taken or empty number is replaced by the next one for the day its first eight characters
    // name, or for today when they are no date.
    const QDate day = QDate::fromString(number.left(8), QStringLiteral("yyyyMMdd"));
    return next(db, headerTable, day.isValid() ? day : today, error);
}

} // namespace DocumentNumber
