#pragma once

#include "db/StoreSide.h"
#include "ui/ListFrame.h"
#include "ui/TotalsLine.h"
#include "views/ExpiryView.h"

#include <QDate>
#include <QDialog>

struct AppContext;
class QLineEdit;

// The batches of one store expiring within the operator's warning days (TfrmRKYXQ / TfrmRFYXQ), with their
// totals, quick search, the setting of the warning days and printing.
class ExpiryWindow : public QDialog
{
    Q_OBJECT
public:
    // `today` fixes the day the cutoff counts from; without it the window takes the clock's date.
    ExpiryWindow(AppContext& ctx, StoreSide side, QWidget* parent = nullptr, QDate today = {});

    const StockQuery& current() const { return m_query; }

private:
    void open();
    // Lists `query` and shows its totals now or, for a keystroke, once typing pauses.
    void apply(const StockQuery& query, TotalsLine::When when = TotalsLine::When::Now);
    void quickSearch(const QString& text);
    void saveSetting();
    void print();
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

    AppContext& m_ctx;
    StoreSide m_side;
    QDate m_today;
    QDate m_cutoff;
    StockQuery m_query;
    QLineEdit* m_days;
    ListFrame m_list;
};
