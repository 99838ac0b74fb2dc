/*
 * Declares the password dialog. It owns an Operators over the context's database for the check and
 * the change, labels for number and name, and three password edits.
 */
#pragma once

#include "admin/Operators.h"

#include <QDialog>

struct AppContext;
class QLabel;
class QLineEdit;
class QPushButton;

// "修改密码": the logged-in operator replaces his own password.
class PasswordWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordWindow(AppContext& ctx, QWidget* parent = nullptr);

private:
    void save();

    Operators m_operators;
    QLabel* m_number;
    QLabel* m_name;
    QLineEdit* m_oldPassword;
    QLineEdit* m_newPassword;
    QLineEdit* m_confirmation;
    QPushButton* m_saveButton;
    QPushButton* m_backButton;
};
