#pragma once

#include "masterdata/DrugCatalogue.h"
#include "ui/ListFrame.h"

#include <QDialog>

struct AppContext;
class QButtonGroup;
class QLabel;

// The drug catalogue "药品资料" (`TfrmYpInfo`): the list with its sort orders, type filter and quick search, the
// editor for new and changed drugs, delete and the catalogue print.
class DrugListWindow : public QDialog
{
    Q_OBJECT
public:
    explicit DrugListWindow(AppContext& ctx, QWidget* parent = nullptr);

    RecordGrid* grid() const { return m_list.grid(); }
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
    ListFrame m_list;
    QButtonGroup* m_types;
    QLabel* m_status;
};
