/*
 * Tests the expiry alert at three levels: per-store counts of batches, which stores an operator's
 * view rights let through, and the non-modal alert window the main window raises after login. Each
 * store gets counts of expired batches, of batches within 30 days and of batches within the
 * operator's warning days. Counts are checked directly through ExpiryAlert::storeCounts for each
 * store side. The window test drives the login dialog and other modal windows through a
 * ModalDriver, whose queued handlers answer modal windows in the order they appear. The main
 * window's today is set explicitly, so the quiet-for-the-day setting can be checked across days.
 */
#include "core/CommandWindows.h"
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "views/ExpiryAlert.h"
#include "views/ExpiryView.h"

#include <QCheckBox>
#include <QTableWidget>
#include <QtTest>

using namespace Fixtures;

namespace {

const QDate Today(2026, 3, 10);

// Batches of one store around Today, a second store with one batch 45 days ahead.
void addBatches(Database& db, StoreSide side)
{
    const QString store = side.pick("中心药库", "门诊药房");
    const QString other = side.pick("第二药库", "静配药房"); // after the first store by name
    const QString drug = "甲药\\1g\\某厂";
    // Relative to Today the dated rows are two on the day before (one with a time), Today itself,
    // Today + 30 and Today + 31; the rest are a used-up batch, a date in an unreadable format and
    // no date, none of which may be counted.
    for (const auto& [expires, quantity] : QList<std::pair<QString, double>>{{"2026-03-09", 5},
                                                                             {"2026-03-09 08:00:00", 1},
                                                                             {"2026-03-10", 2},
                                                                             {"2026-04-09", 3},
                                                                             {"2026-04-10", 4},
                                                                             {"2025-01-01", 0},
                                                                             {"2025/01/01", 6},
                                                                             {"", 7}})
        addStock(db, side, drug, {{side.storeColumn(), store}, {"有效期", expires}, {"结存", quantity}});
    // This store's only batch lies 45 days after Today, so it is counted only once the warning
    // window reaches past 45 days.
    addStock(db, side, drug, {{side.storeColumn(), other}, {"有效期", "2026-04-24"}});
}

QStringList cells(QTableWidget* table)
{
    QStringList result;
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            result << table->item(r, c)->text();
    return result;
}

void logIn(ModalDriver& driver)
{
    // Queues a handler for the next modal window, the login dialog, logging in as operator 1000,
    // the row the tests give warning days.
    driver.then([](QWidget* w) {
        typeInto(control<QLineEdit>(w, "edtGH"), "1000");
        clickButton(w, "btnLogin");
    });
}

ExpiryAlertWindow* alertOf(MainWindow& main)
{
    return main.findChild<ExpiryAlertWindow*>("TfrmYXQTX");
}

} // namespace

class TstExpiryAlert : public QObject
{
    Q_OBJECT
private slots:
    void countsPerStore_data();
    void countsPerStore();
    void whoIsAlerted_data();
    void whoIsAlerted();
    void alertAfterLogin();
};

void TstExpiryAlert::countsPerStore_data()
{
    QTest::addColumn<int>("warningDays");
    QTest::addColumn<QList<QList<qint64>>>("expected"); // per store in name order: expired, within 30, within days
    // expired: before today, a time on the day before too; today is within every window; used-up batches,
    // unreadable and missing dates count nowhere
    QTest::newRow("no warning days") << 0 << QList<QList<qint64>>{{2, 2, 1}};
    QTest::newRow("thirty days") << 30 << QList<QList<qint64>>{{2, 2, 2}};
    QTest::newRow("sixty days reach the second store") << 60 << QList<QList<qint64>>{{2, 2, 3}, {0, 0, 1}};
}

void TstExpiryAlert::countsPerStore()
{
    QFETCH(int, warningDays);
    QFETCH(QList<QList<qint64>>, expected);
    // Each side gets a fresh program and database, so the two sides never share rows.
    for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
        TestProgram p;
        addBatches(p.db, side);
        // This expired batch would change the expected counts if the other side's table were read.
        addStock(p.db, side == StoreSide::warehouse() ? StoreSide::pharmacy() : StoreSide::warehouse(), "乙药",
                 {{"有效期", "2020-01-01"}}); // the other side's table is not read
        QList<StoreExpiry> rows;
        QString error;
        QVERIFY2(ExpiryAlert::storeCounts(p.db, side, Today, warningDays, &rows, &error), qPrintable(error));
        QList<QList<qint64>> counts;
        QStringList stores;
        for (const StoreExpiry& r : rows) {
            QCOMPARE(r.side, side);
            stores << r.store;
            counts << QList<qint64>{r.expired, r.within30, r.withinWarning};
        }
        QCOMPARE(counts, expected);
        // Rows come in store name order, so the first is the store holding the batches around
        // Today.
        QCOMPARE(stores.first(), side.pick("中心药库", "门诊药房"));
    }
}

void TstExpiryAlert::whoIsAlerted_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("warningDays");
    QTest::addColumn<QStringList>("stores");
    // Clearing the single character named by noPharmacyView or noWarehouseView removes that side
    // from the expected stores.
    const QString all(45, '1');
    QString noPharmacyView = all;
    noPharmacyView[27] = '0';
    QString noWarehouseView = all;
    noWarehouseView[13] = '0';
    // the warehouse holds an expired batch, the pharmacy only one 20 days ahead
    QTest::newRow("both views, 30 days") << all << 30 << QStringList{"中心药库", "门诊药房"};
    // The warehouse's expired batch raises the alert even with no warning days, and the pharmacy
    // is then listed too for its within-30 count. With only the pharmacy visible, nothing is
    // expired or inside 0 days, so no row comes back.
    QTest::newRow("both views, no days: the expired batch") << all << 0 << QStringList{"中心药库", "门诊药房"};
    QTest::newRow("pharmacy view only, no days: nothing expired")
        << noWarehouseView << 0 << QStringList{};
    QTest::newRow("pharmacy view only, 30 days") << noWarehouseView << 30 << QStringList{"门诊药房"};
    QTest::newRow("warehouse view only") << noPharmacyView << 30 << QStringList{"中心药库"};
    QTest::newRow("neither view") << QString(45, '0') << 30 << QStringList{};
}

void TstExpiryAlert::whoIsAlerted()
{
    QFETCH(QString, rights);
    QFETCH(int, warningDays);
    QFETCH(QStringList, stores);
    TestProgram p;
    p.logInAdministrator();
    // Rights are set after logging in so they replace the administrator's.
    p.session.OperatorRights = rights;
    QString error;
    QCOMPARE(WarningDays::save(p.db, "1000", warningDays, &error), WarningDays::SaveOutcome::Saved);
    addStock(p.db, StoreSide::warehouse(), "甲药", {{"有效期", "2026-03-01"}});
    addStock(p.db, StoreSide::pharmacy(), "甲药", {{"有效期", "2026-03-30"}});
    int days = -1;
    QStringList found;
    // forLogin returns the stores to show and fills days; an empty list means no alert.
    for (const StoreExpiry& r : ExpiryAlert::forLogin(p.ctx, Today, &days, &error))
        found << r.store;
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(found, stores);
}

void TstExpiryAlert::alertAfterLogin()
{
    TestProgram p;
    QVERIFY(p.db.exec({"INSERT INTO Public_UserInfo(User_Name) VALUES('仁和医院')", {}}));
    QVERIFY(p.db.exec({"update Public_User set dayworm = 30 where bh = '1000'", {}}));
    addStock(p.db, StoreSide::warehouse(), "甲药", {{"有效期", "2026-03-01"}});
    addStock(p.db, StoreSide::pharmacy(), "甲药", {{"有效期", "2026-03-30"}});
    addStock(p.db, StoreSide::pharmacy(), "甲药", {{"有效期", "2026-04-05"}});
    MainWindow main(p.ctx, allCommandWindows());
    // Expiry dates are judged against this day, and moving it later lets the test reach the next
    // day's login.
    main.setToday(Today);
    ModalDriver driver;
    logIn(driver);
    main.firstActivation();
    QVERIFY(driver.done());
    // The alert appears after the login dialog has closed, hence the polling.
    QTRY_VERIFY(alertOf(main) && alertOf(main)->isVisible());
    ExpiryAlertWindow* alert = alertOf(main);
    QVERIFY(!alert->isModal());
    QCOMPARE(alert->windowTitle(), QString("药品有效期提示"));
    auto* table = control<QTableWidget>(alert, "grdStores");
    // The fourth column's header carries the operator's 30 warning days.
    QCOMPARE(table->horizontalHeaderItem(3)->text(), QString("30天内到期"));
    // Warehouse: one expired batch and nothing ahead. Pharmacy: batches 20 and 26 days ahead, each
    // within both 30 days and the warning days.
    QCOMPARE(cells(table), (QStringList{"药库：中心药库", "1", "0", "0", "药房：门诊药房", "0", "2", "2"}));

    // the button opens the expiry view of the chosen row's store side, as its command does
    QStringList opened;
    driver.then([&](QWidget* w) {
        opened << w->objectName() << QString::number(p.session.PrintKind);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    table->selectRow(1);
    clickButton(alert, "btnView");
    QVERIFY(driver.done());
    // This object name and print kind are those of the pharmacy expiry window opened by its own
    // command in tst_ExpiryView.
    QCOMPARE(opened, (QStringList{"TfrmRFYXQ", "19"}));
    // The alert stays open behind the window it opened.
    QVERIFY(alert->isVisible());

    // quiet for the rest of the day: the next login today shows nothing, the next day's does
    clickButton(alert, "btnQuiet");
    QTRY_VERIFY(!alertOf(main) || !alertOf(main)->isVisible());
    logIn(driver);
    main.commandAction("N047")->trigger();
    QVERIFY(driver.done());
    // A short wait gives any alert raised after this login a chance to appear before its absence
    // is checked.
    QTest::qWait(20);
    QVERIFY(!alertOf(main) || !alertOf(main)->isVisible());
    main.setToday(Today.addDays(1));
    logIn(driver);
    main.commandAction("N047")->trigger();
    QTRY_VERIFY(alertOf(main) && alertOf(main)->isVisible());

    // switched off in the operator's expiry view: no alert after the next login, whatever the day
    driver.then([](QWidget* w) {
        auto* box = control<QCheckBox>(w, "chkAlert");
        QVERIFY(box->isChecked());
        box->click();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    main.commandAction("N062")->trigger();
    QVERIFY(driver.done());
    // The alert from the next day's login is still open; closing it lets the check below see
    // whether a new one appears.
    alertOf(main)->close();
    main.setToday(Today.addDays(2));
    logIn(driver);
    main.commandAction("N047")->trigger();
    QVERIFY(driver.done());
    QTest::qWait(20);
    QVERIFY(!alertOf(main) || !alertOf(main)->isVisible());
    // Any modal window that no queued handler answered is recorded in unexpected.
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
}

QTEST_MAIN(TstExpiryAlert)
#include "tst_ExpiryAlert.moc"
