#pragma once

#include "admin/Login.h"

#include "ui/ButtonsOnlyDialog.h"

struct AppContext;
class QComboBox;
class QLineEdit;
class QPushButton;

// The gate to the main window: an operator logs in with number and password, or ends the program. Nothing but
// its two buttons closes it.
class LoginWindow : public ButtonsOnlyDialog
{
    Q_OBJECT
public:
    explicit LoginWindow(AppContext& ctx, QWidget* parent = nullptr);

    // After a successful login: the organisation name for the main window's caption, when one is recorded.
    bool hasCaptionName() const { return m_hasCaptionName; }
    QString captionName() const { return m_captionName; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadOperators();
    void nameChanged();
    void numberEntered();
    void logIn();
    void quitProgram();

    AppContext& m_ctx;
    Login m_login;
    QLineEdit* m_number;
    QComboBox* m_names;
    QLineEdit* m_password;
    QPushButton* m_loginButton;
    QPushButton* m_quitButton;
    bool m_loaded = false;
    bool m_hasCaptionName = false;
    QString m_captionName;
};
