/*
 * Builds the exit dialog and carries out the operator's choice: back up then quit, quit, shut the
 * computer down then quit, or return. The read-only folder box shows where the backup goes, and
 * its text is also the path backUpAndQuit hands to the backup, so the two never differ. Every
 * quitting choice calls quitApplication before accepting the dialog; returning only rejects it.
 */
#include "app/QuitDialog.h"

#include "admin/BackupWindow.h"
#include "admin/DatabaseBackup.h"
#include "core/AppContext.h"
#include "core/Settings.h"
#include "ui/Messages.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// With the customize hint and only title and close hints, the frame shows no minimise or maximise
// button.
QuitDialog::QuitDialog(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx), m_folder(new QLineEdit)
{
    setObjectName(QStringLiteral("TfrmQuit"));
    setWindowTitle(QStringLiteral("请选择退出系统"));
    m_folder->setObjectName(QStringLiteral("edt1"));
    m_folder->setReadOnly(true);
    // The folder is worked out once, from the data folder and the date when the dialog opens, and
    // shown with native separators; that same text later becomes the backup target.
    m_folder->setText(QDir::toNativeSeparators(datedBackupFolder(ctx.folders.data, QDate::currentDate())));

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("quitPicture"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));

    // on a server each workstation's backup would dump the whole shared database: only the workstations Sys.ini
    // names for it offer one ([Backup] OnExit=1); the backup window works everywhere
    const bool offerBackup = !ctx.db.dialect().isServer() || ctx.settings().backupOnExit();
    auto* text = new QVBoxLayout;
    const QList<QWidget*> backupTexts{new QLabel(QStringLiteral("备份退出 - 退出系统，同时备份数据")), new QLabel(QString()),
                                      new QLabel(QStringLiteral("备份文件保存在：")), m_folder};
    for (QWidget* w : backupTexts) {
        text->addWidget(w);
        // Hidden widgets take no room, so without a backup offer the dialog shows only the exit
        // and return lines.
        w->setVisible(offerBackup);
    }
    text->addWidget(new QLabel(QStringLiteral("直接退出 - 退出系统，不备份数据")));
    text->addWidget(new QLabel(QString()));
    text->addWidget(new QLabel(QStringLiteral("放弃返回 - 返回系统，取消退出系统")));

    auto makeButton = [](const QString& name, const QString& caption) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setText(caption);
        b->setMinimumSize(150, 44);
        return b;
    };
    QToolButton* backup = makeButton(QStringLiteral("btn1"), QStringLiteral("备份退出"));
    backup->setVisible(offerBackup);
    QToolButton* quit = makeButton(QStringLiteral("SpeedButton1"), QStringLiteral("直接退出"));
    QToolButton* shutdown = makeButton(QStringLiteral("btn3"), QStringLiteral("退出并关闭计算机"));
    QToolButton* back = makeButton(QStringLiteral("btn2"), QStringLiteral("放弃返回"));

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(backup, 0, 0);
    buttons->addWidget(quit, 0, 1);
    buttons->addWidget(shutdown, 1, 0);
    buttons->addWidget(back, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The fixed size follows the layout's size hint, so the dialog shrinks when the backup rows
    // and button are hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(460);

    connect(backup, &QToolButton::clicked, this, &QuitDialog::backUpAndQuit);
    connect(quit, &QToolButton::clicked, this, [this] {
        m_ctx.system.quitApplication();
        accept();
    });
    connect(shutdown, &QToolButton::clicked, this, [this] {
        // The shutdown is requested before the program is asked to quit.
        m_ctx.system.shutDownComputer();
        m_ctx.system.quitApplication();
        accept();
    });
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
}

void QuitDialog::backUpAndQuit()
{
    // When the backup reports failure, the dialog stays open and the program keeps running, so the
    // operator can still pick another choice.
    if (!backUpIntoFolder(this, m_ctx.db, m_folder->text()))
        return;
    m_ctx.system.quitApplication();
    accept();
}
