/*
 * Draws a statistics run's two charts in a widget and renders them to a PNG file or a printer.
 * setRun stores the lines statement and period and loads at once only while the page is visible;
 * otherwise it marks the page stale for showEvent. load reads the monthly and top-drug bars
 * through StatisticsChart, and redraw replaces both QChart objects. Saving and printing share
 * drawCharts, which paints a heading and the two stacked charts into a fixed picture-sized area.
 * drawChart resizes each chart to that area for the moment, so the output does not depend on the
 * on-screen size.
 */
#include "queries/StatisticsChartView.h"

#include "db/Database.h"
#include "ui/Messages.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// One chart as it is saved and printed, and the heading above both.
const QSize ChartSize(1200, 560);
const int HeadingHeight = 60;
// The whole picture is 1200 by 60 + 2 × 560 = 1180 pixels: the heading strip with the two charts
// stacked below it.
const QSize PictureSize(ChartSize.width(), HeadingHeight + 2 * ChartSize.height());
// Month bars carry their figures while they still have room for them.
const int LabelledMonths = 12;
const QColor BarColour(0x2f, 0x7e, 0xd8);

QFont chartFont(int pointSize, bool bold = false)
{
    // named outright: the general fallback picks the Japanese face for Chinese text
    QFont font(QStringLiteral("Noto Sans CJK SC"), pointSize);
    font.setBold(bold);
    return font;
}

QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(chartFont(11, true));
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// Amounts to the fen, as the totals show them.
double shownAmount(double value)
{
    // Example: 12.3456 × 100 = 1234.56, rounded to 1235, shown as 12.35.
    return qRound64(value * 100) / 100.0;
}

// A value axis from 0 to a little over the greatest bar.
QValueAxis* amountAxis(const QList<StatisticsChart::Bar>& bars)
{
    double greatest = 0;
    for (const StatisticsChart::Bar& bar : bars)
        greatest = qMax(greatest, bar.value);
    auto* axis = new QValueAxis;
    // A greatest bar of 500 asks for 0–550 before nice numbers round the ends. With no positive
    // bar the range is 0–1, so the axis always has a span.
    axis->setRange(0, greatest > 0 ? greatest * 1.1 : 1);
    axis->setLabelFormat(QStringLiteral("%.2f"));
    axis->setLabelsFont(chartFont(8));
    axis->applyNiceNumbers();
    return axis;
}

// One bar series of `bars` (in the order given) against `categories` along `categoryEdge`.
void addBars(QChart* chart, QAbstractBarSeries* series, const QList<StatisticsChart::Bar>& bars,
             const QStringList& categories, Qt::Alignment categoryEdge, bool labelled)
{
    // The set is named by the chart's title, so newChart must have set that title before this
    // call.
    auto* set = new QBarSet(chart->title());
    set->setColor(BarColour);
    set->setBorderColor(BarColour);
    for (const StatisticsChart::Bar& bar : bars)
        *set << shownAmount(bar.value);
    series->append(set);
    series->setLabelsVisible(labelled);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(15); // whole figures to the fen, not six significant digits
    chart->addSeries(series);
    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(categories);
    categoryAxis->setLabelsFont(chartFont(8));
    QValueAxis* valueAxis = amountAxis(bars);
    chart->addAxis(categoryAxis, categoryEdge);
    // The value axis takes the edge the categories do not: left for the vertical month bars,
    // bottom for the horizontal drug bars.
    chart->addAxis(valueAxis, categoryEdge == Qt::AlignBottom ? Qt::AlignLeft : Qt::AlignBottom);
    series->attachAxis(categoryAxis);
    series->attachAxis(valueAxis);
}

// The chart drawn to `target` at that size, whatever size its view shows it at now.
void drawChart(QChartView* view, QPainter* painter, const QRectF& target)
{
    QChart* chart = view->chart();
    const QSizeF shown = chart->size();
    chart->resize(target.size());
    chart->layout()->activate(); // laid out now, not at the next turn of the event loop
    // The source rectangle starts at the chart's position in the scene and has the target size, so
    // only the resized chart is rendered.
    view->scene()->render(painter, target, QRectF(chart->pos(), target.size()));
    // Restoring the shown size and laying out again leaves the on-screen view as it was.
    chart->resize(shown);
    chart->layout()->activate();
}

} // namespace

StatisticsChartView::StatisticsChartView(Database& db, QWidget* parent)
    : QWidget(parent), m_db(db), m_amount(new QComboBox), m_monthView(new QChartView), m_drugView(new QChartView),
      m_save(new QPushButton(QStringLiteral("保存图片"))), m_print(new QPushButton(QStringLiteral("打印图表")))
{
    m_amount->setObjectName(QStringLiteral("cbbAmount"));
    for (const auto amount : {StatisticsChart::Amount::Wholesale, StatisticsChart::Amount::Purchase,
                              StatisticsChart::Amount::Retail})
        m_amount->addItem(StatisticsChart::amountTitle(amount), int(amount));
    m_monthView->setObjectName(QStringLiteral("chartMonths"));
    m_drugView->setObjectName(QStringLiteral("chartDrugs"));
    for (QChartView* view : {m_monthView, m_drugView}) {
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumHeight(200);
    }
    m_save->setObjectName(QStringLiteral("btnSaveChart"));
    m_print->setObjectName(QStringLiteral("btnPrintChart"));
    for (QPushButton* button : {m_save, m_print})
        button->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("金额：")));
    top->addWidget(m_amount);
    top->addStretch();
    top->addWidget(m_save);
    top->addWidget(m_print);
    auto* charts = new QHBoxLayout;
    charts->addWidget(m_monthView, 1);
    charts->addWidget(m_drugView, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(charts, 1);

    // Choosing another amount rereads both charts from the database with the new price column.
    connect(m_amount, &QComboBox::currentIndexChanged, this, &StatisticsChartView::load);
    connect(m_save, &QPushButton::clicked, this, &StatisticsChartView::savePicture);
    connect(m_print, &QPushButton::clicked, this, &StatisticsChartView::printCharts);
    // Draws the empty charts at once, so both views hold a chart from the start.
    redraw();
}

StatisticsChart::Amount StatisticsChartView::amount() const
{
    return StatisticsChart::Amount(m_amount->currentData().toInt());
}

void StatisticsChartView::setRun(const Statement& lines, const Period& period)
{
    m_lines = lines;
    m_period = period;
    // A hidden page only marks itself stale, and the queries run in showEvent when the page
    // appears.
    if (isVisible())
        load();
    else
        m_stale = true;
}

void StatisticsChartView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale)
        load();
}

void StatisticsChartView::load()
{
    // Cleared first, so an empty statement or a failed read leaves no figures from an earlier run.
    m_stale = false;
    m_months.clear();
    m_drugs.clear();
    if (!m_lines.isEmpty()) {
        QList<StatisticsChart::Bar> months;
        QString error;
        // The drug query runs only if the month query succeeded; both write to the same error
        // text.
        if (!StatisticsChart::read(m_db, StatisticsChart::monthly(m_lines, amount()), &months, &error)
            || !StatisticsChart::read(m_db, StatisticsChart::topDrugs(m_lines, amount()), &m_drugs, &error)) {
            m_drugs.clear();
            redraw();
            showDatabaseError(this, error);
            return;
        }
        // The period's start and end dates bound the months filled in, so every month of the
        // period gets a bar, zero where nothing was listed.
        m_months = StatisticsChart::everyMonth(months, m_period.start.date(), m_period.end.date());
    }
    redraw();
}

void StatisticsChartView::redraw()
{
    const QString title = StatisticsChart::amountTitle(amount());

    QChart* months = newChart(QStringLiteral("每月%1").arg(title));
    QStringList monthLabels;
    for (const StatisticsChart::Bar& bar : std::as_const(m_months))
        monthLabels << bar.label;
    // Example: a thirteen-month period hides the figures on every month bar.
    addBars(months, new QBarSeries, m_months, monthLabels, Qt::AlignBottom, m_months.size() <= LabelledMonths);

    // the greatest on top: a horizontal bar chart draws its first category at the bottom
    QList<StatisticsChart::Bar> drugBars(m_drugs.crbegin(), m_drugs.crend());
    QChart* drugs = newChart(QStringLiteral("%1前十位的药品").arg(title));
    // drugLabels is given the reversed list as well, so each label stays beside its own bar.
    addBars(drugs, new QHorizontalBarSeries, drugBars, StatisticsChart::drugLabels(drugBars), Qt::AlignLeft, true);

    // a view does not delete the chart it is given a new one for
    QChart* oldMonths = m_monthView->chart();
    QChart* oldDrugs = m_drugView->chart();
    // The new charts are set before the old ones are deleted, so neither view is left holding a
    // deleted chart.
    m_monthView->setChart(months);
    m_drugView->setChart(drugs);
    delete oldMonths;
    delete oldDrugs;
    // Save and print are enabled once a run's statement is set, even if that run found no lines.
    const bool drawn = !m_lines.isEmpty();
    m_save->setEnabled(drawn);
    m_print->setEnabled(drawn);
}

void StatisticsChartView::drawCharts(QPainter* painter) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // in pixels of the picture: a printer's own resolution would make points many times larger
    QFont headingFont = chartFont(12, true);
    headingFont.setPixelSize(20);
    painter->setFont(headingFont);
    painter->setPen(Qt::black);
    // The heading uses the top-level window's title, so the picture carries the name of the
    // statistics window it sits in.
    const QString heading = QStringLiteral("%1    %2 至 %3")
                                .arg(window()->windowTitle(), m_period.startText(), m_period.endText());
    painter->drawText(QRect(0, 0, PictureSize.width(), HeadingHeight), Qt::AlignCenter, heading);
    // The month chart sits just below the heading and the drug chart below it, each 1200 × 560.
    drawChart(m_monthView, painter, QRectF(QPointF(0, HeadingHeight), ChartSize));
    drawChart(m_drugView, painter, QRectF(QPointF(0, HeadingHeight + ChartSize.height()), ChartSize));
    painter->restore();
}

QImage StatisticsChartView::picture() const
{
    QImage image(PictureSize, QImage::Format_ARGB32);
    // Filled white first, so the areas the painter leaves uncovered are not transparent in the
    // PNG.
    image.fill(Qt::white);
    QPainter painter(&image);
    drawCharts(&painter);
    return image;
}

void StatisticsChartView::savePicture()
{
    QFileDialog dialog(this, QStringLiteral("保存图片"));
    dialog.setObjectName(QStringLiteral("dlgSaveChart"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PNG 图片 (*.png)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setDirectory(QDir::current());
    // The proposed name joins the window title with the period's start and end dates written as
    // yyyyMMdd.
    dialog.selectFile(QStringLiteral("%1 %2-%3.png")
                          .arg(window()->windowTitle(), m_period.start.toString(QStringLiteral("yyyyMMdd")),
                               m_period.end.toString(QStringLiteral("yyyyMMdd"))));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // written beside and put in place whole: a failed save leaves an earlier file of that name as it was
    QSaveFile file(path);
    // Opening, writing and committing can each fail; any failure reports the path, and nothing is
    // committed.
    if (!file.open(QIODevice::WriteOnly) || !picture().save(&file, "PNG") || !file.commit()) {
        showStandardError(this, QStringLiteral("不能保存图片：%1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    showInfo(this, QStringLiteral("图片已保存：%1").arg(QDir::toNativeSeparators(path)));
}

void StatisticsChartView::paintPages(QPrinter* printer) const
{
    QPainter painter;
    if (!painter.begin(printer))
        return; // the print dialog has told the operator
    const QRect page = painter.viewport();
    // Example: a page viewport 4800 wide and 6800 tall fits the 1200 × 1180 picture at 4800 ×
    // 4720, keeping its shape.
    const QSize size = PictureSize.scaled(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    // With the window set to the picture's size, drawCharts works in picture pixels whatever the
    // printer's resolution.
    painter.setWindow(QRect(QPoint(0, 0), PictureSize));
    drawCharts(&painter);
}

void StatisticsChartView::printCharts()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("frmChartPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    dialog.resize(900, 760);
    // The preview asks for pages whenever it redraws, and each request paints the charts as they
    // stand at that moment.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter* target) { paintPages(target); });
    dialog.exec();
}
