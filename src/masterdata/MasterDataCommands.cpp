#include "app/CommandWindows.h"
#include "masterdata/DrugNumberingWindow.h"

// The windows that the main window's commands of this subsystem open.
void addMasterDataWindows(CommandWindows& windows)
{
    Q_UNUSED(windows);
    windows.add("N064", [](AppContext& ctx, QWidget* parent) { return new DrugNumberingWindow(ctx, parent); });
}
