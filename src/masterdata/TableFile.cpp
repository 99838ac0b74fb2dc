/*
 * Reads an import table from a .csv or .xlsx file into a header row and data rows of equal width.
 * A CSV file is decoded as UTF-8, or else as GB18030, and split on commas or tabs with quoting. An
 * .xlsx file is opened with minizip; its shared strings, date styles and first sheet are read, and
 * each cell's text is rebuilt as an operator would see it. Both paths end in take(), which trims
 * cells, drops blank data rows, records the line number of each kept row and pads everything to
 * the widest row.
 */
#include "masterdata/TableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <minizip/unzip.h>

namespace {

// One .xlsx file opened as the zip container it is.
class ZipFile
{
public:
    // A file that is not a zip leaves m_zip null, and readXlsx checks isOpen() before any read.
    explicit ZipFile(const QString& path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~ZipFile()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    // Copying is disabled because the destructor closes the handle.
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;
    bool isOpen() const { return m_zip != nullptr; }

    // The bytes of one member; nothing when it is missing or unreadable.
    bool read(const QString& name, QByteArray* out)
    {
        out->clear();
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 0) != UNZ_OK)
            return false;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        char buffer[65536];
        int count = 0;
        while ((count = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0)
            out->append(buffer, count);
        const bool crcOk = unzCloseCurrentFile(m_zip) == UNZ_OK;
        // The loop ends at 0 at the end of the data and below 0 on a read error, so count == 0
        // tells the two apart; the close reports a CRC mismatch.
        return count == 0 && crcOk;
    }

private:
    unzFile m_zip;
};

// The text of an element holding text runs (<t>, or <r><t> of a rich text), read up to its end tag.
QString runsText(QXmlStreamReader& xml)
{
    QString text;
    // The element's name is kept so that reading stops at this element's own end tag.
    const QString element = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        // IncludeChildElements collects a <t>'s text even when the <t> holds child elements.
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isStartElement() && (xml.name() == QLatin1String("rPh") || xml.name() == QLatin1String("phoneticPr")))
            xml.skipCurrentElement(); // reading aids, not part of the text
        else if (xml.isEndElement() && xml.name() == element)
            break;
    }
    return text;
}

QStringList sharedStrings(const QByteArray& bytes)
{
    QStringList strings;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        // Strings are collected in file order, so a cell's s index points to its position in this
        // list.
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << runsText(xml);
    }
    return strings;
}

// A number cell's text as an operator typed it: whole numbers without a decimal point or exponent.
QString numberText(const QString& stored)
{
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok)
        return stored;
    // Whole values below 1e15 print as integers; for example, "12.0" gives "12" and "1E+3" gives
    // "1000". Other values keep up to 15 significant digits, so 0.30000000000000004 prints as
    // "0.3".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// Whether a number format code shows a date or a time: a day, month, year, hour or second part outside quoted
// text and [colour]/[locale] brackets.
bool isDateFormatCode(const QString& code)
{
    bool quoted = false;
    bool bracketed = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // Quoted text, an escaped character and bracketed parts never count. For example, "0.00"
        // gives false, yyyy-mm-dd gives true at the first y, and [Red]0 gives false because its d
        // lies inside brackets.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\'))
            ++i; // the next character is shown as it is
        else if (c == QLatin1Char('['))
            bracketed = true;
        else if (c == QLatin1Char(']'))
            bracketed = false;
        else if (!bracketed && QStringLiteral("ymdhsYMDHS").contains(c))
            return true;
    }
    return false;
}

// For every cell style of the workbook (its place in cellXfs), whether it shows a number as a date or time: the
// built-in date formats and custom formats with date parts.
QList<bool> dateStyles(const QByteArray& bytes)
{
    // The set starts with the built-in date ids; custom numFmt ids with date parts are added as
    // they are read.
    QSet<int> dateFormats{14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47};
    QList<bool> styles;
    QXmlStreamReader xml(bytes);
    bool cellStyles = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // Only <xf> elements inside <cellXfs> count, and <numFmts> comes before <cellXfs> in the
        // styles part, so custom ids are known when each style is judged; the list index is the
        // style number that a cell's s attribute names.
        if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            cellStyles = false;
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("numFmt")
            && isDateFormatCode(attributes.value(QLatin1String("formatCode")).toString()))
            dateFormats.insert(attributes.value(QLatin1String("numFmtId")).toInt());
        else if (xml.name() == QLatin1String("cellXfs"))
            cellStyles = true;
        else if (cellStyles && xml.name() == QLatin1String("xf"))
            styles << dateFormats.contains(attributes.value(QLatin1String("numFmtId")).toInt());
    }
    return styles;
}

// A date cell's text: the serial number of days since 1899-12-30 as "yyyy-MM-dd", with the time where it has one
// (a time alone as "HH:mm:ss").
QString dateText(const QString& stored)
{
    bool ok = false;
    const double serial = stored.toDouble(&ok);
    if (!ok || serial < 0 || serial > 2958465) // beyond 9999-12-31: not a date after all
        return numberText(stored);
    // The whole part counts days and the fraction the time of day, rounded to seconds. For
    // example, 45000.5 gives that day at 12:00:00, and 0.25 prints as 06:00:00.
    const double days = std::floor(serial);
    const qint64 seconds = qRound64((serial - days) * 86400);
    const QDateTime time = QDateTime(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0)).addSecs(seconds);
    if (seconds == 0)
        return time.date().toString(QStringLiteral("yyyy-MM-dd"));
    return time.toString(days == 0 ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The path inside the container of the workbook's first sheet.
QString firstSheetPath(ZipFile& zip)
{
    QByteArray workbook;
    QByteArray relations;
    // When either part is missing, the usual first-sheet path is assumed.
    if (!zip.read(QStringLiteral("xl/workbook.xml"), &workbook)
        || !zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &relations))
        return QStringLiteral("xl/worksheets/sheet1.xml");
    QString relation;
    QXmlStreamReader book(workbook);
    // The loop stops after the first <sheet> in workbook order that carries an id.
    while (!book.atEnd() && relation.isEmpty()) {
        book.readNext();
        if (book.isStartElement() && book.name() == QLatin1String("sheet")) {
            for (const QXmlStreamAttribute& attribute : book.attributes())
                if (attribute.name() == QLatin1String("id")) // r:id, whatever the prefix
                    relation = attribute.value().toString();
        }
    }
    QXmlStreamReader rels(relations);
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")
            && rels.attributes().value(QLatin1String("Id")) == relation) {
            const QString target = rels.attributes().value(QLatin1String("Target")).toString();
            // Targets are relative to xl/ unless they start with '/'. For example,
            // worksheets/sheet2.xml becomes xl/worksheets/sheet2.xml, and /xl/a.xml becomes
            // xl/a.xml.
            return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    // An id with no matching relationship falls back to the same default.
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

} // namespace

QString decodeCsvText(const QByteArray& bytes, QString* encoding)
{
    QByteArray body = bytes;
    // A UTF-8 byte order mark is removed so it does not end up in the first header cell.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // Decoding the whole body at once flags any invalid sequence, which sends the file to GB18030;
    // pure ASCII passes as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError()) {
        if (encoding)
            *encoding = QStringLiteral("UTF-8");
        return text;
    }
    QStringDecoder gbk("GB18030"); // GBK's superset: reads every GBK file
    if (encoding)
        *encoding = QStringLiteral("GBK");
    // The GB18030 path decodes the original bytes and reports the encoding as GBK.
    return gbk.decode(bytes);
}

QList<QStringList> parseCsv(const QString& text)
{
    // The separator is chosen from the first line only: a tab when that line has tabs and no
    // commas, otherwise a comma.
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    const QStringView firstLine = QStringView(text).left(firstBreak < 0 ? text.size() : firstBreak);
    const QChar separator = firstLine.contains(QLatin1Char('\t')) && !firstLine.contains(QLatin1Char(','))
                                ? QLatin1Char('\t')
                                : QLatin1Char(',');
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, a doubled quote is one literal quote, and separators and line
                // breaks belong to the field.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && !fieldStarted) {
            // A quote opens quoting only at the start of a field; text after the closing quote is
            // appended, so "ab"c reads as abc, and a quote after other text is an ordinary
            // character.
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CRLF counts as one break, and a lone CR or LF also ends a row; a blank line gives a
            // row with one empty field.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // A last line without a final break is still kept, and text that ends in a break adds no extra
    // empty row.
    if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

int cellColumn(const QString& reference)
{
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        // The leading letters are read as base 26 with A = 1. For example, "C7" gives 3 − 1 = 2
        // and "AA10" gives 27 − 1 = 26; a reference with no letters gives −1.
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        ++letters;
    }
    return letters == 0 ? -1 : column - 1;
}

void TableFile::take(QList<QStringList> table)
{
    header.clear();
    rows.clear();
    lineNumbers.clear();
    for (qsizetype r = 0; r < table.size(); ++r) {
        QStringList& cells = table[r];
        for (QString& cell : cells)
            cell = cell.trimmed();
        const bool blank = std::all_of(cells.cbegin(), cells.cend(), [](const QString& c) { return c.isEmpty(); });
        if (r == 0) {
            header = cells;
            continue;
        }
        if (blank)
            continue;
        rows << cells;
        lineNumbers << int(r + 1);
    }
    // Header and rows are padded with empty cells to the widest row, so every row has one cell for
    // each header column.
    qsizetype width = header.size();
    for (const QStringList& cells : std::as_const(rows))
        width = qMax(width, cells.size());
    while (header.size() < width)
        header << QString();
    for (QStringList& cells : rows)
        while (cells.size() < width)
            cells << QString();
}

bool TableFile::read(const QString& path, QString* error)
{
    // The format is chosen by the suffix alone, in any letter case.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return readXlsx(path, error);
    if (suffix != QLatin1String("csv")) {
        if (error)
            *error = QStringLiteral("只能导入 .xlsx 或 .csv 文件。");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("不能打开文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return readCsv(file.readAll(), error);
}

bool TableFile::readCsv(const QByteArray& bytes, QString* error)
{
    // The header is empty only when the text has no rows at all; a blank first line still gives a
    // one-cell header.
    take(parseCsv(decodeCsvText(bytes, &encoding)));
    if (header.isEmpty()) {
        if (error)
            *error = QStringLiteral("文件是空的，没有标题行。");
        return false;
    }
    return true;
}

bool TableFile::readXlsx(const QString& path, QString* error)
{
    // An .xlsx file has no text encoding, so the member is cleared.
    encoding.clear();
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    ZipFile zip(path);
    if (!zip.isOpen())
        return fail(QStringLiteral("不能读取文件 %1：它不是 .xlsx 表格文件。").arg(QDir::toNativeSeparators(path)));
    QByteArray bytes;
    QStringList strings;
    // Shared strings and styles are optional: without them, string cells read empty and no cell is
    // shown as a date.
    if (zip.read(QStringLiteral("xl/sharedStrings.xml"), &bytes))
        strings = sharedStrings(bytes);
    QList<bool> dates;
    if (zip.read(QStringLiteral("xl/styles.xml"), &bytes))
        dates = dateStyles(bytes);
    const QString sheetPath = firstSheetPath(zip);
    if (!zip.read(sheetPath, &bytes))
        return fail(QStringLiteral("不能读取文件 %1：找不到它的工作表。").arg(QDir::toNativeSeparators(path)));

    QList<QStringList> table;
    QXmlStreamReader xml(bytes);
    int rowIndex = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int number = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // A row's r attribute sets its index directly, so skipped rows stay as empty lists;
            // without a usable r, the row follows the previous one.
            rowIndex = ok && number > 0 ? number - 1 : rowIndex + 1;
            // More than two million rows fails before the table grows further.
            if (rowIndex > 2000000)
                return fail(QStringLiteral("文件的行数太多。"));
            while (table.size() <= rowIndex)
                table.append(QStringList());
        } else if (xml.name() == QLatin1String("c") && rowIndex >= 0) {
            const QXmlStreamAttributes attributes = xml.attributes();
            const QString type = attributes.value(QLatin1String("t")).toString();
            QStringList& row = table[rowIndex];
            // A cell without r goes to the next free column of its row.
            const int column = attributes.hasAttribute(QLatin1String("r"))
                                   ? cellColumn(attributes.value(QLatin1String("r")).toString())
                                   : int(row.size());
            QString value;
            // Inline strings keep their text in <is>; every other type keeps it in <v>, which is
            // read up to the cell's end tag.
            if (type == QLatin1String("inlineStr")) {
                while (!xml.atEnd() && !(xml.isEndElement() && xml.name() == QLatin1String("c"))) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == QLatin1String("is"))
                        value = runsText(xml);
                }
            } else {
                QString stored;
                while (!xml.atEnd() && !(xml.isEndElement() && xml.name() == QLatin1String("c"))) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                        stored = xml.readElementText();
                }
                // s indexes the shared strings; an empty or n type is a number, shown as a date
                // when its style says so; b becomes TRUE or FALSE; e stays empty.
                if (type == QLatin1String("s"))
                    value = strings.value(stored.toInt());
                else if (type.isEmpty() || type == QLatin1String("n"))
                    value = dates.value(attributes.value(QLatin1String("s")).toInt()) ? dateText(stored)
                                                                                        : numberText(stored);
                else if (type == QLatin1String("b"))
                    value = stored == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                else if (type != QLatin1String("e"))
                    value = stored; // a formula's text result
            }
            // The check comes after the value is read, so the reader has already moved past the
            // cell; columns outside A to XFD (0 to 16383) are skipped.
            if (column < 0 || column >= 16384)
                continue;
            while (row.size() <= column)
                row << QString();
            row[column] = value;
        }
    }
    // A malformed sheet fails as a whole rather than returning the rows read so far.
    if (xml.hasError())
        return fail(QStringLiteral("不能读取文件 %1：工作表已损坏（%2）。")
                        .arg(QDir::toNativeSeparators(path), xml.errorString()));
    // A sheet with no rows leaves the header empty, which, as with CSV, is the only empty case
    // rejected.
    take(table);
    if (header.isEmpty())
        return fail(QStringLiteral("文件是空的，没有标题行。"));
    return true;
}
