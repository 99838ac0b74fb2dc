#include "documents/PartyPickList.h"

#include "core/AppContext.h"
#include "documents/SupplierEditing.h"
#include "ui/Messages.h"
#include "ui/RecordGrid.h"
#include "ui/WindowKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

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
    , m_search(new QLineEdit)
    , m_grid(new RecordGrid)
    , m_hint(new QLabel(QStringLiteral("温馨提示：请双击表格进行选择")))
    , m_add(new QPushButton(QStringLiteral("新增 F2")))
    , m_modify(new QPushButton(QStringLiteral("修改 F3")))
    , m_delete(new QPushButton(QStringLiteral("删除 F4")))
    , m_back(new QPushButton(QStringLiteral("返回 ESC")))
    , m_idPass(new QLineEdit)
{
    const StoreSide side = kind.side;
    setObjectName(kind.isIn() ? side.pick("TfrmYKRKSS", "TfrmYFRKSS") : side.pick("TfrmYKCKSS", "TfrmYFCKSS"));
    setWindowTitle(QStringLiteral("项目选择"));
    resize(420, 460);
    m_search->setObjectName("edtSearch");
    m_grid->setObjectName("dbgrd1");
    m_hint->setObjectName("lblJBR");
    m_add->setObjectName("btnAdd");
    m_modify->setObjectName("btnMod");
    m_delete->setObjectName("btnDel");
    m_back->setObjectName("btnBack");
    m_idPass->setObjectName("edtIdPass");
    m_idPass->setVisible(false);
    for (QPushButton* b : {m_add, m_modify, m_delete, m_back})
        b->setAutoDefault(false);

    auto* searchRow = new QHBoxLayout;
    auto* searchLabel = new QLabel(QStringLiteral("请输入快捷码查找："));
    searchLabel->setBuddy(m_search);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_hint);
    bottom->addStretch();
    for (QPushButton* b : {m_add, m_modify, m_delete, m_back})
        bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_idPass);

    connect(m_search, &QLineEdit::textChanged, this, &PartyPickList::search);
    connect(m_grid, &RecordGrid::rowDoubleClicked, this, &PartyPickList::pick);
    connect(m_add, &QPushButton::clicked, this, &PartyPickList::addSupplier);
    connect(m_modify, &QPushButton::clicked, this, &PartyPickList::modifySupplier);
    connect(m_delete, &QPushButton::clicked, this, &PartyPickList::deleteSupplier);
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);

    auto* keys = new WindowKeys(this);
    keys->bind(Qt::Key_Escape, [this] { reject(); });
    // the supplier keys work only where the supplier buttons are shown
    keys->bind(Qt::Key_F2, [this] { if (m_add->isVisible()) addSupplier(); });
    keys->bind(Qt::Key_F3, [this] { if (m_modify->isVisible()) modifySupplier(); });
    keys->bind(Qt::Key_F4, [this] { if (m_delete->isVisible()) deleteSupplier(); });

    reload();
}

void PartyPickList::reload()
{
    const QSignalBlocker blocker(m_search);
    m_search->clear();
    const bool maintenance = m_mode && m_mode->maintenance;
    m_hint->setVisible(m_bottomStrip && m_mode && !maintenance);
    for (QPushButton* b : {m_add, m_modify, m_delete, m_back})
        b->setVisible(maintenance);
    m_grid->clear();
    if (!m_mode) // a mode this list does not serve shows an empty window
        return;
    setWindowTitle(m_mode->caption);
    const QString title = m_mode->title.isEmpty() ? PickModes::nameTitle(m_mode->list) : m_mode->title;
    m_grid->setColumns({{PickModes::nameField(m_mode->list), title, 180},
                        {QStringLiteral("py"), QStringLiteral("拼音码"), 80},
                        {QStringLiteral("wb"), QStringLiteral("五笔码"), 80}});
    QString error;
    if (!m_grid->load(m_ctx.db, PickModes::listStatement(m_mode->list), &error))
        showDatabaseError(this, error);
}

void PartyPickList::search()
{
    if (!m_mode)
        return;
    QString error;
    if (!m_grid->load(m_ctx.db, PickModes::searchStatement(m_mode->list, m_search->text()), &error))
        showDatabaseError(this, error);
}

void PartyPickList::refresh()
{
    if (m_search->text().trimmed().isEmpty())
        reload();
    else
        search();
}

void PartyPickList::pick(int row)
{
    if (!m_mode)
        return;
    const QString name = m_grid->recordAt(row).value(PickModes::nameField(m_mode->list)).toString().trimmed();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != m_mode->targetWindow)
            continue;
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
    m_ctx.session.AddMode = true;
    openSupplierEditor();
}

void PartyPickList::modifySupplier()
{
    if (m_grid->rowCount() == 0) {
        showMessage(this, QStringLiteral("没有数据可供修改！"));
        return;
    }
    m_ctx.session.AddMode = false;
    m_idPass->setText(m_grid->currentValue(QStringLiteral("id")).toString());
    openSupplierEditor();
}

void PartyPickList::openSupplierEditor()
{
    SupplierEditing::open(m_ctx, m_side, m_ctx.session.AddMode ? 0 : m_idPass->text().toLongLong(), this);
}

void PartyPickList::deleteSupplier()
{
    if (m_grid->rowCount() == 0) {
        reload();
        return;
    }
    const QSqlRecord row = m_grid->currentRecord();
    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    if (id == 0) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("系统提示"),
                        QStringLiteral("请选择要进行【删除】操作的记录！"), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    const QString name = row.value(QStringLiteral("jhs")).toString().trimmed();
    if (askYesNo(this, QStringLiteral("是否删除【%1】？").arg(name))) {
        QString error;
        if (!m_ctx.db.exec({QStringLiteral("delete from jb_jhs where id = ?"), {id}}, &error))
            showDatabaseError(this, error);
    }
    reload();
}
