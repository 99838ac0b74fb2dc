#!/usr/bin/python3
"""Builds the input-code tables (五笔码 and 拼音码 letters) from Debian's rime dictionary data.

Output: one C++ source with
  - runs of consecutive code points, each with its Wubi-86 letters and pinyin letters (one byte per character,
    ' ' where a table has no code for it);
  - the words whose pinyin initials differ from their characters' own default initials, sorted by UTF-16
    code units, for the longest-match pass over a name.

Rules (kept here and in src/masterdata/InputCode.h):
  Wubi letter   first letter of the character's longest code that does not start with 'z' (the frequent
                characters also carry one-letter short codes that are not their first root, radicals carry
                'z' codes); equal lengths: the higher weight, then the alphabetically first code.
  Pinyin letter a character listed alone in our own word list reads as listed there (the reading drug names
                use); otherwise the first letter of the reading with the highest weight in pinyin_simp; a
                character missing there takes luna_pinyin's readings (percent weights, a missing weight counts
                as 100%). Equal top weights: the alphabetically first reading wins. Compatibility ideographs use
                the reading of the unified character they stand for.
  Words         multi-character entries of our own word list, then pinyin_simp, then luna_pinyin (the first
                source that lists a word decides it; within a source the highest weight, then the alphabetically
                first reading; a luna_pinyin reading counts only where pinyin_simp knows it for the character).
                A word is kept only when its initials differ from its characters' defaults.
"""
import argparse
import collections
import sys
import unicodedata


def entries(path):
    """Yields the tab-separated columns of every entry after the YAML header line '...'."""
    body = False
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not body:
                body = line.startswith('...')
                continue
            if not line.strip() or line.startswith('#'):
                continue
            yield line.split('\t')


def own_entries(path):
    """Our own word list: 'word<TAB>reading syllables', '#' comments, blank lines."""
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            parts = line.split('\t')
            if len(parts) != 2:
                sys.exit(f'{path}:{number}: expected "word<TAB>reading"')
            yield parts[0].strip(), parts[1].strip()


def gbk_ideographs():
    """Every CJK ideograph that GBK encodes (unified and compatibility ideographs, and 〇)."""
    found = set()
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0xFF):
            if trail == 0x7F:
                continue
            try:
                c = bytes([lead, trail]).decode('gbk')
            except UnicodeDecodeError:
                continue
            if len(c) != 1:
                continue
            name = unicodedata.name(c, '')
            if name.startswith('CJK UNIFIED IDEOGRAPH') or name.startswith('CJK COMPATIBILITY IDEOGRAPH') \
                    or c == '\u3007':
                found.add(c)
    return found


def is_ideograph(c):
    name = unicodedata.name(c, '')
    return name.startswith('CJK UNIFIED IDEOGRAPH') or name.startswith('CJK COMPATIBILITY IDEOGRAPH') \
        or c == '\u3007'


def weight_of(text, percent):
    if text is None or text == '':
        return 100.0 if percent else 0.0
    text = text.strip()
    try:
        return float(text[:-1]) if text.endswith('%') else float(text)
    except ValueError:
        return 0.0


def best_reading(candidates):
    """candidates: list of (reading, weight); highest weight, then alphabetically first reading."""
    return sorted(candidates, key=lambda rw: (-rw[1], rw[0]))[0][0]


def syllables_ok(syllables):
    return all(s and 'a' <= s[0] <= 'z' for s in syllables)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--wubi', required=True)
    parser.add_argument('--pinyin', required=True)
    parser.add_argument('--luna', required=True)
    parser.add_argument('--words', required=True)
    parser.add_argument('--output', required=True)
    args = parser.parse_args()

    # Wubi: (length, weight, code) per character.
    wubi = {}
    for e in entries(args.wubi):
        if len(e) < 2 or len(e[0]) != 1:
            continue
        code = e[1].strip()
        if not code or code.startswith('z') or not code.isalpha():
            continue
        key = (len(code), weight_of(e[2] if len(e) > 2 else None, False), [-ord(x) for x in code])
        if e[0] not in wubi or key > wubi[e[0]][0]:
            wubi[e[0]] = (key, code)
    wubi_letter = {c: v[1][0].upper() for c, v in wubi.items()}

    def readings(path, percent):
        chars = collections.defaultdict(list)
        words = collections.defaultdict(list)
        for e in entries(path):
            if len(e) < 2:
                continue
            text, reading = e[0], e[1].strip().lower()
            syllables = reading.split()
            if not syllables_ok(syllables):
                continue
            weight = weight_of(e[2] if len(e) > 2 else None, percent)
            if len(text) == 1:
                if len(syllables) == 1:
                    chars[text].append((reading, weight))
            elif len(syllables) == len(text):
                words[text].append((' '.join(syllables), weight))
        return chars, words

    simp_chars, simp_words = readings(args.pinyin, False)
    luna_chars, luna_words = readings(args.luna, True)

    own_words = {}
    own_chars = {}
    for word, reading in own_entries(args.words):
        syllables = reading.lower().split()
        if len(syllables) != len(word) or not syllables_ok(syllables):
            sys.exit(f'{args.words}: "{word}" needs one reading syllable per character')
        if len(word) == 1:
            own_chars[word] = syllables[0]
        else:
            own_words[word] = syllables

    def char_reading(c):
        if c in own_chars:
            return own_chars[c]
        for source in (simp_chars, luna_chars):
            if c in source:
                return best_reading(source[c])
        unified = unicodedata.normalize('NFC', c)
        if unified != c:
            return char_reading(unified)
        return None

    pinyin_letter = {}
    for c in set(simp_chars) | set(luna_chars) | set(own_chars) | set(wubi_letter):
        if not is_ideograph(c):
            continue
        r = char_reading(c)
        if r:
            pinyin_letter[c] = r[0].upper()
    wubi_letter = {c: v for c, v in wubi_letter.items() if is_ideograph(c)}

    gbk = gbk_ideographs()
    no_wubi = sorted(gbk - set(wubi_letter))
    no_pinyin = sorted(gbk - set(pinyin_letter))
    if no_wubi:
        sys.exit('GBK characters without a Wubi code: ' + ''.join(no_wubi))

    # Words that change a name's initials.
    words = {}
    def consider(word, syllables):
        if word in words:
            return
        if not all(c in pinyin_letter for c in word):
            return
        initials = ''.join(s[0].upper() for s in syllables)
        default = ''.join(pinyin_letter[c] for c in word)
        if initials != default:
            words[word] = initials
    for word, syllables in own_words.items():
        if not all(c in pinyin_letter for c in word):
            sys.exit(f'{args.words}: "{word}" has a character without a reading')
        words[word] = ''.join(s[0].upper() for s in syllables)
    for word, candidates in simp_words.items():
        consider(word, best_reading(candidates).split())
    # luna_pinyin's words carry some readings that are not the mainland's (川芎 chuan qiong): a reading counts
    # only when pinyin_simp lists it for that character too (or has no entry for the character).
    def mainland(word, syllables):
        return all(c not in simp_chars or s in (r for r, _ in simp_chars[c]) for c, s in zip(word, syllables))
    for word, candidates in luna_words.items():
        usable = [(r, w) for r, w in candidates if mainland(word, r.split())]
        if usable:
            consider(word, best_reading(usable).split())

    # Runs of consecutive code points.
    points = sorted(set(ord(c) for c in wubi_letter) | set(ord(c) for c in pinyin_letter))
    runs = []
    for p in points:
        if runs and runs[-1][0] + len(runs[-1][1]) == p:
            runs[-1][1].append(p)
        else:
            runs.append((p, [p]))

    def letters(table, members):
        return ''.join(table.get(chr(p), ' ') for p in members)

    out = []
    out.append('// Generated by scripts/inputcodes/generate.py from the rime dictionaries; do not edit.')
    out.append(f'// {len(points)} characters, {len(words)} words; GBK ideographs without a pinyin reading: '
               + (' '.join(f'U+{ord(c):04X}' for c in no_pinyin) or 'none') + '.')
    out.append('#include "masterdata/InputCodeTables.h"')
    out.append('')
    out.append('namespace InputCodeTables {')
    out.append('')
    wubi_text = ''.join(letters(wubi_letter, m) for _, m in runs)
    pinyin_text = ''.join(letters(pinyin_letter, m) for _, m in runs)
    out.append('const Run runs[] = {')
    offset = 0
    for start, members in runs:
        out.append(f'    {{0x{start:X}, {len(members)}, {offset}}},')
        offset += len(members)
    out.append('};')
    out.append(f'const int runCount = {len(runs)};')
    out.append('')

    def literal(name, text):
        out.append(f'const char {name}[] =')
        for i in range(0, len(text), 100):
            out.append(f'    "{text[i:i + 100]}"')
        out.append(';')
    literal('wubiLetters', wubi_text)
    literal('pinyinLetters', pinyin_text)
    out.append('')
    ordered = sorted(words, key=lambda w: w.encode('utf-16-be'))
    out.append('const Word words[] = {')
    for w in ordered:
        out.append(f'    {{u"{w}", "{words[w]}"}},')
    out.append('};')
    out.append(f'const int wordCount = {len(ordered)};')
    out.append(f'const int longestWord = {max((len(w.encode("utf-16-be")) // 2 for w in ordered), default=0)};')
    out.append('')
    out.append('} // namespace InputCodeTables')
    out.append('')
    text = '\n'.join(out)
    with open(args.output, 'w', encoding='utf-8') as f:
        f.write(text)


if __name__ == '__main__':
    main()
