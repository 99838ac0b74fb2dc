/*
 * Shows a fixed-size lock dialog for the operator recorded in the session, with a clock refreshed
 * each second, a password field and two buttons. Unlocking checks the typed password for the
 * session's operator number through Login. It closes with Accepted only on a match. Quitting asks
 * the system to end the program and closes with Rejected. The title names the operator when his
 * number resolves to a name.
 */
#include "app/LockScreen.h"

#include "core/AppContext.h"
#include "admin/Login.h"
#include "ui/Messages.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

LockScreen::LockScreen(AppContext& ctx, QWidget* parent)
    : ButtonsOnlyDialog(parent)
    , m_ctx(ctx), m_time(new QLabel), m_password(new QLineEdit)
    , m_unlockButton(new QPushButton(QStringLiteral("立即解屏"))), m_quitButton(new QPushButton(QStringLiteral("退出系统")))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("TfrmSP"));
    setWindowTitle(QStringLiteral("锁屏"));
    m_time->setObjectName(QStringLiteral("lblTime"));
    m_password->setObjectName(QStringLiteral("edtPwd"));
    m_password->setEchoMode(QLineEdit::Password);
    m_unlockButton->setObjectName(QStringLiteral("btnJp"));
    m_quitButton->setObjectName(QStringLiteral("btnQuit"));
    m_timer->setObjectName(QStringLiteral("tmr1"));
    // Without auto-default, Return in the password field runs unlock through returnPressed alone
    // instead of also clicking a button.
    for (QPushButton* b : {m_unlockButton, m_quitButton})
        b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_time);
    layout->addWidget(new QLabel(QStringLiteral("系统锁屏中，请输入密码后点击[立即解屏]按钮解屏返回")));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("密码：")));
    row->addWidget(m_password, 1);
    row->addWidget(m_unlockButton);
    row->addWidget(m_quitButton);
    layout->addLayout(row);
    setFixedSize(466, 170);

    connect(m_unlockButton, &QPushButton::clicked, this, &LockScreen::unlock);
    connect(m_password, &QLineEdit::returnPressed, this, &LockScreen::unlock);
    connect(m_quitButton, &QPushButton::clicked, this, &LockScreen::quitProgram);
    connect(m_timer, &QTimer::timeout, this, &LockScreen::tick);
    // tick is not called here, so the clock label stays empty until the first timeout, one second
    // after construction.
    m_timer->start(1000);

    // A blank operator number skips the lookup and leaves the title as set above.
    const QString number = m_ctx.session.OperatorNo.trimmed();
    if (!number.isEmpty()) {
        QString error;
        bool found = false;
        const QString name = Login(m_ctx.db).nameOfNumber(number, &found, &error);
        // The error is shown through a queued call, so the message box appears once the event loop
        // runs after construction. On success the title reads like name[007].
        if (!error.isEmpty())
            QMetaObject::invokeMethod(this, [this, error] { showDatabaseError(this, error); }, Qt::QueuedConnection);
        else if (!name.isEmpty())
            setWindowTitle(name + '[' + number + ']');
    }
}

void LockScreen::tick()
{
    m_time->setText(QStringLiteral("系统日期时间：")
                    + QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
}

void LockScreen::unlock()
{
    QString error;
    bool ok = false;
    // ok reports whether the database could be read; matches only counts when ok is true.
    const bool matches = Login(m_ctx.db).passwordMatches(m_ctx.session.OperatorNo, m_password->text(), &ok, &error);
    if (!ok) {
        showDatabaseError(this, error);
        return;
    }
    // Selecting the text lets the next attempt overwrite the wrong password.
    if (!matches) {
        showMessage(this, QStringLiteral("解屏密码错误！"));
        m_password->setFocus();
        m_password->selectAll();
        return;
    }
    leave(QDialog::Accepted);
}

void LockScreen::quitProgram()
{
    // The quit request comes first; closing with Rejected then lets the caller's exec return.
    m_ctx.system.quitApplication();
    leave(QDialog::Rejected);
}
