#pragma once

#include "db/StoreSide.h"
#include "ui/ListFrame.h"
#include "ui/TotalsLine.h"
#include "views/StockStatus.h"

#include <QDialog>

struct AppContext;

// The stock status of one store side (TfrmYKKC / TfrmYFKC): every batch row as stored, a totals line, quick
// search, the advanced query and printing of what is listed.
class StockStatusWindow : public QDialog
{
    Q_OBJECT
public:
    StockStatusWindow(AppContext& ctx, StoreSide side, QWidget* parent = nullptr);

    // Shows the rows of `query` and its totals now or, for a keystroke, once typing pauses; printing prints them.
    void apply(const StockQuery& query, TotalsLine::When when = TotalsLine::When::Now);
    const StockQuery& current() const { return m_query; }

private:
    void showAll();
    void quickSearch();
    void openAdvancedQuery();
    void print();
    void openStockCard();

    AppContext& m_ctx;
    StoreSide m_side;
    StockQuery m_query;
    ListFrame m_list;
};
