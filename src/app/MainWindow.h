#pragma once

#include "core/CommandTable.h"
#include "core/CommandWindows.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QDialog>
#include <QPointer>

struct AppContext;
class QAction;
class QMenu;
class QToolBox;
class QToolButton;

// Paints the background picture stretched to its box.
class BackgroundPicture : public QWidget
{
    Q_OBJECT
public:
    explicit BackgroundPicture(QWidget* parent = nullptr);
    bool load(const QString& path);
    const QPixmap& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

// The application's main window: every command through the main menu, the outlook bar and the speed buttons,
// gated by the logged-in operator's rights. It asks for the organisation and a login when first activated.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(AppContext& ctx, CommandWindows windows, QWidget* parent = nullptr);

    // Runs once, when the window is first shown: the organisation dialog when none is recorded, then the
    // login. Activations only maximise.
    void firstActivation();
    // Shows the login window; after a login the caption and the commands follow the new operator, and the
    // expiry alert is shown when his stores hold batches that need attention.
    void changeUser();
    // The day the expiry alert after a login counts from; the clock's date unless set.
    void setToday(QDate today) { m_today = today; }
    // Enables or disables the 43 gated commands by a permission string.
    void applyPermissions(const QString& rights);

    QAction* commandAction(const QString& name) const { return m_actions.value(name); }
    QToolButton* outlookButton(const QString& name) const { return m_outlookButtons.value(name); }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildSpeedButtons(QWidget* bar);
    void buildOutlookBar();
    void buildPopupMenu();
    void runCommand(const Command& command);
    void loadAppearance();
    void changeBackground();
    void openManual();
    void showExpiryAlert();

    AppContext& m_ctx;
    CommandWindows m_windows;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QToolButton*> m_outlookButtons;
    QWidget* m_panel;
    QToolBox* m_outlook;
    BackgroundPicture* m_background;
    QMenu* m_popup;
    QPointer<QDialog> m_expiryAlert;
    QDate m_today;
    bool m_firstActivationDone = false;
    bool m_appearanceLoaded = false;
};
