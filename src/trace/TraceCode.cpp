/*
 * Turns a scanned or typed text into a box's traceability code, or into a message for the operator
 * saying why it cannot be one. read() first cleans the text with cleaned(), then tries the kinds
 * in a fixed order. Exactly 20 digits is a common code. Text that looksLikeGs1 goes to readGs1.
 * Short all-digit product barcodes are refused. Whatever is left must be a maker's
 * letters-and-digits code of 10 to 40 characters. readGs1 splits the element string into a hash
 * from identifier to data, in bracketed or raw form, with addField checking each field; it then
 * requires a valid (01) and a (21).
 */
#include "trace/TraceCode.h"

#include <QHash>
#include <QRegularExpression>

namespace TraceCode {
namespace {

constexpr QChar GroupSeparator(0x1d);
// A maker's own code: letters and digits, as long as the codes seen on boxes are.
constexpr int MakerMinLength = 10;
constexpr int MakerMaxLength = 40;

// True only for a non-empty run of ASCII digits, so full-width digits count only after cleaned()
// has normalized them.
bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool isLetterOrDigit(QChar c)
{
    // ASCII letters and digits only; accented, full-width or Chinese letters fail.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// What a scanner or a keyboard adds around a code: blanks, the symbology identifier some scanners send first
// (]d2 DataMatrix, ]C1 GS1-128, ]Q3 QR, ]e0 DataBar), full-width characters typed with a Chinese input method on.
QString cleaned(const QString& scanned, const Reading& reading)
{
    // NFKC folds full-width letters and digits to ASCII before anything else looks at them;
    // trimming comes before the symbology pattern so that a leading blank cannot hide the prefix
    // from the ^ anchor.
    QString text = scanned.normalized(QString::NormalizationForm_KC).trimmed();
    static const QRegularExpression symbology(QStringLiteral("^\\][A-Za-z][0-9]"));
    text.remove(symbology);
    // The substitute becomes a real group separator before leading separators are stripped below,
    // so a substitute sent at the very start is dropped too; when none is configured this step is
    // skipped.
    if (!reading.gsSubstitute.isEmpty())
        text.replace(reading.gsSubstitute, QString(GroupSeparator));
    // the scan field shows a group separator as its visible symbol
    text.replace(QChar(0x241D), GroupSeparator);
    while (text.startsWith(GroupSeparator)) // a leading FNC1
        text.remove(0, 1);
    return text;
}

// The length of the application identifier starting with these two digits.
int identifierLength(QStringView firstTwo)
{
    // Example: "17" gives 17, outside all ranges, so 2 digits; "31" gives a 4-digit identifier
    // such as 3103; "41" gives 3. readRaw checks that both characters are digits before asking.
    const int n = firstTwo.toInt();
    if ((n >= 23 && n <= 25) || (n >= 40 && n <= 49))
        return 3;
    if ((n >= 31 && n <= 36) || n == 39 || (n >= 70 && n <= 89))
        return 4;
    return 2;
}

// The length of an identifier's data where it is fixed, so that no group separator follows it; 0 when it is not.
int fixedDataLength(const QString& ai)
{
    // Keyed on the first two digits only, so a 3- or 4-digit identifier takes the entry of its
    // first two, e.g. 3103 the 6 of 31.
    static const QHash<QString, int> byFirstTwo{{"00", 18}, {"01", 14}, {"02", 14}, {"03", 14}, {"04", 16},
                                                {"11", 6},  {"12", 6},  {"13", 6},  {"14", 6},  {"15", 6},
                                                {"16", 6},  {"17", 6},  {"18", 6},  {"19", 6},  {"20", 2},
                                                {"31", 6},  {"32", 6},  {"33", 6},  {"34", 6},  {"35", 6},
                                                {"36", 6},  {"41", 13}};
    return byFirstTwo.value(ai.left(2), 0);
}

using Fields = QHash<QString, QString>;

bool addField(Fields* fields, const QString& ai, const QString& data, QString* error)
{
    // A repeated identifier is refused rather than overwritten. The length check comes before the
    // empty check, so an empty fixed-length field reports the length message.
    if (fields->contains(ai)) {
        *error = QStringLiteral("GS1 码中应用标识符 (%1) 出现了两次。").arg(ai);
        return false;
    }
    const int fixed = fixedDataLength(ai);
    if (fixed > 0 && data.size() != fixed) {
        *error = QStringLiteral("GS1 码中 (%1) 的内容应为 %2 位，实际为 %3 位。").arg(ai).arg(fixed).arg(data.size());
        return false;
    }
    if (data.isEmpty()) {
        *error = QStringLiteral("GS1 码中应用标识符 (%1) 后面缺少内容。").arg(ai);
        return false;
    }
    fields->insert(ai, data);
    return true;
}

// "(01)06901234567892(17)270131(10)B123(21)S1": each identifier in parentheses before its data.
bool readBracketed(const QString& text, Fields* fields, QString* error)
{
    // Group 1 is the 2 to 4 digits in parentheses; group 2 is the data up to the next parenthesis
    // or group separator; one optional separator after the data is swallowed. Anchoring at the
    // offset makes any stray character between fields a failure instead of something skipped.
    static const QRegularExpression field(QStringLiteral("\\((\\d{2,4})\\)([^()\\x1d]*)\\x1d?"));
    qsizetype at = 0;
    while (at < text.size()) {
        const QRegularExpressionMatch m = field.match(text, at, QRegularExpression::NormalMatch,
                                                      QRegularExpression::AnchorAtOffsetMatchOption);
        // at + 1 turns the 0-based offset into a 1-based character position for the operator.
        if (!m.hasMatch()) {
            *error = QStringLiteral("GS1 码的格式不对：第 %1 个字符起无法识别（应为“(应用标识符)内容”）。").arg(at + 1);
            return false;
        }
        if (!addField(fields, m.captured(1), m.captured(2), error))
            return false;
        at = m.capturedEnd();
    }
    return true;
}

// "010690123456789217270131 10B123<GS>21S1" (without the blank): identifiers and data run on; a field of variable length ends with
// the group separator unless it is the last.
bool readRaw(const QString& text, Fields* fields, QString* error)
{
    qsizetype at = 0;
    while (at < text.size()) {
        // Separators between fields are skipped, including a superfluous one after a fixed-length
        // field.
        if (text.at(at) == GroupSeparator) {
            ++at;
            continue;
        }
        if (at + 2 > text.size() || !allDigits(QStringView(text).mid(at, 2))) {
            *error = QStringLiteral("GS1 码的格式不对：第 %1 个字符处应为应用标识符。").arg(at + 1);
            return false;
        }
        const int aiLength = identifierLength(QStringView(text).mid(at, 2));
        const QString ai = text.mid(at, aiLength);
        if (ai.size() < aiLength || !allDigits(ai)) {
            *error = QStringLiteral("GS1 码的格式不对：第 %1 个字符处的应用标识符不完整。").arg(at + 1);
            return false;
        }
        at += aiLength;
        const int fixed = fixedDataLength(ai);
        // A fixed field ends after its length whether or not a separator follows, and a variable
        // one ends at the next separator (indexOf gives -1 when none is left). Example: "17270131"
        // then "10B123": 17 is fixed at 6, so its data is 270131 and identifier 10 starts right
        // after.
        qsizetype end = fixed > 0 ? at + fixed : text.indexOf(GroupSeparator, at);
        // A fixed field cut short by the end of the text is clamped here and then refused by
        // addField's length check, e.g. (01) with only 13 digits.
        if (end < 0 || end > text.size())
            end = text.size();
        if (!addField(fields, ai, text.mid(at, end - at), error))
            return false;
        at = end;
    }
    return true;
}

bool readExpiry(const QString& yymmdd, QDate* expiry, QString* error)
{
    const auto refuse = [&] {
        *error = QStringLiteral("GS1 码的有效期 (17)“%1”不是有效的日期（应为年年月月日日）。").arg(yymmdd);
        return false;
    };
    if (!allDigits(yymmdd))
        return refuse();
    // Only years 2000 to 2099 are produced. Example: "270200" is year 2027, month 2, day 0, so the
    // first of March less one day: 28 February 2027.
    const int year = 2000 + yymmdd.left(2).toInt();
    const int month = yymmdd.mid(2, 2).toInt();
    const int day = yymmdd.mid(4, 2).toInt();
    if (month < 1 || month > 12)
        return refuse();
    // a day of 00 stands for the month's last day
    const QDate date = day == 0 ? QDate(year, month, 1).addMonths(1).addDays(-1) : QDate(year, month, day);
    // Catches days past the month's end, e.g. "310231" (31 February).
    if (!date.isValid())
        return refuse();
    *expiry = date;
    return true;
}

bool readGs1(const QString& text, Code* code, QString* error)
{
    Fields fields;
    // A leading parenthesis chooses the bracketed form; anything else is read raw, including text
    // with separators.
    if (!(text.startsWith('(') ? readBracketed(text, &fields, error) : readRaw(text, &fields, error)))
        return false;
    const QString gtin = fields.value(QStringLiteral("01"));
    if (gtin.isEmpty()) {
        *error = QStringLiteral("GS1 码中没有商品编码 (01)，不是药品的追溯码。");
        return false;
    }
    if (!allDigits(gtin) || !gtinCheckDigitValid(gtin)) {
        *error = QStringLiteral("GS1 码中的商品编码 (01) %1 校验位不对，请重新扫描。").arg(gtin);
        return false;
    }
    const QString serial = fields.value(QStringLiteral("21"));
    if (serial.isEmpty()) {
        *error = QStringLiteral("GS1 码中没有序列号 (21)，不能区分每一盒药，不能作为追溯码。");
        return false;
    }
    // Batch and serial are limited to 20 characters of printable ASCII without a blank (0x21 to
    // 0x7E), so a space or any non-ASCII character is refused.
    for (const QString& ai : {QStringLiteral("10"), QStringLiteral("21")}) {
        const QString value = fields.value(ai);
        if (value.size() > 20) {
            *error = QStringLiteral("GS1 码中 (%1) 的内容超过 20 位。").arg(ai);
            return false;
        }
        for (const QChar c : value) {
            if (c.unicode() < 0x21 || c.unicode() > 0x7e) {
                *error = QStringLiteral("GS1 码中 (%1) 的内容有不应出现的字符。").arg(ai);
                return false;
            }
        }
    }
    // An absent (17) leaves expiry as a null QDate, while a bad one refuses the whole code. The
    // box's identity below is 01 + GTIN + 21 + serial, so batch and expiry take no part in it;
    // productPart and gtin both carry the GTIN.
    QDate expiry;
    if (fields.contains(QStringLiteral("17")) && !readExpiry(fields.value(QStringLiteral("17")), &expiry, error))
        return false;
    *code = {Kind::Gs1, QStringLiteral("01") + gtin + QStringLiteral("21") + serial, gtin, gtin,
             fields.value(QStringLiteral("10")), serial, expiry};
    return true;
}

bool looksLikeGs1(const QString& text)
{
    // Bracketed text or any group separator is enough to take the GS1 path, so a malformed one
    // gets readGs1's precise complaint instead of the maker-code one.
    if (text.startsWith('(') || text.contains(GroupSeparator))
        return true;
    // "01" and a GTIN, followed by further fields: a 20-digit code is read as one (below) before this is asked
    return text.size() >= 18 && text.startsWith(QLatin1String("01")) && allDigits(QStringView(text).mid(2, 14));
}

} // namespace

bool gtinCheckDigitValid(const QString& gtin)
{
    // Weight 3 falls on even indices from the left, which for 14 digits is also every second digit
    // from the check digit. Example: 06901234567892 sums to 128, and (10 - 8) % 10 = 2 matches the
    // last digit; the outer % 10 turns a remainder of 0 into check digit 0 rather than 10.
    if (gtin.size() != 14 || !allDigits(gtin))
        return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i)
        sum += gtin.at(i).digitValue() * (i % 2 == 0 ? 3 : 1);
    return (10 - sum % 10) % 10 == gtin.at(13).digitValue();
}

bool read(const QString& scanned, const Reading& reading, Code* code, QString* error)
{
    const QString text = cleaned(scanned, reading);
    if (text.isEmpty()) {
        *error = QStringLiteral("没有扫描到追溯码。");
        return false;
    }
    if (allDigits(text) && text.size() == 20) {
        // The configured length is clamped to 1..19, so the product part is never empty and never
        // the whole code. For example, 0 becomes 1, and the default 7 takes the first seven
        // digits. Batch, serial and expiry stay empty.
        const int prefix = qBound(1, reading.productPrefixLength, 19);
        *code = {Kind::Common, text, text.left(prefix), {}, {}, {}, {}};
        return true;
    }
    if (looksLikeGs1(text))
        return readGs1(text, code, error);
    // A 14-digit text starting with 01 does not reach the GS1 path above, because looksLikeGs1
    // needs at least 18 characters; it is refused here.
    if (allDigits(text) && (text.size() == 8 || text.size() == 13 || text.size() == 14)) {
        *error = QStringLiteral("扫描到的是药品包装上的商品条形码（%1 位），不是追溯码。请扫描追溯码。").arg(text.size());
        return false;
    }
    // The message names the first offending character, e.g. a hyphen or a Chinese character left
    // after normalization.
    for (const QChar c : text) {
        if (!isLetterOrDigit(c)) {
            *error = QStringLiteral("追溯码中不应有“%1”：追溯码只由数字和字母组成。请检查是否扫进了别的内容。").arg(c);
            return false;
        }
    }
    // Checked after the characters, so a wrong character is reported before a wrong length.
    if (text.size() < MakerMinLength || text.size() > MakerMaxLength) {
        *error = QStringLiteral("追溯码的长度不对：扫描到 %1 位（通用追溯码为 20 位，企业自编码为 %2 至 %3 位）。")
                     .arg(text.size())
                     .arg(MakerMinLength)
                     .arg(MakerMaxLength);
        return false;
    }
    // a keyboard-wedge scanner sends letters as the keyboard's Caps Lock makes them
    *code = {Kind::Maker, text.toUpper(), {}, {}, {}, {}, {}};
    return true;
}

// A value outside the three cases falls out of the switch and gives an empty name.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Common: return QStringLiteral("20位码");
    case Kind::Maker: return QStringLiteral("企业码");
    case Kind::Gs1: return QStringLiteral("GS1码");
    }
    return {};
}

} // namespace TraceCode
