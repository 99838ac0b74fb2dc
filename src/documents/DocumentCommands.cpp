#include "documents/DocumentCommands.h"

#include "core/CommandWindows.h"
#include "documents/PriceAdjustmentWindow.h"
#include "documents/StockInWindow.h"
#include "documents/StockOutWindow.h"
#include "documents/SupplierPaymentWindow.h"

// The windows that the main window's commands of this subsystem open.
void addDocumentWindows(CommandWindows& windows)
{
    // purchase and stocktake share the window; the main window's PrintKind and captions tell them apart
    const auto warehouseIn = [](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new StockInWindow(ctx, StoreSide::warehouse(), parent);
    };
    const auto pharmacyIn = [](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new StockInWindow(ctx, StoreSide::pharmacy(), parent);
    };
    windows.add("N012", warehouseIn);
    windows.add("N022", warehouseIn);
    windows.add("N014", pharmacyIn);
    windows.add("N024", pharmacyIn);

    // price adjustment
    windows.add("N072", [](AppContext& ctx, QWidget* parent) {
        return new PriceAdjustmentWindow(ctx, StoreSide::warehouse(), parent);
    });
    windows.add("N073", [](AppContext& ctx, QWidget* parent) {
        return new PriceAdjustmentWindow(ctx, StoreSide::pharmacy(), parent);
    });

    // issues and loss write-offs share the window; the main window's PrintKind and captions tell them apart
    const auto warehouseOut = [](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new StockOutWindow(ctx, StoreSide::warehouse(), parent);
    };
    const auto pharmacyOut = [](AppContext& ctx, QWidget* parent) -> QDialog* {
        return new StockOutWindow(ctx, StoreSide::pharmacy(), parent);
    };
    windows.add("N081", warehouseOut);
    windows.add("N091", warehouseOut);
    windows.add("N082", pharmacyOut);
    windows.add("N092", pharmacyOut);

    windows.add("N23", [](AppContext& ctx, QWidget* parent) -> QDialog* { return new SupplierPaymentWindow(ctx, parent); });
}
