#pragma once

#include "printing/ReportData.h"
#include "printing/ReportRenderer.h"

#include <QDialog>
#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPrinter;
class QTimer;

// The report designer: a template's source beside a live preview of it filled with the current data, saved back
// to its file.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(const QString& templatePath, const QString& source, const ReportData& data, ReportTexts texts,
                   QWidget* parent = nullptr);
    ~ReportDesigner() override;

    QString source() const;
    void setSource(const QString& source);
    bool isModified() const;
    // Writes the source to the template file (its folder is made when missing). False with a message on failure.
    bool save();
    // Replaces the source with a plain report of the current datasets' fields.
    void generate();
    void refreshPreview();

    // A plain, complete template for these datasets: title, header fields, the table of rows and the totals.
    static QString starterTemplate(const ReportData& data, const QString& title);

protected:
    void reject() override;

private:
    QString m_path;
    const ReportData& m_data;
    ReportTexts m_texts;
    std::unique_ptr<QPrinter> m_printer;
    QPlainTextEdit* m_source;
    QListWidget* m_fields;
    QPrintPreviewWidget* m_preview;
    QLabel* m_status;
    QTimer* m_refresh;
};
