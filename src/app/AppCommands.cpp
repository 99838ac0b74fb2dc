/*
 * Registers the main window's own command windows under their component codes and gathers every
 * subsystem's registrations into one CommandWindows. Each entry is a factory that builds its
 * window from the shared AppContext and a parent widget, so a window exists only once its command
 * runs.
 */
#include "app/AppCommands.h"

#include "app/AboutWindow.h"
#include "app/LockScreen.h"
#include "app/QuitDialog.h"
#include "app/SkinChooser.h"
#include "admin/AdminCommands.h"
#include "documents/DocumentCommands.h"
#include "masterdata/MasterDataCommands.h"
#include "queries/QueryCommands.h"
#include "views/ViewCommands.h"

// The windows that the main window's commands of this subsystem open.
void addAppWindows(CommandWindows& windows)
{
    windows.add(QStringLiteral("N028"), [](AppContext& ctx, QWidget* parent) { return new LockScreen(ctx, parent); });
    windows.add(QStringLiteral("N056"), [](AppContext& ctx, QWidget* parent) { return new QuitDialog(ctx, parent); });
    windows.add(QStringLiteral("N26"), [](AppContext& ctx, QWidget* parent) { return new SkinChooser(ctx, parent); });
    windows.add(QStringLiteral("N27"), [](AppContext& ctx, QWidget* parent) { return new AboutWindow(ctx, parent); });
}

CommandWindows allCommandWindows()
{
    // Each subsystem's add function fills this one collection in turn, app windows first and admin
    // windows last, before it is returned by value.
    CommandWindows windows;
    addAppWindows(windows);
    addMasterDataWindows(windows);
    addDocumentWindows(windows);
    addViewWindows(windows);
    addQueryWindows(windows);
    addAdminWindows(windows);
    return windows;
}
