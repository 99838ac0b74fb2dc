/*
 * Builds the dialog that empties chosen groups of tables: one check box per entry of
 * DataInitialisation::groups(), sorted into three titled columns, and a start button that passes
 * the ticked entries to DataInitialisation::run after a confirmation. The boxes are kept in
 * m_boxes in the order of groups(), so a box's index in that list is the index that run receives.
 */
#include "admin/InitialisationWindow.h"

#include "admin/DataInitialisation.h"
#include "core/AppContext.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

InitialisationWindow::InitialisationWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("TfrmSJCS"));
    setWindowTitle(QStringLiteral("数据初始"));
    // Box n, counting from 1, gets the object name chkn and stands for the groups() entry n−1; the
    // sections below refer to boxes by that 1-based number.
    for (int i = 0; i < DataInitialisation::groups().size(); ++i) {
        auto* box = new QCheckBox(DataInitialisation::groups().at(i).caption);
        box->setObjectName(QStringLiteral("chk%1").arg(i + 1));
        m_boxes.append(box);
    }
    // basic data 1 to 10, warehouse 1 to 4, pharmacy 1 to 4, as the captions number them
    const QList<QPair<QString, QList<int>>> sections{
        {QStringLiteral("基本数据"), {1, 2, 3, 4, 5, 6, 7, 16, 17, 18}},
        {QStringLiteral("药库数据"), {8, 9, 10, 11}},
        {QStringLiteral("药房数据"), {12, 13, 14, 15}},
    };
    auto* groups = new QHBoxLayout;
    // Each section's numbers pick boxes out of m_boxes, so boxes 16 to 18 sit in the first column
    // below box 7 although they were made last. The trailing stretch keeps each column's boxes at
    // the top.
    for (const auto& [title, boxes] : sections) {
        auto* group = new QGroupBox(title);
        auto* column = new QVBoxLayout(group);
        for (int n : boxes)
            column->addWidget(m_boxes.at(n - 1));
        column->addStretch();
        groups->addWidget(group);
    }

    auto* note = new QLabel(QStringLiteral("数据初始：把数据全部删除、清空。一般用于第一次使用时进行，删除后将无法恢复。"));
    note->setObjectName(QStringLiteral("noteLabel"));
    note->setWordWrap(true);
    auto* all = new QPushButton(QStringLiteral("全选"));
    all->setObjectName(QStringLiteral("btn1"));
    auto* start = new QPushButton(QStringLiteral("开始初始"));
    start->setObjectName(QStringLiteral("btn2"));
    auto* back = new QPushButton(QStringLiteral("取消返回"));
    back->setObjectName(QStringLiteral("btn3"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {all, start, back}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The stretch goes after the first button, so select-all stands alone on the left and start
    // and cancel sit on the right.
    buttons->insertStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    // SetFixedSize makes the dialog take its layout's size hint, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(all, &QPushButton::clicked, this, [this] {
        for (QCheckBox* box : m_boxes)
            box->setChecked(true);
    });
    connect(start, &QPushButton::clicked, this, &InitialisationWindow::start);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

void InitialisationWindow::start()
{
    // These are 0-based indices into groups(): ticking boxes 1 and 8 gives {0, 7}.
    QList<int> ticked;
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes.at(i)->isChecked())
            ticked.append(i);
    }
    if (ticked.isEmpty()) {
        showMessage(this, QStringLiteral("请选择要初始的数据！"));
        return;
    }
    // run is called only after a yes. On failure the dialog stays open with its ticks as they
    // were.
    if (!askYesNo(this, QStringLiteral("所选数据将被全部删除，删除后将无法恢复，确定进行数据初始吗？")))
        return;
    QString error;
    if (!DataInitialisation::run(m_ctx.db, ticked, &error)) {
        showDatabaseError(this, error);
        return;
    }
    showMessage(this, QStringLiteral("数据初始成功！"));
    accept();
}
