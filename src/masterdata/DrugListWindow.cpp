/*
 * Shows the drug catalogue in a dialog built on a ListFrame: the constructor lays out the command
 * buttons, sort buttons, type filter and grid, then loads the default list. Every change of view
 * (reload, a sort button, the search text or a type button) builds a Statement from DrugCatalogue
 * and passes it to display(), which loads the grid and then sets the record count. Add and modify
 * set session.AddMode before opening a modal DrugEditor, whose saved signal reloads the list.
 * Print passes a print kind and a statement to the shared print tools through the session.
 */
#include "masterdata/DrugListWindow.h"

#include "core/AppContext.h"
#include "masterdata/DrugEditor.h"
#include "masterdata/DrugImportWindow.h"
#include "printing/PrintTools.h"
#include "ui/Messages.h"
#include "ui/QuickSearchBar.h"
#include "ui/RecordGrid.h"
#include "ui/RowMoveButtons.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

DrugListWindow::DrugListWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_catalogue(ctx.db),
      m_list(this, ListFrame::Search | ListFrame::RowMoves, ListFrame::ButtonKeys::Always),
      m_types(new QButtonGroup(this)), m_status(new QLabel)
{
    setObjectName(QStringLiteral("TfrmYpInfo"));
    setWindowTitle(QStringLiteral("药品资料"));
    resize(1000, 600);
    m_status->setObjectName(QStringLiteral("lblCount"));

    // the buttons
    ListFrame::Row commands;
    // Each addButton call binds its key to the handler; the import button has no key (0) and
    // reloads only when importDrugs returns true.
    commands << m_list.addButton("btnAdd", "新增 F2", Qt::Key_F2, this, &DrugListWindow::addDrug)
             << m_list.addButton("btnMod", "修改 F3", Qt::Key_F3, this, &DrugListWindow::modifyDrug)
             << m_list.addButton("btnDel", "删除 F4", Qt::Key_F4, this, &DrugListWindow::deleteDrug)
             << m_list.addButton("btnPrint", "打印 F5", Qt::Key_F5, this, &DrugListWindow::printCatalogue)
             << m_list.addButton("btnImport", "导入", 0, this, [this] {
                    if (importDrugs(m_ctx, this))
                        reload();
                });
    // The row-move buttons and a stretch push the back button to the far end; Escape rejects the
    // dialog.
    commands << m_list.rowMoves() << ListFrame::stretch()
             << m_list.addButton("btnBack", "返回 ESC", Qt::Key_Escape, this, &QDialog::reject);

    // the sort orders
    auto* sortBox = new QGroupBox;
    sortBox->setObjectName(QStringLiteral("grpSort"));
    auto* sortLayout = new QHBoxLayout(sortBox);
    auto* sorts = new QButtonGroup(this);
    // Each sort button captures its own DrugOrder, and clicking it lists in that order without the
    // search text or type filter.
    const struct { const char* name; const char* caption; DrugOrder order; } sortButtons[] = {
        {"rbSortName", "按药品名称排序", DrugOrder::Name},
        {"rbSortWholesale", "按批发价排序", DrugOrder::WholesalePrice},
        {"rbSortBulkPrice", "按整量批价排序", DrugOrder::BulkPrice},
        {"rbSortRetail", "按零售价排序", DrugOrder::RetailPrice},
        {"rbSortMaker", "按生产厂商排序", DrugOrder::ManufacturerDescending},
        {"rbSortType", "按类型排序", DrugOrder::Type},
    };
    for (const auto& s : sortButtons) {
        auto* button = new QRadioButton(QString::fromUtf8(s.caption));
        button->setObjectName(QString::fromUtf8(s.name));
        sorts->addButton(button);
        sortLayout->addWidget(button);
        const DrugOrder order = s.order;
        connect(button, &QRadioButton::clicked, this, [this, order] { sortBy(order); });
    }
    // The name order is checked at opening so the buttons match what reload() lists.
    sorts->buttons().first()->setChecked(true);

    // the type filter beside the search field
    ListFrame::Row filter{m_list.search()};
    const struct { const char* name; const char* caption; } typeButtons[] = {
        {"rbAll", "所有"}, {"rbWestern", "西药"}, {"rbPatent", "中成药"}, {"rbHerbal", "中草药"}, {"rbMaterial", "卫生材料"},
    };
    // Every type button runs search(), so a new type is applied together with the current search
    // text.
    for (const auto& t : typeButtons) {
        auto* button = new QRadioButton(QString::fromUtf8(t.caption));
        button->setObjectName(QString::fromUtf8(t.name));
        m_types->addButton(button);
        filter << button;
        connect(button, &QRadioButton::clicked, this, &DrugListWindow::search);
    }
    // The first button (所有) is the default, and search() treats it as no type filter.
    m_types->buttons().first()->setChecked(true);

    // The frame's rows from top to bottom: commands, sort box, search with type filter, grid,
    // count label.
    m_list.layOut({commands, {sortBox}, filter, {m_list.grid()}, {m_status}});

    // Only 名称 and 产地 show a caption that differs from the field; the twelve looped columns use one
    // text for both and a width of 70.
    QList<GridColumn> columns{{"药品编号", "药品编号", 70}, {"名称", "药品名称", 160}};
    for (const char* c : {"拼音码", "五笔码", "自编码", "单位", "换算系数", "整量单位", "规格", "批发价", "整量批价",
                          "零售价", "库存上限", "库存下限"})
        columns.append({QString::fromUtf8(c), QString::fromUtf8(c), 70});
    columns.append({"产地", "生产厂商", 140});
    columns.append({"类型", "类型", 70});
    columns.append({"供货商", "供货商", 140});
    m_list.grid()->setColumns(columns);

    connect(m_list.grid(), &RecordGrid::rowDoubleClicked, this, &DrugListWindow::modifyDrug);
    connect(m_list.search(), &QuickSearchBar::searchChanged, this, &DrugListWindow::search);

    // The first load runs in the constructor, so the window opens with the list filled and the
    // search field focused.
    reload();
    m_list.search()->edit()->setFocus();
}

void DrugListWindow::reload()
{
    display(DrugCatalogue::list());
}

void DrugListWindow::display(const Statement& statement)
{
    // A failed load leaves the count label as it was.
    if (!m_list.load(m_ctx.db, statement))
        return;
    // the count is one aggregate statement, so a long catalogue is not fetched row by row to count it; an empty
    // result shows 0 rather than the count of the list shown before
    QString error;
    const int rows = m_catalogue.count(statement, &error);
    if (!error.isEmpty()) {
        showDatabaseError(this, error);
        return;
    }
    m_status->setText(QStringLiteral("当前记录合计：%1条").arg(rows));
}

void DrugListWindow::sortBy(DrugOrder order)
{
    display(DrugCatalogue::list(order));
}

void DrugListWindow::search()
{
    // checkedButton can be null; both null and the first button pass a null type. For example,
    // clicking 西药 passes "西药" as the type.
    QAbstractButton* type = m_types->checkedButton();
    const QString typeName = type && type != m_types->buttons().first() ? type->text() : QString();
    display(DrugCatalogue::search(m_list.search()->text(), typeName));
}

void DrugListWindow::addDrug()
{
    // AddMode lives in the shared session, so it must be set before the editor opens; the id
    // passed is 0 when adding.
    m_ctx.session.AddMode = true;
    openEditor(0);
}

void DrugListWindow::modifyDrug()
{
    // Nothing happens when rowToModify gives no row; a double-click on the grid also arrives here.
    if (const std::optional<qint64> id = m_list.rowToModify()) {
        m_ctx.session.AddMode = false;
        openEditor(*id);
    }
}

void DrugListWindow::openEditor(qint64 id)
{
    // exec blocks until the editor closes, so a reload triggered by saved runs while the editor is
    // still open; the editor is deleted right afterwards.
    auto* editor = new DrugEditor(m_ctx, id, this);
    connect(editor, &DrugEditor::saved, this, &DrugListWindow::reload);
    editor->exec();
    delete editor;
}

void DrugListWindow::deleteDrug()
{
    // deleteCurrent gets the question built from the 名称 column, the removal through DrugCatalogue,
    // and reload() to run afterwards.
    m_list.deleteCurrent(
        ListFrame::nameQuestion(QStringLiteral("名称")),
        [this](qint64 id, QString* error) { return m_catalogue.remove(id, error); }, [this] { reload(); });
}

void DrugListWindow::printCatalogue()
{
    // The print tools read both the kind and the full-catalogue statement from the session, so
    // both are set before they open.
    m_ctx.session.PrintKind = 27;
    m_ctx.session.PrintSql = DrugCatalogue::printAll();
    openPrintTools(m_ctx, this);
}
