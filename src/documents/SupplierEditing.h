#pragma once

#include "db/StoreSide.h"

struct AppContext;
class QWidget;

// Supplier maintenance from the stock-in pick lists: the side's supplier editor (TfrmYKGhdwS for the warehouse,
// TfrmGhdwS for the pharmacy), and the refresh of the open pick list and stock-in header dialog after a save.
namespace SupplierEditing {

// Opens the editor for a new supplier (AddMode true) or the one whose id the pick list passes in its
// `edtIdPass` (AddMode false).
void open(AppContext& ctx, StoreSide side, QWidget* parent);
// Runs the open pick list's search again and refills the open header dialog's lists.
void refreshOpenCallers(StoreSide side);

} // namespace SupplierEditing
