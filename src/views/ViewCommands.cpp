/*
 * Registers, under each main-window command code, a factory that builds a view window for either
 * the warehouse or the pharmacy side. Each factory returns a new dialog with the given parent.
 */
#include "views/ViewCommands.h"

#include "core/CommandWindows.h"
#include "views/ExpiryWindow.h"
#include "views/StockCardWindow.h"
#include "views/StockLimitWindow.h"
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

    // overstock and shortage share the window; the main window's FormMode tells them apart
    const auto warehouseLimits = [](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new StockLimitWindow(ctx, StoreSide::warehouse(), parent);
    };
    const auto pharmacyLimits = [](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new StockLimitWindow(ctx, StoreSide::pharmacy(), parent);
    };
    // Two codes per side reach the same limit window: N042 and N5 for the warehouse, N044 and N053
    // for the pharmacy; which limit it lists depends on FormMode, not on the code.
    windows.add("N042", warehouseLimits);
    windows.add("N5", warehouseLimits);
    windows.add("N044", pharmacyLimits);
    windows.add("N053", pharmacyLimits);

    windows.add("N062", [](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new ExpiryWindow(ctx, StoreSide::warehouse(), parent);
    });
    windows.add("N063", [](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new ExpiryWindow(ctx, StoreSide::pharmacy(), parent);
    });

    windows.add("N065", [](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new StockCardWindow(ctx, StoreSide::warehouse(), parent);
    });
    windows.add("N066", [](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new StockCardWindow(ctx, StoreSide::pharmacy(), parent);
    });
}
