/*
 * Builds a supplier DictionaryEditor from the supplier dictionary kind; for the warehouse kind,
 * only its editor window name is changed, to TfrmYKGhdwS.
 */
#include "masterdata/Suppliers.h"

#include "core/AppContext.h"
#include "masterdata/Dictionary.h"
#include "masterdata/DictionaryEditor.h"

DictionaryEditor* createSupplierEditor(AppContext& ctx, SupplierEditorKind kind, qint64 id, QWidget* parent)
{
    DictionaryKind suppliers = Dictionaries::suppliers();
    if (kind == SupplierEditorKind::Warehouse)
        suppliers.editorWindow = QStringLiteral("TfrmYKGhdwS");
    return new DictionaryEditor(ctx, suppliers, id, parent);
}
