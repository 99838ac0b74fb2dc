/*
 * Picks the window names to refresh after a supplier save, then calls refreshSuppliers() on each
 * visible top-level window with each name, in list order.
 */
#include "masterdata/SupplierRefresh.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

QStringList supplierCallersToRefresh(const QString& editorWindow, int formMode)
{
    if (editorWindow == QLatin1String("TfrmYKGhdwS"))
        return {QStringLiteral("TfrmYKRKSS"), QStringLiteral("TfrmYkRkS")};
    QStringList names;
    if (formMode == 1 || formMode == 67)
        names << QStringLiteral("TfrmYFRKSS") << QStringLiteral("TfrmYfRkS");
    names << QStringLiteral("TfrmGHdw");
    return names;
}

void refreshSupplierCallers(const QString& editorWindow, int formMode)
{
    for (const QString& name : supplierCallersToRefresh(editorWindow, formMode)) {
        // Matching windows are collected first and held as QPointers, so a window deleted by an
        // earlier refresh is skipped rather than called.
        QList<QPointer<QWidget>> open;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name && w->isVisible())
                open << w;
        }
        for (const QPointer<QWidget>& w : open) {
            if (w)
                QMetaObject::invokeMethod(w, "refreshSuppliers", Qt::DirectConnection);
        }
    }
}
