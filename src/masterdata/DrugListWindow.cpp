#include "masterdata/DrugListWindow.h"

#include "core/AppContext.h"
#include "masterdata/DrugEditor.h"
#include "masterdata/DrugImportWindow.h"
#include "printing/PrintTools.h"
#include "ui/Messages.h"
#include "ui/QuickSearchBar.h"
#include "ui/RecordGrid.h"
#include "ui/RowMoveButtons.h"
#include "ui/WindowKeys.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DrugListWindow::DrugListWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_catalogue(ctx.db), m_search(new QuickSearchBar), m_types(new QButtonGroup(this)),
      m_grid(new RecordGrid), m_status(new QLabel)
{
    setObjectName(QStringLiteral("TfrmYpInfo"));
    setWindowTitle(QStringLiteral("药品资料"));
    resize(1000, 600);
    m_grid->setObjectName(QStringLiteral("dbgrdShow"));
    m_status->setObjectName(QStringLiteral("lblCount"));

    // the buttons
    auto* commands = new QHBoxLayout;
    const auto addButton = [&](const char* name, const char* caption) {
        auto* button = new QPushButton(QString::fromUtf8(caption));
        button->setObjectName(QString::fromUtf8(name));
        button->setAutoDefault(false);
        commands->addWidget(button);
        return button;
    };
    QPushButton* add = addButton("btnAdd", "新增 F2");
    QPushButton* modify = addButton("btnMod", "修改 F3");
    QPushButton* remove = addButton("btnDel", "删除 F4");
    QPushButton* print = addButton("btnPrint", "打印 F5");
    QPushButton* import = addButton("btnImport", "导入");
    commands->addWidget(new RowMoveButtons(m_grid));
    commands->addStretch();
    QPushButton* back = addButton("btnBack", "返回 ESC");

    // the sort orders
    auto* sortBox = new QGroupBox;
    sortBox->setObjectName(QStringLiteral("grpSort"));
    auto* sortLayout = new QHBoxLayout(sortBox);
    auto* sorts = new QButtonGroup(this);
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
    sorts->buttons().first()->setChecked(true);

    // the type filter beside the search field
    auto* filterLayout = new QHBoxLayout;
    filterLayout->addWidget(m_search, 1);
    const struct { const char* name; const char* caption; } typeButtons[] = {
        {"rbAll", "所有"}, {"rbWestern", "西药"}, {"rbPatent", "中成药"}, {"rbHerbal", "中草药"}, {"rbMaterial", "卫生材料"},
    };
    for (const auto& t : typeButtons) {
        auto* button = new QRadioButton(QString::fromUtf8(t.caption));
        button->setObjectName(QString::fromUtf8(t.name));
        m_types->addButton(button);
        filterLayout->addWidget(button);
        connect(button, &QRadioButton::clicked, this, &DrugListWindow::search);
    }
    m_types->buttons().first()->setChecked(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(sortBox);
    layout->addLayout(filterLayout);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);

    QList<GridColumn> columns{{"药品编号", "药品编号", 70}, {"名称", "药品名称", 160}};
    for (const char* c : {"拼音码", "五笔码", "自编码", "单位", "换算系数", "整量单位", "规格", "批发价", "整量批价",
                          "零售价", "库存上限", "库存下限"})
        columns.append({QString::fromUtf8(c), QString::fromUtf8(c), 70});
    columns.append({"产地", "生产厂商", 140});
    columns.append({"类型", "类型", 70});
    columns.append({"供货商", "供货商", 140});
    m_grid->setColumns(columns);

    connect(add, &QPushButton::clicked, this, &DrugListWindow::addDrug);
    connect(modify, &QPushButton::clicked, this, &DrugListWindow::modifyDrug);
    connect(remove, &QPushButton::clicked, this, &DrugListWindow::deleteDrug);
    connect(print, &QPushButton::clicked, this, &DrugListWindow::printCatalogue);
    connect(import, &QPushButton::clicked, this, [this] {
        if (importDrugs(m_ctx, this))
            reload();
    });
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &RecordGrid::rowDoubleClicked, this, &DrugListWindow::modifyDrug);
    connect(m_search, &QuickSearchBar::searchChanged, this, &DrugListWindow::search);
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, add, false);
    keys->bindButton(Qt::Key_F3, modify, false);
    keys->bindButton(Qt::Key_F4, remove, false);
    keys->bindButton(Qt::Key_F5, print, false);
    keys->bindButton(Qt::Key_Escape, back, false);

    reload();
    m_search->edit()->setFocus();
}

void DrugListWindow::reload()
{
    display(DrugCatalogue::list());
}

void DrugListWindow::display(const Statement& statement)
{
    QString error;
    if (!m_grid->load(m_ctx.db, statement, &error)) {
        showDatabaseError(this, error);
        return;
    }
    // the count is one aggregate statement, so a long catalogue is not fetched row by row to count it; an empty
    // result shows 0 rather than the count of the list shown before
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
    QAbstractButton* type = m_types->checkedButton();
    const QString typeName = type && type != m_types->buttons().first() ? type->text() : QString();
    display(DrugCatalogue::search(m_search->text(), typeName));
}

void DrugListWindow::addDrug()
{
    m_ctx.session.AddMode = true;
    openEditor(0);
}

void DrugListWindow::modifyDrug()
{
    if (m_grid->rowCount() == 0) {
        showMessage(this, QStringLiteral("没有数据可供修改！"));
        return;
    }
    m_ctx.session.AddMode = false;
    openEditor(m_grid->currentValue(QStringLiteral("id")).toLongLong());
}

void DrugListWindow::openEditor(qint64 id)
{
    auto* editor = new DrugEditor(m_ctx, id, this);
    connect(editor, &DrugEditor::saved, this, &DrugListWindow::reload);
    editor->exec();
    delete editor;
}

void DrugListWindow::deleteDrug()
{
    if (m_grid->rowCount() == 0) {
        reload();
        return;
    }
    const QSqlRecord row = m_grid->currentRecord();
    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    if (id == 0) {
        showSystemMessage(this, QStringLiteral("请选择要进行【删除】操作的记录！"));
        return;
    }
    if (askYesNo(this, QStringLiteral("是否删除【%1】？").arg(row.value(QStringLiteral("名称")).toString().trimmed()))) {
        QString error;
        if (!m_catalogue.remove(id, &error))
            showDatabaseError(this, error);
    }
    reload();
}

void DrugListWindow::printCatalogue()
{
    m_ctx.session.PrintKind = 27;
    m_ctx.session.PrintSql = DrugCatalogue::printAll();
    openPrintTools(m_ctx, this);
}
