/*
 * Starts the program in one of two ways, chosen from the raw arguments before any application
 * object exists. Options that only answer on the terminal (help, version, self-check, migration)
 * run under a QCoreApplication with no display. Migration copies the database to the configured
 * server, and self-check prepares the folders, opens the database and prints the installation
 * report. Every other start builds a QApplication with the Fusion style and a fixed font, builds
 * the main window with all command windows, opens the database or quits, and enters the event
 * loop. Both paths build their own Database, Session and SystemControl on the stack, and the
 * AppContext refers to them for the whole run.
 */
#include "app/Application.h"

#include "admin/ServerMigration.h"
#include "masterdata/FirstRunContent.h"
#include "app/AboutWindow.h"
#include "app/Accessibility.h"
#include "core/AppContext.h"
#include "app/DatabaseStart.h"
#include "app/AppCommands.h"
#include "app/MainWindow.h"
#include "app/Version.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStyleFactory>
#include <QTextStream>

namespace {

// Long option names. describeOptions registers them, and asksTheTerminal lists the same names with
// leading dashes, so a rename must touch both places.
const QString SelfCheck = QStringLiteral("self-check");
const QString MigrateToServer = QStringLiteral("migrate-to-server");

// Copies the database file (the data folder's d.mdb, or `file`) onto the server Sys.ini names; 0 when every table
// arrived whole.
int migrateToServer(const AppContext& ctx, const QString& file)
{
    QTextStream out(stdout);
    // An empty positional argument means no file was given, so the program's own database file is
    // the source.
    const QString source = file.isEmpty() ? ctx.databasePath() : file;
    const DatabaseSettings target = databaseSettingsOf(ctx);
    // migrate receives the unresolved target; the resolved copy only feeds the destination printed
    // on the first line.
    const DatabaseSettings used = target.resolved();
    out << "迁移：" << QDir::toNativeSeparators(source) << " → " << used.serverText() << '/' << used.name << '\n';
    out.flush();
    QString error;
    // Each progress line is flushed at once, so the terminal shows the migration as it runs rather
    // than at exit.
    const bool done = ServerMigration::migrate(source, target, &error, [&out](const QString& line) {
        out << line << '\n';
        out.flush();
    });
    if (!done) {
        out << "迁移失败：" << error << '\n';
        return 1;
    }
    out << "迁移成功：每个表的行数和金额合计都已核对一致。" << '\n';
    return 0;
}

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
    // A failure to prepare the folders or open the database is listed first, ahead of the problems
    // installationProblems finds. Any problem at all makes the exit code 1.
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
    options.addOption({MigrateToServer, QStringLiteral("把数据库文件（数据文件夹中的 d.mdb，或者给出的文件）迁移到 Sys.ini "
                                                       "[Database] 指定的数据库服务器，核对后退出。")});
    options.addPositionalArgument(QStringLiteral("文件"), QStringLiteral("迁移时的数据库文件（可省略）"),
                                  QStringLiteral("[文件]"));
}

// The options that answer on the terminal and need no display.
bool asksTheTerminal(int argc, char* argv[])
{
    // Whole arguments are compared exactly. Anything not listed here falls through to the windowed
    // start, whose parser refuses unknown options.
    static const QList<QByteArray> terminal{"-h", "--help", "--help-all", "-v", "--version", "--self-check",
                                             "--migrate-to-server"};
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

    Database db{firstRunContent()};
    Session session;
    SystemControl system;
    AppContext ctx{db, session, ProgramFolders::ofRunningProgram(), system};
    // Migration runs before the folders are prepared or the database opened; it is given only the
    // source path and the target settings.
    if (options.isSet(MigrateToServer))
        return migrateToServer(ctx, options.positionalArguments().value(0));
    QString error;
    // The database is opened only when the folders are ready. Either step's failure leaves its
    // text in error, and the report shows it as the first problem.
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
    // Style and font are set on the application before any window exists, so every widget built
    // later inherits them.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
}

int runApplication(int argc, char* argv[])
{
    // This check runs on argv before a QApplication is built, so help, version, self-check and
    // migration work without a display.
    if (asksTheTerminal(argc, argv))
        return answerTheTerminal(argc, argv);

    QApplication app(argc, argv);
    setUpApplication(app);
    QCommandLineParser options;
    describeOptions(options);
    options.process(app); // refuses options it does not know
    installAccessibilityIds(app);

    Database db{firstRunContent()};
    Session session;
    SystemControl system;
    AppContext ctx{db, session, ProgramFolders::ofRunningProgram(), system};

    // The window is built before the database opens but is shown only after opening succeeds.
    // Quitting from the retry prompt returns 1 without ever showing it.
    MainWindow window(ctx, allCommandWindows());
    if (!openProgramDatabaseOrQuit(ctx, nullptr))
        return 1;
    window.show();
    return app.exec();
}
