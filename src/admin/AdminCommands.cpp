/*
 * Registers each command code with a factory that builds this subsystem's window on the given
 * context and parent, so a fresh window is made on every call. The backup and restore commands
 * share one window class and differ only in the direction passed.
 */
#include "admin/AdminCommands.h"

#include "core/CommandWindows.h"

#include "admin/BackupWindow.h"
#include "admin/InitialisationWindow.h"
#include "admin/OperatorsWindow.h"
#include "admin/OrganisationDialog.h"
#include "admin/PasswordWindow.h"
#include "admin/TraceSettingsDialog.h"

// The windows that the main window's commands of this subsystem open.
void addAdminWindows(CommandWindows& windows)
{
    windows.add(QStringLiteral("N016"), [](AppContext& ctx, QWidget* parent) {
        return new BackupWindow(ctx, BackupWindow::Direction::Backup, parent);
    });
    windows.add(QStringLiteral("N026"), [](AppContext& ctx, QWidget* parent) {
        return new BackupWindow(ctx, BackupWindow::Direction::Restore, parent);
    });
    windows.add(QStringLiteral("N036"),
                [](AppContext& ctx, QWidget* parent) { return new InitialisationWindow(ctx, parent); });
    windows.add(QStringLiteral("N046"), [](AppContext& ctx, QWidget* parent) { return new OperatorsWindow(ctx, parent); });
    windows.add(QStringLiteral("N055"),
                [](AppContext& ctx, QWidget* parent) { return new OrganisationDialog(ctx, parent); });
    windows.add(QStringLiteral("N018"), [](AppContext& ctx, QWidget* parent) { return new PasswordWindow(ctx, parent); });
    windows.add(QStringLiteral("N075"),
                [](AppContext& ctx, QWidget* parent) { return new TraceSettingsDialog(ctx, parent); });
}
