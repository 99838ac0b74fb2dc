/*
 * Opens the supplier editor of the store side modally; the unique_ptr deletes the editor once
 * exec() returns.
 */
#include "documents/SupplierEditing.h"

#include "masterdata/DictionaryEditor.h"
#include "masterdata/Suppliers.h"

#include <memory>

namespace SupplierEditing {

void open(AppContext& ctx, StoreSide side, qint64 id, QWidget* parent)
{
    const SupplierEditorKind kind = side.isWarehouse() ? SupplierEditorKind::Warehouse : SupplierEditorKind::Pharmacy;
    std::unique_ptr<DictionaryEditor> editor(createSupplierEditor(ctx, kind, id, parent));
    editor->exec();
}

} // namespace SupplierEditing
