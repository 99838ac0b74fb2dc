#pragma once

#include <QString>

struct ReportDataset;

// Writes a dataset as an .xlsx workbook: the field names as a bold heading row that stays in view while the
// sheet scrolls, columns wide enough for their titles, numbers stored as numbers showing the decimals the list
// shows, any text (dates, codes with leading zeros) as the text shown. Records beyond one sheet's rows continue
// on further sheets under the same heading row.
class XlsxExport
{
public:
    static constexpr int MaxRows = 1048576;  // heading row included
    static constexpr int MaxColumns = 16384;
    static constexpr int MaxTextLength = 32767;
    static constexpr int MaxDecimals = 6;

    // `sheetRows` is the rows one sheet holds, the heading row included (at least 2).
    explicit XlsxExport(int sheetRows = MaxRows);

    // Writes the file in one step: on failure no half-written file is left behind and an earlier file of that
    // name is kept.
    bool write(const ReportDataset& dataset, const QString& path, QString* error) const;

    // The decimals a stored value shows in the list; -1 for a value that is not a number.
    static int shownDecimals(const QVariant& value);
    // A column width in characters: a Chinese character takes two.
    static int textWidth(const QString& text);

private:
    int m_sheetRows;
};
