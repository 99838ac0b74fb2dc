#pragma once

#include "db/StoreSide.h"
#include "ui/ListFrame.h"
#include "ui/RecordGrid.h"
#include "ui/TotalsLine.h"
#include "views/StockLimits.h"

#include <QDialog>
#include <optional>

struct AppContext;

// The batches of one store beyond their drug's stock limit (TfrmYKJY / TfrmYFJY): overstock or shortage as the
// main window's FormMode says, with a totals line, quick search, the drug's batch detail and printing.
class StockLimitWindow : public QDialog
{
    Q_OBJECT
public:
    StockLimitWindow(AppContext& ctx, StoreSide side, QWidget* parent = nullptr);

    const StockQuery& current() const { return m_query; }

private:
    // Lists `query` and shows its totals now or, for a keystroke, once typing pauses.
    void apply(const StockQuery& query, TotalsLine::When when = TotalsLine::When::Now);
    void quickSearch(const QString& text);
    void openBatchDetail();
    void print();
    void closeWindow();

    AppContext& m_ctx;
    StoreSide m_side;
    std::optional<LimitMode> m_mode;
    StockQuery m_query;
    QList<GridColumn> m_columns;
    ListFrame m_list;
};

// Every stock row of one drug in one store, used-up batches too, with their totals (TfrmYKKCPC / TfrmYFKCPC).
class BatchDetailWindow : public QDialog
{
    Q_OBJECT
public:
    BatchDetailWindow(AppContext& ctx, StoreSide side, const QString& stockName, QWidget* parent = nullptr);
};
