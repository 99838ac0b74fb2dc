#pragma once

#include "printing/ReportData.h"
#include "printing/ReportKinds.h"
#include "printing/ReportRenderer.h"

#include <QDialog>
#include <QStyle>

struct AppContext;
class QToolButton;
class WindowKeys;

// The print toolbar: loads the report data named by the shared values and previews, prints, designs or exports it.
class PrintToolsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PrintToolsWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Direct printing writes this PDF file instead of going to the default printer.
    void setPrintFile(const QString& pdfPath) { m_printFile = pdfPath; }

    const ReportKind& kind() const { return m_kind; }
    const ReportData& data() const { return m_data; }
    bool dataLoaded() const { return m_loaded; }
    // The template the kind's report is printed from (the operator's own in the data folder, else the shipped
    // one); empty for a kind without a report.
    QString templatePath() const;
    // The texts preview (Memo47 included on the kinds that carry it) or direct printing write into the report.
    ReportTexts texts(bool forPreview) const;
    // The template's source; `found` tells whether the file could be read.
    QString templateSource(bool* found) const;

    void preview();
    void printDirect();
    void exportData();
    void designReport();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* addButton(const QString& name, const QString& caption, QStyle::StandardPixmap icon);
    void loadData();
    // The save dialog of the export, proposing a name from the clock in the current folder; empty when cancelled.
    QString chooseExportFile();
    bool templateReady(QString* source);

    AppContext& m_ctx;
    ReportKind m_kind;
    ReportData m_data;
    bool m_loaded = false;
    QString m_printFile;
    QToolButton* m_preview;
    QToolButton* m_print;
    QToolButton* m_export;
    QToolButton* m_design;
    QToolButton* m_back;
    WindowKeys* m_keys;
};
