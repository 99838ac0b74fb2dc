/*
 * Turns a template and ReportData into HTML with the kainjow Mustache library, then lays the HTML
 * out in a QTextDocument and paints it page by page with a numbered footer. context() builds the
 * data the tags read: the top-level texts, the header dataset's first row as frxdbdtst1, one
 * object per line row as frxdbdtst2 with derived amounts and per-document sums, and a 合计 object of
 * totals collected while those rows are built. reportFieldText and chineseCapitalAmount format the
 * printed values. Each html() call builds the context anew, so print time and totals reflect the
 * moment of rendering.
 */
#include "printing/ReportRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <cmath>
#include <kainjow/mustache.hpp>

namespace mustache = kainjow::mustache;

namespace {

// QString::toStdString yields UTF-8, the encoding the Mustache templates and values are passed in.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Only Float and Double count; integers fall through to displayText unless the field is a unit
// price.
bool isDecimal(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A unit price is any field whose name ends in 价, such as 批发价 or 零售价; these print with four
// decimals and are never summed.
bool isUnitPrice(const QString& field)
{
    return field.endsWith(QStringLiteral("价"));
}

// Amounts a row gets from its quantity and unit prices, by the name of the price.
const QList<QPair<QString, QString>>& amountFields()
{
    // Each pair names a price column and the amount computed from it as quantity × price.
    static const QList<QPair<QString, QString>> fields{
        {QStringLiteral("批发价"), QStringLiteral("批发金额")},
        {QStringLiteral("实进价"), QStringLiteral("进价金额")},
        {QStringLiteral("零售价"), QStringLiteral("零售金额")},
        {QStringLiteral("调前零售价"), QStringLiteral("调前金额")},
        {QStringLiteral("调后零售价"), QStringLiteral("调后金额")},
    };
    return fields;
}

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// Sums of a dataset: every numeric field that is not a unit price, and the derived amounts.
struct Totals
{
    // order keeps the first-seen order of fields; sums starts each field at zero through
    // operator[].
    QStringList order;
    QHash<QString, double> sums;
    void add(const QString& field, double value)
    {
        if (!sums.contains(field))
            order << field;
        sums[field] += value;
    }
};

// Builds one row object in three passes: the row's columns, then amounts derived from quantity and
// prices, then the extra values. A name already taken by a column is never overwritten by a
// derived amount or an extra. With totals given, numeric columns other than prices, ids and 换算系数
// are summed, along with derived amounts and extras except 品种数.
mustache::data rowObject(const ReportDataset& dataset, const QVariantList& row, const QVariantHash& extra,
                         Totals* totals)
{
    mustache::data object{mustache::data::type::object};
    QSet<QString> seen;
    for (int i = 0; i < dataset.fields.size(); ++i) {
        const QString& field = dataset.fields[i];
        if (seen.contains(field)) // a join repeats a name: the first table's column keeps it
            continue;
        seen.insert(field);
        // A row shorter than the field list gives an invalid QVariant, which prints as empty text.
        const QVariant value = row.value(i);
        object.set(utf8(field), utf8(reportFieldText(field, value)));
        if (totals && isNumber(value) && !isUnitPrice(field) && field != QLatin1String("id")
            && !field.endsWith(QLatin1String("ID")) && field != QStringLiteral("换算系数"))
            totals->add(field, value.toDouble());
    }
    // Quantity comes from 数量, else 结存; with 数量 3 and 零售价 2.5 the row gets 零售金额 7.50.
    int quantityField = dataset.fieldIndex(QStringLiteral("数量"));
    if (quantityField < 0)
        quantityField = dataset.fieldIndex(QStringLiteral("结存"));
    if (quantityField >= 0) {
        const double quantity = row.value(quantityField).toDouble();
        for (const auto& [price, amount] : amountFields()) {
            const int priceField = dataset.fieldIndex(price);
            if (priceField < 0 || seen.contains(amount))
                continue;
            const double value = quantity * row.value(priceField).toDouble();
            object.set(utf8(amount), utf8(money(value)));
            if (totals)
                totals->add(amount, value);
        }
    }
    // Extras are the document sums from documentSums; 品种数 is printed but left out of the totals.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
        if (seen.contains(it.key()))
            continue;
        object.set(utf8(it.key()), utf8(reportFieldText(it.key(), it.value())));
        if (totals && it.key() != QStringLiteral("品种数"))
            totals->add(it.key(), it.value().toDouble());
    }
    return object;
}

mustache::data context(const ReportData& data, const ReportTexts& texts)
{
    mustache::data root{mustache::data::type::object};
    root.set("Memo1", utf8(texts.memo1));
    if (texts.memo47)
        root.set("Memo47", utf8(*texts.memo47));
    root.set("打印时间", utf8(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));

    // Only the first header row is used; without rows the header is an empty object, so its tags
    // render as nothing.
    const QVariantList headerRow = data.header.rows.value(0);
    mustache::data header = data.header.rows.isEmpty() ? mustache::data{mustache::data::type::object}
                                                       : rowObject(data.header, headerRow, {}, nullptr);
    root.set("frxdbdtst1", header);

    Totals totals;
    mustache::data rows{mustache::data::type::list};
    // With a 单据号 column, each distinct number is counted once for 单据数 and looks up its sums; a
    // number with no entry gets none.
    const int numberField = data.lines.fieldIndex(QStringLiteral("单据号"));
    QSet<QString> documents;
    int index = 0;
    for (const QVariantList& row : data.lines.rows) {
        QVariantHash extra;
        if (numberField >= 0) {
            const QString number = row.value(numberField).toString();
            documents.insert(number);
            extra = data.documentSums.value(number);
        }
        mustache::data object = rowObject(data.lines, row, extra, &totals);
        object.set("序号", std::to_string(++index));
        rows.push_back(object);
    }
    root.set("frxdbdtst2", rows);

    mustache::data sums{mustache::data::type::object};
    // Fields ending in 金额, and 盈亏, also get a capital form: a 零售金额 total of 7.5 gives 7.50 and
    // 零售金额大写 柒元伍角整.
    for (const QString& field : std::as_const(totals.order)) {
        const double value = totals.sums.value(field);
        sums.set(utf8(field), utf8(reportFieldText(field, value)));
        if (field.endsWith(QStringLiteral("金额")) || field == QStringLiteral("盈亏"))
            sums.set(utf8(field + QStringLiteral("大写")), utf8(chineseCapitalAmount(value)));
    }
    // 单据数 is 0 when the lines have no 单据号 column.
    sums.set("记录数", std::to_string(data.lines.rows.size()));
    sums.set("单据数", std::to_string(documents.size()));
    root.set("合计", sums);
    return root;
}

QString errorPage(const QString& message)
{
    return QStringLiteral("<html><body><p style=\"color:#b00000\">报表模板有误：%1</p></body></html>")
        .arg(message.toHtmlEscaped());
}

} // namespace

// Null gives empty text. Doubles print with two decimals and any number in a unit-price field with
// four (零售价 2.5 gives 2.5000); a double 换算系数 keeps displayText's form.
QString reportFieldText(const QString& field, const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (isDecimal(value) || (isNumber(value) && isUnitPrice(field))) {
        if (field == QStringLiteral("换算系数"))
            return ReportDataset::displayText(value);
        return QString::number(value.toDouble(), 'f', isUnitPrice(field) ? 4 : 2);
    }
    return ReportDataset::displayText(value);
}

// Rounds the absolute amount to whole cents, writes the yuan digit by digit with 拾, 佰, 仟 inside
// each four-digit group and a group mark at its end, and folds a run of zeros into one 零 before
// the next nonzero digit: 1005 gives 壹仟零伍元整. Non-finite input gives empty text, and 0 gives 零元整.
QString chineseCapitalAmount(double amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral(" 拾佰仟");
    // Indexed by the four-digit group counted from the right: 1 and 3 give 万, 2 gives 亿, and
    // position 16 maps to 亿 through the zero case below.
    static const QStringList groups{QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万")};
    if (!std::isfinite(amount))
        return QString();
    const qint64 cents = qint64(std::llround(std::fabs(amount) * 100.0));
    const qint64 yuan = cents / 100;
    const int jiao = int(cents / 10 % 10);
    const int fen = int(cents % 10);
    // 负 only when the rounded amount is nonzero, so -0.001 gives 零元整.
    QString text = amount < 0 && cents > 0 ? QStringLiteral("负") : QString();
    if (yuan > 0) {
        const QString number = QString::number(yuan);
        const int length = int(number.size());
        bool pendingZero = false;
        for (int i = 0; i < length; ++i) {
            const int digit = number[i].digitValue();
            const int position = length - 1 - i;
            if (digit == 0) {
                pendingZero = true;
            } else {
                if (pendingZero)
                    text += digits[0];
                pendingZero = false;
                text += digits[digit];
                if (position % 4)
                    text += units[position % 4];
            }
            // A group mark is added only when the group just finished has a nonzero digit:
            // 100000000 gives 壹亿元整 with no 万 for its empty middle group.
            if (position % 4 == 0 && position > 0) {
                const int groupStart = qMax(0, i - 3);
                if (number.mid(groupStart, i - groupStart + 1).contains(QRegularExpression(QStringLiteral("[1-9]"))))
                    text += groups.value(position / 4 % 4 == 0 ? 2 : position / 4 % 4);
            }
        }
        text += QStringLiteral("元");
    }
    if (jiao == 0 && fen == 0)
        return yuan > 0 ? text + QStringLiteral("整") : QStringLiteral("零元整");
    if (jiao > 0)
        text += digits[jiao] + QStringLiteral("角");
    else if (yuan > 0)
        text += digits[0];
    if (fen > 0)
        text += digits[fen] + QStringLiteral("分");
    else
        text += QStringLiteral("整");
    return text;
}

// m_data is a reference; the ReportData must outlive the renderer.
ReportRenderer::ReportRenderer(QString templateSource, const ReportData& data, ReportTexts texts)
    : m_source(std::move(templateSource)), m_data(data), m_texts(std::move(texts))
{
}

QString ReportRenderer::fontFamily()
{
    return QStringLiteral("Noto Sans CJK SC");
}

QStringList ReportRenderer::fontFamilies()
{
    return {QStringLiteral("DejaVu Sans"), fontFamily()};
}

QFont ReportRenderer::reportFont(double pointSize)
{
    QFont font;
    font.setFamilies(fontFamilies());
    font.setPointSizeF(pointSize);
    return font;
}

// A blank template gives an empty page without calling Mustache. Validity is checked after parsing
// and again after rendering, since either step can fail; error is written only on failure and only
// when non-null.
QString ReportRenderer::html(QString* error) const
{
    if (m_source.trimmed().isEmpty())
        return QStringLiteral("<html><body></body></html>");
    mustache::mustache tmpl{utf8(m_source)};
    if (!tmpl.is_valid()) {
        const QString message = QString::fromStdString(tmpl.error_message());
        if (error)
            *error = message;
        return errorPage(message);
    }
    const std::string rendered = tmpl.render(context(m_data, m_texts));
    if (!tmpl.is_valid()) {
        const QString message = QString::fromStdString(tmpl.error_message());
        if (error)
            *error = message;
        return errorPage(message);
    }
    return QString::fromStdString(rendered);
}

QPageLayout::Orientation ReportRenderer::orientation() const
{
    // Matches only name before content, with either quote style and any case; other attribute
    // orders stay portrait.
    static const QRegularExpression meta(
        QStringLiteral("<meta\\s+name\\s*=\\s*[\"']orientation[\"']\\s+content\\s*=\\s*[\"']landscape[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    return meta.match(m_source).hasMatch() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void ReportRenderer::setUpPrinter(QPrinter* printer) const
{
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation(), QMarginsF(10, 10, 10, 10),
                                       QPageLayout::Millimeter));
}

// Lays the whole document out once with the body height as page height, then paints page i by
// shifting the painter up i body heights and clipping to that slice, with a footer strip below it.
// At least one page is painted; a template error prints as its error page and does not make this
// return false.
bool ReportRenderer::print(QPrinter* printer, QString* error) const
{
    QTextDocument document;
    document.setDefaultFont(reportFont(10));
    document.setHtml(html());
    // Layout uses the printer as paint device so font metrics match the device-pixel page
    // rectangle below.
    document.documentLayout()->setPaintDevice(printer);
    document.setDocumentMargin(0);

    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    // resolution() is dots per inch, so 0.35 inch is reserved: 420 pixels at 1200 dpi.
    const double footerHeight = printer->resolution() * 0.35; // about 9 mm for the page number
    const QSizeF body(page.width(), page.height() - footerHeight);
    document.setPageSize(body);

    QPainter painter;
    if (!painter.begin(printer)) {
        if (error)
            *error = QStringLiteral("无法启动打印机。");
        return false;
    }
    const int pages = qMax(1, document.pageCount());
    const QFont footerFont = reportFont(9);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            printer->newPage();
        painter.save();
        painter.translate(0, -i * body.height());
        QAbstractTextDocumentLayout::PaintContext paint;
        paint.clip = QRectF(0, i * body.height(), body.width(), body.height());
        paint.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(paint.clip);
        document.documentLayout()->draw(&painter, paint);
        painter.restore();
        // Rescales the footer font's point size to the printer's resolution.
        painter.setFont(QFont(footerFont, printer));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, body.height(), body.width(), footerHeight), Qt::AlignCenter,
                         QStringLiteral("第 %1 页，共 %2 页").arg(i + 1).arg(pages));
    }
    painter.end();
    return true;
}

bool ReportRenderer::printToPdf(const QString& path, QString* error) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Page size and orientation must be set before print reads pageRect.
    setUpPrinter(&printer);
    return print(&printer, error);
}
