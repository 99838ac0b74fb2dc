#include "views/StockStatusWindow.h"

#include "core/AppContext.h"
#include "printing/PrintTools.h"
#include "ui/Messages.h"
#include "ui/RecordGrid.h"
#include "ui/WindowKeys.h"
#include "views/StockCardWindow.h"
#include "views/StockQueryDialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

StockStatusWindow::StockStatusWindow(AppContext& ctx, StoreSide side, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_side(side), m_search(new QLineEdit), m_grid(new RecordGrid), m_totals(new TotalsLine)
{
    setObjectName(side.pick("TfrmYKKC", "TfrmYFKC"));
    setWindowTitle(side.pick("药库----库存状况", "药房----库存状况"));
    resize(1000, 600);
    m_search->setObjectName("edtSearch");
    m_grid->setObjectName("dbgrdShow");
    m_totals->setObjectName("lblTotal");
    const QString store = side.storeColumn();
    m_grid->setColumns({{store, store, 69},      {"名称", "名称", 250},    {"批号", "批号", 70},
                        {"生产期", "生产期", 75}, {"有效期", "有效期", 75}, {"结存", "结存", 50},
                        {"拼音码", "拼音码", 64}, {"五笔码", "五笔码", 64}, {"自编码", "自编码", 64},
                        {"批发价", "批发价", 60}, {"实进价", "实进价", 60}, {"零售价", "零售价", 60},
                        {"类型", "类型", 64}});

    auto* query = new QPushButton(QStringLiteral("高级查询 F2"));
    auto* all = new QPushButton(QStringLiteral("全部记录 F3"));
    auto* print = new QPushButton(QStringLiteral("打印 F7"));
    auto* back = new QPushButton(QStringLiteral("关闭返回 Esc"));
    auto* first = new QPushButton(QStringLiteral("第一条"));
    auto* previous = new QPushButton(QStringLiteral("上一条"));
    auto* next = new QPushButton(QStringLiteral("下一条"));
    auto* last = new QPushButton(QStringLiteral("最后一条"));
    query->setObjectName("btnQuery");
    all->setObjectName("btnAll");
    print->setObjectName("btnPrint");
    back->setObjectName("btnBack");
    first->setObjectName("btnFirst");
    previous->setObjectName("btnPrior");
    next->setObjectName("btnNext");
    last->setObjectName("btnLast");

    auto* top = new QHBoxLayout;
    auto* searchLabel = new QLabel(QStringLiteral("请输入快捷码查找："));
    searchLabel->setBuddy(m_search);
    top->addWidget(searchLabel);
    top->addWidget(m_search, 1);
    for (QPushButton* b : {query, all, print, back})
        top->addWidget(b);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_totals, 1);
    for (QPushButton* b : {first, previous, next, last})
        bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    for (QPushButton* b : {query, all, print, back, first, previous, next, last})
        b->setAutoDefault(false);

    connect(query, &QPushButton::clicked, this, &StockStatusWindow::openAdvancedQuery);
    connect(all, &QPushButton::clicked, this, &StockStatusWindow::showAll);
    connect(print, &QPushButton::clicked, this, &StockStatusWindow::print);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(first, &QPushButton::clicked, m_grid, &RecordGrid::moveFirst);
    connect(previous, &QPushButton::clicked, m_grid, &RecordGrid::movePrevious);
    connect(next, &QPushButton::clicked, m_grid, &RecordGrid::moveNext);
    connect(last, &QPushButton::clicked, m_grid, &RecordGrid::moveLast);
    connect(m_search, &QLineEdit::textChanged, this, &StockStatusWindow::quickSearch);

    // a row's context menu opens the stock card of its drug in its store
    auto* card = new QAction(QStringLiteral("药品台账"), m_grid);
    card->setObjectName("actStockCard");
    m_grid->addAction(card);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(card, &QAction::triggered, this, &StockStatusWindow::openStockCard);

    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, query, true);
    keys->bindButton(Qt::Key_F3, all, true);
    keys->bindButton(Qt::Key_F7, print, true);
    keys->bindButton(Qt::Key_Escape, back, true);

    apply(StockStatus::opening(m_side));
}

void StockStatusWindow::apply(const StockQuery& query, TotalsLine::When when)
{
    m_query = query;
    QString error;
    if (!m_grid->load(m_ctx.db, query.list, &error)) {
        showDatabaseError(this, error);
        return;
    }
    m_totals->show(TotalsLine::sumOf(this, m_ctx.db, query.totals, &StockStatus::readTotals, &StockStatus::totalsText),
                   when);
}

void StockStatusWindow::showAll()
{
    {
        const QSignalBlocker blocker(m_search);
        m_search->clear();
    }
    apply(StockStatus::opening(m_side));
}

void StockStatusWindow::quickSearch()
{
    if (const auto query = StockStatus::quickSearch(m_ctx.db, m_side, m_search->text()))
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
    m_ctx.session.PrintSql = {m_query.list.sql.trimmed(), m_query.list.values};
    openPrintTools(m_ctx, this);
}

void StockStatusWindow::openStockCard()
{
    const QSqlRecord row = m_grid->currentRecord();
    if (row.isEmpty())
        return;
    StockCardWindow card(m_ctx, m_side, this, row.value(m_side.storeColumn()).toString().trimmed(),
                         row.value(QStringLiteral("名称")).toString().trimmed());
    card.exec();
}
