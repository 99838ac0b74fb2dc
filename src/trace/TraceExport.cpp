/*
 * Builds the upload file from movement rows. columns() and values() keep the heading and each
 * row's cells in one shared order, used by both the .csv and the .xlsx writer. TraceFileUpload
 * picks the writer by the file name's ending, and csvField and csvLine handle the quoting and line
 * ends.
 */
#include "trace/TraceExport.h"

#include "printing/ReportData.h"
#include "printing/XlsxExport.h"

#include <QDir>
#include <QSaveFile>

namespace TraceExport {
namespace {

QByteArray csvField(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Only a field with a comma, quote, CR or LF is quoted; inside it each quote is doubled, e.g.
    // 5"x is written as "5""x".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return bytes;
    bytes.replace('"', "\"\"");
    return '"' + bytes + '"';
}

QByteArray csvLine(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += csvField(fields[i]);
    }
    return line + "\r\n";
}

} // namespace

QStringList columns()
{
    return {QStringLiteral("追溯码"),   QStringLiteral("追溯码类型"), QStringLiteral("产品码"),
            QStringLiteral("药品名称"), QStringLiteral("规格"),       QStringLiteral("生产厂商"),
            QStringLiteral("批号"),     QStringLiteral("有效期"),     QStringLiteral("单据类型"),
            QStringLiteral("单据号"),   QStringLiteral("行号"),       QStringLiteral("库房"),
            QStringLiteral("往来单位"), QStringLiteral("时间"),       QStringLiteral("操作员")};
}

QVariantList values(const TraceExportRow& row)
{
    return {row.code, row.kind, row.productPart, row.name, row.size, row.maker, row.batch, row.expiry,
            row.documentKind, row.number, qint64(row.line), row.store, row.party, row.time, row.operatorName};
}

StockNameParts splitStockName(const QString& stockName)
{
    QStringList parts = stockName.split(QLatin1Char('\\'));
    StockNameParts split;
    // Example: a\b\10mg\X gives maker X, size 10mg and name a\b. With one or two parts value()
    // fills what is missing with empty text, so "a" gives the name alone.
    if (parts.size() >= 3) {
        split.maker = parts.takeLast();
        split.size = parts.takeLast();
        split.name = parts.join(QLatin1Char('\\'));
        return split;
    }
    split.name = parts.value(0);
    split.size = parts.value(1);
    return split;
}

QByteArray csv(const QList<TraceExportRow>& rows)
{
    // The byte order mark opens the file, before the heading row.
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += csvLine(columns());
    for (const TraceExportRow& row : rows) {
        QStringList fields;
        // toString turns the 行号 number into its decimal text; each data line has as many fields as
        // the heading.
        for (const QVariant& value : values(row))
            fields << value.toString();
        bytes += csvLine(fields);
    }
    return bytes;
}

bool writeCsv(const QList<TraceExportRow>& rows, const QString& path, QString* error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that only commit() puts in place; the three steps
    // short-circuit, so errorString reports the first that failed.
    if (!file.open(QIODevice::WriteOnly) || file.write(csv(rows)) < 0 || !file.commit()) {
        *error = QStringLiteral("不能写入文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

bool writeXlsx(const QList<TraceExportRow>& rows, const QString& path, QString* error)
{
    ReportDataset dataset;
    dataset.opened = true;
    dataset.fields = columns();
    dataset.rows.reserve(rows.size());
    for (const TraceExportRow& row : rows)
        dataset.rows << values(row);
    return XlsxExport().write(dataset, path, error);
}

} // namespace TraceExport

bool TraceFileUpload::send(const QList<TraceExportRow>& rows, QString* error)
{
    // The ending is compared without case, so .XLSX also gives a workbook.
    if (m_path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return TraceExport::writeXlsx(rows, m_path, error);
    return TraceExport::writeCsv(rows, m_path, error);
}
