#pragma once

#include "documents/StockRule.h"

#include <QList>

// The lines of a document not yet saved, in the order its grid shows them.
class PendingLines
{
public:
    const QList<DocumentLine>& lines() const { return m_lines; }
    // Adds the line at `row` (appends when row is out of range); returns the row it went to.
    int add(const DocumentLine& line, int row = -1);
    void remove(int row);
    void clear() { m_lines.clear(); }
    // Adds a box's code to the line at `row`.
    void addCode(int row, const TraceCode::Code& code);

protected:
    QList<DocumentLine> m_lines;
};
