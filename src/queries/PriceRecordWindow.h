#pragma once

#include "db/StoreSide.h"
#include "queries/PriceRecords.h"
#include "ui/ListFrame.h"
#include "ui/TotalsLine.h"

#include <QDialog>

struct AppContext;

// The price-adjustment records of one store side (TfrmYkTjCx / TfrmYfTjCx): the log with its totals line, quick
// search, advanced query, printing of what is listed, and deleting a record, which puts its price back.
class PriceRecordWindow : public QDialog
{
    Q_OBJECT
public:
    PriceRecordWindow(AppContext& ctx, StoreSide side, QWidget* parent = nullptr);

    // Lists the records of `query` with its totals; printing prints them.
    void apply(const PriceRecordQuery& query, TotalsLine::When when = TotalsLine::When::Now);
    const PriceRecordQuery& current() const { return m_query; }

private:
    void showAll();
    void openAdvancedQuery();
    void deleteRecord();
    void print();

    AppContext& m_ctx;
    StoreSide m_side;
    PriceRecordQuery m_query;
    ListFrame m_list;
};

class CriteriaPanel;
class PeriodSelector;

// The advanced query of the price records (TfrmYkTjGjCx / TfrmYfTjGjCx): a period and the store, operator and
// drug criteria. Accepting hands the query to the record window.
class PriceRecordQueryDialog : public QDialog
{
    Q_OBJECT
public:
    PriceRecordQueryDialog(AppContext& ctx, StoreSide side, QWidget* parent = nullptr);

    const PriceRecordQuery& query() const { return m_query; }

private:
    void run();

    StoreSide m_side;
    PriceRecordQuery m_query;
    PeriodSelector* m_period;
    CriteriaPanel* m_criteria;
};
