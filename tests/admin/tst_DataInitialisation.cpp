/*
 * Drives data initialisation through command N036. This covers the TfrmSJCS window with its 18
 * check boxes, the confirmation question, the result messages and the closing of the window.
 * fillEveryTable first gives every table a group can empty at least one row and sets a custom
 * numbering rule. Comparing counts before and after then shows exactly which tables a selection
 * emptied. Tables no group empties are counted too, so they must keep their rows.
 */
#include "admin/DataInitialisation.h"
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"

#include <QCheckBox>
#include <QtTest>

namespace {

// One row in every table initialisation can empty, and a numbering rule the operator set.
void fillEveryTable(TestProgram& program)
{
    Database& db = program.db;
    // One drug comes first, because its stock name ties the document lines, stock rows and payment
    // row to it.
    const qint64 drug = Fixtures::addDrug(db);
    const QString name = Fixtures::stockNameOf(db, drug);
    for (const char* table : {"jb_cd", "jb_gg", "jb_dw", "jb_cgry", "jb_lb"}) {
        // The column written depends on the table: cd for jb_cd, ypgg for jb_gg, mc for jb_cgry,
        // and jldw for both jb_dw and jb_lb.
        const QString column = QString(table) == "jb_cd" ? "cd" : QString(table) == "jb_gg" ? "ypgg"
                             : QString(table) == "jb_cgry" ? "mc" : "jldw";
        Fixtures::insertRow(db, table, {{column, "某项"}});
    }
    Fixtures::insertRow(db, "jb_jhs", {{"jhs", "国药控股"}});
    // The same five document and log tables exist under both prefixes, yk_ and yf_, and each gets
    // a row.
    for (const QString p : {"yk_", "yf_"}) {
        Fixtures::insertRow(db, p + "rk", {{"单据号", "20250101-10001"}});
        Fixtures::insertRow(db, p + "rkyp", {{"单据号", "20250101-10001"}, {"名称", name}});
        Fixtures::insertRow(db, p + "ck", {{"单据号", "20250101-10001"}});
        Fixtures::insertRow(db, p + "ckyp", {{"单据号", "20250101-10001"}, {"名称", name}});
        Fixtures::insertRow(db, p + "tj", {{"名称", name}});
    }
    Fixtures::addStock(db, StoreSide::warehouse(), name);
    Fixtures::addStock(db, StoreSide::pharmacy(), name);
    Fixtures::insertRow(db, "jb_ghsfk", {{"供货商", "国药控股"}, {"名称", name}});
    // The numbering rule is changed away from the values that initialising everything puts back,
    // so a reset shows up in numberingRule.
    QVERIFY(db.exec({"UPDATE jb_ypbh SET 编号字母='YP', 编号规则='20001', 用户设定='是'", {}}));
    QVERIFY(db.exec({"INSERT INTO Public_UserInfo(User_Name) VALUES('仁和医院')", {}}));
}

// Every table that selecting all groups must empty; tickedGroupsAreEmptied also uses it as the
// expected set for the everything rows.
const QStringList EmptiedTables{"jb_yp",   "jb_cd",   "jb_gg",    "jb_dw", "jb_ykf", "jb_jhs", "jb_cgry",
                                "yk_rk",   "yk_rkyp", "yk_ck",    "yk_ckyp", "yk_kcsub", "yk_tj", "yf_rk",
                                "yf_rkyp", "yf_ck",   "yf_ckyp",  "yf_kcsub", "yf_tj", "jb_lb", "jb_ghsfk"};

QString numberingRule(Database& db)
{
    // Joins the three columns of the first jb_ypbh row with '|', for example YP|20001|是; it
    // returns an empty string if the table has no row.
    const auto row = db.records({"SELECT 编号字母, 编号规则, 用户设定 FROM jb_ypbh", {}});
    return row.isEmpty() ? QString()
                         : QStringList{row[0].value(0).toString(), row[0].value(1).toString(), row[0].value(2).toString()}
                               .join('|');
}

QMap<QString, int> counts(Database& db)
{
    QMap<QString, int> c;
    // jb_lx, Public_User and Public_UserInfo are tracked beside the emptied tables. No row of the
    // data lists them, so their counts must never change.
    for (const QString& t : EmptiedTables + QStringList{"jb_lx", "Public_User", "Public_UserInfo"})
        c.insert(t, Fixtures::count(db, t));
    return c;
}

} // namespace

// Data initialisation through the main window: the question, one transaction, the messages.
class TstDataInitialisation : public QObject
{
    Q_OBJECT
private slots:
    void groupsInTheirOrder();
    void tickedGroupsAreEmptied_data();
    void tickedGroupsAreEmptied();
    void failureInTheMiddleEmptiesNothing();
};

void TstDataInitialisation::groupsInTheirOrder()
{
    const auto& groups = DataInitialisation::groups();
    // The list has 18 groups. Index 7 runs two statements, and the captions at 7, 15 and 17 fix
    // the order.
    QCOMPARE(groups.size(), 18);
    QCOMPARE(groups.at(7).caption, "1：药库入库数据");
    QCOMPARE(groups.at(7).statements.size(), 2);
    QCOMPARE(groups.at(15).caption, "8：药品类别");
    QCOMPARE(groups.at(17).caption, "10：药品编号设置");
}

void TstDataInitialisation::tickedGroupsAreEmptied_data()
{
    // A number n ticks chkn; -1 clicks btn1 instead, which selects every box.
    QTest::addColumn<QList<int>>("ticked"); // box numbers; -1 for "全选"
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("emptied");
    QTest::newRow("nothing ticked") << QList<int>{} << false << QStringList{};
    QTest::newRow("categories only") << QList<int>{16} << true << QStringList{"jb_lb"};
    QTest::newRow("stock without documents") << QList<int>{10, 14} << true << QStringList{"yk_kcsub", "yf_kcsub"};
    QTest::newRow("everything") << QList<int>{-1} << true << EmptiedTables;
    QTest::newRow("everything, answered No") << QList<int>{-1} << false << QStringList{};
}

void TstDataInitialisation::tickedGroupsAreEmptied()
{
    QFETCH(QList<int>, ticked);
    QFETCH(bool, confirm);
    QFETCH(QStringList, emptied);
    TestProgram program;
    program.logInAdministrator();
    fillEveryTable(program);
    const QMap<QString, int> before = counts(program.db);
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    bool closed = false;
    driver.then([&](QWidget* w) {
        QCOMPARE(w->objectName(), "TfrmSJCS");
        QCOMPARE(w->windowTitle(), "数据初始");
        // Every box starts unticked, whatever a previous run did.
        for (int n = 1; n <= 18; ++n)
            QVERIFY(!control<QCheckBox>(w, QString("chk%1").arg(n))->isChecked());
        QCOMPARE(control<QCheckBox>(w, "chk16")->text(), "8：药品类别");
        for (int n : ticked) {
            if (n < 0)
                clickButton(w, "btn1");
            else
                control<QCheckBox>(w, QString("chk%1").arg(n))->setChecked(true);
        }
        // closed records that the window finished, whichever path closed it.
        QObject::connect(static_cast<QDialog*>(w), &QDialog::finished, [&] { closed = true; });
        clickLater(w, "btn2");
    });
    // With nothing ticked there is no question, only a single notice. With a selection, the
    // question comes first, and a success notice follows only after Yes.
    if (ticked.isEmpty()) {
        driver.answer();
    } else {
        driver.answer(confirm ? QMessageBox::Yes : QMessageBox::No);
        if (confirm)
            driver.answer();
    }
    // After a successful initialisation the window closes by itself. btn3 is queued only when
    // nothing was done, because the window then stays open.
    if (!confirm)
        driver.then([](QWidget* w) { clickLater(w, "btn3"); });
    window.commandAction("N036")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QVERIFY(closed);
    if (ticked.isEmpty())
        QCOMPARE(driver.texts, QStringList{"请选择要初始的数据！"});
    else {
        QCOMPARE(driver.titles.first(), "系统提示");
        QCOMPARE(driver.texts.size(), confirm ? 2 : 1);
        if (confirm)
            QCOMPARE(driver.texts.last(), "数据初始成功！");
    }
    const QMap<QString, int> after = counts(program.db);
    // Each tracked table must be zero if the row expects it emptied, and otherwise keep its count.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(after.value(it.key()), emptied.contains(it.key()) ? 0 : it.value());
    const bool everything = emptied == EmptiedTables;
    // Only selecting everything resets the numbering rule to |10001|否; smaller selections leave
    // the custom rule in place.
    QCOMPARE(numberingRule(program.db), everything ? "|10001|否" : "YP|20001|是");
}

void TstDataInitialisation::failureInTheMiddleEmptiesNothing()
{
    TestProgram program;
    fillEveryTable(program);
    const QMap<QString, int> before = counts(program.db);
    // the warehouse price log refuses to be emptied half-way through the list
    Fixtures::refuseWrites(program.db, "keep_tj", "delete", "yk_tj", "调价记录被锁定");
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([](QWidget* w) {
        clickButton(w, "btn1");
        clickLater(w, "btn2");
    });
    // Yes to the question, then OK on the error box, whose text must carry the refusal's message.
    driver.answer(QMessageBox::Yes).answer();
    driver.then([](QWidget* w) {
        QCOMPARE(w->objectName(), "TfrmSJCS"); // stays open
        clickLater(w, "btn3");
    });
    window.commandAction("N036")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QCOMPARE(driver.texts.size(), 2);
    QVERIFY2(driver.texts.last().contains("调价记录被锁定"), qPrintable(driver.texts.last()));
    // Every count and the numbering rule are as before, so the tables emptied before the failure
    // were restored too.
    QCOMPARE(counts(program.db), before);
    QCOMPARE(numberingRule(program.db), "YP|20001|是");
}

QTEST_MAIN(TstDataInitialisation)
#include "tst_DataInitialisation.moc"
