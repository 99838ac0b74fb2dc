#pragma once

#include "documents/DocumentKind.h"

#include <QDialog>

struct AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The header dialog of a stock document (TfrmYkRkS / TfrmYfRkS): supplier, store and handler from drop-down
// lists or pick lists, and the supplier's delivery-note number. In stocktake mode the supplier is 盘存专用.
// The stock-out header (TfrmYkCkS / TfrmYfCkS) names the receiving unit instead, 报损专用 for a loss write-off.
class DocumentHeaderDialog : public QDialog
{
    Q_OBJECT
public:
    DocumentHeaderDialog(AppContext& ctx, DocumentKind kind, QWidget* parent = nullptr);

    // Empties and refills the three lists, first entry preselected.
    void fillLists();
    // Called by the supplier editors after a save while this dialog is open.
    Q_INVOKABLE void refreshSuppliers() { fillLists(); }
    bool isSpecial() const { return m_special; }

    QString party() const;        // 供货单位 (trimmed)
    QString store() const;        // 药库 / 药房
    QString handler() const;      // 经办人
    QString deliveryNote() const; // 供货单号

private:
    void fill(QComboBox* list, const QString& sql);
    void openPicker(int formMode);
    void confirm();

    AppContext& m_ctx;
    DocumentKind m_kind;
    bool m_special;
    QLabel* m_partyLabel;
    QLabel* m_storeLabel;
    QLabel* m_handlerLabel;
    QComboBox* m_party;
    QPushButton* m_pickParty;
    QComboBox* m_store;
    QComboBox* m_handler;
    QPushButton* m_pickHandler;
    QLineEdit* m_deliveryNote;
    QPushButton* m_save;
    QPushButton* m_back;
};
