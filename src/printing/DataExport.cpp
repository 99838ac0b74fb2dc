/*
 * Turns a report dataset into a spreadsheet file and works out where that file goes. Callers name
 * a format, and exportDataset hands .xlsx to XlsxExport and everything else to the XlsWriter
 * overload. That overload splits the records over as many sheets as needed, repeating the heading
 * row on each. exportFileName and exportFormatOf give the save dialog a fresh name and read the
 * format back from the suffix the operator chose.
 */
#include "printing/DataExport.h"

#include "printing/ReportData.h"
#include "printing/XlsWriter.h"
#include "printing/XlsxExport.h"

QString exportSuffix(ExportFormat format)
{
    return format == ExportFormat::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".xls");
}

ExportFormat exportFormatOf(const QString& fileName, ExportFormat fallback)
{
    if (fileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return ExportFormat::Xlsx;
    if (fileName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return ExportFormat::Xls;
    return fallback;
}

QString exportFileName(const QDir& folder, const QDateTime& now, ExportFormat format)
{
    const QString stem = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString suffix = exportSuffix(format);
    QString name = stem + suffix;
    // The counter starts at 2 and is checked only against `folder`, so if "-2" is taken too, the
    // next try is "-3".
    for (int counter = 2; folder.exists(name); ++counter)
        name = QStringLiteral("%1-%2%3").arg(stem).arg(counter).arg(suffix);
    return name;
}

bool exportDataset(const ReportDataset& dataset, const QString& path, ExportFormat format, QString* error)
{
    if (format == ExportFormat::Xlsx)
        return XlsxExport().write(dataset, path, error);
    // Any format other than Xlsx goes to the overload below, which writes .xls.
    return exportDataset(dataset, path, error);
}

bool exportDataset(const ReportDataset& dataset, const QString& path, QString* error)
{
    XlsWriter writer;
    // Row 0 of each sheet is the heading, so each sheet holds one record fewer than its row limit.
    const int recordsPerSheet = XlsWriter::MaxRows - 1;
    const int columns = qMin(int(dataset.fields.size()), XlsWriter::MaxColumns);
    if (dataset.fields.size() > XlsWriter::MaxColumns) {
        if (error)
            *error = QStringLiteral("字段数超过表格文件的上限（%1 列）。").arg(XlsWriter::MaxColumns);
        return false;
    }
    // This is a ceiling division with a minimum of one. With 10 records per sheet, 25 records give
    // (25+9)/10 = 3 sheets, and an empty dataset still gives one sheet holding just the heading.
    const int sheets = qMax(1, int((dataset.rows.size() + recordsPerSheet - 1) / recordsPerSheet));
    for (int sheet = 0; sheet < sheets; ++sheet) {
        writer.addSheet(sheet == 0 ? QStringLiteral("Sheet1") : QStringLiteral("Sheet%1").arg(sheet + 1));
        for (int c = 0; c < columns; ++c)
            writer.setText(0, c, dataset.fields[c]);
        const int first = sheet * recordsPerSheet;
        const int last = qMin(int(dataset.rows.size()), first + recordsPerSheet);
        for (int r = first; r < last; ++r) {
            const QVariantList& row = dataset.rows[r];
            for (int c = 0; c < columns; ++c)
                writer.setCellText(r - first + 1, c, ReportDataset::displayText(row.value(c)));
        }
    }
    return writer.save(path, error);
}
