#include "app/DatabaseStart.h"

#include "ui/Messages.h"
#include "ui/UpgradeProgress.h"

#include <QMessageBox>
#include <QPushButton>

bool openProgramDatabaseOrQuit(AppContext& ctx, QWidget* parent)
{
    QString error;
    if (!ctx.folders.prepare(&error)) {
        showDatabaseError(parent, error);
        return true;
    }
    // an older file gets its new indexes before the login, with a word to the operator while it lasts
    UpgradeProgress upgrade(parent);
    while (!openProgramDatabase(ctx, &error, upgrade.reporter())) {
        if (!databaseSettingsOf(ctx).isServer()) {
            showDatabaseError(parent, error);
            return true;
        }
        // without its data the program cannot work: the operator retries once the server is up, or quits
        QMessageBox box(QMessageBox::Critical, QStringLiteral("系统提示"), error, QMessageBox::NoButton, parent);
        box.setObjectName(QStringLiteral("serverUnreachable"));
        QPushButton* retry = box.addButton(QStringLiteral("重试"), QMessageBox::AcceptRole);
        retry->setObjectName(QStringLiteral("btnRetry"));
        QPushButton* quit = box.addButton(QStringLiteral("退出"), QMessageBox::RejectRole);
        quit->setObjectName(QStringLiteral("btnQuit"));
        box.setDefaultButton(retry);
        box.exec();
        if (box.clickedButton() != retry)
            return false;
        error.clear();
    }
    return true;
}
