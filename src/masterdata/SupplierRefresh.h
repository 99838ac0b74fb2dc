#pragma once

#include <QString>
#include <QStringList>

// The refresh hook. After a supplier editor named `editorWindow` saved, every window named in
// supplierCallersToRefresh() that is open (visible among the application's windows) gets its invokable method
// `refreshSuppliers()` called: a picker re-runs its search, a stock-in header dialog fills its lists again,
// the supplier list reloads. A window that wants this declares
//     Q_INVOKABLE void refreshSuppliers();
// and keeps its objectName; nothing needs to be registered.
void refreshSupplierCallers(const QString& editorWindow, int formMode);
// The objectNames refreshed, in the order they are refreshed.
QStringList supplierCallersToRefresh(const QString& editorWindow, int formMode);
