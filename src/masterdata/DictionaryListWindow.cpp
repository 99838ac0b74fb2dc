/*
 * Implements a dictionary list dialog that fills a grid from its DictionaryTable, reloads it on
 * search text, and runs the add, modify and delete commands. The session's AddMode is set before
 * each editor is built, because the editor reads it in its constructor. Editors are modal; a
 * successful save or delete reloads the grid and emits changed. For an invalid kind, reload,
 * search, add, modify and delete all return early, so the grid stays empty.
 */
#include "masterdata/DictionaryListWindow.h"

#include "core/AppContext.h"
#include "masterdata/DictionaryEditor.h"
#include "ui/Messages.h"
#include "ui/QuickSearchBar.h"
#include "ui/RecordGrid.h"

DictionaryListWindow::DictionaryListWindow(AppContext& ctx, DictionaryKind kind, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_table(ctx.db, std::move(kind)),
      m_list(this, ListFrame::Search, ListFrame::ButtonKeys::Always)
{
    setObjectName(m_table.kind().listWindow);
    setWindowTitle(m_table.kind().listCaption);
    resize(640, 460);

    m_list.addButton("btnAdd", "新增 F2", Qt::Key_F2, this, &DictionaryListWindow::addRecord);
    m_list.addButton("btnMod", "修改 F3", Qt::Key_F3, this, &DictionaryListWindow::modifyRecord);
    m_list.addButton("btnDel", "删除 F4", Qt::Key_F4, this, &DictionaryListWindow::deleteRecord);
    m_list.addButton("btnBack", "返回 ESC", Qt::Key_Escape, this, &QDialog::reject);
    m_list.layOut({{m_list.search()}, {m_list.grid()}, {ListFrame::stretch(), ListFrame::buttons()}});

    connect(m_list.search(), &QuickSearchBar::searchChanged, this, &DictionaryListWindow::search);
    connect(m_list.grid(), &RecordGrid::rowDoubleClicked, this, &DictionaryListWindow::rowDoubleClicked);

    QList<GridColumn> columns;
    // Hidden columns such as id are left out of the grid's visible columns.
    for (const DictionaryColumn& c : m_table.kind().columns) {
        if (!c.hidden)
            columns.append({c.field, c.title, c.width});
    }
    m_list.grid()->setColumns(columns);
    reload();
    m_list.search()->edit()->setFocus();
}

void DictionaryListWindow::reload()
{
    if (kind().isValid())
        m_list.load(m_ctx.db, m_table.list());
}

void DictionaryListWindow::search(const QString& text)
{
    if (kind().isValid())
        m_list.load(m_ctx.db, m_table.search(text));
}

void DictionaryListWindow::addRecord()
{
    if (!kind().isValid())
        return;
    // AddMode must be set before openEditor, because the editor reads it only at construction.
    m_ctx.session.AddMode = true;
    openEditor(0);
}

void DictionaryListWindow::modifyRecord()
{
    if (!kind().isValid())
        return;
    // Nothing opens when rowToModify yields no id.
    if (const std::optional<qint64> id = m_list.rowToModify()) {
        m_ctx.session.AddMode = false;
        openEditor(*id);
    }
}

void DictionaryListWindow::openEditor(qint64 id)
{
    // A fresh editor is built for each opening and deleted after exec returns, which also drops
    // its saved connection. On save the grid reloads and changed is re-emitted.
    auto* editor = new DictionaryEditor(m_ctx, kind(), id, this);
    connect(editor, &DictionaryEditor::saved, this, [this] {
        reload();
        emit changed();
    });
    editor->exec();
    delete editor;
}

void DictionaryListWindow::deleteRecord()
{
    if (!kind().isValid())
        return;
    qint64 id = 0;
    // askDelete fills id. Refused returns without reloading, while NoRows and Declined still
    // reload the grid.
    switch (m_list.askDelete(ListFrame::nameQuestion(kind().nameColumn), &id)) {
    case ListFrame::Delete::Refused:
        return;
    case ListFrame::Delete::Confirmed:
        // When the delete fails, the error is shown and the grid is not reloaded.
        if (QString error; !m_table.remove(id, &error)) {
            showDatabaseError(this, error);
            return;
        }
        reload();
        emit changed();
        return;
    case ListFrame::Delete::NoRows:
    case ListFrame::Delete::Declined:
        reload();
        return;
    }
}

void DictionaryListWindow::rowDoubleClicked(int row)
{
    switch (kind().doubleClick) {
    case RowDoubleClick::Nothing:
        return;
    case RowDoubleClick::Modify:
        modifyRecord();
        return;
    case RowDoubleClick::PickUnit:
        // A unit list picks only when UnitPickTarget is 1 or 2; otherwise the double click does
        // nothing.
        if (m_ctx.session.UnitPickTarget != 1 && m_ctx.session.UnitPickTarget != 2)
            return;
        break;
    case RowDoubleClick::Pick:
        break;
    }
    // The picked value is the row's name column, trimmed, and accept then closes the list.
    emit picked(m_list.grid()->recordAt(row).value(kind().nameColumn).toString().trimmed());
    accept();
}

// FormMode is read at the moment of creation, so it must be set before this call.
DictionaryListWindow* createDictList(AppContext& ctx, QWidget* parent)
{
    return new DictionaryListWindow(ctx, Dictionaries::simple(ctx.session.FormMode), parent);
}

DictionaryListWindow* createStoreList(AppContext& ctx, QWidget* parent)
{
    return new DictionaryListWindow(ctx, Dictionaries::stores(), parent);
}

DictionaryListWindow* createSupplierList(AppContext& ctx, QWidget* parent)
{
    return new DictionaryListWindow(ctx, Dictionaries::suppliers(), parent);
}

DictionaryListWindow* createCategoryList(AppContext& ctx, QWidget* parent)
{
    return new DictionaryListWindow(ctx, Dictionaries::categories(), parent);
}

DictionaryListWindow* createTypeList(AppContext& ctx, QWidget* parent)
{
    return new DictionaryListWindow(ctx, Dictionaries::types(), parent);
}
