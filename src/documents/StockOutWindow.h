#pragma once

#include "documents/StockDocumentWindow.h"
#include "documents/StockOut.h"

// The stock-out document window (TfrmYkCk / TfrmYfCk): batch rows picked from the document's store and issued to
// a receiving unit, or written off as a loss; a warehouse issue to a pharmacy moves the stock there.
class StockOutWindow : public StockDocumentWindow
{
    Q_OBJECT
public:
    StockOutWindow(AppContext& ctx, StoreSide side, QWidget* parent = nullptr);

protected:
    Statement searchStatement(const QString& text) const override;
    QList<GridColumn> resultColumns() const override;
    void pickRow(const QSqlRecord& row) override;
    void addFromEntry() override;
    bool saveDocument(QString* number, QString* error) override;
    PendingLines& pending() override { return m_document; }
    bool takeTraceCode(const TraceCode::Code& code, int toLine) override;
    void entryReset() override { m_picked = {}; }
    void resultsLoaded() override;

private:
    // A loss write-off takes expired batches without asking.
    bool isLossWriteOff() const;

    StockOutDocument m_document;
    PickedBatch m_picked;
};
