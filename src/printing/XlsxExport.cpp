/*
 * Writes a report dataset to an .xlsx file through libxlsxwriter in two passes. The first pass
 * over the rows finds each column's shown decimal count and each title's width. The writing pass
 * then creates one number format per numeric column and writes the records sheet by sheet, each
 * sheet repeating the bold heading row. The workbook goes to a temporary file in the target's
 * directory and is renamed over the target only after closing it succeeded. The Workbook wrapper
 * closes the library workbook on every exit path.
 */
#include "printing/XlsxExport.h"

#include "printing/ReportData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace {

// Only numeric variant types count, and only while finite; NaN or infinity falls through to the
// text branch and is written as its display text.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

QString fail(lxw_error code)
{
    return QString::fromUtf8(lxw_strerror(code));
}

// Closes the workbook once, whichever way the writing ends.
class Workbook
{
public:
    // workbook_new_opt returns null when it cannot set up the workbook, so callers check get()
    // before using it.
    explicit Workbook(const QByteArray& path)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // rows go to disk as they are written: a long list costs no memory
        options.use_zip64 = LXW_TRUE;
        m_book = workbook_new_opt(path.constData(), &options);
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    lxw_workbook* get() const { return m_book; }
    // Returns the result of writing the file and clears m_book, so the destructor does not close
    // it a second time. An early return skips close and leaves the destructor to finish the file.
    lxw_error close()
    {
        const lxw_error result = workbook_close(m_book);
        m_book = nullptr;
        return result;
    }

private:
    lxw_workbook* m_book = nullptr;
};

} // namespace

// At least 2 rows, so every sheet holds the heading and one record, and the records-per-sheet
// division in write is never by zero.
XlsxExport::XlsxExport(int sheetRows)
    : m_sheetRows(qBound(2, sheetRows, MaxRows))
{
}

// Counts the digits after the point in the shown text, capped at MaxDecimals. Example: a shown
// "12.50" gives 2 and "3.14159265" gives 6, while "1500" and "1e+20" give 0.
int XlsxExport::shownDecimals(const QVariant& value)
{
    if (!isNumber(value))
        return -1;
    const QString shown = ReportDataset::displayText(value);
    const qsizetype point = shown.indexOf(QLatin1Char('.'));
    if (point < 0 || shown.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return 0;
    return int(qMin<qsizetype>(shown.size() - point - 1, MaxDecimals));
}

// Example: "库存ab" is 2 + 2 + 1 + 1 = 6.
int XlsxExport::textWidth(const QString& text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

bool XlsxExport::write(const ReportDataset& dataset, const QString& path, QString* error) const
{
    const int columns = int(dataset.fields.size());
    if (columns > MaxColumns) {
        if (error)
            *error = QStringLiteral("字段数超过表格文件的上限（%1 列）。").arg(MaxColumns);
        return false;
    }

    // per column: the decimals the list shows (the most any of its numbers shows) and a width for its title
    QList<int> decimals(columns, -1);
    QList<double> widths(columns, 0);
    // Title width plus 2 characters of margin, kept between 8 and 60: a two-character Chinese
    // title gives 6, which is raised to 8.
    for (int c = 0; c < columns; ++c)
        widths[c] = qBound(8, textWidth(dataset.fields[c]) + 2, 60);
    // A column keeps -1 only when no row holds a number there, and it then gets no number format.
    // Example: a column showing 1.5 and 2.25 gets 2 decimals.
    for (const QVariantList& row : dataset.rows)
        for (int c = 0; c < columns; ++c)
            decimals[c] = qMax(decimals[c], shownDecimals(row.value(c)));

    // written beside the target and moved over it once complete
    const QFileInfo target(path);
    // Placing the temporary file in the target's directory keeps the final rename within one
    // directory. Opening creates the file under a unique name, and closing it leaves that path for
    // the library to write by name.
    QTemporaryFile partial(target.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX").arg(target.fileName())));
    if (!partial.open()) {
        if (error)
            *error = QStringLiteral("不能写入文件 %1：%2").arg(QDir::toNativeSeparators(path), partial.errorString());
        return false;
    }
    partial.close();

    {
        // Scoped so the workbook is closed and the partial file complete before the rename below.
        // On an early return the destructor closes it, and partial's auto-removal then deletes it.
        Workbook book(QFile::encodeName(partial.fileName()));
        if (!book.get()) {
            if (error)
                *error = QStringLiteral("不能建立表格文件 %1").arg(QDir::toNativeSeparators(path));
            return false;
        }
        lxw_format* heading = workbook_add_format(book.get());
        format_set_bold(heading);
        QList<lxw_format*> numberFormats(columns, nullptr);
        for (int c = 0; c < columns; ++c) {
            if (decimals[c] < 0)
                continue;
            // a whole-number column too gets a format: long numbers then show every digit
            const QByteArray pattern = decimals[c] == 0 ? QByteArray("0") : "0." + QByteArray(decimals[c], '0');
            numberFormats[c] = workbook_add_format(book.get());
            format_set_num_format(numberFormats[c], pattern.constData());
        }
        QList<QByteArray> titles;
        for (const QString& field : dataset.fields)
            titles << field.left(MaxTextLength).toUtf8();

        // Example: with 3 rows per sheet, 2 records fit on each sheet, so 5 records need 3 sheets
        // and the third holds only record 5. An empty dataset still gets one sheet with the
        // heading.
        const qsizetype recordsPerSheet = m_sheetRows - 1;
        const qsizetype sheets = qMax<qsizetype>(1, (dataset.rows.size() + recordsPerSheet - 1) / recordsPerSheet);
        for (qsizetype sheet = 0; sheet < sheets; ++sheet) {
            const QByteArray name = QStringLiteral("Sheet%1").arg(sheet + 1).toUtf8();
            lxw_worksheet* worksheet = workbook_add_worksheet(book.get(), name.constData());
            if (!worksheet) {
                if (error)
                    *error = QStringLiteral("不能建立工作表 %1").arg(QString::fromUtf8(name));
                return false;
            }
            // Freezes everything above row 1, keeping the heading in view.
            worksheet_freeze_panes(worksheet, 1, 0);
            for (int c = 0; c < columns; ++c)
                worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
            for (int c = 0; c < columns; ++c)
                worksheet_write_string(worksheet, 0, lxw_col_t(c), titles[c].constData(), heading);
            const qsizetype first = sheet * recordsPerSheet;
            const qsizetype last = qMin(dataset.rows.size(), first + recordsPerSheet);
            // Rows are written in ascending order, one sheet at a time, as constant_memory mode
            // needs, since a row is flushed once a later one starts.
            for (qsizetype r = first; r < last; ++r) {
                const QVariantList& row = dataset.rows[r];
                // Sheet row 0 is the heading, so the sheet's first record lands on row 1.
                const auto sheetRow = lxw_row_t(r - first + 1);
                for (int c = 0; c < columns; ++c) {
                    // value gives a default QVariant for a column past the end of a short row.
                    const QVariant value = row.value(c);
                    lxw_error result = LXW_NO_ERROR;
                    if (isNumber(value)) {
                        result = worksheet_write_number(worksheet, sheetRow, lxw_col_t(c), value.toDouble(),
                                                        numberFormats[c]);
                    } else {
                        const QString text = ReportDataset::displayText(value);
                        // An empty text leaves the cell blank instead of writing an empty string.
                        if (text.isEmpty())
                            continue;
                        // Text beyond MaxTextLength code units is cut before the UTF-8 conversion.
                        result = worksheet_write_string(worksheet, sheetRow, lxw_col_t(c),
                                                        text.left(MaxTextLength).toUtf8().constData(), nullptr);
                    }
                    if (result != LXW_NO_ERROR) {
                        if (error)
                            *error = fail(result);
                        return false;
                    }
                }
            }
        }
        // The library assembles the file on close, so this error is reported with the target path.
        const lxw_error closed = book.close();
        if (closed != LXW_NO_ERROR) {
            if (error)
                *error = QStringLiteral("不能写入文件 %1：%2").arg(QDir::toNativeSeparators(path), fail(closed));
            return false;
        }
    }

    // a rename over the old file: it is replaced whole or not at all
    if (std::rename(QFile::encodeName(partial.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = QStringLiteral("不能写入文件 %1：%2").arg(QDir::toNativeSeparators(path),
                                                               QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // After the rename the temporary name no longer exists, so auto-removal is turned off. On any
    // failure above it stays on and the partial file is deleted.
    partial.setAutoRemove(false);
    return true;
}
