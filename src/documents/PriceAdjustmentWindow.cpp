/*
 * A dialog for repricing one batch. Typing into the search box loads matching batches into a
 * results grid, and Enter or a double click copies the current batch into read-only fields.
 * Editing the new price updates the gain, and F2 saves through PriceAdjustment, then reloads the
 * log and totals and clears the form. The picked batch is held in m_picked between pick and save.
 * The search box is cleared whenever it gains focus, except when the window itself is reactivated.
 */
#include "documents/PriceAdjustmentWindow.h"

#include "core/AppContext.h"
#include "documents/NumberText.h"
#include "ui/Messages.h"
#include "ui/RecordGrid.h"
#include "ui/WindowKeys.h"

#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

PriceAdjustmentWindow::PriceAdjustmentWindow(AppContext& ctx, StoreSide side, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_side(side), m_adjustment(ctx.db, side), m_search(new QLineEdit)
    , m_store(new QLineEdit), m_name(new QLineEdit), m_stock(new QLineEdit("0.00")), m_unit(new QLineEdit)
    , m_oldPrice(new QLineEdit("0.0000")), m_newPrice(new QLineEdit("0.0000")), m_profit(new QLineEdit("0.0000"))
    , m_save(new QPushButton("保存调价 F2")), m_back(new QPushButton("关闭返回 Esc")), m_log(new RecordGrid)
    , m_totals(new QLabel), m_results(new RecordGrid)
{
    setObjectName(side.pick("TfrmYKTJ", "TfrmYFTJ"));
    setWindowTitle(side.pick("药库----药品调价", "药房----药品调价"));
    m_search->setObjectName("edtSearch");
    m_store->setObjectName("edtYK");
    m_name->setObjectName("edtMC");
    m_stock->setObjectName("edtJC");
    m_unit->setObjectName("edtDW");
    m_oldPrice->setObjectName("edtTQLSJ");
    m_newPrice->setObjectName("edtTHLSJ");
    m_profit->setObjectName("edtYKM");
    m_save->setObjectName("btnSave");
    m_back->setObjectName("btnBack");
    m_log->setObjectName("dbgrd1");
    m_totals->setObjectName("lblCountAll");
    m_results->setObjectName("dbgrdShow");
    for (QLineEdit* box : {m_store, m_name, m_stock, m_unit, m_oldPrice, m_profit})
        box->setReadOnly(true);
    for (QLineEdit* box : {m_oldPrice, m_newPrice, m_profit})
        box->setAlignment(Qt::AlignRight);
    // Only digits and dots can be typed, so no minus sign. Text such as "1.2.3" still gets through
    // and is then rejected by save as BadPrice.
    m_newPrice->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), m_newPrice));
    for (QPushButton* button : {m_save, m_back})
        button->setAutoDefault(false);
    m_totals->setAlignment(Qt::AlignCenter);

    const QString store = side.storeColumn();
    m_log->setColumns({{store, store, 90},
                       {"名称", "名称", 220},
                       {"结存", "结存", 70},
                       {"单位", "单位", 50},
                       {"调前零售价", "调前零售价", 80},
                       {"调后零售价", "调后零售价", 80},
                       {"盈亏", "盈亏", 80},
                       {"时间", "时间", 140},
                       {"操作员", "操作员", 70}});
    m_results->setColumns({{"名称", "药品名称", 220},
                           {"结存", "结存", 70},
                           {"零售价", "零售价", 70},
                           {"批号", "批号", 80},
                           {"生产期", "生产期", 80},
                           {"有效期", "有效期", 80},
                           {"拼音码", "拼音码", 70},
                           {"五笔码", "五笔码", 70},
                           {"自编码", "自编码", 60},
                           {"单位", "单位", 50},
                           {store, store, 90}});
    m_results->hide();

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel("请输入快捷码查找："));
    searchRow->addWidget(m_search, 1);

    auto* fields = new QGridLayout;
    const QList<QPair<QString, QLineEdit*>> labelled{{store, m_store},
                                                     {"名称", m_name},
                                                     {"结存", m_stock},
                                                     {"单位", m_unit},
                                                     {"调前零售价", m_oldPrice},
                                                     {"调后零售价", m_newPrice},
                                                     {"盈              亏", m_profit}};
    for (int i = 0; i < labelled.size(); ++i) {
        auto* label = new QLabel(labelled[i].first);
        label->setBuddy(labelled[i].second);
        // Four fields per row: i = 5 (调后零售价) goes to row 1, label in column 2 and box in column 3.
        fields->addWidget(label, i / 4, (i % 4) * 2);
        fields->addWidget(labelled[i].second, i / 4, (i % 4) * 2 + 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_back);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_results, 2);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(m_log, 3);
    layout->addWidget(m_totals);
    resize(900, 620);

    connect(m_search, &QLineEdit::textChanged, this, &PriceAdjustmentWindow::searchChanged);
    connect(m_newPrice, &QLineEdit::textChanged, this, &PriceAdjustmentWindow::newPriceChanged);
    // The clicked row is selected first because pickCurrentResult reads the current record.
    connect(m_results, &RecordGrid::rowDoubleClicked, this, [this](int row) {
        m_results->selectRow(row);
        pickCurrentResult();
    });
    connect(m_save, &QPushButton::clicked, this, &PriceAdjustmentWindow::save);
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, m_save, false);
    keys->bindButton(Qt::Key_Escape, m_back, false);
    m_search->installEventFilter(this);
    m_results->installEventFilter(this);

    // Shows the existing log and totals as the window opens.
    refreshLog();
    m_search->setFocus();
}

bool PriceAdjustmentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
        // entering the search box starts a new search (not the window getting active again after a message)
        m_search->blockSignals(true);
        // Signals are blocked so the clear does not run searchChanged.
        m_search->clear();
        m_search->blockSignals(false);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // While the results are hidden, Enter in the search box is left to the base handling.
            if (watched == m_search && m_results->isVisible()) {
                m_results->setFocus();
                return true;
            }
            if (watched == m_results) {
                pickCurrentResult();
                return true;
            }
        }
    }
    // Events not consumed above go on to QDialog.
    return QDialog::eventFilter(watched, event);
}

void PriceAdjustmentWindow::refreshLog()
{
    QString error;
    bool ok = true;
    m_totals->setText(m_adjustment.totalsLine(&error, &ok));
    // The log is loaded only when the totals query worked. Its rows come by ascending id, so
    // moving to the last row shows the newest change.
    if (ok && m_log->load(m_ctx.db, m_adjustment.logStatement(), &error)) {
        m_log->moveLast();
        return;
    }
    // The error, from either the totals or the log load, is shown from a zero-delay timer so that
    // it does not appear in the middle of construction.
    QTimer::singleShot(0, this, [this, error] { showDatabaseError(this, error); });
}

void PriceAdjustmentWindow::searchChanged()
{
    const Statement statement = m_adjustment.search(m_search->text());
    // Blank or double-byte text leaves the results grid as it was.
    if (statement.isEmpty())
        return;
    QString error;
    if (!m_results->load(m_ctx.db, statement, &error)) {
        m_results->hide();
        showDatabaseError(this, error);
        return;
    }
    // The grid is shown only when the search found rows.
    m_results->setVisible(m_results->rowCount() > 0);
}

void PriceAdjustmentWindow::pickCurrentResult()
{
    const QSqlRecord row = m_results->currentRecord();
    if (row.isEmpty())
        return;
    // fromRow's rounding makes the fields show 20.00 and 12.5000 for a stock of 20 and a price of
    // 12.5.
    m_picked = RepricedBatch::fromRow(row, m_side);
    m_store->setText(m_picked.store);
    m_name->setText(m_picked.stockName);
    m_stock->setText(NumberText::quantity(m_picked.stock));
    m_unit->setText(m_picked.unit);
    m_oldPrice->setText(NumberText::price(m_picked.oldPrice));
    m_results->hide();
    // Selecting the whole text lets typing replace the 0.0000 or the previous entry.
    m_newPrice->setFocus();
    m_newPrice->selectAll();
}

void PriceAdjustmentWindow::newPriceChanged()
{
    // Empty or unreadable text leaves the previous gain shown. New 13 with old 12.5000 and stock
    // 20.00 shows 10.0000.
    if (m_newPrice->text().trimmed().isEmpty())
        return;
    if (const std::optional<double> profit = PriceAdjustment::profit(m_newPrice->text(), m_picked))
        m_profit->setText(NumberText::price(*profit));
}

void PriceAdjustmentWindow::save()
{
    QString error;
    const PriceAdjustment::Outcome outcome = m_adjustment.save(m_picked, m_newPrice->text(),
                                                               m_ctx.session.OperatorName,
                                                               QDateTime::currentDateTime(), &error);
    // On a validation outcome the form keeps its entries so they can be corrected; NoBatch sends
    // focus back to the search box.
    switch (outcome) {
    case PriceAdjustment::Outcome::Saved:
        refreshLog();
        reset();
        return;
    case PriceAdjustment::Outcome::Failed:
        showDatabaseError(this, error);
        return;
    case PriceAdjustment::Outcome::NoBatch:
        showMessage(this, PriceAdjustment::message(outcome));
        m_search->setFocus();
        return;
    case PriceAdjustment::Outcome::NoPrice:
    case PriceAdjustment::Outcome::BadPrice:
    case PriceAdjustment::Outcome::BatchGone:
        showMessage(this, PriceAdjustment::message(outcome));
        m_newPrice->setFocus();
        m_newPrice->selectAll();
        return;
    }
}

void PriceAdjustmentWindow::reset()
{
    // Clearing m_picked makes a second F2 without a new pick return NoBatch, since its store is
    // empty.
    m_picked = {};
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    m_results->hide();
    m_store->clear();
    m_name->clear();
    m_unit->clear();
    // These are the same start texts the constructor set.
    m_stock->setText("0.00");
    m_oldPrice->setText("0.0000");
    m_newPrice->setText("0.0000");
    m_profit->setText("0.0000");
    m_search->setFocus();
}
