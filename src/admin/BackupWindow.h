#pragma once

#include <QDialog>

struct AppContext;
class Database;
class QLineEdit;
class QPushButton;

// "数据备份" and "数据恢复": one window that copies the database into a folder, or back from one.
class BackupWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Direction { Backup, Restore };

    BackupWindow(AppContext& ctx, Direction direction, QWidget* parent = nullptr);

private:
    void pickFolder();
    void start();
    void backUp();
    void restore();
    QString& rememberedFolder();

    AppContext& m_ctx;
    Direction m_direction;
    QLineEdit* m_folder;
    QPushButton* m_folderButton;
    QPushButton* m_startButton;
    QPushButton* m_backButton;
};

// Backs the open database up into the folder of the path box text `folderText`, made when missing, with a
// progress window over `parent`. A failure is reported ("数据备份失败" after the reason); true when the copy is made.
bool backUpIntoFolder(QWidget* parent, Database& db, const QString& folderText);
