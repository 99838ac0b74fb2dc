#include "queries/PriceRecordWindow.h"

#include "core/AppContext.h"
#include "printing/PrintTools.h"
#include "queries/CriteriaPanel.h"
#include "queries/DocumentQuery.h"
#include "ui/Messages.h"
#include "ui/PeriodSelector.h"
#include "ui/QuickSearchBar.h"
#include "ui/RecordGrid.h"
#include "ui/RowMoveButtons.h"
#include "ui/TotalsLine.h"
#include "ui/WindowKeys.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

PriceRecordWindow::PriceRecordWindow(AppContext& ctx, StoreSide side, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_side(side), m_search(new QuickSearchBar), m_grid(new RecordGrid),
      m_totals(new TotalsLine)
{
    setObjectName(side.pick("TfrmYkTjCx", "TfrmYfTjCx"));
    setWindowTitle(side.pick("药库-查询调价记录", "药房-查询调价记录"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(960, 600);

    const QString store = side.storeColumn();
    m_grid->setObjectName("dbgrdShow");
    m_grid->setColumns({{store, store, 90},
                        {"名称", "名称", 260},
                        {"结存", "结存", 60},
                        {"单位", "单位", 40},
                        {"调前零售价", "调前零售价", 80},
                        {"调后零售价", "调后零售价", 80},
                        {"盈亏", "盈亏", 70},
                        {"时间", "时间", 130},
                        {"操作员", "操作员", 60}});

    auto* query = new QPushButton(QStringLiteral("高级查询 F2"));
    auto* all = new QPushButton(QStringLiteral("全部记录 F3"));
    auto* remove = new QPushButton(QStringLiteral("删除 F5"));
    auto* print = new QPushButton(QStringLiteral("打印 F7"));
    auto* back = new QPushButton(QStringLiteral("返回 Esc"));
    query->setObjectName("btnAdvQ");
    all->setObjectName("btnAllQ");
    remove->setObjectName("btnGDYP");
    print->setObjectName("btnPrintDj");
    back->setObjectName("btnBack");
    auto* top = new QHBoxLayout;
    top->addWidget(m_search, 1);
    for (QPushButton* b : {query, all, remove, print, back}) {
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

    connect(query, &QPushButton::clicked, this, &PriceRecordWindow::openAdvancedQuery);
    connect(all, &QPushButton::clicked, this, &PriceRecordWindow::showAll);
    connect(remove, &QPushButton::clicked, this, &PriceRecordWindow::deleteRecord);
    connect(print, &QPushButton::clicked, this, &PriceRecordWindow::print);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QuickSearchBar::searchChanged, this,
            [this](const QString& text) {
                apply(PriceRecords::quickSearch(m_side, text), TotalsLine::When::Later);
            });
    // the captions show F2 and F7 too; an operator who reads them expects the keys to work
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, query, true);
    keys->bindButton(Qt::Key_F3, all, true);
    keys->bindButton(Qt::Key_F5, remove, true);
    keys->bindButton(Qt::Key_F7, print, true);
    keys->bindButton(Qt::Key_Escape, back, true);

    apply(PriceRecords::all(m_side));
}

void PriceRecordWindow::apply(const PriceRecordQuery& query, TotalsLine::When when)
{
    m_query = query;
    QString error;
    if (!m_grid->load(m_ctx.db, query.list, &error)) {
        showDatabaseError(this, error);
        return;
    }
    m_totals->show(
        TotalsLine::sumOf(this, m_ctx.db, query.totals, &PriceRecords::readTotals, &PriceRecords::totalsText), when);
}

void PriceRecordWindow::showAll()
{
    {
        const QSignalBlocker blocker(m_search);
        m_search->clear();
    }
    apply(PriceRecords::all(m_side));
}

void PriceRecordWindow::openAdvancedQuery()
{
    PriceRecordQueryDialog dialog(m_ctx, m_side, this);
    if (dialog.exec() == QDialog::Accepted)
        apply(dialog.query());
}

void PriceRecordWindow::deleteRecord()
{
    // whatever happens, the list shows every record afterwards; the search box keeps its text
    if (m_grid->rowCount() == 0) {
        apply(PriceRecords::all(m_side));
        return;
    }
    const QSqlRecord row = m_grid->currentRecord();
    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    if (id == 0) {
        showSystemMessage(this, QStringLiteral("请选择要进行【删除】操作的记录！"));
        return;
    }
    if (askYesNo(this, PriceRecords::deleteQuestion(row.value(m_side.storeColumn()).toString(),
                                                    row.value(QStringLiteral("名称")).toString()))) {
        QString error;
        if (!PriceRecords::remove(m_ctx.db, m_side, id, &error))
            showDatabaseError(this, error);
    }
    apply(PriceRecords::all(m_side));
}

void PriceRecordWindow::print()
{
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

    m_criteria->addChoice(2, side.pick("按药库统计", "按药房统计"), ctx.db,
                          DocumentQuery::storeNames({side, DocumentKind::In}));
    m_criteria->addChoice(4, QStringLiteral("按操作员统计"), ctx.db, DocumentQuery::operatorNames());
    m_criteria->addText(5, QStringLiteral("按药品统计"));
    auto* runButton = new QPushButton(QStringLiteral("开始查询 F2"));
    auto* back = new QPushButton(QStringLiteral("返回 Esc"));
    runButton->setObjectName("btnGDYP");
    back->setObjectName("btnBack");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {runButton, back}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_period);
    layout->addWidget(m_criteria);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(runButton, &QPushButton::clicked, this, &PriceRecordQueryDialog::run);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, runButton, true);
    keys->bindButton(Qt::Key_Escape, back, true);
}

void PriceRecordQueryDialog::run()
{
    m_query = PriceRecords::advanced(
        m_side, {m_period->period(), m_criteria->criterion(2), m_criteria->criterion(4), m_criteria->criterion(5)});
    accept();
}
