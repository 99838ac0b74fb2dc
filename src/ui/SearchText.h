#pragma once

#include <QString>

// Quick searches react only to codes typed in single-byte characters, so that an input method's composition
// (or Chinese text) never queries.
inline bool isCodeText(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}
