#pragma once

#include "db/Statement.h"
#include "printing/ReportKinds.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

class Database;
struct Session;

// The rows of one report dataset, read completely (a report prints every row).
struct ReportDataset
{
    bool opened = false;       // a statement ran into it; a dataset never opened has no fields either
    QStringList fields;        // result column names, in result order (duplicates kept, as a join returns them)
    QList<QVariantList> rows;  // one list of values per record, in field order

    int fieldIndex(const QString& name) const { return int(fields.indexOf(name)); }
    // The value as the operator reads it: whole numbers without decimals, others as the database returns them.
    static QString displayText(const QVariant& value);
};

// The two datasets of the print toolbar: `frxdbdtst1` (header of a document) and `frxdbdtst2` (the document's
// lines, or the rows of a list).
struct ReportData
{
    ReportDataset header;  // frxdbdtst1
    ReportDataset lines;   // frxdbdtst2
    // Document lists only: per listed document number, the sums of its lines (数量, 批发金额, 进价金额, 零售金额).
    QHash<QString, QVariantHash> documentSums;

    // Loads what `session.PrintKind` asks for: a document from `CurrentDocNo`, a list from `PrintSql`, or nothing.
    // False with `error` set when a statement fails; what was read before the failure stays.
    bool load(const Database& db, const Session& session, QString* error);
    bool load(const Database& db, const ReportKind& kind, const QString& documentNo, const Statement& listStatement,
              QString* error);
};

// Runs a statement into a dataset.
bool readDataset(const Database& db, const Statement& statement, ReportDataset* dataset, QString* error);
