/*
 * Checks the skin set and the window that chooses among skins. The first group reads looks
 * straight from skinLook and skinCount to test contrast, distinctness and the fallback of an
 * out-of-range number to skin 1, then applies skins with applySkin and reads the application
 * palette and style sheet back. The second group builds a SkinChooser over a TestProgram context
 * and drives its list and buttons by object name. It uses ModalDriver to answer the message boxes
 * that saving raises, then checks both the raw Sys.ini value and the settings object. applySkin
 * changes application-wide state, so tests that compare currentSkin first apply a known skin
 * themselves instead of relying on the order the slots run in.
 */
#include "core/CommandWindows.h"
#include "app/AppCommands.h"
#include "app/SkinChooser.h"
#include "app/Skins.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"

#include <QListWidget>
#include <QSettings>
#include <QtTest>

namespace {

// Writes straight into the program's Sys.ini under Skins/skinId, going around the settings object,
// so a row can store a value of any type, such as the text "abc" or 0.
void writeRawSkinId(const TestProgram& program, const QVariant& value)
{
    QSettings ini(program.ctx.dataPath("Sys.ini"), QSettings::IniFormat);
    ini.setValue("Skins/skinId", value);
}

// Reads the same file and key back independently of the settings object, so a test sees what was
// actually written to disk.
QVariant rawSkinId(const TestProgram& program)
{
    return QSettings(program.ctx.dataPath("Sys.ini"), QSettings::IniFormat).value("Skins/skinId");
}

// Euclidean distance in RGB space with alpha ignored: identical colours give 0, and black against
// white gives 255·√3, about 441.7.
double distance(const QColor& a, const QColor& b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

} // namespace

class TstSkins : public QObject
{
    Q_OBJECT
private slots:
    void everySkinKeepsItsTextsReadable_data();
    void everySkinKeepsItsTextsReadable();
    void skinsAreVisiblyDifferent();
    void numberOutsideTheRangeFallsBackToSkinOne_data();
    void numberOutsideTheRangeFallsBackToSkinOne();
    void applyingRecoloursOpenWindows();

    void chooserListsSkinsAndSelectsTheSavedOne_data();
    void chooserListsSkinsAndSelectsTheSavedOne();
    void previewAppliesAtOnceAndReturnKeepsItUnsaved();
    void saveWritesTheNumberAndCloses_data();
    void saveWritesTheNumberAndCloses();
    void saveWithNothingSelectedKeepsTheSavedSkin();
    void skinCommandOpensTheChooser();
};

// One row per skin from 1 to skinCount inclusive, so adding a skin adds a row without touching the
// test.
void TstSkins::everySkinKeepsItsTextsReadable_data()
{
    QTest::addColumn<int>("skinId");
    for (int id = 1; id <= skinCount(); ++id)
        QTest::newRow(qPrintable(QString("skin %1").arg(id))) << id;
}

void TstSkins::everySkinKeepsItsTextsReadable()
{
    QFETCH(int, skinId);
    const SkinLook l = skinLook(skinId);
    QCOMPARE(l.id, skinId);
    // Each tuple pairs a foreground with the background it is drawn on, and 4.5 is the minimum
    // ratio demanded for each. Text is checked against both base and alternateBase because
    // alternating rows draw the same text colour on either background.
    const QList<std::tuple<const char*, QColor, QColor>> pairs{
        {"window text", l.windowText, l.window},     {"text", l.text, l.base},
        {"alternate rows", l.text, l.alternateBase}, {"button top", l.buttonText, l.button},
        {"button bottom", l.buttonText, l.buttonShade}, {"selection", l.accentText, l.accent},
        {"menu bar", l.barText, l.bar},               {"column titles", l.headerText, l.header}};
    for (const auto& [what, fore, back] : pairs)
        QVERIFY2(contrastRatio(fore, back) >= 4.5,
                 qPrintable(QString("%1: %2 on %3").arg(what, fore.name(), back.name())));
    // disabled texts are dimmer than enabled ones but still visible
    QVERIFY(contrastRatio(l.disabledText, l.window) < contrastRatio(l.windowText, l.window));
    // Together with the line above, this keeps the disabled text's ratio in the band from 2.0 up
    // to, but not including, the enabled window text's ratio.
    QVERIFY(contrastRatio(l.disabledText, l.window) >= 2.0);
    // the style sheet carries the skin's own colours
    const QString sheet = skinStyleSheet(l);
    // Colours are matched through QColor::name(), the lower-case #rrggbb form, so the check holds
    // only if skinStyleSheet writes colours that way.
    QVERIFY(sheet.contains(l.accent.name()));
    QVERIFY(sheet.contains(l.bar.name()));
}

void TstSkins::skinsAreVisiblyDifferent()
{
    // The family totals below (18 + 18 + 17) and the number of distinct names must both add up to
    // this 53.
    QCOMPARE(skinCount(), 53);
    QMap<SkinFamily, int> families;
    QSet<QString> names;
    for (int a = 1; a <= skinCount(); ++a) {
        const SkinLook la = skinLook(a);
        ++families[la.family];
        names.insert(la.name);
        // Dark skins need a window lightness under 0.3, and every other family needs one above
        // 0.75, so no window lightness falls between the two.
        const double windowLightness = la.window.lightnessF();
        if (la.family == SkinFamily::Dark)
            QVERIFY2(windowLightness < 0.3, qPrintable(la.name));
        else
            QVERIFY2(windowLightness > 0.75, qPrintable(la.name));
        // Each unordered pair is compared once, 53·52/2 = 1378 pairs. A pair passes when at least
        // one of its four colours differs by 30 or more, so two skins may share three colours as
        // long as the fourth stands apart.
        for (int b = a + 1; b <= skinCount(); ++b) {
            const SkinLook lb = skinLook(b);
            const double apart = std::max({distance(la.window, lb.window), distance(la.accent, lb.accent),
                                           distance(la.bar, lb.bar), distance(la.header, lb.header)});
            QVERIFY2(apart >= 30, qPrintable(QString("skins %1 and %2 look alike").arg(a).arg(b)));
        }
    }
    QCOMPARE(families.value(SkinFamily::Light), 18);
    QCOMPARE(families.value(SkinFamily::Tinted), 18);
    QCOMPARE(families.value(SkinFamily::Dark), 17);
    QCOMPARE(names.size(), 53);
}

// Covers both ends of the valid range and three invalid numbers. An invalid number maps to 1 and
// is not clamped to the nearest end, so 54 gives 1 and not 53.
void TstSkins::numberOutsideTheRangeFallsBackToSkinOne_data()
{
    QTest::addColumn<int>("skinId");
    QTest::addColumn<int>("applied");
    QTest::newRow("first") << 1 << 1;
    QTest::newRow("last") << 53 << 53;
    QTest::newRow("zero, written when nothing was selected") << 0 << 1;
    QTest::newRow("one past the last") << 54 << 1;
    QTest::newRow("negative") << -7 << 1;
}

void TstSkins::numberOutsideTheRangeFallsBackToSkinOne()
{
    QFETCH(int, skinId);
    QFETCH(int, applied);
    QCOMPARE(validSkinId(skinId), applied);
    // applySkin is given the raw number, so it must apply the same fallback as validSkinId. The
    // checks after it confirm that both the palette and the style sheet come from the fallback
    // skin.
    applySkin(skinId);
    QCOMPARE(currentSkin(), applied);
    QCOMPARE(QApplication::palette().color(QPalette::Window), skinLook(applied).window);
    QCOMPARE(qApp->styleSheet(), skinStyleSheet(skinLook(applied)));
}

void TstSkins::applyingRecoloursOpenWindows()
{
    // The window is shown before any skin is applied, so the checks cover widgets already on
    // screen and not only ones created afterwards.
    QDialog window;
    auto* edit = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    applySkin(2);
    QCOMPARE(window.palette().color(QPalette::Window), skinLook(2).window);
    // A second skin over the first shows the recolouring is repeated on each apply. The child's
    // highlight is compared through rgb(), so only the red, green and blue values have to match.
    applySkin(45);
    QCOMPARE(window.palette().color(QPalette::Window), skinLook(45).window);
    QCOMPARE(edit->palette().color(QPalette::Highlight).rgb(), skinLook(45).accent.rgb());
}

// A saved number n selects row n − 1. An absent, out-of-range or non-numeric value selects row 0,
// which is skin 1.
void TstSkins::chooserListsSkinsAndSelectsTheSavedOne_data()
{
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<int>("selectedRow");
    QTest::newRow("no Sys.ini: skin 1") << QVariant() << 0;
    QTest::newRow("skin 7") << QVariant(7) << 6;
    QTest::newRow("skin 53") << QVariant(53) << 52;
    QTest::newRow("0 names no skin: skin 1") << QVariant(0) << 0;
    QTest::newRow("54 names no skin: skin 1") << QVariant(54) << 0;
    QTest::newRow("not a number: skin 1") << QVariant("abc") << 0;
}

void TstSkins::chooserListsSkinsAndSelectsTheSavedOne()
{
    QFETCH(QVariant, saved);
    QFETCH(int, selectedRow);
    TestProgram program;
    // An invalid QVariant means nothing is written, which leaves Sys.ini without the entry.
    if (saved.isValid())
        writeRawSkinId(program, saved);
    SkinChooser window(program.ctx);
    window.show();
    QCOMPARE(window.objectName(), "TfrmChangeSkins");
    QCOMPARE(window.windowTitle(), "更换软件皮肤");
    // Only a close button: the minimise and maximise hints must both be off.
    QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    auto* list = control<QListWidget>(&window, "lst1");
    QVERIFY(list);
    QCOMPARE(list->count(), 53);
    // Items are numbered from 1 without zero padding, so row 9 reads 皮肤10 and the list stays in
    // numeric order.
    QCOMPARE(list->item(0)->text(), "皮肤1");
    QCOMPARE(list->item(9)->text(), "皮肤10");
    QCOMPARE(list->item(52)->text(), "皮肤53");
    QCOMPARE(list->currentRow(), selectedRow);
    QCOMPARE(list->selectedItems().size(), 1);
    // The swatch shows the skin of the current row, which is the row plus one.
    QCOMPARE(control<SkinSwatch>(&window, "skinSwatch")->shownSkin(), selectedRow + 1);
    QCOMPARE(control<QPushButton>(&window, "btnPre")->text(), "预览(&P)");
    QCOMPARE(control<QPushButton>(&window, "btnSave")->text(), "保存(&S)");
    QCOMPARE(control<QPushButton>(&window, "btnBack")->text(), "返回(&E)");
    // browsing the list shows each skin in the swatch without applying it
    applySkin(1);
    list->setCurrentRow(30);
    QCOMPARE(control<SkinSwatch>(&window, "skinSwatch")->shownSkin(), 31);
    QCOMPARE(currentSkin(), 1);
}

void TstSkins::previewAppliesAtOnceAndReturnKeepsItUnsaved()
{
    TestProgram program;
    // Skin 3 is both saved and applied, so later checks can tell the previewed 10 apart from the
    // saved value.
    program.ctx.settings().setSkinId(3);
    applySkin(3);
    QDialog other; // another open window takes the previewed skin too
    other.show();
    SkinChooser window(program.ctx);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* list = control<QListWidget>(&window, "lst1");
    // Row 9 is skin 10. Preview applies it to the whole application, the other dialog included,
    // and leaves the chooser open.
    list->setCurrentRow(9);
    QVERIFY(clickButton(&window, "btnPre"));
    QCOMPARE(currentSkin(), 10);
    QCOMPARE(other.palette().color(QPalette::Window), skinLook(10).window);
    QVERIFY(window.isVisible());

    // The driver is set up before Back is clicked, so any message box that appears is caught and
    // ends up in unexpected.
    ModalDriver driver;
    QVERIFY(clickButton(&window, "btnBack"));
    QVERIFY(!window.isVisible());
    // Back rejects the dialog. The previewed skin stays applied, but nothing is written to
    // settings.
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QCOMPARE(currentSkin(), 10);                       // stays for this run
    QCOMPARE(program.ctx.settings().skinId(), 3);     // the next start uses the saved one
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("; ")));
}

// Row r is written as skin r + 1.
void TstSkins::saveWritesTheNumberAndCloses_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("written");
    QTest::newRow("first entry") << 0 << 1;
    QTest::newRow("tenth entry") << 9 << 10;
    QTest::newRow("last entry") << 52 << 53;
}

void TstSkins::saveWritesTheNumberAndCloses()
{
    QFETCH(int, row);
    QFETCH(int, written);
    TestProgram program;
    // A saved 20 matches none of the rows used (1, 10, 53), so the value read back can only have
    // come from the selection.
    program.ctx.settings().setSkinId(20);
    SkinChooser window(program.ctx);
    window.show();
    control<QListWidget>(&window, "lst1")->setCurrentRow(row);
    ModalDriver driver;
    // Ok is queued for the single message box Save should raise, and done() is checked after the
    // click.
    driver.answer(QMessageBox::Ok);
    QVERIFY(clickButton(&window, "btnSave"));
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("; ")));
    QCOMPARE(driver.texts, QStringList{"保存成功！"});
    // Both the file and the settings object must hold the new number, and the dialog must close as
    // accepted.
    QCOMPARE(rawSkinId(program).toInt(), written);
    QCOMPARE(program.ctx.settings().skinId(), written);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

void TstSkins::saveWithNothingSelectedKeepsTheSavedSkin()
{
    TestProgram program;
    program.ctx.settings().setSkinId(12);
    SkinChooser window(program.ctx);
    window.show();
    auto* list = control<QListWidget>(&window, "lst1");
    // With no item selected, Save has no number to write.
    list->clearSelection();
    QVERIFY(list->selectedItems().isEmpty());
    // Skin 5 differs from the saved 12, so an empty preview, which must apply nothing, shows as
    // currentSkin staying at 5.
    applySkin(5);
    QVERIFY(clickButton(&window, "btnPre")); // nothing to preview
    QCOMPARE(currentSkin(), 5);
    ModalDriver driver;
    driver.answer(QMessageBox::Ok);
    QVERIFY(clickButton(&window, "btnSave"));
    QVERIFY(driver.done());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("; ")));
    QCOMPARE(driver.texts, QStringList{"请先在列表中选择一种皮肤！"});
    // Save shows a warning instead of the success text, leaves the file at 12 and keeps the window
    // open.
    QCOMPARE(rawSkinId(program).toInt(), 12); // never 0
    QVERIFY(window.isVisible());
}

void TstSkins::skinCommandOpensTheChooser()
{
    TestProgram program;
    // The chooser is reached through the command table under N26, whose factory takes the context
    // and a null parent. With no parent, the unique_ptr owns the returned dialog and deletes it.
    const CommandWindows windows = allCommandWindows();
    QVERIFY(windows.contains("N26"));
    std::unique_ptr<QDialog> window(windows.find("N26")(program.ctx, nullptr));
    QCOMPARE(window->objectName(), "TfrmChangeSkins");
    QCOMPARE(control<QListWidget>(window.get(), "lst1")->count(), 53);
}

QTEST_MAIN(TstSkins)
#include "tst_Skins.moc"
