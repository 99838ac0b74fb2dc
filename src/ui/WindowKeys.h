#pragma once

#include <QHash>
#include <QObject>
#include <functional>

class QAbstractButton;
class QWidget;

// Function keys of one window, seen before its controls get them. A key pressed anywhere inside the window
// (and not in a window it opened) runs its action.
class WindowKeys : public QObject
{
    Q_OBJECT
public:
    explicit WindowKeys(QWidget* window);
    ~WindowKeys() override;

    // `key` is a Qt::Key, optionally or-ed with modifiers.
    void bind(int key, std::function<void()> action);
    // The key clicks the button's handler. With `onlyWhenEnabled` a disabled button's key does nothing;
    // without it the key runs the handler whatever the button's state.
    void bindButton(int key, QAbstractButton* button, bool onlyWhenEnabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QHash<int, std::function<void()>> m_actions;
};
