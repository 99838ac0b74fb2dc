#pragma once

#include "db/StoreSide.h"
#include "ui/ListFrame.h"
#include "views/StockCard.h"

#include <QDialog>

struct AppContext;
class PeriodSelector;
class QComboBox;
class QLabel;
class QLineEdit;

// The stock card of one side (TfrmYKTZ / TfrmYFTZ): the drug is chosen by its input code, the store from the
// side's stores and the period with the common period row; the card lists every movement with its running
// balance, and prints or exports through the print toolbar.
class StockCardWindow : public QDialog
{
    Q_OBJECT
public:
    // `store` and `stockName` preset the card (from a row of the stock status window); it is then shown at once.
    StockCardWindow(AppContext& ctx, StoreSide side, QWidget* parent = nullptr, const QString& store = {},
                    const QString& stockName = {});

    const Statement& current() const { return m_rows; }
    PeriodSelector* periodSelector() const { return m_period; }

private:
    void choose(const QString& stockName, const QString& unit);
    void showCard();
    void print();

    AppContext& m_ctx;
    StoreSide m_side;
    QString m_stockName;
    QString m_unit;
    Statement m_rows;
    QComboBox* m_store;
    QLineEdit* m_search;
    QLabel* m_drug;
    RecordGrid* m_drugs;
    PeriodSelector* m_period;
    ListFrame m_list;
};
