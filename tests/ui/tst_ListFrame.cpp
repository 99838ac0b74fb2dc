/*
 * Checks how ListFrame turns a button's shortcut key into a click under each ButtonKeys mode, and
 * that the tab order follows the rows handed to layOut. Each case builds a QDialog with its own
 * frame, adds buttons with their keys, lays the rows out, and then presses keys or walks the focus
 * chain.
 */
#include "ui/ListFrame.h"

#include <QDialog>
#include <QtTest>

// The enum is used as a QTest data column, which needs it registered as a metatype.
Q_DECLARE_METATYPE(ListFrame::ButtonKeys)

class TstListFrame : public QObject
{
    Q_OBJECT
private slots:
    void keysActAsTheFrameSays_data();
    void keysActAsTheFrameSays();
    void tabOrderRunsAlongTheRows();
};

void TstListFrame::keysActAsTheFrameSays_data()
{
    QTest::addColumn<ListFrame::ButtonKeys>("keys");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<bool>("acts");
    using K = ListFrame::ButtonKeys;
    // Under Always the key clicks even a disabled button, so the button's state alone does not
    // gate its key.
    QTest::newRow("always: a disabled button's key still acts")
        << K::Always << false << true << int(Qt::Key_F2) << true;
    QTest::newRow("when enabled: the key acts") << K::WhenEnabled << true << true << int(Qt::Key_F2) << true;
    QTest::newRow("when enabled: a disabled button's key does nothing")
        << K::WhenEnabled << false << true << int(Qt::Key_F2) << false;
    QTest::newRow("when shown: a hidden button's key does nothing")
        << K::WhenShown << true << false << int(Qt::Key_F2) << false;
    QTest::newRow("when shown: a shown button's key acts, enabled or not")
        << K::WhenShown << false << true << int(Qt::Key_F2) << true;
    // Return goes to the search field itself, and no button is bound to it, so the counter stays
    // at 0.
    QTest::newRow("Return in the search field clicks no button")
        << K::Always << true << true << int(Qt::Key_Return) << false;
}

void TstListFrame::keysActAsTheFrameSays()
{
    QFETCH(ListFrame::ButtonKeys, keys);
    QFETCH(bool, enabled);
    QFETCH(bool, shown);
    QFETCH(int, pressed);
    QFETCH(bool, acts);
    QDialog window;
    ListFrame frame(&window, ListFrame::Search, keys);
    int runs = 0;
    QPushButton* button = frame.addButton("btnAdd", "新增 F2", Qt::Key_F2, &window, [&runs] { ++runs; });
    frame.layOut({{frame.search()}, {frame.grid()}, {ListFrame::buttons()}});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    button->setEnabled(enabled);
    button->setVisible(shown);
    // Keys are sent to the search edit, so the frame has to catch a button's key while focus sits
    // in another control.
    QTest::keyClick(frame.search()->edit(), Qt::Key(pressed));
    QCOMPARE(runs, acts ? 1 : 0);
}

void TstListFrame::tabOrderRunsAlongTheRows()
{
    QDialog window;
    ListFrame frame(&window, ListFrame::Search | ListFrame::Totals | ListFrame::RowMoves,
                    ListFrame::ButtonKeys::WhenEnabled);
    frame.addButton("btnAll", "全部记录 F3", Qt::Key_F3);
    frame.addButton("btnBack", "返回 Esc", Qt::Key_Escape);
    frame.layOut({{ListFrame::buttons(), ListFrame::stretch(1)},
                  {frame.search(), frame.rowMoves()},
                  {frame.grid()},
                  {frame.totals()}});
    QStringList order;
    // Walks the focus chain once around, from the window back to itself, keeping only widgets that
    // take Tab focus. The stretch and the totals row do not appear in the expected list, only the
    // buttons, search, row moves and grid, in row order.
    for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
    }
    QCOMPARE(order, (QStringList{"btnAll", "btnBack", "edtSearch", "btnFirst", "btnPrior", "btnNext", "btnLast",
                                 "dbgrdShow"}));
}

QTEST_MAIN(TstListFrame)
#include "tst_ListFrame.moc"
