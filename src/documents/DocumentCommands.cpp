#include "app/CommandWindows.h"
#include "documents/PriceAdjustmentWindow.h"

// The windows that the main window's commands of this subsystem open.
void addDocumentWindows(CommandWindows& windows)
{
    // price adjustment
    windows.add("N072", [](AppContext& ctx, QWidget* parent) {
        return new PriceAdjustmentWindow(ctx, StoreSide::warehouse(), parent);
    });
    windows.add("N073", [](AppContext& ctx, QWidget* parent) {
        return new PriceAdjustmentWindow(ctx, StoreSide::pharmacy(), parent);
    });
}
