#include "masterdata/DictionaryListWindow.h"

#include "core/AppContext.h"
#include "masterdata/DictionaryEditor.h"
#include "ui/Messages.h"
#include "ui/QuickSearchBar.h"
#include "ui/RecordGrid.h"
#include "ui/WindowKeys.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DictionaryListWindow::DictionaryListWindow(AppContext& ctx, DictionaryKind kind, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_table(ctx.db, std::move(kind)), m_search(new QuickSearchBar),
      m_grid(new RecordGrid)
{
    setObjectName(m_table.kind().listWindow);
    setWindowTitle(m_table.kind().listCaption);
    resize(640, 460);
    m_grid->setObjectName(QStringLiteral("dbgrdShow"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto addButton = [&](const char* name, const char* caption) {
        auto* button = new QPushButton(QString::fromUtf8(caption));
        button->setObjectName(QString::fromUtf8(name));
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    QPushButton* add = addButton("btnAdd", "新增 F2");
    QPushButton* modify = addButton("btnMod", "修改 F3");
    QPushButton* remove = addButton("btnDel", "删除 F4");
    QPushButton* back = addButton("btnBack", "返回 ESC");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &DictionaryListWindow::addRecord);
    connect(modify, &QPushButton::clicked, this, &DictionaryListWindow::modifyRecord);
    connect(remove, &QPushButton::clicked, this, &DictionaryListWindow::deleteRecord);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QuickSearchBar::searchChanged, this, &DictionaryListWindow::search);
    connect(m_grid, &RecordGrid::rowDoubleClicked, this, &DictionaryListWindow::rowDoubleClicked);
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, add, false);
    keys->bindButton(Qt::Key_F3, modify, false);
    keys->bindButton(Qt::Key_F4, remove, false);
    keys->bindButton(Qt::Key_Escape, back, false);

    QList<GridColumn> columns;
    for (const DictionaryColumn& c : m_table.kind().columns) {
        if (!c.hidden)
            columns.append({c.field, c.title, c.width});
    }
    m_grid->setColumns(columns);
    reload();
    m_search->edit()->setFocus();
}

void DictionaryListWindow::reload()
{
    if (!kind().isValid())
        return;
    QString error;
    if (!m_grid->load(m_ctx.db, m_table.list(), &error))
        showDatabaseError(this, error);
}

void DictionaryListWindow::search(const QString& text)
{
    if (!kind().isValid())
        return;
    QString error;
    if (!m_grid->load(m_ctx.db, m_table.search(text), &error))
        showDatabaseError(this, error);
}

void DictionaryListWindow::addRecord()
{
    if (!kind().isValid())
        return;
    m_ctx.session.AddMode = true;
    openEditor(0);
}

void DictionaryListWindow::modifyRecord()
{
    if (!kind().isValid())
        return;
    if (m_grid->rowCount() == 0) {
        showMessage(this, QStringLiteral("没有数据可供修改！"));
        return;
    }
    m_ctx.session.AddMode = false;
    openEditor(m_grid->currentValue(QStringLiteral("id")).toLongLong());
}

void DictionaryListWindow::openEditor(qint64 id)
{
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
    const QString name = row.value(kind().nameColumn).toString().trimmed();
    if (askYesNo(this, QStringLiteral("是否删除【%1】？").arg(name))) {
        QString error;
        if (!m_table.remove(id, &error)) {
            showDatabaseError(this, error);
            return;
        }
        reload();
        emit changed();
        return;
    }
    reload();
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
        if (m_ctx.session.UnitPickTarget != 1 && m_ctx.session.UnitPickTarget != 2)
            return;
        break;
    case RowDoubleClick::Pick:
        break;
    }
    emit picked(m_grid->recordAt(row).value(kind().nameColumn).toString().trimmed());
    accept();
}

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
