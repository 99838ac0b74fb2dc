#include "app/CommandWindows.h"

#include "admin/OrganisationDialog.h"

// The windows that the main window's commands of this subsystem open.
void addAdminWindows(CommandWindows& windows)
{
    windows.add(QStringLiteral("N055"),
                [](AppContext& ctx, QWidget* parent) { return new OrganisationDialog(ctx, parent); });
}
