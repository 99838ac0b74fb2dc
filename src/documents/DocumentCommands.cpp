#include "app/CommandWindows.h"

// The windows that the main window's commands of this subsystem open.
void addDocumentWindows(CommandWindows& windows)
{
    Q_UNUSED(windows);
}
