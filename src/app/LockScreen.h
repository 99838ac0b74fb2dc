#pragma once

#include "ui/ButtonsOnlyDialog.h"

struct AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// Blocks the program until the logged-in operator types his password again, or ends the program.
class LockScreen : public ButtonsOnlyDialog
{
    Q_OBJECT
public:
    explicit LockScreen(AppContext& ctx, QWidget* parent = nullptr);

private:
    void tick();
    void unlock();
    void quitProgram();

    AppContext& m_ctx;
    QLabel* m_time;
    QLineEdit* m_password;
    QPushButton* m_unlockButton;
    QPushButton* m_quitButton;
    QTimer* m_timer;
};
