/*
 * Loads the stock-in drug search for `text` into `grid` and shows it with row 0 selected, or hides
 * it when the statement is empty, the load fails or no rows come back.
 */
#include "documents/DrugSearchGrid.h"

#include "documents/StockIn.h"
#include "ui/Messages.h"
#include "ui/RecordGrid.h"

void showDrugSearch(QWidget* window, Database& db, RecordGrid* grid, const QString& text)
{
    const Statement found = StockInDocument::drugSearch(text);
    QString error;
    if (found.isEmpty() || !grid->load(db, found, &error) || grid->rowCount() == 0) {
        if (!error.isEmpty())
            showDatabaseError(window, error);
        grid->hide();
        return;
    }
    grid->show();
    grid->selectRow(0);
}
