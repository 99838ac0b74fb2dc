#pragma once

#include "documents/PriceAdjustment.h"

#include <QDialog>

struct AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordGrid;

// The price adjustment window of one store side (TfrmYKTJ / TfrmYFTJ): find a batch in stock, type its new
// retail price, see the gain or loss on the stock on hand, and save the revaluation with its log row.
class PriceAdjustmentWindow : public QDialog
{
    Q_OBJECT
public:
    PriceAdjustmentWindow(AppContext& ctx, StoreSide side, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshLog();
    void searchChanged();
    void pickCurrentResult();
    void newPriceChanged();
    void save();
    void reset();

    AppContext& m_ctx;
    StoreSide m_side;
    PriceAdjustment m_adjustment;
    RepricedBatch m_picked;
    QLineEdit* m_search;
    QLineEdit* m_store;
    QLineEdit* m_name;
    QLineEdit* m_stock;
    QLineEdit* m_unit;
    QLineEdit* m_oldPrice;
    QLineEdit* m_newPrice;
    QLineEdit* m_profit;
    QPushButton* m_save;
    QPushButton* m_back;
    RecordGrid* m_log;
    QLabel* m_totals;
    RecordGrid* m_results;
};
