#pragma once

#include "masterdata/Dictionary.h"

#include <QDialog>
#include <functional>

struct AppContext;
class QComboBox;
class QLineEdit;

// The record editor of a dictionary ("记录编辑"): its fields in cursor order, the input codes filled from the
// name, "保存 F2" and "取消 ESC". `AddMode` of the shared values, read at construction, says whether it adds a
// row or changes the row `id`.
class DictionaryEditor : public QDialog
{
    Q_OBJECT
public:
    DictionaryEditor(AppContext& ctx, const DictionaryKind& kind, qint64 id, QWidget* parent = nullptr);

    bool isAdding() const { return m_adding; }
    // Runs after every successful save, before `saved` is emitted and the editor closes.
    void setAfterSave(std::function<void()> action) { m_afterSave = std::move(action); }

signals:
    void saved();

private:
    void load();
    void save();

    AppContext& m_ctx;
    DictionaryTable m_table;
    qint64 m_id;
    bool m_adding;
    QList<QLineEdit*> m_edits;
    QComboBox* m_kindChoice = nullptr;
    std::function<void()> m_afterSave;
};

// The readable objectName of the editor field that shows `column`: "edtName" for the name, else "edt" + column.
QString dictionaryFieldName(const DictionaryKind& kind, const QString& column);
