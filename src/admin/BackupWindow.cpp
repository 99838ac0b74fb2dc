/*
 * One dialog serves both backup and restore, chosen at construction. Labels, object names and the
 * session field that remembers the folder all follow that choice. The read-only folder box starts
 * at today's dated backup folder, pickFolder replaces it, and start hands over to backUp or
 * restore. Those run the engine calls under a progress window and turn the outcome into message
 * boxes. backUpIntoFolder is a free function, so it can run with any parent widget.
 */
#include "admin/BackupWindow.h"

#include "admin/DatabaseBackup.h"
#include "admin/MigrationWindow.h"
#include "core/AppContext.h"
#include "ui/Messages.h"
#include "ui/ProgressWindow.h"
#include "ui/RecordModel.h"
#include "ui/UpgradeProgress.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

BackupWindow::BackupWindow(AppContext& ctx, Direction direction, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx), m_direction(direction), m_folder(new QLineEdit), m_folderButton(new QPushButton(QStringLiteral("...")))
    , m_startButton(new QPushButton), m_backButton(new QPushButton(QStringLiteral("取消返回")))
{
    const bool backup = direction == Direction::Backup;
    // The window and its child controls get fixed object names; the child names are the same in
    // both directions.
    setObjectName(backup ? QStringLiteral("TfrmDBBak") : QStringLiteral("TfrmDBRestore"));
    setWindowTitle(backup ? QStringLiteral("数据备份") : QStringLiteral("数据恢复"));
    m_folder->setObjectName(QStringLiteral("edt1"));
    m_folder->setReadOnly(true);
    m_folder->setMinimumWidth(320);
    m_folderButton->setObjectName(QStringLiteral("btn1"));
    m_folderButton->setFixedWidth(32);
    m_startButton->setObjectName(QStringLiteral("btn2"));
    m_startButton->setText(backup ? QStringLiteral("开始备份") : QStringLiteral("开始恢复"));
    m_backButton->setObjectName(QStringLiteral("btn3"));
    // With autoDefault off, pressing Enter in the dialog does not press any of these buttons, such
    // as the one that starts a backup or restore.
    for (QPushButton* b : {m_folderButton, m_startButton, m_backButton})
        b->setAutoDefault(false);

    auto* note = new QLabel(backup ? QStringLiteral("说明：将数据库进行备份，备份目录为软件安装目录下的DBBak文件夹中。")
                                   : QStringLiteral("说明：将数据库进行恢复，恢复默认目录为软件安装目录下的DBBak文件夹中。"));
    note->setObjectName(QStringLiteral("noteLabel"));
    note->setWordWrap(true);
    auto* path = new QHBoxLayout;
    path->addWidget(new QLabel(backup ? QStringLiteral("请选择备份路径：") : QStringLiteral("请选择恢复路径：")));
    path->addWidget(m_folder, 1);
    path->addWidget(m_folderButton);
    auto* buttons = new QHBoxLayout;
    if (backup) {
        // moving the data onto a server shared by several workstations
        auto* migrate = new QPushButton(QStringLiteral("迁移到服务器…"));
        migrate->setObjectName(QStringLiteral("btnMigrate"));
        migrate->setAutoDefault(false);
        // The migration window runs modally on the stack over this dialog and shares its context.
        connect(migrate, &QPushButton::clicked, this, [this] {
            MigrationWindow window(m_ctx, this);
            window.exec();
        });
        buttons->addWidget(migrate);
    }
    buttons->addStretch();
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_backButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(path);
    layout->addLayout(buttons);
    // SetFixedSize keeps the dialog at exactly its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_folderButton, &QPushButton::clicked, this, &BackupWindow::pickFolder);
    connect(m_startButton, &QPushButton::clicked, this, &BackupWindow::start);
    connect(m_backButton, &QPushButton::clicked, this, &QDialog::reject);

    // The default is today's dated folder under the data folder, shown with native separators.
    m_folder->setText(QDir::toNativeSeparators(datedBackupFolder(ctx.folders.data, QDate::currentDate())));
}

QString& BackupWindow::rememberedFolder()
{
    // Returns a reference into the session, so a folder chosen here is kept there after this
    // window closes, separately for each direction.
    return m_direction == Direction::Backup ? m_ctx.session.BackupFolder : m_ctx.session.RestoreFolder;
}

void BackupWindow::pickFolder()
{
    QFileDialog dialog(this, QStringLiteral("选择路径"));
    dialog.setObjectName(QStringLiteral("folderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog starts in the remembered folder, else in the box's folder. If that folder does
    // not exist, it falls back to the data folder.
    const QString start = rememberedFolder().isEmpty() ? QDir::fromNativeSeparators(m_folder->text()) : rememberedFolder();
    dialog.setDirectory(QDir(start).exists() ? start : m_ctx.folders.data);
    // Cancelling or selecting nothing leaves both the box and the remembered folder unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = QDir::cleanPath(dialog.selectedFiles().constFirst());
    // In the backup direction the chosen path is shown in a message before it is taken.
    if (m_direction == Direction::Backup)
        showMessage(this, QDir::toNativeSeparators(folder));
    rememberedFolder() = folder;
    // cleanPath removes any trailing slash, and one is added back for display, matching the
    // default text.
    m_folder->setText(QDir::toNativeSeparators(folder.endsWith('/') ? folder : folder + '/'));
}

void BackupWindow::start()
{
    if (m_direction == Direction::Backup)
        backUp();
    else
        restore();
}

void BackupWindow::backUp()
{
    // backUpIntoFolder reports its own failures, so only success is announced here.
    if (backUpIntoFolder(this, m_ctx.db, m_folder->text()))
        showInfo(this, QStringLiteral("数据备份成功"));
}

void BackupWindow::restore()
{
    // If the operator declines, nothing is touched.
    if (!askYesNo(this, QStringLiteral("恢复后所有数据将被覆盖，确定继续吗？")))
        return;
    // The restore file is the box's folder joined with backupFileName, so the name depends on
    // whether the database is on a server.
    const QString file = QDir(QDir::fromNativeSeparators(m_folder->text().trimmed())).filePath(backupFileName(m_ctx.db));
    // a list still reading its statement would hold the file the backup is copied into: every list lets it go
    RecordModel::releaseAll();
    QString error;
    RestoreOutcome outcome;
    {
        // The block closes the progress and upgrade windows before any outcome message appears.
        ProgressWindow progress(this, QStringLiteral("正在恢复数据，请稍候……"));
        // a backup of an older version is upgraded on the way in, with the window an opening shows for it
        UpgradeProgress upgrade(this);
        outcome = restoreDatabase(m_ctx.db, file, &error, progress.reporter(), upgrade.reporter());
    }
    switch (outcome) {
    case RestoreOutcome::Restored:
        showInfo(this, QStringLiteral("数据恢复成功"));
        return;
    case RestoreOutcome::Missing:
        // A missing file shows no error box, only the closing failure line; the three cases below
        // show their reason first and then that line.
        break;
    case RestoreOutcome::Cancelled:
        // The cancellation text is shown as plain information, without the failure line.
        showInfo(this, error);
        return;
    case RestoreOutcome::ReopenFailed:
        // the data is restored, only the connection could not be opened again
        showStandardError(this, QStringLiteral("数据已恢复，但数据库无法重新打开：%1").arg(error));
        return;
    case RestoreOutcome::Unusable:
    case RestoreOutcome::Busy:
    case RestoreOutcome::Failed:
        showStandardError(this, error);
        break;
    }
    showInfo(this, QStringLiteral("数据恢复失败"));
}

bool backUpIntoFolder(QWidget* parent, Database& db, const QString& folderText)
{
    // a missing folder (dbbak or the day's folder) is made
    const QString folder = QDir::fromNativeSeparators(folderText.trimmed());
    // mkpath also succeeds when the folder already exists; the text is trimmed and given forward
    // slashes first.
    if (!QDir().mkpath(folder)) {
        showStandardError(parent, QStringLiteral("无法创建备份目录：%1").arg(folderText.trimmed()));
        return false;
    }
    QString error;
    bool done = false;
    {
        ProgressWindow progress(parent, QStringLiteral("正在备份数据，请稍候……"));
        done = backupDatabase(db, QDir(folder).filePath(backupFileName(db)), &error, progress.reporter());
    }
    if (!done) {
        // A failure with no reason shows only the general failure line.
        if (!error.isEmpty())
            showStandardError(parent, error);
        showInfo(parent, QStringLiteral("数据备份失败"));
    }
    return done;
}
