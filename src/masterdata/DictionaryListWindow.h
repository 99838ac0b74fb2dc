#pragma once

#include "masterdata/Dictionary.h"
#include "ui/ListFrame.h"

#include <QDialog>

struct AppContext;
class DictionaryEditor;

// The list window of a dictionary: quick search by code, "新增 F2", "修改 F3", "删除 F4", "返回 ESC", and a
// double click that picks, modifies or does nothing as the dictionary says. A pick hands the row's name to
// whoever opened the list through `picked` and closes the list; the opener decides where the name goes.
class DictionaryListWindow : public QDialog
{
    Q_OBJECT
public:
    DictionaryListWindow(AppContext& ctx, DictionaryKind kind, QWidget* parent = nullptr);

    const DictionaryKind& kind() const { return m_table.kind(); }
    RecordGrid* grid() const { return m_list.grid(); }
    // Loads every row again, as at opening.
    void reload();
    // Called by the supplier editors when they save while this list is open.
    Q_INVOKABLE void refreshSuppliers() { reload(); }

signals:
    void picked(const QString& name);
    // A row was saved through the editor or deleted.
    void changed();

private:
    void search(const QString& text);
    void addRecord();
    void modifyRecord();
    void deleteRecord();
    void rowDoubleClicked(int row);
    void openEditor(qint64 id);

    AppContext& m_ctx;
    DictionaryTable m_table;
    ListFrame m_list;
};

// The list windows of the main window's commands and of the drug editor's pick buttons.
// `TfrmDictList` shows the dictionary of the `FormMode` set before it opens (2, 3, 4 or 5; empty otherwise).
DictionaryListWindow* createDictList(AppContext& ctx, QWidget* parent);
DictionaryListWindow* createStoreList(AppContext& ctx, QWidget* parent);     // TfrmYKLhdw
DictionaryListWindow* createSupplierList(AppContext& ctx, QWidget* parent);  // TfrmGHdw
DictionaryListWindow* createCategoryList(AppContext& ctx, QWidget* parent);  // TfrmYPLB
DictionaryListWindow* createTypeList(AppContext& ctx, QWidget* parent);      // TfrmYPLX
