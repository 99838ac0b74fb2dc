/*
 * Lets the user copy the local database file to a PostgreSQL server and check the copy. The fields
 * start from the settings databaseSettingsOf gives. start() validates them into a DatabaseSettings
 * with the QPSQL driver and runs ServerMigration::migrate under a progress window. On success it
 * may write those settings to Sys.ini. Settings the form does not show, such as the service, pass
 * through from the current ones unchanged.
 */
#include "admin/MigrationWindow.h"

#include "admin/ServerMigration.h"
#include "core/AppContext.h"
#include "core/ProgramDatabase.h"
#include "ui/Messages.h"
#include "ui/ProgressWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

MigrationWindow::MigrationWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx), m_host(new QLineEdit), m_port(new QLineEdit), m_name(new QLineEdit), m_user(new QLineEdit)
    , m_password(new QLineEdit)
{
    setObjectName(QStringLiteral("frmMigrate"));
    setWindowTitle(QStringLiteral("迁移到服务器"));
    // Because the form is filled from the current settings, a Sys.ini that already names a server
    // shows that server here.
    const DatabaseSettings settings = databaseSettingsOf(ctx);
    auto* note = new QLabel(QStringLiteral("说明：把本机的数据库文件 %1 复制到数据库服务器上的空数据库中，"
                                           "复制后逐表核对行数和金额合计。")
                                .arg(QDir::toNativeSeparators(ctx.databasePath())));
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    auto addField = [&](QLineEdit* edit, const QString& name, const QString& caption, const QString& value) {
        edit->setObjectName(name);
        edit->setText(value);
        form->addRow(caption, edit);
    };
    addField(m_host, QStringLiteral("edtHost"), QStringLiteral("服务器地址："), settings.host);
    // A port of 0 or less is shown as an empty field, which start() reads back as 0.
    addField(m_port, QStringLiteral("edtPort"), QStringLiteral("端口："), settings.port > 0 ? QString::number(settings.port) : QString());
    addField(m_name, QStringLiteral("edtName"), QStringLiteral("数据库名："), settings.name);
    addField(m_user, QStringLiteral("edtUser"), QStringLiteral("用户名："), settings.user);
    addField(m_password, QStringLiteral("edtPassword"), QStringLiteral("密码："), settings.password);
    m_password->setEchoMode(QLineEdit::Password);

    auto* startButton = new QPushButton(QStringLiteral("开始迁移"));
    startButton->setObjectName(QStringLiteral("btnStart"));
    auto* back = new QPushButton(QStringLiteral("取消返回"));
    back->setObjectName(QStringLiteral("btnBack"));
    for (QPushButton* b : {startButton, back})
        b->setAutoDefault(false);
    connect(startButton, &QPushButton::clicked, this, &MigrationWindow::start);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(startButton);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

void MigrationWindow::start()
{
    // Starting from the current settings keeps every value the form lacks, such as the service.
    // Only the driver and the typed fields are replaced.
    DatabaseSettings target = databaseSettingsOf(m_ctx);
    target.driver = QStringLiteral("QPSQL");
    target.host = m_host->text().trimmed();
    // no port: the service's, or the server's usual one
    bool ok = m_port->text().trimmed().isEmpty();
    // With an empty field, ok stays true and port is 0. Otherwise toInt sets ok: "54x2" fails it,
    // and "70000" passes toInt but fails the range test.
    const int port = ok ? 0 : m_port->text().trimmed().toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        showMessage(this, QStringLiteral("端口必须是 1 到 65535 之间的数字。"));
        m_port->setFocus();
        return;
    }
    target.port = port;
    target.name = m_name->text().trimmed();
    // The database name may be left empty only when the settings already name a service to connect
    // through.
    if (target.name.isEmpty() && target.service.isEmpty()) {
        showMessage(this, QStringLiteral("请输入服务器上的数据库名。"));
        m_name->setFocus();
        return;
    }
    target.user = m_user->text().trimmed();
    // Only the password is not trimmed, so leading or trailing spaces reach the server as typed.
    target.password = m_password->text();

    QString error;
    bool done = false;
    {
        // The braces end the progress window's life before any message box opens. migrate reports
        // its progress through the window's reporter.
        ProgressWindow progress(this, QStringLiteral("正在迁移数据，请稍候……"));
        done = ServerMigration::migrate(m_ctx.databasePath(), target, &error, {}, progress.reporter());
    }
    if (!done) {
        showStandardError(this, error);
        showInfo(this, QStringLiteral("迁移失败"));
        return;
    }
    showInfo(this, QStringLiteral("迁移成功：每个表的行数和金额合计都已核对一致。"));
    // Sys.ini is offered for rewriting only when the program is running on a local file. The
    // dialog closes as accepted even when writing fails after its error has been shown.
    if (!databaseSettingsOf(m_ctx).isServer()
        && askYesNo(this, QStringLiteral("是否修改 Sys.ini，下次启动时使用服务器上的数据库？"))) {
        if (!target.write(m_ctx.dataPath(QStringLiteral("Sys.ini")), &error))
            showStandardError(this, error);
    }
    accept();
}
