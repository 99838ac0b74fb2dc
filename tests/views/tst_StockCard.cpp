/*
 * Tests the stock card, a running balance of one drug in one store over a period, on both the
 * warehouse and the pharmacy side. The expected figures come from a fixed history of documents,
 * one price adjustment and current stock. The balance at the period's start is worked back from
 * the stock held now, then each movement in the period is applied in time order. The window tests
 * reach the card two ways, through the reports menu and through a stock row's action. ModalDriver
 * answers each modal window in the order it opens.
 */
#include "core/CommandWindows.h"
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "printing/ReportData.h"
#include "support/Fixtures.h"
#include "support/Grids.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/PeriodSelector.h"
#include "ui/RecordGrid.h"
#include "views/StockCard.h"
#include "views/StockCardWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTimeEdit>
#include <QtTest>

using namespace Fixtures;

// Period and StoreSide need metatype declarations to serve as QTest data columns.
Q_DECLARE_METATYPE(Period)
Q_DECLARE_METATYPE(StoreSide)

namespace {

const QString Drug = "阿莫西林胶囊\\0.25g*24\\华北制药";
const Period MidHistory{QDateTime(QDate(2026, 1, 15), QTime(0, 0)), QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59))};

// A document of one line: header table `<side>rk` or `<side>ck`, with the party in 供货单位 or 领货单位.
void addDocument(Database& db, StoreSide side, const QString& kind, const QString& number, const QString& time,
                 const QString& party, const QString& store, const QString& batch, double quantity,
                 const QString& name = Drug)
{
    // Only kind "rk" is written as incoming; every other kind is outgoing, with the party in the
    // receiving unit column.
    const bool in = kind == "rk";
    // Header and line share the document number, which joins each line to its header.
    insertRow(db, side.table(kind), {{"单据号", number}, {in ? "供货单位" : "领货单位", party},
                                     {side.storeColumn(), store}, {"时间", time}, {"操作员", "管理员"}});
    insertRow(db, side.table(kind + "yp"), {{"单据号", number}, {"名称", name}, {"数量", quantity}, {"批号", batch},
                                            {"有效期", "2098-01-01"}, {"零售价", 0.8}});
}

// The warehouse history of the drug in 中心药库 and the pharmacy's of 门诊药房, with the stock they leave.
void addHistory(Database& db)
{
    const StoreSide yk = StoreSide::warehouse();
    const StoreSide yf = StoreSide::pharmacy();
    addDocument(db, yk, "rk", "RK1", "2026-01-05 09:00:00", "国药控股", "中心药库", "B1", 100);
    addDocument(db, yk, "ck", "CK1", "2026-01-20 10:00:00", "门诊药房", "中心药库", "B1", 30);
    addDocument(db, yk, "rk", "RK2", "2026-02-01 08:00:00", "九州通", "中心药库", "B2", 50);
    // A price adjustment recorded with the balance it applied to; the card shows it as its own row
    // without changing the balance.
    insertRow(db, "yk_tj", {{"药库", "中心药库"}, {"名称", Drug}, {"结存", 120}, {"调前零售价", 0.8},
                            {"调后零售价", 1.0}, {"时间", "2026-02-10 11:00:00"}});
    addDocument(db, yk, "ck", "CK2", "2026-02-15 14:00:00", "报损专用", "中心药库", "B1", 5);
    addDocument(db, yk, "ck", "CK3", "2026-02-20 09:30:00", "内科", "中心药库", "B2", 12.5);
    addDocument(db, yk, "rk", "RK3", "2026-03-05 08:00:00", "九州通", "中心药库", "B2", 20); // after the period
    // neither another store, another drug nor another pharmacy's transfer counts
    addDocument(db, yk, "rk", "RK9", "2026-02-02 08:00:00", "九州通", "第二药库", "B1", 70);
    addDocument(db, yk, "ck", "CK8", "2026-02-03 08:00:00", "门诊药房", "中心药库", "X1", 9, "阿莫西林颗粒");
    addDocument(db, yk, "ck", "CK9", "2026-02-04 08:00:00", "住院药房", "第二药库", "B1", 6);
    // Current stock of the drug in 中心药库 is 65 + 57.5 = 122.5; the 64 held in the second store must
    // not count.
    addStock(db, yk, Drug, {{"批号", "B1"}, {"结存", 65}});
    addStock(db, yk, Drug, {{"批号", "B2"}, {"结存", 57.5}});
    addStock(db, yk, Drug, {{"批号", "B1"}, {"结存", 64}, {"药库", "第二药库"}});

    // For 门诊药房 the warehouse's CK1 is a transfer in of 30, so stock ends at 30 − 8 + 10 = 32, held
    // as 22 and 10.
    addDocument(db, yf, "ck", "YC1", "2026-02-03 10:00:00", "内科", "门诊药房", "B1", 8);
    addDocument(db, yf, "rk", "YR1", "2026-02-05 10:00:00", "国药控股", "门诊药房", "B3", 10);
    addStock(db, yf, Drug, {{"批号", "B1"}, {"结存", 22}});
    addStock(db, yf, Drug, {{"批号", "B3"}, {"结存", 10}});
}

// A logged-in program with the catalogue row of the drug and its history.
struct CardProgram
{
    CardProgram()
    {
        // The window tests need a logged-in session and the drug's catalogue row; runningBalance
        // works without either.
        p.logInAdministrator();
        addDrug(p.db);
        addHistory(p.db);
    }
    TestProgram p;
};

QStringList column(Database& db, const Statement& rows, const char* field)
{
    // Values come in statement order, so each comparison also checks the card's row order.
    QStringList values;
    for (const QSqlRecord& r : db.records(rows))
        values << r.value(field).toString();
    return values;
}

void setPeriod(PeriodSelector* selector, const Period& period)
{
    // The four controls hold start date, start time, end date and end time, in that order.
    control<QDateEdit>(selector, "dtp1")->setDate(period.start.date());
    control<QTimeEdit>(selector, "dtp2")->setTime(period.start.time());
    control<QDateEdit>(selector, "dtp3")->setDate(period.end.date());
    control<QTimeEdit>(selector, "dtp4")->setTime(period.end.time());
}

} // namespace

class TstStockCard : public QObject
{
    Q_OBJECT
private slots:
    void runningBalance_data();
    void runningBalance();
    void windowThroughTheReportsMenu();
    void openedFromAStockRow();
};

void TstStockCard::runningBalance_data()
{
    QTest::addColumn<StoreSide>("side");
    QTest::addColumn<QString>("store");
    QTest::addColumn<Period>("period");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QStringList>("parties");
    QTest::addColumn<QStringList>("balances");
    QTest::addColumn<QString>("totals");
    // the period starts after RK1 and ends before RK3: 122.5 held now − (−30 + 50 − 5 − 12.5 + 20) = 100 at its start
    QTest::newRow("warehouse, mid-history")
        << StoreSide::warehouse() << "中心药库" << MidHistory
        << QStringList{"期初结存", "调出", "入库", "调价", "报损", "出库"}
        << QStringList{"", "门诊药房", "九州通", "", "报损专用", "内科"}
        << QStringList{"100", "70", "120", "120", "115", "102.5"} << "期初结存[100] 入库[50] 出库[47.5] 期末结存[102.5] 粒";
    // The start equals RK2's time, so RK2 falls inside the period. The opening 70 is 100 − 30, and
    // the closing balance equals the 122.5 held now.
    QTest::newRow("warehouse, to today ends at the stock held")
        << StoreSide::warehouse() << "中心药库"
        << Period{QDateTime(QDate(2026, 2, 1), QTime(8, 0)), QDateTime(QDate(2099, 1, 1), QTime(0, 0))}
        << QStringList{"期初结存", "入库", "调价", "报损", "出库", "入库"}
        << QStringList{"", "九州通", "", "报损专用", "内科", "九州通"}
        << QStringList{"70", "120", "120", "115", "102.5", "122.5"} << "期初结存[70] 入库[70] 出库[17.5] 期末结存[122.5] 粒";
    // All history lies after this period, so only the opening row comes back, at 0.
    QTest::newRow("warehouse, before any movement")
        << StoreSide::warehouse() << "中心药库"
        << Period{QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))}
        << QStringList{"期初结存"} << QStringList{""} << QStringList{"0"}
        << "期初结存[0] 入库[0] 出库[0] 期末结存[0] 粒";
    // stock a warehouse moved in has no pharmacy document: the warehouse's stock-out line is its record
    QTest::newRow("pharmacy, with a transfer in")
        << StoreSide::pharmacy() << "门诊药房" << MidHistory
        << QStringList{"期初结存", "调入", "出库", "入库"} << QStringList{"", "中心药库", "内科", "国药控股"}
        << QStringList{"0", "30", "22", "32"} << "期初结存[0] 入库[40] 出库[8] 期末结存[32] 粒";
}

void TstStockCard::runningBalance()
{
    QFETCH(StoreSide, side);
    QFETCH(QString, store);
    QFETCH(Period, period);
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, parties);
    QFETCH(QStringList, balances);
    QFETCH(QString, totals);
    TestProgram p;
    addHistory(p.db);
    const Statement rows = StockCard::rows(side, store, Drug, period);
    QCOMPARE(column(p.db, rows, "摘要"), kinds);
    QCOMPARE(column(p.db, rows, "往来单位"), parties);
    QStringList shown;
    for (const QString& balance : column(p.db, rows, "结存"))
        shown << ReportDataset::displayText(balance.toDouble());
    QCOMPARE(shown, balances);
    StockCardTotals sums;
    QString error;
    QVERIFY2(StockCard::readTotals(p.db, side, store, Drug, period, &sums, &error), qPrintable(error));
    // The totals line sums incoming and outgoing quantities separately and appends the unit. In
    // the mid-history case that is 50 in and 30 + 5 + 12.5 = 47.5 out.
    QCOMPARE(StockCard::totalsText(sums, "粒"), totals);
}

void TstStockCard::windowThroughTheReportsMenu()
{
    CardProgram program;
    TestProgram& p = program.p;
    MainWindow main(p.ctx, allCommandWindows());
    ModalDriver driver;
    QStringList seen;
    driver.then([&](QWidget* w) {
        seen << w->objectName() << w->windowTitle() << QString::number(p.session.PrintKind);
        auto* card = static_cast<StockCardWindow*>(w);
        auto* grid = control<RecordGrid>(w, "dbgrdShow");
        // Pressing F2 before a drug is chosen raises the message that driver.answer() below
        // dismisses.
        QTest::keyClick(w, Qt::Key_F2); // the card needs a drug first
        setPeriod(card->periodSelector(), MidHistory);
        control<QComboBox>(w, "cbbStore")->setCurrentText("中心药库");
        auto* search = control<QLineEdit>(w, "edtSearch");
        // Typing the shortcut code opens the drug list; Return in the search box and then in the
        // list picks the drug.
        typeText(search, "amxl");
        QVERIFY(control<RecordGrid>(w, "dbgrdDrug")->isVisible());
        QTest::keyClick(search, Qt::Key_Return);
        QTest::keyClick(control<RecordGrid>(w, "dbgrdDrug"), Qt::Key_Return);
        seen << control<QLabel>(w, "lblDrug")->text() << Grids::values(grid, "结存").join(',')
             << control<QLabel>(w, "lblCount")->text();
        // the print toolbar gets the card as listed, under the card's own kind
        QTest::keyClick(w, Qt::Key_F5);
        // The print statement lists the same rows; the opening and adjustment rows carry no
        // document number, hence the empty entries.
        seen << QString::number(p.session.PrintKind) << column(p.db, p.session.PrintSql, "单据号").join(',');
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // Handlers run in the order modal windows appear: the card, the message raised inside it, then
    // the print toolbar from F5.
    driver.answer();
    driver.then([](QWidget* toolbar) { static_cast<QDialog*>(toolbar)->reject(); });
    main.commandAction("N065")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QCOMPARE(driver.texts, QStringList{"请先输入快捷码选择药品！"});
    // The print kind is 28 both before and after F5, so printing keeps the card's own kind.
    QCOMPARE(seen, (QStringList{"TfrmYKTZ", "药库-药品台账", "28",
                                "药品：" + Drug, "100,70,120,120,115,102.5",
                                "期初结存[100] 入库[50] 出库[47.5] 期末结存[102.5] 粒", "28", ",CK1,RK2,,CK2,CK3"}));
}

void TstStockCard::openedFromAStockRow()
{
    CardProgram program;
    TestProgram& p = program.p;
    MainWindow main(p.ctx, allCommandWindows());
    ModalDriver driver;
    QStringList seen;
    // Triggering the stock-card action on the pharmacy's row of 22 opens the card modally. The
    // next queued handler answers the card, and only then does Escape close this list.
    driver.then([&](QWidget* status) {
        auto* grid = control<RecordGrid>(status, "dbgrdShow");
        QVERIFY(Grids::selectRow(grid, "结存", "22"));
        auto* action = status->findChild<QAction*>("actStockCard");
        QVERIFY(action);
        action->trigger();
        QTest::keyClick(status, Qt::Key_Escape);
    });
    driver.then([&](QWidget* card) {
        // The card opens with the row's store and drug already chosen, so only the period is set
        // before F2 queries.
        seen << card->objectName() << control<QComboBox>(card, "cbbStore")->currentText()
             << control<QLabel>(card, "lblDrug")->text();
        setPeriod(static_cast<StockCardWindow*>(card)->periodSelector(), MidHistory);
        QTest::keyClick(card, Qt::Key_F2);
        seen << Grids::values(control<RecordGrid>(card, "dbgrdShow"), "结存").join(',');
        QTest::keyClick(card, Qt::Key_Escape);
    });
    main.commandAction("N034")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    // The card is the pharmacy's, matching the row's side, and its balances equal those of the
    // pharmacy row in runningBalance.
    QCOMPARE(seen, (QStringList{"TfrmYFTZ", "门诊药房", "药品：" + Drug, "0,30,22,32"}));
}

QTEST_MAIN(TstStockCard)
#include "tst_StockCard.moc"
