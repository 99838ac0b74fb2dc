#pragma once

#include "queries/StatisticsChart.h"
#include "ui/Period.h"

#include <QImage>
#include <QWidget>

class Database;
class QChartView;
class QComboBox;
class QPainter;
class QPrinter;
class QPushButton;

// The "图表" page of a statistics window: a run's amounts per month as bars and its ten drugs with the greatest
// amounts as horizontal bars, read from the run's own lines statement. The amount counted (批发, 进价 or 零售) is
// chosen in `cbbAmount`; `btnSaveChart` saves both charts as one PNG picture, `btnPrintChart` previews and prints
// them. The figures are read when the page is shown, so a run costs nothing more while the grid is in front.
class StatisticsChartView : public QWidget
{
    Q_OBJECT
public:
    explicit StatisticsChartView(Database& db, QWidget* parent = nullptr);

    // The run to chart over its period (every month of it shows); an empty statement clears.
    void setRun(const Statement& lines, const Period& period);
    StatisticsChart::Amount amount() const;

    // The figures drawn: every month of the period, and the drugs, greatest first.
    const QList<StatisticsChart::Bar>& months() const { return m_months; }
    const QList<StatisticsChart::Bar>& drugs() const { return m_drugs; }
    // The heading (window title and period) and both charts, one above the other, as the picture is saved.
    QImage picture() const;

    void savePicture();
    void printCharts();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads the figures of the run and draws them; a database error is shown.
    void load();
    void redraw();
    // Draws the heading and both charts into the area (0, 0)–PictureSize of `painter`'s window.
    void drawCharts(QPainter* painter) const;
    void paintPages(QPrinter* printer) const;

    Database& m_db;
    Statement m_lines;
    Period m_period;
    bool m_stale = false;
    QList<StatisticsChart::Bar> m_months;
    QList<StatisticsChart::Bar> m_drugs;
    QComboBox* m_amount;
    QChartView* m_monthView;
    QChartView* m_drugView;
    QPushButton* m_save;
    QPushButton* m_print;
};
