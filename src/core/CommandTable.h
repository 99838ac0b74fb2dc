#pragma once

#include <QList>
#include <QPair>
#include <QString>

// One command of the main window: its menu item, the values it presets and where else it is offered.
struct Command
{
    QString name;           // component name of the menu item ("N011"); "-" for a separator
    QString caption;        // menu item caption ("01-药品资料")
    int permission = 0;     // position in the operator's permission string (shared by a command that shows
                            // what another one's window shows); 0: never gated
    int printKind = 0;      // PrintKind preset; 0: left as it is
    int formMode = 0;       // FormMode preset; 0: left as it is
    QString windowCaption;  // caption given to the opened window (loss write-off)
    QList<QPair<QString, QString>> labels; // label captions given to the opened window (stocktake, loss)
    QString outlookCaption; // caption of its button in the outlook bar; empty: none

    bool isSeparator() const { return name == QLatin1String("-"); }
};

// A top-level menu of the main menu and its outlook-bar group.
struct CommandMenu
{
    QString name;         // component name ("N1")
    QString caption;      // "【基本设置】"
    QString outlookGroup; // "基本设置"
    QList<Command> items; // in menu order, separators included
};

// The main menu: seven menus with every command of the program.
const QList<CommandMenu>& commandMenus();
// The command of a menu item, or nullptr.
const Command* findCommand(const QString& name);
