#include "masterdata/Suppliers.h"

#include "app/AppContext.h"
#include "masterdata/Dictionary.h"
#include "masterdata/DictionaryEditor.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

DictionaryEditor* createSupplierEditor(AppContext& ctx, SupplierEditorKind kind, qint64 id, QWidget* parent)
{
    DictionaryKind suppliers = Dictionaries::suppliers();
    if (kind == SupplierEditorKind::Warehouse)
        suppliers.editorWindow = QStringLiteral("TfrmYKGhdwS");
    return new DictionaryEditor(ctx, suppliers, id, parent);
}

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
