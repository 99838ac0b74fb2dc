#pragma once

#include "db/Trigger.h"
#include "db/Pieces.h"

#include <QString>
#include <QStringList>

class Database;

// The sums of each document's lines (line count, 数量 and the amounts at 批发价, 实进价 and 零售价), one row per
// document number in `<lines table>_sums`, kept in step with the four line tables by triggers. The totals of a
// document list then read one row per listed document instead of every line; the figures are those of summing
// the lines (a missing quantity or price counts 0, a document without lines has no row).
namespace DocumentSums {

// yk_rkyp, yf_rkyp, yk_ckyp, yf_ckyp
const QStringList& lineTables();
// the sums table of a line table: yk_rkyp → yk_rkyp_sums
inline QString table(const QString& lineTable)
{
    return lineTable + QStringLiteral("_sums");
}

// The triggers that keep the sums tables on the file.
QList<Trigger> fileTriggers();
// Creates the sums tables a database lacks, with their triggers, and fills a new one from its lines; on the file in
// pieces of lines, each told to `told`.
bool ensure(Database& db, QString* error, const Pieces::Told& told = {});

} // namespace DocumentSums
