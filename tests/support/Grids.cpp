/*
 * Reads a grid's rows through its records and clicks them through its viewport as a mouse would.
 * findRow and selectRow build on values(), so each lookup first reads the field from every row.
 * doubleClickRow single-clicks first and double-clicks only when that click made the found row
 * current.
 */
#include "support/Grids.h"

#include "ui/RecordGrid.h"

#include <QTest>

namespace Grids {

QStringList values(RecordGrid* grid, const QString& field)
{
    QStringList out;
    const int rows = grid->rowCountAll();
    for (int row = 0; row < rows; ++row)
        out << grid->recordAt(row).value(field).toString();
    return out;
}

int findRow(RecordGrid* grid, const QString& field, const QString& value)
{
    return int(values(grid, field).indexOf(value));
}

// The first visible column is used because a hidden column has no area on screen to click.
// Scrolling to the cell first puts its rectangle inside the viewport, so the click lands on the
// row.
static QPoint rowPoint(RecordGrid* grid, int row)
{
    int column = 0;
    while (column < grid->model()->columnCount() && grid->isColumnHidden(column))
        ++column;
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    return grid->visualRect(index).center();
}

bool selectRow(RecordGrid* grid, const QString& field, const QString& value, Qt::KeyboardModifiers modifiers)
{
    const int row = findRow(grid, field, value);
    if (row < 0)
        return false;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, rowPoint(grid, row));
    // The result is whether the click made the found row the current one, not only whether a row
    // was found.
    return grid->currentRowIndex() == row;
}

bool doubleClickRow(RecordGrid* grid, const QString& field, const QString& value)
{
    if (!selectRow(grid, field, value))
        return false;
    const QPoint point = rowPoint(grid, grid->currentRowIndex());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, point);
    return true;
}

} // namespace Grids
