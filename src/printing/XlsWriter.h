#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// Writes a spreadsheet file in the binary .xls format (BIFF8 records in a compound-file container): text cells
// go through the shared string table, numbers are stored as numbers.
class XlsWriter
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 32767;

    // Adds a sheet and makes it the one the cell setters write to; returns its index.
    int addSheet(const QString& name);
    int sheetCount() const { return int(m_sheets.size()); }

    // Cells outside the format's limits are refused (false). A sheet is added first when there is none.
    bool setText(int row, int column, const QString& text);
    bool setNumber(int row, int column, double value);
    bool setInteger(int row, int column, qint64 value);
    // The display text of a field, stored by what it reads as: a whole number as an integer, a decimal number
    // as a number, anything else as text. Codes with leading zeros and digit strings too long for a number
    // stay text, so no digit is lost.
    bool setCellText(int row, int column, const QString& text);

    // The whole file.
    QByteArray toBytes() const;
    // Writes the file in one step (no half-written file is left behind on failure).
    bool save(const QString& path, QString* error) const;

private:
    struct Cell
    {
        enum class Kind { Text, Number } kind = Kind::Text;
        int stringIndex = 0;
        double number = 0;
    };
    struct Sheet
    {
        QString name;
        QMap<int, QMap<int, Cell>> rows;
    };

    bool place(int row, int column, const Cell& cell);
    QByteArray workbookStream() const;

    QList<Sheet> m_sheets;
    int m_current = -1;
    QStringList m_strings;
    QHash<QString, int> m_stringIndex;
    int m_stringReferences = 0;
};

// How the export classifies a display text: 0 text, 1 whole number, 2 decimal number.
int xlsCellKind(const QString& text);

// A compound file holding the one stream "Workbook".
QByteArray compoundFile(const QByteArray& workbook);
