#pragma once

#include "masterdata/DrugCatalogue.h"

#include <QDialog>
#include <QHash>

struct AppContext;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The drug editor "记录编辑" (`TfrmYpEdit`). `AddMode` of the shared values, read at construction, says whether
// it enters new drugs (it stays open after each save with the next proposed number) or changes drug `id`.
// Six buttons open the dictionaries as pick lists; the editor puts the picked name into its field.
class DrugEditor : public QDialog
{
    Q_OBJECT
public:
    DrugEditor(AppContext& ctx, qint64 id, QWidget* parent = nullptr);

    bool isAdding() const { return m_adding; }
    // The field of a catalogue column (`名称`, `单位` …); 类型 and 药品类别 are drop-downs and have none.
    QLineEdit* field(const QString& column) const { return m_edits.value(column); }

    // Where a picked name goes: a unit from the unit list by `UnitPickTarget`, a type into the 类型 drop-down.
    void putUnit(const QString& name);
    void chooseType(const QString& name);
    void reloadTypes();

signals:
    // A drug was saved; the list reloads.
    void saved();

private:
    void prepare();
    void loadDrug();
    void save();
    void pickFromDictionary(int formMode, int unitPickTarget);
    void pickType();
    void pickSupplier();
    QStringList record() const;

    AppContext& m_ctx;
    DrugCatalogue m_catalogue;
    qint64 m_id;
    bool m_adding;
    QHash<QString, QLineEdit*> m_edits;
    QLineEdit* m_unitCopy;
    QComboBox* m_types;
    QComboBox* m_categories;
    QCheckBox* m_traceRequired; // each box must bring its traceability code
};
