/*
 * Drives the stock-out window by filling in the document window's hooks, with every operation
 * working on the batch rows of the store named in the header's store field (m_edt[3]). Picking a
 * search row fills the entry fields and keeps that batch in m_picked, which entryReset() clears
 * again. Adding a line checks the entry against the picked batch and the drug's other usable
 * batches before handing the line to m_document. Saving builds the header from the header fields
 * and lets StockOutDocument::save store everything. A scanned trace code joins the picked batch,
 * the selected line's batch, or, failing both, picks the batch its box was received into.
 */
#include "documents/StockOutWindow.h"

#include "core/AppContext.h"
#include "documents/NumberText.h"
#include "trace/TraceBook.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QColor>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

StockOutWindow::StockOutWindow(AppContext& ctx, StoreSide side, QWidget* parent)
    : StockDocumentWindow(ctx, DocumentKind{side, DocumentKind::Out}, parent)
    , m_document(side)
{
    // expired batches are shown in red
    m_results->setRowForeground([](const QSqlRecord& row) -> QVariant {
        if (PickedBatch::expiresBefore(row.value(QStringLiteral("有效期")).toString(), QDate::currentDate()))
            return QColor(Qt::red);
        return {};
    });
}

bool StockOutWindow::isLossWriteOff() const
{
    // The session's print kind decides whether this document is a loss write-off.
    return m_ctx.session.PrintKind == m_kind.specialPrintKind();
}

void StockOutWindow::resultsLoaded()
{
    // the first batch that has not expired is offered, so Enter, Enter issues the batch that expires first
    const QDate today = QDate::currentDate();
    // Rows are fetched from the query model as the loop passes the loaded ones, so a long result
    // list is searched past its first block. For example, if rows 0 and 1 have expired and row 2
    // has not, row 2 is selected.
    for (int row = 0;; ++row) {
        if (row >= m_results->rowCount() && m_results->queryModel()->canFetchMore())
            m_results->queryModel()->fetchMore();
        if (row >= m_results->rowCount())
            return; // every batch has expired: the first stays selected
        if (!PickedBatch::expiresBefore(m_results->recordAt(row).value(QStringLiteral("有效期")).toString(), today)) {
            m_results->selectRow(row);
            return;
        }
    }
}

Statement StockOutWindow::searchStatement(const QString& text) const
{
    return m_document.batchSearch(m_edt[3]->text(), text);
}

QList<GridColumn> StockOutWindow::resultColumns() const
{
    return {{"药品编号", "药品编号", 70}, {"名称", "药品名称", 180}, {"批号", "批号", 70},
            {"生产期", "生产期", 80},     {"有效期", "有效期", 80},   {"结存", "结存", 60},
            {"单位", "单位", 40},         {"拼音码", "拼音码", 70},   {"五笔码", "五笔码", 60},
            {"自编码", "自编码", 60},     {"批发价", "批发价", 60},   {"实进价", "实进价", 60},
            {"零售价", "零售价", 60},     {"类型", "类型", 60},       {"供货商", "供货商", 100}};
}

void StockOutWindow::pickRow(const QSqlRecord& row)
{
    // An expired batch is taken without asking for a loss write-off. Otherwise it is taken only
    // when the operator confirms.
    PickedBatch batch = PickedBatch::fromRow(row);
    if (batch.isExpired(QDate::currentDate()) && !isLossWriteOff()
        && !askYesNo(this, QStringLiteral("该批号药品已过期，确定出库吗？"))) {
        // nothing is picked: the operator chooses another batch
        if (m_results->isVisible())
            m_results->setFocus();
        return;
    }
    setSearchTextQuietly(batch.stockName);
    for (int i : {6, 8, 16})
        m_edt[i]->setText(batch.unit);
    m_edt[9]->setText(NumberText::price(batch.wholesalePrice));
    m_edt[10]->setText(NumberText::price(batch.purchasePrice));
    m_edit11->setText(NumberText::price(batch.retailPrice));
    // The wholesale and purchase prices are also copied into fields 13 and 14.
    m_edt[13]->setText(m_edt[9]->text());
    m_edt[14]->setText(m_edt[10]->text());

    // the whole unit and the factor come from the catalogue
    QString error;
    bool ok = false;
    const Packaging packaging = StockOutDocument::packaging(m_ctx.db, batch.stockName, &error, &ok);
    // A database error is shown but the fields are still filled in. A null whole unit or factor
    // leaves its field as it was.
    if (!ok)
        showDatabaseError(this, error);
    if (!packaging.wholeUnit.isNull()) {
        m_edt[12]->setText(packaging.wholeUnit.toString().trimmed());
        m_edt[17]->setText(packaging.wholeUnit.toString().trimmed());
    }
    if (!packaging.factor.isNull())
        m_edt[15]->setText(NumberText::plain(packaging.factor.toDouble()));
    m_edt[18]->setText(batch.batch);
    m_produced->setDate(QDate::fromString(batch.produced, QStringLiteral("yyyy-MM-dd")));
    m_expires->setDate(QDate::fromString(batch.expires, QStringLiteral("yyyy-MM-dd")));

    // the row's stock as it is now
    batch.stock = m_document.batchStock(m_ctx.db, batch.id, &error, &ok);
    if (!ok)
        showDatabaseError(this, error);
    m_edt[5]->setText(NumberText::plain(batch.stock));
    m_picked = batch;
    hideResults();
    // The cursor goes to the whole quantity only when whole is ticked and loose is not.
    focusQuantity(m_whole->isChecked() && !m_loose->isChecked() ? m_edt[11] : m_edt[7]);
}

void StockOutWindow::addFromEntry()
{
    StockOutEntry e;
    e.loose = m_loose->isChecked();
    e.whole = m_whole->isChecked();
    e.searchText = searchText();
    e.looseQuantity = m_edt[7]->text();
    e.wholeQuantity = m_edt[11]->text();
    e.factor = m_edt[15]->text();
    // the drug's other batches, to name the next one when this one holds too little; expired ones are named only
    // for a loss write-off
    QList<PickedBatch> others;
    // Without a picked batch there are no other batches to offer. After a read error the list is
    // whatever otherBatches returned.
    if (m_picked.isPicked()) {
        QString error;
        bool ok = false;
        others = m_document.otherBatches(m_ctx.db, m_edt[3]->text(), m_picked, &error, &ok);
        if (!ok)
            showDatabaseError(this, error);
        if (!isLossWriteOff()) {
            const QDate today = QDate::currentDate();
            others.removeIf([&today](const PickedBatch& b) { return b.isExpired(today); });
        }
    }
    const EntryResult r = m_document.checkEntry(e, m_picked, others);
    // On a refusal the entry is kept so the operator can correct it. A result that neither refuses
    // nor adds just resets the entry.
    if (!r.message.isEmpty()) {
        showRefusal(r);
        return;
    }
    if (r.added) {
        DocumentLine line = r.line;
        // The codes scanned during this entry travel with the line, along with whether it was
        // entered in loose units.
        line.traceCodes = takeEntryCodes();
        line.looseUnits = e.loose;
        m_document.add(line);
        showLines(int(m_document.lines().size()) - 1);
    }
    resetEntry();
}

bool StockOutWindow::saveDocument(QString* number, QString* error)
{
    // The header is read from fields 1 to 4 in order: number, receiver, store, handler.
    const StockOutHeader header{m_edt[1]->text(), m_edt[2]->text(), m_edt[3]->text(), m_edt[4]->text(),
                                isLossWriteOff()};
    const StockOutDocument::SaveResult result = m_document.save(m_ctx.db, header, m_ctx.session.OperatorName,
                                                                QDateTime::currentDateTime(), number, error);
    // These two outcomes are shown here as a plain message and the error is cleared. False is
    // still returned, as it is for every result except Saved.
    if (result == StockOutDocument::SaveResult::ShortStock || result == StockOutDocument::SaveResult::Refused) {
        // the stock was taken meanwhile: the operator changes the quantities and saves again
        showMessage(this, *error);
        error->clear();
        m_search->setFocus();
    }
    return result == StockOutDocument::SaveResult::Saved;
}

bool StockOutWindow::takeTraceCode(const TraceCode::Code& code, int toLine)
{
    QString error;
    bool ok = false;
    const std::optional<TraceBook::Box> box = TraceBook::find(m_ctx.db, code.code, &ok, &error);
    if (!ok) {
        showDatabaseError(this, error);
        return false;
    }
    const QString store = m_edt[3]->text().trimmed();
    // Whether the box may leave depends on the side, the store and the loose tick. A null box is
    // passed through as well.
    const QString refusal = TraceBook::refusalToDispatch(box, m_kind.side, store, m_loose->isChecked());
    if (!refusal.isEmpty()) {
        showMessage(this, refusal);
        return false;
    }
    // A code with no receipt record is accepted once the operator has been told about it.
    const auto unknownBox = [this] {
        showMessage(this, QStringLiteral("该追溯码没有入库记录（可能是开始采集追溯码以前入库的药品），将随本单出库记录下来。"));
        return true;
    };
    // the batch the code goes with: the entry's, the selected line's, or the one the box is in
    const qint64 batch = m_picked.isPicked() ? m_picked.id
                         : toLine >= 0       ? pendingLines().at(toLine).batchId
                                             : 0;
    if (batch > 0) {
        // A known box must belong to the chosen batch row. An unknown box is accepted with the
        // notice.
        if (box && box->batchRow != batch) {
            showMessage(this, QStringLiteral("这盒药是批号 %1 的，与正在出库的批号不同：请改选它的批号，或扫描本批号的药品。")
                                  .arg(box->batch));
            return false;
        }
        return box || unknownBox();
    }
    // Without a chosen batch and without a box record there is no way to tell which batch the code
    // belongs to.
    if (!box) {
        showMessage(this, QStringLiteral("该追溯码没有入库记录：请先输入快捷码选中出库的药品批号，再扫描追溯码。"));
        return false;
    }
    const QSqlRecord row = m_document.batchRow(m_ctx.db, store, box->batchRow, &error, &ok);
    if (!ok) {
        showDatabaseError(this, error);
        return false;
    }
    if (row.isEmpty() || row.value(QStringLiteral("结存")).toDouble() <= 0) {
        showMessage(this, QStringLiteral("这盒药的批号 %1 在%2已没有库存。").arg(box->batch, store));
        return false;
    }
    // pickRow() can decline an expired batch, so success means a batch is now picked.
    pickRow(row);
    return m_picked.isPicked();
}
