#pragma once

#include "masterdata/DrugCatalogue.h"

#include <QDialog>

struct AppContext;
class QButtonGroup;
class QLabel;
class QuickSearchBar;
class RecordGrid;

// The drug catalogue "药品资料" (`TfrmYpInfo`): the list with its sort orders, type filter and quick search, the
// editor for new and changed drugs, delete and the catalogue print.
class DrugListWindow : public QDialog
{
    Q_OBJECT
public:
    explicit DrugListWindow(AppContext& ctx, QWidget* parent = nullptr);

    RecordGrid* grid() const { return m_grid; }
    // Every drug ordered by name, as at opening; the sort and type buttons and the search text stay as shown.
    void reload();

private:
    void display(const Statement& statement);
    void sortBy(DrugOrder order);
    void search();
    void addDrug();
    void modifyDrug();
    void deleteDrug();
    void printCatalogue();
    void openEditor(qint64 id);

    AppContext& m_ctx;
    DrugCatalogue m_catalogue;
    QuickSearchBar* m_search;
    QButtonGroup* m_types;
    RecordGrid* m_grid;
    QLabel* m_status;
};
