/*
 * Holds the unsaved lines in grid order. Out-of-range rows make add append, and are ignored by
 * addCode and remove.
 */
#include "documents/PendingLines.h"

int PendingLines::add(const DocumentLine& line, int row)
{
    if (row < 0 || row >= m_lines.size()) {
        m_lines.append(line);
        return int(m_lines.size()) - 1;
    }
    m_lines.insert(row, line);
    return row;
}

void PendingLines::addCode(int row, const TraceCode::Code& code)
{
    if (row >= 0 && row < m_lines.size())
        m_lines[row].traceCodes << code;
}

void PendingLines::remove(int row)
{
    if (row >= 0 && row < m_lines.size())
        m_lines.removeAt(row);
}
