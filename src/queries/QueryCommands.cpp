#include "app/CommandWindows.h"

// The windows that the main window's commands of this subsystem open.
void addQueryWindows(CommandWindows& windows)
{
    Q_UNUSED(windows);
}
