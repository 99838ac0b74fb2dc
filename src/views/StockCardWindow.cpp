/*
 * A dialog showing the stock card of a drug in a chosen store over a chosen period. The drug comes
 * from the picker or from a preset name. `choose` records its name and unit and shows the card,
 * and changing the store re-shows it once a drug is chosen. `showCard` checks the choices, builds
 * the rows statement, reads the totals and loads the grid. `print` passes that statement and the
 * side's print kind to the print toolbar. An empty `m_rows` means no card is shown.
 */
#include "views/StockCardWindow.h"

#include "core/AppContext.h"
#include "documents/DrugPicker.h"
#include "documents/StockIn.h"
#include "documents/StockRule.h"
#include "printing/PrintTools.h"
#include "ui/ChoiceList.h"
#include "ui/Messages.h"
#include "ui/PeriodSelector.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

StockCardWindow::StockCardWindow(AppContext& ctx, StoreSide side, QWidget* parent, const QString& store,
                                 const QString& stockName)
    : QDialog(parent), m_ctx(ctx), m_side(side), m_store(new QComboBox), m_search(new QLineEdit),
      m_drug(new QLabel), m_drugs(new RecordGrid), m_period(new PeriodSelector(QStringLiteral("统计时间："))),
      m_list(this, ListFrame::Totals, ListFrame::ButtonKeys::WhenEnabled)
{
    setObjectName(side.pick("TfrmYKTZ", "TfrmYFTZ"));
    setWindowTitle(side.pick("药库-药品台账", "药房-药品台账"));
    resize(1100, 640);

    m_store->setObjectName("cbbStore");
    // The store list holds the names of this side's stores from jb_ykf, in id order.
    fillChoiceList(m_store, ctx.db, {QStringLiteral("select mc from jb_ykf where %1 order by id").arg(side.storeFilter()), {}},
                   true, this);
    // A preset store missing from the list is appended so it can still be selected.
    if (!store.isEmpty() && m_store->findText(store) < 0)
        m_store->addItem(store);
    // With no preset store, the first store is chosen.
    m_store->setCurrentIndex(store.isEmpty() ? 0 : m_store->findText(store));
    auto* drugs = new DrugPicker(this, ctx.db, m_search, m_drugs);
    m_drug->setObjectName("lblDrug");
    m_period->setObjectName("periodSelector");
    // The period starts as this year.
    m_period->applyPreset(PeriodPreset::ThisYear);
    m_list.grid()->setColumns({{"时间", "时间", 140},    {"单据号", "单据号", 110},     {"摘要", "摘要", 60},
                               {"往来单位", "往来单位", 120}, {"批号", "批号", 80},      {"有效期", "有效期", 80},
                               {"入库数量", "入库数量", 70}, {"出库数量", "出库数量", 70}, {"结存", "结存", 70},
                               {"零售价", "零售价", 60},     {"说明", "说明", 220}});

    m_list.addButton("btnQuery", "查询 F2", Qt::Key_F2, this, &StockCardWindow::showCard);
    m_list.addButton("btnPrint", "打印 F5", Qt::Key_F5, this, &StockCardWindow::print);
    m_list.addButton("btnBack", "关闭返回 Esc", Qt::Key_Escape, this, &QDialog::reject);
    ListFrame::Row choice;
    // Each caption becomes the buddy label of its widget.
    for (auto [caption, widget] : {std::pair{"库房：", static_cast<QWidget*>(m_store)},
                                   std::pair{"药品快捷码：", static_cast<QWidget*>(m_search)}}) {
        auto* label = new QLabel(QString::fromUtf8(caption));
        label->setBuddy(widget);
        choice << label << widget;
    }
    choice << ListFrame::Item(m_drug, 1);
    m_list.layOut({choice,
                   {m_drugs},
                   {m_period, ListFrame::stretch(1), ListFrame::buttons()},
                   {m_list.grid()},
                   {m_list.totals()}});

    // Picking a drug takes its stock name and trimmed unit and shows the card at once.
    connect(drugs, &DrugPicker::picked, this, [this](const QSqlRecord& drug) {
        choose(StockRule::stockNameOf(drug), drug.value(QStringLiteral("单位")).toString().trimmed());
    });
    // Before a drug is chosen, a store change does nothing, so no "choose a drug" message appears.
    connect(m_store, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_stockName.isEmpty())
            showCard();
    });

    // A preset drug's unit is read from the catalogue. On a read error the error is shown, but the
    // card is still shown, with whatever unit the returned record gives.
    if (!stockName.isEmpty()) {
        QString error;
        bool ok = false;
        const QSqlRecord drug = StockRule::catalogueRow(ctx.db, stockName, &error, &ok);
        if (!ok)
            showDatabaseError(this, error);
        choose(stockName, drug.value(QStringLiteral("单位")).toString().trimmed());
    }
}

void StockCardWindow::choose(const QString& name, const QString& unit)
{
    m_stockName = name;
    m_unit = unit;
    m_drug->setText(QStringLiteral("药品：%1").arg(name));
    showCard();
}

void StockCardWindow::showCard()
{
    if (m_stockName.isEmpty()) {
        showMessage(this, QStringLiteral("请先输入快捷码选择药品！"));
        m_search->setFocus();
        return;
    }
    const QString store = m_store->currentText().trimmed();
    if (store.isEmpty()) {
        showMessage(this, QStringLiteral("请选择库房！"));
        m_store->setFocus();
        return;
    }
    const Period period = m_period->period();
    // An inverted period is refused before any query runs.
    if (period.start > period.end) {
        showMessage(this, QStringLiteral("开始时间不能晚于结束时间，请重新选择！"));
        return;
    }
    m_rows = StockCard::rows(m_side, store, m_stockName, period);
    StockCardTotals totals;
    QString error;
    // Totals are read first; if that fails, the grid is not loaded. `error` holds the message from
    // whichever step failed.
    if (!StockCard::readTotals(m_ctx.db, m_side, store, m_stockName, period, &totals, &error) ||
        !m_list.grid()->load(m_ctx.db, m_rows, &error)) {
        // Cleared so `print` refuses a card that did not load.
        m_rows = {};
        showDatabaseError(this, error);
        return;
    }
    m_list.totals()->setText(StockCard::totalsText(totals, m_unit));
}

void StockCardWindow::print()
{
    // An empty statement means no card loaded, either because no drug was chosen or because the
    // last load failed.
    if (m_rows.isEmpty()) {
        showMessage(this, QStringLiteral("请先输入快捷码选择药品！"));
        m_search->setFocus();
        return;
    }
    // Each side prints with its own template kind.
    m_ctx.session.PrintKind = m_side.isWarehouse() ? StockCard::WarehousePrintKind : StockCard::PharmacyPrintKind;
    m_ctx.session.PrintSql = m_rows;
    openPrintTools(m_ctx, this);
}
