/*
 * Fits the stock-in document to the shared document window. The search runs
 * StockInDocument::drugSearch over the catalogue, picking a row fills the entry rows from it, the
 * add passes those rows through StockInDocument::checkEntry, and the save builds the header from
 * the header boxes. A scanned trace code is checked against the trace book and then matched either
 * to the drug in the entry or to a chosen pending line, or it picks the drug itself. m_picked and
 * m_pickedDrugId carry the last pick to the next add and scan; entryReset clears the id.
 */
#include "documents/StockInWindow.h"

#include "core/AppContext.h"
#include "documents/NumberText.h"
#include "trace/TraceBook.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Null fields read as empty text.
QString text(const QSqlRecord& row, const char* field)
{
    const QVariant v = row.value(QString::fromUtf8(field));
    return v.isNull() ? QStringLiteral("") : v.toString();
}

} // namespace

StockInWindow::StockInWindow(AppContext& ctx, StoreSide side, QWidget* parent)
    : StockDocumentWindow(ctx, DocumentKind{side, DocumentKind::In}, parent)
    , m_document(side)
{
}

Statement StockInWindow::searchStatement(const QString& text) const
{
    return StockInDocument::drugSearch(text);
}

QList<GridColumn> StockInWindow::resultColumns() const
{
    return {{"药品编号", "药品编号", 70}, {"名称", "药品名称", 160}, {"拼音码", "拼音码", 70},
            {"五笔码", "五笔码", 60},     {"自编码", "自编码", 60},   {"单位", "单位", 40},
            {"换算系数", "换算系数", 60}, {"整量单位", "整量单位", 60}, {"规格", "规格", 80},
            {"批发价", "批发价", 60},     {"整量批价", "整量批价", 60}, {"零售价", "零售价", 60},
            {"库存上限", "库存上限", 60}, {"库存下限", "库存下限", 60}, {"产地", "产地", 100},
            {"类型", "类型", 60},         {"供货商", "供货商", 100}};
}

void StockInWindow::pickRow(const QSqlRecord& row)
{
    const QString stockName = StockRule::stockNameOf(row);
    // The search box now holds the picked stock name, which addFromEntry later reads as the line's
    // name.
    setSearchTextQuietly(stockName);
    const QString unit = text(row, "单位");
    const QString wholeUnit = text(row, "整量单位");
    // The loose unit goes into edt6, edt8 and edt16; the whole-package unit goes into edt12 and
    // edt17.
    for (int i : {6, 8, 16})
        m_edt[i]->setText(unit);
    for (int i : {12, 17})
        m_edt[i]->setText(wholeUnit);
    const QString loosePrice = NumberText::price(row.value("批发价").toDouble());
    const QString wholePrice = NumberText::price(row.value("整量批价").toDouble());
    // Both price boxes of each row start at the catalogue's wholesale price, so the purchase price
    // (edt10, edt14) defaults to it until edited.
    m_edt[9]->setText(loosePrice);
    m_edt[10]->setText(loosePrice);
    m_edt[13]->setText(wholePrice);
    m_edt[14]->setText(wholePrice);
    // A null factor leaves edt15 empty rather than showing a number.
    m_edt[15]->setText(row.value("换算系数").isNull() ? QString() : NumberText::plain(row.value("换算系数").toDouble()));
    m_picked = {row.value("零售价").toDouble(), text(row, "类型").trimmed(), unit.trimmed()};
    m_pickedDrugId = row.value("id").toLongLong();

    QString error;
    bool ok = false;
    // Current stock of the drug in the store named by edt3; on a database error the message is
    // shown and edt5 still shows whatever value came back.
    const double stock = StockRule::currentStock(m_ctx.db, m_kind.side, m_edt[3]->text(), stockName, &error, &ok);
    if (!ok)
        showDatabaseError(this, error);
    m_edt[5]->setText(NumberText::plain(stock));
    hideResults();
    // The whole quantity box gets the focus only when whole is the one ticked row; otherwise the
    // loose quantity box does.
    if (m_whole->isChecked() && !m_loose->isChecked())
        focusQuantity(m_edt[11]);
    else
        focusQuantity(m_edt[7]);
}

void StockInWindow::addFromEntry()
{
    StockInEntry e;
    e.loose = m_loose->isChecked();
    e.whole = m_whole->isChecked();
    e.stockName = searchText().trimmed();
    e.looseQuantity = m_edt[7]->text();
    e.looseWholesale = m_edt[9]->text();
    e.loosePurchase = m_edt[10]->text();
    e.wholeQuantity = m_edt[11]->text();
    e.wholeWholesale = m_edt[13]->text();
    e.wholePurchase = m_edt[14]->text();
    e.factor = m_edt[15]->text();
    e.batch = m_edt[18]->text();
    e.produced = m_produced->date();
    e.expires = m_expires->date();
    // The code columns come from the result grid's current row, not from the pick.
    const QSqlRecord current = m_results->currentRecord();
    e.pinyin = text(current, "拼音码");
    e.wubi = text(current, "五笔码");
    e.ownCode = text(current, "自编码");

    const EntryResult r = StockInDocument::checkEntry(e, m_picked);
    // A refusal returns before resetEntry, so the entry and its scanned codes stay for correction.
    if (!r.message.isEmpty()) {
        showRefusal(r);
        return;
    }
    if (r.added) {
        DocumentLine line = r.line;
        // The entry's scanned codes travel with the line only when one is actually added.
        line.traceCodes = takeEntryCodes();
        // A whole-package line goes in at the selected line row and others at -1; showLines
        // selects the row that add returns.
        const int row = m_document.add(line, r.atCursor ? currentLineRow() : -1);
        showLines(row);
    }
    resetEntry();
}

bool StockInWindow::saveDocument(QString* number, QString* error)
{
    // edt1 is the number, edt2 the supplier, edt3 the store, edt4 the handler and edt19 the
    // delivery note; the document is a stocktake when the session's print kind equals this kind's
    // special one.
    const StockInHeader header{m_edt[1]->text(), m_edt[2]->text(),  m_edt[3]->text(),
                               m_edt[4]->text(), m_edt[19]->text(), m_ctx.session.PrintKind == m_kind.specialPrintKind()};
    return m_document.save(m_ctx.db, header, m_ctx.session.OperatorName, QDateTime::currentDateTime(), number, error);
}

void StockInWindow::fillFromCode(const TraceCode::Code& code)
{
    // Only what the code carries overwrites the entry: an empty batch or an invalid expiry leaves
    // that field as it was.
    if (!code.batch.isEmpty())
        m_edt[18]->setText(code.batch);
    if (code.expiry.isValid())
        m_expires->setDate(code.expiry);
}

bool StockInWindow::takeTraceCode(const TraceCode::Code& code, int toLine)
{
    QString error;
    bool ok = false;
    // Both lookups run before any message is shown, and a database error is reported ahead of the
    // trace book's refusal.
    const QString refusal = TraceBook::refusalToReceive(TraceBook::find(m_ctx.db, code.code, &ok, &error));
    std::optional<qint64> drug;
    if (ok && !code.productPart.isEmpty())
        drug = TraceBook::drugOfProduct(m_ctx.db, code.productPart, &ok, &error);
    if (!ok) {
        showDatabaseError(this, error);
        return false;
    }
    if (!refusal.isEmpty()) {
        showMessage(this, refusal);
        return false;
    }
    // Errors of this lookup are ignored; a missing row gives whatever StockRule::stockNameOf makes
    // of an empty record.
    const auto drugName = [this](qint64 id) {
        QString error;
        bool ok = false;
        return StockRule::stockNameOf(StockInDocument::drugRow(m_ctx.db, id, &error, &ok));
    };
    // A picked id with an empty search box does not count as a drug in the entry.
    if (m_pickedDrugId > 0 && !searchText().trimmed().isEmpty()) {
        // the entry holds a drug: the box must be one of it; a product seen the first time is learned from it
        if (drug && *drug != m_pickedDrugId) {
            showMessage(this, QStringLiteral("这盒药是“%1”，与正在入库的药品不同。").arg(drugName(*drug)));
            return false;
        }
        // A code without a product part is accepted here without any linking.
        if (!drug && !code.productPart.isEmpty()) {
            if (!askYesNo(this, QStringLiteral("产品码 %1 还没有对应的药品。它是“%2”吗？\n以后扫描到这种药品的追溯码时将自动选中它。")
                                    .arg(code.productPart, searchText().trimmed())))
                return false;
            if (!TraceBook::linkProduct(m_ctx.db, code, m_pickedDrugId, m_ctx.session.OperatorName,
                                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                        &error)) {
                showDatabaseError(this, error);
                return false;
            }
        }
        fillFromCode(code);
        return true;
    }
    if (toLine >= 0) {
        // Pending lines hold a stock name rather than a catalogue id, so the box's drug is
        // compared by name; a box with no known drug is accepted.
        const QString lineDrug = pendingLines().at(toLine).stockName;
        if (drug && drugName(*drug) != lineDrug) {
            showMessage(this, QStringLiteral("这盒药是“%1”，与选中的“%2”不同。").arg(drugName(*drug), lineDrug));
            return false;
        }
        return true;
    }
    // With nothing in the entry and no line chosen, the box must name its drug through a product
    // part already linked to one.
    if (!drug) {
        showMessage(this, code.productPart.isEmpty()
                              ? QStringLiteral("企业自编码不带产品码：请先输入快捷码选中药品，再扫描追溯码。")
                              : QStringLiteral("产品码 %1 还没有对应的药品：请先输入快捷码选中这种药品，再扫描追溯码。")
                                    .arg(code.productPart));
        return false;
    }
    const QSqlRecord row = StockInDocument::drugRow(m_ctx.db, *drug, &error, &ok);
    if (!ok) {
        showDatabaseError(this, error);
        return false;
    }
    if (row.isEmpty()) {
        showMessage(this, QStringLiteral("产品码 %1 对应的药品已不在药品资料中：请输入快捷码选中药品，再扫描追溯码。")
                              .arg(code.productPart));
        return false;
    }
    // pickRow fills the entry from the drug first; then the code's batch and expiry overwrite
    // those two fields.
    pickRow(row);
    fillFromCode(code);
    return true;
}
