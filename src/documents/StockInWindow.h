#pragma once

#include "documents/StockDocumentWindow.h"
#include "documents/StockIn.h"

// The stock-in document window (TfrmYkRk / TfrmYfRk): drugs picked from the catalogue, booked batch by batch
// into the document's store, for a purchase or a stocktake.
class StockInWindow : public StockDocumentWindow
{
    Q_OBJECT
public:
    StockInWindow(AppContext& ctx, StoreSide side, QWidget* parent = nullptr);

protected:
    Statement searchStatement(const QString& text) const override;
    QList<GridColumn> resultColumns() const override;
    void pickRow(const QSqlRecord& row) override;
    void addFromEntry() override;
    bool saveDocument(QString* number, QString* error) override;
    PendingLines& pending() override { return m_document; }

private:
    StockInDocument m_document;
    PickedDrug m_picked;
};
