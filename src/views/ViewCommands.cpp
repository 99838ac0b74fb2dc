#include "app/CommandWindows.h"
#include "views/StockStatusWindow.h"

// The windows that the main window's commands of this subsystem open.
void addViewWindows(CommandWindows& windows)
{
    windows.add("N032", [](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new StockStatusWindow(ctx, StoreSide::warehouse(), parent);
    });
    windows.add("N034", [](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new StockStatusWindow(ctx, StoreSide::pharmacy(), parent);
    });
}
