#include "documents/SupplierEditing.h"

#include "app/AppContext.h"
#include "documents/DocumentHeaderDialog.h"
#include "documents/PartyPickList.h"

#include <QApplication>

namespace SupplierEditing {

void open(AppContext& ctx, StoreSide side, QWidget* parent)
{
    Q_UNUSED(ctx);
    Q_UNUSED(parent);
    // the supplier editors come with the master data; until then only the refresh runs
    refreshOpenCallers(side);
}

void refreshOpenCallers(StoreSide side)
{
    const QString picker = side.pick("TfrmYKRKSS", "TfrmYFRKSS");
    const QString header = side.pick("TfrmYkRkS", "TfrmYfRkS");
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == picker) {
            if (auto* list = qobject_cast<PartyPickList*>(window))
                list->refresh();
        } else if (window->objectName() == header) {
            if (auto* dialog = qobject_cast<DocumentHeaderDialog*>(window))
                dialog->fillLists();
        }
    }
}

} // namespace SupplierEditing
