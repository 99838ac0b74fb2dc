#pragma once

#include "documents/DocumentKind.h"
#include "queries/StockStatistics.h"

#include <QDialog>

struct AppContext;
class CriteriaPanel;
class PeriodSelector;
class RecordGrid;
class StatisticsChartView;
class TotalsLine;

// The stock-in and stock-out statistics of one store side (TfrmYkRkTj, TfrmYfRkTj, TfrmYkCkTj, TfrmYfCkTj): a
// period and optional filters select document lines, listed with their headers ("明细") and charted by month and
// drug ("图表"), and one total; printing prints the lines of the last run.
class StatisticsWindow : public QDialog
{
    Q_OBJECT
public:
    StatisticsWindow(AppContext& ctx, const DocumentKind& kind, QWidget* parent = nullptr);

    // The statements of the last run; empty before the first.
    const StatisticsRun& lastRun() const { return m_run; }

private:
    void run();
    void print();
    void pick(int formMode);

    AppContext& m_ctx;
    DocumentKind m_kind;
    StatisticsRun m_run;
    PeriodSelector* m_period;
    CriteriaPanel* m_criteria;
    RecordGrid* m_grid;
    StatisticsChartView* m_chart;
    TotalsLine* m_totals;
};
