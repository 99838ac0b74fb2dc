#pragma once

#include "documents/SupplierPayments.h"

#include <QDate>
#include <QDialog>

struct AppContext;
class PeriodSelector;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RecordGrid;

// The supplier payment ledger (TfrmGHSFKQK): unpaid or paid rows; selected unpaid rows are totalled and paid with
// a payment factor.
class SupplierPaymentWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SupplierPaymentWindow(AppContext& ctx, QWidget* parent = nullptr);

private:
    void showUnpaid();
    void showPaid();
    bool load(SupplierPayments::View view, SupplierPayments::ViewTotals* totals);
    void selectionChanged();
    void factorChanged();
    void pay();
    void openQuery();

    AppContext& m_ctx;
    QRadioButton* m_unpaid;
    QRadioButton* m_paid;
    RecordGrid* m_grid;
    QLabel* m_owed;
    QLineEdit* m_factor;
    QLineEdit* m_payable;
    QPushButton* m_pay;
};

// The payment query (TfrmGHSFKQKCX): ledger rows of one payment state in a period, optionally of one supplier,
// with their total.
class PaymentQueryWindow : public QDialog
{
    Q_OBJECT
public:
    // `today` fixes the day the period presets count from; without it the window takes the clock's date.
    explicit PaymentQueryWindow(AppContext& ctx, QWidget* parent = nullptr, QDate today = {});

private:
    void runQuery();

    AppContext& m_ctx;
    PeriodSelector* m_period;
    QComboBox* m_supplier;
    QComboBox* m_flag;
    QLabel* m_total;
    RecordGrid* m_grid;
};
