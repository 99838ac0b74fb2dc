/*
 * Tests the expiry view of both store sides and the two windows that show it. The checks cover the
 * inclusive cutoff that picks batches for the listing and the quick search, the urgency that
 * colours rows, and the totals line. They also cover parsing, reading and saving the operator's
 * warning days. The pure functions of ExpiryView and WarningDays are checked against the database
 * first. The window tests then check how the window ties them together: saving the days recomputes
 * the cutoff and reloads the list, and printing hands its statement over through the session.
 */
#include "core/CommandWindows.h"
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "support/Fixtures.h"
#include "support/Grids.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/RecordGrid.h"
#include "views/ExpiryView.h"
#include "views/ExpiryWindow.h"

#include <QLabel>
#include <QtTest>

using namespace Fixtures;

namespace {

const QDate Today(2026, 3, 10);

QStringList batches(Database& db, const Statement& list)
{
    QStringList result;
    for (const QSqlRecord& r : db.records(list))
        result << r.value("批号").toString();
    // Sorted so the comparisons do not depend on the order the statement returns rows.
    result.sort();
    return result;
}

// Batches around a cutoff of 30 days from Today (2026-04-09).
void addExpiryCases(Database& db, StoreSide side)
{
    // Batch numbers name each row's date as an offset from Today, so the expected lists read as
    // offsets.
    addStock(db, side, "甲药\\1g\\某厂", {{"批号", "today+30"}, {"有效期", "2026-04-09"}, {"结存", 10}});
    addStock(db, side, "甲药\\1g\\某厂", {{"批号", "today+31"}, {"有效期", "2026-04-10"}, {"结存", 10}});
    addStock(db, side, "甲药\\1g\\某厂", {{"批号", "today"}, {"有效期", "2026-03-10"}, {"结存", 5}});
    addStock(db, side, "甲药\\1g\\某厂", {{"批号", "today+1"}, {"有效期", "2026-03-11"}, {"结存", 5}});
    // The code holds a quote and an opening bracket, characters with a meaning in SQL strings and
    // some LIKE dialects, so the quick search must match them literally.
    addStock(db, side, "乙药\\2g\\某厂", {{"批号", "used-up past"}, {"有效期", "2025-12-31"}, {"结存", 0},
                                          {"拼音码", "YY'["}});
    // A midnight time on the cutoff day must still count as within it.
    addStock(db, side, "乙药\\2g\\某厂", {{"批号", "with a time"}, {"有效期", "2026-04-09 00:00:00"}, {"结存", 1}});
    addStock(db, side, "乙药\\2g\\某厂", {{"批号", "no date"}, {"有效期", ""}, {"结存", 1}});
}

} // namespace

class TstExpiryView : public QObject
{
    Q_OBJECT
private slots:
    void cutoffIsInclusive_data();
    void cutoffIsInclusive();
    void urgency_data();
    void urgency();
    void totalsLine();
    void warningDaysInput_data();
    void warningDaysInput();
    void storedWarningDays();
    void windowSavesTheSettingAndSearches();
    void mainWindowOpensBothTwins();
};

void TstExpiryView::cutoffIsInclusive_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("0 days: expiring today or earlier")
        << 0 << QStringList{"today", "used-up past"};
    QTest::newRow("30 days: today + 30 is in, today + 31 is not")
        << 30 << QStringList{"today", "today+1", "today+30", "used-up past", "with a time"};
}

void TstExpiryView::cutoffIsInclusive()
{
    QFETCH(int, days);
    QFETCH(QStringList, expected);
    TestProgram program;
    // Both sides' rows go into one database, so each listing must read only its own side's table
    // to match the single expected set.
    for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
        addExpiryCases(program.db, side);
        const QDate cutoff = ExpiryView::cutoff(Today, days);
        QCOMPARE(batches(program.db, ExpiryView::listing(side, cutoff).list), expected);
        // The lower-case text matches the upper-case code, so the search ignores case and takes
        // the quote and bracket literally.
        const auto search = ExpiryView::quickSearch(side, cutoff, "y'[");
        QVERIFY(search);
        QCOMPARE(batches(program.db, search->list), QStringList{"used-up past"});
        // A search text of a Chinese character yields no statement at all, rather than one that
        // lists nothing.
        QVERIFY(!ExpiryView::quickSearch(side, cutoff, "甲"));
    }
}

void TstExpiryView::urgency_data()
{
    QTest::addColumn<QString>("expires");
    QTest::addColumn<int>("urgency");
    const int none = int(ExpiryView::Urgency::None);
    const int soon = int(ExpiryView::Urgency::Within30);
    const int expired = int(ExpiryView::Urgency::Expired);
    QTest::newRow("yesterday") << "2026-03-09" << expired;
    // A time late on the day before still counts as expired; only the date decides.
    QTest::newRow("yesterday with a time") << "2026-03-09 23:59:59" << expired;
    QTest::newRow("today") << "2026-03-10" << soon;
    QTest::newRow("in 30 days") << "2026-04-09" << soon;
    QTest::newRow("in 31 days") << "2026-04-10" << none;
    // A missing date and one written with slashes both give None rather than an error.
    QTest::newRow("no date") << "" << none;
    QTest::newRow("unreadable") << "2026/03/01" << none;
}

void TstExpiryView::urgency()
{
    QFETCH(QString, expires);
    QFETCH(int, urgency);
    QCOMPARE(int(ExpiryView::urgency(expires, Today)), urgency);
}

void TstExpiryView::totalsLine()
{
    TestProgram program;
    const StoreSide yk = StoreSide::warehouse();
    ExpiryTotals totals;
    QString error;
    // The cutoff here is Today itself; on an empty table the totals text is empty rather than a
    // line of zeros.
    QVERIFY(ExpiryView::readTotals(program.db, ExpiryView::listing(yk, Today).totals, &totals, &error));
    QCOMPARE(ExpiryView::totalsText(totals), QString());
    addStock(program.db, yk, "甲药\\1g\\某厂", {{"有效期", "2026-03-01"}, {"结存", 10}});
    addStock(program.db, yk, "甲药\\1g\\某厂", {{"有效期", "2026-03-02"}, {"结存", 5}, {"零售价", 0.4}});
    addStock(program.db, yk, "甲药\\1g\\某厂", {{"有效期", "2025-03-02"}, {"结存", 0}}); // adds 0 to every sum
    QVERIFY(ExpiryView::readTotals(program.db, ExpiryView::listing(yk, Today).totals, &totals, &error));
    // Three records hold 10 + 5 + 0 = 15 units. The price sums match per-unit prices of 0.5
    // wholesale, 0.45 cost and 0.8 retail wherever no price is set: 15 × 0.5 = 7.5, 15 × 0.45 =
    // 6.75, and 10 × 0.8 + 5 × 0.4 = 10.
    QCOMPARE(ExpiryView::totalsText(totals), QString("合计：记录[3] 数量：[15] 批发价：[￥7.5] 实进价：[6.75] 零售价:[￥10]"));
}

void TstExpiryView::warningDaysInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("days"); // -1: refused
    // Surrounding spaces are trimmed; accepted values are whole days from 0 to 3650.
    QTest::newRow("whole days") << " 30 " << 30;
    QTest::newRow("none") << "0" << 0;
    QTest::newRow("ten years") << "3650" << 3650;
    QTest::newRow("a fraction") << "1.2" << -1;
    QTest::newRow("letters") << "abc" << -1;
    QTest::newRow("beyond ten years") << "99999" << -1;
    // A number too long for an int is refused like any other out-of-range value.
    QTest::newRow("too long for a number") << "99999999999999999999" << -1;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TstExpiryView::warningDaysInput()
{
    QFETCH(QString, text);
    QFETCH(int, days);
    int parsed = -1;
    QString message;
    // Every refusal message names the upper limit, 3650.
    QCOMPARE(WarningDays::parse(text, &parsed, &message), days >= 0);
    if (days >= 0)
        QCOMPARE(parsed, days);
    else
        QVERIFY(message.contains("3650"));
}

void TstExpiryView::storedWarningDays()
{
    TestProgram program;
    // an empty text stands in the integer column only in an older file; on a server it can only be missing
    insertRow(program.db, "Public_User",
              {{"bh", "2000"}, {"mz", "张三"}, {"dayworm", program.db.dialect().isServer() ? QVariant() : QVariant("")}});
    insertRow(program.db, "Public_User", {{"bh", "3000"}, {"mz", "李四"}, {"dayworm", QVariant()}});
    int days = -1;
    QString error;
    // Operator 1000 keeps the fixture's row, 2000 has an empty or missing value, 3000 a null one,
    // and 9999 no row at all. Each reads as the default, and read still succeeds.
    for (const char* operatorNo : {"1000", "2000", "3000", "9999"}) {
        QVERIFY2(WarningDays::read(program.db, operatorNo, &days, &error), qPrintable(error));
        QCOMPARE(days, WarningDays::Default);
    }
    QCOMPARE(WarningDays::save(program.db, "2000", 45, &error), WarningDays::SaveOutcome::Saved);
    QVERIFY(WarningDays::read(program.db, "2000", &days, &error));
    QCOMPARE(days, 45);
    // Saving for an operator without a row reports NoOperator and adds no row; the count shows
    // only operator 2000 holds 45.
    QCOMPARE(WarningDays::save(program.db, "9999", 45, &error), WarningDays::SaveOutcome::NoOperator);
    QCOMPARE(count(program.db, "Public_User", "dayworm = 45"), 1);
}

void TstExpiryView::windowSavesTheSettingAndSearches()
{
    TestProgram p;
    p.logInAdministrator();
    // The window is built directly rather than through its command, so the print kind is set here;
    // the end of the test checks printing keeps it.
    p.session.PrintKind = 6;
    addExpiryCases(p.db, StoreSide::warehouse());
    ExpiryWindow window(p.ctx, StoreSide::warehouse(), nullptr, Today);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.objectName(), QString("TfrmRKYXQ"));
    QCOMPARE(window.windowTitle(), QString("药库-药品有效期查看"));
    auto* days = control<QLineEdit>(&window, "edtDay");
    auto* grid = control<RecordGrid>(&window, "dbgrdShow");
    auto* totals = control<QLabel>(&window, "lblCount");
    // The window starts at 0 warning days, so the cutoff is Today. That lists the batch of Today
    // and the used-up one, 5 + 0 units.
    QCOMPARE(days->text(), QString("0"));
    QCOMPARE(Grids::values(grid, "批号").size(), 2);
    QCOMPARE(totals->text(), QString("合计：记录[2] 数量：[5] 批发价：[￥2.5] 实进价：[2.25] 零售价:[￥4]"));

    // letters cannot be typed; a fraction or a number out of range is refused and nothing is stored
    typeInto(days, "1a-b");
    // Only digits survive typing, so the letters and the minus sign are dropped.
    QCOMPARE(days->text(), QString("1"));
    ModalDriver driver;
    for (const char* typed : {"1.2", "99999"}) {
        typeInto(days, typed);
        // Each answer() queues a reply to one message box, and texts records every message shown.
        driver.answer();
        clickButton(&window, "btnSave");
    }
    QCOMPARE(driver.texts.size(), 2);
    QVERIFY(!driver.texts.contains("保存成功！"));
    // Neither refused value reached the database.
    QCOMPARE(p.db.value({"select dayworm from Public_User where bh = '1000'", {}}).toInt(), 0);

    // a search stays typed after saving, but the list returns to the whole view of the new cutoff
    typeInto(control<QLineEdit>(&window, "edtSearch"), "yy'[");
    // The quick search replaces the list with its match.
    QCOMPARE(Grids::values(grid, "批号"), QStringList{"used-up past"});
    typeInto(days, "30");
    driver.answer();
    clickButton(&window, "btnSave");
    QCOMPARE(driver.texts.last(), QString("保存成功！"));
    QCOMPARE(p.db.value({"select dayworm from Public_User where bh = '1000'", {}}).toInt(), 30);
    QCOMPARE(control<QLineEdit>(&window, "edtSearch")->text(), QString("yy'["));
    // At 30 days the list holds five rows, 10 + 5 + 5 + 0 + 1 = 21 units, and the search text
    // still in its box is not applied to the reloaded list.
    QCOMPARE(Grids::values(grid, "批号").size(), 5);
    QVERIFY(totals->text().startsWith("合计：记录[5] 数量：[21]"));
    // expired rows are red, those expiring within 30 days orange
    const auto colour = [grid](const QString& batch) {
        const int row = Grids::findRow(grid, "批号", batch);
        // The colour is read from the foreground role of column 1 in the row found by its batch
        // number.
        return grid->model()->data(grid->model()->index(row, 1), Qt::ForegroundRole).value<QColor>();
    };
    QCOMPARE(colour("used-up past"), ExpiryView::ExpiredColour);
    QCOMPARE(colour("today"), ExpiryView::SoonColour);
    QCOMPARE(colour("with a time"), ExpiryView::SoonColour);

    // printing hands over what is listed
    driver.then([](QWidget* toolbar) { static_cast<QDialog*>(toolbar)->reject(); });
    QTest::keyClick(&window, Qt::Key_F7);
    QVERIFY(driver.done());
    // PrintSql is the whole reloaded listing of five rows, not the earlier search result.
    QCOMPARE(batches(p.db, p.session.PrintSql).size(), 5);
    QCOMPARE(p.session.PrintKind, 6);
}

void TstExpiryView::mainWindowOpensBothTwins()
{
    TestProgram p;
    p.logInAdministrator();
    p.db.exec({"update Public_User set dayworm = 100000 where bh = '1000'", {}}); // out of range: the default
    MainWindow main(p.ctx, allCommandWindows());
    ModalDriver driver;
    QStringList seen;
    for (int i = 0; i < 2; ++i) {
        // Two handlers are queued, one for each window the two commands open in turn, and each
        // closes its window with Escape.
        driver.then([&](QWidget* window) {
            seen << window->objectName() << window->windowTitle() << control<QLineEdit>(window, "edtDay")->text()
                 << QString::number(p.session.PrintKind);
            QTest::keyClick(window, Qt::Key_Escape);
        });
    }
    main.commandAction("N062")->trigger();
    main.commandAction("N063")->trigger();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    // Each command opens its own side's window, with its own object name, title and print kind,
    // and the out-of-range stored days show as 0.
    QCOMPARE(seen, (QStringList{"TfrmRKYXQ", "药库-药品有效期查看", "0", "6", "TfrmRFYXQ", "药房-药品有效期查看", "0", "19"}));
}

QTEST_MAIN(TstExpiryView)
#include "tst_ExpiryView.moc"
