/*
 * Drives the login dialog through queued ModalDriver steps against a TestProgram database, and
 * checks the two helpers the login relies on: passwordDigest and permissionAllows. The data-driven
 * slots get their rows through QFETCH. The window tests first seed Public_User and
 * Public_UserInfo, build LoginWindow and queue their steps. They then call exec(), which blocks
 * until a queued step closes the dialog. Afterwards each test reads the session, the quit count
 * and the recorded message texts, and requires the driver's unexpected list to be empty.
 */
#include "app/LoginWindow.h"
#include "core/Password.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"

#include <QComboBox>
#include <QtTest>

// The login window and the rules behind it: digests, permission strings, every message.
class TstLogin : public QObject
{
    Q_OBJECT
private slots:
    void digestIsMd5OverGbkBytes_data();
    void digestIsMd5OverGbkBytes();
    void permissionPositions_data();
    void permissionPositions();
    void loginOutcomes_data();
    void loginOutcomes();
    void nameAndNumberFollowEachOther();
    void missingOrganisationIsReportedAndLoginStillWorks();
    void cannotBeClosedButByItsButtons();
    void exitButtonEndsTheProgram();
};

void TstLogin::digestIsMd5OverGbkBytes_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("digest");
    // digests made independently: md5 over the GBK encoding
    QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("digits") << "123" << "202cb962ac59075b964b07152d234b70";
    // The leading and trailing blanks are part of the digested text, so passwordDigest must not
    // trim its input.
    QTest::newRow("blanks kept") << " 密码 " << "e86b71b2d3b4b03c4c1a8ea353981d7e";
    QTest::newRow("chinese and latin") << "药库abc" << "c6a0085d90400960a25752c1de173a6c";
    // a character GBK has no code for: the UTF-8 bytes, not GBK's "?"
    QTest::newRow("no GBK code") << "药😀" << "af69de1db0aca69e4efbdb721ca5091c";
}

void TstLogin::digestIsMd5OverGbkBytes()
{
    QFETCH(QString, password);
    QFETCH(QString, digest);
    // The result is compared as text, so it must use the same lowercase hexadecimal form as the
    // rows above.
    QCOMPARE(passwordDigest(password), digest);
}

void TstLogin::permissionPositions_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("allowed");
    // Positions count from 1: with "101" and position 2 the middle character is read.
    QTest::newRow("1 allows") << "111" << 2 << true;
    QTest::newRow("0 denies") << "101" << 2 << false;
    QTest::newRow("other characters allow") << "1x1" << 2 << true;
    QTest::newRow("beyond the end allows") << "000" << 9 << true;
    QTest::newRow("empty allows") << "" << 1 << true;
    // After trimming, "  0" becomes "0", so position 1 is a '0' and access is denied; untrimmed it
    // would be a blank and allowed.
    QTest::newRow("trimmed first") << "  0" << 1 << false;
}

void TstLogin::permissionPositions()
{
    QFETCH(QString, rights);
    QFETCH(int, position);
    QFETCH(bool, allowed);
    QCOMPARE(permissionAllows(rights, position), allowed);
}

void TstLogin::loginOutcomes_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // empty: logged in
    QTest::addColumn<QString>("operatorName");
    // The stored digest is of " 密码 " with its blanks, so only that exact text logs in.
    QTest::newRow("right password") << "2001" << " 密码 " << "" << "张三";
    QTest::newRow("number with blanks around") << " 2001 " << " 密码 " << "" << "张三";
    // The operator name is expected even though the password fails, so the session takes the name
    // from the number before the password is checked.
    QTest::newRow("password trimmed is wrong") << "2001" << "密码" << "密码错误！" << "张三";
    QTest::newRow("unknown number") << "9999" << "" << "工号错误！" << "";
    // Two rows share number 3000; the login reports a number error instead of picking one of them.
    QTest::newRow("number held twice") << "3000" << "" << "工号错误！" << "";
    // The apostrophe must not break the lookup; it simply finds no operator.
    QTest::newRow("apostrophe in number") << "1'0" << "" << "工号错误！" << "";
}

void TstLogin::loginOutcomes()
{
    QFETCH(QString, number);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, operatorName);
    TestProgram program;
    QVERIFY(program.db.exec({"INSERT INTO Public_User(bh, mz, pwd, qx) VALUES('2001', '张三', ?, '0101')",
                             {passwordDigest(" 密码 ")}}));
    // A duplicate number with empty passwords, for the "number held twice" row.
    QVERIFY(program.db.exec({"INSERT INTO Public_User(bh, mz, pwd) VALUES('3000', '甲', ''), ('3000', '乙', '')", {}}));
    QVERIFY(program.db.exec({"INSERT INTO Public_UserInfo(User_Name) VALUES('仁和医院')", {}}));

    LoginWindow login(program.ctx);
    ModalDriver driver;
    int result = -1;
    // First queued step, run against the login dialog once it is shown.
    driver.then([&](QWidget* w) {
        typeInto(control<QLineEdit>(w, "edtGH"), number);
        typeInto(control<QLineEdit>(w, "edtPwd"), password);
        if (!message.isEmpty()) {
            // answered below; then leave through the exit button
            clickLater(w, "btnLogin");
            return;
        }
        // On success the Return key in the password field is enough to log in, without the button.
        QTest::keyClick(control<QLineEdit>(w, "edtPwd"), Qt::Key_Return);
    });
    if (!message.isEmpty())
        driver.answer().then([&](QWidget* w) { QTest::mouseClick(control<QPushButton>(w, "btn1"), Qt::LeftButton); });
    result = login.exec();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QVERIFY(driver.done());
    if (message.isEmpty()) {
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(program.session.OperatorNo, "2001");
        QCOMPARE(program.session.OperatorRights, "0101");
        QCOMPARE(program.session.OrgName, "仁和医院");
        QVERIFY(login.hasCaptionName());
        QCOMPARE(login.captionName(), "仁和医院");
        QCOMPARE(program.system.quitCount, 0);
    } else {
        QCOMPARE(driver.texts, QStringList{message});
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(program.system.quitCount, 1);
        QVERIFY(program.session.OperatorRights.isEmpty());
    }
    // Checked in both branches: a wrong password still leaves the name looked up from the number.
    QCOMPARE(program.session.OperatorName, operatorName);
}

// The combo box lists operators by number and keeps the number field in step with it, both ways.
// TestProgram's own operator 1000 comes first.
void TstLogin::nameAndNumberFollowEachOther()
{
    TestProgram program;
    QVERIFY(program.db.exec({"INSERT INTO Public_User(bh, mz, pwd) VALUES('2001', '张三', ?)", {passwordDigest("")}}));
    QVERIFY(program.db.exec({"INSERT INTO Public_UserInfo(User_Name) VALUES('仁和医院')", {}}));
    LoginWindow login(program.ctx);
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        auto* names = control<QComboBox>(w, "cbbUser");
        auto* number = control<QLineEdit>(w, "edtGH");
        QCOMPARE(names->count(), 2);
        QCOMPARE(names->itemText(0), "管理员"); // operators by number: 1000 before 2001
        QCOMPARE(number->text(), "1000");
        names->setCurrentIndex(1);
        QCOMPARE(number->text(), "2001");
        // Typing a known number and pressing Return selects that operator's name.
        typeInto(number, "1000");
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(names->currentText(), "管理员");
        QCOMPARE(number->text(), "1000");
        typeInto(number, "42");
        // "42" matches nobody. Return is deferred so its error box is answered by the next step,
        // which then clicks login for a second identical error; btn1 leaves.
        keyLater(number, Qt::Key_Return);
    });
    driver.answer().then([](QWidget* w) { clickLater(w, "btnLogin"); });
    driver.answer().then([](QWidget* w) { clickButton(w, "btn1"); });
    login.exec();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QCOMPARE(driver.texts, (QStringList{"工号错误！", "工号错误！"}));
}

void TstLogin::missingOrganisationIsReportedAndLoginStillWorks()
{
    TestProgram program;
    program.session.OrgName = "旧名称";
    LoginWindow login(program.ctx);
    ModalDriver driver;
    // The organisation message appears before the dialog can be used, so it is answered first;
    // then login is clicked with the default operator and empty password.
    driver.answer().then([](QWidget* w) { QTest::mouseClick(control<QPushButton>(w, "btnLogin"), Qt::LeftButton); });
    QCOMPARE(login.exec(), int(QDialog::Accepted));
    QCOMPARE(driver.texts,
             QStringList{"还没设置单位信息！在[系统设置]菜单下的[05 - 修改单位信息]为单位信息设置菜单！"});
    // With no Public_UserInfo row the earlier OrgName is kept, not cleared.
    QCOMPARE(program.session.OrgName, "旧名称");
    QVERIFY(!login.hasCaptionName());
    QCOMPARE(program.session.OperatorName, "管理员");
    // The default administrator gets a rights string of 45 '1' characters.
    QCOMPARE(program.session.OperatorRights, QString(45, '1'));
}

void TstLogin::cannotBeClosedButByItsButtons()
{
    TestProgram program;
    QVERIFY(program.db.exec({"INSERT INTO Public_UserInfo(User_Name) VALUES('仁和医院')", {}}));
    LoginWindow login(program.ctx);
    QVERIFY(!(login.windowFlags() & Qt::WindowCloseButtonHint));
    ModalDriver driver;
    driver.then([](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Escape);
        // close() returns false because the close is refused; only the dialog's buttons end it.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QTest::mouseClick(control<QPushButton>(w, "btnLogin"), Qt::LeftButton);
    });
    QCOMPARE(login.exec(), int(QDialog::Accepted));
}

void TstLogin::exitButtonEndsTheProgram()
{
    TestProgram program;
    QVERIFY(program.db.exec({"INSERT INTO Public_UserInfo(User_Name) VALUES('仁和医院')", {}}));
    LoginWindow login(program.ctx);
    ModalDriver driver;
    driver.then([](QWidget* w) { QTest::mouseClick(control<QPushButton>(w, "btn1"), Qt::LeftButton); });
    QCOMPARE(login.exec(), int(QDialog::Rejected));
    QCOMPARE(program.system.quitCount, 1);
    // Leaving through btn1 sets no operator.
    QVERIFY(program.session.OperatorNo.isEmpty());
}

// QTEST_MAIN builds the application and runs each private slot in order; the moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TstLogin)
#include "tst_Login.moc"
