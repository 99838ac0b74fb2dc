#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>

struct ReportDataset;

// The spreadsheet formats an export can write: the binary .xls every spreadsheet program opens, and .xlsx.
enum class ExportFormat { Xls, Xlsx };

// ".xls" or ".xlsx".
QString exportSuffix(ExportFormat format);
// The format a file name asks for by its suffix; `fallback` for any other suffix.
ExportFormat exportFormatOf(const QString& fileName, ExportFormat fallback);

// The name of an export made at `now` into `folder`: the date and time digits ("20090415102345.xls"); when
// that file exists already a counter follows ("20090415102345-2.xls"), so an earlier export is never replaced.
QString exportFileName(const QDir& folder, const QDateTime& now, ExportFormat format = ExportFormat::Xls);

// Writes a dataset as a spreadsheet: row 0 the field names in field order, then one row per record, each value
// by its display text. Records beyond one sheet's rows continue on further sheets under the same heading row.
bool exportDataset(const ReportDataset& dataset, const QString& path, QString* error);
// The same in the format given.
bool exportDataset(const ReportDataset& dataset, const QString& path, ExportFormat format, QString* error);
