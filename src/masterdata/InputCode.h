#pragma once

#include <QString>

// Input codes (五笔码, 拼音码): one letter per Chinese character of a name.
//
// mode 1 gives the 五笔码: the first letter of each character's Wubi-86 code (its longest code that does not
// start with z). mode 3 gives the 拼音码: the first letter of each character's pinyin. A character reads as in
// the word it belongs to when the name contains a word whose reading changes its initials (人参 → RS,
// 重组 → CZ, 白术 → BZ); words are taken longest first, scanning from the left. Other characters take their most
// common reading (highest weight in the dictionaries; equal weights: the alphabetically first reading), except a
// few whose drug-name reading our own word list sets (咳 ke, 参 shen, 术 zhu).
// Characters that are not Chinese: letters are upper-cased and digits kept (full-width forms become ASCII),
// blanks, control and format characters are dropped, everything else stays as it is. Any other mode gives an
// empty text.
QString GetBm(const QString& text, int mode);

namespace InputCode {
constexpr int Wubi = 1;
constexpr int Pinyin = 3;
} // namespace InputCode

// Both codes of a name, as an editor stores them: leading and trailing blanks and control characters
// stripped, ASCII letters upper-case.
struct InputCodes
{
    QString pinyin;
    QString wubi;
};
InputCodes inputCodesOf(const QString& name);
