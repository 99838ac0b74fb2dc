#include "app/Application.h"

#include "app/AboutWindow.h"
#include "app/Accessibility.h"
#include "app/AppContext.h"
#include "app/DatabaseStart.h"
#include "app/MainWindow.h"
#include "app/Version.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStyleFactory>
#include <QTextStream>

namespace {

const QString SelfCheck = QStringLiteral("self-check");

// Reports what the about window shows and what an installation needs, without a window; 0 when all is well.
int reportInstallation(const AppContext& ctx, const QString& startError)
{
    QTextStream out(stdout);
    const AboutFacts facts = AboutFacts::of(ctx);
    out << "版本：" << facts.version << '\n'
        << "程序文件夹：" << facts.programFolder << '\n'
        << "数据文件夹：" << facts.dataFolder << '\n'
        << facts.databaseCaption() << facts.databaseFile << '\n'
        << "数据库大小：" << facts.databaseSizeText() << '\n'
        << "数据库引擎：" << facts.engine << '\n';
    QStringList problems = installationProblems(ctx);
    if (!startError.isEmpty())
        problems.prepend(startError);
    for (const QString& problem : std::as_const(problems))
        out << "问题：" << problem << '\n';
    out << (problems.isEmpty() ? "检查通过" : "检查未通过") << '\n';
    return problems.isEmpty() ? 0 : 1;
}

void nameApplication(QCoreApplication& app)
{
    app.setApplicationName(QStringLiteral("ykyf"));
    app.setApplicationVersion(QString::fromLatin1(YkyfVersion));
}

void describeOptions(QCommandLineParser& options)
{
    options.setApplicationDescription(applicationTitle());
    options.addHelpOption();
    options.addVersionOption();
    options.addOption({SelfCheck, QStringLiteral("检查安装：准备数据文件夹，打开或建立数据库，查看报表模板、"
                                                 "操作手册和背景图片，报告结果后退出。")});
}

// The options that answer on the terminal and need no display.
bool asksTheTerminal(int argc, char* argv[])
{
    static const QList<QByteArray> terminal{"-h", "--help", "--help-all", "-v", "--version", "--self-check"};
    for (int i = 1; i < argc; ++i) {
        if (terminal.contains(QByteArray(argv[i])))
            return true;
    }
    return false;
}

int answerTheTerminal(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    nameApplication(app);
    QCommandLineParser options;
    describeOptions(options);
    options.process(app); // help and version end here

    Database db;
    Session session;
    SystemControl system;
    AppContext ctx{db, session, ProgramFolders::ofRunningProgram(), system};
    QString error;
    if (ctx.folders.prepare(&error))
        openProgramDatabase(ctx, &error);
    return reportInstallation(ctx, error);
}

} // namespace

void setUpApplication(QApplication& app)
{
    nameApplication(app);
    app.setApplicationDisplayName(applicationTitle());
    app.setDesktopFileName(QStringLiteral("ykyf"));
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
}

int runApplication(int argc, char* argv[])
{
    if (asksTheTerminal(argc, argv))
        return answerTheTerminal(argc, argv);

    QApplication app(argc, argv);
    setUpApplication(app);
    QCommandLineParser options;
    describeOptions(options);
    options.process(app); // refuses options it does not know
    installAccessibilityIds(app);

    Database db;
    Session session;
    SystemControl system;
    AppContext ctx{db, session, ProgramFolders::ofRunningProgram(), system};

    MainWindow window(ctx, allCommandWindows());
    if (!openProgramDatabaseOrQuit(ctx, nullptr))
        return 1;
    window.show();
    return app.exec();
}
