/*
 * Builds the main window from the command table: one menu per CommandMenu, one outlook-bar page
 * per menu with buttons for commands that have an outlook caption, and a fixed row of speed
 * buttons. Menu actions call runCommand, and speed buttons trigger those actions by command name,
 * so disabling an action mutes its speed button too. runCommand handles a few commands in the
 * window itself and opens the rest as modal dialogs made by CommandWindows factories. After the
 * first show, a queued call loads background and skin, opens the organisation command when none is
 * recorded, then the login. Each login reapplies rights and refreshes the expiry alert.
 */
#include "app/MainWindow.h"

#include "core/AppContext.h"
#include "app/Icons.h"
#include "admin/Login.h"
#include "app/LoginWindow.h"
#include "core/Password.h"
#include "app/Skins.h"
#include "ui/Messages.h"
#include "views/ExpiryAlert.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An entry of the speed-button row: object name, UTF-8 caption and the name of the command whose
// action it triggers.
struct SpeedButton
{
    const char* name;
    const char* caption;
    const char* command; // menu item it triggers; empty: the exit command
};

// The row in display order. The empty command of the last entry is looked up as N056, both for its
// icon and for its action.
const SpeedButton SpeedButtons[] = {
    {"btnYkRk", "药库入库", "N012"},     {"btnYkRkCx", "药库入库查询", "N013"}, {"btnYkCk", "药库出库", "N081"},
    {"btnYkCkCx", "药库出库查询", "N043"}, {"btnYfRk", "药房入库", "N014"},     {"btnYfRkCx", "药房入库查询", "N015"},
    {"btnYfCk", "药房出库", "N082"},     {"btnYfCkCx", "药房出库查询", "N045"}, {"btnQuit", "退出系统", ""},
};

} // namespace

BackgroundPicture::BackgroundPicture(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("imgMain"));
    setMinimumSize(100, 100);
}

// A file that fails to load leaves the previous picture in place and returns false, so the caller
// can report the path.
bool BackgroundPicture::load(const QString& path)
{
    QPixmap picture;
    if (!picture.load(path))
        return false;
    m_picture = picture;
    update();
    return true;
}

void BackgroundPicture::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing into rect() stretches the picture to the widget without keeping its aspect ratio.
    painter.drawPixmap(rect(), m_picture);
}

MainWindow::MainWindow(AppContext& ctx, CommandWindows windows, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_windows(std::move(windows)), m_panel(new QFrame), m_outlook(new QToolBox)
    , m_background(new BackgroundPicture), m_popup(new QMenu(this))
{
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QStringLiteral("药库药房管理系统"));
    resize(1024, 720);

    buildMenus();

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("mainArea"));
    auto* speedBar = new QWidget;
    speedBar->setObjectName(QStringLiteral("speedButtons"));
    buildSpeedButtons(speedBar);

    // m_panel is declared as QWidget but is created as a QFrame in the initialiser list, which
    // makes this cast valid.
    auto* panel = static_cast<QFrame*>(m_panel);
    panel->setObjectName(QStringLiteral("pnlMain"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    m_outlook->setObjectName(QStringLiteral("mxtlkbrpr1"));
    m_outlook->setFixedWidth(141);
    buildOutlookBar();
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 5, 5, 5);
    panelLayout->setSpacing(5);
    panelLayout->addWidget(m_outlook);
    panelLayout->addWidget(m_background, 1);
    // buildPopupMenu attaches its context menu to m_panel.
    buildPopupMenu();

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(speedBar);
    layout->addWidget(panel, 1);
    setCentralWidget(central);
}

void MainWindow::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mm1"));
    // Actions are stored by command name. Speed buttons, outlook buttons and applyPermissions look
    // them up there, so every name they use must appear in the menus.
    for (const CommandMenu& menuSpec : commandMenus()) {
        QMenu* menu = bar->addMenu(menuSpec.caption);
        menu->setObjectName(menuSpec.name);
        for (const Command& command : menuSpec.items) {
            if (command.isSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(command.caption);
            action->setObjectName(command.name);
            m_actions.insert(command.name, action);
            // The lambda keeps the address of a Command inside the list from commandMenus(), so
            // that list must outlive the actions.
            const Command* spec = &command;
            connect(action, &QAction::triggered, this, [this, spec] { runCommand(*spec); });
        }
    }
}

void MainWindow::buildSpeedButtons(QWidget* bar)
{
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    for (const SpeedButton& spec : SpeedButtons) {
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(spec.name));
        button->setText(QString::fromUtf8(spec.caption));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFixedSize(88, 69);
        button->setIconSize(QSize(32, 32));
        const QString command = QString::fromLatin1(spec.command);
        // commandIconName maps a component name to a glyph, for example N012 to stockIn.
        button->setIcon(commandIcon(commandIconName(command.isEmpty() ? QStringLiteral("N056") : command)));
        connect(button, &QToolButton::clicked, this, [this, command] {
            // a speed button works through its menu item, so a disabled item silences it
            m_actions.value(command.isEmpty() ? QStringLiteral("N056") : command)->trigger();
        });
        layout->addWidget(button);
    }
    layout->addStretch();
}

void MainWindow::buildOutlookBar()
{
    for (const CommandMenu& menuSpec : commandMenus()) {
        auto* page = new QWidget;
        // Each menu yields one page titled by its outlookGroup, even when none of its commands has
        // an outlook caption.
        page->setObjectName(QStringLiteral("outlook") + menuSpec.name);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(4, 4, 4, 4);
        for (const Command& command : menuSpec.items) {
            if (command.outlookCaption.isEmpty())
                continue;
            auto* button = new QToolButton;
            button->setObjectName(QStringLiteral("outlook") + command.name);
            button->setText(command.outlookCaption);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setAutoRaise(true);
            button->setIcon(commandIcon(commandIconName(command.name)));
            button->setIconSize(QSize(24, 24));
            button->setMinimumWidth(110);
            layout->addWidget(button, 0, Qt::AlignHCenter);
            m_outlookButtons.insert(command.name, button);
            const QString name = command.name;
            // N057 opens the manual directly, not through its menu action. Its button is still in
            // m_outlookButtons, so applyPermissions can disable it.
            if (name == QLatin1String("N057"))
                connect(button, &QToolButton::clicked, this, &MainWindow::openManual);
            else
                connect(button, &QToolButton::clicked, this, [this, name] { m_actions.value(name)->trigger(); });
        }
        layout->addStretch();
        m_outlook->addItem(page, menuSpec.outlookGroup);
    }
}

void MainWindow::buildPopupMenu()
{
    m_popup->setObjectName(QStringLiteral("pm1"));
    QAction* lock = m_popup->addAction(QStringLiteral("锁屏"));
    lock->setObjectName(QStringLiteral("pmLock"));
    QAction* user = m_popup->addAction(QStringLiteral("更换用户"));
    user->setObjectName(QStringLiteral("pmChangeUser"));
    QAction* background = m_popup->addAction(QStringLiteral("背景更换"));
    background->setObjectName(QStringLiteral("pmBackground"));
    // The lock entry runs N028 through runCommand directly, without its action, so a disabled
    // action does not mute it.
    connect(lock, &QAction::triggered, this, [this] { runCommand(*findCommand(QStringLiteral("N028"))); });
    connect(user, &QAction::triggered, this, &MainWindow::changeUser);
    connect(background, &QAction::triggered, this, &MainWindow::changeBackground);
    m_panel->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position arrives in panel coordinates and is mapped to the screen for the popup.
    connect(m_panel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_panel->mapToGlobal(pos)); });
}

void MainWindow::runCommand(const Command& command)
{
    // N047, N074 and N057 are handled by this window. Any other command needs a factory in
    // m_windows, or nothing happens.
    if (command.name == QLatin1String("N047"))
        return changeUser();
    if (command.name == QLatin1String("N074"))
        return changeBackground();
    if (command.name == QLatin1String("N057"))
        return openManual();

    const WindowFactory factory = m_windows.find(command.name);
    if (!factory)
        return;
    // A non-zero printKind or formMode is written to the session before the factory runs, so the
    // new window can read it while it is built. Zero leaves the previous value.
    if (command.printKind)
        m_ctx.session.PrintKind = command.printKind;
    if (command.formMode)
        m_ctx.session.FormMode = command.formMode;
    // The dialog is owned here and destroyed when exec returns, so each run builds a fresh window.
    std::unique_ptr<QDialog> window(factory(m_ctx, this));
    if (!window)
        return;
    if (!command.windowCaption.isEmpty())
        window->setWindowTitle(command.windowCaption);
    // Each labels entry names a child QLabel by object name and gives its new text. Names with no
    // matching label are skipped.
    for (const auto& [label, text] : command.labels) {
        if (auto* target = window->findChild<QLabel*>(label))
            target->setText(text);
    }
    window->exec();
}

void MainWindow::applyPermissions(const QString& rights)
{
    for (const CommandMenu& menu : commandMenus()) {
        for (const Command& command : menu.items) {
            // Commands with permission 0 keep their current state. Otherwise the 1-based flag
            // decides: with rights "1101", permission 3 reads '0' and disables the command, while
            // permission 9 lies past the end and enables it.
            if (command.permission == 0)
                continue;
            const bool allowed = permissionAllows(rights, command.permission);
            m_actions.value(command.name)->setEnabled(allowed);
            // Outlook buttons exist only for commands with an outlook caption.
            if (QToolButton* button = m_outlookButtons.value(command.name))
                button->setEnabled(allowed);
        }
    }
}

bool MainWindow::event(QEvent* event)
{
    // Every activation, not only the first, maximises the window again.
    if (event->type() == QEvent::WindowActivate)
        setWindowState(windowState() | Qt::WindowMaximized);
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_appearanceLoaded) {
        m_appearanceLoaded = true;
        // once the window is up: picture and skin, then the organisation and the login. This does not wait for
        // the window to become active, which without a window manager (or with one that keeps the focus
        // elsewhere) may never happen; the main window is never left usable without a logged-in operator.
        QMetaObject::invokeMethod(
            this,
            [this] {
                loadAppearance();
                firstActivation();
            },
            Qt::QueuedConnection);
    }
}

void MainWindow::firstActivation()
{
    // The flag makes any second call do nothing.
    if (m_firstActivationDone)
        return;
    m_firstActivationDone = true;
    QString error;
    bool recorded = false;
    // Only whether a name is recorded matters here; the name itself is discarded.
    Login(m_ctx.db).organisationName(&recorded, &error);
    if (!error.isEmpty())
        showDatabaseError(this, error);
    else if (!recorded)
        runCommand(*findCommand(QStringLiteral("N055")));
    // the login follows even when the database could not be read: the main window is never left usable
    // without a logged-in operator
    changeUser();
}

void MainWindow::changeUser()
{
    LoginWindow login(m_ctx, this);
    // A login that is quit or rejected returns at once and leaves the caption, rights and alert as
    // they were.
    if (login.exec() != QDialog::Accepted)
        return;
    if (login.hasCaptionName())
        setWindowTitle(login.captionName() + QStringLiteral("-药库药房管理系统"));
    applyPermissions(m_ctx.session.OperatorRights);
    showExpiryAlert();
}

void MainWindow::showExpiryAlert()
{
    // the previous operator's alert goes with him
    if (m_expiryAlert)
        m_expiryAlert->close();
    // An invalid m_today, the default, falls back to the clock's date.
    const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
    int warningDays = 0;
    QString error;
    // forLogin returns the batches to show and sets warningDays. A database error or an empty list
    // leaves no alert open.
    const QList<StoreExpiry> rows = ExpiryAlert::forLogin(m_ctx, today, &warningDays, &error);
    if (!error.isEmpty()) {
        showDatabaseError(this, error);
        return;
    }
    if (rows.isEmpty())
        return;
    // The alert is non-modal and parented to the window. m_expiryAlert is a QPointer, so it turns
    // null once the alert is deleted, and the close above is then skipped.
    auto* alert = new ExpiryAlertWindow(m_ctx, rows, warningDays, today, this);
    connect(alert, &ExpiryAlertWindow::viewRequested, this, [this](StoreSide side) {
        // StoreSide::pick chooses N062 or N063 by the side the alert reports; a name with no
        // command is ignored.
        if (const Command* command = findCommand(side.pick(QStringLiteral("N062"), QStringLiteral("N063"))))
            runCommand(*command);
    });
    m_expiryAlert = alert;
    alert->show();
}

void MainWindow::loadAppearance()
{
    const QString stored = m_ctx.settings().backgroundImage().trimmed();
    // A blank stored path falls back to defGround.jpg under the program path.
    const QString path = stored.isEmpty() ? m_ctx.programPath(QStringLiteral("defGround.jpg")) : stored;
    if (!m_background->load(path))
        showStandardError(this, QStringLiteral("背景图片无法加载：%1").arg(QDir::toNativeSeparators(path)));
    // the saved skin applies even when the picture could not be loaded
    applySkin(m_ctx.settings().skinId());
}

void MainWindow::changeBackground()
{
    QFileDialog dialog(this, QStringLiteral("选择背景图片"));
    dialog.setObjectName(QStringLiteral("dlgOpenPic1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif);;所有文件 (*)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The absolute path is stored, so the picture is found again whatever the working directory.
    const QString path = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    if (!m_background->load(path)) {
        showStandardError(this, QStringLiteral("背景图片无法加载：%1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The setting is saved only after the picture loaded, so a file that fails to load is never
    // stored.
    m_ctx.settings().setBackgroundImage(path);
}

void MainWindow::openManual()
{
    m_ctx.system.openDocument(m_ctx.manualPath());
}
