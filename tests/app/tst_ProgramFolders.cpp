/*
 * Checks how ProgramFolders chooses the program folder (what is shipped) and the data folder (what
 * is written), and how report templates resolve between the shipped copy and the operator's copy.
 * locate() is fed made-up install layouts under a shared temporary root. prepare() creates the
 * data folder's dbbak and copies the shipped templates. reportTemplate and editableReportTemplate
 * then answer from the state prepare and later edits leave. The remaining tests point a
 * TestProgram's folders at such a layout and check that the designer, the exit dialog, the about
 * window and installationProblems read and write in the data folder.
 */
#include "app/AppCommands.h"
#include "app/AboutWindow.h"
#include "core/CommandWindows.h"
#include "app/MainWindow.h"
#include "core/ProgramFolders.h"
#include "app/QuitDialog.h"
#include "printing/PrintToolsWindow.h"
#include "printing/ReportDesigner.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>
#include <unistd.h>

namespace {

// Creates parent folders first. The write truncates any earlier content, so a later call replaces
// a template completely.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, so a comparison fails instead of
    // aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString labelText(QWidget* window, const QString& name)
{
    auto* label = control<QLabel>(window, name);
    // A missing label yields a placeholder naming it, so the failing comparison shows which label
    // was absent.
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

} // namespace

// Where the program reads what it ships and writes what it keeps: beside a writable program, or in the operator's
// data folder for an installed one, with the shipped report templates behind the operator's copies.
class TstProgramFolders : public QObject
{
    Q_OBJECT
private slots:
    void writableProgramFolderKeepsTheDataBesideIt();
    void installedProgramKeepsTheDataInTheOperatorsFolder();
    void readOnlyPortableCopyKeepsTheDataInTheOperatorsFolder();
    void preparedDataFolderCopiesTheShippedTemplates();
    void operatorsChangesOutliveANewerProgram();
    void sharedFolderUsesItsOwnTemplates();
    void designerSavesIntoTheDataFolderAndReportsUseIt();
    void exitBackupGoesIntoTheDataFolder();
    void failedExitBackupSaysWhyAndStays();
    void aboutWindowTellsWhereTheDataIs();
    void installationCheckNamesWhatIsMissing();

private:
    // One temporary root for every test in this object, removed when the object is destroyed.
    QTemporaryDir m_root;
};

void TstProgramFolders::writableProgramFolderKeepsTheDataBesideIt()
{
    const QString bin = m_root.filePath("build/bin");
    // A RepMod folder beside a writable executable marks a self-contained copy: program and data
    // share the executable's folder.
    QDir().mkpath(bin + "/RepMod");
    const ProgramFolders folders = ProgramFolders::locate(bin, m_root.filePath("home/ykyf"));
    QCOMPARE(folders.program, bin);
    QCOMPARE(folders.data, bin);
    QVERIFY(!folders.separate());
    QCOMPARE(folders.dataPath("d.mdb"), bin + "/d.mdb");
}

void TstProgramFolders::installedProgramKeepsTheDataInTheOperatorsFolder()
{
    const QString prefix = m_root.filePath("usr");
    QDir().mkpath(prefix + "/bin");
    // A share/ykyf folder beside the bin folder marks an installed program; its data goes to the
    // operator's folder given as the second argument.
    QDir().mkpath(prefix + "/share/ykyf/RepMod");
    // even when the executable's folder could be written (an administrator's session), nothing is written there
    const ProgramFolders folders = ProgramFolders::locate(prefix + "/bin", m_root.filePath("home/.local/ykyf"));
    QCOMPARE(folders.program, prefix + "/share/ykyf");
    QCOMPARE(folders.data, m_root.filePath("home/.local/ykyf"));
    QVERIFY(folders.separate());
    QCOMPARE(folders.programPath("defGround.jpg"), prefix + "/share/ykyf/defGround.jpg");
}

void TstProgramFolders::readOnlyPortableCopyKeepsTheDataInTheOperatorsFolder()
{
    if (geteuid() == 0)
        QSKIP("the superuser may write into any folder");
    const QString copy = m_root.filePath("cdrom/ykyf");
    QDir().mkpath(copy + "/RepMod");
    // Read-only for the owner, so locate() must send the data to the operator's folder even though
    // the templates sit beside the program.
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
    const ProgramFolders folders = ProgramFolders::locate(copy, m_root.filePath("home/ykyf"));
    // Restores write permission at once so the temporary root can still be deleted.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(folders.program, copy);
    QCOMPARE(folders.data, m_root.filePath("home/ykyf"));
}

void TstProgramFolders::preparedDataFolderCopiesTheShippedTemplates()
{
    const ProgramFolders folders{m_root.filePath("p1/share"), m_root.filePath("p1/data")};
    writeFile(folders.programPath("RepMod/ykkc.fr3"), "<p>库存</p>");
    writeFile(folders.programPath("RepMod/ykrk.fr3"), "<p>入库</p>");
    // The shipped template is read-only; the copy made in the data folder must still be writable
    // by its owner.
    QVERIFY(QFile::setPermissions(folders.programPath("RepMod/ykkc.fr3"), QFile::ReadOwner | QFile::ReadOther));

    QString error;
    QVERIFY2(folders.prepare(&error), qPrintable(error));
    QVERIFY(QFileInfo(folders.dataPath("dbbak")).isDir());
    QCOMPARE(readFile(folders.dataPath("RepMod/ykkc.fr3")), "<p>库存</p>");
    QCOMPARE(readFile(folders.dataPath("RepMod/ykrk.fr3")), "<p>入库</p>");
    QVERIFY(QFileInfo(folders.dataPath("RepMod/ykkc.fr3")).permissions() & QFile::WriteOwner);
    // an untouched copy reads the shipped template
    QVERIFY(!folders.templateChanged("ykkc.fr3"));
    // While the copy is unchanged, the shipped template is read, but edits go to the data copy.
    QCOMPARE(folders.reportTemplate("ykkc.fr3"), folders.programPath("RepMod/ykkc.fr3"));
    QCOMPARE(folders.editableReportTemplate("ykkc.fr3"), folders.dataPath("RepMod/ykkc.fr3"));
    // a template shipped nowhere is looked for where the operator saves it
    QCOMPARE(folders.reportTemplate("ypzl.fr3"), folders.dataPath("RepMod/ypzl.fr3"));
    // preparing again (the next start) changes nothing
    QVERIFY2(folders.prepare(&error), qPrintable(error));
    QCOMPARE(readFile(folders.dataPath("RepMod/ykrk.fr3")), "<p>入库</p>");
}

void TstProgramFolders::operatorsChangesOutliveANewerProgram()
{
    const ProgramFolders folders{m_root.filePath("p2/share"), m_root.filePath("p2/data")};
    // Contents carry a number so the test can tell which program version a copy came from.
    writeFile(folders.programPath("RepMod/ykkc.fr3"), "<p>库存 1</p>");
    writeFile(folders.programPath("RepMod/ykrk.fr3"), "<p>入库 1</p>");
    QString error;
    QVERIFY2(folders.prepare(&error), qPrintable(error));

    writeFile(folders.dataPath("RepMod/ykrk.fr3"), "<p>本院入库单</p>");
    writeFile(folders.dataPath("RepMod/ypzl.fr3"), "<p>本院药品资料</p>");
    // Writing over the data copy marks it changed, and reports then read it instead of the shipped
    // one.
    QVERIFY(folders.templateChanged("ykrk.fr3"));
    QCOMPARE(folders.reportTemplate("ykrk.fr3"), folders.dataPath("RepMod/ykrk.fr3"));
    QCOMPARE(folders.reportTemplate("ypzl.fr3"), folders.dataPath("RepMod/ypzl.fr3"));

    // a newer program ships new versions of both templates
    writeFile(folders.programPath("RepMod/ykkc.fr3"), "<p>库存 2</p>");
    writeFile(folders.programPath("RepMod/ykrk.fr3"), "<p>入库 2</p>");
    // The unchanged ykkc copy already reads the newer shipped file, before any prepare.
    QCOMPARE(folders.reportTemplate("ykkc.fr3"), folders.programPath("RepMod/ykkc.fr3"));
    QVERIFY2(folders.prepare(&error), qPrintable(error));
    // prepare() refreshes unchanged copies to the new shipped text and leaves changed ones and
    // operator-only templates alone.
    QCOMPARE(readFile(folders.dataPath("RepMod/ykkc.fr3")), "<p>库存 2</p>"); // the untouched copy follows
    QVERIFY(!folders.templateChanged("ykkc.fr3"));
    QCOMPARE(readFile(folders.dataPath("RepMod/ykrk.fr3")), "<p>本院入库单</p>"); // the operator's stays
    QCOMPARE(folders.reportTemplate("ykrk.fr3"), folders.dataPath("RepMod/ykrk.fr3"));
    QCOMPARE(readFile(folders.dataPath("RepMod/ypzl.fr3")), "<p>本院药品资料</p>");

    // removing the operator's copy brings the shipped template back, and the next start copies it again
    QVERIFY(QFile::remove(folders.dataPath("RepMod/ykrk.fr3")));
    // With the data copy gone, reads fall back to the shipped file; the next prepare() copies it
    // again.
    QCOMPARE(folders.reportTemplate("ykrk.fr3"), folders.programPath("RepMod/ykrk.fr3"));
    QVERIFY2(folders.prepare(&error), qPrintable(error));
    QCOMPARE(readFile(folders.dataPath("RepMod/ykrk.fr3")), "<p>入库 2</p>");
}

void TstProgramFolders::sharedFolderUsesItsOwnTemplates()
{
    const QString folder = m_root.filePath("portable");
    writeFile(folder + "/RepMod/ykkc.fr3", "<p>库存</p>");
    // Program and data share one folder, so nothing is copied and no .shipped.ini is written
    // there.
    const ProgramFolders folders{folder, folder};
    QString error;
    QVERIFY(folders.prepare(&error));
    QVERIFY(!QFileInfo::exists(folder + "/RepMod/.shipped.ini"));
    QCOMPARE(folders.reportTemplate("ykkc.fr3"), folder + "/RepMod/ykkc.fr3");
    QCOMPARE(folders.editableReportTemplate("ykkc.fr3"), folder + "/RepMod/ykkc.fr3");
}

void TstProgramFolders::designerSavesIntoTheDataFolderAndReportsUseIt()
{
    TestProgram program;
    program.logInAdministrator();
    const QString shipped = m_root.filePath("p3/share");
    // Shipped templates in their own folder, data in the program's directory, then prepared so a
    // data copy exists.
    program.ctx.folders = {shipped, program.dir()};
    writeFile(shipped + "/RepMod/ykkc.fr3", "<p>{{Memo1}}</p>");
    QString error;
    QVERIFY2(program.ctx.folders.prepare(&error), qPrintable(error));
    // The designer is expected to work on ykkc.fr3 for PrintKind 3.
    program.session.PrintKind = 3;
    program.session.PrintSql = {"select * from yk_kcsub", {}};

    PrintToolsWindow window(program.ctx);
    window.show();
    QCOMPARE(window.templatePath(), shipped + "/RepMod/ykkc.fr3");
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        auto* source = control<QPlainTextEdit>(w, "edtSource");
        QVERIFY(source);
        QCOMPARE(source->toPlainText(), "<p>{{Memo1}}</p>");
        source->setPlainText("<p>{{Memo1}} 本院库存</p>");
        QVERIFY(clickButton(w, "btnSave"));
        QVERIFY(clickButton(w, "btnBack"));
    });
    // F7 opens the designer as a modal window, which the queued step edits, saves and leaves.
    QTest::keyClick(&window, Qt::Key_F7);
    QTRY_VERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    // Saving writes only the data copy; the shipped file keeps its text, and the window now reads
    // the edited copy.
    QCOMPARE(readFile(shipped + "/RepMod/ykkc.fr3"), "<p>{{Memo1}}</p>");
    QCOMPARE(readFile(program.ctx.dataPath("RepMod/ykkc.fr3")), "<p>{{Memo1}} 本院库存</p>");
    QCOMPARE(window.templatePath(), program.ctx.dataPath("RepMod/ykkc.fr3"));
    bool found = false;
    QCOMPARE(window.templateSource(&found), "<p>{{Memo1}} 本院库存</p>");
}

void TstProgramFolders::exitBackupGoesIntoTheDataFolder()
{
    TestProgram program;
    program.ctx.folders = {m_root.filePath("p4/share"), program.dir()};
    QuitDialog dialog(program.ctx);
    auto* folder = control<QLineEdit>(&dialog, "edt1");
    QVERIFY(folder);
    QVERIFY2(folder->text().startsWith(QDir::toNativeSeparators(program.dir() + "/dbbak/")), qPrintable(folder->text()));
}

void TstProgramFolders::failedExitBackupSaysWhyAndStays()
{
    // the day's backup folder cannot be made (a file stands where dbbak should be): the operator reads why, and
    // the program keeps running with its dialog open
    TestProgram program;
    program.ctx.folders = {m_root.filePath("p6/share"), program.dir()};
    QFile blocker(program.dir() + "/dbbak");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QuitDialog dialog(program.ctx);
    dialog.show();
    // The folder is read before the click so the expected message can be built from exactly what
    // the dialog shows.
    const QString folder = control<QLineEdit>(&dialog, "edt1")->text();

    ModalDriver driver;
    driver.answer();
    QVERIFY(clickButton(&dialog, "btn1"));
    QTRY_VERIFY2(driver.done(), qPrintable(driver.texts.join(" | ") + " / " + driver.unexpected.join(" | ")));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    // The backup reports the folder it could not create and does not quit; the blocking file is
    // left in place.
    QCOMPARE(driver.texts, QStringList{"无法创建备份目录：" + folder});
    QCOMPARE(program.system.quitCount, 0);
    QVERIFY(dialog.isVisible());
    QVERIFY(QFileInfo(program.dir() + "/dbbak").isFile());
}

void TstProgramFolders::aboutWindowTellsWhereTheDataIs()
{
    TestProgram program;
    program.ctx.folders = {m_root.filePath("p5/share"), program.dir()};
    MainWindow window(program.ctx, allCommandWindows());
    QAction* about = window.commandAction("N27");
    QVERIFY(about);
    QCOMPARE(about->text(), "10-关于");
    auto* menu = window.findChild<QMenu*>("N16");
    QVERIFY(menu);
    QCOMPARE(menu->actions().last(), about);
    // Even all-zero rights keep the about item enabled.
    window.applyPermissions(QString(45, '0')); // everybody may look
    QVERIFY(about->isEnabled());

    ModalDriver driver;
    driver.then([&](QWidget* w) {
        QCOMPARE(w->objectName(), "frmAbout");
        QCOMPARE(w->windowTitle(), "关于");
        QCOMPARE(labelText(w, "lblDataFolder"), QDir::toNativeSeparators(program.dir()));
        QCOMPARE(labelText(w, "lblDatabase"), QDir::toNativeSeparators(program.dir() + "/d.mdb"));
        QCOMPARE(labelText(w, "lblProgramFolder"), QDir::toNativeSeparators(m_root.filePath("p5/share")));
        const qint64 size = QFileInfo(program.dir() + "/d.mdb").size();
        // The size appears as formatted by a Chinese locale, grouping separators included.
        QVERIFY2(labelText(w, "lblDatabaseSize").contains(QLocale(QLocale::Chinese).toString(size)),
                 qPrintable(labelText(w, "lblDatabaseSize")));
        QVERIFY2(QRegularExpression(R"(^SQLite 3\.\d+\.\d+$)").match(labelText(w, "lblEngine")).hasMatch(),
                 qPrintable(labelText(w, "lblEngine")));
        QVERIFY(QRegularExpression(R"(^\d+\.\d+\.\d+$)").match(labelText(w, "lblVersion")).hasMatch());
        // Opening the data folder goes through the system object and is recorded in
        // openedDocuments.
        QVERIFY(clickButton(w, "btnOpenDataFolder"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    about->trigger();
    QTRY_VERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(program.system.openedDocuments, QStringList{program.dir()});
}

void TstProgramFolders::installationCheckNamesWhatIsMissing()
{
    TestProgram program;
    // The built program's folder comes from the environment; a complete build must report no
    // problems.
    const QString built = qEnvironmentVariable("YKYF_PROGRAM_DIR");
    program.ctx.folders = {built, program.dir()};
    QStringList problems = installationProblems(program.ctx);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

    const QString bare = m_root.filePath("p6/share");
    writeFile(bare + "/RepMod/ykkc.fr3", "<p></p>");
    program.ctx.folders = {bare, program.dir()};
    program.db.close();
    problems = installationProblems(program.ctx);
    const QString all = problems.join('\n');
    QVERIFY2(all.contains("数据库没有打开"), qPrintable(all));
    // ykrk.fr3 is shipped nowhere, so it is looked for in the data folder and that path is
    // reported; ykkc.fr3 exists and is not named.
    QVERIFY2(all.contains("找不到报表文件：" + QDir::toNativeSeparators(program.dir() + "/RepMod/ykrk.fr3")), qPrintable(all));
    QVERIFY2(!all.contains("ykkc.fr3"), qPrintable(all));
    QVERIFY2(all.contains("找不到操作手册"), qPrintable(all));
    QVERIFY2(all.contains("背景图片无法加载"), qPrintable(all));
}

QTEST_MAIN(TstProgramFolders)
#include "tst_ProgramFolders.moc"
