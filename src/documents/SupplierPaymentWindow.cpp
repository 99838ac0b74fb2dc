/*
 * Builds the supplier payment ledger dialog and its payment query dialog on top of
 * SupplierPayments. The ledger switches between unpaid and paid rows with two radio buttons, and
 * each switch reloads the grid and the view totals through load(). In the unpaid view, selecting
 * rows replaces 应付金额 with the sum of their 小计. factorChanged() then derives 实付金额 from that label's
 * text and the factor, so the label is state shared by the two slots. The query dialog gets its
 * statements from SupplierPayments::query and shows the matching rows and their total.
 */
#include "documents/SupplierPaymentWindow.h"

#include "core/AppContext.h"
#include "ui/ChoiceList.h"
#include "ui/Messages.h"
#include "ui/PeriodSelector.h"
#include "ui/RecordModel.h"
#include "ui/RecordGrid.h"
#include "ui/WindowKeys.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The ledger grids show money with four decimals.
class MoneyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Formats only the cells of the 实进价, 小计 and 付款金额 columns, found by the field name in the
    // model's record; for example, 90 shows as 90.0000. Null cells, and models that are not a
    // RecordModel, keep the default text.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* model = qobject_cast<const RecordModel*>(index.model());
        const QVariant value = index.data();
        if (!model || value.isNull())
            return;
        static const QStringList money{QStringLiteral("实进价"), QStringLiteral("小计"), QStringLiteral("付款金额")};
        if (money.contains(model->record().fieldName(index.column())))
            option->text = SupplierPayments::money(value.toDouble());
    }
};

// The ledger columns both windows show (id hidden).
void setLedgerColumns(RecordGrid* grid)
{
    grid->setColumns({{"供货商", "供货商", 120},  {"名称", "名称", 220},     {"实进价", "实进价", 70},
                      {"单位", "单位", 45},       {"数量", "数量", 60},      {"小计", "小计", 80},
                      {"是否付款", "是否付款", 60}, {"付款系数", "付款系数", 60}, {"付款金额", "付款金额", 80},
                      {"付款时间", "付款时间", 130}, {"入库时间", "入库时间", 130}});
    // The grid owns the delegate as its parent, so both ledger grids format money the same way.
    grid->setItemDelegate(new MoneyDelegate(grid));
}

QPushButton* button(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, pressing Enter in the factor or supplier field does not press a
    // dialog button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Ends by checking 未付款 and loading the unpaid view, so the window opens on the unpaid rows with
// the factor preset to 1.
SupplierPaymentWindow::SupplierPaymentWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_unpaid(new QRadioButton(QStringLiteral("未付款"))),
      m_paid(new QRadioButton(QStringLiteral("已付款"))), m_grid(new RecordGrid), m_owed(new QLabel),
      m_factor(new QLineEdit), m_payable(new QLineEdit), m_pay(button("btn1", QStringLiteral("付款 F2")))
{
    setObjectName("TfrmGHSFKQK");
    setWindowTitle(QStringLiteral("供货商付款情况"));
    resize(1100, 600);
    m_unpaid->setObjectName("rb1");
    m_paid->setObjectName("rb2");
    m_grid->setObjectName("dbgrdh1");
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    setLedgerColumns(m_grid);
    m_owed->setObjectName("lblYF");
    m_factor->setObjectName("edt1");
    m_payable->setObjectName("edt2");
    m_payable->setReadOnly(true); // informative: the payment reads the factor, never this
    auto* back = button("btn2", QStringLiteral("返回 ESC"));
    auto* query = button("btn3", QStringLiteral("查询 F5"));

    // The group makes the two radio buttons exclusive: checking one unchecks the other, so the
    // slots can test m_unpaid alone.
    auto* states = new QButtonGroup(this);
    states->addButton(m_unpaid);
    states->addButton(m_paid);
    auto* top = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("提示：记录可多选，使用CTRL或SHIFT键配合鼠标左键进行多选操作。"));
    hint->setObjectName("lblHint");
    top->addWidget(hint, 1);
    top->addWidget(m_unpaid);
    top->addWidget(m_paid);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("应付金额：")));
    bottom->addWidget(m_owed);
    bottom->addSpacing(20);
    auto* factorLabel = new QLabel(QStringLiteral("付款系数："));
    factorLabel->setBuddy(m_factor);
    bottom->addWidget(factorLabel);
    bottom->addWidget(m_factor);
    auto* payableLabel = new QLabel(QStringLiteral("实付金额："));
    payableLabel->setBuddy(m_payable);
    bottom->addWidget(payableLabel);
    bottom->addWidget(m_payable);
    bottom->addStretch(1);
    for (QPushButton* b : {m_pay, back, query})
        bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    connect(m_unpaid, &QRadioButton::clicked, this, &SupplierPaymentWindow::showUnpaid);
    connect(m_paid, &QRadioButton::clicked, this, &SupplierPaymentWindow::showPaid);
    // Each change of selection recomputes the owed and payable amounts; load() blocks these
    // signals while it resets the selection.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SupplierPaymentWindow::selectionChanged);
    connect(m_factor, &QLineEdit::textChanged, this, &SupplierPaymentWindow::factorChanged);
    connect(m_pay, &QPushButton::clicked, this, &SupplierPaymentWindow::pay);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(query, &QPushButton::clicked, this, &SupplierPaymentWindow::openQuery);
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, m_pay, true);
    keys->bindButton(Qt::Key_Escape, back, true);
    keys->bindButton(Qt::Key_F5, query, true);

    m_unpaid->setChecked(true);
    showUnpaid();
}

// Reads the view's totals first, then the rows. If either read fails, it shows the error and
// returns false, and the callers then leave the labels as they were.
bool SupplierPaymentWindow::load(SupplierPayments::View view, SupplierPayments::ViewTotals* totals)
{
    QString error;
    if (!SupplierPayments::readTotals(m_ctx.db, view, totals, &error)
        || !m_grid->load(m_ctx.db, SupplierPayments::list(view), &error)) {
        showDatabaseError(this, error);
        return false;
    }
    // a fresh list has nothing selected: the operator picks the rows to pay
    const QSignalBlocker blocker(m_grid->selectionModel());
    // The blocker keeps selectionChanged() from replacing the view total just read with the zero
    // sum of an empty selection.
    m_grid->clearSelection();
    return true;
}

// Shows the total owed over all unpaid rows, enables payment and presets the factor to 1, so with
// nothing selected 实付金额 equals that total.
void SupplierPaymentWindow::showUnpaid()
{
    m_unpaid->setChecked(true);
    SupplierPayments::ViewTotals totals;
    if (!load(SupplierPayments::View::Unpaid, &totals))
        return;
    m_owed->setText(SupplierPayments::money(totals.owed));
    for (QWidget* w : {static_cast<QWidget*>(m_factor), static_cast<QWidget*>(m_payable), static_cast<QWidget*>(m_pay)})
        w->setEnabled(true);
    // With textChanged blocked, setting the text does not call factorChanged(); the explicit call
    // after it computes the payable amount once.
    const QSignalBlocker blocker(m_factor);
    m_factor->setText(QStringLiteral("1"));
    factorChanged();
}

// The paid view shows both totals read from the ledger and disables the factor, the payable field
// and the pay button, so no payment can start from it.
void SupplierPaymentWindow::showPaid()
{
    m_paid->setChecked(true);
    SupplierPayments::ViewTotals totals;
    if (!load(SupplierPayments::View::Paid, &totals))
        return;
    m_owed->setText(SupplierPayments::money(totals.owed));
    m_payable->setText(SupplierPayments::money(totals.paid));
    {
        const QSignalBlocker blocker(m_factor);
        m_factor->clear();
    }
    for (QWidget* w : {static_cast<QWidget*>(m_factor), static_cast<QWidget*>(m_payable), static_cast<QWidget*>(m_pay)})
        w->setEnabled(false);
}

// Only the unpaid view reacts. For example, selected rows with 小计 40 and 50 set 应付金额 to 90.0000,
// and factorChanged() then reads that text back.
void SupplierPaymentWindow::selectionChanged()
{
    if (!m_unpaid->isChecked())
        return;
    double sum = 0;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        sum += m_grid->recordAt(index.row()).value(QStringLiteral("小计")).toDouble();
    m_owed->setText(SupplierPayments::money(sum));
    factorChanged();
}

// Multiplies the factor by the number in the 应付金额 label, so it works on the four-decimal text
// rather than the raw sum. For example, 90.0000 × 0.9 gives 81.0000; a factor that readFactor()
// rejects shows 0.0000.
void SupplierPaymentWindow::factorChanged()
{
    if (!m_unpaid->isChecked())
        return;
    double factor = 0;
    const bool valid = SupplierPayments::readFactor(m_factor->text(), &factor);
    m_payable->setText(SupplierPayments::money(valid ? factor * m_owed->text().toDouble() : 0.0));
}

// Collects the ids of the selected rows from the grid's records and passes the current clock time
// as the single payment time.
void SupplierPaymentWindow::pay()
{
    QList<qint64> ids;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        ids << m_grid->recordAt(index.row()).value(QStringLiteral("id")).toLongLong();
    QString error;
    switch (SupplierPayments::pay(m_ctx.db, ids, m_factor->text(), QDateTime::currentDateTime(), &error)) {
    case SupplierPayments::PaymentOutcome::Paid:
    // An empty selection writes nothing. Both this case and a finished payment reload the unpaid
    // list, which also resets the factor to 1.
    case SupplierPayments::PaymentOutcome::NothingSelected:
        showUnpaid();
        break;
    case SupplierPayments::PaymentOutcome::BadFactor:
        showMessage(this, QStringLiteral("付款系数必须是不小于0的数字，请重新输入！"));
        m_factor->setFocus();
        m_factor->selectAll();
        break;
    // The whole payment was refused; reloading drops the rows already paid elsewhere so the
    // operator can choose again.
    case SupplierPayments::PaymentOutcome::AlreadyPaid:
        showMessage(this, QStringLiteral("所选记录中有已经付款的记录（可能已在别处付款），本次付款未执行，请重新选择！"));
        showUnpaid();
        break;
    case SupplierPayments::PaymentOutcome::Failed:
        showDatabaseError(this, error);
        break;
    }
}

void SupplierPaymentWindow::openQuery()
{
    // The query dialog runs modally on the stack and is destroyed when exec() returns.
    PaymentQueryWindow query(m_ctx, this);
    query.exec();
}

PaymentQueryWindow::PaymentQueryWindow(AppContext& ctx, QWidget* parent, QDate today)
    : QDialog(parent), m_ctx(ctx), m_period(new PeriodSelector(QStringLiteral("付款时间："))), m_supplier(new QComboBox),
      m_flag(new QComboBox), m_total(new QLabel), m_grid(new RecordGrid)
{
    setObjectName("TfrmGHSFKQKCX");
    setWindowTitle(QStringLiteral("付款查询"));
    resize(1100, 600);
    if (today.isValid())
        m_period->setToday(today);
    m_supplier->setObjectName("cbbGHS");
    m_supplier->setEditable(true); // a supplier can be typed, and cleared again for every supplier
    m_flag->setObjectName("cbbFlag");
    m_flag->addItems({QStringLiteral("是"), QStringLiteral("否")});
    // No flag is chosen at first, and runQuery() refuses to run until one is.
    m_flag->setCurrentIndex(-1);
    m_total->setObjectName("lblC");
    m_grid->setObjectName("dbgrdh1");
    setLedgerColumns(m_grid);
    // Fills the supplier list from jb_jhs in id order. Clearing the edit text afterwards leaves
    // the supplier blank, which SupplierPayments::query reads as every supplier.
    fillChoiceList(m_supplier, ctx.db, {QStringLiteral("Select jhs from jb_jhs order by id"), {}}, true, this);
    m_supplier->clearEditText();

    auto* run = button("btnGDYP", QStringLiteral("开始查询 F2"));
    auto* back = button("btnBack", QStringLiteral("返回 Esc"));
    auto* criteria = new QHBoxLayout;
    auto* supplierLabel = new QLabel(QStringLiteral("供  货  商："));
    supplierLabel->setBuddy(m_supplier);
    auto* flagLabel = new QLabel(QStringLiteral("是否付款："));
    flagLabel->setBuddy(m_flag);
    criteria->addWidget(supplierLabel);
    criteria->addWidget(m_supplier, 1);
    criteria->addWidget(flagLabel);
    criteria->addWidget(m_flag);
    criteria->addWidget(run);
    criteria->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_period);
    layout->addLayout(criteria);
    layout->addWidget(m_total);
    layout->addWidget(m_grid, 1);

    connect(run, &QPushButton::clicked, this, &PaymentQueryWindow::runQuery);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, run, true);
    keys->bindButton(Qt::Key_Escape, back, true);
}

// An index of -1 is passed as an empty flag, which query() answers with nothing, and the operator
// is told to choose. Otherwise the rows load first and the total line follows, for example
// 已付款：90.0000.
void PaymentQueryWindow::runQuery()
{
    const auto query = SupplierPayments::query(m_flag->currentIndex() < 0 ? QString() : m_flag->currentText(),
                                               m_supplier->currentText(), m_period->period());
    if (!query) {
        showMessage(this, QStringLiteral("请对是否付款进行选择！"));
        return;
    }
    QString error, total;
    if (!m_grid->load(m_ctx.db, query->list, &error) || !SupplierPayments::readTotalText(m_ctx.db, *query, &total, &error)) {
        showDatabaseError(this, error);
        return;
    }
    m_total->setText(total);
}
