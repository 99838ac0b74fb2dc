/*
 * Lets an operator pick his name or type his number, enter a password and log in through Login,
 * which is given the session to fill. The operator list and the organisation name are loaded once,
 * after the dialog first shows. Until then m_loaded keeps index changes of the name box from
 * looking up numbers. Choosing a name fills in the number and entering a number selects the name,
 * both by database lookup. A successful login names the workstation on the database connection,
 * reads the organisation name for the caller's caption and closes with Accepted. Quitting ends the
 * program and closes with Rejected.
 */
#include "app/LoginWindow.h"

#include "core/AppContext.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginWindow::LoginWindow(AppContext& ctx, QWidget* parent)
    : ButtonsOnlyDialog(parent)
    , m_ctx(ctx), m_login(ctx.db), m_number(new QLineEdit), m_names(new QComboBox), m_password(new QLineEdit)
    , m_loginButton(new QPushButton(QStringLiteral("登  录"))), m_quitButton(new QPushButton(QStringLiteral("退  出")))
{
    setObjectName(QStringLiteral("TfrmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    setModal(true);
    m_number->setObjectName(QStringLiteral("edtGH"));
    m_names->setObjectName(QStringLiteral("cbbUser"));
    m_names->setEditable(false);
    m_password->setObjectName(QStringLiteral("edtPwd"));
    m_password->setEchoMode(QLineEdit::Password);
    m_loginButton->setObjectName(QStringLiteral("btnLogin"));
    m_quitButton->setObjectName(QStringLiteral("btn1"));
    for (QPushButton* b : {m_loginButton, m_quitButton})
        b->setAutoDefault(false);

    auto* hint = new QLabel(QStringLiteral("提示：请选择要进行登录的用户并输入密码进行登录。初次使用，密码为空。"));
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("工  号："), m_number);
    form->addRow(QStringLiteral("用  户："), m_names);
    form->addRow(QStringLiteral("密  码："), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_loginButton);
    buttons->addWidget(m_quitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(360);

    // Index changes also fire while loadOperators clears and refills the box and while
    // numberEntered selects a name, so m_loaded gates them. activated fires only for a user's
    // choice and always looks the number up.
    connect(m_names, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loaded)
            nameChanged();
    });
    connect(m_names, &QComboBox::activated, this, [this] { nameChanged(); });
    connect(m_number, &QLineEdit::returnPressed, this, &LoginWindow::numberEntered);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginWindow::logIn);
    connect(m_loginButton, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(m_quitButton, &QPushButton::clicked, this, &LoginWindow::quitProgram);
}

void LoginWindow::showEvent(QShowEvent* event)
{
    ButtonsOnlyDialog::showEvent(event);
    // The load is queued so it runs with the dialog already on screen, and any error message
    // appears over it. m_loaded stops a later show from reloading.
    if (!m_loaded)
        QMetaObject::invokeMethod(this, &LoginWindow::loadOperators, Qt::QueuedConnection);
}

void LoginWindow::loadOperators()
{
    if (m_loaded)
        return;
    QString error;
    bool ok = true;
    const QList<Login::Operator> operators = m_login.operators(&error);
    // A failed read still marks the list loaded, so it is not retried on the next show. No name is
    // selected then, and the number field keeps its text.
    if (!error.isEmpty()) {
        showDatabaseError(this, error);
        ok = false;
    }
    m_names->clear();
    for (const Login::Operator& op : operators)
        m_names->addItem(op.name);
    m_loaded = true;
    // On success the first operator is preselected and his number filled in.
    if (ok && m_names->count() > 0) {
        m_names->setCurrentIndex(0);
        nameChanged();
    }

    error.clear();
    bool found = false;
    // The organisation name is read even when the operator list failed. It reaches the session
    // only when found.
    const QString org = m_login.organisationName(&found, &error);
    if (!error.isEmpty())
        showDatabaseError(this, error);
    else if (!found)
        showMessage(this, QStringLiteral("还没设置单位信息！在[系统设置]菜单下的[05 - 修改单位信息]为单位信息设置菜单！"));
    else
        m_ctx.session.OrgName = org;
}

void LoginWindow::nameChanged()
{
    QString error;
    // The number is looked up by the displayed name; on error the number field keeps its old text.
    const QString number = m_login.numberOfName(m_names->currentText(), &error);
    if (!error.isEmpty()) {
        showDatabaseError(this, error);
        return;
    }
    m_number->setText(number);
    m_password->setFocus();
}

void LoginWindow::numberEntered()
{
    QString error;
    bool found = false;
    // An unknown or unreadable number leaves the name box untouched.
    const QString name = m_login.nameOfNumber(m_number->text(), &found, &error);
    if (!error.isEmpty()) {
        showDatabaseError(this, error);
        return;
    }
    if (!found) {
        showMessage(this, QStringLiteral("工号错误！"));
        return;
    }
    const bool wasLoaded = m_loaded;
    m_loaded = false; // choosing the name must not overwrite the typed number
    // findText gives -1 for a name missing from the box, which leaves no name selected.
    m_names->setCurrentIndex(m_names->findText(name));
    m_loaded = wasLoaded;
    m_password->selectAll();
    m_password->setFocus();
}

void LoginWindow::logIn()
{
    QString error;
    // Login::logIn checks number and password together and is handed m_ctx.session. The lines
    // after the switch read its OperatorNo and OperatorName.
    switch (m_login.logIn(m_number->text(), m_password->text(), m_ctx.session, &error)) {
    case Login::Result::Failed:
        showDatabaseError(this, error);
        return;
    case Login::Result::UnknownNumber:
        showMessage(this, QStringLiteral("工号错误！"));
        // Each failure selects the field to retype, so the next keystrokes replace it.
        m_number->selectAll();
        m_number->setFocus();
        return;
    case Login::Result::WrongPassword:
        showMessage(this, QStringLiteral("密码错误！"));
        m_password->selectAll();
        m_password->setFocus();
        return;
    case Login::Result::LoggedIn:
        break;
    }
    // the server's other workstations see who works here (a save waiting for this one names it)
    m_ctx.db.setWorkstation(m_ctx.session.OperatorNo + ' ' + m_ctx.session.OperatorName);
    error.clear();
    // The organisation name is read again for the caption; hasCaptionName tells the caller whether
    // one was found.
    m_captionName = m_login.organisationName(&m_hasCaptionName, &error);
    leave(QDialog::Accepted);
}

void LoginWindow::quitProgram()
{
    m_ctx.system.quitApplication();
    leave(QDialog::Rejected);
}
