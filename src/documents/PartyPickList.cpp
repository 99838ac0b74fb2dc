/*
 * A dialog that lists suppliers, handlers or receiving units for another window. The constructor
 * derives a pick mode from the document kind and the session's FormMode, reload fills the grid
 * with every row, and search filters it by code. A double click writes the chosen name into the
 * mode's target control in every top-level window whose object name matches, emits it and closes.
 * With no mode the window stays empty. In maintenance modes, the supplier buttons open the
 * supplier editor, or delete a row and reload.
 */
#include "documents/PartyPickList.h"

#include "core/AppContext.h"
#include "documents/SupplierEditing.h"
#include "masterdata/Dictionary.h"
#include "ui/WindowKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

PartyPickList::PartyPickList(AppContext& ctx, StoreSide side, QWidget* parent)
    : PartyPickList(ctx, DocumentKind{side, DocumentKind::In}, parent)
{
}

PartyPickList::PartyPickList(AppContext& ctx, DocumentKind kind, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_side(kind.side)
    , m_mode(kind.isIn() ? PickModes::stockInMode(kind.side, ctx.session.FormMode)
                         : PickModes::stockOutMode(kind.side, ctx.session.FormMode,
                                                   ctx.session.PrintKind == kind.specialPrintKind()))
    , m_bottomStrip(kind.isIn())
    // the supplier keys work only where the supplier buttons are shown
    , m_list(this, ListFrame::Search, ListFrame::ButtonKeys::WhenShown, QStringLiteral("dbgrd1"))
    , m_hint(new QLabel(QStringLiteral("温馨提示：请双击表格进行选择")))
    , m_idPass(new QLineEdit)
{
    const StoreSide side = kind.side;
    setObjectName(kind.isIn() ? side.pick("TfrmYKRKSS", "TfrmYFRKSS") : side.pick("TfrmYKCKSS", "TfrmYFCKSS"));
    setWindowTitle(QStringLiteral("项目选择"));
    resize(420, 460);
    m_hint->setObjectName("lblJBR");
    m_idPass->setObjectName("edtIdPass");
    m_idPass->setVisible(false);

    m_list.addButton("btnAdd", "新增 F2", Qt::Key_F2, this, &PartyPickList::addSupplier);
    m_list.addButton("btnMod", "修改 F3", Qt::Key_F3, this, &PartyPickList::modifySupplier);
    m_list.addButton("btnDel", "删除 F4", Qt::Key_F4, this, &PartyPickList::deleteSupplier);
    m_list.addButton("btnBack", "返回 ESC", 0, this, &QDialog::reject);
    m_list.layOut(
        {{m_list.search()}, {m_list.grid()}, {m_hint, ListFrame::stretch(), ListFrame::buttons()}, {m_idPass}});
    m_list.keys()->bind(Qt::Key_Escape, [this] { reject(); });

    connect(m_list.search(), &QuickSearchBar::searchChanged, this, &PartyPickList::search);
    connect(m_list.grid(), &RecordGrid::rowDoubleClicked, this, &PartyPickList::pick);

    reload();
}

void PartyPickList::reload()
{
    // Stops the signals of the clear below from triggering search().
    const QSignalBlocker blocker(m_list.search());
    m_list.search()->clear();
    const bool maintenance = m_mode && m_mode->maintenance;
    // The hint shows only in stock-in lists with a non-maintenance mode; the supplier buttons show
    // only in maintenance modes.
    m_hint->setVisible(m_bottomStrip && m_mode && !maintenance);
    for (QPushButton* b : m_list.addedButtons())
        b->setVisible(maintenance);
    m_list.grid()->clear();
    if (!m_mode) // a mode this list does not serve shows an empty window
        return;
    setWindowTitle(m_mode->caption);
    // A mode's own title wins, as with the stock-out handler list titled 领货人员 or 报损人员.
    const QString title = m_mode->title.isEmpty() ? PickModes::nameTitle(m_mode->list) : m_mode->title;
    m_list.grid()->setColumns({{PickModes::nameField(m_mode->list), title, 180},
                               {QStringLiteral("py"), QStringLiteral("拼音码"), 80},
                               {QStringLiteral("wb"), QStringLiteral("五笔码"), 80}});
    m_list.load(m_ctx.db, PickModes::listStatement(m_mode->list));
}

void PartyPickList::search()
{
    if (!m_mode)
        return;
    m_list.load(m_ctx.db, PickModes::searchStatement(m_mode->list, m_list.search()->edit()->text()));
}

void PartyPickList::refresh()
{
    // With an empty search the whole list is reloaded; otherwise the current search is rerun.
    if (m_list.search()->text().isEmpty())
        reload();
    else
        search();
}

void PartyPickList::pick(int row)
{
    if (!m_mode)
        return;
    // The name is trimmed so that it can match a drop-down entry exactly.
    const QString name = m_list.grid()->recordAt(row).value(PickModes::nameField(m_mode->list)).toString().trimmed();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != m_mode->targetWindow)
            continue;
        // A drop-down list takes priority. If the name is not among its entries, findText gives -1
        // and the selection is cleared.
        if (auto* list = window->findChild<QComboBox*>(m_mode->targetControl))
            list->setCurrentIndex(list->findText(name, Qt::MatchExactly));
        else if (auto* edit = window->findChild<QLineEdit*>(m_mode->targetControl))
            edit->setText(name);
    }
    emit picked(name);
    accept();
}

void PartyPickList::addSupplier()
{
    // AddMode lives in the shared session; openSupplierEditor reads it to pass id 0 for a new
    // supplier.
    m_ctx.session.AddMode = true;
    openSupplierEditor();
}

void PartyPickList::modifySupplier()
{
    if (!m_list.rowToModify())
        return;
    m_ctx.session.AddMode = false;
    // The record id goes through the hidden edtIdPass field and is read back as a 64-bit integer;
    // text that does not convert gives 0.
    m_idPass->setText(m_list.grid()->currentValue(QStringLiteral("id")).toString());
    openSupplierEditor();
}

void PartyPickList::openSupplierEditor()
{
    SupplierEditing::open(m_ctx, m_side, m_ctx.session.AddMode ? 0 : m_idPass->text().toLongLong(), this);
}

void PartyPickList::deleteSupplier()
{
    m_list.deleteCurrent(
        ListFrame::nameQuestion(QStringLiteral("jhs")),
        [this](qint64 id, QString* error) {
            // Removes the row by id from the supplier dictionary. The list is reloaded afterwards.
            return DictionaryTable(m_ctx.db, Dictionaries::suppliers()).remove(id, error);
        },
        [this] { reload(); });
}
