/*
 * Exercises backup (command N016) and restore (command N026) of the open database, both through
 * the main window and by calling backupDatabase and restoreDatabase directly. Window-driven tests
 * queue the expected windows on a ModalDriver before triggering the command, so each dialog,
 * message box and file dialog is handled in the order it appears. checkClean then rejects leftover
 * steps and unplanned windows. Direct calls check the RestoreOutcome, the error text and the
 * progress callbacks. They also check that a refused, busy or stopped operation leaves the live
 * database and the backup folder as they were.
 */
#include "admin/DatabaseBackup.h"
#include "masterdata/FirstRunContent.h"
#include "core/CommandTable.h"
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "db/TextSearch.h"
#include "support/Fixtures.h"
#include "support/Grids.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/RecordGrid.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The backup window's default path and the restore's proposed file both sit under dbbak/ followed
// by this date, so tests build expected paths from it.
QString today()
{
    return QDate::currentDate().toString("yyyy-MM-dd");
}

// Reads jb_cd's cd column in id order, so a comparison checks both which rows exist and the order
// they were inserted.
QStringList manufacturers(Database& db)
{
    QStringList names;
    for (const QSqlRecord& r : db.records({"SELECT cd FROM jb_cd ORDER BY id", {}}))
        names << r.value(0).toString();
    return names;
}

// `count` manufacturers with codes of `codeLength` characters, in one statement: a file of some size.
void addManufacturers(Database& db, int count, int codeLength)
{
    // The recursive CTE counts i from 1 up to count, and one INSERT...SELECT writes all the rows.
    // Each cd is a fixed prefix followed by i. Each py is the first codeLength characters of the
    // hex text of a zeroblob of codeLength bytes, so it is exactly codeLength characters long. For
    // example, 3000 rows with codeLength 200 add about 600 KB of codes.
    QVERIFY(db.exec({"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                     " INSERT INTO jb_cd(cd, py) SELECT '厂商' || i, substr(hex(zeroblob(?)), 1, ?) FROM n",
                     {count, codeLength, codeLength}}));
}

// Fails unless the driver reports done and has recorded no unexpected windows; any recorded ones
// are joined with '|' into the failure message.
void checkClean(ModalDriver& driver)
{
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('|')));
}

// Runs the backup or restore command, answering the restore's question with Yes and every notice with OK.
ModalDriver& runCommand(ModalDriver& driver, MainWindow& window, const QString& command, int notices,
                        const QString& folder = {})
{
    // The first window must be the command's own window: TfrmDBBak for N016, TfrmDBRestore
    // otherwise. With no folder, btn2 starts the operation on the path already shown. With a
    // folder, btn1 opens the folder dialog instead, because the path box cannot be typed into.
    driver.then([command, folder](QWidget* w) {
        QCOMPARE(w->objectName(), command == "N016" ? "TfrmDBBak" : "TfrmDBRestore");
        if (!folder.isEmpty()) {
            auto* edit = control<QLineEdit>(w, "edt1");
            // the path box is read-only: the folder comes through the folder button
            QVERIFY(edit->isReadOnly());
        }
        clickLater(w, folder.isEmpty() ? "btn2" : "btn1");
    });
    if (!folder.isEmpty()) {
        // The folder dialog must carry this title; it is pointed at the folder and accepted as if
        // the user picked it.
        driver.then([folder](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), "选择路径");
            dialog->setDirectory(folder);
            dialog->selectFile(folder);
            static_cast<QDialog*>(dialog)->accept();
        });
        if (command == "N016")
            driver.answer(); // the picked path is shown
        // Back in the command window after the pick, btn2 starts the operation on the chosen
        // folder.
        driver.then([](QWidget* w) { clickLater(w, "btn2"); });
    }
    // Only the restore asks for confirmation before overwriting; Yes lets it proceed.
    if (command == "N026")
        driver.answer(QMessageBox::Yes);
    // A success is one notice; a refusal adds an error box before the failure notice, which is why
    // unusableFilesAreRefused passes 2.
    for (int i = 0; i < notices; ++i)
        driver.answer();
    // The command window is still open after the operation, so the last step clicks its btn3 to
    // end the command.
    driver.then([](QWidget* w) { clickLater(w, "btn3"); });
    // Every step is queued before this call, because the command's windows appear while trigger
    // runs.
    window.commandAction(command)->trigger();
    return driver;
}

// Records the upgrade windows shown while it lives, with their text.
class UpgradeWindowWatch : public QObject
{
public:
    // The filter is installed on the whole application, so a Show event of any object reaches
    // eventFilter while the watch exists.
    UpgradeWindowWatch() { qApp->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only an object named frmUpgrade that is a QProgressDialog counts; its label text is
        // taken as it stands when shown.
        if (event->type() == QEvent::Show && watched->objectName() == "frmUpgrade") {
            if (auto* window = qobject_cast<QProgressDialog*>(watched))
                texts << window->labelText();
        }
        // Returning false lets every event continue to its target; the watch only observes.
        return false;
    }
};

} // namespace

// Backup and restore of the open database through the main window's commands, and their failures.
class TstBackupRestore : public QObject
{
    Q_OBJECT
private slots:
    void backupThenRestoreWhileTheProgramRuns_data();
    void backupThenRestoreWhileTheProgramRuns();
    void aRestoreGoesThroughBesideALongList();
    void pickedFoldersAreUsedAndRemembered();
    void unusableFilesAreRefused_data();
    void unusableFilesAreRefused();
    void restoreWithoutExclusiveAccessChangesNothing();
    void stoppedCopiesLeaveEverythingAsItWas();
    void anOlderFileGetsWhatItLacks();
    void anOlderBackupIsUpgradedUnderTheUpgradeWindow();
};

// The same scenario runs once in each SQLite journal mode the live database can be in.
void TstBackupRestore::backupThenRestoreWhileTheProgramRuns_data()
{
    QTest::addColumn<QString>("journal");
    QTest::newRow("rollback journal") << "DELETE";
    QTest::newRow("write-ahead log") << "WAL";
}

void TstBackupRestore::backupThenRestoreWhileTheProgramRuns()
{
    QFETCH(QString, journal);
    TestProgram program;
    program.logInAdministrator();
    // The journal mode is set on the live connection before anything else, so the backup and
    // restore run against it.
    QVERIFY(program.db.exec({"PRAGMA journal_mode=" + journal, {}}));
    QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd, py, wb) VALUES('备份前的厂商', 'BFQ', 'TUU')", {}}));
    MainWindow window(program.ctx, allCommandWindows());

    // the day's folder is made, dbbak included
    QVERIFY(!QFileInfo::exists(program.ctx.programPath("dbbak")));
    {
    ModalDriver driver;
    driver.then([](QWidget* w) {
        QCOMPARE(w->windowTitle(), "数据备份");
        // The default path shown must end in dbbak/<today>/ with the platform's separators.
        QVERIFY(control<QLineEdit>(w, "edt1")->text().endsWith(QDir::toNativeSeparators("dbbak/" + today() + "/")));
        clickLater(w, "btn2");
    });
    driver.answer();
    driver.then([](QWidget* w) { clickLater(w, "btn3"); });
    window.commandAction("N016")->trigger();
    checkClean(driver);
    QCOMPARE(driver.texts, QStringList{"数据备份成功"});
    QCOMPARE(driver.titles, QStringList{"提示"});
    }
    // The backup writes d.mdb into the dated folder. The folder must hold no other file, such as a
    // temporary copy.
    const QString copy = program.ctx.programPath("dbbak/" + today() + "/d.mdb");
    QVERIFY(QFileInfo::exists(copy));
    QCOMPARE(QDir(QFileInfo(copy).path()).entryList(QDir::Files), QStringList{"d.mdb"});

    // the data changes after the backup, then the backup comes back with the program running
    QVERIFY(program.db.exec({"DELETE FROM jb_cd", {}}));
    QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd, py, wb) VALUES('备份后的厂商', 'BFH', 'TUR')", {}}));
    {
        ModalDriver restore;
        runCommand(restore, window, "N026", 1);
        checkClean(restore);
        QCOMPARE(restore.texts, (QStringList{"恢复后所有数据将被覆盖，确定继续吗？", "数据恢复成功"}));
        QCOMPARE(restore.titles, (QStringList{"系统提示", "提示"}));
        QCOMPARE(manufacturers(program.db), QStringList{"备份前的厂商"});
    }

    // the windows work on the restored data through the same connection
    {
        // The list window of N021 reads through program.db, so its one row shows that the restored
        // data is reachable through the existing connection.
        ModalDriver list;
        list.then([](QWidget* w) {
            QCOMPARE(Grids::values(control<RecordGrid>(w, "dbgrdShow"), "cd"), QStringList{"备份前的厂商"});
            QTest::keyClick(w, Qt::Key_Escape);
        });
        window.commandAction("N021")->trigger();
        checkClean(list);
    }
    QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd) VALUES('恢复后新增')", {}}));
    QCOMPARE(manufacturers(program.db), (QStringList{"备份前的厂商", "恢复后新增"}));
    // No file with the .restore suffix may remain beside the live database after a restore.
    QVERIFY(!QFileInfo::exists(program.ctx.databasePath() + ".restore"));

    // a second backup of the day replaces the first
    {
        ModalDriver again;
        runCommand(again, window, "N016", 1);
        checkClean(again);
    }
    // The copy is opened on a separate Database to read it directly. It must hold the rows present
    // at the second backup, so that backup replaced the first copy. It must also be in rollback
    // journal mode even when the live database runs WAL.
    Database backup{firstRunContent()};
    QString error;
    QVERIFY2(backup.open(copy, &error), qPrintable(error));
    QCOMPARE(manufacturers(backup), (QStringList{"备份前的厂商", "恢复后新增"}));
    QCOMPARE(backup.value({"PRAGMA journal_mode", {}}).toString(), "delete");
}

void TstBackupRestore::aRestoreGoesThroughBesideALongList()
{
    TestProgram program;
    program.logInAdministrator();
    // 3000 rows are more than the list's first read, so the grid is left with rows still to fetch
    // (canFetchMore is asserted below).
    addManufacturers(program.db, 3000, 4);
    MainWindow window(program.ctx, allCommandWindows());
    {
        ModalDriver backup;
        runCommand(backup, window, "N016", 1);
        checkClean(backup);
    }
    const int backedUp = program.db.value({"SELECT COUNT(*) FROM jb_cd", {}}).toInt();
    // Deleting rows above id 1000 makes the live data differ from the backup, so the restore's
    // effect can be measured by count.
    QVERIFY(program.db.exec({"DELETE FROM jb_cd WHERE id > 1000", {}}));
    const QStringList before = manufacturers(program.db);

    // the manufacturers list stays open, its first screen read, beside the restore
    program.session.FormMode = findCommand("N021")->formMode;
    std::unique_ptr<QDialog> list(allCommandWindows().find("N021")(program.ctx, &window));
    // Non-modal, so the list stays open with its partly read query while the restore's modal
    // windows run.
    list->setWindowModality(Qt::NonModal);
    list->show();
    auto* grid = control<RecordGrid>(list.get(), "dbgrdShow");
    QVERIFY(grid->queryModel()->canFetchMore());
    {
        ModalDriver restore;
        runCommand(restore, window, "N026", 1);
        checkClean(restore);
        QCOMPARE(restore.texts, (QStringList{"恢复后所有数据将被覆盖，确定继续吗？", "数据恢复成功"}));
    }
    QCOMPARE(program.db.value({"SELECT COUNT(*) FROM jb_cd", {}}).toInt(), backedUp);
    // the list keeps the rows it showed before; one that had not read its end while the program waited reads on
    // from the restored file, in its order
    const QStringList after = Grids::values(grid, "cd");
    // The first FirstRows rows must match what was shown before the restore. The remainder may be
    // the old list, if it had been read to the end, or the restored rows in order. On failure the
    // message gives the list's length.
    QCOMPARE(after.mid(0, RecordModel::FirstRows), before.mid(0, RecordModel::FirstRows));
    QVERIFY2(after == before || after == manufacturers(program.db), qPrintable(QString::number(after.size())));
}

void TstBackupRestore::pickedFoldersAreUsedAndRemembered()
{
    TestProgram program;
    QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd) VALUES('甲厂')", {}}));
    MainWindow window(program.ctx, allCommandWindows());
    const QString folder = program.ctx.programPath("移动硬盘");
    QVERIFY(QDir().mkpath(folder));

    {
        ModalDriver driver;
        // The backup to a picked folder shows the picked path, in native form, as a notice before
        // the success message.
        runCommand(driver, window, "N016", 1, folder);
        checkClean(driver);
        QCOMPARE(driver.texts, (QStringList{QDir::toNativeSeparators(folder), "数据备份成功"}));
    }
    // The pick is stored in the session's BackupFolder; RestoreFolder must stay empty because only
    // the backup ran.
    QVERIFY(QFileInfo::exists(folder + "/d.mdb"));
    QCOMPARE(program.session.BackupFolder, folder);
    QVERIFY(program.session.RestoreFolder.isEmpty());

    // the next opening shows the default path again, and the folder dialog starts in the picked folder
    {
    // On reopening, the path box shows the default dated path again, not the picked one. The
    // folder dialog starts in the remembered folder; canonical paths are compared so separators or
    // links cannot cause a mismatch.
    ModalDriver reopen;
    reopen.then([](QWidget* w) {
        QVERIFY(control<QLineEdit>(w, "edt1")->text().endsWith(QDir::toNativeSeparators(today() + "/")));
        clickLater(w, "btn1");
    });
    reopen.then([folder](QWidget* w) {
        QCOMPARE(QDir(qobject_cast<QFileDialog*>(w)->directory()).canonicalPath(), QDir(folder).canonicalPath());
        // Rejecting the folder dialog must leave both the path box and BackupFolder unchanged.
        static_cast<QDialog*>(w)->reject();
    });
    reopen.then([](QWidget* w) {
        // cancelling the folder dialog changes nothing
        QVERIFY(control<QLineEdit>(w, "edt1")->text().endsWith(QDir::toNativeSeparators(today() + "/")));
        clickLater(w, "btn3");
    });
    window.commandAction("N016")->trigger();
    checkClean(reopen);
    }
    QCOMPARE(program.session.BackupFolder, folder);

    QVERIFY(program.db.exec({"DELETE FROM jb_cd", {}}));
    {
        // A restore from the picked folder reads d.mdb there, brings back the row the backup held,
        // and stores the folder in RestoreFolder.
        ModalDriver restore;
        runCommand(restore, window, "N026", 1, folder);
        checkClean(restore);
        QCOMPARE(restore.texts, (QStringList{"恢复后所有数据将被覆盖，确定继续吗？", "数据恢复成功"}));
    }
    QCOMPARE(program.session.RestoreFolder, folder);
    QCOMPARE(manufacturers(program.db), QStringList{"甲厂"});

    // No to the question changes nothing
    QVERIFY(program.db.exec({"DELETE FROM jb_cd", {}}));
    // Answering No to the question must end the restore. The only recorded text is the question,
    // and the deleted rows stay deleted.
    ModalDriver no;
    no.then([](QWidget* w) { clickLater(w, "btn2"); });
    no.answer(QMessageBox::No);
    no.then([](QWidget* w) { clickLater(w, "btn3"); });
    window.commandAction("N026")->trigger();
    checkClean(no);
    QCOMPARE(no.texts.size(), 1);
    QCOMPARE(manufacturers(program.db), QStringList());
}

void TstBackupRestore::unusableFilesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    // When the refusal column is empty, no error box is expected, so runCommand is told to expect
    // one notice instead of two.
    QTest::addColumn<QString>("refusal"); // part of the error box's text; empty: no error box
    QTest::newRow("no file") << "missing" << "";
    QTest::newRow("not a database") << "text" << "不是本系统的数据库";
    QTest::newRow("empty file") << "empty" << "缺少数据表";
    QTest::newRow("another program's database") << "foreign" << "缺少数据表";
    QTest::newRow("damaged database") << "damaged" << "不是本系统的数据库";
}

void TstBackupRestore::unusableFilesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    TestProgram program;
    QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd) VALUES('现有数据')", {}}));
    const QString folder = program.ctx.programPath("外来文件");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/d.mdb";
    // Several kilobytes of plain text under the database's file name.
    if (kind == "text") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("这不是数据库，只是一份说明。\n").repeated(500));
    } else if (kind == "empty") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == "foreign") {
        // A valid SQLite file that holds only an unrelated table, written through its own named
        // connection. The query is gone and the handle reset before removeDatabase, so the
        // connection name can be released.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec("CREATE TABLE notes(text)"));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("foreign");
    } else if (kind == "damaged") {
        // A real backup of a file enlarged by 3000 rows of 200-character codes is then overwritten
        // in place. Starting at the fourth 4096-byte block and stepping seven blocks at a time,
        // 600 bytes of 0xA5 go in 8 bytes past each block start. For example, the writes land at
        // 12296, 40968, 69640 and so on, while the offset is below the file size.
        addManufacturers(program.db, 3000, 200);
        QString error;
        QVERIFY2(backupDatabase(program.db, file, &error), qPrintable(error));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        for (qint64 at = 4096 * 3; at < size; at += 4096 * 7) {
            f.seek(at + 8);
            f.write(QByteArray(600, '\xA5'));
        }
    }
    const QString liveBefore = manufacturers(program.db).join(',');
    MainWindow window(program.ctx, allCommandWindows());
    ModalDriver driver;
    // The restore is run from the folder holding the prepared file, with one or two notices as
    // described in the data.
    runCommand(driver, window, "N026", refusal.isEmpty() ? 1 : 2, folder);
    checkClean(driver);
    // The last message is always the failure notice. When a refusal is expected, texts[1] is the
    // error box, since texts[0] is the question.
    QCOMPARE(driver.texts.last(), "数据恢复失败");
    QCOMPARE(driver.titles.last(), "提示");
    if (!refusal.isEmpty())
        QVERIFY2(driver.texts.at(1).contains(refusal), qPrintable(driver.texts.at(1)));
    // After a refused restore, the live rows must be unchanged and the database must still accept
    // writes. It must also pass integrity_check and have no leftover .restore file.
    QCOMPARE(manufacturers(program.db).join(','), liveBefore);
    QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd) VALUES('之后照常')", {}}));
    QString error;
    QCOMPARE(program.db.value({"PRAGMA integrity_check", {}}, &error).toString(), "ok");
    QVERIFY(!QFileInfo::exists(program.ctx.databasePath() + ".restore"));
}

void TstBackupRestore::restoreWithoutExclusiveAccessChangesNothing()
{
    TestProgram program;
    QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd) VALUES('备份的数据')", {}}));
    const QString copy = program.ctx.programPath("备份/d.mdb");
    QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
    QString error;
    QVERIFY2(backupDatabase(program.db, copy, &error), qPrintable(error));
    QVERIFY(program.db.exec({"UPDATE jb_cd SET cd='现在的数据'", {}}));

    // another copy of the program is in the middle of writing
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "second program");
    other.setDatabaseName(program.ctx.databasePath());
    QVERIFY(other.open());
    QSqlQuery writing(other);
    QVERIFY(writing.exec("BEGIN IMMEDIATE"));
    QVERIFY(writing.exec("INSERT INTO jb_cd(cd) VALUES('另一程序')"));
    const RestoreOutcome outcome = restoreDatabase(program.db, copy, &error);
    QCOMPARE(int(outcome), int(RestoreOutcome::Busy));
    QVERIFY(error.contains("其他程序"));
    // The transaction is committed, then the query, the handle and the named connection are
    // released in that order so removeDatabase can drop it.
    QVERIFY(writing.exec("COMMIT"));
    writing = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("second program");
    // The live data holds the updated row plus the other connection's committed row, so the busy
    // restore wrote nothing.
    QCOMPARE(manufacturers(program.db), (QStringList{"现在的数据", "另一程序"}));

    // once the other program is done, the restore goes through
    QCOMPARE(int(restoreDatabase(program.db, copy, &error)), int(RestoreOutcome::Restored));
    QCOMPARE(manufacturers(program.db), QStringList{"备份的数据"});
}

void TstBackupRestore::stoppedCopiesLeaveEverythingAsItWas()
{
    TestProgram program;
    // 2000 rows of 2000-character codes give about 4 MB, enough for the backup to report progress
    // several times.
    addManufacturers(program.db, 2000, 2000);
    const QString copy = program.ctx.programPath("dbbak/d.mdb");
    QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
    QString error;
    QList<qint64> seen;
    qint64 reportedTotal = 0;
    QVERIFY2(backupDatabase(program.db, copy, &error,
                            [&](qint64 done, qint64 total) {
                                seen << done;
                                reportedTotal = total;
                                return true;
                            }),
             qPrintable(error));
    QVERIFY2(seen.size() > 2, "a file of several megabytes is copied in several steps");
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    QCOMPARE(seen.last(), reportedTotal);
    const QByteArray firstCopy = [&] {
        QFile f(copy);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // a backup stopped half-way keeps the earlier copy of the day and leaves no partial file
    QVERIFY(program.db.exec({"DELETE FROM jb_cd WHERE id > 10", {}}));
    int calls = 0;
    // ++calls < 2 is true on the first report and false on the second, so the backup stops at its
    // second step and returns false.
    QVERIFY(!backupDatabase(program.db, copy, &error, [&](qint64, qint64) { return ++calls < 2; }));
    QFile kept(copy);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The earlier copy of the day must be byte-for-byte intact, and no partial file may remain
    // beside it.
    QCOMPARE(kept.readAll(), firstCopy);
    QCOMPARE(QDir(QFileInfo(copy).path()).entryList(QDir::Files), QStringList{"d.mdb"});

    // a restore stopped while it writes into the database leaves the database as it was
    qint64 halfway = 0;
    // The callback lets the restore run until done passes half the total plus 768, then stops it.
    // The restore must end as Cancelled.
    const RestoreOutcome outcome = restoreDatabase(program.db, copy, &error, [&](qint64 done, qint64 total) {
        halfway = total / 2;
        return done < halfway + 3 * 256;
    });
    QCOMPARE(int(outcome), int(RestoreOutcome::Cancelled));
    QVERIFY(halfway > 0);
    // The live database keeps its 10 rows and passes integrity_check. A full restore afterwards
    // still succeeds and brings back all 2000.
    QCOMPARE(Fixtures::count(program.db, "jb_cd"), 10);
    QCOMPARE(program.db.value({"PRAGMA integrity_check", {}}).toString(), "ok");
    QCOMPARE(int(restoreDatabase(program.db, copy, &error)), int(RestoreOutcome::Restored));
    QCOMPARE(Fixtures::count(program.db, "jb_cd"), 2000);
}

void TstBackupRestore::anOlderFileGetsWhatItLacks()
{
    TestProgram program;
    const QString copy = program.ctx.programPath("旧版/d.mdb");
    QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
    QString error;
    {
        // The older file starts from the first-run content. The jb_ghsfk table and the dayworm
        // column are then removed, and user_version is set to 0.
        Database old{firstRunContent()};
        QVERIFY2(old.open(copy, &error), qPrintable(error));
        QVERIFY(old.exec({"INSERT INTO jb_cd(cd) VALUES('旧厂商')", {}}));
        // an older file: no payment ledger, no operator rights extras
        QVERIFY(old.exec({"DROP TABLE jb_ghsfk", {}}));
        QVERIFY(old.exec({"ALTER TABLE Public_User DROP COLUMN dayworm", {}}));
        QVERIFY(old.exec({"PRAGMA user_version = 0", {}}));
    }
    // The restore must add what the file lacks: an empty jb_ghsfk table and a dayworm column that
    // accepts an update.
    QCOMPARE(int(restoreDatabase(program.db, copy, &error)), int(RestoreOutcome::Restored));
    QCOMPARE(manufacturers(program.db), QStringList{"旧厂商"});
    QCOMPARE(Fixtures::count(program.db, "jb_ghsfk"), 0);
    QVERIFY(program.db.exec({"UPDATE Public_User SET dayworm=30", {}}, &error));
}

void TstBackupRestore::anOlderBackupIsUpgradedUnderTheUpgradeWindow()
{
    TestProgram program;
    program.logInAdministrator();
    MainWindow window(program.ctx, allCommandWindows());
    // a backup made by a version without search indexes, in the folder the restore proposes
    const QString copy = program.ctx.programPath("dbbak/" + today() + "/d.mdb");
    QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
    Fixtures::makeFileBeforeSearchIndexes(copy, 300);
    {
        // The watch exists only for the restore, so it records only upgrade windows shown during
        // it. Exactly one must appear, with the upgrade message as its label.
        UpgradeWindowWatch watch;
        ModalDriver restore;
        runCommand(restore, window, "N026", 1);
        checkClean(restore);
        QCOMPARE(restore.texts, (QStringList{"恢复后所有数据将被覆盖，确定继续吗？", "数据恢复成功"}));
        QCOMPARE(watch.texts.size(), 1);
        QVERIFY(watch.texts.first().startsWith("正在升级数据库，请稍候…"));
    }
    // No frmUpgrade window may still be visible once the restore has finished.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(w->objectName() != "frmUpgrade" || !w->isVisible());
    // the restored database is the upgraded backup: its rows, compact search indexes and this version's stamp
    QCOMPARE(Fixtures::count(program.db, "yk_kcsub"), 300);
    // The restored database must carry Schema::stamp() as its user_version, and each TextSearch
    // index must consist of a single segment.
    QCOMPARE(program.db.value({"PRAGMA user_version", {}}).toInt(), Schema::stamp());
    for (const TextSearch::Index& ix : TextSearch::indexes())
        QCOMPARE(Fixtures::searchIndexSegments(program.db, ix.index), 1);
    // A narrowed search for Z123 over the restored rows must find exactly one row.
    const Statement search = TextSearch::narrowed({"自编码 like ?", {"%Z123%"}}, "yk_kcsub", {"自编码"}, "Z123");
    QCOMPARE(program.db.value({"select count(*) from yk_kcsub where " + search.sql, search.values}).toInt(), 1);
}

QTEST_MAIN(TstBackupRestore)
#include "tst_BackupRestore.moc"
