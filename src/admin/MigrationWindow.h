#pragma once

#include <QDialog>

struct AppContext;
class QLineEdit;

// "迁移到服务器": copies the data folder's database file onto a database server (as `ykyf --migrate-to-server`
// does), to the server Sys.ini names or one typed here, and offers to use the server from the next start.
class MigrationWindow : public QDialog
{
public:
    explicit MigrationWindow(AppContext& ctx, QWidget* parent = nullptr);

private:
    void start();

    AppContext& m_ctx;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QLineEdit* m_name;
    QLineEdit* m_user;
    QLineEdit* m_password;
};
