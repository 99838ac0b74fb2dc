/*
 * A dialog that runs stock-in or stock-out statistics for one store side. A period selector and
 * five numbered criteria feed StockStatistics::build. The lines statement from build fills the
 * detail grid and the chart page, and its totals statement fills the totals line. The window title
 * and object name are chosen from the document kind and store side. The last run whose grid loaded
 * is kept, and printing hands its lines statement to the print tools through the session.
 */
#include "queries/StatisticsWindow.h"

#include "core/AppContext.h"
#include "documents/PartyPickList.h"
#include "printing/PrintTools.h"
#include "queries/CriteriaPanel.h"
#include "queries/DocumentQuery.h"
#include "queries/StatisticsChartView.h"
#include "ui/Messages.h"
#include "ui/PeriodSelector.h"
#include "ui/RecordGrid.h"
#include "ui/TotalsLine.h"
#include "ui/WindowKeys.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

StatisticsWindow::StatisticsWindow(AppContext& ctx, const DocumentKind& kind, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_kind(kind)
    , m_period(new PeriodSelector(QStringLiteral("入库时间：")))
    , m_criteria(new CriteriaPanel)
    , m_grid(new RecordGrid)
    , m_chart(new StatisticsChartView(ctx.db))
    , m_totals(new TotalsLine)
{
    const StoreSide side = kind.side;
    setObjectName(kind.isIn() ? side.pick("TfrmYkRkTj", "TfrmYfRkTj") : side.pick("TfrmYkCkTj", "TfrmYfCkTj"));
    setWindowTitle(kind.isIn() ? side.pick("药库-入库统计", "药房-入库统计") : side.pick("药库-出库统计", "药房-出库统计"));
    // Only the context-help button is removed from the default dialog flags.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(1000, 640);

    QPushButton* pickParty = nullptr;
    QPushButton* pickHandler = nullptr;
    // The party criterion and the handler criterion each get a pick button, returned through the
    // pointer and connected below.
    m_criteria->addText(1, kind.isIn() ? QStringLiteral("按供货单位统计") : QStringLiteral("按领货单位统计"),
                        QStringLiteral("btnGHDW"), &pickParty);
    m_criteria->addChoice(2, side.pick("按药库统计", "按药房统计"), ctx.db, DocumentQuery::storeNames(kind));
    m_criteria->addText(3, QStringLiteral("按经办人统计"), QStringLiteral("btnJbr"), &pickHandler);
    m_criteria->addChoice(4, QStringLiteral("按操作员统计"), ctx.db, DocumentQuery::operatorNames());
    m_criteria->addText(5, QStringLiteral("按药品统计"));

    auto* runButton = new QPushButton(QStringLiteral("开始统计 F2"));
    auto* printButton = new QPushButton(QStringLiteral("打印 F5"));
    auto* back = new QPushButton(QStringLiteral("返回 Esc"));
    runButton->setObjectName("btnGDYP");
    printButton->setObjectName("btnPrintC");
    back->setObjectName("btnBack");
    for (QPushButton* b : {runButton, printButton, back})
        b->setAutoDefault(false);

    const QString party = StockStatistics::partyColumn(kind);
    const QString store = side.storeColumn();
    m_grid->setObjectName("dbgrdShow");
    // The party and store columns are named after the document kind and store side, so the same
    // grid serves stock in and stock out on either side.
    m_grid->setColumns({{"单据号", "单据号", 110}, {party, party, 110}, {store, store, 80},  {"名称", "名称", 220},
                        {"数量", "数量", 60},      {"单位", "单位", 40},  {"批发价", "批发价", 60},
                        {"实进价", "实进价", 60},  {"零售价", "零售价", 60}, {"批号", "批号", 70},
                        {"生产期", "生产期", 75},  {"有效期", "有效期", 75}, {"类型", "类型", 60},
                        {"经办人", "经办人", 60},  {"时间", "时间", 130},  {"操作员", "操作员", 60}});

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {runButton, printButton, back})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* criteriaRow = new QHBoxLayout;
    criteriaRow->addWidget(m_criteria, 1);
    criteriaRow->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_period);
    layout->addLayout(criteriaRow);
    auto* pages = new QTabWidget;
    pages->setObjectName("pgcShow");
    m_chart->setObjectName("tabChart");
    pages->addTab(m_grid, QStringLiteral("明细"));
    pages->addTab(m_chart, QStringLiteral("图表"));
    layout->addWidget(pages, 1);
    layout->addWidget(m_totals);

    // Both pick buttons open the same pick list; only the form mode differs, and it is chosen from
    // the document kind.
    connect(pickParty, &QPushButton::clicked, this, [this] { pick(StockStatistics::partyPickMode(m_kind)); });
    connect(pickHandler, &QPushButton::clicked, this, [this] { pick(StockStatistics::handlerPickMode(m_kind)); });
    connect(runButton, &QPushButton::clicked, this, &StatisticsWindow::run);
    connect(printButton, &QPushButton::clicked, this, &StatisticsWindow::print);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, runButton, true);
    keys->bindButton(Qt::Key_F5, printButton, true);
    keys->bindButton(Qt::Key_Escape, back, true);
}

void StatisticsWindow::pick(int formMode)
{
    // the statistics modes belong to the warehouse stock-in pick list, for both store sides
    m_ctx.session.FormMode = formMode;
    PartyPickList picker(m_ctx, StoreSide::warehouse(), this);
    picker.exec();
}

void StatisticsWindow::run()
{
    // The criterion numbers match those given to addText and addChoice above, in the order of
    // StatisticsCriteria's fields after the period.
    const StatisticsCriteria criteria{m_period->period(),     m_criteria->criterion(1), m_criteria->criterion(2),
                                      m_criteria->criterion(3), m_criteria->criterion(4), m_criteria->criterion(5)};
    const StatisticsRun run = StockStatistics::build(m_kind, criteria);
    QString error;
    StatisticsTotals totals;
    // A failed grid load returns before m_run and the chart change, so printing and the chart keep
    // the previous run.
    if (!m_grid->load(m_ctx.db, run.lines, &error)) {
        showDatabaseError(this, error);
        return;
    }
    // Kept only once the grid has loaded, so print always sends a statement that has run.
    m_run = run;
    // the chart adds up the grid's own statement: its bars are the lines listed, month by month and drug by drug
    m_chart->setRun(run.lines, criteria.period);
    // If the totals fail, the grid and chart already show the new run while the totals line keeps
    // its earlier text.
    if (!StockStatistics::readTotals(m_ctx.db, run.totals, &totals, &error)) {
        showDatabaseError(this, error);
        return;
    }
    m_totals->setText(StockStatistics::totalsText(totals));
}

void StatisticsWindow::print()
{
    if (m_run.isEmpty()) // nothing has run yet
        return;
    // The lines SQL, trimmed, and its bound values go into the session for the print tools opened
    // next.
    m_ctx.session.PrintSql = {m_run.lines.sql.trimmed(), m_run.lines.values};
    openPrintTools(m_ctx, this);
}
