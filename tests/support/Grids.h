#pragma once

#include <QStringList>
#include <Qt>

class RecordGrid;

// Reading and clicking the rows of a list grid as an operator would.
namespace Grids {

// The values of `field` in every row of the grid (all rows fetched), top to bottom.
QStringList values(RecordGrid* grid, const QString& field);
// The first row whose `field` equals `value`, or -1.
int findRow(RecordGrid* grid, const QString& field, const QString& value);
// Selects the row with a click and double-clicks it; false when there is no such row.
bool doubleClickRow(RecordGrid* grid, const QString& field, const QString& value);
// Clicks the row, with `modifiers` held (Ctrl or Shift add to a multiple selection).
bool selectRow(RecordGrid* grid, const QString& field, const QString& value, Qt::KeyboardModifiers modifiers = {});

} // namespace Grids
