/*
 * Exercises MainWindow end to end: the first-run organisation form and login, permission gating of
 * menu actions, outlook buttons and speed buttons, the session values each command presets before
 * opening its window, the lock screen, the exit dialog with its backup, the background picture and
 * the manual. Most tests queue ModalDriver steps for the modal windows a call will open, trigger
 * the call and then require driver.done() and an empty unexpected list. Probe windows stand in for
 * command windows through probeFactory. They record the session at creation and, one event-loop
 * turn later, the title and captions the main window gave them. TestProgram's system object counts
 * quits, shutdowns and opened documents instead of acting on them.
 */
#include "db/SysIni.h"
#include "admin/DatabaseBackup.h"
#include "masterdata/FirstRunContent.h"
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "core/Password.h"
#include "app/Skins.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/TestServer.h"
#include "support/Widgets.h"

#include <QFileDialog>
#include <QLabel>
#include <QSettings>
#include <QToolButton>
#include <QtTest>

namespace {

// A window that records how it was opened and closes itself at once.
struct Probe
{
    // Number of windows the factory has built; counts every command that used this probe.
    int opened = 0;
    // PrintKind and FormMode copied from the session when the window is built; -1 means it was
    // never built.
    int printKind = -1;
    int formMode = -1;
    // Title and the three captions as they stood one event-loop turn after creation, after the
    // main window's presets.
    QString title;
    QStringList labels;
};

// The returned factory keeps a reference to probe, so probe must outlive every window built from
// it.
WindowFactory probeFactory(Probe& probe)
{
    return [&probe](AppContext& ctx, QWidget* parent) {
        auto* dialog = new QDialog(parent);
        dialog->setObjectName("probe");
        // Every caption starts as "设计时", so any caption a command sets shows up as a difference in
        // probe.labels.
        for (const char* name : {"lbl2", "lbl3", "lbl4"}) {
            auto* label = new QLabel("设计时", dialog);
            label->setObjectName(name);
        }
        ++probe.opened;
        probe.printKind = ctx.session.PrintKind;
        probe.formMode = ctx.session.FormMode;
        // Deferred so it runs inside the dialog's own event loop, after the caller has set its
        // title and captions; accept() then lets the command return at once.
        QTimer::singleShot(0, dialog, [dialog, &probe] {
            probe.title = dialog->windowTitle();
            probe.labels.clear();
            for (const char* name : {"lbl2", "lbl3", "lbl4"})
                probe.labels << dialog->findChild<QLabel*>(name)->text();
            static_cast<QDialog*>(dialog)->accept();
        });
        return dialog;
    };
}

// The first column of every row the statement reads, as text.
QStringList columnTexts(Database& db, const Statement& statement)
{
    // The list is empty when the statement reads no rows.
    QStringList texts;
    for (const QSqlRecord& row : db.records(statement))
        texts << row.value(0).toString();
    return texts;
}

// Queues one login step; the defaults are TestProgram's operator 1000 with an empty password.
void logIn(ModalDriver& driver, const QString& number = "1000", const QString& password = "")
{
    driver.then([number, password](QWidget* w) {
        typeInto(control<QLineEdit>(w, "edtGH"), number);
        typeInto(control<QLineEdit>(w, "edtPwd"), password);
        clickButton(w, "btnLogin");
    });
}

// One organisation row, so start-up skips the first-run organisation form and goes straight to the
// login. A failing QVERIFY here returns only from this helper, though the failure is still
// recorded.
void recordOrganisation(TestProgram& program)
{
    QVERIFY(program.db.exec({"INSERT INTO Public_UserInfo(User_Name) VALUES('仁和医院')", {}}));
}

} // namespace

// The main window: first run, commands and their presets, gating, lock screen, exit, background, manual.
class TstMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void firstRunAsksForTheOrganisationThenTheLogin();
    void firstRunLeftWithEscStoresNothing();
    void permissionsGateMenuOutlookAndSpeedButtons();
    void changingUserReappliesPermissions();
    void commandsPresetTheirValues();
    void lockScreenNeedsTheOperatorsPassword();
    void backupAndExitCopiesTheDatabase();
    void exitBackupOnServerOnlyWhereSysIniAsks();
    void exitDialogLeavesWithoutBackupOrShutsDown();
    void backgroundIsChosenAndRemembered();
    void manualOpensWithTheDesktop();
    void unreadableDatabaseIsReportedAndOnlyExitRemains();
};

void TstMainWindow::firstRunAsksForTheOrganisationThenTheLogin()
{
    TestProgram program;
    // No Public_UserInfo row exists, so the first activation opens the organisation form
    // TfrmSZDWXX before the login.
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([](QWidget* w) {
        QCOMPARE(w->objectName(), "TfrmSZDWXX");
        typeInto(control<QLineEdit>(w, "edt1"), "仁和医院");
        typeInto(control<QLineEdit>(w, "edt2"), "解放路1号");
        typeInto(control<QLineEdit>(w, "edt3"), "0555-1234567");
        // F2 saves. It is deferred so the confirmation box opens after this step returns and is
        // answered by the next queued answer().
        keyLater(w, Qt::Key_F2);
    });
    driver.answer();
    logIn(driver);
    // show() leads to the first activation; QTRY waits for the queued steps to run inside it.
    window.show();
    QTRY_VERIFY(driver.done());
    QTRY_COMPARE(window.windowTitle(), "仁和医院-药库药房管理系统");
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QCOMPARE(driver.texts, QStringList{"保存成功！"});
    const auto row = program.db.records({"SELECT * FROM Public_UserInfo", {}});
    QCOMPARE(row.size(), 1);
    QCOMPARE(row[0].value("User_Addr").toString(), "解放路1号");
    QCOMPARE(program.session.OrgName, "仁和医院");
    QCOMPARE(program.session.OperatorName, "管理员");

    // later activations only maximise
    window.firstActivation();
    // Gives any deferred window time to open; none may, because later activations show no
    // first-run steps.
    QTest::qWait(30);
    QVERIFY(driver.unexpected.isEmpty());

    // saving again updates the one row
    ModalDriver& again = driver;
    again.then([](QWidget* w) {
        QCOMPARE(control<QLineEdit>(w, "edt1")->text(), "仁和医院");
        // An apostrophe in the name must be stored verbatim.
        typeInto(control<QLineEdit>(w, "edt1"), "O'Neil药房");
        keyLater(w, Qt::Key_F2);
    });
    again.answer();
    window.commandAction("N055")->trigger();
    QVERIFY(again.done());
    QCOMPARE(columnTexts(program.db, {"SELECT User_Name FROM Public_UserInfo", {}}), QStringList{"O'Neil药房"});
    QCOMPARE(window.windowTitle(), "仁和医院-药库药房管理系统"); // until the next login
}

void TstMainWindow::firstRunLeftWithEscStoresNothing()
{
    TestProgram program;
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([](QWidget* w) {
        typeInto(control<QLineEdit>(w, "edt1"), "不保存");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    driver.answer();
    logIn(driver);
    window.firstActivation();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QCOMPARE(driver.texts,
             QStringList{"还没设置单位信息！在[系统设置]菜单下的[05 - 修改单位信息]为单位信息设置菜单！"});
    QCOMPARE(program.db.value({"SELECT count(*) FROM Public_UserInfo", {}}).toInt(), 0);
    QCOMPARE(window.windowTitle(), "药库药房管理系统");
    QCOMPARE(program.session.OperatorNo, "1000");
}

void TstMainWindow::permissionsGateMenuOutlookAndSpeedButtons()
{
    TestProgram program;
    recordOrganisation(program);
    QString rights(45, '1');
    // Every other position stays allowed, so only the commands gated by position 9 lose access.
    rights[8] = '0'; // position 9: 01-药库入库
    QVERIFY(program.db.exec({"UPDATE Public_User SET qx=?", {rights}}));
    Probe stockIn, pharmacyIn;
    CommandWindows windows;
    windows.add("N012", probeFactory(stockIn));
    windows.add("N014", probeFactory(pharmacyIn));
    MainWindow window(program.ctx, windows);
    ModalDriver driver;
    logIn(driver);
    window.firstActivation();
    QVERIFY(driver.done());

    QVERIFY(!window.commandAction("N012")->isEnabled());
    QVERIFY(!window.outlookButton("N012")->isEnabled());
    QVERIFY(window.commandAction("N022")->isEnabled());
    // None of the three paths (speed button, outlook button, action) may open a disabled command's
    // window.
    clickButton(&window, "btnYkRk");
    window.outlookButton("N012")->click();
    window.commandAction("N012")->trigger();
    QCOMPARE(stockIn.opened, 0);

    clickButton(&window, "btnYfRk");
    QCOMPARE(pharmacyIn.opened, 1);
    // The speed button presets the session's PrintKind before opening the window.
    QCOMPARE(pharmacyIn.printKind, 14);
    window.outlookButton("N014")->click();
    QCOMPARE(pharmacyIn.opened, 2);
    QVERIFY(driver.unexpected.isEmpty());

    // every gated position has its menu item and outlook button; never-gated commands stay enabled
    QSet<int> gated;
    // A command with a non-zero permission is gated; each must also have an outlook button, and
    // together they use 44 distinct positions.
    for (const CommandMenu& menu : commandMenus())
        for (const Command& c : menu.items)
            if (c.permission) {
                gated.insert(c.permission);
                QVERIFY(window.outlookButton(c.name));
            }
    QCOMPARE(gated.size(), 44);
    // All zeros disables every gated command; N26 and N056 stay enabled because no position gates
    // them.
    window.applyPermissions(QString(45, '0'));
    QVERIFY(window.commandAction("N26")->isEnabled());
    QVERIFY(window.commandAction("N056")->isEnabled());
    QVERIFY(!window.commandAction("N23")->isEnabled());
    QVERIFY(!window.outlookButton("N23")->isEnabled());
    // a short string enables the positions it lacks
    window.applyPermissions("0");
    QVERIFY(!window.commandAction("N011")->isEnabled());
    QVERIFY(window.commandAction("N021")->isEnabled());
    QVERIFY(window.commandAction("N23")->isEnabled());
}

void TstMainWindow::changingUserReappliesPermissions()
{
    TestProgram program;
    recordOrganisation(program);
    QString clerk(45, '1');
    clerk[0] = '0';
    // Position 2 (index 1) is denied to the rows that already exist, the administrator; the clerk
    // inserted below instead lacks position 1.
    QVERIFY(program.db.exec({"UPDATE Public_User SET qx=?", {QString(45, '1').replace(1, 1, '0')}}));
    QVERIFY(program.db.exec({"INSERT INTO Public_User(bh, mz, pwd, qx) VALUES('2001', '李四', ?, ?)",
                             {passwordDigest("abc"), clerk}}));
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    logIn(driver);
    window.firstActivation();
    QVERIFY(window.commandAction("N011")->isEnabled());
    QVERIFY(!window.commandAction("N021")->isEnabled());

    // Queued now and used when N047 opens the login for a change of user.
    logIn(driver, "2001", "abc");
    window.commandAction("N047")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QCOMPARE(program.session.OperatorName, "李四");
    // After the change the clerk's rights replace the administrator's: N011 (position 1) is off,
    // N021 (position 2) back on.
    QVERIFY(!window.commandAction("N011")->isEnabled());
    QVERIFY(!window.outlookButton("N011")->isEnabled());
    QVERIFY(window.commandAction("N021")->isEnabled());
    QVERIFY(window.outlookButton("N021")->isEnabled());
}

void TstMainWindow::commandsPresetTheirValues()
{
    TestProgram program;
    Probe probe;
    CommandWindows windows;
    // One probe serves every command, so its fields always show the window opened last.
    for (const char* name : {"N012", "N022", "N024", "N091", "N042", "N053", "N041"})
        windows.add(name, probeFactory(probe));
    MainWindow window(program.ctx, windows);

    struct Case
    {
        const char* command;
        int printKind;
        int formMode;
        QString title;
        QStringList labels;
    };
    const QStringList design{"设计时", "设计时", "设计时"};
    // Each trigger builds a fresh window, so captions set by an earlier command never carry over
    // to a later one.
    const Case cases[] = {
        {"N012", 1, 0, "", design},
        {"N022", 2, 0, "", {"[盘存专用]", "[盘存药库]", "[盘存人员]"}},
        {"N012", 1, 0, "", design}, // a fresh window: the stocktake captions are gone
        {"N024", 15, 0, "", {"[盘存专用]", "[盘存药房]", "[盘存人员]"}},
        {"N091", 8, 0, "药库：报损出库", {"[报损专用]", "设计时", "设计时"}},
        {"N042", 4, 6, "", design},
        {"N053", 18, 7, "", design},
        {"N041", 18, 4, "", design}, // PrintKind is left as it was
    };
    for (const Case& c : cases) {
        // Reset before each trigger, so an expected 0 means the command left FormMode alone.
        program.session.FormMode = 0;
        window.commandAction(c.command)->trigger();
        QCOMPARE(probe.printKind, c.printKind);
        QCOMPARE(probe.formMode, c.formMode);
        QCOMPARE(probe.title, c.title);
        QCOMPARE(probe.labels, c.labels);
    }
    // One window per case: eight cases, eight windows.
    QCOMPARE(probe.opened, 8);
}

void TstMainWindow::lockScreenNeedsTheOperatorsPassword()
{
    TestProgram program;
    program.logInAdministrator();
    // The lock screen must check the stored digest of the operator's password.
    QVERIFY(program.db.exec({"UPDATE Public_User SET pwd=? WHERE bh='1000'", {passwordDigest("秘密")}}));
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([](QWidget* w) {
        QCOMPARE(w->objectName(), "TfrmSP");
        QCOMPARE(w->windowTitle(), "管理员[1000]");
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!w->close());
        typeInto(control<QLineEdit>(w, "edtPwd"), "错误");
        // clickButton returns only after the error box it raises is closed, so the queued answer()
        // below runs meanwhile and the dialog is still shown afterwards.
        clickButton(w, "btnJp"); // the box it opens is answered by the next step while this one waits
        QVERIFY(w->isVisible());
    });
    driver.answer();
    // Second try with the right password unlocks and closes the lock screen.
    driver.then([](QWidget* w) {
        QVERIFY(w->isVisible());
        typeInto(control<QLineEdit>(w, "edtPwd"), "秘密");
        clickButton(w, "btnJp");
    });
    window.commandAction("N028")->trigger();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QCOMPARE(driver.texts, QStringList{"解屏密码错误！"});
    // Unlocking does not quit the program.
    QCOMPARE(program.system.quitCount, 0);

    // no operator: nothing unlocks, only the exit leaves
    program.session.OperatorNo.clear();
    driver.then([](QWidget* w) {
        QCOMPARE(w->windowTitle(), "锁屏");
        // With no operator, unlocking can only fail. The click is deferred so its error box goes
        // to the next queued answer, after which btnQuit ends the program.
        clickLater(w, "btnJp");
    });
    driver.answer().then([](QWidget* w) { clickButton(w, "btnQuit"); });
    window.commandAction("N028")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(program.system.quitCount, 1);
}

void TstMainWindow::backupAndExitCopiesTheDatabase()
{
    TestProgram program;
    // a server workstation backs up at exit where Sys.ini asks it to
    QVERIFY(SysIni::write(program.ctx.dataPath("Sys.ini"), "Backup", "OnExit", "1"));
    QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd) VALUES('备份前的厂商')", {}}));
    QVERIFY(!QFileInfo::exists(program.ctx.dataPath("dbbak")));
    // The copy is expected at dbbak/<today>/<backup file name> under the data folder.
    const QString copy = program.ctx.dataPath("dbbak/" + QDate::currentDate().toString("yyyy-MM-dd") + "/"
                                              + backupFileName(program.db));
    MainWindow window(program.ctx, allCommandWindows());
    for (int round = 0; round < 2; ++round) {
        ModalDriver driver;
        driver.then([](QWidget* w) {
            QCOMPARE(w->objectName(), "TfrmQuit");
            QVERIFY(control<QLineEdit>(w, "edt1")->text().endsWith(
                QDir::toNativeSeparators("dbbak/" + QDate::currentDate().toString("yyyy-MM-dd") + "/")));
            clickButton(w, "btn1");
        });
        // Each round opens the exit dialog and takes btn1, which backs up and quits; the counted
        // quit leaves the window alive for round two.
        clickButton(&window, "btnQuit");
        QVERIFY(driver.done());
        QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
        QCOMPARE(program.system.quitCount, round + 1);
        // Rows added after round one go into the second backup, which replaces the first. The row
        // added after round two is in neither.
        QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd) VALUES('第二次')", {}}));
    }
    QCOMPARE(program.system.shutdownCount, 0);
    QVERIFY(QFileInfo(copy).size() > 0);
    // the second backup of the day replaced the first and is a complete database
    SKIP_ON_SERVER("a server's backup is its dump, restored and read back in tst_ServerBackup");
    // Opens the copy as a database in its own right to prove it is complete: it must hold both
    // rows present at the second exit.
    Database backup{firstRunContent()};
    QString error;
    QVERIFY2(backup.open(copy, &error), qPrintable(error));
    QCOMPARE(columnTexts(backup, {"SELECT cd FROM jb_cd order by id", {}}), (QStringList{"备份前的厂商", "第二次"}));
}

// The exit dialog offers its backup always on the file; on a server only where Sys.ini says [Backup] OnExit=1.
void TstMainWindow::exitBackupOnServerOnlyWhereSysIniAsks()
{
    TestProgram program;
    const bool server = program.db.dialect().isServer();
    MainWindow window(program.ctx, allCommandWindows());
    // OnExit absent, "0" and "1": on a file database the backup is always offered, on a server
    // only for "1".
    for (const QString& onExit : {QString(), QStringLiteral("0"), QStringLiteral("1")}) {
        QVERIFY(SysIni::write(program.ctx.dataPath("Sys.ini"), "Backup", "OnExit", onExit));
        const bool offered = !server || onExit == "1";
        ModalDriver driver;
        driver.then([&](QWidget* w) {
            QCOMPARE(w->objectName(), "TfrmQuit");
            QCOMPARE(control<QToolButton>(w, "btn1")->isVisible(), offered);
            QCOMPARE(control<QLineEdit>(w, "edt1")->isVisible(), offered);
            QCOMPARE(control<QToolButton>(w, "SpeedButton1")->isVisible(), true);
            // btn2 leaves the dialog without quitting, so no round quits and nothing is backed up.
            clickButton(w, "btn2");
        });
        clickButton(&window, "btnQuit");
        QVERIFY(driver.done());
        QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    }
    QCOMPARE(program.system.quitCount, 0);
    QVERIFY(!QFileInfo::exists(program.ctx.dataPath("dbbak")));
}

void TstMainWindow::exitDialogLeavesWithoutBackupOrShutsDown()
{
    TestProgram program;
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    // Three triggers each consume one queued step: btn2 cancels, SpeedButton1 quits without a
    // backup, btn3 shuts down and quits too, so the quit count reaches 2.
    driver.then([](QWidget* w) { clickButton(w, "btn2"); });
    window.commandAction("N056")->trigger();
    QCOMPARE(program.system.quitCount, 0);
    driver.then([](QWidget* w) { clickButton(w, "SpeedButton1"); });
    window.commandAction("N056")->trigger();
    QCOMPARE(program.system.quitCount, 1);
    QCOMPARE(program.system.shutdownCount, 0);
    driver.then([](QWidget* w) { clickButton(w, "btn3"); });
    window.commandAction("N056")->trigger();
    QCOMPARE(program.system.shutdownCount, 1);
    QCOMPARE(program.system.quitCount, 2);
    QVERIFY(!QFileInfo::exists(program.ctx.dataPath("dbbak")));
    QVERIFY(driver.done());
}

void TstMainWindow::backgroundIsChosenAndRemembered()
{
    TestProgram program;
    const QString picture = program.ctx.dataPath("我的背景.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(picture));
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        // The command must open a QFileDialog named dlgOpenPic1 as its modal.
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), "dlgOpenPic1");
        dialog->selectFile(picture);
        static_cast<QDialog*>(dialog)->accept();
    });
    window.commandAction("N074")->trigger();
    QVERIFY(driver.done());
    QCOMPARE(program.ctx.settings().backgroundImage(), picture);
    QCOMPARE(window.findChild<BackgroundPicture*>("imgMain")->picture().size(), QSize(40, 30));
    // cancelling changes nothing
    driver.then([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    window.commandAction("N074")->trigger();
    QCOMPARE(program.ctx.settings().backgroundImage(), picture);

    // the next start shows the stored picture; a missing one is reported and start-up goes on to the login
    recordOrganisation(program);
    // An empty command set is enough to start and log in; the stored picture is loaded at
    // start-up.
    MainWindow next(program.ctx, {});
    logIn(driver);
    next.show();
    QTRY_VERIFY(driver.done());
    QTRY_COMPARE(next.findChild<BackgroundPicture*>("imgMain")->picture().size(), QSize(40, 30));
    // With no skin stored yet, skin 1 applies.
    QCOMPARE(currentSkin(), 1); // no skin saved yet
    QVERIFY(QFile::remove(picture));
    program.ctx.settings().setSkinId(10);
    MainWindow broken(program.ctx, {});
    // The load failure is reported before the login; this answer() is queued ahead of the login
    // step for that reason.
    driver.answer();
    logIn(driver);
    broken.show();
    QTRY_VERIFY(driver.done());
    QVERIFY(driver.texts.last().contains("背景图片无法加载"));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    // Skin 10 is applied even though the picture could not be loaded.
    QCOMPARE(currentSkin(), 10); // the saved skin applies although the picture failed
}

void TstMainWindow::manualOpensWithTheDesktop()
{
    TestProgram program;
    MainWindow window(program.ctx, allCommandWindows());
    window.commandAction("N057")->trigger();
    window.outlookButton("N057")->click();
    // Action and outlook button each open the manual once through the system object; the manual
    // lives in the program folder, not the data folder.
    QCOMPARE(program.system.openedDocuments.size(), 2);
    QCOMPARE(program.system.openedDocuments[0], program.ctx.programPath("药库药房管理系统说明书.doc"));
}

void TstMainWindow::unreadableDatabaseIsReportedAndOnlyExitRemains()
{
    TestProgram program;
    // Every read of the closed database fails, and each failure shows a box that the answers below
    // consume in order.
    program.db.close();
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    driver.answer();                   // the organisation check fails
    driver.answer().answer();          // the login's operator list and organisation fail
    // The login still opens. Its button is deferred so the failing login's box can be answered
    // before btn1 exits.
    driver.then([](QWidget* w) {
        QCOMPARE(w->objectName(), "TfrmLogin");
        clickLater(w, "btnLogin");
    });
    driver.answer();                   // the login itself fails too
    driver.then([](QWidget* w) { clickButton(w, "btn1"); });
    window.firstActivation();
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
    QCOMPARE(program.system.quitCount, 1);
    QVERIFY(program.session.OperatorNo.isEmpty());
}

QTEST_MAIN(TstMainWindow)
#include "tst_MainWindow.moc"
