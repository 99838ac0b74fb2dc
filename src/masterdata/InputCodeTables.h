#pragma once

#include <string_view>

// The generated letter tables behind GetBm (built from the rime dictionaries by scripts/inputcodes/generate.py).
namespace InputCodeTables {

// Consecutive code points from `first`; their letters start at `offset` in wubiLetters and pinyinLetters,
// one byte per character, ' ' where that table has no code.
struct Run
{
    char32_t first;
    int count;
    int offset;
};

// A word whose pinyin initials differ from its characters' own defaults (人参 → RS).
struct Word
{
    std::u16string_view text;
    std::string_view initials;
};

extern const Run runs[];
extern const int runCount;
extern const char wubiLetters[];
extern const char pinyinLetters[];
// Sorted by UTF-16 code units.
extern const Word words[];
extern const int wordCount;
// In UTF-16 code units.
extern const int longestWord;

} // namespace InputCodeTables
