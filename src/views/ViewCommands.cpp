#include "app/CommandWindows.h"

// The windows that the main window's commands of this subsystem open.
void addViewWindows(CommandWindows& windows)
{
    Q_UNUSED(windows);
}
