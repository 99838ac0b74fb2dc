/*
 * A query dialog over the code book that answers three questions, each filling the same grid and
 * totals line: the movements of one scanned or typed code, the codes a document moved, and the
 * codes of a picked drug and batch held in stock. Every question builds a TraceQuery::List, whose
 * count statement is read first and whose row statement the list frame then loads under that
 * question's column layout. F2 reruns whichever question was typed into last; m_asked records it
 * from the fields' text changes. Enter in a field, or a scan, asks that field's question directly.
 * Export reads a period's movements, filtered by the chosen kind and side, and writes them to a
 * file through the upload interface.
 */
#include "queries/TraceQueryWindow.h"

#include "core/AppContext.h"
#include "core/Password.h"
#include "documents/DrugPicker.h"
#include "documents/StockIn.h"
#include "documents/StockRule.h"
#include "trace/TraceExport.h"
#include "ui/Messages.h"
#include "ui/PeriodSelector.h"
#include "ui/ScanCatcher.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int ExportRight = 44; // 高级权限 01 - 导出数据, which the print toolbar's export asks too

// This is the third side item. chosenSide() maps its index, 2, to no side.
const QString AllSides = QStringLiteral("全部");

// These are the layouts of the three questions. showList sets one just before loading that
// question's rows.
const QList<GridColumn> HistoryColumns{{"时间", "时间", 140},  {"单据类型", "单据类型", 70}, {"单据号", "单据号", 110},
                                       {"行号", "行号", 40},   {"库房", "库房", 100},        {"往来单位", "往来单位", 140},
                                       {"操作员", "操作员", 70}};
const QList<GridColumn> DocumentColumns{
    {"追溯码", "追溯码", 180}, {"单据类型", "单据类型", 70}, {"单据号", "单据号", 110}, {"行号", "行号", 40},
    {"名称", "名称", 220},     {"批号", "批号", 80},         {"有效期", "有效期", 80},   {"库房", "库房", 90},
    {"往来单位", "往来单位", 100}, {"状态", "状态", 60},     {"时间", "时间", 140},      {"操作员", "操作员", 60}};
const QList<GridColumn> StockColumns{{"追溯码", "追溯码", 180}, {"类型", "类型", 60},     {"名称", "名称", 220},
                                     {"批号", "批号", 80},       {"有效期", "有效期", 80}, {"库别", "库别", 50},
                                     {"库房", "库房", 90},       {"时间", "入库时间", 140}, {"单据号", "单据号", 110}};

// The buddy ties each caption to the field it labels.
QLabel* labelFor(const QString& caption, QWidget* buddy)
{
    auto* label = new QLabel(caption);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TraceQueryWindow::TraceQueryWindow(AppContext& ctx, StoreSide side, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_code(new QLineEdit), m_number(new QLineEdit), m_search(new QLineEdit),
      m_drug(new QLabel), m_drugs(new RecordGrid), m_batch(new QLineEdit), m_side(new QComboBox), m_box(new QLabel),
      m_period(new PeriodSelector(QStringLiteral("流向时间："))), m_kind(new QComboBox),
      m_scanCatcher(new ScanCatcher(this, m_code)),
      m_list(this, ListFrame::Totals, ListFrame::ButtonKeys::WhenEnabled)
{
    setObjectName(QStringLiteral("TfrmZsmCx"));
    setWindowTitle(QStringLiteral("追溯码查询"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(1150, 660);

    m_code->setObjectName("edtCode");
    m_code->setPlaceholderText(QStringLiteral("扫描或输入追溯码后回车"));
    m_number->setObjectName("edtNumber");
    m_number->setPlaceholderText(QStringLiteral("输入单据号后回车"));
    // The picker reads the quick-code edit and shows matches in m_drugs. Its picked signal feeds
    // pickDrug, which sets the drug name the batch question needs.
    auto* drugs = new DrugPicker(this, ctx.db, m_search, m_drugs);
    m_drug->setObjectName("lblDrug");
    m_batch->setObjectName("edtBatch");
    m_batch->setPlaceholderText(QStringLiteral("空：全部批号"));
    m_side->setObjectName("cbbSide");
    // The first two items are the two sides' store names, in the order chosenSide() maps indexes 0
    // and 1. The preset side selects its own index.
    m_side->addItems({StoreSide::warehouse().storeColumn(), StoreSide::pharmacy().storeColumn(), AllSides});
    m_side->setCurrentIndex(side.isWarehouse() ? 0 : 1);
    m_box->setObjectName("lblBox");
    m_box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_kind->setObjectName("cbbKind");
    // Index 0 is the all-kinds item, which chosenKind() turns into an empty kind. The document
    // kinds follow from index 1.
    m_kind->addItem(TraceQuery::allKinds());
    m_kind->addItems(TraceQuery::documentKinds());

    m_list.addButton("btnQuery", "查询 F2", Qt::Key_F2, this, &TraceQueryWindow::query);
    QPushButton* exportButton =
        m_list.addButton("btnExport", "导出 F5", Qt::Key_F5, this, &TraceQueryWindow::exportCodes);
    // The export button is enabled only when the operator's rights allow ExportRight.
    exportButton->setEnabled(permissionAllows(ctx.session.OperatorRights, ExportRight));
    m_list.addButton("btnBack", "返回 Esc", Qt::Key_Escape, this, &QDialog::reject);
    m_list.layOut({{labelFor(QStringLiteral("追溯码："), m_code), ListFrame::Item(m_code, 3),
                    labelFor(QStringLiteral("单据号："), m_number), ListFrame::Item(m_number, 1),
                    labelFor(QStringLiteral("单据类型："), m_kind), m_kind},
                   {labelFor(QStringLiteral("药品快捷码："), m_search), m_search, ListFrame::Item(m_drug, 1),
                    labelFor(QStringLiteral("批号："), m_batch), m_batch, labelFor(QStringLiteral("库别："), m_side),
                    m_side},
                   {m_drugs},
                   {m_box},
                   {m_list.grid()},
                   {m_list.totals()},
                   {m_period, ListFrame::stretch(1), ListFrame::buttons()}});

    // Enter and a scan both ask for the code. A scan first writes its text into the field, so the
    // field always shows the code last asked about.
    connect(m_code, &QLineEdit::returnPressed, this, [this] { queryCode(m_code->text()); });
    connect(m_scanCatcher, &ScanCatcher::scanned, this, [this](const QString& scanned) {
        m_code->setText(scanned);
        queryCode(scanned);
    });
    connect(m_number, &QLineEdit::returnPressed, this, &TraceQueryWindow::queryNumber);
    connect(m_batch, &QLineEdit::returnPressed, this, &TraceQueryWindow::queryBatch);
    connect(drugs, &DrugPicker::picked, this, &TraceQueryWindow::pickDrug);
    connect(m_list.grid(), &RecordGrid::rowDoubleClicked, this, &TraceQueryWindow::showCodeOfRow);
    // Typing into a field makes it the one F2 asks by. A change to empty text leaves m_asked as it
    // was, so clearing a field does not move F2 away from it.
    const auto askedBy = [this](Asked asked) {
        return [this, asked](const QString& text) {
            if (!text.isEmpty())
                m_asked = asked;
        };
    };
    connect(m_code, &QLineEdit::textChanged, this, askedBy(Asked::Code));
    connect(m_number, &QLineEdit::textChanged, this, askedBy(Asked::Number));
    // The quick-code field points F2 at the batch question too, because that question needs a drug
    // picked through this field.
    connect(m_search, &QLineEdit::textChanged, this, askedBy(Asked::Batch));
    connect(m_batch, &QLineEdit::textChanged, this, askedBy(Asked::Batch));

    m_code->setFocus();
}

void TraceQueryWindow::query()
{
    // Every Asked value has a case, so a new value needs its own case here.
    switch (m_asked) {
    case Asked::Code:
        return queryCode(m_code->text());
    case Asked::Number:
        return queryNumber();
    case Asked::Batch:
        return queryBatch();
    }
}

void TraceQueryWindow::queryCode(const QString& scanned)
{
    const Settings settings = m_ctx.settings();
    TraceCode::Code code;
    QString error;
    // The code is parsed with the prefix length and GS substitute of the current settings. On
    // failure, the text is left selected so the next scan or typing replaces it.
    if (!TraceCode::read(scanned, {settings.traceProductPrefixLength(), settings.traceGsSubstitute()}, &code,
                         &error)) {
        showMessage(this, error);
        m_code->setFocus();
        m_code->selectAll();
        return;
    }
    bool ok = false;
    // find returns nothing both on a database error and for an unknown code, and `ok` tells the
    // two apart.
    const std::optional<TraceBook::Box> box = TraceBook::find(m_ctx.db, code.code, &ok, &error);
    if (!ok) {
        showDatabaseError(this, error);
        return;
    }
    // Selecting the text makes the next typed code replace this one instead of extending it.
    m_code->selectAll();
    // An unknown code clears the grid and shows a count of 0. Otherwise the previous question's
    // rows would stay under this code's heading.
    if (!box) {
        m_box->setText(QStringLiteral("追溯码：%1").arg(code.code));
        m_list.grid()->clear();
        m_list.totals()->setText(TraceQuery::movesText(0));
        showMessage(this, QStringLiteral("追溯码 %1 没有流向记录：这盒药没有随任何单据入库或出库。").arg(code.code));
        return;
    }
    m_box->setText(QStringLiteral("追溯码：%1　%2").arg(box->code, TraceQuery::boxText(*box)));
    // The history is keyed by the box's id in the book.
    showList(TraceQuery::history(box->id), HistoryColumns, &TraceQuery::movesText);
}

void TraceQueryWindow::queryNumber()
{
    const QString number = m_number->text().trimmed();
    // Only an empty number is refused. The kind comes from chosenKind(), which is empty for all
    // kinds.
    if (number.isEmpty()) {
        showMessage(this, QStringLiteral("请输入单据号！"));
        m_number->setFocus();
        return;
    }
    m_box->setText(QStringLiteral("单据号：%1　单据类型：%2").arg(number, m_kind->currentText()));
    showList(TraceQuery::ofDocument(number, chosenKind()), DocumentColumns, &TraceQuery::codesText);
}

void TraceQueryWindow::queryBatch()
{
    // Only pickDrug sets m_stockName, so a drug must be picked first. An empty batch is allowed
    // and shown as 全部.
    if (m_stockName.isEmpty()) {
        showMessage(this, QStringLiteral("请先输入快捷码选择药品！"));
        m_search->setFocus();
        return;
    }
    const QString batch = m_batch->text().trimmed();
    m_box->setText(QStringLiteral("药品：%1　批号：%2　%3在库")
                       .arg(m_stockName, batch.isEmpty() ? QStringLiteral("全部") : batch, m_side->currentText()));
    showList(TraceQuery::inStock(chosenSide(), m_stockName, batch), StockColumns, &TraceQuery::codesText);
}

void TraceQueryWindow::showList(const TraceQuery::List& list, const QList<GridColumn>& columns,
                                QString (*words)(int))
{
    // The count is read before the grid is touched, so a failing count leaves the previous list in
    // place. The totals line changes only when the rows load; `words` turns the count into its
    // text.
    int count = 0;
    QString error;
    if (!TraceQuery::readCount(m_ctx.db, list.count, &count, &error)) {
        showDatabaseError(this, error);
        return;
    }
    m_list.grid()->setColumns(columns);
    if (m_list.load(m_ctx.db, list.rows))
        m_list.totals()->setText(words(count));
}

void TraceQueryWindow::showCodeOfRow()
{
    // Among the three layouts, only the document and stock ones carry a 追溯码 column. An empty code
    // returns without asking anything.
    const QString code = m_list.grid()->currentValue(QStringLiteral("追溯码")).toString();
    if (code.isEmpty())
        return;
    m_code->setText(code);
    queryCode(code);
}

void TraceQueryWindow::pickDrug(const QSqlRecord& drug)
{
    // After a pick, F2 points at the batch question and focus moves to the batch field, where
    // Enter runs it.
    m_stockName = StockRule::stockNameOf(drug);
    m_drug->setText(QStringLiteral("药品：%1").arg(m_stockName));
    m_asked = Asked::Batch;
    m_batch->setFocus();
}

QString TraceQueryWindow::chosenKind() const
{
    // Index 0 (全部) gives an empty kind; any other index gives the kind's text as listed.
    return m_kind->currentIndex() == 0 ? QString() : m_kind->currentText();
}

std::optional<StoreSide> TraceQueryWindow::chosenSide() const
{
    // The indexes follow the item order set in the constructor: warehouse, pharmacy, then AllSides
    // as no side.
    switch (m_side->currentIndex()) {
    case 0:
        return StoreSide::warehouse();
    case 1:
        return StoreSide::pharmacy();
    default:
        return std::nullopt;
    }
}

void TraceQueryWindow::exportCodes()
{
    const Period period = m_period->period();
    // A start after the end is refused before anything is read; an equal start and end passes.
    if (period.start > period.end) {
        showMessage(this, QStringLiteral("开始时间不能晚于结束时间，请重新选择！"));
        return;
    }
    QList<TraceExportRow> rows;
    QString error;
    if (!TraceQuery::readExportRows(m_ctx.db, {period, chosenKind(), chosenSide()}, &rows, &error)) {
        showDatabaseError(this, error);
        return;
    }
    // An empty result stops before the file dialog, so no file is proposed or written.
    if (rows.isEmpty()) {
        showMessage(this, QStringLiteral("所选时段内没有追溯码流向记录，没有可以导出的数据。"));
        return;
    }
    const QString path = chooseExportFile();
    if (path.isEmpty())
        return;
    // The rows are sent through the file's TraceUpload interface. On failure, send's error text is
    // shown after 导出失败.
    TraceFileUpload file(path);
    TraceUpload& upload = file;
    if (!upload.send(rows, &error)) {
        showStandardError(this, QStringLiteral("导出失败：%1").arg(error));
        return;
    }
    showInfo(this, QStringLiteral("导出成功！共 %1 条流向记录，文件存放位置：%2")
                       .arg(rows.size())
                       .arg(QDir::toNativeSeparators(path)));
}

QString TraceQueryWindow::chooseExportFile()
{
    // `filters` and `suffixes` are parallel lists: the suffix of a filter sits at that filter's
    // index.
    const QStringList filters{QStringLiteral("电子表格 2007 及以上 (*.xlsx)"), QStringLiteral("CSV 文本 (*.csv)")};
    const QStringList suffixes{QStringLiteral("xlsx"), QStringLiteral("csv")};
    // The stem ends in a 14-digit timestamp to the second, so exports started in different seconds
    // propose different names.
    const QString stem = QStringLiteral("追溯码%1").arg(QDateTime::currentDateTime().toString("yyyyMMddHHmmss"));
    QFileDialog dialog(this, QStringLiteral("导出追溯码"));
    dialog.setObjectName(QStringLiteral("dlgExportFile"));
    // The filter handler finds the name field by its object name fileNameEdit, which only Qt's own
    // dialog has, so the native dialog is turned off.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(QDir::current());
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[0]);
    dialog.setDefaultSuffix(suffixes[0]);
    dialog.selectFile(stem + '.' + suffixes[0]);
    // the proposed name follows the chosen type; a name the operator typed gets the type's suffix when it has none
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        // An unknown filter falls back to the xlsx suffix. completeBaseName drops only the last
        // suffix, so the stem under either suffix still counts as the proposal and is swapped.
        const QString suffix = suffixes.value(filters.indexOf(filter), suffixes[0]);
        dialog.setDefaultSuffix(suffix);
        auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = nameEdit ? nameEdit->text().trimmed() : QString();
        if (typed.isEmpty() || QFileInfo(typed).completeBaseName() == stem)
            dialog.selectFile(stem + '.' + suffix);
    });
    // A cancelled dialog gives an empty path, which exportCodes takes as a cancel. Otherwise the
    // first selected file is returned, with the default suffix added when the name has none.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}
