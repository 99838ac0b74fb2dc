/*
 * Drives the drug list window and its record editor with keys, clicks and typed text, then checks
 * the grid, the count label, the message boxes and the rows left in jb_yp. Each test builds its
 * own TestProgram and seeds it through Fixtures before it opens the window, so the window's first
 * load sees those rows unless a test adds rows later to force a reload. Modal boxes and the editor
 * are handled by a ModalDriver. Its queued answers and callbacks are set up before the key that
 * opens them, in the order the modals will appear. On the window, F2 adds, F3 modifies, F4 deletes
 * and F5 prints.
 */
#include "masterdata/DrugEditor.h"
#include "masterdata/DrugListWindow.h"
#include "support/Fixtures.h"
#include "support/Grids.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "ui/RecordGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

// The drug catalogue "药品资料" and its editor, driven as an operator would.
class TstDrugCatalogueWindows : public QObject
{
    Q_OBJECT
private slots:
    void searchFindsByAnyCodeIgnoringCase_data();
    void searchFindsByAnyCodeIgnoringCase();
    void sortButtonsReorderAndDropTheFilter_data();
    void sortButtonsReorderAndDropTheFilter();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteWithAnEmptyListOnlyReloads();
    void modifyWithAnEmptyListSaysSo();
    void addModeSavesAnApostropheAndStaysOpenWithTheNextNumber();
    void requiredFieldsRefuseTheSave_data();
    void requiredFieldsRefuseTheSave();
    void aFieldThatIsNoNumberIsRefused();
    void modifyShowsTheDrugAndSavesItsChanges();
    void modifyOfAVanishedDrugSaysSo();
    void enterWalksTheFieldsAndSavesFromTheSupplier();
    void printHandsTheWholeCatalogueToThePrintToolbar();
};

namespace {

// Seeds four drugs, one of each type, whose codes overlap: "amx" is the start of the first drug's
// 拼音码 and also the whole 自编码 of 纱布, and the second drug's 自编码 holds a %. The prices and makers all
// differ, so every sort button yields exactly one order.
void addCatalogue(Database& db)
{
    Fixtures::addDrug(db, {{"名称", "阿莫西林胶囊"}, {"拼音码", "AMXLJN"}, {"五笔码", "BASS"}, {"自编码", "K1"},
                           {"条形码", "6901234567890"}, {"类型", "西药"}, {"产地", "华北制药"}, {"批发价", 0.5},
                           {"整量批价", 12}, {"零售价", 0.8}, {"药品编号", "10001"}});
    Fixtures::addDrug(db, {{"名称", "板蓝根颗粒"}, {"拼音码", "BLGKL"}, {"五笔码", "SAS"}, {"自编码", "50%装"},
                           {"条形码", "6909999999999"}, {"类型", "中成药"}, {"产地", "白云山"}, {"批发价", 2.0},
                           {"整量批价", 6}, {"零售价", 3.0}, {"药品编号", "10002"}});
    Fixtures::addDrug(db, {{"名称", "当归"}, {"拼音码", "DG"}, {"五笔码", "IJ"}, {"自编码", "Z9"},
                           {"条形码", ""}, {"类型", "中草药"}, {"产地", "岷县"}, {"批发价", 0.1},
                           {"整量批价", 20}, {"零售价", 0.2}, {"药品编号", "10003"}});
    Fixtures::addDrug(db, {{"名称", "纱布"}, {"拼音码", "SB"}, {"五笔码", "XD"}, {"自编码", "amx"},
                           {"条形码", ""}, {"类型", "卫生材料"}, {"产地", "稳健"}, {"批发价", 1.0},
                           {"整量批价", 1}, {"零售价", 1.5}, {"药品编号", "10004"}});
}

// Reads the 名称 column in the order the grid shows it, so callers that care only about membership
// must sort the result themselves.
QStringList names(DrugListWindow& window)
{
    return Grids::values(control<RecordGrid>(&window, "dbgrdShow"), "名称");
}

// Text of the count label, "当前记录合计：N条", where N follows the rows now listed.
QString status(DrugListWindow& window)
{
    return control<QLabel>(&window, "lblCount")->text();
}

} // namespace

// Each row picks a type radio button and a search text. The expected names are compared as sets,
// since nothing here fixes the order of a filtered list.
void TstDrugCatalogueWindows::searchFindsByAnyCodeIgnoringCase_data()
{
    QTest::addColumn<QString>("typeButton");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("pinyin code in lower case, and 自编码") << "rbAll" << "amx" << QStringList{"阿莫西林胶囊", "纱布"};
    QTest::newRow("wubi code") << "rbAll" << "sas" << QStringList{"板蓝根颗粒"};
    QTest::newRow("own code") << "rbAll" << "z9" << QStringList{"当归"};
    QTest::newRow("a 13-digit barcode is a plain code here") << "rbAll" << "6901234567890" << QStringList{"阿莫西林胶囊"};
    // The % in "50%装" is matched as a literal character, so "50%" finds only 板蓝根颗粒 and does not
    // act as a wildcard.
    QTest::newRow("a typed % matches itself") << "rbAll" << "50%" << QStringList{"板蓝根颗粒"};
    // A quote character in the search text must give an empty list and raise no error box.
    QTest::newRow("an apostrophe matches nothing, harmlessly") << "rbAll" << "a'b" << QStringList{};
    // Text of only blanks counts as no text, so the type button alone decides what is listed.
    QTest::newRow("blank text with 西药 lists only 西药") << "rbWestern" << "  " << QStringList{"阿莫西林胶囊"};
    QTest::newRow("the type narrows the code match") << "rbMaterial" << "amx" << QStringList{"纱布"};
    QTest::newRow("中草药") << "rbHerbal" << "" << QStringList{"当归"};
    // DG is 当归's 拼音码, but 当归 is 中草药, so nothing is left under 中成药: the type and the code must both
    // match.
    QTest::newRow("中成药 with a code of another type") << "rbPatent" << "DG" << QStringList{};
}

void TstDrugCatalogueWindows::searchFindsByAnyCodeIgnoringCase()
{
    QFETCH(QString, typeButton);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    TestProgram program;
    addCatalogue(program.db);
    DrugListWindow window(program.ctx);
    window.show();
    QCOMPARE(window.windowTitle(), QString("药品资料"));
    // Before any filter is applied, all four seeded drugs are listed.
    QCOMPARE(status(window), QString("当前记录合计：4条"));

    QTest::mouseClick(control<QRadioButton>(&window, typeButton), Qt::LeftButton);
    typeInto(control<QLineEdit>(&window, "edtSearch"), text);
    QStringList found = names(window);
    // Sorting both sides makes the comparison ignore grid order.
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
    // The count label follows the filtered list, for example 2 for "amx".
    QCOMPARE(status(window), QString("当前记录合计：%1条").arg(expected.size()));
}

// The orders follow the seeded numbers in ascending order. 批发价 0.1, 0.5, 1.0 and 2.0 give 当归,
// 阿莫西林胶囊, 纱布, 板蓝根颗粒. 整量批价 1, 6, 12 and 20 put 纱布 first and 当归 last.
void TstDrugCatalogueWindows::sortButtonsReorderAndDropTheFilter_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("wholesale price") << "rbSortWholesale" << QStringList{"当归", "阿莫西林胶囊", "纱布", "板蓝根颗粒"};
    QTest::newRow("bulk price") << "rbSortBulkPrice" << QStringList{"纱布", "板蓝根颗粒", "阿莫西林胶囊", "当归"};
    QTest::newRow("retail price") << "rbSortRetail" << QStringList{"当归", "阿莫西林胶囊", "纱布", "板蓝根颗粒"};
    // 稳健 > 白云山 > 岷县 > 华北制药 in descending text order
    QTest::newRow("manufacturer, descending") << "rbSortMaker" << QStringList{"纱布", "板蓝根颗粒", "当归", "阿莫西林胶囊"};
    // 类型 ascends in the same text order that the maker sort descends in: 中成药, 中草药, 卫生材料, 西药.
    QTest::newRow("type") << "rbSortType" << QStringList{"板蓝根颗粒", "当归", "纱布", "阿莫西林胶囊"};
}

// Starts from a list narrowed to one drug, so a sort button can be seen to bring back every drug.
void TstDrugCatalogueWindows::sortButtonsReorderAndDropTheFilter()
{
    QFETCH(QString, button);
    QFETCH(QStringList, expected);
    TestProgram program;
    addCatalogue(program.db);
    DrugListWindow window(program.ctx);
    window.show();
    QTest::mouseClick(control<QRadioButton>(&window, "rbWestern"), Qt::LeftButton);
    typeInto(control<QLineEdit>(&window, "edtSearch"), "amx");
    QCOMPARE(names(window), QStringList{"阿莫西林胶囊"});

    QTest::mouseClick(control<QRadioButton>(&window, button), Qt::LeftButton);
    QCOMPARE(names(window), expected);
    // All four rows return after the sort, even though the search field and type button still show
    // a filter.
    QCOMPARE(status(window), QString("当前记录合计：4条"));
    // the search field and type button keep what they show
    QCOMPARE(control<QLineEdit>(&window, "edtSearch")->text(), QString("amx"));
    QVERIFY(control<QRadioButton>(&window, "rbWestern")->isChecked());
}

void TstDrugCatalogueWindows::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("remaining");
    // listed by name again afterwards
    QTest::newRow("yes deletes") << int(QMessageBox::Yes) << QStringList{"当归", "纱布", "阿莫西林胶囊"};
    // In both rows ' 板蓝根颗粒 ' comes first when it is present, because its leading blank sorts
    // before every Chinese character.
    QTest::newRow("no keeps") << int(QMessageBox::No) << QStringList{"板蓝根颗粒", "当归", "纱布", "阿莫西林胶囊"};
}

// Deletes the drug stored with blanks around its name, once with the prompt confirmed and once
// with it refused.
void TstDrugCatalogueWindows::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QStringList, remaining);
    TestProgram program;
    addCatalogue(program.db);
    // Pads the name with blanks. The prompt can then be seen to show the name trimmed, while the
    // grid row still has to be found by its exact stored value.
    program.db.exec({"update jb_yp set 名称 = ' 板蓝根颗粒 ' where 名称 = '板蓝根颗粒'", {}});
    DrugListWindow window(program.ctx);
    window.show();
    // sorted by type, then filtered: the reload after the delete returns to all drugs by name
    QTest::mouseClick(control<QRadioButton>(&window, "rbSortType"), Qt::LeftButton);
    QVERIFY(Grids::selectRow(window.grid(), "名称", " 板蓝根颗粒 "));

    ModalDriver driver;
    // One answer is queued for the single confirm box.
    driver.answer(QMessageBox::StandardButton(answer));
    QTest::keyClick(&window, Qt::Key_F4);
    // Any stray modal the driver recorded fails the test, with each entry printed on its own line.
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    // The prompt trims the name: ' 板蓝根颗粒 ' is asked about as 【板蓝根颗粒】.
    QCOMPARE(driver.texts, QStringList{"是否删除【板蓝根颗粒】？"});
    QCOMPARE(driver.titles, QStringList{"系统提示"});

    QStringList shown = names(window);
    // The names read back are trimmed, because the padded row still carries its blanks in the grid
    // when it survives.
    for (QString& n : shown)
        n = n.trimmed();
    QCOMPARE(shown, remaining);
    // The table count agrees with the grid: 3 after Yes, 4 after No.
    QCOMPARE(Fixtures::count(program.db, "jb_yp"), int(remaining.size()));
    QCOMPARE(status(window), QString("当前记录合计：%1条").arg(remaining.size()));
}

// With nothing to delete, F4 must raise no box at all. No answer is queued, so any box would be
// recorded as stray.
void TstDrugCatalogueWindows::deleteWithAnEmptyListOnlyReloads()
{
    TestProgram program;
    DrugListWindow window(program.ctx);
    window.show();
    ModalDriver driver;
    QTest::keyClick(&window, Qt::Key_F4);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(status(window), QString("当前记录合计：0条"));

    // a search that empties the list, then delete: nothing is asked, nothing deleted, the list is whole again
    addCatalogue(program.db);
    // The rows were added after the window's first load, and this search text matches none of
    // them.
    typeInto(control<QLineEdit>(&window, "edtSearch"), "nothing-like-this");
    QCOMPARE(window.grid()->rowCount(), 0);
    QTest::keyClick(&window, Qt::Key_F4);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    // Four rows here show that the reload read jb_yp again, since the window never loaded these
    // rows before.
    QCOMPARE(window.grid()->rowCount(), 4);
    QCOMPARE(Fixtures::count(program.db, "jb_yp"), 4);
}

// Modify with an empty list shows one box, taken by the single queued answer, and no editor.
void TstDrugCatalogueWindows::modifyWithAnEmptyListSaysSo()
{
    TestProgram program;
    DrugListWindow window(program.ctx);
    window.show();
    ModalDriver driver;
    driver.answer();
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts, QStringList{"没有数据可供修改！"});
}

// Adds a drug through the editor that F2 opens. In add mode a save keeps the editor open, clears
// it and offers the next number.
void TstDrugCatalogueWindows::addModeSavesAnApostropheAndStaysOpenWithTheNextNumber()
{
    TestProgram program;
    DrugListWindow window(program.ctx);
    window.show();

    ModalDriver driver;
    QString numberAfterSave, nameAfterSave, priceAfterSave;
    QWidget* focusAfterSave = nullptr;
    // The callback runs when the editor appears. The answer queued after it takes the 保存成功！ box
    // that the editor raises, so this then-before-answer order matches the order in which the
    // modals show up.
    driver.then([&](QWidget* w) { QTimer::singleShot(0, w, [&, w] { // outside the driver's slot: it answers the box
        auto* editor = qobject_cast<DrugEditor*>(w);
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QString("TfrmYpEdit"));
        QCOMPARE(editor->windowTitle(), QString("记录编辑"));
        // With an empty jb_yp the first number offered is 10001, and that field cannot be edited.
        QCOMPARE(editor->field("药品编号")->text(), QString("10001"));
        QVERIFY(editor->field("药品编号")->isReadOnly());
        // In an empty record, prices show four decimals and 换算系数 shows two.
        QCOMPARE(editor->field("批发价")->text(), QString("0.0000"));
        QCOMPARE(editor->field("换算系数")->text(), QString("0.00"));
        QVERIFY(QTest::qWaitForWindowActive(editor));
        // Focus starts on 条形码, not on 名称.
        QCOMPARE(QApplication::focusWidget(), editor->field("条形码"));
        // The apostrophes in this name must reach the database unchanged.
        typeInto(editor->field("名称"), "O'Brien's 维C片");
        typeInto(editor->field("单位"), "片");
        typeInto(editor->field("零售价"), "1.5");
        // Index 0 of the type box is saved as 西药.
        control<QComboBox>(editor, "cbbType")->setCurrentIndex(0);
        QTest::keyClick(editor, Qt::Key_F2);
        // These values are read after the save, so they show the form as the save left it.
        numberAfterSave = editor->field("药品编号")->text();
        nameAfterSave = editor->field("名称")->text();
        priceAfterSave = editor->field("零售价")->text();
        focusAfterSave = editor->focusWidget();
        QCOMPARE(focusAfterSave, editor->field("名称"));
        // After the save the form is blank again: next number 10002, empty name, price 0.0000,
        // focus on 名称 and no type chosen.
        QCOMPARE(control<QComboBox>(editor, "cbbType")->currentIndex(), -1);
        // Closing the editor lets the F2 press on the window return, so the checks below run.
        QTest::keyClick(editor, Qt::Key_Escape);
    }); });
    driver.answer(); // 保存成功！
    QTest::keyClick(&window, Qt::Key_F2);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    QCOMPARE(driver.texts, QStringList{"保存成功！"});
    QCOMPARE(numberAfterSave, QString("10002"));
    QCOMPARE(nameAfterSave, QString());
    QCOMPARE(priceAfterSave, QString("0.0000"));

    // Exactly one row is saved, with the typed values. The 换算系数 left at 0.00 in the form is stored
    // as 0.
    const auto rows = program.db.records({"select 名称, 单位, 零售价, 药品编号, 类型, 换算系数 from jb_yp", {}});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(0).toString(), QString("O'Brien's 维C片"));
    QCOMPARE(rows[0].value(1).toString(), QString("片"));
    QCOMPARE(rows[0].value(2).toDouble(), 1.5);
    QCOMPARE(rows[0].value(3).toString(), QString("10001"));
    QCOMPARE(rows[0].value(4).toString(), QString("西药"));
    QCOMPARE(rows[0].value(5).toDouble(), 0.0);
    // the list behind the editor was reloaded
    QCOMPARE(names(window), QStringList{"O'Brien's 维C片"});
    QCOMPARE(status(window), QString("当前记录合计：1条"));
}

// Values of only blanks count as empty, and the focus goes to whichever field failed.
void TstDrugCatalogueWindows::requiredFieldsRefuseTheSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("focused");
    QTest::newRow("empty name") << "" << "盒" << "名称";
    QTest::newRow("name of blanks") << "   " << "盒" << "名称";
    QTest::newRow("empty unit") << "阿司匹林" << "" << "单位";
    QTest::newRow("unit of blanks") << "阿司匹林" << "  " << "单位";
}

// Builds the editor directly, in add mode with id 0, without the list window.
void TstDrugCatalogueWindows::requiredFieldsRefuseTheSave()
{
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(QString, focused);
    TestProgram program;
    // The session flag selects add mode and is set before the editor is constructed.
    program.session.AddMode = true;
    DrugEditor editor(program.ctx, 0);
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    editor.field("名称")->setText(name);
    editor.field("单位")->setText(unit);
    ModalDriver driver;
    driver.answer();
    QTest::keyClick(&editor, Qt::Key_F2);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts, QStringList{"该项不能为空"});
    // Focus returns to the refused field, the editor stays open and nothing is written.
    QCOMPARE(editor.focusWidget(), editor.field(focused));
    QVERIFY(editor.isVisible());
    QCOMPARE(Fixtures::count(program.db, "jb_yp"), 0);
}

// With a valid name and unit but a 批发价 that is not a number, there is one message naming that
// field, nothing is written, and the typed values stay in place.
void TstDrugCatalogueWindows::aFieldThatIsNoNumberIsRefused()
{
    TestProgram program;
    program.session.AddMode = true;
    DrugEditor editor(program.ctx, 0);
    editor.show();
    editor.field("名称")->setText("阿司匹林");
    editor.field("单位")->setText("片");
    editor.field("批发价")->setText("abc");
    ModalDriver driver;
    driver.answer();
    QTest::keyClick(&editor, Qt::Key_F2);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts.size(), 1);
    QVERIFY2(driver.texts[0].contains("批发价"), qPrintable(driver.texts[0]));
    QCOMPARE(Fixtures::count(program.db, "jb_yp"), 0);
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.field("名称")->text(), QString("阿司匹林"));
}

// Opens an existing drug by double-click and saves an edited name and unit.
void TstDrugCatalogueWindows::modifyShowsTheDrugAndSavesItsChanges()
{
    TestProgram program;
    // The category dictionary jb_lb holds only 抗生素, so the drug's stored 药品类别 matches no entry.
    Fixtures::insertRow(program.db, "jb_lb", {{"jldw", "抗生素"}});
    // Only a few columns are given. The editor checks below expect the others, such as 名称 阿莫西林胶囊,
    // 整量批价 12 and unit 粒, from what Fixtures::addDrug fills in. 类型 is stored padded with blanks.
    const qint64 id = Fixtures::addDrug(program.db, {{"类型", " 中成药 "}, {"药品类别", "已改名的类别"}, {"批发价", 0.5},
                                                     {"药品编号", "10007"}});
    DrugListWindow window(program.ctx);
    window.show();
    ModalDriver driver;
    driver.then([&](QWidget* w) { QTimer::singleShot(0, w, [&, w] { // outside the driver's slot: it answers the box
        auto* editor = qobject_cast<DrugEditor*>(w);
        QVERIFY(editor);
        QCOMPARE(editor->field("名称")->text(), QString("阿莫西林胶囊"));
        QCOMPARE(editor->field("批发价")->text(), QString("0.5000"));
        QCOMPARE(editor->field("整量批价")->text(), QString("12.0000"));
        // In modify mode 换算系数 24 shows with no decimals, unlike the 0.00 of a new record.
        QCOMPARE(editor->field("换算系数")->text(), QString("24"));
        QCOMPARE(control<QLineEdit>(editor, "edtUnitCopy")->text(), QString("粒"));
        // The padded stored type " 中成药 " still selects 中成药 in the box.
        QCOMPARE(control<QComboBox>(editor, "cbbType")->currentText(), QString("中成药"));
        // A stored category with no dictionary entry leaves the box with no selection.
        QCOMPARE(control<QComboBox>(editor, "cbbCategory")->currentIndex(), -1);
        typeInto(editor->field("名称"), "阿莫西林胶囊（新）");
        // typing the unit leaves the copy as it was
        typeInto(editor->field("单位"), "盒");
        QCOMPARE(control<QLineEdit>(editor, "edtUnitCopy")->text(), QString("粒"));
        QTest::keyClick(editor, Qt::Key_F2);
    }); });
    driver.answer();
    // The double-click opens the editor. The callback edits and saves, the queued answer takes the
    // success box, and the editor then closes by itself.
    QVERIFY(Grids::doubleClickRow(window.grid(), "名称", "阿莫西林胶囊"));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    // Unlike in add mode, a save in modify mode closes the editor.
    QCOMPARE(topLevel("TfrmYpEdit"), nullptr);
    const auto row = program.db.records({"select 名称, 单位, 类型, 药品类别, 药品编号 from jb_yp where id = ?", {id}});
    QCOMPARE(row[0].value(0).toString(), QString("阿莫西林胶囊（新）"));
    QCOMPARE(row[0].value(1).toString(), QString("盒"));
    // The type is written back trimmed, and the number stays 10007.
    QCOMPARE(row[0].value(2).toString(), QString("中成药"));
    QCOMPARE(row[0].value(3).toString(), QString()); // no longer in the dictionary: saved empty
    QCOMPARE(row[0].value(4).toString(), QString("10007"));
    QCOMPARE(names(window), QStringList{"阿莫西林胶囊（新）"});
}

// Builds the editor in modify mode for an id that jb_yp does not hold.
void TstDrugCatalogueWindows::modifyOfAVanishedDrugSaysSo()
{
    TestProgram program;
    program.session.AddMode = false;
    ModalDriver driver;
    driver.answer();
    // The constructor itself raises the box, so the answer has to be queued before construction.
    DrugEditor editor(program.ctx, 4711);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts, QStringList{"参数传递错误，请重新操作！"});
    // The fields stay at the defaults of an empty record.
    QCOMPARE(editor.field("零售价")->text(), QString("0.0000"));
    QCOMPARE(editor.field("药品编号")->text(), QString());
}

// Walks the editor with Return alone, from 条形码 through every field to 供货商, where Return saves.
void TstDrugCatalogueWindows::enterWalksTheFieldsAndSavesFromTheSupplier()
{
    TestProgram program;
    program.session.AddMode = true;
    DrugEditor editor(program.ctx, 0);
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QCOMPARE(QApplication::focusWidget(), editor.field("条形码"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), editor.field("名称"));
    // 名称 is filled before Return, because leaving it derives the input codes from the name.
    typeText(editor.field("名称"), "阿莫西林胶囊");
    QTest::keyClick(editor.field("名称"), Qt::Key_Return);
    // the codes were filled from the name
    QCOMPARE(editor.field("拼音码")->text(), QString("AMXLJN"));
    // Only the presence of a 五笔码 is checked, not its value.
    QVERIFY(!editor.field("五笔码")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), editor.field("拼音码"));
    // This is the Return order after 拼音码. 单位 gets a value on the way, since a save refuses an
    // empty unit.
    const QStringList order{"五笔码", "自编码", "单位", "换算系数", "整量单位", "规格", "批发价", "整量批价",
                            "零售价", "库存上限", "库存下限", "产地"};
    for (const QString& column : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), editor.field(column));
        if (column == "单位")
            typeText(editor.field(column), "粒");
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return also moves through the two combo boxes.
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("cbbType"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("cbbCategory"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), editor.field("供货商"));

    ModalDriver driver;
    driver.answer();
    // Return on 供货商 saves, and the one queued answer takes 保存成功！.
    QTest::keyClick(editor.field("供货商"), Qt::Key_Return);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QCOMPARE(driver.texts, QStringList{"保存成功！"});
    // The code derived while walking the fields is what gets stored.
    QCOMPARE(program.db.value({"select 拼音码 from jb_yp where 名称 = '阿莫西林胶囊'", {}}).toString(), QString("AMXLJN"));
}

// Prints with a search active, to show that the print query ignores the on-screen filter.
void TstDrugCatalogueWindows::printHandsTheWholeCatalogueToThePrintToolbar()
{
    TestProgram program;
    addCatalogue(program.db);
    DrugListWindow window(program.ctx);
    window.show();
    typeInto(control<QLineEdit>(&window, "edtSearch"), "amx");
    ModalDriver driver;
    // The print dialog is dismissed at once; the session values checked below are set by F5 all
    // the same.
    driver.then([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    QTest::keyClick(&window, Qt::Key_F5);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    QVERIFY(driver.done());
    QCOMPARE(program.session.PrintKind, 27);
    // The query covers the whole table, ordered by id with no parameters, not the "amx" list on
    // screen.
    QCOMPARE(program.session.PrintSql.sql, QString("Select * from jb_yp order by id asc"));
    QVERIFY(program.session.PrintSql.values.isEmpty());
}

QTEST_MAIN(TstDrugCatalogueWindows)
#include "tst_DrugCatalogueWindows.moc"
