/*
 * A dialog listing one side's batches whose 有效期 falls on or before the cutoff, with totals, quick
 * search, the warning-days setting, the login-alert switch and printing. `open` reads the
 * operator's warning days from the database, derives the cutoff from `today()` and loads the full
 * listing. Quick search narrows that listing using the stored cutoff. Saving the days calls `open`
 * again, so the field, the cutoff and the list follow the new value. `m_query` holds the statement
 * last applied, and printing hands it on.
 */
#include "views/ExpiryWindow.h"

#include "core/AppContext.h"
#include "printing/PrintTools.h"
#include "ui/Messages.h"
#include "views/ExpiryAlert.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

ExpiryWindow::ExpiryWindow(AppContext& ctx, StoreSide side, QWidget* parent, QDate today)
    : QDialog(parent), m_ctx(ctx), m_side(side), m_today(today), m_days(new QLineEdit),
      m_list(this, ListFrame::Search | ListFrame::Totals, ListFrame::ButtonKeys::WhenEnabled)
{
    setObjectName(side.pick("TfrmRKYXQ", "TfrmRFYXQ"));
    setWindowTitle(side.pick("药库-药品有效期查看", "药房-药品有效期查看"));
    resize(1000, 600);
    m_days->setObjectName("edtDay");
    // digits and the decimal point only; the value itself is checked on saving
    m_days->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_days));
    m_days->setMaximumWidth(80);
    const QString store = side.storeColumn();
    m_list.grid()->setColumns({{store, store, 69},       {"名称", "名称", 323},    {"结存", "结存", 82},
                               {"单位", "单位", 54},     {"零售价", "零售价", 56}, {"批号", "批号", 57},
                               {"生产期", "生产期", 60}, {"有效期", "有效期", 61}, {"类型", "类型", 64}});
    // Each row's colour comes from its 有效期 measured against `today()`, so a fixed day passed to
    // the constructor colours the rows consistently with the cutoff. A null colour keeps the
    // grid's default.
    m_list.grid()->setRowForeground([this](const QSqlRecord& row) -> QVariant {
        switch (ExpiryView::urgency(row.value(QStringLiteral("有效期")).toString(), this->today())) {
        case ExpiryView::Urgency::Expired:
            return ExpiryView::ExpiredColour;
        case ExpiryView::Urgency::Within30:
            return ExpiryView::SoonColour;
        case ExpiryView::Urgency::None:
            break;
        }
        return {};
    });

    auto* daysLabel = new QLabel(QStringLiteral("设定有效期提示的条件，提前几天报警："));
    daysLabel->setBuddy(m_days);
    // the operator's own choice, kept as soon as it is changed
    auto* alert = new QCheckBox(QStringLiteral("登录时提示过期和将到期药品"));
    alert->setObjectName("chkAlert");
    // The switch starts from the stored choice; each toggle is written at once and is not tied to
    // 保存设定.
    alert->setChecked(ExpiryAlert::enabled(ctx, ctx.session.OperatorNo));
    connect(alert, &QCheckBox::toggled, this,
            [this](bool on) { ExpiryAlert::setEnabled(m_ctx, m_ctx.session.OperatorNo, on); });
    // the buttons name their keys, so the keys work too
    m_list.addButton("btnSave", "保存设定", 0, this, &ExpiryWindow::saveSetting);
    m_list.addButton("btnPrint", "打印 F7", Qt::Key_F7, this, &ExpiryWindow::print);
    m_list.addButton("btnBack", "关闭返回 Esc", Qt::Key_Escape, this, &QDialog::reject);
    m_list.layOut({{daysLabel, m_days, new QLabel(QStringLiteral("天")), ListFrame::spacing(12), alert,
                    ListFrame::stretch(1), ListFrame::buttons()},
                   {m_list.search()},
                   {m_list.grid()},
                   {m_list.totals()}});
    connect(m_list.search(), &QuickSearchBar::searchChanged, this,
            [this] { quickSearch(m_list.search()->edit()->text()); });

    // The list is loaded while constructing. If reading the warning days fails, an error is shown
    // and nothing is listed.
    open();
}

void ExpiryWindow::open()
{
    QString error;
    int days = WarningDays::Default;
    if (!WarningDays::read(m_ctx.db, m_ctx.session.OperatorNo, &days, &error)) {
        showDatabaseError(this, error);
        return;
    }
    m_days->setText(QString::number(days));
    // The cutoff comes from the days read from the database, not from the edit field, so a typed
    // but unsaved value does not change the list.
    m_cutoff = ExpiryView::cutoff(today(), days);
    apply(ExpiryView::listing(m_side, m_cutoff));
}

void ExpiryWindow::apply(const StockQuery& query, TotalsLine::When when)
{
    m_query = query;
    // Totals are requested only when the list loaded.
    if (m_list.load(m_ctx.db, query.list))
        m_list.totals()->show(
            TotalsLine::sumOf(this, m_ctx.db, query.totals, &ExpiryView::readTotals, &ExpiryView::totalsText), when);
}

void ExpiryWindow::quickSearch(const QString& text)
{
    // The search keeps the cutoff of the last `open`. Totals wait until typing pauses, so each
    // keystroke does not run the sums query.
    if (const auto query = ExpiryView::quickSearch(m_side, m_cutoff, text))
        apply(*query, TotalsLine::When::Later);
}

void ExpiryWindow::saveSetting()
{
    // A blank field saves nothing and shows no message.
    if (m_days->text().trimmed().isEmpty())
        return;
    int days = 0;
    QString message;
    if (!WarningDays::parse(m_days->text(), &days, &message)) {
        showMessage(this, message);
        // Focus and selection let the operator type over the refused value.
        m_days->setFocus();
        m_days->selectAll();
        return;
    }
    QString error;
    switch (WarningDays::save(m_ctx.db, m_ctx.session.OperatorNo, days, &error)) {
    case WarningDays::SaveOutcome::Saved:
        showMessage(this, QStringLiteral("保存成功！"));
        // Reopening re-reads the saved days, recomputes the cutoff and lists everything again,
        // which drops any quick-search narrowing.
        open();
        break;
    case WarningDays::SaveOutcome::NoOperator:
        showMessage(this, QStringLiteral("保存失败：找不到当前操作员的记录，设定未保存！"));
        break;
    case WarningDays::SaveOutcome::Failed:
        showDatabaseError(this, error);
        break;
    }
}

void ExpiryWindow::print()
{
    // Prints exactly what is listed, including any quick-search condition, with its values.
    m_ctx.session.PrintSql = {m_query.list.sql.trimmed(), m_query.list.values};
    openPrintTools(m_ctx, this);
}
