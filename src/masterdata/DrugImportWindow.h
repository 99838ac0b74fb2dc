#pragma once

#include "masterdata/DrugImport.h"
#include "masterdata/TableFile.h"

#include <QDialog>

struct AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;
class ImportPreviewModel;

// The catalogue import "药品资料导入" (`frmDrugImport`): the file's columns mapped to the catalogue's fields,
// a preview of every row with its problems, and the import of the sound rows.
class DrugImportWindow : public QDialog
{
    Q_OBJECT
public:
    DrugImportWindow(AppContext& ctx, const TableFile& file, const QString& fileName, QWidget* parent = nullptr);

    // What the last import did; zero until one succeeded.
    const DrugImport::Result& result() const { return m_result; }

private:
    QList<int> mapping() const;
    void refresh();
    void startImport();

    AppContext& m_ctx;
    DrugImport m_import;
    TableFile m_file;
    QList<QComboBox*> m_columns;
    ImportPreviewModel* m_model;
    QTableView* m_preview;
    QCheckBox* m_problemsOnly;
    QLabel* m_summary;
    DrugImport::Result m_result;
};

// Asks for a spreadsheet, reads it and opens the import on it. True when drugs were added.
bool importDrugs(AppContext& ctx, QWidget* parent);
