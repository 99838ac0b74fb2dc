/*
 * Edits operators and their permission boxes. The grid on the left lists Operators::list();
 * picking a row in Idle mode fills the number and name fields and sets the boxes from
 * Operators::rightsOf. Add and Modify each switch the window into an editing mode, in which the
 * same button saves and Delete undoes. Before Operators writes anything, checkedRights validates
 * the fields and builds the permission string from m_boxes, where a box's index is its permission
 * position minus one. m_mode gates the grid so that picking a row cannot overwrite an edit in
 * progress.
 */
#include "admin/OperatorsWindow.h"

#include "core/AppContext.h"
#include "core/Password.h"
#include "ui/Messages.h"
#include "ui/RecordGrid.h"
#include "ui/WindowKeys.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The & before a letter gives the button its Alt shortcut. While editing, Add or Modify shows
// SaveCaption and Delete shows UndoCaption.
const QString AddCaption = QStringLiteral("+  新增(&N)");
const QString ModifyCaption = QStringLiteral("∧  修改(&M)");
const QString DeleteCaption = QStringLiteral("×  删除(&D)");
const QString SaveCaption = QStringLiteral("√  保存(&S)");
const QString UndoCaption = QStringLiteral("-  还原(&B)");
// toggleWholePage reads the button's caption to decide whether to tick or to clear, so these two
// texts also hold its state.
const QString TickAllCaption = QStringLiteral("全部选定");
const QString ClearAllCaption = QStringLiteral("全部不选");

// A box whose permission position is given outright instead of being counted from the page order.
struct LaterBox
{
    int position;
    const char* caption;
};

struct RightsPage
{
    const char* title;
    QList<const char*> boxes; // captions of the page's boxes, in the order of the permission string
    QList<LaterBox> later = {}; // positions added after the first 45, shown on the page of their menu
};

// The permission string's positions, page by page.
const QList<RightsPage>& rightsPages()
{
    // Built once, on the first call. Counting the boxes gives positions 1–8 on the first page,
    // then 9–17, 18–22, 23–31, 32–36, 37–43 and 44–45. Position 46 goes on the third page, after
    // its five counted boxes.
    static const QList<RightsPage> pages{
        {"基本设置",
         {"01 - 药品资料", "02 - 药品产地", "03 - 药品规格", "04 - 计量单位", "05 - 库房和领货单位", "06 - 供货单位",
          "07 - 经办人", "08 - 药品类别"}},
        {"药库管理",
         {"01 - 药库入库", "02 - 盘点入库", "03 - 库存状况", "04 - 库存积压药品", "05 - 库存缺货药品",
          "06 - 库存药品有效期查看", "07 - 药品调价", "08 - 药库出库", "09 - 报损出库"}},
        {"药库报表",
         {"01 - 入库查询", "02 - 入库统计", "03 - 调价记录查询", "04 - 出库查询", "05 - 出库统计"},
         {{46, "07 - 追溯码查询（药库、药房）"}}},
        {"药房管理",
         {"01 - 药房入库", "02 - 盘点入库", "03 - 库存状况", "04 - 库存积压药品", "05 - 库存缺货药品",
          "06 - 库存药品有效期查看", "07 - 药品调价", "08 - 药房出库", "09 - 报损出库"}},
        {"药房报表", {"01 - 入库查询", "02 - 入库统计", "03 - 调价记录查询", "04 - 出库查询", "05 - 出库统计"}},
        {"系统设置",
         {"01 - 数据备份", "02 - 数据恢复", "03 - 数据初始", "04 - 用户设置", "05 - 修改单位信息", "06 - 设置药品编号",
          "07 - 供货商款项"}},
        {"高级权限", {"01 - 导出数据", "02 - 修改报表"}},
    };
    return pages;
}

} // namespace

OperatorsWindow::OperatorsWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx), m_operators(ctx.db), m_number(new QLineEdit), m_name(new QLineEdit), m_shownName(new QLineEdit)
    , m_addButton(new QPushButton(AddCaption)), m_modifyButton(new QPushButton(ModifyCaption))
    , m_deleteButton(new QPushButton(DeleteCaption)), m_collectButton(new QPushButton(QStringLiteral("保存权限 F2")))
    , m_wholePageButton(new QPushButton(TickAllCaption)), m_closeButton(new QPushButton(QStringLiteral("关闭返回 Esc")))
    , m_grid(new RecordGrid), m_pages(new QTabWidget)
{
    setObjectName(QStringLiteral("TfrmSZYH"));
    setWindowTitle(QStringLiteral("用户设置"));
    m_number->setObjectName(QStringLiteral("edt1"));
    m_name->setObjectName(QStringLiteral("edt2"));
    m_shownName->setObjectName(QStringLiteral("edt3"));
    m_shownName->setEnabled(false);
    m_addButton->setObjectName(QStringLiteral("btn1"));
    m_modifyButton->setObjectName(QStringLiteral("btn2"));
    m_deleteButton->setObjectName(QStringLiteral("btn3"));
    m_collectButton->setObjectName(QStringLiteral("btn4"));
    m_collectButton->setVisible(false);
    m_closeButton->setObjectName(QStringLiteral("btn5"));
    m_wholePageButton->setObjectName(QStringLiteral("btn6"));
    for (QPushButton* b : {m_addButton, m_modifyButton, m_deleteButton, m_collectButton, m_wholePageButton, m_closeButton})
        b->setAutoDefault(false);
    m_grid->setObjectName(QStringLiteral("dbgrd1"));
    m_grid->setColumns({{QStringLiteral("bh"), QStringLiteral("工号"), 80}, {QStringLiteral("mz"), QStringLiteral("用户"), 120}});
    m_grid->setMinimumWidth(240);
    m_pages->setObjectName(QStringLiteral("pgc1"));

    // position runs on across pages, so each page's counted boxes continue where the previous page
    // stopped. m_boxes starts as PermissionCount null slots, and each slot is filled at position −
    // 1.
    int position = 0;
    m_boxes.fill(nullptr, PermissionCount);
    for (const RightsPage& rights : rightsPages()) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("page") + QString::fromUtf8(rights.title));
        auto* grid = new QGridLayout(page);
        int i = 0;
        const auto addBox = [&](int at, const char* caption) {
            auto* box = new QCheckBox(QString::fromUtf8(caption));
            box->setObjectName(QStringLiteral("chk%1").arg(at));
            // Five rows per column: the sixth box on a page goes to row 0 of column 1, so position
            // 46 sits beside position 18 on its page.
            grid->addWidget(box, i % 5, i / 5);
            m_boxes[at - 1] = box;
            ++i;
        };
        for (const char* caption : rights.boxes)
            addBox(++position, caption);
        for (const LaterBox& later : rights.later)
            addBox(later.position, later.caption);
        // The stretch in row 5 and in column 2 pushes the boxes to the top left of the page.
        grid->setRowStretch(5, 1);
        grid->setColumnStretch(2, 1);
        m_pages->addTab(page, QString::fromUtf8(rights.title));
    }
    // Every slot must have received a box; a skipped position would leave a null that boxes()
    // dereferences.
    Q_ASSERT(!m_boxes.contains(nullptr));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("工    号：")), 0, 0);
    fields->addWidget(m_number, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("用    户：")), 1, 0);
    fields->addWidget(m_name, 1, 1);
    auto* top = new QVBoxLayout;
    auto* hint = new QLabel(QStringLiteral("提示：新增用户的初始密码为空，请登录后自行修改。"));
    hint->setObjectName(QStringLiteral("hintLabel"));
    top->addWidget(hint);
    top->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_modifyButton);
    buttons->addWidget(m_deleteButton);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addLayout(buttons);
    left->addWidget(m_grid, 1);

    auto* rightsHint = new QLabel(QStringLiteral("用户权限设置 - 是指管理员可以限制或开通用户的使用某项菜单（功能）的权限。"));
    rightsHint->setObjectName(QStringLiteral("rightsHintLabel"));
    rightsHint->setWordWrap(true);
    auto* shown = new QHBoxLayout;
    shown->addWidget(new QLabel(QStringLiteral("当前用户：")));
    shown->addWidget(m_shownName, 1);
    shown->addWidget(m_wholePageButton);
    shown->addWidget(m_collectButton);
    auto* right = new QVBoxLayout;
    right->addWidget(rightsHint);
    right->addLayout(shown);
    right->addWidget(m_pages, 1);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(m_closeButton);
    right->addLayout(closeRow);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    setFixedSize(780, 440);

    // The disabled m_shownName mirrors whatever the name field holds, whether typed or loaded, and
    // collectRights checks it for the administrator's name.
    connect(m_name, &QLineEdit::textChanged, m_shownName, &QLineEdit::setText);
    connect(m_addButton, &QPushButton::clicked, this, &OperatorsWindow::addClicked);
    connect(m_modifyButton, &QPushButton::clicked, this, &OperatorsWindow::modifyClicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &OperatorsWindow::deleteClicked);
    // The lambda drops the string that collectRights returns; the button is hidden in any case.
    connect(m_collectButton, &QPushButton::clicked, this, [this] { collectRights(); });
    connect(m_wholePageButton, &QPushButton::clicked, this, &OperatorsWindow::toggleWholePage);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // While adding or modifying, grid clicks are ignored, so the typed fields and boxes stay as
    // they are.
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (m_mode == Mode::Idle)
            showRow(index.row());
    });
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_Escape, m_closeButton, false);

    // moving through the list with the keyboard shows the operator under the cursor, as a click does
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_mode == Mode::Idle && current.isValid())
                    showRow(current.row());
            });

    // The fields start disabled, and the list is then loaded with the window idle.
    setMode(Mode::Idle);
    showOperators();
}

void OperatorsWindow::showOperators()
{
    QString error;
    // The grid is reloaded after every successful add, modify or delete. On failure the fields
    // keep what they showed.
    if (!m_grid->load(m_ctx.db, Operators::list(), &error)) {
        showDatabaseError(this, error);
        return;
    }
    // With no operators the fields are emptied, but the boxes keep their ticks.
    if (m_grid->rowCount() == 0) {
        m_number->clear();
        m_name->clear();
        return;
    }
    // Row 0 fills the fields and the boxes, and the first tab is brought forward.
    showRow(0);
    m_pages->setCurrentIndex(0);
}

void OperatorsWindow::showRow(int row)
{
    // Rows out of range, including −1, are ignored.
    if (row < 0 || row >= m_grid->rowCount())
        return;
    const QSqlRecord record = m_grid->recordAt(row);
    m_number->setText(record.value(QStringLiteral("bh")).toString().trimmed());
    m_name->setText(record.value(QStringLiteral("mz")).toString().trimmed());
    // The rights are looked up by the number now in the field, not read from the grid.
    showRights(m_number->text());
}

void OperatorsWindow::showRights(const QString& number)
{
    QString error;
    bool found = false;
    const QString rights = m_operators.rightsOf(number, &found, &error);
    // rightsOf has no ok flag, so a non-empty message is taken as failure.
    if (!error.isEmpty()) {
        showDatabaseError(this, error);
        return;
    }
    if (!found)
        return;
    // The string is laid over the current ticks. Positions it lacks, or where it holds neither '0'
    // nor '1', keep the state the previous operator left.
    QList<bool> ticked = boxes();
    applyRightsText(rights, ticked);
    setBoxes(ticked);
}

void OperatorsWindow::setMode(Mode mode)
{
    // In Adding the Modify button is disabled, and in Modifying the Add button is, so only the
    // button that started the edit can save it. Delete acts as Undo in both modes.
    m_mode = mode;
    m_addButton->setText(mode == Mode::Adding ? SaveCaption : AddCaption);
    m_addButton->setEnabled(mode != Mode::Modifying);
    m_modifyButton->setText(mode == Mode::Modifying ? SaveCaption : ModifyCaption);
    m_modifyButton->setEnabled(mode != Mode::Adding);
    m_deleteButton->setText(mode == Mode::Idle ? DeleteCaption : UndoCaption);
    // Number and name can be typed only while editing.
    m_number->setEnabled(mode != Mode::Idle);
    m_name->setEnabled(mode != Mode::Idle);
}

QList<bool> OperatorsWindow::boxes() const
{
    QList<bool> ticked;
    for (const QCheckBox* box : m_boxes)
        ticked.append(box->isChecked());
    return ticked;
}

void OperatorsWindow::setBoxes(const QList<bool>& ticked)
{
    for (qsizetype i = 0; i < m_boxes.size() && i < ticked.size(); ++i)
        m_boxes[i]->setChecked(ticked[i]);
}

void OperatorsWindow::clearBoxes()
{
    // Called when an add starts and on undo, so a new operator begins with nothing ticked.
    setBoxes(QList<bool>(m_boxes.size(), false));
}

std::optional<QString> OperatorsWindow::collectRights()
{
    // Both refusals show a message and return nullopt, which every caller takes as "do not save".
    if (m_number->text().trimmed().isEmpty()) {
        showMessage(this, QStringLiteral("请选择用户！"));
        return std::nullopt;
    }
    // Here the administrator is recognised by the shown name alone, so the string is refused for
    // anyone whose name field reads 管理员.
    if (m_shownName->text().trimmed() == QStringLiteral("管理员")) {
        showMessage(this, QStringLiteral("管理员不允许修改权限！"));
        return std::nullopt;
    }
    // One character per box, in m_boxes order, which is permission order: with only box 1 ticked
    // the string is "1" followed by zeros.
    return rightsText(boxes());
}

void OperatorsWindow::toggleWholePage()
{
    // Only the boxes of the tab in front change. The caption then flips, and it stays flipped when
    // another tab is brought forward.
    const bool tick = m_wholePageButton->text() == TickAllCaption;
    for (QCheckBox* box : m_pages->currentWidget()->findChildren<QCheckBox*>())
        box->setChecked(tick);
    m_wholePageButton->setText(tick ? ClearAllCaption : TickAllCaption);
}

void OperatorsWindow::addClicked()
{
    // In Idle this clears the fields and boxes and starts adding. Saving happens on the next
    // click, while the caption reads Save.
    if (m_mode == Mode::Idle) {
        m_number->clear();
        m_name->clear();
        m_shownName->clear();
        clearBoxes();
        setMode(Mode::Adding);
        m_number->setFocus();
        return;
    }
    // A failed save keeps the window in Adding with what was typed. After a save, showOperators
    // fills the fields from row 0, and they are then emptied again, which leaves the boxes showing
    // row 0's rights.
    if (m_mode == Mode::Adding && saveNew()) {
        showOperators();
        m_number->clear();
        m_name->clear();
        setMode(Mode::Idle);
    }
}

void OperatorsWindow::modifyClicked()
{
    if (m_mode == Mode::Idle) {
        // Without a row under the grid's cursor there is nothing to modify.
        if (m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0)
            return;
        // the operator modified is the one under the grid's cursor, also after an add emptied the fields
        showRow(m_grid->currentRowIndex());
        // Only the number 1000 is refused here; the name is checked by collectRights when saving.
        if (m_number->text().trimmed() == QStringLiteral("1000")) {
            showMessage(this, QStringLiteral("不能修改管理员！"));
            return;
        }
        // m_oldNumber is the key the update looks for, and the number the duplicate check lets
        // pass.
        m_oldNumber = m_number->text().trimmed();
        setMode(Mode::Modifying);
        m_number->setFocus();
        return;
    }
    // A failed save stays in Modifying with the edits in place.
    if (m_mode == Mode::Modifying && saveModified()) {
        setMode(Mode::Idle);
        showOperators();
    }
}

std::optional<QString> OperatorsWindow::checkedRights(const QString& number, const QString& name, const QString& ownNumber)
{
    // Callers pass trimmed text, so a field holding only spaces counts as empty.
    if (number.isEmpty() || name.isEmpty()) {
        showMessage(this, QStringLiteral("工号和用户不能为空！"));
        return std::nullopt;
    }
    QString error;
    bool ok = false;
    const bool taken = m_operators.exists(number, &ok, &error);
    if (!ok) {
        showDatabaseError(this, error);
        return std::nullopt;
    }
    // A number already in the table is refused unless it is the operator's own number while
    // modifying. When adding, ownNumber is empty and never equals the non-empty number.
    if (taken && number != ownNumber) {
        showMessage(this, QStringLiteral("该工号已经存在，请重新输入！"));
        m_number->setFocus();
        return std::nullopt;
    }
    const std::optional<QString> rights = collectRights();
    // An all-zero string, with every box cleared, is refused. A refusal inside collectRights
    // passes through as nullopt.
    if (rights && *rights == QString(PermissionCount, QLatin1Char('0'))) {
        showMessage(this, QStringLiteral("未对用户进行授权，无法进行保存！"));
        return std::nullopt;
    }
    return rights;
}

bool OperatorsWindow::saveNew()
{
    const QString number = m_number->text().trimmed();
    const QString name = m_name->text().trimmed();
    const std::optional<QString> rights = checkedRights(number, name, QString());
    if (!rights)
        return false;
    QString error;
    // Operators::add gives the new operator the empty password and tsqx "000".
    if (!m_operators.add(number, name, *rights, &error)) {
        showDatabaseError(this, error);
        return false;
    }
    return true;
}

bool OperatorsWindow::saveModified()
{
    const QString number = m_number->text().trimmed();
    const QString name = m_name->text().trimmed();
    const std::optional<QString> rights = checkedRights(number, name, m_oldNumber);
    if (!rights)
        return false;
    QString error;
    if (!m_operators.modify(m_oldNumber, number, name, *rights, &error)) {
        showDatabaseError(this, error);
        return false;
    }
    // the logged-in operator renumbered or renamed himself: the session follows, so his lock screen, password
    // change and the documents he saves still find him
    if (m_oldNumber == m_ctx.session.OperatorNo.trimmed()) {
        // The session takes the new trimmed values. The stored session number is compared trimmed,
        // so padding in it still matches.
        m_ctx.session.OperatorNo = number;
        m_ctx.session.OperatorName = name;
    }
    return true;
}

void OperatorsWindow::deleteClicked()
{
    // Outside Idle this button is Undo. It drops the edit without touching the table and empties
    // the fields and boxes, while the grid keeps its rows.
    if (m_mode != Mode::Idle) {
        setMode(Mode::Idle);
        m_number->clear();
        m_name->clear();
        m_shownName->clear();
        clearBoxes();
        return;
    }
    if (m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0)
        return;
    // the row the grid's cursor is on is the one deleted, so that row is the one checked
    const QSqlRecord row = m_grid->currentRecord();
    const QString number = row.value(QStringLiteral("bh")).toString().trimmed();
    const QString name = row.value(QStringLiteral("mz")).toString().trimmed();
    // isAdministrator tests both number and name, so either one alone protects the row.
    if (isAdministrator(number, name)) {
        showMessage(this, QStringLiteral("不能删除【管理员】！"));
        return;
    }
    // The logged-in operator is recognised by number only.
    if (number == m_ctx.session.OperatorNo.trimmed()) {
        showMessage(this, QStringLiteral("不能删除当前登录的用户【%1】！").arg(name));
        return;
    }
    if (!askYesNo(this, QStringLiteral("确认删除【%1】？").arg(name)))
        return;
    QString error;
    if (!m_operators.remove(number, &error)) {
        showDatabaseError(this, error);
        return;
    }
    // After the reload the fields show row 0, not the row next to the one deleted.
    showOperators();
}
