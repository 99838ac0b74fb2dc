/*
 * Drives widgets as an operator would, through QTest key and mouse events instead of setters.
 * typeInto and clickButton build on typeText and the control lookup. clickLater and keyLater defer
 * their action to the event loop, guarded by a QPointer, so that a widget destroyed in the
 * meantime is skipped.
 */
#include "support/Widgets.h"

#include <QPointer>
#include <QTimer>

QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty()) {
        // With nothing to type, Delete removes the selection as a key press would, and clear()
        // then makes sure the edit is empty.
        QTest::keyClick(edit, Qt::Key_Delete);
        edit->clear();
        return;
    }
    typeText(edit, text);
}

bool clickButton(QWidget* window, const QString& name)
{
    auto* button = control<QAbstractButton>(window, name);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

void typeText(QWidget* widget, const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // An ASCII character is sent as an ordinary key click. Anything else is sent as
        // Key_unknown carrying its text.
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        // a character outside the Basic Multilingual Plane arrives whole, in one event
        const int units = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, units), Qt::NoModifier);
        // For a surrogate pair `units` is 2, so the loop skips the low half it has already sent.
        i += units - 1;
    }
}

void clickLater(QWidget* window, const QString& name)
{
    QPointer<QWidget> guard(window);
    // The window is the timer's context object, so the call is dropped if the window goes away
    // first.
    QTimer::singleShot(0, window, [guard, name] {
        // a window without the button would wait for a click that never comes: the failure closes it
        if (guard && !clickButton(guard, name))
            QFAIL(qPrintable(QStringLiteral("no button %1 in %2").arg(name, guard->objectName())));
    });
}

void keyLater(QWidget* widget, int key)
{
    QPointer<QWidget> guard(widget);
    QTimer::singleShot(0, widget, [guard, key] {
        if (guard)
            QTest::keyClick(guard, Qt::Key(key));
    });
}
