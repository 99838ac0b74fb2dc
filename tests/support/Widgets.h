#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

// Finds a control by objectName under `parent` (the parent itself included when its name matches).
template<class T>
T* control(QObject* parent, const QString& name)
{
    if (!parent)
        return nullptr;
    if (parent->objectName() == name)
        if (auto* self = qobject_cast<T*>(parent))
            return self;
    return parent->findChild<T*>(name);
}

// The visible top-level window with this objectName, if any.
QWidget* topLevel(const QString& name);

// Types text into the focused control of `widget` key by key; Chinese characters arrive as key events carrying
// their text, as an input method delivers them.
void typeText(QWidget* widget, const QString& text);
// Replaces the text of a line edit as an operator would: select all, then type.
void typeInto(QLineEdit* edit, const QString& text);
// Clicks a button by objectName inside `window`; false when there is no such button.
bool clickButton(QWidget* window, const QString& name);
// Clicks the button once control returns to the event loop: for clicks inside a ModalDriver step that open
// another modal window. A window without the button fails the test.
void clickLater(QWidget* window, const QString& name);
// Presses a key on `widget` once control returns to the event loop.
void keyLater(QWidget* widget, int key);
