#pragma once

#include <QDialog>

struct AppContext;
class QLineEdit;
class QPushButton;

// "请选择退出系统": back up and exit, exit, exit and shut the computer down, or return.
class QuitDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QuitDialog(AppContext& ctx, QWidget* parent = nullptr);

private:
    void backUpAndQuit();

    AppContext& m_ctx;
    QLineEdit* m_folder;
};
