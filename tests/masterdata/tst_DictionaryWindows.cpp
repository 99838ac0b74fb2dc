/*
 * Tests the master-data dictionary windows built on DictionaryListWindow and DictionaryEditor. It
 * checks which list each command opens, adding, modifying and deleting through the editor with F2,
 * F3 and F4, the code search, what a double click does, and how picks reach DrugEditor. Session
 * fields are set before a window is built because they select its dictionary and behaviour.
 * FormMode picks the dictionary shown by TfrmDictList, while UnitPickTarget and AddMode shape
 * picking and editing. A ModalDriver runs its queued steps as each modal dialog opens, and
 * CHECK_DRIVER then verifies that every step was used and nothing unexpected appeared.
 */
#include "masterdata/MasterDataCommands.h"
#include "core/CommandWindows.h"
#include "masterdata/DictionaryEditor.h"
#include "masterdata/DictionaryListWindow.h"
#include "masterdata/DrugEditor.h"
#include "masterdata/Suppliers.h"
#include "support/Fixtures.h"
#include "support/Grids.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/RecordGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

// The dictionary lists and editors: manufacturers, specifications, units, handlers, stores, suppliers,
// categories and types, and their picks into the drug editor.
class TstDictionaryWindows : public QObject
{
    Q_OBJECT
private slots:
    void commandsOpenTheirLists_data();
    void commandsOpenTheirLists();
    void addModifyDeleteThroughTheEditor_data();
    void addModifyDeleteThroughTheEditor();
    void searchMatchesEitherCodeIgnoringCase();
    void deleteWithAnEmptyListOnlyReloads_data();
    void deleteWithAnEmptyListOnlyReloads();
    void modifyWithAnEmptyListSaysSo();
    void doubleClickPicksModifiesOrDoesNothing_data();
    void doubleClickPicksModifiesOrDoesNothing();
    void storeKindChoiceOverwritesTheTypedKind();
    void picksLandInTheDrugEditor_data();
    void picksLandInTheDrugEditor();
    void aTypeAddedInTheTypeListCanBePickedAtOnce();
    void supplierEditorsRefreshTheirOpenCallers_data();
    void supplierEditorsRefreshTheirOpenCallers();
};

namespace {

using Factory = DictionaryListWindow* (*)(AppContext&, QWidget*);

// Maps a list window's object name, as written in the _data rows, to its create function.
// TfrmDictList serves several dictionaries, so the FormMode set before the call decides which one
// it shows. The hash is built once, on the first call.
Factory factory(const QString& name)
{
    static const QHash<QString, Factory> factories{
        {"TfrmDictList", &createDictList},   {"TfrmYKLhdw", &createStoreList}, {"TfrmGHdw", &createSupplierList},
        {"TfrmYPLB", &createCategoryList},   {"TfrmYPLX", &createTypeList},
    };
    return factories.value(name);
}

// Collects the header texts of the columns that are not hidden, in model order, so the comparisons
// ignore columns the grid keeps hidden.
QStringList visibleTitles(RecordGrid* grid)
{
    QStringList titles;
    for (int i = 0; i < grid->model()->columnCount(); ++i) {
        if (!grid->isColumnHidden(i))
            titles << grid->model()->headerData(i, Qt::Horizontal).toString();
    }
    return titles;
}

// A window that shows suppliers and wants to hear when a supplier editor saved.
class SupplierWatcher : public QWidget
{
    Q_OBJECT
public:
    explicit SupplierWatcher(const QString& name) { setObjectName(name); }
    // refreshSuppliers is Q_INVOKABLE, so it can be called by name through Qt's meta-object
    // system; it only counts its calls.
    Q_INVOKABLE void refreshSuppliers() { ++refreshed; }
    int refreshed = 0;
};

// Fails the test when the driver recorded anything unexpected or when done() is false. It expands
// to two statements, so it cannot stand alone as the body of an unbraced if.
#define CHECK_DRIVER(driver)                                                                                  \
    QVERIFY2((driver).unexpected.isEmpty(), qPrintable((driver).unexpected.join('\n')));                       \
    QVERIFY((driver).done())

} // namespace

// Rows: the command code, the FormMode set beforehand, and the expected window object name,
// caption, visible column titles and row count. The unit list starts with 8 rows and the store
// list with 3 because a fresh TestProgram database already holds them; the other lists start
// empty.
void TstDictionaryWindows::commandsOpenTheirLists_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("formMode");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("rows");
    const QStringList codes{"拼音码", "五笔码"};
    QTest::newRow("02-生产厂商") << "N021" << 2 << "TfrmDictList" << "Vemra药库药房管理系统----生产厂商"
                             << QStringList{"生产厂商"} + codes << 0;
    QTest::newRow("03-药品规格") << "N031" << 3 << "TfrmDictList" << "Vemra药库药房管理系统----药品规格"
                             << QStringList{"药品规格"} + codes << 0;
    QTest::newRow("04-计量单位") << "N041" << 4 << "TfrmDictList" << "Vemra药库药房管理系统----计量单位"
                             << QStringList{"计量单位"} + codes << 8;
    QTest::newRow("07-经办人") << "N071" << 5 << "TfrmDictList" << "Vemra药库药房管理系统----经办人"
                           << QStringList{"姓    名"} + codes << 0;
    // A FormMode that no dictionary uses still opens TfrmDictList, but with an empty caption and
    // no visible columns.
    QTest::newRow("an unknown kind stays empty") << "N021" << 9 << "TfrmDictList" << "" << QStringList{} << 0;
    QTest::newRow("05-库房和领货单位") << "N051" << 0 << "TfrmYKLhdw" << "库房和领货单位"
                                   << QStringList{"名称"} + codes + QStringList{"所属类别"} << 3;
    QTest::newRow("06-供货单位") << "N061" << 0 << "TfrmGHdw" << "设置----供货单位"
                             << QStringList{"标    题"} + codes + QStringList{"地址", "电话"} << 0;
    QTest::newRow("08-药品类别") << "N083" << 0 << "TfrmYPLB" << "设置----药品类别"
                             << QStringList{"标    题"} + codes << 0;
}

void TstDictionaryWindows::commandsOpenTheirLists()
{
    QFETCH(QString, command);
    QFETCH(int, formMode);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QStringList, titles);
    QFETCH(int, rows);
    TestProgram program;
    // Only the master-data windows are registered, so the lookup exercises addMasterDataWindows
    // alone.
    CommandWindows windows;
    addMasterDataWindows(windows);
    QVERIFY(windows.contains(command));
    program.session.FormMode = formMode;
    // The command's factory returns a dialog without a parent, which unique_ptr owns and deletes.
    std::unique_ptr<QDialog> dialog(windows.find(command)(program.ctx, nullptr));
    QCOMPARE(dialog->objectName(), window);
    QCOMPARE(dialog->windowTitle(), caption);
    auto* grid = control<RecordGrid>(dialog.get(), "dbgrdShow");
    QCOMPARE(visibleTitles(grid), titles);
    QCOMPARE(grid->rowCountAll(), rows);
    // Column widths are checked only for these two lists: column 1 is 180 for manufacturers and
    // 200 for units.
    if (command == "N021" && formMode == 2)
        QCOMPARE(grid->columnWidth(1), 180);
    if (command == "N041")
        QCOMPARE(grid->columnWidth(1), 200);
}

// Rows: the list window, its FormMode, the editor it opens, the editor caption, and the table and
// column that hold the entry's name. Categories and types both keep their names in jldw.
void TstDictionaryWindows::addModifyDeleteThroughTheEditor_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("formMode");
    QTest::addColumn<QString>("editorName");
    QTest::addColumn<QString>("editorCaption");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nameColumn");
    QTest::newRow("manufacturers") << "TfrmDictList" << 2 << "TfrmSetupMod" << "记录编辑" << "jb_cd" << "cd";
    QTest::newRow("specifications") << "TfrmDictList" << 3 << "TfrmSetupMod" << "记录编辑" << "jb_gg" << "ypgg";
    QTest::newRow("units") << "TfrmDictList" << 4 << "TfrmSetupMod" << "记录编辑" << "jb_dw" << "jldw";
    QTest::newRow("handlers") << "TfrmDictList" << 5 << "TfrmSetupMod" << "记录编辑" << "jb_cgry" << "mc";
    QTest::newRow("stores") << "TfrmYKLhdw" << 0 << "TfrmYKLydwS" << "库房和领货单位" << "jb_ykf" << "mc";
    QTest::newRow("suppliers") << "TfrmGHdw" << 0 << "TfrmGhdwS" << "记录编辑" << "jb_jhs" << "jhs";
    QTest::newRow("categories") << "TfrmYPLB" << 0 << "TfrmYPLBS" << "记录编辑" << "jb_lb" << "jldw";
    QTest::newRow("types") << "TfrmYPLX" << 0 << "TfrmYPLXS" << "记录编辑" << "jb_lx" << "jldw";
}

void TstDictionaryWindows::addModifyDeleteThroughTheEditor()
{
    QFETCH(QString, list);
    QFETCH(int, formMode);
    QFETCH(QString, editorName);
    QFETCH(QString, editorCaption);
    QFETCH(QString, table);
    QFETCH(QString, nameColumn);
    TestProgram program;
    program.session.FormMode = formMode;
    std::unique_ptr<DictionaryListWindow> window(factory(list)(program.ctx, nullptr));
    window->show();
    // before is the table's row count at opening, and the add, modify and delete steps are
    // measured against it.
    const int before = Fixtures::count(program.db, table);

    // add: the codes come from the name on Enter, the name keeps the apostrophe
    ModalDriver driver;
    // Focus must start in edtName, and Enter moves it on to edtPy after filling the code, which is
    // in upper case. F2 inside the editor saves and closes it.
    driver.then([&](QWidget* w) {
        QCOMPARE(w->objectName(), editorName);
        QCOMPARE(w->windowTitle(), editorCaption);
        auto* name = control<QLineEdit>(w, "edtName");
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(QApplication::focusWidget(), name);
        typeText(name, "阿莫西林's");
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(control<QLineEdit>(w, "edtPy")->text(), QString("AMXL'S"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtPy"));
        QTest::keyClick(w, Qt::Key_F2);
    });
    // F2 on the list opens the add editor, and the driver's step runs while that editor is open.
    QTest::keyClick(window.get(), Qt::Key_F2);
    CHECK_DRIVER(driver);
    QCOMPARE(Fixtures::count(program.db, table), before + 1);
    // a new entry is listed last
    QCOMPARE(Grids::values(window->grid(), nameColumn).last(), QString("阿莫西林's"));

    // modify the selected row
    QVERIFY(Grids::selectRow(window->grid(), nameColumn, "阿莫西林's"));
    // F3 opens the editor filled from the selected row. The new name is typed with spaces around
    // it.
    driver.then([&](QWidget* w) {
        auto* name = control<QLineEdit>(w, "edtName");
        QCOMPARE(name->text(), QString("阿莫西林's"));
        QCOMPARE(control<QLineEdit>(w, "edtPy")->text(), QString("AMXL'S"));
        typeInto(name, "  头孢  ");
        QTest::keyClick(w, Qt::Key_F2);
    });
    QTest::keyClick(window.get(), Qt::Key_F3);
    CHECK_DRIVER(driver);
    // The table and column come from the data row and are spliced into the text; the name is
    // bound.
    const QString sql = QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, nameColumn);
    // Exactly one row holds the trimmed name and the row count is unchanged, so the modify trimmed
    // the input and replaced the row in place.
    QCOMPARE(program.db.value({sql, {"头孢"}}).toInt(), 1);
    QCOMPARE(Fixtures::count(program.db, table), before + 1);

    // cancel leaves the row as it is
    QVERIFY(Grids::selectRow(window->grid(), nameColumn, "头孢"));
    driver.then([&](QWidget* w) {
        typeInto(control<QLineEdit>(w, "edtName"), "不要");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QTest::keyClick(window.get(), Qt::Key_F3);
    CHECK_DRIVER(driver);
    // Escape in the editor leaves the stored name as it was.
    QCOMPARE(program.db.value({sql, {"头孢"}}).toInt(), 1);

    // delete asks by name
    QVERIFY(Grids::selectRow(window->grid(), nameColumn, "头孢"));
    // The delete confirmation is answered Yes, and its text names the row inside 【】.
    driver.answer(QMessageBox::Yes);
    QTest::keyClick(window.get(), Qt::Key_F4);
    CHECK_DRIVER(driver);
    QCOMPARE(driver.texts, QStringList{"是否删除【头孢】？"});
    QCOMPARE(Fixtures::count(program.db, table), before);
    // The grid is reloaded after the delete and shows the same count as the table.
    QCOMPARE(window->grid()->rowCountAll(), before);
}

// Three manufacturers are inserted: two with both codes and one with none.
void TstDictionaryWindows::searchMatchesEitherCodeIgnoringCase()
{
    TestProgram program;
    Fixtures::insertRow(program.db, "jb_cd", {{"cd", "华北制药"}, {"py", "HBZY"}, {"wb", "WUR"}});
    Fixtures::insertRow(program.db, "jb_cd", {{"cd", "白云山"}, {"py", "BYS"}, {"wb", "RFM"}});
    Fixtures::insertRow(program.db, "jb_cd", {{"cd", "无码厂"}});
    program.session.FormMode = 2;
    std::unique_ptr<DictionaryListWindow> window(createDictList(program.ctx, nullptr));
    window->show();
    auto* search = control<QLineEdit>(window.get(), "edtSearch");
    // hb matches the pinyin code HBZY regardless of case.
    typeInto(search, "hb");
    QCOMPARE(Grids::values(window->grid(), "cd"), QStringList{"华北制药"});
    // The spaces are trimmed, and rf matches the wb code RFM.
    typeInto(search, " rf ");
    QCOMPARE(Grids::values(window->grid(), "cd"), QStringList{"白云山"});
    // An empty search lists the two coded rows, while 无码厂, which has no codes, stays out.
    typeInto(search, "");
    QCOMPARE(Grids::values(window->grid(), "cd"), (QStringList{"华北制药", "白云山"}));
    // An underscore finds no row.
    typeInto(search, "_");
    QCOMPARE(Grids::values(window->grid(), "cd"), QStringList{});
}

// These lists are checked with F4 on an empty table: two TfrmDictList dictionaries and two other
// list windows.
void TstDictionaryWindows::deleteWithAnEmptyListOnlyReloads_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("formMode");
    QTest::newRow("manufacturers") << "TfrmDictList" << 2;
    QTest::newRow("handlers") << "TfrmDictList" << 5;
    QTest::newRow("suppliers") << "TfrmGHdw" << 0;
    QTest::newRow("categories") << "TfrmYPLB" << 0;
}

void TstDictionaryWindows::deleteWithAnEmptyListOnlyReloads()
{
    QFETCH(QString, list);
    QFETCH(int, formMode);
    TestProgram program;
    program.session.FormMode = formMode;
    std::unique_ptr<DictionaryListWindow> window(factory(list)(program.ctx, nullptr));
    window->show();
    const QStringList titles = visibleTitles(window->grid());
    ModalDriver driver;
    // The driver has no steps, so any message box that F4 opened would be recorded as unexpected.
    QTest::keyClick(window.get(), Qt::Key_F4);
    CHECK_DRIVER(driver);
    QCOMPARE(window->grid()->rowCount(), 0);
    // the reload keeps exactly one set of columns
    QCOMPARE(visibleTitles(window->grid()), titles);
}

// F3 on an empty supplier list shows one message, answered by the driver, and opens no editor.
void TstDictionaryWindows::modifyWithAnEmptyListSaysSo()
{
    TestProgram program;
    std::unique_ptr<DictionaryListWindow> window(createSupplierList(program.ctx, nullptr));
    window->show();
    ModalDriver driver;
    driver.answer();
    QTest::keyClick(window.get(), Qt::Key_F3);
    CHECK_DRIVER(driver);
    QCOMPARE(driver.texts, QStringList{"没有数据可供修改！"});
}

// Rows: the list, its FormMode, the UnitPickTarget, the row to double-click, the name the picked
// signal must carry, and whether the double click opens the editor instead. Units pick only once
// UnitPickTarget is 1 or 2, handlers never pick, and categories and stores open their editor.
void TstDictionaryWindows::doubleClickPicksModifiesOrDoesNothing_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("formMode");
    QTest::addColumn<int>("unitTarget");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("picked"); // empty: nothing picked
    QTest::addColumn<bool>("opensEditor");
    QTest::newRow("manufacturer picks") << "TfrmDictList" << 2 << 0 << "华北制药" << "华北制药" << false;
    QTest::newRow("drug spec picks") << "TfrmDictList" << 3 << 0 << "0.25g*24" << "0.25g*24" << false;
    QTest::newRow("unit before the drug editor chose a field") << "TfrmDictList" << 4 << 0 << "盒" << "" << false;
    QTest::newRow("unit for the 单位 field") << "TfrmDictList" << 4 << 1 << "盒" << "盒" << false;
    QTest::newRow("unit for the 整量单位 field") << "TfrmDictList" << 4 << 2 << "盒" << "盒" << false;
    QTest::newRow("handler does nothing") << "TfrmDictList" << 5 << 1 << "张三" << "" << false;
    QTest::newRow("supplier picks") << "TfrmGHdw" << 0 << 0 << "国药控股" << "国药控股" << false;
    QTest::newRow("type picks") << "TfrmYPLX" << 0 << 0 << "中草药" << "中草药" << false;
    QTest::newRow("category modifies") << "TfrmYPLB" << 0 << 0 << "抗生素" << "" << true;
    QTest::newRow("store modifies") << "TfrmYKLhdw" << 0 << 0 << "门诊药房" << "" << true;
}

void TstDictionaryWindows::doubleClickPicksModifiesOrDoesNothing()
{
    QFETCH(QString, list);
    QFETCH(int, formMode);
    QFETCH(int, unitTarget);
    QFETCH(QString, row);
    QFETCH(QString, picked);
    QFETCH(bool, opensEditor);
    TestProgram program;
    // These are the fixture rows the data rows refer to; 盒, 中草药 and 门诊药房 already come with the
    // fresh database.
    Fixtures::insertRow(program.db, "jb_cd", {{"cd", "华北制药"}, {"py", "HBZY"}, {"wb", "WUR"}});
    Fixtures::insertRow(program.db, "jb_gg", {{"ypgg", "0.25g*24"}, {"py", ""}, {"wb", ""}});
    Fixtures::insertRow(program.db, "jb_cgry", {{"mc", "张三"}, {"py", "ZS"}, {"wb", "XD"}});
    Fixtures::insertRow(program.db, "jb_jhs", {{"jhs", "国药控股"}, {"py", "GYKG"}, {"wb", "LAR"}});
    Fixtures::insertRow(program.db, "jb_lb", {{"jldw", "抗生素"}, {"py", "KSS"}, {"wb", "RTG"}});
    program.session.FormMode = formMode;
    program.session.UnitPickTarget = unitTarget;
    std::unique_ptr<DictionaryListWindow> window(factory(list)(program.ctx, nullptr));
    window->show();
    // QSignalSpy records each picked emission together with its arguments.
    QSignalSpy picks(window.get(), &DictionaryListWindow::picked);
    const QString nameColumn = window->kind().nameColumn;

    ModalDriver driver;
    QString editedName;
    // When the editor is expected, the step records the name it was filled with and closes it with
    // Escape.
    if (opensEditor) {
        driver.then([&](QWidget* w) {
            QCOMPARE(w->objectName(), window->kind().editorWindow);
            editedName = control<QLineEdit>(w, "edtName")->text();
            QTest::keyClick(w, Qt::Key_Escape);
        });
    }
    QVERIFY(Grids::doubleClickRow(window->grid(), nameColumn, row));
    CHECK_DRIVER(driver);
    // No pick leaves the window open. A pick emits picked once with the row's name, hides the
    // window and accepts it as a dialog.
    if (picked.isEmpty()) {
        QCOMPARE(picks.count(), 0);
        QVERIFY(window->isVisible());
    } else {
        QCOMPARE(picks.count(), 1);
        QCOMPARE(picks.first().first().toString(), picked);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Accepted));
    }
    if (opensEditor)
        QCOMPARE(editedName, row);
}

// The store editor's kind can be typed in edtLb or chosen in cbbKind, and a choice always replaces
// what was typed.
void TstDictionaryWindows::storeKindChoiceOverwritesTheTypedKind()
{
    TestProgram program;
    std::unique_ptr<DictionaryListWindow> window(createStoreList(program.ctx, nullptr));
    window->show();
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        auto* kindField = control<QLineEdit>(w, "edtLb");
        auto* choice = control<QComboBox>(w, "cbbKind");
        QCOMPARE(choice->currentIndex(), -1);
        // cbbKind has four entries, and none is chosen on opening.
        QCOMPARE(choice->count(), 4);
        QCOMPARE(choice->itemText(3), QString("科室药房"));
        typeInto(control<QLineEdit>(w, "edtName"), "儿科");
        typeInto(kindField, "随便写的");
        choice->setCurrentIndex(3);
        QCOMPARE(kindField->text(), QString("科室药房"));
        // choosing the entry already shown also overwrites the typed text
        typeInto(kindField, "手写");
        // In Qt, setCurrentIndex with the current index emits no signal, so activated is emitted
        // directly, as it would be when a user chooses the same entry again.
        emit choice->activated(3);
        QCOMPARE(kindField->text(), QString("科室药房"));
        QTest::keyClick(w, Qt::Key_F2);
    });
    QTest::keyClick(window.get(), Qt::Key_F2);
    CHECK_DRIVER(driver);
    // The saved lb column holds the chosen kind, not the typed text.
    QCOMPARE(program.db.value({"select lb from jb_ykf where mc = '儿科'", {}}).toString(), QString("科室药房"));
}

// Rows: the DrugEditor button, the list it must open, the row double-clicked there, and the editor
// field that must receive it.
void TstDictionaryWindows::picksLandInTheDrugEditor_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("field");
    QTest::newRow("unit into 单位 and its copy") << "btnPickUnit" << "TfrmDictList" << "盒" << "单位";
    QTest::newRow("unit into 整量单位") << "btnPickBulkUnit" << "TfrmDictList" << "瓶" << "整量单位";
    QTest::newRow("drug spec") << "btnPickSpec" << "TfrmDictList" << "0.25g*24" << "规格";
    QTest::newRow("manufacturer") << "btnPickMaker" << "TfrmDictList" << "华北制药" << "产地";
    QTest::newRow("supplier") << "btnPickSupplier" << "TfrmGHdw" << "国药控股" << "供货商";
    QTest::newRow("type") << "btnPickType" << "TfrmYPLX" << "中草药" << "类型";
}

void TstDictionaryWindows::picksLandInTheDrugEditor()
{
    QFETCH(QString, button);
    QFETCH(QString, list);
    QFETCH(QString, row);
    QFETCH(QString, field);
    TestProgram program;
    Fixtures::insertRow(program.db, "jb_cd", {{"cd", "华北制药"}, {"py", "HBZY"}, {"wb", "WUR"}});
    Fixtures::insertRow(program.db, "jb_gg", {{"ypgg", "0.25g*24"}, {"py", ""}, {"wb", ""}});
    Fixtures::insertRow(program.db, "jb_jhs", {{"jhs", "国药控股"}, {"py", "GYKG"}, {"wb", "LAR"}});
    // AddMode is set before the editor is built. 单位 and 整量单位 get known values so that a pick
    // landing in the wrong field would show.
    program.session.AddMode = true;
    DrugEditor editor(program.ctx, 0);
    editor.show();
    editor.field("单位")->setText("粒");
    editor.field("整量单位")->setText("箱");

    ModalDriver driver;
    driver.then([&](QWidget* w) {
        QCOMPARE(w->objectName(), list);
        // Double-clicking the row picks it, which closes the list and returns control to the
        // editor.
        QVERIFY(Grids::doubleClickRow(control<RecordGrid>(w, "dbgrdShow"), qobject_cast<DictionaryListWindow*>(w)->kind().nameColumn, row));
    });
    QVERIFY(clickButton(&editor, button));
    CHECK_DRIVER(driver);
    // A type pick lands in cbbType rather than in a line edit, so the remaining checks are
    // skipped.
    if (field == "类型") {
        QCOMPARE(control<QComboBox>(&editor, "cbbType")->currentText(), row);
        return;
    }
    QCOMPARE(editor.field(field)->text(), row);
    // only the field of the button changed
    QCOMPARE(editor.field("单位")->text(), field == "单位" ? row : QString("粒"));
    // A unit pick into 单位 is also copied into edtUnitCopy; every other pick leaves edtUnitCopy
    // empty.
    QCOMPARE(control<QLineEdit>(&editor, "edtUnitCopy")->text(), field == "单位" ? row : QString());
    QCOMPARE(editor.field("整量单位")->text(), field == "整量单位" ? row : QString("箱"));
}

// A type saved in the list opened from DrugEditor is added to the editor's cbbType at once and can
// be picked during the same visit.
void TstDictionaryWindows::aTypeAddedInTheTypeListCanBePickedAtOnce()
{
    TestProgram program;
    program.session.AddMode = true;
    DrugEditor editor(program.ctx, 0);
    editor.show();
    auto* types = control<QComboBox>(&editor, "cbbType");
    // The fresh database gives four types. The first is chosen so that a lost choice would show.
    QCOMPARE(types->count(), 4);
    types->setCurrentIndex(0);

    ModalDriver driver;
    int typesAfterSave = 0, choiceAfterSave = 0;
    driver.then([&](QWidget* list) {
        // outside the driver's own slot, so that it drives the type editor this opens
        QTimer::singleShot(0, list, [&, list] {
            driver.then([](QWidget* typeEditor) {
                QCOMPARE(typeEditor->objectName(), QString("TfrmYPLXS"));
                typeInto(control<QLineEdit>(typeEditor, "edtName"), "生物制品");
                QTest::keyClick(typeEditor, Qt::Key_F2);
            });
            // F2 on the type list opens the type editor, whose queued step saves 生物制品.
            QTest::keyClick(list, Qt::Key_F2);
            typesAfterSave = types->count();
            choiceAfterSave = types->currentIndex();
            // If the new row cannot be found, the list is rejected, so the modal loop ends and the
            // comparisons below report the failure.
            if (!Grids::doubleClickRow(control<RecordGrid>(list, "dbgrdShow"), "jldw", "生物制品"))
                qobject_cast<QDialog*>(list)->reject();
        });
    });
    QVERIFY(clickButton(&editor, "btnPickType"));
    CHECK_DRIVER(driver);
    // the save reloaded the drug editor's types, which lost their choice until the pick
    QCOMPARE(typesAfterSave, 5);
    QCOMPARE(choiceAfterSave, -1);
    QCOMPARE(types->currentText(), QString("生物制品"));
}

// Rows: the SupplierEditorKind, the FormMode, and the object names of the windows that must be
// refreshed after a save. FormMode 1 and 67 are passed as they stand.
void TstDictionaryWindows::supplierEditorsRefreshTheirOpenCallers_data()
{
    QTest::addColumn<int>("editorKind");
    QTest::addColumn<int>("formMode");
    QTest::addColumn<QStringList>("refreshed");
    const int pharmacy = int(SupplierEditorKind::Pharmacy);
    const int warehouse = int(SupplierEditorKind::Warehouse);
    QTest::newRow("warehouse picker's editor") << warehouse << 1 << QStringList{"TfrmYKRKSS", "TfrmYkRkS"};
    QTest::newRow("pharmacy stock-in picker's editor") << pharmacy << 1
                                                       << QStringList{"TfrmYFRKSS", "TfrmYfRkS", "TfrmGHdw"};
    QTest::newRow("pharmacy stock query picker's editor") << pharmacy << 67
                                                          << QStringList{"TfrmYFRKSS", "TfrmYfRkS", "TfrmGHdw"};
    // From the supplier list itself, only TfrmGHdw is refreshed.
    QTest::newRow("supplier list's editor") << pharmacy << 0 << QStringList{"TfrmGHdw"};
}

void TstDictionaryWindows::supplierEditorsRefreshTheirOpenCallers()
{
    QFETCH(int, editorKind);
    QFETCH(int, formMode);
    QFETCH(QStringList, refreshed);
    TestProgram program;
    const qint64 id = Fixtures::insertRow(program.db, "jb_jhs", {{"jhs", "国药控股"}, {"py", "GYKG"}, {"wb", "LAR"}});
    // One shown watcher is created for each caller name, and shared_ptr keeps them alive until the
    // test ends.
    QList<std::shared_ptr<SupplierWatcher>> watchers;
    for (const char* name : {"TfrmYKRKSS", "TfrmYkRkS", "TfrmYFRKSS", "TfrmYfRkS", "TfrmGHdw"}) {
        watchers << std::make_shared<SupplierWatcher>(name);
        watchers.last()->show();
    }
    // This watcher shares a name with a shown one but is never shown itself, and it must not be
    // refreshed.
    auto closed = std::make_shared<SupplierWatcher>("TfrmYkRkS"); // a closed window is left alone
    program.session.FormMode = formMode;
    // AddMode false makes the editor load and update the existing row id.
    program.session.AddMode = false;
    std::unique_ptr<DictionaryEditor> editor(
        createSupplierEditor(program.ctx, SupplierEditorKind(editorKind), id, nullptr));
    QCOMPARE(editor->objectName(), editorKind == int(SupplierEditorKind::Warehouse) ? QString("TfrmYKGhdwS")
                                                                                     : QString("TfrmGhdwS"));
    // supplierCallersToRefresh gives the caller names for an editor name and FormMode. The
    // warehouse kind's TfrmYKGhdwS and the pharmacy kind's TfrmGhdwS lead to different lists.
    QCOMPARE(supplierCallersToRefresh(editor->objectName(), formMode), refreshed);
    editor->show();
    QCOMPARE(control<QLineEdit>(editor.get(), "edtName")->text(), QString("国药控股"));
    typeInto(control<QLineEdit>(editor.get(), "edtDz"), "北京市");
    typeInto(control<QLineEdit>(editor.get(), "edtDh"), "010-1234");
    QSignalSpy saved(editor.get(), &DictionaryEditor::saved);
    QTest::keyClick(editor.get(), Qt::Key_F2);
    // F2 saves, emits saved once and hides the editor.
    QCOMPARE(saved.count(), 1);
    QVERIFY(!editor->isVisible());
    for (const auto& w : watchers)
        QCOMPARE(w->refreshed, refreshed.contains(w->objectName()) ? 1 : 0);
    QCOMPARE(closed->refreshed, 0);
    // The address and phone typed into edtDz and edtDh are stored in dz and dh.
    const auto row = program.db.records({"select dz, dh from jb_jhs where id = ?", {id}});
    QCOMPARE(row[0].value(0).toString(), QString("北京市"));
    QCOMPARE(row[0].value(1).toString(), QString("010-1234"));
}

QTEST_MAIN(TstDictionaryWindows)
#include "tst_DictionaryWindows.moc"
