#pragma once

#include "db/StoreSide.h"

#include <QDate>
#include <QDialog>
#include <QList>

struct AppContext;
class Database;
class QTableWidget;

// How many batches in stock of one store have expired or expire soon.
struct StoreExpiry
{
    StoreSide side;
    QString store;
    qint64 expired = 0;       // 有效期 before today
    qint64 within30 = 0;      // 有效期 from today to today + 30
    qint64 withinWarning = 0; // 有效期 from today to today + the operator's warning days

    bool needsAttention() const { return expired > 0 || withinWarning > 0; }
    bool operator==(const StoreExpiry&) const = default;
};

namespace ExpiryAlert {

// Each operator's choices, kept in Sys.ini: whether he is shown the alert after logging in (yes unless he switched
// it off), and the day he last asked not to be shown it again that day.
bool enabled(const AppContext& ctx, const QString& operatorNo);
void setEnabled(const AppContext& ctx, const QString& operatorNo, bool enabled);
QDate quietDay(const AppContext& ctx, const QString& operatorNo);
void setQuietDay(const AppContext& ctx, const QString& operatorNo, QDate day);

// The stores of `side` holding batches (结存 above 0, a readable 有效期) that have expired or expire within 30 or
// within `warningDays` days, by store name. Stores with nothing to tell are left out.
bool storeCounts(Database& db, StoreSide side, QDate today, int warningDays, QList<StoreExpiry>* rows,
                 QString* error);

// What the alert after a login lists for the logged-in operator: the stores of the sides whose expiry view his
// rights open, when he has not switched the alert off or asked for quiet today, and only when some store needs
// attention. Empty otherwise. `warningDays` receives the operator's warning days.
QList<StoreExpiry> forLogin(AppContext& ctx, QDate today, int* warningDays, QString* error);

} // namespace ExpiryAlert

// The small window shown beside the main window after a login when batches have expired or expire within the
// operator's warning days: the counts per store, a button to open the expiry view of the chosen store's side,
// "今日不再提示" and 关闭. It does not block the main window.
class ExpiryAlertWindow : public QDialog
{
    Q_OBJECT
public:
    ExpiryAlertWindow(AppContext& ctx, const QList<StoreExpiry>& rows, int warningDays, QDate today,
                      QWidget* parent = nullptr);

signals:
    // The operator asked for the expiry view of this side.
    void viewRequested(StoreSide side);

private:
    void requestView();
    void quietToday();

    AppContext& m_ctx;
    QList<StoreExpiry> m_rows;
    QDate m_today;
    QTableWidget* m_table;
};
