/*
 * Builds one CommandWindows that each subsystem's add function fills in turn, app windows first.
 */
#include "app/CommandWindows.h"

CommandWindows allCommandWindows()
{
    CommandWindows windows;
    addAppWindows(windows);
    addMasterDataWindows(windows);
    addDocumentWindows(windows);
    addViewWindows(windows);
    addQueryWindows(windows);
    addAdminWindows(windows);
    return windows;
}
