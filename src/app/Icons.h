#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// Pictures for the main window's speed buttons and outlook bar, drawn at run time at any size. Each glyph is
// named by what it shows; a disabled button draws it in grey.
//
// Stock documents:  "stockIn", "stockOut", "stocktake", "lossOut", "priceAdjust"
// Stock views:      "stockStatus", "overstock", "shortage", "expiry"
// Queries, totals:  "stockInQuery", "stockOutQuery", "stockInStats", "stockOutStats", "priceRecords"
// Master data:      "catalogue", "manufacturer", "drugSpec", "unit", "stores", "supplier", "handler",
//                   "category"
// System:           "backup", "restore", "initialise", "users", "organisation", "drugNumber",
//                   "supplierPayments", "background", "skins"
// Leaving:          "password", "lock", "changeUser", "manual", "quit"
//
// Any stock glyph prefixed with "pharmacy" ("pharmacyStockIn", "pharmacyStockOutQuery", …) is drawn in the
// pharmacy's green with a cross badge, so the pharmacy's buttons stand apart from the warehouse's blue.

// The icon of glyph `name`; a null icon for a name not listed above.
QIcon commandIcon(const QString& name);
// Every glyph name above (the "pharmacy" forms included).
QStringList commandIconNames();
// The glyph for a main-menu item by its component name ("N012" → "stockIn", "N014" → "pharmacyStockIn");
// empty for a name that is not a command.
QString commandIconName(const QString& component);
