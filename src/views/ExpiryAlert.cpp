/*
 * Decides at login whether to show the expiry alert, and shows it. Each operator's settings, an
 * enabled flag and a quiet day, live in Sys.ini under keys derived from the operator number.
 * storeCounts runs one grouped query per store side, counting stocked batches that have expired,
 * expire within 30 days, or expire within the operator's warning days. forLogin checks the
 * settings, reads the warning days, queries each side the operator is allowed to see, and returns
 * every row when any needs attention. ExpiryAlertWindow lists the rows, emits viewRequested for
 * the chosen side, and can mute the alert for the day.
 */
#include "views/ExpiryAlert.h"

#include "core/AppContext.h"
#include "core/CommandTable.h"
#include "core/Password.h"
#include "db/SysIni.h"
#include "views/ExpiryView.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ExpiryAlert {

namespace {

// An operator's key in the [ExpiryAlert] section of Sys.ini. The number is written in hexadecimal, so that no
// character of it ("=", ";", "[") can change the key's meaning.
QString key(const char* prefix, const QString& operatorNo)
{
    // Each byte becomes two hex digits: operator "12" gives the key "enabled_3132".
    return QStringLiteral("%1_%2").arg(QLatin1String(prefix), QString::fromLatin1(operatorNo.toUtf8().toHex()));
}

const QString Section = QStringLiteral("ExpiryAlert");

QString iniPath(const AppContext& ctx)
{
    return ctx.dataPath(QStringLiteral("Sys.ini"));
}

} // namespace

bool enabled(const AppContext& ctx, const QString& operatorNo)
{
    // With no key written, the alert is on.
    return SysIni(iniPath(ctx)).flag(Section, key("enabled", operatorNo), true);
}

void setEnabled(const AppContext& ctx, const QString& operatorNo, bool enabled)
{
    SysIni::write(iniPath(ctx), Section, key("enabled", operatorNo), enabled ? QStringLiteral("true") : QStringLiteral("false"));
}

QDate quietDay(const AppContext& ctx, const QString& operatorNo)
{
    // A missing or malformed value gives an invalid date, which never equals today.
    return QDate::fromString(SysIni(iniPath(ctx)).value(Section, key("quiet", operatorNo)), Qt::ISODate);
}

void setQuietDay(const AppContext& ctx, const QString& operatorNo, QDate day)
{
    SysIni::write(iniPath(ctx), Section, key("quiet", operatorNo), day.toString(Qt::ISODate));
}

bool storeCounts(Database& db, StoreSide side, QDate today, int warningDays, QList<StoreExpiry>* rows,
                 QString* error)
{
    // dates are compared as stored text; a time after the date keeps the batch on its day, and a date that is
    // not written as yyyy-mm-dd is not counted at all (the stock-out window treats it as never expiring)
    const QString day = today.toString(Qt::ISODate);
    // Upper bounds are exclusive: if today is day D, D+31 counts a batch expiring on D+30.
    const QString after30 = today.addDays(31).toString(Qt::ISODate);
    const QString afterWarning = today.addDays(warningDays + 1).toString(Qt::ISODate);
    const QString store = side.storeColumn();
    // Counts per store: before today; from today up to D+30; and from today to the end of the
    // warning days. The second and third windows overlap. The six values bind in this order.
    const Statement counts{
        QStringLiteral("select coalesce(trim(%1), ''), sum(case when 有效期 < ? then 1 else 0 end),"
                       " sum(case when 有效期 >= ? and 有效期 < ? then 1 else 0 end),"
                       " sum(case when 有效期 >= ? and 有效期 < ? then 1 else 0 end) from %2"
                       " where 结存 > 0 and 有效期 glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'"
                       " and 有效期 < ? group by 1 order by 1")
            .arg(store, side.table("kcsub")),
        {day, day, after30, day, afterWarning, std::max(after30, afterWarning)}};
    bool ok = false;
    const QList<QSqlRecord> found = db.records(counts, error, &ok);
    // On failure the caller's list is left untouched.
    if (!ok)
        return false;
    rows->clear();
    for (const QSqlRecord& r : found) {
        StoreExpiry row{side, r.value(0).toString(), r.value(1).toLongLong(), r.value(2).toLongLong(),
                        r.value(3).toLongLong()};
        // Only stores with at least one counted batch are listed.
        if (row.expired > 0 || row.within30 > 0 || row.withinWarning > 0)
            rows->append(row);
    }
    return true;
}

QList<StoreExpiry> forLogin(AppContext& ctx, QDate today, int* warningDays, QString* error)
{
    const QString& operatorNo = ctx.session.OperatorNo;
    // No alert without an operator, with the alert off, or after it was muted today.
    if (operatorNo.isEmpty() || !enabled(ctx, operatorNo) || quietDay(ctx, operatorNo) == today)
        return {};
    if (!WarningDays::read(ctx.db, operatorNo, warningDays, error))
        return {};
    QList<StoreExpiry> all;
    bool attention = false;
    // Each store side is paired with the command whose permission decides whether the operator
    // sees that side.
    for (const auto& [side, command] : {std::pair{StoreSide::warehouse(), "N062"}, std::pair{StoreSide::pharmacy(), "N063"}}) {
        const Command* view = findCommand(QString::fromLatin1(command));
        // An unknown command, or one the operator may not use, skips that side.
        if (!view || !permissionAllows(ctx.session.OperatorRights, view->permission))
            continue;
        QList<StoreExpiry> rows;
        // A failed query drops the whole alert, including rows already gathered from the other
        // side.
        if (!storeCounts(ctx.db, side, today, *warningDays, &rows, error))
            return {};
        for (const StoreExpiry& row : rows)
            attention = attention || row.needsAttention();
        all += rows;
    }
    // Every row is returned, even one not needing attention itself, once any row does; otherwise
    // nothing is shown.
    return attention ? all : QList<StoreExpiry>{};
}

} // namespace ExpiryAlert

ExpiryAlertWindow::ExpiryAlertWindow(AppContext& ctx, const QList<StoreExpiry>& rows, int warningDays, QDate today,
                                     QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_rows(rows), m_today(today), m_table(new QTableWidget(int(rows.size()), 4))
{
    setObjectName(QStringLiteral("TfrmYXQTX"));
    setWindowTitle(QStringLiteral("药品有效期提示"));
    // Closing deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    // Shown without taking focus from the window the operator is using.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);

    auto* info = new QLabel(QStringLiteral("以下库房有已过期或即将到期的药品（批次数）："));
    info->setObjectName(QStringLiteral("lblInfo"));
    m_table->setObjectName(QStringLiteral("grdStores"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("库房"), QStringLiteral("已过期"), QStringLiteral("30天内到期"),
                                        QStringLiteral("%1天内到期").arg(warningDays)});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 0; i < rows.size(); ++i) {
        const StoreExpiry& r = rows[i];
        const QStringList cells{r.side.pick(QStringLiteral("药库："), QStringLiteral("药房：")) + r.store,
                                QString::number(r.expired), QString::number(r.within30),
                                QString::number(r.withinWarning)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 1 && r.expired > 0)
                item->setForeground(ExpiryView::ExpiredColour);
            m_table->setItem(i, c, item);
        }
    }
    if (!rows.isEmpty())
        m_table->selectRow(0);

    auto* view = new QPushButton(QStringLiteral("查看有效期"));
    auto* quiet = new QPushButton(QStringLiteral("今日不再提示"));
    auto* close = new QPushButton(QStringLiteral("关闭 Esc"));
    view->setObjectName(QStringLiteral("btnView"));
    quiet->setObjectName(QStringLiteral("btnQuiet"));
    close->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {view, quiet, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    // Height grows 30 px per store: two rows give 460 by 180.
    resize(460, 120 + 30 * int(rows.size()));

    connect(view, &QPushButton::clicked, this, &ExpiryAlertWindow::requestView);
    // The cell's row and column are dropped; requestView reads the current row.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &ExpiryAlertWindow::requestView);
    connect(quiet, &QPushButton::clicked, this, &ExpiryAlertWindow::quietToday);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void ExpiryAlertWindow::requestView()
{
    const int row = m_table->currentRow();
    // Nothing is emitted when no row is current.
    if (row < 0 || row >= m_rows.size())
        return;
    emit viewRequested(m_rows[row].side);
}

void ExpiryAlertWindow::quietToday()
{
    // Stores today as the quiet day, so forLogin skips the alert for the rest of the day and shows
    // it again the next day.
    ExpiryAlert::setQuietDay(m_ctx, m_ctx.session.OperatorNo, m_today);
    close();
}
