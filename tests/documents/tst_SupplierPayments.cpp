/*
 * Tests the supplier payment ledger in jb_ghsfk. SupplierPayments::pay multiplies each selected
 * unpaid row's 小计 by a typed factor, keeps the result to four decimals in 付款金额, and sets 是否付款 and
 * 付款时间. It stores nothing at all when the factor is bad or a selected row is already paid.
 * SupplierPayments::query and readTotalText build the row list and the total label from a paid
 * flag, a supplier and a Period. Two tests drive the same rules through the payment window opened
 * by a main-window command and through PaymentQueryWindow, with ModalDriver answering their
 * message boxes. Every test starts from its own fresh TestProgram database.
 */
#include "core/CommandWindows.h"
#include "masterdata/FirstRunContent.h"
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "documents/SupplierPaymentWindow.h"
#include "documents/SupplierPayments.h"
#include "support/Fixtures.h"
#include "support/Grids.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/RecordGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

using namespace Fixtures;

namespace {

// An unpaid ledger row as a warehouse stock-in writes it.
qint64 addLedgerRow(Database& db, const QString& name, double price, double quantity, const QString& bookedAt,
                    const QString& supplier = QStringLiteral("国药控股"))
{
    // 小计 is written as price × quantity, and the expected amounts below follow from it: 10 × 10 =
    // 100, paid at factor 0.9, gives 90. 是否付款, 付款金额 and 付款时间 are not written here, and the tests
    // read such rows back as 否 with a null amount.
    return insertRow(db, "jb_ghsfk", {{"供货商", supplier}, {"名称", name}, {"实进价", price}, {"单位", "盒"},
                                      {"数量", quantity}, {"小计", price * quantity}, {"入库时间", bookedAt}});
}

// Reads one column of one ledger row. The column name is spliced into the SQL text while the id is
// bound, so callers pass only fixed column names. A null column comes back as a null QVariant,
// which the tests check with isNull.
QVariant field(Database& db, qint64 id, const QString& column)
{
    return db.value({QStringLiteral("select %1 from jb_ghsfk where id = ?").arg(column), {id}});
}

// A fixed payment time lets the tests compare 付款时间 with an exact string, which shows it is stored
// as yyyy-MM-dd hh:mm:ss.
const QDateTime PaidAt(QDate(2026, 12, 12), QTime(10, 30, 15));

} // namespace

// Each slot with a _data twin runs once for every row that the twin adds with QTest::newRow.
class TstSupplierPayments : public QObject
{
    Q_OBJECT
private slots:
    void factorPaysEveryRowAtOneTime();
    void invalidFactorStoresNothing_data();
    void invalidFactorStoresNothing();
    void rowPaidMeanwhileStopsThePayment();
    void queryFindsRowsInThePeriod_data();
    void queryFindsRowsInThePeriod();
    void payingThroughTheWindow();
    void queryWindow();
};

void TstSupplierPayments::factorPaysEveryRowAtOneTime()
{
    TestProgram p;
    const qint64 a = addLedgerRow(p.db, "甲药", 10, 10, "2026-12-01 09:00:00");
    const qint64 b = addLedgerRow(p.db, "乙药", 5, 10, "2026-12-01 09:00:00");
    const qint64 c = addLedgerRow(p.db, "丙药", 0.3333, 3, "2026-12-01 09:00:00");
    const qint64 untouched = addLedgerRow(p.db, "丁药", 1, 1, "2026-12-01 09:00:00");
    QString error;
    // The spaces around 0.9 are accepted, so the factor is trimmed. Row a pays 100 × 0.9 = 90 and
    // row b pays 50 × 0.9 = 45, and both get the same 付款时间.
    QCOMPARE(SupplierPayments::pay(p.db, {a, b}, " 0.9 ", PaidAt, &error), SupplierPayments::PaymentOutcome::Paid);
    QCOMPARE(field(p.db, a, "付款金额").toDouble(), 90.0);
    QCOMPARE(field(p.db, b, "付款金额").toDouble(), 45.0);
    for (const qint64 id : {a, b}) {
        QCOMPARE(field(p.db, id, "是否付款").toString(), QString("是"));
        QCOMPARE(field(p.db, id, "付款时间").toString(), QString("2026-12-12 10:30:15"));
    }
    QCOMPARE(field(p.db, untouched, "是否付款").toString(), QString("否"));
    SupplierPayments::ViewTotals totals;
    // The Paid view totals only the paid rows: owed is 100 + 50 = 150 and paid is 90 + 45 = 135,
    // while the still unpaid rows c and untouched are left out. money shows four decimals.
    QVERIFY(SupplierPayments::readTotals(p.db, SupplierPayments::View::Paid, &totals, &error));
    QCOMPARE(SupplierPayments::money(totals.owed), QString("150.0000"));
    QCOMPARE(SupplierPayments::money(totals.paid), QString("135.0000"));
    // 付款金额 is kept to four decimals: 0.9999 × 0.7 = 0.69993
    QCOMPARE(SupplierPayments::pay(p.db, {c}, "0.7", PaidAt, &error), SupplierPayments::PaymentOutcome::Paid);
    QCOMPARE(field(p.db, c, "付款金额").toDouble(), 0.6999);
    // An empty id list gives NothingSelected even with a valid factor.
    QCOMPARE(SupplierPayments::pay(p.db, {}, "1", PaidAt, &error), SupplierPayments::PaymentOutcome::NothingSelected);
}

void TstSupplierPayments::invalidFactorStoresNothing_data()
{
    // Each row is a factor that pay must refuse: empty, not a number, negative, a number followed
    // by SQL text, and a value that overflows a double to infinity.
    QTest::addColumn<QString>("factor");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
    QTest::newRow("negative") << "-0.5";
    QTest::newRow("SQL") << "1,是否付款='是'";
    QTest::newRow("infinite") << "1e999";
}

void TstSupplierPayments::invalidFactorStoresNothing()
{
    QFETCH(QString, factor);
    TestProgram p;
    const qint64 a = addLedgerRow(p.db, "甲药", 10, 10, "2026-12-01 09:00:00");
    const qint64 b = addLedgerRow(p.db, "乙药", 5, 10, "2026-12-01 09:00:00");
    QString error;
    QCOMPARE(SupplierPayments::pay(p.db, {a, b}, factor, PaidAt, &error), SupplierPayments::PaymentOutcome::BadFactor);
    // Both rows stay unpaid with a null amount, so a refused factor changes no row at all.
    QCOMPARE(count(p.db, "jb_ghsfk", "是否付款 = '否' and 付款金额 is null"), 2);
}

void TstSupplierPayments::rowPaidMeanwhileStopsThePayment()
{
    TestProgram p;
    const qint64 a = addLedgerRow(p.db, "甲药", 10, 10, "2026-12-01 09:00:00");
    const qint64 b = addLedgerRow(p.db, "乙药", 5, 10, "2026-12-01 09:00:00");
    {
        // another copy of the program pays row b from its own list
        Database other{firstRunContent()};
        QString error;
        // openAgain opens the same data in the second Database, which pays row b one minute before
        // PaidAt, at 10:29:15. The braces close that Database before p.db pays.
        QVERIFY2(p.openAgain(other, &error), qPrintable(error));
        QCOMPARE(SupplierPayments::pay(other, {b}, "1", PaidAt.addSecs(-60), &error),
                 SupplierPayments::PaymentOutcome::Paid);
    }
    QString error;
    // The batch holds row b, already paid elsewhere, so pay returns AlreadyPaid and stops the
    // whole payment. Row a stays unpaid, and row b keeps its first payment of 5 × 10 × 1 = 50 and
    // its earlier time.
    QCOMPARE(SupplierPayments::pay(p.db, {a, b}, "0.9", PaidAt, &error), SupplierPayments::PaymentOutcome::AlreadyPaid);
    QCOMPARE(field(p.db, a, "是否付款").toString(), QString("否"));
    QVERIFY(field(p.db, a, "付款金额").isNull());
    QCOMPARE(field(p.db, b, "付款金额").toDouble(), 50.0);
    QCOMPARE(field(p.db, b, "付款时间").toString(), QString("2026-12-12 10:29:15"));
}

void TstSupplierPayments::queryFindsRowsInThePeriod_data()
{
    // Columns: the paid flag as typed, the supplier filter, the names the list must return, and
    // the total label text.
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("total");
    // The period runs from the first second of its first day to the last second of its last, and
    // rows sit exactly on both ends. Both bounds are therefore inclusive. Unpaid rows are chosen
    // by 入库时间, giving 1 × 10 + 2 × 10 = 30.
    QTest::newRow("unpaid rows by the time they were booked")
        << "否" << "" << QStringList{"十一月底", "十二月初"} << "应付款：30.0000";
    // The spaces around the supplier are trimmed, so only the 九州通 row is found.
    QTest::newRow("unpaid rows of one supplier") << "否" << " 九州通 " << QStringList{"十二月初"} << "应付款：20.0000";
    // Paid rows are chosen by 付款时间. 已付 was booked before the period but paid inside it, giving 0.5
    // × 10 × 0.9 = 4.5, while 期后付 was paid after the period.
    QTest::newRow("paid rows by the time they were paid") << "是" << "" << QStringList{"已付"} << "已付款：4.5000";
    // An apostrophe in the supplier finds no row, and the total still reads successfully as zero.
    QTest::newRow("a supplier with an apostrophe finds none") << "是" << "国药'控股" << QStringList{}
                                                              << "已付款：0.0000";
}

void TstSupplierPayments::queryFindsRowsInThePeriod()
{
    QFETCH(QString, paid);
    QFETCH(QString, supplier);
    QFETCH(QStringList, expected);
    QFETCH(QString, total);
    TestProgram p;
    const Period period{QDateTime(QDate(2026, 11, 30), QTime(0, 0)), QDateTime(QDate(2026, 12, 5), QTime(23, 59, 59))};
    addLedgerRow(p.db, "十一月底", 1, 10, "2026-11-30 00:00:00");
    addLedgerRow(p.db, "十二月初", 2, 10, "2026-12-05 23:59:59", "九州通");
    // 期外 lies one second past the period and must never appear.
    addLedgerRow(p.db, "期外", 4, 10, "2026-12-06 00:00:00");
    const qint64 paidRow = addLedgerRow(p.db, "已付", 0.5, 10, "2026-10-01 08:00:00");
    const qint64 paidLater = addLedgerRow(p.db, "期后付", 0.5, 10, "2026-12-01 08:00:00");
    QString error;
    QCOMPARE(SupplierPayments::pay(p.db, {paidRow}, "0.9", QDateTime(QDate(2026, 12, 2), QTime(9, 0)), &error),
             SupplierPayments::PaymentOutcome::Paid);
    QCOMPARE(SupplierPayments::pay(p.db, {paidLater}, "1", QDateTime(QDate(2026, 12, 8), QTime(9, 0)), &error),
             SupplierPayments::PaymentOutcome::Paid);

    // query returns a value that tests false when no query can be built; its list member is the
    // SQL whose records the grid shows.
    const auto query = SupplierPayments::query(paid, supplier, period);
    QVERIFY(query);
    QStringList names;
    for (const QSqlRecord& r : p.db.records(query->list))
        names << r.value("名称").toString();
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
    QString text;
    QVERIFY2(SupplierPayments::readTotalText(p.db, *query, &text, &error), qPrintable(error));
    QCOMPARE(text, total);
    // An empty paid flag yields no query at all, whatever the supplier.
    QVERIFY(!SupplierPayments::query("", supplier, period));
}

void TstSupplierPayments::payingThroughTheWindow()
{
    TestProgram p;
    p.logInAdministrator();
    const qint64 a = addLedgerRow(p.db, "甲药", 10, 10, "2026-12-01 09:00:00");
    const qint64 b = addLedgerRow(p.db, "乙药", 5, 10, "2026-12-01 09:00:00");
    addLedgerRow(p.db, "丙药", 2, 10, "2026-12-01 09:00:00");
    // The main window gets every command window. Command N23 opens the payment window as a modal
    // dialog, and the driver's step runs inside it.
    MainWindow main(p.ctx, allCommandWindows());
    ModalDriver driver;
    // seen gathers texts in order and is compared with the expected list once the dialog has
    // closed.
    QStringList seen;
    driver.then([&](QWidget* window) {
        auto* grid = control<RecordGrid>(window, "dbgrdh1");
        auto* owed = control<QLabel>(window, "lblYF");
        auto* factor = control<QLineEdit>(window, "edt1");
        auto* payable = control<QLineEdit>(window, "edt2");
        // On opening, owed is the sum over all three unpaid rows, 100 + 50 + 20 = 170, the factor
        // is 1, and the payable equals owed.
        seen << window->objectName() << window->windowTitle() << owed->text() << factor->text() << payable->text();
        QVERIFY(control<QRadioButton>(window, "rb1")->isChecked());
        QCOMPARE(grid->model()->index(0, grid->queryModel()->record().indexOf("小计")).data(Qt::DisplayRole).isValid(),
                 true);
        // Ctrl adds rows to the selection; the sum and the payable follow the selection and the factor
        QVERIFY(Grids::selectRow(grid, "名称", "甲药"));
        QVERIFY(Grids::selectRow(grid, "名称", "乙药", Qt::ControlModifier));
        // With 甲药 and 乙药 selected, both labels show 100 + 50 = 150. Factor 0.9 then makes the
        // payable 135.
        seen << owed->text() << payable->text();
        typeInto(factor, "0.9");
        seen << payable->text();
        typeInto(factor, "abc");
        // One message box is expected for the bad factor, and the driver answers it.
        driver.answer();
        QTest::keyClick(window, Qt::Key_F2); // nothing is paid with a bad factor
        seen << QString::number(count(p.db, "jb_ghsfk", "是否付款 = '是'"));
        typeInto(factor, "0.9");
        QTest::keyClick(window, Qt::Key_F2);
        // After the payment, the unpaid view holds only 丙药 with 20 owed, and the factor is set
        // back to 1.
        seen << Grids::values(grid, "名称").join(',') << owed->text() << factor->text();
        // the paid view: both amounts, the payment disabled
        QTest::mouseClick(control<QRadioButton>(window, "rb2"), Qt::LeftButton);
        // The paid view lists both paid rows, with owed 150 and payable 135.
        seen << Grids::values(grid, "名称").join(',') << owed->text() << payable->text();
        QVERIFY(!factor->isEnabled() && !payable->isEnabled());
        QVERIFY(!control<QPushButton>(window, "btn1")->isEnabled());
        QTest::keyClick(window, Qt::Key_F2); // disabled: the key does nothing either
        QTest::keyClick(window, Qt::Key_Escape);
    });
    main.commandAction("N23")->trigger();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    QCOMPARE(seen, (QStringList{"TfrmGHSFKQK", "供货商付款情况", "170.0000", "1", "170.0000", "150.0000", "150.0000",
                                "135.0000", "0", "丙药", "20.0000", "1", "甲药,乙药", "150.0000", "135.0000"}));
    // Only the bad-factor message appeared, so the F2 pressed in the paid view showed nothing.
    QCOMPARE(driver.texts.size(), 1);
    QCOMPARE(field(p.db, a, "付款金额").toDouble(), 90.0);
    QCOMPARE(field(p.db, b, "付款金额").toDouble(), 45.0);
    // Both rows were paid at one and the same time.
    QCOMPARE(field(p.db, a, "付款时间"), field(p.db, b, "付款时间"));
}

void TstSupplierPayments::queryWindow()
{
    TestProgram p;
    insertRow(p.db, "jb_jhs", {{"jhs", " 九州通 "}, {"py", "JZT"}, {"wb", "VYC"}});
    insertRow(p.db, "jb_jhs", {{"jhs", "国药控股"}, {"py", "GYKG"}, {"wb", "LAR"}});
    addLedgerRow(p.db, "今天入库", 2, 10, "2026-12-12 00:00:00", "九州通");
    addLedgerRow(p.db, "昨天入库", 3, 10, "2026-12-11 18:00:00");
    // The window is given a fixed today, so its date presets do not depend on the clock.
    PaymentQueryWindow window(p.ctx, nullptr, QDate(2026, 12, 12));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.windowTitle(), QString("付款查询"));
    auto* flag = control<QComboBox>(&window, "cbbFlag");
    auto* suppliers = control<QComboBox>(&window, "cbbGHS");
    auto* grid = control<RecordGrid>(&window, "dbgrdh1");
    auto* total = control<QLabel>(&window, "lblC");
    // Neither a paid flag nor a supplier is chosen on opening. The supplier list comes from
    // jb_jhs, with the spaces around 九州通 trimmed.
    QCOMPARE(flag->currentIndex(), -1);
    QCOMPARE(suppliers->itemText(0), QString("九州通"));
    QVERIFY(suppliers->currentText().isEmpty());

    ModalDriver driver;
    driver.answer();
    // F2 without a paid flag shows one message, answered by the driver, and fills no grid.
    QTest::keyClick(&window, Qt::Key_F2);
    QCOMPARE(driver.texts, QStringList{"请对是否付款进行选择！"});

    flag->setCurrentIndex(flag->findText("否"));
    QTest::keyClick(&window, Qt::Key_F2);
    // The default range covers only today, so the row booked at midnight is found and the one from
    // the evening before is not. Owed is 2 × 10 = 20.
    QCOMPARE(Grids::values(grid, "名称"), QStringList{"今天入库"});
    QCOMPARE(total->text(), QString("应付款：20.0000"));
    auto* presets = control<QComboBox>(&window, "cbbSD");
    presets->setFocus();
    QTest::keyClick(presets, Qt::Key_Down); // 统计昨天
    QTest::keyClick(&window, Qt::Key_F2);
    QCOMPARE(Grids::values(grid, "名称"), QStringList{"昨天入库"});
    // Yesterday's row belongs to 国药控股, so filtering by 九州通 leaves the grid empty and the total
    // zero.
    suppliers->setCurrentIndex(0);
    QTest::keyClick(&window, Qt::Key_F2);
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(total->text(), QString("应付款：0.0000"));
}

QTEST_MAIN(TstSupplierPayments)
#include "tst_SupplierPayments.moc"
