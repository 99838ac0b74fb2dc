#include "app/CommandWindows.h"

#include "app/SkinChooser.h"

// The windows that the main window's commands of this subsystem open.
void addAppWindows(CommandWindows& windows)
{
    windows.add(QStringLiteral("N26"), [](AppContext& ctx, QWidget* parent) { return new SkinChooser(ctx, parent); });
}
