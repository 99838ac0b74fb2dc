#pragma once

#include <QDate>
#include <QString>

class Database;

// Document numbers yyyymmdd-NNNNN: one daily sequence from 10001 per header table (yk_rk, yf_rk, yk_ck, yf_ck).
namespace DocumentNumber {

// The date part: 20250310 for 10 March 2025.
QString datePart(QDate day);
// One more than the greatest number of `day` stored in `headerTable`, or day-10001 when there is none.
// Empty with `error` set on a database error or when the day's numbers are used up.
QString next(Database& db, const QString& headerTable, QDate day, QString* error);
// True when `number` is stored in `headerTable`.
bool isTaken(Database& db, const QString& headerTable, const QString& number, QString* error, bool* ok);
// The number a save stores, inside its transaction: `shown` when it is still free, else the next free number of
// its day (of `today` when `shown` holds no date). Empty with `error` set on failure.
QString claim(Database& db, const QString& headerTable, const QString& shown, QDate today, QString* error);

} // namespace DocumentNumber
