/*
 * Implements the document list window and the detail window of one document. The list window keeps
 * the DocumentList it last applied. The opening list, quick search and the advanced dialog's
 * callback all go through apply, which loads the list statement into the grid and then hands the
 * totals statement to the totals line. The detail view and printing read the current row's 单据号 and
 * pass it and the print settings to other windows through the session in AppContext. The detail
 * window runs its statements once, in its constructor.
 */
#include "queries/DocumentQueryWindow.h"

#include "core/AppContext.h"
#include "printing/PrintTools.h"
#include "queries/DocumentAdvancedQuery.h"
#include "ui/Messages.h"
#include "ui/QuickSearchBar.h"
#include "ui/RecordGrid.h"
#include "ui/TotalsLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A title and close box only; used with setFixedSize, so both windows keep one size.
constexpr Qt::WindowFlags FixedWithCloseBox =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// A field missing from `widths` gets 80, and its title defaults to the field name; for example,
// 经办人 and 操作员 are 80 wide in the list window.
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
    : QDialog(parent, FixedWithCloseBox), m_ctx(ctx), m_kind(kind),
      m_list(this, ListFrame::Search | ListFrame::Totals | ListFrame::RowMoves, ListFrame::ButtonKeys::WhenEnabled)
{
    setObjectName(DocumentQuery::windowName(kind));
    setWindowTitle(DocumentQuery::caption(kind));
    // Widths are given for both party columns and for both store names, since the kind decides
    // which of them appear.
    m_list.grid()->setColumns(gridColumns(DocumentQuery::listColumns(kind),
                                          {{"单据号", 130}, {"供货单位", 200}, {"领货单位", 200}, {"供货单号", 100},
                                           {"药库", 100}, {"药房", 100}, {"时间", 140}}));

    m_list.addButton("btnAdvQ", "高级查询 F2", Qt::Key_F2, this, &DocumentQueryWindow::openAdvancedQuery);
    m_list.addButton("btnAllQ", "全部记录 F3", Qt::Key_F3, this, &DocumentQueryWindow::showAll);
    m_list.addButton("btnGDYP", "该单药品 F4", Qt::Key_F4, this, &DocumentQueryWindow::openDetail);
    m_list.addButton("btnPrintDj", "打印单据 F5", Qt::Key_F5, this, &DocumentQueryWindow::printDocument);
    m_list.addButton("btnPrintC", "打印汇总 F7", Qt::Key_F7, this, &DocumentQueryWindow::printList);
    m_list.addButton("btnBack", "返回 Esc", Qt::Key_Escape, this, &QDialog::reject);
    // Four rows: the buttons pushed left, the search bar with the row moves, the grid, then the
    // totals.
    m_list.layOut({{ListFrame::buttons(), ListFrame::stretch(1)},
                   {m_list.search(), m_list.rowMoves()},
                   {m_list.grid()},
                   {m_list.totals()}});
    setFixedSize(900, 560);

    // A double click and F4 both open the current document's lines.
    connect(m_list.grid(), &RecordGrid::rowDoubleClicked, this, &DocumentQueryWindow::openDetail);
    connect(m_list.search(), &QuickSearchBar::searchChanged, this,
            [this](const QString& text) {
                // Only the quick search passes TotalsLine::When::Later; every other caller uses
                // the default Now.
                apply(DocumentQuery::quickSearch(m_kind, text), TotalsLine::When::Later);
            });

    // Runs last, after the columns, buttons and connections exist, so the first load fills the
    // configured grid.
    showAll();
}

bool DocumentQueryWindow::apply(const DocumentList& documents, TotalsLine::When when)
{
    // Stored before loading, so current() and printList refer to the statement last applied
    // whether or not it loads.
    m_documents = documents;
    QString error;
    if (!m_list.grid()->load(m_ctx.db, documents.list, &error)) {
        m_list.grid()->clear();
        showDatabaseError(this, error);
        return false;
    }
    // Once the list has loaded, apply returns whatever the totals line's show returns; the
    // advanced dialog uses this to decide whether it closes.
    return m_list.totals()->show(
        TotalsLine::sumOf(this, m_ctx.db, documents.totals, &DocumentQuery::readTotals, &DocumentQuery::totalsText), when);
}

void DocumentQueryWindow::showAll()
{
    apply(DocumentQuery::opening(m_kind)); // the search box keeps its text
}

void DocumentQueryWindow::openAdvancedQuery()
{
    // The dialog calls apply through this lambda; `this` stays valid because exec blocks until the
    // dialog, created on the stack, is done.
    DocumentAdvancedQuery dialog(m_ctx, m_kind, [this](const DocumentList& documents) { return apply(documents); },
                                 this);
    dialog.exec();
}

void DocumentQueryWindow::openDetail()
{
    if (m_list.grid()->rowCount() == 0)
        return;
    const QString number = m_list.grid()->currentValue(QStringLiteral("单据号")).toString().trimmed();
    // The session's current number is set before the empty check, so an empty 单据号 is stored as
    // well.
    m_ctx.session.CurrentDocNo = number;
    if (number.isEmpty())
        return;
    // Modal, so only one detail window is open at a time and it is destroyed on return.
    DocumentDetailWindow detail(m_ctx, m_kind, number, this);
    detail.exec();
}

void DocumentQueryWindow::printDocument()
{
    const QString number = m_list.grid()->currentValue(QStringLiteral("单据号")).toString().trimmed();
    // Both an empty grid and a row without a number lead to the same message, and no print
    // settings are changed.
    if (m_list.grid()->rowCount() == 0 || number.isEmpty()) {
        showInfo(this, QStringLiteral("没有记录不能打印！"));
        return;
    }
    m_ctx.session.CurrentDocNo = number;
    // The document's print kind, for example 9 for a warehouse stock-in.
    m_ctx.session.PrintKind = DocumentQuery::documentPrintKind(m_kind);
    openPrintTools(m_ctx, this);
}

void DocumentQueryWindow::printList()
{
    if (m_documents.list.isEmpty())
        return;
    // The print tools get the statement last applied, with its bound values, and the list's print
    // kind, which is ten times the document kind.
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
    // Widgets added to the layout are reparented to the window, which then owns the labels, grid
    // and totals line.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
    layout->addWidget(totals);
    setFixedSize(1060, 480);

    // The totals are read first. If they fail, the error is shown and the grid stays empty; if
    // only the list fails, the totals text stays.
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
