#pragma once

#include "masterdata/SupplierRefresh.h"

#include <QtGlobal>

struct AppContext;
class DictionaryEditor;
class QWidget;

// The two supplier editors ("记录编辑", fields 标题, 拼音码, 五笔码, 地址, 电话). They differ only in the windows
// they refresh after a save:
//  - `TfrmGhdwS` (the supplier list `TfrmGHdw` and the pharmacy supplier picker): when `FormMode` is 1 or 67
//    it refreshes `TfrmYFRKSS` and `TfrmYfRkS`; then, always, `TfrmGHdw`.
//  - `TfrmYKGhdwS` (the warehouse supplier picker): it refreshes `TfrmYKRKSS` and `TfrmYkRkS`.
//
// Use from a picker: set `session.AddMode` (true to add; false to change the row `id`), then
//     DictionaryEditor* editor = createSupplierEditor(ctx, SupplierEditorKind::Warehouse, id, this);
//     editor->exec(); delete editor;
// The editor also emits `DictionaryEditor::saved()` after a save, for an opener that prefers a connection.
enum class SupplierEditorKind {
    Pharmacy,   // TfrmGhdwS
    Warehouse,  // TfrmYKGhdwS
};

DictionaryEditor* createSupplierEditor(AppContext& ctx, SupplierEditorKind kind, qint64 id, QWidget* parent);
