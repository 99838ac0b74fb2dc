#include "views/StockLimitWindow.h"

#include "core/AppContext.h"
#include "printing/PrintTools.h"
#include "ui/Messages.h"
#include "ui/QuickSearchBar.h"
#include "ui/RecordGrid.h"
#include "ui/RowMoveButtons.h"
#include "ui/TotalsLine.h"
#include "ui/WindowKeys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The list carries the catalogue's columns after those of the stock row; the grid shows the limit beside 结存.
void showInOrder(RecordGrid* grid, const QList<GridColumn>& columns)
{
    const QSqlRecord fields = grid->queryModel()->record();
    for (int i = 0; i < columns.size(); ++i) {
        const int logical = fields.indexOf(columns[i].field);
        if (logical >= 0)
            grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(logical), i);
    }
}

} // namespace

StockLimitWindow::StockLimitWindow(AppContext& ctx, StoreSide side, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_side(side), m_mode(StockLimits::modeOf(ctx.session.FormMode)),
      m_search(new QuickSearchBar), m_grid(new RecordGrid), m_totals(new TotalsLine)
{
    setObjectName(side.pick("TfrmYKJY", "TfrmYFJY"));
    resize(1000, 600);
    m_grid->setObjectName("dbgrdShow");
    const QString store = side.storeColumn();
    QList<GridColumn> columns{{store, store, 69},       {"名称", "名称", 250},     {"拼音码", "拼音码", 64},
                              {"五笔码", "五笔码", 64}, {"自编码", "自编码", 64}, {"结存", "结存", 50}};
    if (m_mode) {
        setWindowTitle(StockLimits::caption(side, *m_mode));
        const QString limit = StockLimits::limitColumn(*m_mode);
        columns << GridColumn{limit, limit, 60};
    }
    columns << GridColumn{"单位", "单位", 59} << GridColumn{"类型", "类型", 64};
    m_grid->setColumns(columns);
    m_columns = columns;

    auto* batches = new QPushButton(QStringLiteral("该药批次 F2"));
    auto* print = new QPushButton(QStringLiteral("打印 F5"));
    auto* back = new QPushButton(QStringLiteral("关闭返回 Esc"));
    batches->setObjectName("btnBatch");
    print->setObjectName("btnPrint");
    back->setObjectName("btnBack");
    auto* top = new QHBoxLayout;
    top->addWidget(m_search, 1);
    for (QPushButton* b : {batches, print, back}) {
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_totals, 1);
    bottom->addWidget(new RowMoveButtons(m_grid));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    connect(batches, &QPushButton::clicked, this, &StockLimitWindow::openBatchDetail);
    connect(print, &QPushButton::clicked, this, &StockLimitWindow::print);
    connect(back, &QPushButton::clicked, this, &StockLimitWindow::closeWindow);
    connect(m_search, &QuickSearchBar::searchChanged, this, [this] { quickSearch(m_search->edit()->text()); });

    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, batches, true);
    keys->bindButton(Qt::Key_F5, print, true);
    keys->bindButton(Qt::Key_Escape, back, true);

    if (m_mode)
        apply(StockLimits::listing(m_side, *m_mode));
}

void StockLimitWindow::apply(const StockQuery& query, TotalsLine::When when)
{
    m_query = query;
    QString error;
    if (!m_grid->load(m_ctx.db, query.list, &error)) {
        showDatabaseError(this, error);
        return;
    }
    showInOrder(m_grid, m_columns);
    m_totals->show(TotalsLine::sumOf(this, m_ctx.db, query.totals, &StockLimits::readTotals, &StockLimits::totalsText), when);
}

void StockLimitWindow::quickSearch(const QString& text)
{
    if (!m_mode)
        return;
    if (const auto query = StockLimits::quickSearch(m_side, *m_mode, text))
        apply(*query, TotalsLine::When::Later);
}

void StockLimitWindow::openBatchDetail()
{
    if (m_grid->currentRowIndex() < 0) {
        showMessage(this, QStringLiteral("没有符合条件的记录！"));
        return;
    }
    BatchDetailWindow detail(m_ctx, m_side, m_grid->currentValue(QStringLiteral("名称")).toString().trimmed(), this);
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

    if (stockName.isEmpty())
        return;
    const StockQuery query = BatchDetail::of(side, stockName);
    QString error;
    StockTotals totals;
    if (!StockStatus::readTotals(ctx.db, query.totals, &totals, &error) || !grid->load(ctx.db, query.list, &error)) {
        showDatabaseError(this, error);
        return;
    }
    const auto two = [](double v) { return QString::asprintf("%0.2f", v + 0.0); };
    count->setText(QString::number(totals.count));
    quantity->setText(two(totals.quantity));
    wholesale->setText(two(totals.wholesale));
    purchase->setText(two(totals.purchase));
    retail->setText(two(totals.retail));
}
