/*
 * Runs one stock document, stock-in or stock-out, for one store side, from typed header through
 * pending lines to the stored document. The window moves between an idle state (enterIdle) and an
 * entry state (enterEntry, reached when startDocument's header dialog is confirmed); whether
 * m_search is enabled is what later code reads as being in the entry state. Typing in the search
 * box builds the direction's searchStatement and shows the matches in m_results, laid over the
 * entry rows; a picked row goes to pickRow and added lines live in pending(), which showLines
 * redraws into m_lineModel. Traceability codes scanned by the ScanCatcher or typed into
 * m_traceCode are checked for duplicates, given to the entry or to a pending line, and counted
 * against whole packages by codesAllowSaving before saveDocument stores the document.
 */
#include "documents/StockDocumentWindow.h"

#include "core/AppContext.h"
#include "documents/DocumentHeaderDialog.h"
#include "documents/DocumentNumber.h"
#include "documents/NumberText.h"
#include "printing/PrintTools.h"
#include "documents/StockIn.h"
#include "documents/StockOut.h"
#include "trace/TraceBook.h"
#include "ui/Messages.h"
#include "ui/ScanCatcher.h"
#include "ui/WindowKeys.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The object name is set only when one is given; the label has no parent until a layout adopts it.
QLabel* label(const QString& text, const QString& name = {})
{
    auto* l = new QLabel(text);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

} // namespace

// The captions depend on the kind: isIn picks the supplier and buyer wording, otherwise the
// receiving unit and receiver wording. m_traceMode is read once here, so a changed trace setting
// takes effect only in a newly opened window.
StockDocumentWindow::StockDocumentWindow(AppContext& ctx, DocumentKind kind, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_kind(kind)
    , m_lbl2(label(kind.isIn() ? QStringLiteral("供货单位：") : QStringLiteral("领货单位："), "lbl2"))
    , m_lbl3(label(QStringLiteral("%1%2：").arg(kind.verb(), kind.side.storeColumn()), "lbl3"))
    , m_lbl4(label(kind.isIn() ? QStringLiteral("采购人员：") : QStringLiteral("领货人员："), "lbl4"))
    , m_edit11(new QLineEdit)
    , m_search(new QLineEdit)
    , m_loose(new QCheckBox(QStringLiteral("散量") + kind.verb()))
    , m_whole(new QCheckBox(QStringLiteral("整量") + kind.verb()))
    , m_produced(new QDateTimeEdit)
    , m_expires(new QDateTimeEdit)
    , m_addLine(new QPushButton(QStringLiteral("添加 F9")))
    , m_deleteLine(new QPushButton(QStringLiteral("删除 Delete")))
    , m_lineGrid(new QTableView)
    , m_lineModel(new QStandardItemModel(this))
    , m_results(new RecordGrid(this))
    , m_start(new QPushButton(QStringLiteral("开始%1 F2").arg(kind.verb())))
    , m_save(new QPushButton(QStringLiteral("单据存盘 F3")))
    , m_cancel(new QPushButton(QStringLiteral("取消本单 F5")))
    , m_print(new QPushButton(QStringLiteral("单据打印 F7")))
    , m_back(new QPushButton(QStringLiteral("关闭返回 Esc")))
    , m_entryArea(new QWidget)
    , m_traceCode(new QLineEdit)
    , m_traceCount(new QLabel)
    , m_traceMode(ctx.settings().traceMode())
    , m_scanCatcher(new ScanCatcher(this, m_traceCode))
{
    setObjectName(kind.windowName());
    setWindowTitle(kind.caption());
    resize(900, 620);
    // Slots 1 to 19 are filled and indexed by the same number as their "edtN" name; all 19 exist
    // for both directions.
    for (int i = 1; i <= 19; ++i) {
        m_edt[i] = new QLineEdit;
        m_edt[i]->setObjectName(QStringLiteral("edt%1").arg(i));
    }
    m_edit11->setObjectName("Edit11");
    m_search->setObjectName("edtSearch");
    m_loose->setObjectName("chk1");
    m_whole->setObjectName("chk2");
    m_produced->setObjectName("dtp1");
    m_expires->setObjectName("dtp2");
    m_addLine->setObjectName("btnAddOn");
    m_deleteLine->setObjectName("btnDelete");
    m_lineGrid->setObjectName("dbgrd1");
    m_results->setObjectName("dbgrdShow");
    m_start->setObjectName("btnAdd");
    m_save->setObjectName("btnSave");
    m_cancel->setObjectName("btnCancel");
    m_print->setObjectName("btnPrint");
    m_back->setObjectName("btnBack");
    // With auto-default off, Enter in a line edit clicks no button; eventFilter decides where
    // Enter goes instead.
    for (QPushButton* b : {m_addLine, m_deleteLine, m_start, m_save, m_cancel, m_print, m_back})
        b->setAutoDefault(false);
    for (QDateTimeEdit* d : {m_produced, m_expires}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    // Loose quantity is the choice a new window starts with.
    m_loose->setChecked(true);

    // header strip
    auto* header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("单据号："), "lbl1"));
    header->addWidget(m_edt[1]);
    header->addWidget(m_lbl2);
    header->addWidget(m_edt[2]);
    header->addWidget(m_lbl3);
    header->addWidget(m_edt[3]);
    header->addWidget(m_lbl4);
    header->addWidget(m_edt[4]);
    if (kind.isIn()) {
        header->addWidget(label(QStringLiteral("供货单号："), "lbl19"));
        header->addWidget(m_edt[19]);
    } else {
        // startDocument writes the delivery note into this box on both directions, so it needs a
        // live widget even when it is not shown.
        m_edt[19]->setParent(this); // kept (hidden) so every edt box exists on both directions
        m_edt[19]->setVisible(false);
    }
    // search strip
    auto* searchRow = new QHBoxLayout;
    auto* searchLabel = label(QStringLiteral("请输入快捷码查找："), "lblSearch");
    searchLabel->setBuddy(m_search);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 3);
    searchRow->addWidget(label(QStringLiteral("当前库存："), "lbl5"));
    searchRow->addWidget(m_edt[5], 1);
    searchRow->addWidget(m_edt[6], 1);
    // the boxes' traceability codes: a scanner types into this field wherever the focus is; Tab and Enter pass it by
    m_traceCode->setObjectName("edtTraceCode");
    m_traceCode->setFocusPolicy(Qt::ClickFocus);
    m_traceCount->setObjectName("lblTraceCount");
    auto* traceLabel = label(QStringLiteral("追溯码："), "lblTraceCode");
    searchRow->addWidget(traceLabel);
    searchRow->addWidget(m_traceCode, 2);
    searchRow->addWidget(m_traceCount);
    // With tracing off, the code label, field and count are hidden, the scan catcher is off and
    // the lines grid hides its codes column.
    const bool collecting = m_traceMode != Settings::TraceMode::Off;
    for (QWidget* w : std::initializer_list<QWidget*>{traceLabel, m_traceCode, m_traceCount})
        w->setVisible(collecting);
    m_scanCatcher->setEnabled(collecting);

    // loose row, whole row and batch row
    const bool bracketed = kind.side.isWarehouse();
    const QString quantityCaption = QStringLiteral("%1数量：").arg(kind.verb());
    auto* rows = new QGridLayout(m_entryArea);
    rows->setContentsMargins(0, 0, 0, 0);
    // the warehouse stock-out writes its loose row's captions in brackets
    const auto looseCaption = [&kind](const QString& name) {
        // Example: a warehouse stock-out shows "[批发价]", while a stock-in on either side shows
        // "批发价：".
        return !kind.isIn() && kind.side.isWarehouse() ? '[' + name + ']' : name + QStringLiteral("：");
    };
    rows->addWidget(m_loose, 0, 0);
    rows->addWidget(label(looseCaption(kind.verb() + QStringLiteral("数量")), "lbl7"), 0, 1);
    rows->addWidget(m_edt[7], 0, 2);
    rows->addWidget(m_edt[8], 0, 3);
    rows->addWidget(label(looseCaption(QStringLiteral("批发价")), "lbl9"), 0, 4);
    rows->addWidget(m_edt[9], 0, 5);
    rows->addWidget(label(looseCaption(QStringLiteral("实进价")), "lbl10"), 0, 6);
    rows->addWidget(m_edt[10], 0, 7);
    // The retail price box is laid out only for a stock-out; a stock-in keeps it parented and
    // hidden so enterIdle and resetEntry can still set it.
    if (!kind.isIn()) {
        auto* retail = new QHBoxLayout;
        retail->addWidget(label(looseCaption(QStringLiteral("零售价")), "lblEdit11"));
        retail->addWidget(m_edit11);
        rows->addLayout(retail, 0, 8);
    } else {
        m_edit11->setParent(this);
        m_edit11->setVisible(false);
    }
    rows->addWidget(m_whole, 1, 0);
    rows->addWidget(label(quantityCaption, "lbl11"), 1, 1);
    rows->addWidget(m_edt[11], 1, 2);
    rows->addWidget(m_edt[12], 1, 3);
    rows->addWidget(label(QStringLiteral("批发价："), "lbl13"), 1, 4);
    rows->addWidget(m_edt[13], 1, 5);
    rows->addWidget(label(QStringLiteral("实进价："), "lbl14"), 1, 6);
    rows->addWidget(m_edt[14], 1, 7);
    auto* factor = new QHBoxLayout;
    factor->addWidget(label(QStringLiteral("整散换算系数："), "lbl15"));
    factor->addWidget(m_edt[15]);
    factor->addWidget(m_edt[16]);
    factor->addWidget(label(QStringLiteral("/"), "lblSlash"));
    factor->addWidget(m_edt[17]);
    rows->addLayout(factor, 1, 8);
    // Three captions: bracketed for the warehouse, a spaced "批    号：" for a stock-in elsewhere,
    // and "批号：" for a stock-out elsewhere.
    const QString batchCaption = bracketed    ? QStringLiteral("[批号]")
                                 : kind.isIn() ? QStringLiteral("批    号：")
                                               : QStringLiteral("批号：");
    rows->addWidget(label(batchCaption, "lbl18"), 2, 1);
    rows->addWidget(m_edt[18], 2, 2, 1, 2);
    rows->addWidget(label(bracketed ? QStringLiteral("[生产日期]") : QStringLiteral("生产日期："), "lblDtp1"), 2, 4);
    rows->addWidget(m_produced, 2, 5);
    rows->addWidget(label(bracketed ? QStringLiteral("[有效期]") : QStringLiteral("有效期："), "lblDtp2"), 2, 6);
    rows->addWidget(m_expires, 2, 7);
    auto* lineButtons = new QHBoxLayout;
    lineButtons->addWidget(m_addLine);
    lineButtons->addWidget(m_deleteLine);
    rows->addLayout(lineButtons, 2, 8);

    // pending lines
    m_lineGrid->setModel(m_lineModel);
    // Lines are read-only and selected one whole row at a time, so currentLineRow names one line
    // for deletion and for code assignment.
    m_lineGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lineGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lineGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lineModel->setHorizontalHeaderLabels({"名称", "数量", "批发价", "实进价", "零售价", "批号", "生产期", "有效期",
                                            "单据号", "类型", "单位", "追溯码"});
    // Only the first 8 columns get widths; columns 8 to 10 (document number, type, unit) stay in
    // the model but hidden.
    const int widths[] = {220, 60, 70, 70, 70, 80, 80, 80};
    for (int i = 0; i < 8; ++i)
        m_lineGrid->setColumnWidth(i, widths[i]);
    for (int i = 8; i < 11; ++i)
        m_lineGrid->setColumnHidden(i, true);
    m_lineGrid->setColumnHidden(11, !collecting);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_start, m_save, m_cancel, m_print, m_back})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(searchRow);
    layout->addWidget(m_entryArea);
    layout->addWidget(m_lineGrid, 1);
    layout->addLayout(buttons);

    // the search result is laid over the entry rows and the line grid
    m_results->hide();

    connect(m_start, &QPushButton::clicked, this, &StockDocumentWindow::startDocument);
    connect(m_save, &QPushButton::clicked, this, &StockDocumentWindow::saveClicked);
    connect(m_cancel, &QPushButton::clicked, this, &StockDocumentWindow::cancelDocument);
    connect(m_print, &QPushButton::clicked, this, &StockDocumentWindow::printDocument);
    // Closing rejects the dialog at once, pending lines or not.
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_addLine, &QPushButton::clicked, this, [this] { addFromEntry(); });
    connect(m_deleteLine, &QPushButton::clicked, this, &StockDocumentWindow::deleteClicked);
    connect(m_search, &QLineEdit::textChanged, this, &StockDocumentWindow::searchChanged);
    connect(m_results, &RecordGrid::rowDoubleClicked, this, [this] { pickCurrentResult(); });
    connect(m_loose, &QCheckBox::clicked, this, &StockDocumentWindow::looseToggled);
    // The field is cleared before the scan is handled, so a refused code does not stay in it.
    connect(m_traceCode, &QLineEdit::returnPressed, this, [this] {
        const QString scanned = m_traceCode->text();
        m_traceCode->clear();
        scanTraceCode(scanned);
    });
    connect(m_scanCatcher, &ScanCatcher::scanned, this, &StockDocumentWindow::scanTraceCode);
    connect(m_whole, &QCheckBox::clicked, this, &StockDocumentWindow::wholeToggled);

    // every key runs its button's handler, whatever the button's state; the handler checks for itself
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, m_start, false);
    keys->bindButton(Qt::Key_F3, m_save, false);
    keys->bindButton(Qt::Key_F5, m_cancel, false);
    keys->bindButton(Qt::Key_F7, m_print, false);
    keys->bindButton(Qt::Key_F9, m_addLine, false);
    keys->bindButton(Qt::Key_Delete, m_deleteLine, false);
    keys->bindButton(Qt::Key_Escape, m_back, false);

    // Enter paths and the number filter
    for (int i : {7, 9, 10, 11, 13, 14, 18})
        m_edt[i]->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_search, m_results, m_produced, m_expires, m_addLine})
        w->installEventFilter(this);

    // Every window opens idle: only start, print and close are usable.
    enterIdle();
}

// Idle must leave m_search disabled, because tickStockOut and scanTraceCode read its enabled state
// as the entry state.
void StockDocumentWindow::enterIdle()
{
    m_start->setEnabled(true);
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    m_print->setEnabled(true);
    m_back->setEnabled(true);
    for (int i = 1; i <= 19; ++i) {
        m_edt[i]->clear();
        m_edt[i]->setEnabled(false);
    }
    {
        // Blocking signals keeps the clearing from running searchChanged and a query.
        const QSignalBlocker blocker(m_search);
        m_search->clear();
    }
    m_search->setEnabled(false);
    resetEntry();
    m_search->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_addLine, m_deleteLine, m_produced, m_expires, m_loose, m_whole})
        w->setEnabled(false);
    m_edit11->setEnabled(false);
    // Ticking in the idle state only changes the choice: tickStockOut enables no quantity box
    // while the search is disabled.
    if (!m_kind.isIn()) {
        // a stock-out's tick boxes stay enabled
        m_loose->setEnabled(true);
        m_whole->setEnabled(true);
    }
    hideResults();
}

// The package factor cache is emptied here so each document reads each drug's factor afresh.
void StockDocumentWindow::enterEntry()
{
    m_packageFactors.clear();
    for (int i = 1; i <= 19; ++i) {
        m_edt[i]->clear();
        m_edt[i]->setEnabled(true);
    }
    m_search->setEnabled(true);
    // Header boxes 1 to 4, stock boxes 5 and 6 and the boxes 8, 12, 15, 16 and 17 are shown, not
    // typed.
    for (int i : {1, 2, 3, 4, 5, 6, 8, 12, 15, 16, 17})
        m_edt[i]->setEnabled(false);
    resetEntry();
    for (QWidget* w : std::initializer_list<QWidget*>{m_addLine, m_deleteLine, m_produced, m_expires, m_loose, m_whole})
        w->setEnabled(true);
    if (!m_kind.isIn()) {
        // prices, batch and dates of a stock-out come from the picked batch row: only the quantity is typed
        for (int i = 1; i <= 19; ++i)
            m_edt[i]->setEnabled(false);
        m_produced->setEnabled(false);
        m_expires->setEnabled(false);
        // Example: with loose ticked, box 7 opens and box 11 stays closed.
        m_edt[7]->setEnabled(m_loose->isChecked());
        m_edt[11]->setEnabled(m_whole->isChecked());
    }
}

// Clears the entry rows and writes their defaults: stock and factor "0", quantities "0.00", prices
// "0.0000", both dates today. It also drops the codes scanned for the entry and ends with the
// entryReset hook, which sees these defaults.
void StockDocumentWindow::resetEntry()
{
    for (int i : {6, 8, 12, 16, 17, 18})
        m_edt[i]->clear();
    const QDateTime now = QDateTime::currentDateTime();
    m_produced->setDateTime(now);
    m_expires->setDateTime(now);
    m_edt[5]->setText(QStringLiteral("0"));
    m_edt[15]->setText(QStringLiteral("0"));
    m_edt[7]->setText(QStringLiteral("0.00"));
    m_edt[11]->setText(QStringLiteral("0.00"));
    for (int i : {9, 10, 13, 14})
        m_edt[i]->setText(QStringLiteral("0.0000"));
    m_edit11->setText(QStringLiteral("0.0000"));
    m_entryCodes.clear();
    showEntryCodes();
    // Quietly, so an empty search runs no query.
    setSearchTextQuietly(QString());
    m_search->setFocus();
    entryReset();
}

// The buttons switch before the header dialog opens; activateWindow gives this window the focus
// back after the modal dialog.
void StockDocumentWindow::startDocument()
{
    m_start->setEnabled(false);
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
    DocumentHeaderDialog dialog(m_ctx, m_kind, this);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    activateWindow();
    if (!confirmed)
        return;
    // enterEntry clears every edt box, so the header values can only be written after it.
    enterEntry();
    m_edt[2]->setText(dialog.party());
    m_edt[3]->setText(dialog.store());
    m_edt[4]->setText(dialog.handler());
    m_edt[19]->setText(dialog.deliveryNote());
    QString error;
    // The number is the next one for this kind's header table and today's date; on failure the
    // error is shown and box 1 is left empty.
    const QString number = DocumentNumber::next(m_ctx.db, m_kind.headerTable(), QDate::currentDate(), &error);
    if (number.isEmpty())
        showDatabaseError(this, error);
    m_edt[1]->setText(number);
    m_search->setFocus();
}

// Refuses in a fixed order: both tick boxes set, no pending lines, then the trace code check; only
// then is the document stored.
void StockDocumentWindow::saveClicked()
{
    if (m_loose->isChecked() && m_whole->isChecked()) {
        showMessage(this, QStringLiteral("散量%1和整量%1只能选择其一！").arg(m_kind.verb()));
        return;
    }
    if (pendingLines().isEmpty()) {
        showMessage(this, QStringLiteral("没有添加任何药品，不能进行保存！"));
        m_search->setFocus();
        return;
    }
    if (!codesAllowSaving())
        return;
    // The number shown is kept to compare with the one actually stored: if another workstation
    // took it meanwhile, the message reports both.
    const QString shown = m_edt[1]->text().trimmed();
    QString number, error;
    if (!saveDocument(&number, &error)) {
        // nothing is stored; the document stays open with its lines (an empty error: the direction has told why)
        if (!error.isEmpty())
            showDatabaseError(this, error);
        return;
    }
    showLines();
    // printDocument reads this number, so the document just saved can be printed from the idle
    // state.
    m_ctx.session.CurrentDocNo = number;
    if (number == shown)
        showMessage(this, QStringLiteral("数据存储成功！"));
    else
        showMessage(this, QStringLiteral("数据存储成功！\n单据号%1已被其他工作站使用，本单的单据号为%2。").arg(shown, number));
    enterIdle();
}

// Drops the pending lines without asking and returns to idle; nothing is stored.
void StockDocumentWindow::cancelDocument()
{
    pending().clear();
    showLines();
    enterIdle();
}

// The session's document number outlives enterIdle, so printing works whenever a document has been
// saved in this session.
void StockDocumentWindow::printDocument()
{
    if (m_ctx.session.CurrentDocNo.trimmed().isEmpty()) {
        showMessage(this, QStringLiteral("先单据存盘才能打印！"));
        return;
    }
    openPrintTools(m_ctx, this);
}

// After removal the same row index stays selected, or the last row: with 3 lines, deleting row 2
// selects min(2, 1) = 1; deleting the only line gives -1 and no selection.
void StockDocumentWindow::deleteClicked()
{
    const int row = currentLineRow();
    if (pendingLines().isEmpty() || row < 0) {
        showMessage(this, QStringLiteral("没有添加任何药品，不能进行删除！"));
        m_search->setFocus();
        return;
    }
    pending().remove(row);
    showLines(qMin(row, int(pendingLines().size()) - 1));
}

// Rebuilds every row from pendingLines; column 8 takes the document number from box 1 for each
// line.
void StockDocumentWindow::showLines(int currentRow)
{
    m_lineModel->removeRows(0, m_lineModel->rowCount());
    const QString number = m_edt[1]->text();
    for (const DocumentLine& l : pendingLines()) {
        QList<QStandardItem*> items;
        // the boxes' codes against the whole packages of the quantity: "2/3"
        const double packages = m_traceMode == Settings::TraceMode::Off ? 0 : packagesOf(l);
        const QString codes = packages > 0 ? QStringLiteral("%1/%2").arg(l.traceCodes.size()).arg(NumberText::plain(packages))
                                           : QString::number(l.traceCodes.size());
        for (const QString& text : {l.stockName, NumberText::plain(l.quantity), NumberText::price(l.wholesalePrice),
                                    NumberText::price(l.purchasePrice), NumberText::price(l.retailPrice), l.batch,
                                    l.produced, l.expires, number, l.type, l.unit, codes})
            items << new QStandardItem(text);
        m_lineModel->appendRow(items);
    }
    // Out-of-range rows, -1 included, leave the grid without a selection.
    if (currentRow >= 0 && currentRow < m_lineModel->rowCount())
        m_lineGrid->selectRow(currentRow);
}

// With no current index but lines present, row 0 counts as current, so Delete without a selection
// removes the first line.
int StockDocumentWindow::currentLineRow() const
{
    const QModelIndex index = m_lineGrid->currentIndex();
    if (index.isValid())
        return index.row();
    return m_lineModel->rowCount() > 0 ? 0 : -1;
}

QString StockDocumentWindow::searchText() const
{
    return m_search->text();
}

// searchChanged checks m_quietSearch and returns, so text set here runs no query.
void StockDocumentWindow::setSearchTextQuietly(const QString& text)
{
    m_quietSearch = true;
    m_search->setText(text);
    m_quietSearch = false;
}

// An empty statement leaves the results grid as it was. A load error shows the message and keeps
// the grid's visibility; an empty result hides it.
void StockDocumentWindow::searchChanged()
{
    if (m_quietSearch)
        return;
    const Statement statement = searchStatement(m_search->text());
    if (statement.isEmpty())
        return;
    m_results->setColumns(resultColumns());
    QString error;
    if (!m_results->load(m_ctx.db, statement, &error)) {
        showDatabaseError(this, error);
        return;
    }
    const bool found = m_results->rowCount() > 0;
    // "添加 F9" follows the last search: usable only when rows were found.
    m_addLine->setEnabled(found);
    if (found) {
        resultsLoaded();
        placeResults();
        m_results->show();
        m_results->raise();
    } else {
        m_results->hide();
    }
}

// An empty record means no current row, so nothing is picked.
void StockDocumentWindow::pickCurrentResult()
{
    const QSqlRecord row = m_results->currentRecord();
    if (row.isEmpty())
        return;
    pickRow(row);
}

void StockDocumentWindow::hideResults()
{
    m_results->hide();
}

// Moves the focus to the box a refusal names; the number boxes also get their text selected, so
// typing replaces it.
void StockDocumentWindow::showRefusal(const EntryResult& refusal)
{
    showMessage(this, refusal.message);
    switch (refusal.focus) {
    case EntryField::Search: m_search->setFocus(); break;
    case EntryField::LooseQuantity: focusQuantity(m_edt[7]); break;
    case EntryField::WholeQuantity: focusQuantity(m_edt[11]); break;
    case EntryField::Batch: m_edt[18]->setFocus(); break;
    case EntryField::LooseWholesale: focusQuantity(m_edt[9]); break;
    case EntryField::LoosePurchase: focusQuantity(m_edt[10]); break;
    case EntryField::WholeWholesale: focusQuantity(m_edt[13]); break;
    case EntryField::WholePurchase: focusQuantity(m_edt[14]); break;
    case EntryField::None: break;
    }
}

void StockDocumentWindow::focusQuantity(QLineEdit* box)
{
    box->setFocus();
    box->selectAll();
}

// On a stock-in, ticking one side unticks the other and swaps which boxes are open; unticking
// closes this side's boxes without opening the other's, so both sides can end up closed.
void StockDocumentWindow::looseToggled(bool ticked)
{
    if (!m_kind.isIn()) {
        tickStockOut(m_whole, ticked);
        return;
    }
    // setChecked emits no clicked signal, so wholeToggled does not run; this handler closes the
    // whole boxes itself.
    if (ticked)
        m_whole->setChecked(false);
    for (int i : {7, 9, 10})
        m_edt[i]->setEnabled(ticked);
    if (ticked)
        for (int i : {11, 13, 14})
            m_edt[i]->setEnabled(false);
}

void StockDocumentWindow::wholeToggled(bool ticked)
{
    if (!m_kind.isIn()) {
        tickStockOut(m_loose, ticked);
        return;
    }
    if (ticked)
        m_loose->setChecked(false);
    for (int i : {11, 13, 14})
        m_edt[i]->setEnabled(ticked);
    if (ticked)
        for (int i : {7, 9, 10})
            m_edt[i]->setEnabled(false);
}

// A stock-out's tick boxes only switch the quantity boxes; its price boxes stay disabled.
void StockDocumentWindow::tickStockOut(QCheckBox* other, bool ticked)
{
    // setChecked here does not emit clicked, so the other box's handler does not run.
    if (ticked)
        other->setChecked(false);
    const bool open = m_search->isEnabled(); // in the entry state
    m_edt[7]->setEnabled(open && m_loose->isChecked());
    m_edt[11]->setEnabled(open && m_whole->isChecked());
}

// Both rectangles are in the dialog's coordinates, like m_results, so their union covers the entry
// rows and the lines grid.
void StockDocumentWindow::placeResults()
{
    const QRect entry = m_entryArea->geometry();
    const QRect lines = m_lineGrid->geometry();
    m_results->setGeometry(entry.united(lines));
}

// Keeps the overlay over the entry rows and grid while it is visible; a hidden one is placed again
// on the next search.
void StockDocumentWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_results->isVisible())
        placeResults();
}

// Returning true swallows the event; false lets the watched widget handle it as usual.
bool StockDocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == m_edt[7]) {
        // entering the loose quantity selects its text, also when the mouse put the cursor there
        QTimer::singleShot(0, m_edt[7], [box = m_edt[7]] { box->selectAll(); });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter) {
        // Enter in the search box is always swallowed; it only moves to the results when they are
        // shown.
        if (watched == m_search) {
            if (m_results->isVisible())
                m_results->setFocus();
            return true;
        }
        if (watched == m_results) {
            pickCurrentResult();
            return true;
        }
        if (watched == m_edt[18]) {
            m_produced->setFocus();
            return true;
        }
        if (watched == m_produced) {
            m_expires->setFocus();
            return true;
        }
        // Enter stays on the expiry date when adding is not possible.
        if (watched == m_expires) {
            if (m_addLine->isEnabled())
                m_addLine->setFocus();
            return true;
        }
        if (watched == m_addLine) {
            // Enter completes the path through the entry: on "添加 F9" it adds the line
            m_addLine->click();
            return true;
        }
        // A stock-in still needs its batch and dates; a stock-out line is complete after its
        // quantity.
        for (int i : {7, 9, 10, 11, 13, 14}) {
            if (watched == m_edt[i]) {
                // a stock-out line has nothing more to type: on to "添加 F9"
                if (m_kind.isIn())
                    m_edt[18]->setFocus();
                else
                    m_addLine->setFocus();
                return true;
            }
        }
        return false;
    }
    for (int i : {7, 9, 10, 11, 13, 14}) {
        if (watched == m_edt[i]) {
            // quantities and prices take digits, "." and backspace; every other character is dropped
            const QString text = key->text();
            // Ctrl and Alt combinations pass so editing shortcuts still work.
            if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                return false;
            const QChar c = text.at(0);
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) // backspace, tab and other control keys
                return false;
            // Only ASCII digits and "." get through: "5" passes, while "a" or a full-width "５" is
            // dropped.
            return !(c.isDigit() && c.unicode() < 128) && c != '.';
        }
    }
    return false;
}

// The entry's codes are handed over and the list is left empty.
QList<TraceCode::Code> StockDocumentWindow::takeEntryCodes()
{
    return std::exchange(m_entryCodes, {});
}

// A failed lookup stores a factor of 0, so that drug counts 0 packages for the rest of the
// document. Example: quantity 25 with a factor of 10 gives 2.5 packages.
double StockDocumentWindow::packagesOf(const DocumentLine& line)
{
    // the lines grid is shown again after every added line: each drug's factor is read once per document
    auto factor = m_packageFactors.constFind(line.stockName);
    if (factor == m_packageFactors.cend()) {
        QString error;
        bool ok = false;
        const Packaging packaging = StockOutDocument::packaging(m_ctx.db, line.stockName, &error, &ok);
        factor = m_packageFactors.insert(line.stockName, ok ? packaging.factor.toDouble() : 0);
    }
    return *factor > 0 ? NumberText::round4(line.quantity / *factor) : 0;
}

// Example: three codes scanned for the entry show "已扫描3盒"; none shows nothing.
void StockDocumentWindow::showEntryCodes()
{
    m_traceCount->setText(m_entryCodes.isEmpty() ? QString()
                                                 : QStringLiteral("已扫描%1盒").arg(m_entryCodes.size()));
}

// Codes are taken only in the entry state, where m_search is enabled.
void StockDocumentWindow::scanTraceCode(const QString& scanned)
{
    if (!m_search->isEnabled()) {
        showMessage(this, QStringLiteral("请先按“开始%1 F2”填好单据头，再扫描追溯码。").arg(m_kind.verb()));
        return;
    }
    // Settings are read for each scan, so a new prefix length or GS substitute applies at once.
    const Settings settings = m_ctx.settings();
    TraceCode::Code code;
    QString error;
    if (!TraceCode::read(scanned, {settings.traceProductPrefixLength(), settings.traceGsSubstitute()}, &code,
                         &error)) {
        showMessage(this, error);
        return;
    }
    // A code counts as scanned before when it matches, by its code text, one waiting for the entry
    // or one on any pending line.
    bool scannedBefore = std::any_of(m_entryCodes.cbegin(), m_entryCodes.cend(),
                                     [&code](const TraceCode::Code& c) { return c.code == code.code; });
    for (const DocumentLine& line : pendingLines()) {
        for (const TraceCode::Code& c : line.traceCodes)
            scannedBefore = scannedBefore || c.code == code.code;
    }
    if (scannedBefore) {
        showMessage(this, QStringLiteral("追溯码 %1 已在本单据中扫描过，同一盒药只能扫描一次。").arg(code.code));
        return;
    }
    // the entry takes the code when it holds a drug or batch, or when the code can pick one; otherwise it goes to
    // the pending line selected in the grid
    const bool entryEmpty = searchText().trimmed().isEmpty();
    // Only with a blank search and a current grid row is a line a candidate; otherwise line is -1.
    const int line = entryEmpty && m_lineGrid->currentIndex().isValid() ? m_lineGrid->currentIndex().row() : -1;
    // takeTraceCode may refuse the code, and then nothing is kept.
    if (!takeTraceCode(code, line))
        return;
    // If the search is still blank after takeTraceCode, the code joins the selected pending line;
    // otherwise it stays with the entry for the next added line.
    if (line >= 0 && entryEmpty && searchText().trimmed().isEmpty()) {
        pending().addCode(line, code);
        showLines(line);
        return;
    }
    m_entryCodes << code;
    showEntryCodes();
}

// With tracing off every document may be saved. Otherwise each line's code count is compared with
// its whole packages.
bool StockDocumentWindow::codesAllowSaving()
{
    if (m_traceMode == Settings::TraceMode::Off)
        return true;
    QStringList differing;
    for (int i = 0; i < pendingLines().size(); ++i) {
        const DocumentLine& line = pendingLines().at(i);
        const double packages = packagesOf(line);
        const int codes = int(line.traceCodes.size());
        bool ok = false;
        QString error;
        const qint64 drugId = StockRule::catalogueRow(m_ctx.db, line.stockName, &error, &ok).value("id").toLongLong();
        // A name without a catalogue row (id 0) counts as not requiring codes; any failed lookup
        // shows the database error and stops the save.
        const bool required = ok && drugId > 0 && TraceBook::requiresCodes(m_ctx.db, drugId, &ok, &error);
        if (!ok) {
            showDatabaseError(this, error);
            return false;
        }
        // a line without codes is checked only for a drug that requires them
        if ((codes == 0 && !required) || qFuzzyCompare(double(codes) + 1, packages + 1))
            continue;
        const QString text = QStringLiteral("第%1行 %2：追溯码%3个，整包装%4个").arg(i + 1).arg(line.stockName).arg(codes)
                                 .arg(NumberText::plain(packages));
        // In Required mode a drug that requires codes blocks the save and has its line selected;
        // every other mismatch is only collected.
        if (required && m_traceMode == Settings::TraceMode::Required) {
            showMessage(this, text + QStringLiteral("。该药品必须逐盒扫描追溯码，请补扫后再存盘！"));
            m_lineGrid->selectRow(i);
            return false;
        }
        differing << text;
    }
    // The collected mismatches are listed together, and the user decides whether to store anyway.
    return differing.isEmpty()
           || askYesNo(this, QStringLiteral("以下药品的追溯码数量与整包装数不符：\n%1\n仍然存盘吗？").arg(differing.join('\n')));
}
