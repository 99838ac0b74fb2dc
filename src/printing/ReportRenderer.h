#pragma once

#include "printing/ReportData.h"

#include <QFont>
#include <QPageLayout>
#include <QStringList>
#include <QString>
#include <optional>

class QPrinter;
class QTextDocument;

// The texts the toolbar writes into a report's named objects before it is laid out.
struct ReportTexts
{
    QString memo1;                  // the organisation's name
    std::optional<QString> memo47;  // "制表人：" and the operator; unset leaves the template's own text
};

// Fills a template (HTML with Mustache tags) from the report datasets and lays it out on pages: table header
// rows repeat on every page and each page carries its number.
class ReportRenderer
{
public:
    ReportRenderer(QString templateSource, const ReportData& data, ReportTexts texts);

    // The filled HTML. A template that cannot be read gives a page that says why, and `error` is set.
    QString html(QString* error = nullptr) const;
    // The orientation a template asks for with <meta name="orientation" content="landscape">.
    QPageLayout::Orientation orientation() const;
    // Sets the printer's paper and orientation for this report (A4, 10 mm margins).
    void setUpPrinter(QPrinter* printer) const;
    // Lays the report out on the printer's pages and paints them. False when the printer cannot be started.
    bool print(QPrinter* printer, QString* error = nullptr) const;
    bool printToPdf(const QString& path, QString* error = nullptr) const;

    // The simplified-Chinese face, named explicitly: left to itself the font fallback picks the Japanese one.
    static QString fontFamily();
    // The faces of every report: Latin letters and digits from DejaVu Sans (the digits of the Chinese face lose
    // their text in a PDF, so a printed file could not be searched or copied), Chinese from the face above.
    static QStringList fontFamilies();
    static QFont reportFont(double pointSize);

private:
    QString m_source;
    const ReportData& m_data;
    ReportTexts m_texts;
};

// An amount in Chinese capital numerals, as written on receipts (1234.5 → 壹仟贰佰叁拾肆元伍角整).
QString chineseCapitalAmount(double amount);
// A report field's value as printed: unit prices with four decimals, other decimals with two.
QString reportFieldText(const QString& field, const QVariant& value);
