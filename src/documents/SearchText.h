#pragma once

#include <QString>

// The quick searches of the document windows work on codes typed in single-byte characters only.
namespace SearchText {

// False for text holding a double-byte character or only blanks: such text searches nothing.
inline bool searchable(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return !text.trimmed().isEmpty();
}

// A text of exactly 13 characters (untrimmed) is a barcode.
inline bool isBarcode(const QString& text)
{
    return text.size() == 13;
}

} // namespace SearchText
