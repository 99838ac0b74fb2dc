/*
 * Builds a binary spreadsheet in memory and writes it out. The cell setters check coordinates,
 * intern texts into one workbook-wide string list and store cells per sheet in row and column maps
 * sorted by key. Nothing is encoded until toBytes. It calls workbookStream to lay out the globals,
 * the shared strings and each sheet's cell records, then compoundFile to wrap that one stream in
 * 512-byte sectors with an allocation table and a directory. The string list, its lookup hash and
 * the reference count are shared by all sheets, so a text cell stores only an index into that
 * list.
 */
#include "printing/XlsWriter.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

// Markers written into allocation-table entries and directory links in place of a sector or entry
// number.
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 DifatSector = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int SectorSize = 512;
// Largest data part of one record; the shared string table is split into continuation records at
// this size so each record's 16-bit length fits.
constexpr int MaxRecordData = 8224;
constexpr quint16 CellFormat = 15; // the default cell XF

// Every multi-byte value, in both the records and the container, is written little-endian whatever
// the host byte order.
void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Copies the IEEE bit pattern into an integer first so it can be byte-swapped like any other
// 64-bit value.
void putDouble(QByteArray& out, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    out.append(bytes, 8);
}

// Writes bare UTF-16 code units with no length or terminator; each caller writes the length,
// counted in code units, itself.
void putUtf16(QByteArray& out, const QString& text)
{
    for (QChar c : text)
        put16(out, c.unicode());
}

// Frames data as type, 16-bit length, then data; callers keep data within MaxRecordData so the
// length field holds the true size.
void record(QByteArray& out, quint16 type, const QByteArray& data)
{
    put16(out, type);
    put16(out, quint16(data.size()));
    out.append(data);
}

QByteArray bof(quint16 kind)
{
    QByteArray d;
    put16(d, 0x0600);
    put16(d, kind);
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 0x00000006);
    return d;
}

// The name's length is stored in a single byte and counts QString code units, not bytes.
QByteArray font(const QString& name, quint16 weight)
{
    QByteArray d;
    put16(d, 220); // 11 pt in twips/20
    put16(d, 0);
    put16(d, 0x7FFF);
    put16(d, weight);
    put16(d, 0);
    d.append(char(0));
    d.append(char(0));
    d.append(char(134)); // GB2312 character set
    d.append(char(0));
    d.append(char(name.size()));
    d.append(char(1)); // UTF-16 characters
    putUtf16(d, name);
    return d;
}

// Both kinds use font 0 and the General format; style XFs and the one cell XF differ only in the
// parent/flags word and one attribute byte.
QByteArray xf(bool style)
{
    QByteArray d;
    put16(d, 0);                        // font
    put16(d, 0);                        // number format: General
    put16(d, style ? 0xFFF5 : 0x0001);  // locked; style XFs have no parent
    d.append(char(0x20));               // bottom aligned
    d.append(char(0));
    d.append(char(0));
    d.append(char(style ? 0xF4 : 0x00));
    put32(d, 0);
    put32(d, 0);
    put16(d, 0x20C0);
    return d;
}

// An RK value holds a 30-bit integer exactly.
bool fitsRk(double value)
{
    // Examples: 3.0 and -536870912 pass, while 536870912 and 2.5 fail. NaN fails the equality test
    // and infinities fail the range test.
    return value == std::trunc(value) && value >= -(1 << 29) && value < (1 << 29);
}

} // namespace

// Text with surrounding whitespace, or empty text, is 0. Up to 15 integer digits with no leading
// zero give 1: "-42" and "-0" give 1, while "007" and a 16-digit code give 0. A point followed by
// 1 to 15 digits gives 2, with the integer part optional: "3.50" and ".5" give 2, and "5." gives
// 0.
int xlsCellKind(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?(0|[1-9][0-9]{0,14})$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(0|[1-9][0-9]{0,14})?\\.[0-9]{1,15}$"));
    const QString trimmed = text.trimmed();
    if (trimmed != text || trimmed.isEmpty())
        return 0;
    if (whole.match(trimmed).hasMatch())
        return 1;
    if (decimal.match(trimmed).hasMatch() && trimmed != QLatin1String(".") && !trimmed.endsWith(QLatin1Char('.')))
        return 2;
    return 0;
}

int XlsWriter::addSheet(const QString& name)
{
    Sheet sheet;
    // sheet names are at most 31 characters and cannot hold : \ / ? * [ ]
    QString clean = name;
    clean.replace(QRegularExpression(QStringLiteral("[:\\\\/?*\\[\\]]")), QStringLiteral("_"));
    // Example: "Q1/Q2" becomes "Q1_Q2", and a name that ends up empty gives "Sheet3" when two
    // sheets already exist.
    sheet.name = clean.left(31).isEmpty() ? QStringLiteral("Sheet%1").arg(m_sheets.size() + 1) : clean.left(31);
    m_sheets.append(sheet);
    // The new sheet becomes current, so later setters write to it; no setter can return to an
    // earlier sheet.
    m_current = int(m_sheets.size()) - 1;
    return m_current;
}

// Shared tail of all setters. An out-of-range cell is refused before any sheet is created, and
// writing the same cell twice replaces the earlier value.
bool XlsWriter::place(int row, int column, const Cell& cell)
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        return false;
    if (m_current < 0)
        addSheet(QStringLiteral("Sheet1"));
    m_sheets[m_current].rows[row][column] = cell;
    return true;
}

bool XlsWriter::setText(int row, int column, const QString& text)
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        return false;
    // Texts are cut to MaxTextLength code units before interning, so two inputs that differ only
    // past that length share one entry.
    const QString value = text.left(MaxTextLength);
    // Equal texts share one index, so the table holds each distinct text once, while
    // m_stringReferences counts every accepted call.
    auto found = m_stringIndex.constFind(value);
    int index;
    if (found == m_stringIndex.constEnd()) {
        // A new text takes the next index, which is its position in m_strings.
        index = int(m_strings.size());
        m_strings << value;
        m_stringIndex.insert(value, index);
    } else {
        index = *found;
    }
    ++m_stringReferences;
    Cell cell;
    cell.kind = Cell::Kind::Text;
    cell.stringIndex = index;
    return place(row, column, cell);
}

bool XlsWriter::setNumber(int row, int column, double value)
{
    Cell cell;
    cell.kind = Cell::Kind::Number;
    cell.number = value;
    return place(row, column, cell);
}

// Stored as a double; workbookStream later picks the compact integer record for values within
// fitsRk's range.
bool XlsWriter::setInteger(int row, int column, qint64 value)
{
    return setNumber(row, column, double(value));
}

bool XlsWriter::setCellText(int row, int column, const QString& text)
{
    // Kinds 1 and 2 are parsed back into numbers, and everything else stays text. Kind 1 has at
    // most 15 digits, so toLongLong cannot overflow.
    switch (xlsCellKind(text)) {
    case 1:
        return setInteger(row, column, text.toLongLong());
    case 2:
        return setNumber(row, column, text.toDouble());
    default:
        return setText(row, column, text);
    }
}

// The stream starts with the globals, built with a zero placeholder for each sheet's stream
// offset, followed by each sheet's section in order. Each placeholder is patched once that sheet's
// start is known, which works because the stream begins as an exact copy of globals.
QByteArray XlsWriter::workbookStream() const
{
    QList<Sheet> sheets = m_sheets;
    // A writer with no sheets still produces one empty sheet named Sheet1; m_sheets itself is left
    // unchanged.
    if (sheets.isEmpty())
        sheets.append(Sheet{QStringLiteral("Sheet1"), {}});

    // globals, with the sheet offsets filled in once the sheets' places are known
    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    {
        QByteArray d;
        put16(d, 1200); // text is UTF-16
        record(globals, 0x0042, d);
    }
    {
        QByteArray d;
        put16(d, 0);
        put16(d, 0);
        put16(d, 0x3A5C);
        put16(d, 0x23BE);
        put16(d, 0x0038);
        put16(d, 0);
        put16(d, 0);
        put16(d, 1);
        put16(d, 0x0258);
        record(globals, 0x003D, d);
    }
    for (int i = 0; i < 5; ++i) // index 4 is never referenced; readers expect at least four fonts before it
        record(globals, 0x0031, font(QStringLiteral("宋体"), 400));
    // The 15 style XFs take indices 0 to 14, and the cell XF written next takes index 15, the one
    // CellFormat refers to.
    for (int i = 0; i < 15; ++i)
        record(globals, 0x00E0, xf(true));
    record(globals, 0x00E0, xf(false));
    {
        QByteArray d;
        put16(d, 0x8000);
        d.append(char(0));
        d.append(char(0xFF));
        record(globals, 0x0293, d);
    }
    QList<int> sheetOffsetPositions;
    for (const Sheet& sheet : sheets) {
        QByteArray d;
        // The offset field sits right after the 4-byte record header (type and length), so its
        // position is the current size plus 4. The zero written below is overwritten when the
        // sheet's section begins.
        sheetOffsetPositions << int(globals.size()) + 4;
        put32(d, 0);
        d.append(char(0));
        d.append(char(0));
        d.append(char(sheet.name.size()));
        d.append(char(1));
        putUtf16(d, sheet.name);
        record(globals, 0x0085, d);
    }

    // shared strings: SST, continued in CONTINUE records; a string's characters may be split between records,
    // each continuation starting with its own option byte
    struct Bucket { quint32 streamOffset; quint16 recordOffset; };
    // Every eighth string gets a bucket. It records where the string starts both as an offset in
    // the whole stream and as an offset inside its record, counting the 4-byte header.
    QList<Bucket> buckets;
    {
        QList<QByteArray> records;
        QByteArray current;
        // The table header holds the number of text-cell references, then the number of distinct
        // strings.
        put32(current, quint32(m_stringReferences));
        put32(current, quint32(m_strings.size()));
        // Valid only because the table records are appended to globals directly after the sheet
        // records, with nothing in between. Each flushed record advances it by its data size plus
        // 4 header bytes.
        int recordStart = int(globals.size()); // stream offset of the record being built
        for (int i = 0; i < m_strings.size(); ++i) {
            const QString& text = m_strings[i];
            // The 3-byte head (length and option byte) plus the first character, if any, must fit
            // in the current record; otherwise a new record starts. Example: at 8220 bytes, 8220 +
            // 3 + 2 > 8224 flushes the record.
            if (current.size() + 3 + (text.isEmpty() ? 0 : 2) > MaxRecordData) { // the string's head stays whole
                records << current;
                recordStart += 4 + int(current.size());
                current.clear();
            }
            if (i % 8 == 0)
                buckets << Bucket{quint32(recordStart + 4 + current.size()), quint16(4 + current.size())};
            put16(current, quint16(text.size()));
            current.append(char(1));
            int written = 0;
            while (written < text.size()) {
                // room counts the whole UTF-16 units left in the record. Example: with 4000 bytes
                // used after a 5000-character string's head, 2112 characters fill the record to
                // exactly 8224 bytes. A continuation record then opens with its own option byte
                // and holds the remaining 2888.
                const int room = (MaxRecordData - int(current.size())) / 2;
                // Zero when the record is full or one byte short of full, so a UTF-16 unit never
                // straddles two records.
                if (room <= 0) {
                    records << current;
                    recordStart += 4 + int(current.size());
                    current.clear();
                    current.append(char(1));
                    continue;
                }
                const int count = qMin(room, int(text.size()) - written);
                putUtf16(current, text.mid(written, count));
                written += count;
            }
        }
        // The last record is always written, even when it holds only the 8-byte header for an
        // empty string list.
        records << current;
        for (int i = 0; i < records.size(); ++i)
            record(globals, i == 0 ? 0x00FC : 0x003C, records[i]);
        QByteArray d;
        // Strings per bucket, matching the i % 8 test above.
        put16(d, 8);
        for (const Bucket& bucket : std::as_const(buckets)) {
            put32(d, bucket.streamOffset);
            put16(d, bucket.recordOffset);
            put16(d, 0);
        }
        record(globals, 0x00FF, d);
    }
    // An empty record closes the globals section.
    record(globals, 0x000A, {});

    QByteArray stream = globals;
    for (int s = 0; s < sheets.size(); ++s) {
        const Sheet& sheet = sheets[s];
        // Points this sheet's placeholder at where its section starts; the position is the same in
        // stream as in globals because stream begins as a copy of it.
        qToLittleEndian(quint32(stream.size()), stream.data() + sheetOffsetPositions[s]);
        record(stream, 0x0809, bof(0x0010));
        // MaxColumns and -1 are start values that survive only when the sheet has no cell.
        int lastRow = -1;
        int firstColumn = MaxColumns;
        int lastColumn = -1;
        for (auto row = sheet.rows.constBegin(); row != sheet.rows.constEnd(); ++row) {
            if (row->isEmpty())
                continue;
            lastRow = row.key();
            firstColumn = qMin(firstColumn, row->firstKey());
            lastColumn = qMax(lastColumn, row->lastKey());
        }
        {
            QByteArray d;
            // Rows and columns are written as first and one-past-last. Example: cells at (2,3) and
            // (5,1) give rows 2 to 6 and columns 1 to 4, and an empty sheet gives all zeros.
            const int firstRow = sheet.rows.isEmpty() ? 0 : sheet.rows.firstKey();
            put32(d, lastRow < 0 ? 0 : quint32(firstRow));
            put32(d, quint32(lastRow + 1));
            put16(d, lastColumn < 0 ? 0 : quint16(firstColumn));
            put16(d, quint16(lastColumn + 1));
            put16(d, 0);
            record(stream, 0x0200, d);
        }
        {
            QByteArray d;
            put16(d, s == 0 ? 0x06B6 : 0x00B6); // the first sheet is the selected one
            put16(d, 0);
            put16(d, 0);
            put32(d, 64);
            put16(d, 0);
            put16(d, 0);
            put32(d, 0);
            record(stream, 0x023E, d);
        }
        // QMap iteration writes the cells in ascending row order, and within a row in ascending
        // column order.
        for (auto row = sheet.rows.constBegin(); row != sheet.rows.constEnd(); ++row) {
            for (auto cell = row->constBegin(); cell != row->constEnd(); ++cell) {
                QByteArray d;
                put16(d, quint16(row.key()));
                put16(d, quint16(cell.key()));
                put16(d, CellFormat);
                // Each cell takes one of three records: a string index for text, a 4-byte RK for
                // whole numbers fitsRk accepts, or a full 8-byte double otherwise.
                if (cell->kind == Cell::Kind::Text) {
                    put32(d, quint32(cell->stringIndex));
                    record(stream, 0x00FD, d);
                } else if (fitsRk(cell->number)) {
                    // The integer is shifted up two bits with the low bits set to 2. Example: 5
                    // becomes 22, and -1 becomes 0xFFFFFFFE.
                    put32(d, (quint32(qint32(cell->number)) << 2) | 0x2);
                    record(stream, 0x027E, d);
                } else {
                    putDouble(d, cell->number);
                    record(stream, 0x0203, d);
                }
            }
        }
        record(stream, 0x000A, {});
    }
    return stream;
}

// The result is laid out in this order: the 512-byte header, the stream's sectors starting at
// sector 0, one directory sector, the FAT sectors, then any DIFAT sectors.
QByteArray compoundFile(const QByteArray& workbook)
{
    QByteArray stream = workbook;
    // a stream under 4096 bytes would belong in the mini stream; padding keeps it in ordinary sectors
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    // Example: a padded 4096-byte stream takes 8 sectors, and 5000 bytes would take 10.
    const quint32 streamSectors = quint32((stream.size() + SectorSize - 1) / SectorSize);
    const quint32 entriesPerSector = SectorSize / 4;
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    // Each FAT sector lists 128 sectors, including the directory, the FAT sectors and the DIFAT
    // sectors themselves. More FAT sectors can need more DIFAT sectors, so the count is raised
    // until it covers itself. Example: 200 stream sectors give a total of 202 and need 2 FAT
    // sectors; with 2 the total is 203, still needing 2, so the loop stops.
    for (;;) {
        difatSectors = fatSectors > 109 ? (fatSectors - 109 + 126) / 127 : 0;
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 needed = (total + entriesPerSector - 1) / entriesPerSector;
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    // Sector numbers count from the first sector after the header, so the stream occupies sectors
    // 0 to streamSectors - 1.
    const quint32 directorySector = streamSectors;
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + fatSectors;
    const quint32 totalSectors = firstDifat + difatSectors;

    QByteArray out;
    // One sector more for the header, which comes to exactly 512 bytes.
    out.reserve(int(SectorSize * (totalSectors + 1)));
    // header
    out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(QByteArray(16, '\0'));
    put16(out, 0x003E);
    put16(out, 0x0003);
    put16(out, 0xFFFE);
    put16(out, 9);
    put16(out, 6);
    out.append(QByteArray(6, '\0'));
    put32(out, 0); // directory sectors (always 0 with 512-byte sectors)
    put32(out, fatSectors);
    put32(out, directorySector);
    put32(out, 0);
    put32(out, 4096);
    put32(out, EndOfChain);
    put32(out, 0);
    put32(out, difatSectors ? firstDifat : EndOfChain);
    put32(out, difatSectors);
    // The header holds the first 109 FAT sector numbers; unused slots are FreeSector.
    for (quint32 i = 0; i < 109; ++i)
        put32(out, i < fatSectors ? firstFat + i : FreeSector);

    // the stream
    out.append(stream);
    // Pads the last stream sector so the directory starts on a sector boundary.
    out.append(QByteArray(int(streamSectors * SectorSize - stream.size()), '\0'));

    // directory: root entry, the workbook stream, two unused entries
    auto entry = [&out](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        putUtf16(e, name);
        e.append(QByteArray(64 - e.size(), '\0'));
        // Example: "Workbook" has 8 characters, so its length counts the terminating null as (8 +
        // 1) * 2 = 18; unused entries store 0.
        put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(name.isEmpty() ? 0 : 1)); // black
        put32(e, NoStream);
        put32(e, NoStream);
        put32(e, child);
        e.append(QByteArray(16 + 4 + 8 + 8, '\0'));
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        out.append(e);
    };
    // The root's child 1 is the Workbook entry, the second one written. There is no mini stream,
    // so the root's start is EndOfChain and its size 0.
    entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    // The recorded size includes any zero padding added above.
    entry(QStringLiteral("Workbook"), 2, NoStream, 0, quint32(stream.size()));
    entry(QString(), 0, NoStream, 0, 0);
    entry(QString(), 0, NoStream, 0, 0);

    // allocation table
    QByteArray fat;
    // The stream is one chain of consecutive sectors: entry i points to i + 1, and the last entry
    // ends the chain.
    for (quint32 i = 0; i < streamSectors; ++i)
        put32(fat, i + 1 < streamSectors ? i + 1 : EndOfChain);
    put32(fat, EndOfChain); // directory
    for (quint32 i = 0; i < fatSectors; ++i)
        put32(fat, FatSector);
    for (quint32 i = 0; i < difatSectors; ++i)
        put32(fat, DifatSector);
    // The rest of the last FAT sector is marked free.
    while (quint32(fat.size()) < fatSectors * SectorSize)
        put32(fat, FreeSector);
    out.append(fat);

    // the FAT sectors beyond the header's 109
    for (quint32 d = 0; d < difatSectors; ++d) {
        QByteArray sector;
        for (quint32 i = 0; i < 127; ++i) {
            // Example: entry i of the first DIFAT sector names FAT sector 109 + i.
            const quint32 index = 109 + d * 127 + i;
            put32(sector, index < fatSectors ? firstFat + index : FreeSector);
        }
        put32(sector, d + 1 < difatSectors ? firstDifat + d + 1 : EndOfChain);
        out.append(sector);
    }
    return out;
}

QByteArray XlsWriter::toBytes() const
{
    // Rebuilds the whole file on each call; nothing is cached between calls.
    return compoundFile(workbookStream());
}

bool XlsWriter::save(const QString& path, QString* error) const
{
    // QSaveFile writes to a temporary file and commit replaces path with it, so a failed open or
    // commit leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(toBytes());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
