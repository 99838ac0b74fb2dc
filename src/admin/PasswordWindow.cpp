/*
 * Lets the logged-in operator change his own password. The constructor shows the session's
 * operator number and the name Login finds for it in read-only labels. save checks the old
 * password against that number and name, compares the two new entries, then stores the new
 * password through Operators. When the lookup finds nothing, both labels stay empty and the checks
 * run with empty number and name.
 */
#include "admin/PasswordWindow.h"

#include "core/AppContext.h"
#include "admin/Login.h"
#include "ui/Messages.h"
#include "ui/WindowKeys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordWindow::PasswordWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_operators(ctx.db), m_number(new QLabel), m_name(new QLabel), m_oldPassword(new QLineEdit)
    , m_newPassword(new QLineEdit), m_confirmation(new QLineEdit), m_saveButton(new QPushButton(QStringLiteral("保存 F2")))
    , m_backButton(new QPushButton(QStringLiteral("返回 Esc")))
{
    setObjectName(QStringLiteral("TfrmXGMM"));
    setWindowTitle(QStringLiteral("修改密码"));
    m_number->setObjectName(QStringLiteral("lblGh"));
    m_name->setObjectName(QStringLiteral("lblYhm"));
    m_oldPassword->setObjectName(QStringLiteral("edtYmm"));
    m_newPassword->setObjectName(QStringLiteral("edtXmm"));
    m_confirmation->setObjectName(QStringLiteral("edtQrxmm"));
    m_saveButton->setObjectName(QStringLiteral("btnSave"));
    m_backButton->setObjectName(QStringLiteral("btnBack"));
    for (QPushButton* b : {m_saveButton, m_backButton})
        b->setAutoDefault(false);

    auto* fields = new QGridLayout;
    const QList<QPair<QString, QWidget*>> rows{
        {QStringLiteral("工      号："), m_number},       {QStringLiteral("用  户  名："), m_name},
        {QStringLiteral("用户原密码："), m_oldPassword}, {QStringLiteral("新  密  码："), m_newPassword},
        {QStringLiteral("确认新密码："), m_confirmation},
    };
    int row = 0;
    for (const auto& [caption, field] : rows) {
        fields->addWidget(new QLabel(caption), row, 0);
        fields->addWidget(field, row++, 1);
    }
    // The three password edits echo masked characters, and Return moves to the next field, since
    // the buttons' auto-default is off.
    for (QLineEdit* edit : {m_oldPassword, m_newPassword, m_confirmation}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMinimumWidth(180);
        connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_backButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, m_saveButton, false);
    keys->bindButton(Qt::Key_Escape, m_backButton, false);
    connect(m_saveButton, &QPushButton::clicked, this, &PasswordWindow::save);
    connect(m_backButton, &QPushButton::clicked, this, &QDialog::reject);

    // The session number is trimmed first; an empty number skips the lookup entirely.
    const QString number = ctx.session.OperatorNo.trimmed();
    if (!number.isEmpty()) {
        QString error;
        bool found = false;
        const QString name = Login(ctx.db).nameOfNumber(number, &found, &error);
        // The error and the result are handled apart: the error message is queued until after
        // construction, and the labels are filled only when the name was found.
        if (!error.isEmpty())
            QMetaObject::invokeMethod(this, [this, error] { showDatabaseError(this, error); }, Qt::QueuedConnection);
        if (found) {
            m_number->setText(number);
            m_name->setText(name);
        }
    }
    m_oldPassword->setFocus();
}

void PasswordWindow::save()
{
    QString error;
    bool ok = false;
    // ok tells whether the query ran and matches whether the password fits, so a query failure is
    // reported as a database error, not as a wrong password.
    const bool matches = m_operators.passwordMatches(m_number->text(), m_name->text(), m_oldPassword->text(), &ok, &error);
    if (!ok) {
        showDatabaseError(this, error);
        return;
    }
    if (!matches) {
        showMessage(this, QStringLiteral("用户原密码错误！"));
        // Focus and selection go back to the field in error so the operator can retype it at once.
        m_oldPassword->setFocus();
        m_oldPassword->selectAll();
        return;
    }
    // This dialog puts no rule on the new password beyond matching its confirmation.
    if (m_newPassword->text() != m_confirmation->text()) {
        showMessage(this, QStringLiteral("新密码和确认新密码不一致！"));
        m_newPassword->setFocus();
        m_newPassword->selectAll();
        return;
    }
    if (!m_operators.changePassword(m_number->text(), m_name->text(), m_newPassword->text(), &error)) {
        showDatabaseError(this, error);
        return;
    }
    showMessage(this, QStringLiteral("密码修改成功，请牢记！"));
    // The dialog is accepted only after the new password was stored.
    accept();
}
