#pragma once

#include "db/StoreSide.h"

struct AppContext;
class QWidget;

// Supplier maintenance from the stock-in pick lists: the side's supplier editor (TfrmYKGhdwS for the warehouse,
// TfrmGhdwS for the pharmacy). After a save the editor refreshes the open pick list and stock-in header dialog
// through their refreshSuppliers().
namespace SupplierEditing {

// Opens the editor for a new supplier (AddMode true) or for the supplier `id` (AddMode false), modally.
void open(AppContext& ctx, StoreSide side, qint64 id, QWidget* parent);

} // namespace SupplierEditing
