#pragma once

#include "db/StoreSide.h"
#include "trace/TraceQuery.h"
#include "ui/ListFrame.h"

#include <QDialog>
#include <QSqlRecord>

struct AppContext;
class PeriodSelector;
class QComboBox;
class QLabel;
class QLineEdit;
class ScanCatcher;

// 追溯码查询 (TfrmZsmCx), from either side's reports: where a scanned box went, which boxes a document moved and
// which boxes of a batch are in stock; exports the movements of a period for upload to the traceability platform.
class TraceQueryWindow : public QDialog
{
    Q_OBJECT
public:
    // `side` presets the side whose stock and stores the batch query and the export look at.
    TraceQueryWindow(AppContext& ctx, StoreSide side, QWidget* parent = nullptr);

private:
    // What F2 asks by: the field typed into last.
    enum class Asked { Code, Number, Batch };

    void query();
    void queryCode(const QString& scanned);
    void queryNumber();
    void queryBatch();
    void pickDrug(const QSqlRecord& drug);
    // Lists `list` under `columns`; the totals line counts it in `words`.
    void showList(const TraceQuery::List& list, const QList<GridColumn>& columns, QString (*words)(int));
    void showCodeOfRow();
    QString chosenKind() const; // empty for 全部
    std::optional<StoreSide> chosenSide() const;
    void exportCodes();
    QString chooseExportFile();

    AppContext& m_ctx;
    Asked m_asked = Asked::Code;
    QString m_stockName;
    QLineEdit* m_code;
    QLineEdit* m_number;
    QLineEdit* m_search;
    QLabel* m_drug;
    RecordGrid* m_drugs;
    QLineEdit* m_batch;
    QComboBox* m_side;
    QLabel* m_box;
    PeriodSelector* m_period;
    QComboBox* m_kind;
    ScanCatcher* m_scanCatcher;
    ListFrame m_list;
};
