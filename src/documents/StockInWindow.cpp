#include "documents/StockInWindow.h"

#include "core/AppContext.h"
#include "documents/NumberText.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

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
    const QString stockName = StockRule::stockName(text(row, "名称"), text(row, "规格"), text(row, "产地"));
    setSearchTextQuietly(stockName);
    const QString unit = text(row, "单位");
    const QString wholeUnit = text(row, "整量单位");
    for (int i : {6, 8, 16})
        m_edt[i]->setText(unit);
    for (int i : {12, 17})
        m_edt[i]->setText(wholeUnit);
    const QString loosePrice = NumberText::price(row.value("批发价").toDouble());
    const QString wholePrice = NumberText::price(row.value("整量批价").toDouble());
    m_edt[9]->setText(loosePrice);
    m_edt[10]->setText(loosePrice);
    m_edt[13]->setText(wholePrice);
    m_edt[14]->setText(wholePrice);
    m_edt[15]->setText(row.value("换算系数").isNull() ? QString() : NumberText::plain(row.value("换算系数").toDouble()));
    m_picked = {row.value("零售价").toDouble(), text(row, "类型").trimmed(), unit.trimmed()};

    QString error;
    bool ok = false;
    const double stock = StockRule::currentStock(m_ctx.db, m_kind.side, m_edt[3]->text(), stockName, &error, &ok);
    if (!ok)
        showDatabaseError(this, error);
    m_edt[5]->setText(NumberText::plain(stock));
    hideResults();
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
    const QSqlRecord current = m_results->currentRecord();
    e.pinyin = text(current, "拼音码");
    e.wubi = text(current, "五笔码");
    e.ownCode = text(current, "自编码");

    const EntryResult r = StockInDocument::checkEntry(e, m_picked);
    if (!r.message.isEmpty()) {
        showRefusal(r);
        return;
    }
    if (r.added) {
        const int row = m_document.add(r.line, r.atCursor ? currentLineRow() : -1);
        showLines(row);
    }
    resetEntry();
}

bool StockInWindow::saveDocument(QString* number, QString* error)
{
    const StockInHeader header{m_edt[1]->text(), m_edt[2]->text(), m_edt[3]->text(), m_edt[4]->text(),
                               m_edt[19]->text()};
    return m_document.save(m_ctx.db, header, m_ctx.session.OperatorName, QDateTime::currentDateTime(), number, error);
}
