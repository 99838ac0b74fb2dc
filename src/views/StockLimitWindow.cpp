/*
 * A dialog listing one side's stock against a limit column chosen by the session's FormMode, with
 * quick search, totals, row moves, printing and a batch-detail dialog. Without a mode there is no
 * title and no limit column, nothing is loaded, and quick search does nothing. `apply` stores the
 * query, loads the list, restores the column order and shows the totals. `BatchDetailWindow` lists
 * one drug's batches and fills five read-only boxes from their totals.
 */
#include "views/StockLimitWindow.h"

#include "core/AppContext.h"
#include "printing/PrintTools.h"
#include "ui/Messages.h"
#include "ui/QuickSearchBar.h"
#include "ui/RecordGrid.h"
#include "ui/WindowKeys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The list carries the catalogue's columns after those of the stock row; the grid shows the limit beside 结存.
void showInOrder(RecordGrid* grid, const QList<GridColumn>& columns)
{
    // The query's record gives each field's logical section.
    const QSqlRecord fields = grid->queryModel()->record();
    // Each listed column is moved in turn to visual position i, which puts the grid in list order.
    // A field the query lacks is skipped, and the later columns fill its place.
    for (int i = 0; i < columns.size(); ++i) {
        const int logical = fields.indexOf(columns[i].field);
        if (logical >= 0)
            grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(logical), i);
    }
}

} // namespace

StockLimitWindow::StockLimitWindow(AppContext& ctx, StoreSide side, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_side(side), m_mode(StockLimits::modeOf(ctx.session.FormMode)),
      m_list(this, ListFrame::Search | ListFrame::Totals | ListFrame::RowMoves, ListFrame::ButtonKeys::WhenEnabled)
{
    setObjectName(side.pick("TfrmYKJY", "TfrmYFJY"));
    resize(1000, 600);
    const QString store = side.storeColumn();
    QList<GridColumn> columns{{store, store, 69},       {"名称", "名称", 250},     {"拼音码", "拼音码", 64},
                              {"五笔码", "五笔码", 64}, {"自编码", "自编码", 64}, {"结存", "结存", 50}};
    // The limit column is added only with a mode, placed right after 结存.
    if (m_mode) {
        setWindowTitle(StockLimits::caption(side, *m_mode));
        const QString limit = StockLimits::limitColumn(*m_mode);
        columns << GridColumn{limit, limit, 60};
    }
    columns << GridColumn{"单位", "单位", 59} << GridColumn{"类型", "类型", 64};
    m_list.grid()->setColumns(columns);
    // Kept so the order can be restored after every load.
    m_columns = columns;

    m_list.addButton("btnBatch", "该药批次 F2", Qt::Key_F2, this, &StockLimitWindow::openBatchDetail);
    m_list.addButton("btnPrint", "打印 F5", Qt::Key_F5, this, &StockLimitWindow::print);
    m_list.addButton("btnBack", "关闭返回 Esc", Qt::Key_Escape, this, &StockLimitWindow::closeWindow);
    m_list.layOut({{m_list.search(), ListFrame::buttons()}, {m_list.grid()}, {m_list.totals(), m_list.rowMoves()}});
    connect(m_list.search(), &QuickSearchBar::searchChanged, this,
            [this] { quickSearch(m_list.search()->edit()->text()); });

    // With no mode, the window opens empty.
    if (m_mode)
        apply(StockLimits::listing(m_side, *m_mode));
}

void StockLimitWindow::apply(const StockQuery& query, TotalsLine::When when)
{
    m_query = query;
    // A failed load leaves the column order and the totals untouched.
    if (!m_list.load(m_ctx.db, query.list))
        return;
    showInOrder(m_list.grid(), m_columns);
    m_list.totals()->show(
        TotalsLine::sumOf(this, m_ctx.db, query.totals, &StockLimits::readTotals, &StockLimits::totalsText), when);
}

void StockLimitWindow::quickSearch(const QString& text)
{
    // With no mode there is no limit column to build a search on.
    if (!m_mode)
        return;
    if (const auto query = StockLimits::quickSearch(m_side, *m_mode, text))
        apply(*query, TotalsLine::When::Later);
}

void StockLimitWindow::openBatchDetail()
{
    // Needs a current row to know which drug's batches to show.
    if (m_list.grid()->currentRowIndex() < 0) {
        showMessage(this, QStringLiteral("没有符合条件的记录！"));
        return;
    }
    const QString stockName = m_list.grid()->currentValue(QStringLiteral("名称")).toString().trimmed();
    // Modal; the dialog lives only until `exec` returns.
    BatchDetailWindow detail(m_ctx, m_side, stockName, this);
    detail.exec();
}

void StockLimitWindow::print()
{
    m_ctx.session.PrintSql = {m_query.list.sql.trimmed(), m_query.list.values};
    openPrintTools(m_ctx, this);
}

void StockLimitWindow::closeWindow()
{
    m_query = {};
    reject();
}

BatchDetailWindow::BatchDetailWindow(AppContext& ctx, StoreSide side, const QString& stockName, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(side.pick("TfrmYKKCPC", "TfrmYFKCPC"));
    setWindowTitle(side.pick("药库----当前药品库存详细记录", "药房----当前药品库存详细记录"));
    resize(960, 520);
    auto* grid = new RecordGrid;
    grid->setObjectName("dbgrdShow");
    const QString store = side.storeColumn();
    grid->setColumns({{store, store, 54},     {"名称", "名称", 236},    {"结存", "结存", 65},
                      {"单位", "单位", 49},   {"批发价", "批发价", 55}, {"实进价", "实进价", 52},
                      {"零售价", "零售价", 55}, {"批号", "批号", 75},   {"生产期", "生产期", 61},
                      {"有效期", "有效期", 59}, {"类型", "类型", 60}});
    auto* boxes = new QHBoxLayout;
    const auto box = [&](const char* name, const QString& label) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        auto* form = new QFormLayout;
        form->addRow(label, edit);
        boxes->addLayout(form);
        return edit;
    };
    QLineEdit* count = box("edtCount", QStringLiteral("记录总数："));
    QLineEdit* quantity = box("edtQuantity", QStringLiteral("数量总数："));
    QLineEdit* wholesale = box("edtWholesale", QStringLiteral("批发价合计："));
    QLineEdit* purchase = box("edtPurchase", QStringLiteral("实进价合计："));
    QLineEdit* retail = box("edtRetail", QStringLiteral("零售价合计："));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(boxes);
    auto* keys = new WindowKeys(this);
    keys->bind(Qt::Key_Escape, [this] { reject(); });

    // Without a name, the grid and boxes stay empty.
    if (stockName.isEmpty())
        return;
    const StockQuery query = BatchDetail::of(side, stockName);
    QString error;
    StockTotals totals;
    // Totals are read first; if that fails, the grid is not loaded, and `error` holds the message
    // from whichever step failed.
    if (!StockStatus::readTotals(ctx.db, query.totals, &totals, &error) || !grid->load(ctx.db, query.list, &error)) {
        showDatabaseError(this, error);
        return;
    }
    // Adding 0.0 turns a negative zero into positive zero, so "-0.00" is not shown for it.
    const auto two = [](double v) { return QString::asprintf("%0.2f", v + 0.0); };
    count->setText(QString::number(totals.count));
    quantity->setText(two(totals.quantity));
    wholesale->setText(two(totals.wholesale));
    purchase->setText(two(totals.purchase));
    retail->setText(two(totals.retail));
}
