"""Writes the operating manual as RTF from its readable source.

Usage: /usr/bin/python3 make_manual.py assets/manual.md <output.doc>

The source is a small Markdown subset: '# ', '## ', '### ' headings, paragraphs, '- ' bullets, '1. ' numbered
items and **bold** inline. Every character outside ASCII is written as an RTF \\uN? escape, so the file is pure
ASCII and opens in any word processor whatever its code page.
"""
import re
import sys

FONT = "Noto Sans CJK SC"


def escape(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch in "\\{}":
            out.append("\\" + ch)
        elif code < 128:
            out.append(ch)
        else:
            data = ch.encode("utf-16-le")
            for i in range(0, len(data), 2):
                unit = data[i] | (data[i + 1] << 8)
                if unit >= 0x8000:
                    unit -= 0x10000
                out.append("\\u%d?" % unit)
    return "".join(out)


def inline(text):
    """Escapes text and turns **bold** spans into RTF bold groups."""
    parts = re.split(r"(\*\*[^*]+\*\*)", text)
    out = []
    for part in parts:
        if part.startswith("**") and part.endswith("**") and len(part) > 4:
            out.append("{\\b " + escape(part[2:-2]) + "}")
        else:
            out.append(escape(part))
    return "".join(out)


def paragraph(body, style):
    return "{\\pard\\plain\\f0 " + style + " " + body + "\\par}\n"


def convert(source):
    title = ""
    blocks = []
    pending = []

    def flush():
        if pending:
            blocks.append(paragraph(inline(" ".join(pending)), "\\fs22\\sa120\\sl300\\slmult1"))
            pending.clear()

    for raw in source.splitlines():
        line = raw.rstrip()
        if not line.strip():
            flush()
            continue
        number = re.match(r"^(\d+)\.\s+(.*)$", line)
        if line.startswith("# "):
            flush()
            title = line[2:].strip()
            blocks.append(paragraph("{\\b " + escape(title) + "}", "\\qc\\fs40\\sb240\\sa360"))
        elif line.startswith("## "):
            flush()
            blocks.append(paragraph("{\\b " + escape(line[3:].strip()) + "}", "\\fs32\\sb360\\sa180\\keepn"))
        elif line.startswith("### "):
            flush()
            blocks.append(paragraph("{\\b " + escape(line[4:].strip()) + "}", "\\fs26\\sb240\\sa120\\keepn"))
        elif line.startswith("- "):
            flush()
            blocks.append(paragraph("\\u8226?\\tab " + inline(line[2:].strip()),
                                    "\\fs22\\fi-360\\li720\\tx720\\sa80\\sl300\\slmult1"))
        elif number:
            flush()
            blocks.append(paragraph(number.group(1) + ".\\tab " + inline(number.group(2).strip()),
                                    "\\fs22\\fi-360\\li720\\tx720\\sa80\\sl300\\slmult1"))
        else:
            pending.append(line.strip())
    flush()

    header = (
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n"
        "{\\fonttbl{\\f0\\fnil\\fcharset134 " + FONT + ";}}\n"
        "{\\info{\\title " + escape(title) + "}}\n"
        "\\paperw11906\\paperh16838\\margl1440\\margr1440\\margt1440\\margb1440\n"
    )
    return header + "".join(blocks) + "}\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_manual.py <manual.md> <output>")
    with open(sys.argv[1], encoding="utf-8") as f:
        rtf = convert(f.read())
    with open(sys.argv[2], "w", encoding="ascii", newline="\n") as f:
        f.write(rtf)


if __name__ == "__main__":
    main()
