#pragma once

#include "db/StoreSide.h"
#include "views/StockStatus.h"

#include <QDialog>

struct AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class RecordGrid;

// The stock status of one store side (TfrmYKKC / TfrmYFKC): every batch row as stored, a totals line, quick
// search, the advanced query and printing of what is listed.
class StockStatusWindow : public QDialog
{
    Q_OBJECT
public:
    StockStatusWindow(AppContext& ctx, StoreSide side, QWidget* parent = nullptr);

    // How long typing must pause before a quick search's totals are summed.
    static constexpr int TotalsDelayMs = 300;

    // Shows the rows of `query` and its totals; printing prints them.
    void apply(const StockQuery& query);
    const StockQuery& current() const { return m_query; }

private:
    // The rows of `query`; its totals at once or, for a keystroke, once typing pauses.
    void display(const StockQuery& query, bool totalsLater);
    void showTotals();
    void showAll();
    void quickSearch();
    void openAdvancedQuery();
    void print();
    void openStockCard();

    AppContext& m_ctx;
    StoreSide m_side;
    StockQuery m_query;
    QLineEdit* m_search;
    RecordGrid* m_grid;
    QLabel* m_totals;
    QTimer* m_totalsTimer;
};
