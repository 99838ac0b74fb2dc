#pragma once

#include <QStringList>

class Database;

// Checks a database (file or server) the way an auditor would after a crash or a busy day: every fault found is one line
// of the answer; an empty answer means the file is sound.
namespace StockAudit {

// PRAGMA integrity_check is ok (on the file); no document header without lines and no lines without their header (both
// stores, stock-in and stock-out); the supplier ledger holds one row per warehouse stock-in line, booked at its
// document's time; no 单据号 twice; no batch row below zero or with more than 4 decimal places; every batch
// row's 结存 is what the stock-in lines (and, for a pharmacy, the warehouse issues to it) brought minus what
// the stock-out lines took from it.
QStringList faults(Database& db);

// How many document lines the database holds, stock-in and stock-out of both stores.
int lineCount(Database& db);

} // namespace StockAudit
