#include "app/CommandWindows.h"

// The windows that the main window's commands of this subsystem open.
void addMasterDataWindows(CommandWindows& windows)
{
    Q_UNUSED(windows);
}
