#include "masterdata/MasterDataCommands.h"

#include "core/CommandWindows.h"
#include "masterdata/DictionaryListWindow.h"
#include "masterdata/DrugListWindow.h"
#include "masterdata/DrugNumberingWindow.h"

// The windows that the main window's commands of this subsystem open.
void addMasterDataWindows(CommandWindows& windows)
{
    windows.add("N064", [](AppContext& ctx, QWidget* parent) { return new DrugNumberingWindow(ctx, parent); });
    windows.add("N011", [](AppContext& ctx, QWidget* parent) -> QDialog* { return new DrugListWindow(ctx, parent); });
    // the main window sets FormMode (2, 3, 4, 5) before the dictionary list opens
    for (const char* command : {"N021", "N031", "N041", "N071"})
        windows.add(command, [](AppContext& ctx, QWidget* parent) -> QDialog* { return createDictList(ctx, parent); });
    windows.add("N051", [](AppContext& ctx, QWidget* parent) -> QDialog* { return createStoreList(ctx, parent); });
    windows.add("N061", [](AppContext& ctx, QWidget* parent) -> QDialog* { return createSupplierList(ctx, parent); });
    windows.add("N083", [](AppContext& ctx, QWidget* parent) -> QDialog* { return createCategoryList(ctx, parent); });
}
