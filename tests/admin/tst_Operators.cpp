/*
 * Tests command N046's operator window (TfrmSZYH) and command N018's password window (TfrmXGMM).
 * It also covers the helpers applyRightsText, rightsText and Operators::rightsOf. A rights string
 * has PermissionCount characters: position n is '1' when the right is allowed and matches check
 * box chkn. Window tests queue their steps on a ModalDriver. They then compare the recorded
 * message texts and the Public_User rows with what the steps should have produced.
 */
#include "admin/Operators.h"
#include "admin/Login.h"
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "core/Password.h"
#include "support/Fixtures.h"
#include "support/Grids.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/RecordGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

QString caption(QWidget* w, const QString& button)
{
    return control<QPushButton>(w, button)->text();
}

QCheckBox* box(QWidget* w, int n)
{
    return control<QCheckBox>(w, QStringLiteral("chk%1").arg(n));
}

// Reads boxes 1 to PermissionCount into a '0'/'1' string in the same layout as a stored rights
// string.
QString boxesText(QWidget* w)
{
    QString text;
    for (int n = 1; n <= PermissionCount; ++n)
        text += box(w, n)->isChecked() ? '1' : '0';
    return text;
}

// Positions are 1-based. For example, {1, 3} gives "101" followed by PermissionCount - 3 zeros.
QString rightsWith(std::initializer_list<int> positions)
{
    QString text(PermissionCount, '0');
    for (int p : positions)
        text[p - 1] = '1';
    return text;
}

// Returns an empty record when no row has that number, so contains("bh") tells whether the
// operator exists.
QSqlRecord operatorRow(TestProgram& program, const QString& number)
{
    const auto rows = program.db.records({"SELECT * FROM Public_User WHERE bh=?", {number}});
    return rows.isEmpty() ? QSqlRecord() : rows.first();
}

void addOperator(TestProgram& program, const QString& number, const QString& name, const QString& rights,
                 const QString& password = QString())
{
    // Stores the digest of the password and a tsqx of '000'; an omitted password is stored as the
    // digest of an empty string.
    QVERIFY(program.db.exec({"INSERT INTO Public_User(bh, mz, pwd, qx, tsqx) VALUES(?, ?, ?, ?, '000')",
                             {number, name, passwordDigest(password), rights}}));
}

// The administrator logged in, 张三 (2001, allowed the first command) beside him.
void administratorAndZhangSan(TestProgram& program)
{
    program.logInAdministrator();
    addOperator(program, "2001", "张三", rightsWith({1}));
}

void logInAs(TestProgram& program, const QString& number, const QString& name)
{
    // Sets the session directly, with every right, without going through Login.
    program.session.OperatorNo = number;
    program.session.OperatorName = name;
    program.session.OperatorRights = QString(PermissionCount, '1');
}

} // namespace

// Operators and their permissions, and the password change, driven through the main window's commands.
class TstOperators : public QObject
{
    Q_OBJECT
private slots:
    void rightsTextRoundTrip_data();
    void rightsTextRoundTrip();
    void addModifyAndUndoFollowTheCaptions();
    void nobodyDeletesTheAdministratorOrHimself();
    void deleteOnAnEmptyListDoesNothing();
    void refusedPermissionsStoreNothing();
    void renumberingYourselfFollowsInTheSession();
    void wholePageButtonTicksOnlyThePageOnView();
    void shortRightsLeaveTheRemainingBoxes();
    void storedRightsAsTheBoxesShowThem_data();
    void storedRightsAsTheBoxesShowThem();
    void aStringStoredBeforeTheTraceQueryKeepsItAllowed();
    void passwordChangeChecksInOrder_data();
    void passwordChangeChecksInOrder();
};

void TstOperators::rightsTextRoundTrip_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("before"); // boxes before reading, as a permission string
    QTest::addColumn<QString>("shown");
    const QString all(PermissionCount, '1');
    const QString none(PermissionCount, '0');
    QTest::newRow("every position") << rightsWith({1, 9, 18, 23, 32, 37, 43, 44, 45}) << all
                                    << rightsWith({1, 9, 18, 23, 32, 37, 43, 44, 45});
    QTest::newRow("all granted") << all << none << all;
    // A stored text shorter than the boxes changes only its own positions. Here "10" over all
    // ticked leaves boxes 3 onward ticked.
    QTest::newRow("short text keeps the rest") << "10" << all << "10" + all.mid(2);
    // A character other than '0' or '1' keeps the box's previous state. "1x0" over "010" ticks box
    // 1, keeps box 2 ticked and clears box 3, giving "110".
    QTest::newRow("other characters keep their box") << "1x0" + none.mid(3) << "010" + none.mid(3)
                                                     << "110" + none.mid(3);
    // Characters past PermissionCount are ignored.
    QTest::newRow("beyond the last position ignored") << all + "000" << none << all;
}

void TstOperators::rightsTextRoundTrip()
{
    QFETCH(QString, stored);
    QFETCH(QString, before);
    QFETCH(QString, shown);
    QList<bool> boxes;
    // The boxes start in the state given by before, so the result shows which ones applyRightsText
    // changed and which it left.
    for (const QChar c : before)
        boxes.append(c == '1');
    applyRightsText(stored, boxes);
    QCOMPARE(boxes.size(), PermissionCount);
    QCOMPARE(rightsText(boxes), shown);
}

void TstOperators::addModifyAndUndoFollowTheCaptions()
{
    TestProgram program;
    administratorAndZhangSan(program);
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        QCOMPARE(w->objectName(), "TfrmSZYH");
        QCOMPARE(w->windowTitle(), "用户设置");
        auto* grid = control<RecordGrid>(w, "dbgrd1");
        auto* number = control<QLineEdit>(w, "edt1");
        auto* name = control<QLineEdit>(w, "edt2");
        // The window opens on the administrator, 1000, with every box ticked. The number and name
        // boxes are read-only, and btn4 is hidden.
        QCOMPARE(Grids::values(grid, "bh"), (QStringList{"1000", "2001"}));
        QCOMPARE(number->text(), "1000");
        QCOMPARE(control<QLineEdit>(w, "edt3")->text(), "管理员");
        QCOMPARE(boxesText(w), QString(PermissionCount, '1'));
        QCOMPARE(caption(w, "btn1"), "+  新增(&N)");
        QCOMPARE(caption(w, "btn2"), "∧  修改(&M)");
        QCOMPARE(caption(w, "btn3"), "×  删除(&D)");
        QVERIFY(!number->isEnabled() && !name->isEnabled());
        QVERIFY(!control<QPushButton>(w, "btn4")->isVisible());

        // adding: nothing ticked, a number in use, then a proper operator
        clickButton(w, "btn1");
        // In add mode btn1 saves, btn2 is disabled, btn3 undoes, and the number box is enabled,
        // empty, with every box cleared.
        QCOMPARE(caption(w, "btn1"), "√  保存(&S)");
        QVERIFY(!control<QPushButton>(w, "btn2")->isEnabled());
        QCOMPARE(caption(w, "btn3"), "-  还原(&B)");
        QVERIFY(number->isEnabled() && number->text().isEmpty());
        QCOMPARE(boxesText(w), QString(PermissionCount, '0'));
        typeInto(number, "3001");
        typeInto(name, "王五");
        // edt3 follows the name as it is typed.
        QCOMPARE(control<QLineEdit>(w, "edt3")->text(), "王五");
        clickButton(w, "btn1"); // no box ticked
        typeInto(number, "2001");
        box(w, 9)->setChecked(true);
        box(w, 44)->setChecked(true);
        clickButton(w, "btn1"); // number in use
        QCOMPARE(caption(w, "btn1"), "√  保存(&S)");
        // Blanks around the number are dropped before saving: the grid lists 3001.
        typeInto(number, " 3001 ");
        clickButton(w, "btn1");
        QCOMPARE(caption(w, "btn1"), "+  新增(&N)");
        QVERIFY(!number->isEnabled());
        QCOMPARE(Grids::values(grid, "bh"), (QStringList{"1000", "2001", "3001"}));

        // modifying keeps the number, changes name and rights
        QVERIFY(Grids::selectRow(grid, "bh", "3001"));
        QCOMPARE(boxesText(w), rightsWith({9, 44}));
        // In modify mode btn2 saves and btn1 is disabled, and the number box keeps the selected
        // operator's number.
        clickButton(w, "btn2");
        QVERIFY(!control<QPushButton>(w, "btn1")->isEnabled());
        QCOMPARE(caption(w, "btn2"), "√  保存(&S)");
        QCOMPARE(number->text(), "3001");
        typeInto(name, "王五五");
        box(w, 9)->setChecked(false);
        box(w, 10)->setChecked(true);
        clickButton(w, "btn2");
        QCOMPARE(caption(w, "btn2"), "∧  修改(&M)");

        // another operator's number is refused; 还原 leaves without saving
        QVERIFY(Grids::selectRow(grid, "bh", "3001"));
        clickButton(w, "btn2");
        typeInto(number, "2001");
        // Saving under 2001 is refused. btn3 then leaves modify mode without saving and clears the
        // fields and every box.
        clickButton(w, "btn2");
        clickButton(w, "btn3");
        QCOMPARE(caption(w, "btn1"), "+  新增(&N)");
        QCOMPARE(caption(w, "btn3"), "×  删除(&D)");
        QVERIFY(number->text().isEmpty() && name->text().isEmpty());
        QCOMPARE(boxesText(w), QString(PermissionCount, '0'));

        // the administrator cannot be modified
        QVERIFY(Grids::selectRow(grid, "bh", "1000"));
        clickButton(w, "btn2");
        QCOMPARE(caption(w, "btn2"), "∧  修改(&M)");
        clickButton(w, "btn5");
    });
    // Four notices are answered with OK, in the order the messages are compared below.
    for (int i = 0; i < 4; ++i)
        driver.answer();
    window.commandAction("N046")->trigger();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QVERIFY(driver.done());
    QCOMPARE(driver.texts, (QStringList{"未对用户进行授权，无法进行保存！", "该工号已经存在，请重新输入！",
                                        "该工号已经存在，请重新输入！", "不能修改管理员！"}));
    const QSqlRecord added = operatorRow(program, "3001");
    QCOMPARE(added.value("mz").toString(), "王五五");
    // A new operator gets the digest of an empty password and tsqx '000'. Login with an empty
    // password then gives the saved rights.
    QCOMPARE(added.value("pwd").toString(), passwordDigest(""));
    QCOMPARE(added.value("qx").toString(), rightsWith({10, 44}));
    QCOMPARE(added.value("tsqx").toString(), "000");
    QCOMPARE(Fixtures::count(program.db, "Public_User"), 3);

    // the new operator logs in with the empty password
    Session session;
    QString error;
    QCOMPARE(Login(program.db).logIn("3001", "", session, &error), Login::Result::LoggedIn);
    QCOMPARE(session.OperatorRights, rightsWith({10, 44}));
}

void TstOperators::nobodyDeletesTheAdministratorOrHimself()
{
    TestProgram program;
    addOperator(program, "2001", "张三", rightsWith({1}));
    addOperator(program, "3001", "王五", rightsWith({2}));
    logInAs(program, "2001", "张三");
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        auto* grid = control<RecordGrid>(w, "dbgrd1");
        // the cursor moved onto 管理员 with the keyboard after a click on another row
        QVERIFY(Grids::selectRow(grid, "bh", "3001"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->currentRowIndex(), 0);
        QCOMPARE(control<QLineEdit>(w, "edt2")->text(), "管理员");
        clickButton(w, "btn3");
        // the operator now logged in
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(control<QLineEdit>(w, "edt1")->text(), "2001");
        clickButton(w, "btn3");
        // anyone else, after a question whose No keeps him
        QTest::keyClick(grid, Qt::Key_Down);
        clickButton(w, "btn3");
        QCOMPARE(Grids::values(grid, "bh").size(), 3);
        clickButton(w, "btn3");
        QCOMPARE(Grids::values(grid, "bh"), (QStringList{"1000", "2001"}));
        // After the deletion the fields show the administrator again.
        QCOMPARE(control<QLineEdit>(w, "edt1")->text(), "1000");
        clickButton(w, "btn5");
    });
    // OK, OK, No, Yes, in the order the messages appear.
    driver.answer().answer().answer(QMessageBox::No).answer(QMessageBox::Yes);
    window.commandAction("N046")->trigger();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QCOMPARE(driver.texts, (QStringList{"不能删除【管理员】！", "不能删除当前登录的用户【张三】！", "确认删除【王五】？",
                                        "确认删除【王五】？"}));
    QCOMPARE(driver.titles.mid(2), (QStringList{"系统提示", "系统提示"}));
    QVERIFY(operatorRow(program, "1000").contains("bh"));
    QVERIFY(operatorRow(program, "2001").contains("bh"));
    QVERIFY(!operatorRow(program, "3001").contains("bh"));
}

void TstOperators::deleteOnAnEmptyListDoesNothing()
{
    TestProgram program;
    QVERIFY(program.db.exec({"DELETE FROM Public_User", {}}));
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        // With Public_User empty, btn3 and btn2 must show no message, and btn2 must stay in its
        // modify caption.
        QCOMPARE(Grids::values(control<RecordGrid>(w, "dbgrd1"), "bh"), QStringList());
        clickButton(w, "btn3");
        clickButton(w, "btn2");
        QCOMPARE(caption(w, "btn2"), "∧  修改(&M)");
        clickLater(w, "btn5");
    });
    window.commandAction("N046")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QVERIFY(driver.texts.isEmpty());
}

void TstOperators::refusedPermissionsStoreNothing()
{
    TestProgram program;
    administratorAndZhangSan(program);
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        auto* grid = control<RecordGrid>(w, "dbgrd1");
        // adding a second 管理员
        clickButton(w, "btn1");
        typeInto(control<QLineEdit>(w, "edt1"), "4001");
        typeInto(control<QLineEdit>(w, "edt2"), "管理员");
        box(w, 1)->setChecked(true);
        clickButton(w, "btn1");
        clickButton(w, "btn3");
        // renaming an operator to 管理员
        QVERIFY(Grids::selectRow(grid, "bh", "2001"));
        // Renaming 2001 to the administrator's name is refused, and the window stays in modify
        // mode until btn3.
        clickButton(w, "btn2");
        typeInto(control<QLineEdit>(w, "edt2"), "管理员");
        clickButton(w, "btn2");
        QCOMPARE(caption(w, "btn2"), "√  保存(&S)");
        clickButton(w, "btn3");
        clickButton(w, "btn5");
    });
    driver.answer().answer();
    window.commandAction("N046")->trigger();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QCOMPARE(driver.texts, (QStringList{"管理员不允许修改权限！", "管理员不允许修改权限！"}));
    // Neither attempt stored anything: two rows, and 2001 keeps its name and rights.
    QCOMPARE(Fixtures::count(program.db, "Public_User"), 2);
    QCOMPARE(operatorRow(program, "2001").value("mz").toString(), "张三");
    QCOMPARE(operatorRow(program, "2001").value("qx").toString(), rightsWith({1}));
}

void TstOperators::renumberingYourselfFollowsInTheSession()
{
    TestProgram program;
    addOperator(program, "2001", "张三", rightsWith({40}), "旧密码");
    logInAs(program, "2001", "张三");
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        // The logged-in operator changes his own number and name, then btn5 is clicked before the
        // password window is opened.
        QVERIFY(Grids::selectRow(control<RecordGrid>(w, "dbgrd1"), "bh", "2001"));
        clickButton(w, "btn2");
        typeInto(control<QLineEdit>(w, "edt1"), "2002");
        typeInto(control<QLineEdit>(w, "edt2"), "张三丰");
        clickButton(w, "btn2");
        clickButton(w, "btn5");
    });
    // the password window finds him under his new number
    driver.then([&](QWidget* w) {
        QCOMPARE(w->objectName(), "TfrmXGMM");
        QCOMPARE(control<QLabel>(w, "lblGh")->text(), "2002");
        QCOMPARE(control<QLabel>(w, "lblYhm")->text(), "张三丰");
        clickButton(w, "btnBack");
    });
    window.commandAction("N046")->trigger();
    // The session must follow the new number and name, and the password window must then show
    // them.
    QCOMPARE(program.session.OperatorNo, "2002");
    QCOMPARE(program.session.OperatorName, "张三丰");
    window.commandAction("N018")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    // password and special rights stay with the row
    QCOMPARE(operatorRow(program, "2002").value("pwd").toString(), passwordDigest("旧密码"));
    QCOMPARE(operatorRow(program, "2002").value("tsqx").toString(), "000");
}

void TstOperators::wholePageButtonTicksOnlyThePageOnView()
{
    TestProgram program;
    program.logInAdministrator();
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        auto* pages = control<QTabWidget>(w, "pgc1");
        // pgc1 has 7 pages; page 6 holds boxes 44 and 45 in this test.
        QCOMPARE(pages->count(), 7);
        QCOMPARE(pages->tabText(6), "高级权限");
        QCOMPARE(box(w, 44)->text(), "01 - 导出数据");
        QCOMPARE(box(w, 40)->text(), "04 - 用户设置");
        clickButton(w, "btn1"); // adding clears every box
        pages->setCurrentIndex(1);
        // On page 1, btn6 ticks boxes 9 to 17 and its caption becomes the unselect one.
        clickButton(w, "btn6");
        QCOMPARE(caption(w, "btn6"), "全部不选");
        QCOMPARE(boxesText(w), rightsWith({9, 10, 11, 12, 13, 14, 15, 16, 17}));
        pages->setCurrentIndex(6);
        // Clicking btn6 on page 6 with the unselect caption clears that page's boxes, which are
        // already clear. It only flips the caption, and page 1's ticks stay.
        clickButton(w, "btn6");
        QCOMPARE(caption(w, "btn6"), "全部选定");
        QCOMPARE(boxesText(w), rightsWith({9, 10, 11, 12, 13, 14, 15, 16, 17}));
        // The next click ticks 44 and 45 and adds them to 9 to 17.
        clickButton(w, "btn6");
        QCOMPARE(boxesText(w), rightsWith({9, 10, 11, 12, 13, 14, 15, 16, 17, 44, 45}));
        clickButton(w, "btn5");
    });
    window.commandAction("N046")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
}

void TstOperators::shortRightsLeaveTheRemainingBoxes()
{
    TestProgram program;
    program.logInAdministrator();
    // qx is stored with surrounding blanks and tsqx as NULL.
    QVERIFY(program.db.exec({"INSERT INTO Public_User(bh, mz, pwd, qx, tsqx) VALUES('2001', '张三', '', ' 01 ', NULL)", {}}));
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        // The administrator, shown first, ticks every box.
        QCOMPARE(boxesText(w), QString(PermissionCount, '1'));
        auto* grid = control<RecordGrid>(w, "dbgrd1");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(control<QLineEdit>(w, "edt3")->text(), "张三");
        // Moving to 2001 applies only "01" from the trimmed qx, so boxes 3 onward stay ticked from
        // the administrator.
        QCOMPARE(boxesText(w), "01" + QString(PermissionCount - 2, '1'));
        clickButton(w, "btn5");
    });
    window.commandAction("N046")->trigger();
    QVERIFY(driver.done());
}

void TstOperators::storedRightsAsTheBoxesShowThem_data()
{
    QTest::addColumn<QString>("qx");
    QTest::addColumn<QString>("tsqx");
    QTest::addColumn<QString>("shown");
    // FirstPermissionCount - 1 ones followed by a '0', the length the row names call 45 positions.
    const QString first45 = QString(FirstPermissionCount - 1, '1') + '0';
    // A qx of that length with tsqx "000" gives the same string with '1' appended as the next
    // position.
    QTest::newRow("45 positions: the later one allows") << first45 << "000" << first45 + "1";
    // With one more qx character, that character decides the last position, and tsqx, whether
    // "000" or empty, adds nothing.
    QTest::newRow("46 positions: the later one denies") << first45 + "0" << "000" << first45 + "0";
    QTest::newRow("46 positions: the later one allows") << first45 + "1" << "" << first45 + "1";
    // Blanks around both qx and tsqx are dropped before they are combined.
    QTest::newRow("blanks around") << " " + first45 + " " << " 000 " << first45 + "1";
    // A short qx is followed directly by tsqx: "01" then "10" gives "0110".
    QTest::newRow("short qx: tsqx follows it") << "01" << "10" << "0110";
    // A qx of 44 characters takes tsqx's first character as the 45th and gets '1' as the 46th: 44
    // ones, then "0", then "1".
    QTest::newRow("44 positions: tsqx fills the 45th only") << QString(44, '1') << "000"
                                                            << QString(44, '1') + "0" + "1";
}

void TstOperators::storedRightsAsTheBoxesShowThem()
{
    QFETCH(QString, qx);
    QFETCH(QString, tsqx);
    QFETCH(QString, shown);
    TestProgram program;
    QVERIFY(program.db.exec({"INSERT INTO Public_User(bh, mz, pwd, qx, tsqx) VALUES('2001', '张三', '', ?, ?)",
                             {qx, tsqx}}));
    bool found = false;
    QString error;
    QCOMPARE(Operators(program.db).rightsOf("2001", &found, &error), shown);
    // found must be set for an existing number; on failure the error text is printed.
    QVERIFY2(found, qPrintable(error));
}

// An operator saved when the string had 45 positions: the window shows 追溯码查询 ticked, as the menu allows it,
// and saving him after another change keeps it.
void TstOperators::aStringStoredBeforeTheTraceQueryKeepsItAllowed()
{
    TestProgram program;
    program.logInAdministrator();
    // qx is cut to FirstPermissionCount characters, as an older save would have left it.
    addOperator(program, "2001", "张三", rightsWith({1}).left(FirstPermissionCount));
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        QVERIFY(Grids::selectRow(control<RecordGrid>(w, "dbgrd1"), "bh", "2001"));
        // Box 46 shows ticked for the short string and sits on the page named page药库报表.
        QCOMPARE(boxesText(w), rightsWith({1, 46}));
        QCOMPARE(box(w, 46)->text(), "07 - 追溯码查询（药库、药房）");
        QCOMPARE(box(w, 46)->parentWidget()->objectName(), "page药库报表");
        clickButton(w, "btn2");
        box(w, 2)->setChecked(true);
        clickButton(w, "btn2");
        clickButton(w, "btn5");
    });
    window.commandAction("N046")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    // Saving after ticking box 2 writes the full string, with 1, 2 and 46 allowed.
    QCOMPARE(operatorRow(program, "2001").value("qx").toString(), rightsWith({1, 2, 46}));
}

void TstOperators::passwordChangeChecksInOrder_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    // stored is the password that must log in afterwards; it stays the old one when the change is
    // refused.
    QTest::addColumn<QString>("stored"); // the password that logs in afterwards
    QTest::newRow("changed") << " 旧 " << "新密码1" << "新密码1" << "密码修改成功，请牢记！" << "新密码1";
    QTest::newRow("empty new password") << " 旧 " << "" << "" << "密码修改成功，请牢记！" << "";
    // A wrong old password is reported even though the new ones also differ, so the old password
    // is checked first.
    QTest::newRow("old checked before the mismatch") << "旧" << "a" << "b" << "用户原密码错误！" << " 旧 ";
    // Blanks count: " 旧 " differs from "旧", and "abc " from "abc", so neither check trims.
    QTest::newRow("mismatch") << " 旧 " << "abc" << "abc " << "新密码和确认新密码不一致！" << " 旧 ";
}

void TstOperators::passwordChangeChecksInOrder()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    TestProgram program;
    addOperator(program, "2001", "张三", rightsWith({1}), " 旧 ");
    addOperator(program, "2002", "李四", rightsWith({1}), " 旧 ");
    logInAs(program, "2001", "张三");
    MainWindow window(program.ctx, allCommandWindows());
    const bool changed = message == "密码修改成功，请牢记！";
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        QCOMPARE(w->objectName(), "TfrmXGMM");
        QCOMPARE(control<QLabel>(w, "lblGh")->text(), "2001");
        QCOMPARE(control<QLabel>(w, "lblYhm")->text(), "张三");
        QCOMPARE(control<QLineEdit>(w, "edtXmm")->echoMode(), QLineEdit::Password);
        typeInto(control<QLineEdit>(w, "edtYmm"), oldPassword);
        typeInto(control<QLineEdit>(w, "edtXmm"), newPassword);
        typeInto(control<QLineEdit>(w, "edtQrxmm"), confirmation);
        // F2 in the confirmation box submits the change.
        keyLater(control<QLineEdit>(w, "edtQrxmm"), Qt::Key_F2);
    });
    driver.answer();
    // After a refusal the window stays open and Escape closes it; after success it closes by
    // itself.
    if (!changed)
        driver.then([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    window.commandAction("N018")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QCOMPARE(driver.texts, QStringList{message});
    QCOMPARE(operatorRow(program, "2001").value("pwd").toString(), passwordDigest(stored));
    // The other operator, 2002, has the same old password and must keep it, since only the
    // logged-in operator's row may change.
    QCOMPARE(operatorRow(program, "2002").value("pwd").toString(), passwordDigest(" 旧 "));
    Session session;
    QString error;
    QCOMPARE(Login(program.db).logIn("2001", stored, session, &error), Login::Result::LoggedIn);
}

QTEST_MAIN(TstOperators)
#include "tst_Operators.moc"
