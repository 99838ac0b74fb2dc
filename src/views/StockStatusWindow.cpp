/*
 * Shows one side's stock batches in a grid with a totals line, and routes every way of choosing
 * rows through apply(): the opening list, the quick search bar, the advanced query dialog and
 * "全部记录 F3". apply() keeps the chosen StockQuery, so printing sends the statement of what is
 * listed, while the grid's context menu opens the stock card of the current row.
 */
#include "views/StockStatusWindow.h"

#include "core/AppContext.h"
#include "printing/PrintTools.h"
#include "ui/Messages.h"
#include "ui/QuickSearchBar.h"
#include "ui/RecordGrid.h"
#include "views/StockCardWindow.h"
#include "views/StockQueryDialog.h"

#include <QAction>
#include <QLineEdit>

StockStatusWindow::StockStatusWindow(AppContext& ctx, StoreSide side, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_side(side),
      m_list(this, ListFrame::Search | ListFrame::Totals | ListFrame::RowMoves, ListFrame::ButtonKeys::WhenEnabled)
{
    setObjectName(side.pick("TfrmYKKC", "TfrmYFKC"));
    setWindowTitle(side.pick("药库----库存状况", "药房----库存状况"));
    resize(1000, 600);
    m_list.totals()->setObjectName("lblTotal");
    const QString store = side.storeColumn();
    RecordGrid* grid = m_list.grid();
    grid->setColumns({{store, store, 69},      {"名称", "名称", 250},    {"批号", "批号", 70},
                      {"生产期", "生产期", 75}, {"有效期", "有效期", 75}, {"结存", "结存", 50},
                      {"拼音码", "拼音码", 64}, {"五笔码", "五笔码", 64}, {"自编码", "自编码", 64},
                      {"批发价", "批发价", 60}, {"实进价", "实进价", 60}, {"零售价", "零售价", 60},
                      {"类型", "类型", 64}});

    m_list.addButton("btnQuery", "高级查询 F2", Qt::Key_F2, this, &StockStatusWindow::openAdvancedQuery);
    m_list.addButton("btnAll", "全部记录 F3", Qt::Key_F3, this, &StockStatusWindow::showAll);
    m_list.addButton("btnPrint", "打印 F7", Qt::Key_F7, this, &StockStatusWindow::print);
    m_list.addButton("btnBack", "关闭返回 Esc", Qt::Key_Escape, this, &QDialog::reject);
    m_list.layOut({{m_list.search(), ListFrame::buttons()}, {grid}, {m_list.totals(), m_list.rowMoves()}});
    connect(m_list.search(), &QuickSearchBar::searchChanged, this, &StockStatusWindow::quickSearch);

    // a row's context menu opens the stock card of its drug in its store
    auto* card = new QAction(QStringLiteral("药品台账"), grid);
    card->setObjectName("actStockCard");
    grid->addAction(card);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(card, &QAction::triggered, this, &StockStatusWindow::openStockCard);

    apply(StockStatus::opening(m_side));
}

void StockStatusWindow::apply(const StockQuery& query, TotalsLine::When when)
{
    // The query is kept before loading; the totals are read only when the list loads, so a failed
    // load leaves the totals line as it was.
    m_query = query;
    if (m_list.load(m_ctx.db, query.list))
        m_list.totals()->show(
            TotalsLine::sumOf(this, m_ctx.db, query.totals, &StockStatus::readTotals, &StockStatus::totalsText), when);
}

void StockStatusWindow::showAll()
{
    {
        // The blocker keeps clear() from emitting searchChanged and running quickSearch() on empty
        // text before the opening list is applied.
        const QSignalBlocker blocker(m_list.search());
        m_list.search()->clear();
    }
    apply(StockStatus::opening(m_side));
}

void StockStatusWindow::quickSearch()
{
    // Blank text or text with a double-byte character gives no query, so the rows already listed
    // stay; otherwise the totals wait until typing pauses.
    if (const auto query = StockStatus::quickSearch(m_ctx.db, m_side, m_list.search()->edit()->text()))
        apply(*query, TotalsLine::When::Later);
}

void StockStatusWindow::openAdvancedQuery()
{
    StockQueryDialog dialog(m_ctx, m_side, this);
    if (dialog.exec() == QDialog::Accepted)
        apply(dialog.query());
}

void StockStatusWindow::print()
{
    // The trimmed SQL and its bound values go to the session, so the print tools run the same
    // statement the grid was loaded with.
    m_ctx.session.PrintSql = {m_query.list.sql.trimmed(), m_query.list.values};
    openPrintTools(m_ctx, this);
}

void StockStatusWindow::openStockCard()
{
    const QSqlRecord row = m_list.grid()->currentRecord();
    // With no current row, as in an empty list, nothing opens.
    if (row.isEmpty())
        return;
    // Store and name are trimmed before they identify the drug's stock card.
    StockCardWindow card(m_ctx, m_side, this, row.value(m_side.storeColumn()).toString().trimmed(),
                         row.value(QStringLiteral("名称")).toString().trimmed());
    card.exec();
}
