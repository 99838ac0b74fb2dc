/*
 * Filters key events for the whole application and runs an action bound to a key pressed in any
 * widget of one window. The key code is combined with Shift, Ctrl and Alt only; keypad Enter falls
 * back to a Return binding. A ShortcutOverride for a bound key is accepted and consumed, so no
 * shortcut takes it and the following KeyPress runs the action.
 */
#include "ui/WindowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

WindowKeys::WindowKeys(QWidget* window)
    : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
}

WindowKeys::~WindowKeys()
{
    qApp->removeEventFilter(this);
}

void WindowKeys::bind(int key, std::function<void()> action)
{
    // Binding a key again replaces its earlier action.
    m_actions.insert(key, std::move(action));
}

void WindowKeys::bindButton(int key, QAbstractButton* button, bool onlyWhenEnabled)
{
    // The guard makes the action do nothing once the button is destroyed.
    QPointer<QAbstractButton> guarded(button);
    bind(key, [guarded, onlyWhenEnabled] {
        if (!guarded)
            return;
        if (onlyWhenEnabled && !guarded->isEnabled())
            return;
        // emitting clicked runs the handler even while the button is disabled
        emit guarded->clicked(false);
    });
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Widgets in other top-level windows, including dialogs opened from this one, are skipped.
    if (!widget || widget->window() != m_window)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // Other modifiers are dropped: Ctrl+Shift+S gives Key_S with Control and Shift, the same on
    // the keypad.
    const int key = keyEvent->key() | int(keyEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    auto found = m_actions.constFind(key);
    // Lets a keypad Enter reach an action bound only to Return.
    if (found == m_actions.constEnd() && keyEvent->key() == Qt::Key_Enter)
        found = m_actions.constFind(Qt::Key_Return | int(keyEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)));
    if (found == m_actions.constEnd())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // claim the key so no shortcut elsewhere takes it; the key press follows
        event->accept();
        return true;
    }
    const std::function<void()> action = *found; // the action may close and delete the window
    action();
    // A handled key is consumed, so the focused control never sees it.
    return true;
}
