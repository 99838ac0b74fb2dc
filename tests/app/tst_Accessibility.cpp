/*
 * Tests an accessibility hook, switched on by the YKYF_A11Y_IDS environment variable, that copies
 * each widget's object name into its accessible description. The first slot clears the variable
 * and checks that installAccessibilityIds reports false and changes nothing, while the visible
 * text still gives the accessible name. The second slot sets it and checks several things:
 * repeated installation leaves one helper object on the application, and widgets named before or
 * after installation get their names. Existing descriptions, unnamed widgets and Qt's internal
 * "qt_" children are left alone, and a real program window follows the same rule.
 */
#include "app/Accessibility.h"
#include "app/SkinChooser.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"

#include <QAccessible>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// Reads the description the way assistive tools do, through Qt's accessibility interface, and
// gives an empty string when Qt offers no interface for the widget.
QString accessibleDescription(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Description) : QString();
}

} // namespace

class TstAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void withoutTheVariableNothingChanges();
    void withTheVariableEveryNamedWidgetCarriesItsName();
};

void TstAccessibility::withoutTheVariableNothingChanges()
{
    // Cleared so that a value inherited from the environment cannot switch the hook on.
    qunsetenv("YKYF_A11Y_IDS");
    QVERIFY(!installAccessibilityIds(*qApp));
    QDialog window;
    window.setObjectName("TfrmSample");
    auto* button = new QPushButton("保存 F2", &window);
    button->setObjectName("btnSave");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.accessibleDescription().isEmpty());
    QVERIFY(button->accessibleDescription().isEmpty());
    QCOMPARE(button->accessibleName(), QString()); // the visible text serves as the name, as always
    QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), "保存 F2");
}

void TstAccessibility::withTheVariableEveryNamedWidgetCarriesItsName()
{
    qputenv("YKYF_A11Y_IDS", "1");
    QWidget before; // exists, hidden, before the filter is installed
    before.setObjectName("pnlMain");
    QVERIFY(installAccessibilityIds(*qApp));
    // A repeated call still reports true, and the lookup below counts the application's direct
    // children named ykyfAccessibilityIds to prove that exactly one exists.
    QVERIFY(installAccessibilityIds(*qApp)); // a second call installs nothing more
    QCOMPARE(qApp->findChildren<QObject*>("ykyfAccessibilityIds", Qt::FindDirectChildrenOnly).size(), 1);
    // The widget was created and named before installation, so installation must also cover
    // widgets that already exist.
    QCOMPARE(before.accessibleDescription(), "pnlMain");

    QDialog window;
    auto* save = new QPushButton("保存 F2", &window);
    auto* described = new QPushButton("返回", &window);
    auto* unnamed = new QPushButton("无名", &window);
    auto* spin = new QSpinBox(&window); // its inner line edit is one of Qt's own "qt_" widgets
    // names arrive after construction, as in every code-built window
    window.setObjectName("TfrmSample");
    save->setObjectName("btnSave");
    described->setObjectName("btnBack");
    described->setAccessibleDescription("回到上一级");
    spin->setObjectName("edtCount");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.accessibleDescription(), "TfrmSample");
    QCOMPARE(save->accessibleDescription(), "btnSave");
    QCOMPARE(accessibleDescription(save), "btnSave");                 // what AT-SPI tools read
    QCOMPARE(QAccessible::queryAccessibleInterface(save)->text(QAccessible::Name), "保存 F2");
    QCOMPARE(described->accessibleDescription(), "回到上一级");          // an existing description is kept
    // A widget without an object name gets no description at all.
    QVERIFY(unnamed->accessibleDescription().isEmpty());
    QCOMPARE(spin->accessibleDescription(), "edtCount");
    const auto inner = spin->findChildren<QLineEdit*>();
    QVERIFY(!inner.isEmpty());
    for (QLineEdit* edit : inner) {
        QVERIFY(edit->objectName().startsWith("qt_"));
        QVERIFY(edit->accessibleDescription().isEmpty());
    }

    // a real window of the program
    TestProgram program;
    SkinChooser chooser(program.ctx);
    chooser.show();
    QCOMPARE(chooser.accessibleDescription(), "TfrmChangeSkins");
    QCOMPARE(control<QListWidget>(&chooser, "lst1")->accessibleDescription(), "lst1");
    QCOMPARE(control<QPushButton>(&chooser, "btnPre")->accessibleDescription(), "btnPre");
    // Unset again so that the variable does not leak into anything that runs later in this
    // process.
    qunsetenv("YKYF_A11Y_IDS");
}

QTEST_MAIN(TstAccessibility)
#include "tst_Accessibility.moc"
