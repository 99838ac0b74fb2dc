#pragma once

#include <QDialog>
#include <QStringList>

struct AppContext;
class QTextStream;

// What the program tells about itself and where its data is.
struct AboutFacts
{
    QString version;
    QString programFolder;
    QString dataFolder;
    bool onServer = false;
    QString databaseFile;     // the file; on a server host:port/database
    qint64 databaseSize = -1; // bytes; -1 when there is no such file
    QString engine;           // the database engine and its version, or why it could not be asked

    static AboutFacts of(const AppContext& ctx);
    QString databaseSizeText() const;
    // "数据库文件：", or "数据库服务器：" on a server
    QString databaseCaption() const;
};

// Checks an installation without showing a window: the data folder and database are usable and every shipped file
// the program reads (report templates, manual, background picture) is there. Returns the problems found.
QStringList installationProblems(const AppContext& ctx);

// The "关于" window: version, data folder, database file and size, engine.
class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AboutWindow(AppContext& ctx, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
