#include "queries/DocumentQueryWindow.h"

#include "core/AppContext.h"
#include "printing/PrintTools.h"
#include "queries/DocumentAdvancedQuery.h"
#include "ui/Messages.h"
#include "ui/QuickSearchBar.h"
#include "ui/RecordGrid.h"
#include "ui/RowMoveButtons.h"
#include "ui/TotalsLine.h"
#include "ui/WindowKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr Qt::WindowFlags FixedWithCloseBox =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

QList<GridColumn> gridColumns(const QStringList& fields, const QHash<QString, int>& widths,
                              const QHash<QString, QString>& titles = {})
{
    QList<GridColumn> columns;
    for (const QString& f : fields)
        columns << GridColumn{f, titles.value(f, f), widths.value(f, 80)};
    return columns;
}

} // namespace

DocumentQueryWindow::DocumentQueryWindow(AppContext& ctx, DocumentKind kind, QWidget* parent)
    : QDialog(parent, FixedWithCloseBox), m_ctx(ctx), m_kind(kind), m_search(new QuickSearchBar),
      m_grid(new RecordGrid), m_totals(new TotalsLine)
{
    setObjectName(DocumentQuery::windowName(kind));
    setWindowTitle(DocumentQuery::caption(kind));
    m_grid->setObjectName(QStringLiteral("dbgrdShow"));
    m_grid->setColumns(gridColumns(DocumentQuery::listColumns(kind),
                                   {{"单据号", 130}, {"供货单位", 200}, {"领货单位", 200}, {"供货单号", 100},
                                    {"药库", 100}, {"药房", 100}, {"时间", 140}}));

    auto* advanced = new QPushButton(QStringLiteral("高级查询 F2"));
    auto* all = new QPushButton(QStringLiteral("全部记录 F3"));
    auto* lines = new QPushButton(QStringLiteral("该单药品 F4"));
    auto* printDocument = new QPushButton(QStringLiteral("打印单据 F5"));
    auto* printList = new QPushButton(QStringLiteral("打印汇总 F7"));
    auto* back = new QPushButton(QStringLiteral("返回 Esc"));
    advanced->setObjectName(QStringLiteral("btnAdvQ"));
    all->setObjectName(QStringLiteral("btnAllQ"));
    lines->setObjectName(QStringLiteral("btnGDYP"));
    printDocument->setObjectName(QStringLiteral("btnPrintDj"));
    printList->setObjectName(QStringLiteral("btnPrintC"));
    back->setObjectName(QStringLiteral("btnBack"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {advanced, all, lines, printDocument, printList, back}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(new RowMoveButtons(m_grid));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(searchRow);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_totals);
    setFixedSize(900, 560);

    connect(advanced, &QPushButton::clicked, this, &DocumentQueryWindow::openAdvancedQuery);
    connect(all, &QPushButton::clicked, this, &DocumentQueryWindow::showAll);
    connect(lines, &QPushButton::clicked, this, &DocumentQueryWindow::openDetail);
    connect(m_grid, &RecordGrid::rowDoubleClicked, this, &DocumentQueryWindow::openDetail);
    connect(printDocument, &QPushButton::clicked, this, &DocumentQueryWindow::printDocument);
    connect(printList, &QPushButton::clicked, this, &DocumentQueryWindow::printList);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QuickSearchBar::searchChanged, this,
            [this](const QString& text) {
                apply(DocumentQuery::quickSearch(m_kind, text), TotalsLine::When::Later);
            });

    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, advanced, true);
    keys->bindButton(Qt::Key_F3, all, true);
    keys->bindButton(Qt::Key_F4, lines, true);
    keys->bindButton(Qt::Key_F5, printDocument, true);
    keys->bindButton(Qt::Key_F7, printList, true);
    keys->bindButton(Qt::Key_Escape, back, true);

    showAll();
}

bool DocumentQueryWindow::apply(const DocumentList& documents, TotalsLine::When when)
{
    m_documents = documents;
    QString error;
    if (!m_grid->load(m_ctx.db, documents.list, &error)) {
        m_grid->clear();
        showDatabaseError(this, error);
        return false;
    }
    return m_totals->show(
        TotalsLine::sumOf(this, m_ctx.db, documents.totals, &DocumentQuery::readTotals, &DocumentQuery::totalsText), when);
}

void DocumentQueryWindow::showAll()
{
    apply(DocumentQuery::opening(m_kind)); // the search box keeps its text
}

void DocumentQueryWindow::openAdvancedQuery()
{
    DocumentAdvancedQuery dialog(m_ctx, m_kind, [this](const DocumentList& documents) { return apply(documents); },
                                 this);
    dialog.exec();
}

void DocumentQueryWindow::openDetail()
{
    if (m_grid->rowCount() == 0)
        return;
    const QString number = m_grid->currentValue(QStringLiteral("单据号")).toString().trimmed();
    m_ctx.session.CurrentDocNo = number;
    if (number.isEmpty())
        return;
    DocumentDetailWindow detail(m_ctx, m_kind, number, this);
    detail.exec();
}

void DocumentQueryWindow::printDocument()
{
    const QString number = m_grid->currentValue(QStringLiteral("单据号")).toString().trimmed();
    if (m_grid->rowCount() == 0 || number.isEmpty()) {
        showInfo(this, QStringLiteral("没有记录不能打印！"));
        return;
    }
    m_ctx.session.CurrentDocNo = number;
    m_ctx.session.PrintKind = DocumentQuery::documentPrintKind(m_kind);
    openPrintTools(m_ctx, this);
}

void DocumentQueryWindow::printList()
{
    if (m_documents.list.isEmpty())
        return;
    m_ctx.session.PrintSql = {m_documents.list.sql.trimmed(), m_documents.list.values};
    m_ctx.session.PrintKind = DocumentQuery::listPrintKind(m_kind);
    openPrintTools(m_ctx, this);
}

DocumentDetailWindow::DocumentDetailWindow(AppContext& ctx, DocumentKind kind, const QString& number,
                                           QWidget* parent)
    : QDialog(parent, FixedWithCloseBox)
{
    setObjectName(DocumentQuery::detailWindowName(kind));
    setWindowTitle(QStringLiteral("当前单据详细药品记录"));
    auto* caption = new QLabel(QStringLiteral("当前单据号："));
    auto* numberLabel = new QLabel(number.trimmed());
    numberLabel->setObjectName(QStringLiteral("lblDjh"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    numberLabel->setFont(bold);
    auto* grid = new RecordGrid;
    grid->setObjectName(QStringLiteral("dbgrd1"));
    grid->setColumns(gridColumns(DocumentQuery::detailColumns(kind),
                                 {{"单据号", 130}, {"名称", 230}, {"结存", 60}, {"数量", 60}, {"单位", 45},
                                  {"批发价", 60}, {"实进价", 60}, {"零售价", 60}, {"批号", 80}, {"生产期", 85},
                                  {"有效期", 85}, {"类型", 60}},
                                 {{"结存", QStringLiteral("当前库存")}}));
    auto* totals = new TotalsLine;

    auto* top = new QHBoxLayout;
    top->addWidget(caption);
    top->addWidget(numberLabel);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
    layout->addWidget(totals);
    setFixedSize(1060, 480);

    const DocumentList detail = DocumentQuery::detail(kind, number);
    QString error;
    DocumentTotals sums;
    if (!DocumentQuery::readTotals(ctx.db, detail.totals, &sums, &error)) {
        showDatabaseError(this, error);
        return;
    }
    totals->setText(DocumentQuery::detailTotalsText(sums));
    if (!grid->load(ctx.db, detail.list, &error))
        showDatabaseError(this, error);
}
