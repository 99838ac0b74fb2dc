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
    bool takeTraceCode(const TraceCode::Code& code, int toLine) override;
    void entryReset() override { m_pickedDrugId = 0; }

private:
    StockInDocument m_document;
    // A GS1 code's batch number and expiry go into the entry.
    void fillFromCode(const TraceCode::Code& code);

    PickedDrug m_picked;
    qint64 m_pickedDrugId = 0; // the catalogue row picked for the entry
};
