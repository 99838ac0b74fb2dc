/*
 * Implements the price-adjustment record window and its advanced query dialog. The window keeps
 * the PriceRecordQuery it last applied. The opening list, quick search, 全部记录, an accepted advanced
 * query and the refresh after a delete all go through apply, and print hands that stored statement
 * to the print tools. The dialog builds its query only when 开始查询 runs, then accepts; the window
 * reads the query back through query() after exec returns Accepted.
 */
#include "queries/PriceRecordWindow.h"

#include "core/AppContext.h"
#include "printing/PrintTools.h"
#include "queries/CriteriaPanel.h"
#include "queries/DocumentQuery.h"
#include "ui/PeriodSelector.h"
#include "ui/QuickSearchBar.h"
#include "ui/RecordGrid.h"
#include "ui/WindowKeys.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

PriceRecordWindow::PriceRecordWindow(AppContext& ctx, StoreSide side, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_side(side),
      m_list(this, ListFrame::Search | ListFrame::Totals | ListFrame::RowMoves, ListFrame::ButtonKeys::WhenEnabled)
{
    // The object name and caption follow the side.
    setObjectName(side.pick("TfrmYkTjCx", "TfrmYfTjCx"));
    setWindowTitle(side.pick("药库-查询调价记录", "药房-查询调价记录"));
    // Takes the context-help button off the title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(960, 600);

    const QString store = side.storeColumn();
    // Each column's title is its field name; the store column is the side's.
    m_list.grid()->setColumns({{store, store, 90},
                               {"名称", "名称", 260},
                               {"结存", "结存", 60},
                               {"单位", "单位", 40},
                               {"调前零售价", "调前零售价", 80},
                               {"调后零售价", "调后零售价", 80},
                               {"盈亏", "盈亏", 70},
                               {"时间", "时间", 130},
                               {"操作员", "操作员", 60}});

    // the captions show F2 and F7 too; an operator who reads them expects the keys to work
    m_list.addButton("btnAdvQ", "高级查询 F2", Qt::Key_F2, this, &PriceRecordWindow::openAdvancedQuery);
    m_list.addButton("btnAllQ", "全部记录 F3", Qt::Key_F3, this, &PriceRecordWindow::showAll);
    m_list.addButton("btnGDYP", "删除 F5", Qt::Key_F5, this, &PriceRecordWindow::deleteRecord);
    m_list.addButton("btnPrintDj", "打印 F7", Qt::Key_F7, this, &PriceRecordWindow::print);
    m_list.addButton("btnBack", "返回 Esc", Qt::Key_Escape, this, &QDialog::reject);
    // The search bar shares the top row with the buttons, and the totals share the bottom row with
    // the row moves.
    m_list.layOut({{m_list.search(), ListFrame::buttons()}, {m_list.grid()}, {m_list.totals(), m_list.rowMoves()}});

    connect(m_list.search(), &QuickSearchBar::searchChanged, this,
            [this](const QString& text) {
                apply(PriceRecords::quickSearch(m_side, text), TotalsLine::When::Later);
            });

    apply(PriceRecords::all(m_side));
}

void PriceRecordWindow::apply(const PriceRecordQuery& query, TotalsLine::When when)
{
    // Stored before loading, so print uses the statement last applied; totals are asked for only
    // when the list loads.
    m_query = query;
    if (m_list.load(m_ctx.db, query.list))
        m_list.totals()->show(
            TotalsLine::sumOf(this, m_ctx.db, query.totals, &PriceRecords::readTotals, &PriceRecords::totalsText),
            when);
}

void PriceRecordWindow::showAll()
{
    {
        // While the search box is cleared its signals are blocked, so clearing cannot start a
        // quick search; the blocker ends at the brace, so later typing searches again.
        const QSignalBlocker blocker(m_list.search());
        m_list.search()->clear();
    }
    apply(PriceRecords::all(m_side));
}

void PriceRecordWindow::openAdvancedQuery()
{
    PriceRecordQueryDialog dialog(m_ctx, m_side, this);
    // A rejected dialog leaves the list and the stored query unchanged.
    if (dialog.exec() == QDialog::Accepted)
        apply(dialog.query());
}

void PriceRecordWindow::deleteRecord()
{
    // whatever happens, the list shows every record afterwards; the search box keeps its text
    m_list.deleteCurrent(
        [this](const QSqlRecord& row) {
            return PriceRecords::deleteQuestion(row.value(m_side.storeColumn()).toString(),
                                                row.value(QStringLiteral("名称")).toString());
        },
        [this](qint64 id, QString* error) { return PriceRecords::remove(m_ctx.db, m_side, id, error); },
        [this] { apply(PriceRecords::all(m_side)); });
}

void PriceRecordWindow::print()
{
    // Only the statement and its values are set here; the session's print kind is left as it is.
    m_ctx.session.PrintSql = {m_query.list.sql.trimmed(), m_query.list.values};
    openPrintTools(m_ctx, this);
}

PriceRecordQueryDialog::PriceRecordQueryDialog(AppContext& ctx, StoreSide side, QWidget* parent)
    : QDialog(parent), m_side(side), m_period(new PeriodSelector(QStringLiteral("调价时间："))),
      m_criteria(new CriteriaPanel)
{
    setObjectName(side.pick("TfrmYkTjGjCx", "TfrmYfTjGjCx"));
    setWindowTitle(side.pick("药库-调价查询-高级查询", "药房-调价查询-高级查询"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The store names come from DocumentQuery::storeNames, which uses only the kind's side, so the
    // stock-in direction given here makes no difference.
    m_criteria->addChoice(2, side.pick("按药库统计", "按药房统计"), ctx.db,
                          DocumentQuery::storeNames({side, DocumentKind::In}));
    // The keys 2, 4 and 5 are the ones run reads back, in the order store, operator, drug.
    m_criteria->addChoice(4, QStringLiteral("按操作员统计"), ctx.db, DocumentQuery::operatorNames());
    m_criteria->addText(5, QStringLiteral("按药品统计"));
    auto* runButton = new QPushButton(QStringLiteral("开始查询 F2"));
    auto* back = new QPushButton(QStringLiteral("返回 Esc"));
    runButton->setObjectName("btnGDYP");
    back->setObjectName("btnBack");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {runButton, back}) {
        // With auto-default off, Enter in a field does not press either button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_period);
    layout->addWidget(m_criteria);
    layout->addLayout(buttons);
    // The dialog is fixed at its layout's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(runButton, &QPushButton::clicked, this, &PriceRecordQueryDialog::run);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, runButton, true);
    keys->bindButton(Qt::Key_Escape, back, true);
}

void PriceRecordQueryDialog::run()
{
    // The criteria are read in the order PriceRecordCriteria expects after the period: store,
    // operator, drug.
    m_query = PriceRecords::advanced(
        m_side, {m_period->period(), m_criteria->criterion(2), m_criteria->criterion(4), m_criteria->criterion(5)});
    accept();
}
