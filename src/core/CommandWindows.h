#pragma once

#include <QHash>
#include <QString>
#include <functional>

struct AppContext;
class QDialog;
class QWidget;

// Makes the window a main-window command opens. Each run of the command gets a fresh window, shown modally
// and deleted when it closes.
using WindowFactory = std::function<QDialog*(AppContext& ctx, QWidget* parent)>;

// The windows of the main window's commands, by the component name of the command's menu item ("N011").
// The command's presets (PrintKind, FormMode, stocktake and loss captions) are applied by the main window;
// a factory only makes the window.
class CommandWindows
{
public:
    void add(const QString& command, WindowFactory factory) { m_factories.insert(command, std::move(factory)); }
    WindowFactory find(const QString& command) const { return m_factories.value(command); }
    bool contains(const QString& command) const { return m_factories.contains(command); }

private:
    QHash<QString, WindowFactory> m_factories;
};
