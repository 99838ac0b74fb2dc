/*
 * Loads the data a report prints, through Database::run. readDataset copies one query's field
 * names and rows into a ReportDataset, and displayText formats single values for export.
 * ReportData::load resets itself first and then picks by kind. A document kind reads the header
 * and line rows of one document number. A list kind runs the session's list statement into
 * `lines`, then fills documentSums with per-document aggregates over the lines table.
 */
#include "printing/ReportData.h"

#include "core/Session.h"
#include "db/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

QString ReportDataset::displayText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    // Whole doubles below 1e15 print as integers, so 1234567.0 gives "1234567". Others use 15
    // significant digits, so 0.1 gives "0.1" and 1e15 gives "1e+15".
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    return value.toString();
}

bool readDataset(const Database& db, const Statement& statement, ReportDataset* dataset, QString* error)
{
    *dataset = ReportDataset();
    QSqlQuery query = db.run(statement, error);
    if (!query.isActive())
        return false;
    // `opened` is set as soon as the query is active, so a query with no rows still records its
    // field names.
    dataset->opened = true;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        dataset->fields << record.fieldName(i);
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        // Every row gets exactly one value per field.
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
        dataset->rows << row;
    }
    return true;
}

bool ReportData::load(const Database& db, const Session& session, QString* error)
{
    return load(db, reportKind(session.PrintKind), session.CurrentDocNo, session.PrintSql, error);
}

bool ReportData::load(const Database& db, const ReportKind& kind, const QString& documentNo,
                      const Statement& listStatement, QString* error)
{
    *this = ReportData();
    if (kind.isDocument()) {
        const QString number = documentNo.trimmed();
        // A blank document number returns success with every dataset empty and not opened.
        if (number.isEmpty())
            return true;
        // The table name is put into the SQL text, while the document number is bound as a value.
        if (!readDataset(db, {QStringLiteral("select * from %1 where 单据号=?").arg(kind.headerTable), {number}},
                         &header, error))
            return false;
        // If this query fails after the header query succeeded, the header stays filled.
        return readDataset(db, {QStringLiteral("Select * from %1 where 单据号=?").arg(kind.linesTable), {number}},
                           &lines, error);
    }
    if (!kind.isList())
        return true;
    const Statement statement{listStatement.sql.trimmed(), listStatement.values};
    if (statement.isEmpty())
        return true;
    if (!readDataset(db, statement, &lines, error))
        return false;
    const int numberField = lines.fieldIndex(QStringLiteral("单据号"));
    // Sums are computed only when the kind names a lines table and the list result has a 单据号
    // column.
    if (kind.linesTable.isEmpty() || numberField < 0)
        return true;
    // the sums of the listed documents' lines, one aggregate over the lines table
    QStringList numbers;
    for (const QVariantList& row : std::as_const(lines.rows))
        numbers << row.value(numberField).toString();
    // Each number is bound only once, even when the list repeats a document.
    numbers.removeDuplicates();
    const int chunk = 500; // stay well below the number of values one statement may bind
    // For example, 1200 numbers run three queries covering 500, 500 and 200 numbers. Their results
    // merge into the one map. A failure partway through keeps the entries already inserted.
    for (int from = 0; from < numbers.size(); from += chunk) {
        const QStringList part = numbers.mid(from, chunk);
        QStringList marks;
        QVariantList values;
        for (const QString& number : part) {
            marks << QStringLiteral("?");
            values << number;
        }
        const Statement sums{QStringLiteral("select 单据号, count(*), sum(数量), sum(批发价*数量), sum(实进价*数量), "
                                            "sum(零售价*数量) from %1 where 单据号 in (%2) group by 单据号")
                                 .arg(kind.linesTable, marks.join(QLatin1Char(','))),
                             values};
        QSqlQuery query = db.run(sums, error);
        if (!query.isActive())
            return false;
        while (query.next()) {
            // The map is keyed by document number, and listed documents with no lines get no
            // entry. The aggregate values are stored as returned by the query, and a sum over null
            // quantities can be null.
            documentSums.insert(query.value(0).toString(),
                                {{QStringLiteral("品种数"), query.value(1)},
                                 {QStringLiteral("数量"), query.value(2)},
                                 {QStringLiteral("批发金额"), query.value(3)},
                                 {QStringLiteral("进价金额"), query.value(4)},
                                 {QStringLiteral("零售金额"), query.value(5)}});
        }
    }
    return true;
}
