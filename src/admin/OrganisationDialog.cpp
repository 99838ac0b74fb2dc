/*
 * Dialog for the organisation's name, address and telephone. The constructor builds three
 * captioned edits, binds F2 and Esc to the save and exit buttons, and fills the edits from the
 * stored record. save writes the edits back through Organisation and closes the dialog only when
 * the write succeeds.
 */
#include "admin/OrganisationDialog.h"

#include "core/AppContext.h"
#include "ui/Messages.h"
#include "ui/WindowKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

OrganisationDialog::OrganisationDialog(AppContext& ctx, QWidget* parent)
    : ButtonsOnlyDialog(parent)
    , m_organisation(ctx.db), m_name(new QLineEdit), m_address(new QLineEdit), m_telephone(new QLineEdit)
    , m_saveButton(new QPushButton(QStringLiteral("保存 F2"))), m_exitButton(new QPushButton(QStringLiteral("退出 ESC")))
{
    setObjectName(QStringLiteral("TfrmSZDWXX"));
    setWindowTitle(QStringLiteral("设置单位信息"));
    m_name->setObjectName(QStringLiteral("edt1"));
    m_address->setObjectName(QStringLiteral("edt2"));
    m_telephone->setObjectName(QStringLiteral("edt3"));
    m_saveButton->setObjectName(QStringLiteral("btn1"));
    m_exitButton->setObjectName(QStringLiteral("btn2"));
    // With auto-default off, Return in an edit is left to the returnPressed handlers below, which
    // move focus, instead of pressing a button.
    for (QPushButton* b : {m_saveButton, m_exitButton})
        b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("请输入单位信息，以便在打单等一系列活动中显示您的单位信息！"));
    hint->setObjectName(QStringLiteral("hintLabel"));
    layout->addWidget(hint);
    const QList<QPair<QString, QLineEdit*>> fields{
        {QStringLiteral("请输入单位名称：（如：Vemra大药房）"), m_name},
        {QStringLiteral("请输入单位地址：（如：安徽省马鞍山市花山区湖东中路88号）"), m_address},
        {QStringLiteral("请输入单位电话：（如：0555-3120987）"), m_telephone},
    };
    for (const auto& [text, edit] : fields) {
        layout->addWidget(new QLabel(text));
        layout->addWidget(edit);
        connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_exitButton);
    layout->addLayout(buttons);
    // A fixed size constraint makes the dialog take its layout's size and not be resizable; the
    // minimum width keeps the edits wide enough.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(420);

    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, m_saveButton, false);
    keys->bindButton(Qt::Key_Escape, m_exitButton, false);
    connect(m_saveButton, &QPushButton::clicked, this, &OrganisationDialog::save);
    connect(m_exitButton, &QPushButton::clicked, this, [this] { leave(QDialog::Rejected); });

    QString error;
    bool found = false;
    const Organisation::Info info = m_organisation.load(&found, &error);
    // A load error is shown through a queued call, so the message box appears once the event loop
    // runs after the constructor has returned, not during construction.
    if (!error.isEmpty()) {
        QMetaObject::invokeMethod(this, [this, error] { showDatabaseError(this, error); }, Qt::QueuedConnection);
    } else if (found) {
        m_name->setText(info.name);
        m_address->setText(info.address);
        m_telephone->setText(info.telephone);
    }
}

void OrganisationDialog::save()
{
    QString error;
    if (!m_organisation.save({m_name->text(), m_address->text(), m_telephone->text()}, &error)) {
        showDatabaseError(this, error);
        return;
    }
    showMessage(this, QStringLiteral("保存成功！"));
    // A failed save returns before this, so the dialog stays open with the typed values.
    leave(QDialog::Accepted);
}
