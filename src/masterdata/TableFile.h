#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The rows of a spreadsheet a supplier or another system hands over: an .xlsx workbook (its first sheet) or a
// .csv text in UTF-8 or GBK. The first row is the heading; every cell is read as the text it holds.
struct TableFile
{
    QStringList header;
    QList<QStringList> rows;  // each as long as the header or longer; blank rows are left out
    QList<int> lineNumbers;   // the sheet row (1 = the heading) each of `rows` came from
    QString encoding;         // of a .csv: "UTF-8" or "GBK"

    // Reads by the file's suffix (.xlsx or .csv). False with a message for the operator on failure.
    bool read(const QString& path, QString* error);
    bool readCsv(const QByteArray& bytes, QString* error);
    bool readXlsx(const QString& path, QString* error);

private:
    void take(QList<QStringList> table);
};

// The text of .csv bytes: UTF-8 (with or without its byte-order mark) when they decode as UTF-8, else GBK.
QString decodeCsvText(const QByteArray& bytes, QString* encoding = nullptr);
// The cells of a .csv text: comma-separated (a tab-separated text when its first line has tabs but no commas),
// fields in double quotes may hold separators, line breaks and doubled quotes.
QList<QStringList> parseCsv(const QString& text);
// The zero-based column of a cell reference ("A1" → 0, "AB12" → 27); -1 when it has no letters.
int cellColumn(const QString& reference);
