/*
 * Turns a name into its input codes by walking it one code point at a time. In pinyin mode, a
 * listed word that starts at the current position is taken first; otherwise each character is
 * looked up in the generated tables, and a character with no entry is dropped, or folded to ASCII
 * and upper-cased. inputCodesOf runs GetBm in both modes and trims and upper-cases each result the
 * way an editor stores it.
 */
#include "masterdata/InputCode.h"

#include "masterdata/InputCodeTables.h"

#include <algorithm>

namespace {

// The letter of one code point in the given table, or 0 when the table has none.
char letterOf(char32_t point, const char* letters)
{
    using InputCodeTables::Run;
    const Run* begin = InputCodeTables::runs;
    const Run* end = begin + InputCodeTables::runCount;
    // upper_bound finds the first run that starts after the point, so the run just before it is
    // the only one that can hold it. For example, with first 100 and count 5, point 103 reads
    // letters[offset + 3], while point 105 lies past the run and gives 0.
    const Run* after = std::upper_bound(begin, end, point, [](char32_t p, const Run& run) { return p < run.first; });
    if (after == begin)
        return 0;
    const Run& run = *(after - 1);
    if (point >= run.first + char32_t(run.count))
        return 0;
    const char letter = letters[run.offset + int(point - run.first)];
    // A space marks a character that this table has no code for.
    return letter == ' ' ? 0 : letter;
}

// The initials of the longest listed word starting at text[from], and its length in UTF-16 code units.
std::string_view wordAt(const QString& text, qsizetype from, qsizetype* length)
{
    using InputCodeTables::Word;
    const Word* begin = InputCodeTables::words;
    const Word* end = begin + InputCodeTables::wordCount;
    // Raw UTF-16 units are compared because the word list is sorted by them; the longest length
    // tried is capped at what remains of the text.
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16()) + from;
    const qsizetype longest = std::min<qsizetype>(InputCodeTables::longestWord, text.size() - from);
    // Lengths are tried from the longest down to 2, so the longest word wins and single characters
    // fall through to the per-character tables.
    for (qsizetype n = longest; n >= 2; --n) {
        const std::u16string_view candidate(units, size_t(n));
        const Word* found = std::lower_bound(begin, end, candidate,
                                             [](const Word& w, std::u16string_view c) { return w.text < c; });
        if (found != end && found->text == candidate) {
            *length = n;
            return found->initials;
        }
    }
    // An empty result with length left at the caller's 0 means no word matched.
    return {};
}

bool isDropped(char32_t point)
{
    if (QChar::isSpace(point))
        return true;
    const QChar::Category category = QChar::category(point);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// Full-width ASCII forms (Ａ, １, （) read as the ASCII characters an operator types.
char32_t folded(char32_t point)
{
    // Subtracting 0xFEE0 maps U+FF01..U+FF5E onto U+0021..U+007E; for example, Ａ (U+FF21) becomes
    // A (U+0041).
    return point >= 0xFF01 && point <= 0xFF5E ? point - 0xFEE0 : point;
}

} // namespace

QString GetBm(const QString& text, int mode)
{
    // Modes other than 1 and 3 return empty text before any table is read.
    if (mode != InputCode::Wubi && mode != InputCode::Pinyin)
        return {};
    const char* letters = mode == InputCode::Wubi ? InputCodeTables::wubiLetters : InputCodeTables::pinyinLetters;
    QString code;
    code.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (mode == InputCode::Pinyin) {
            qsizetype length = 0;
            const std::string_view initials = wordAt(text, i, &length);
            if (length > 0) {
                code += QLatin1StringView(initials.data(), qsizetype(initials.size()));
                i += length;
                continue;
            }
        }
        char32_t point = text.at(i).unicode();
        qsizetype step = 1;
        // A valid surrogate pair is read as one code point and consumes two units; a lone
        // surrogate is looked up as itself.
        if (QChar::isHighSurrogate(point) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            step = 2;
        }
        i += step;
        if (isDropped(point))
            continue;
        if (const char letter = letterOf(point, letters)) {
            code += QLatin1Char(letter);
            continue;
        }
        // Folding happens only after the table lookup misses, and toUpper then turns a folded ａ
        // into A.
        point = folded(point);
        code += QString::fromUcs4(&point, 1).toUpper();
    }
    return code;
}

namespace {

QString stored(const QString& code)
{
    qsizetype from = 0;
    qsizetype to = code.size();
    // Unlike isDropped, only blanks and control characters are stripped here, and only at the two
    // ends.
    auto strip = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    while (from < to && strip(code.at(from)))
        ++from;
    while (to > from && strip(code.at(to - 1)))
        --to;
    QString result = code.mid(from, to - from);
    // Only ASCII a–z is upper-cased; every other character is kept as GetBm produced it.
    for (QChar& c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

} // namespace

InputCodes inputCodesOf(const QString& name)
{
    const QString wubi = stored(GetBm(name, InputCode::Wubi));
    return {stored(GetBm(name, InputCode::Pinyin)), wubi};
}
