#pragma once

#include <QJsonArray>
#include <QString>
#include <QVariantMap>

class Database;

// Inserts one row; the map's keys are column names. Fails the test on a database error.
void insertRow(Database& db, const QString& table, const QVariantMap& values);

// The text of a PDF as pdftotext reads it, normalised to NFKC (it returns radical look-alikes for some characters).
QString pdfText(const QString& path);
// Every page of a PDF (pdfinfo's count).
int pdfPageCount(const QString& path);

// The cells of an .xls file as an independent reader (Debian's xlrd) sees them: one array per sheet, one array per
// row, each cell an object {"type": "text"|"number"|"empty", "value": …}. Empty on failure, with `error` set.
QJsonArray readSpreadsheet(const QString& path, QString* error);

// An .xlsx workbook as an independent reader (Debian's openpyxl) sees it: one object per sheet {"name", "freeze"
// (the top-left cell of the scrolling part, or null), "widths" (column letter to width), "rows"}, each row an
// array of cells {"type": "text"|"number"|"empty", "value", "bold", "format"}. Empty on failure, with `error` set.
QJsonArray readWorkbook(const QString& path, QString* error);

class QWidget;
// What the print toolbar `toolbar` (a PrintToolsWindow) shows in its preview, rendered into the PDF `pdf` and read
// back; empty when it is not a print toolbar or its template cannot be read.
QString previewedText(QWidget* toolbar, const QString& pdf);
