#pragma once

#include <QDialog>

struct AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// Blocks the program until the logged-in operator types his password again, or ends the program.
class LockScreen : public QDialog
{
    Q_OBJECT
public:
    explicit LockScreen(AppContext& ctx, QWidget* parent = nullptr);

    void reject() override; // Esc does not unlock

protected:
    void closeEvent(QCloseEvent* event) override;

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
    bool m_leaving = false;
};
