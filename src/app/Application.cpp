#include "app/Application.h"

#include "app/Accessibility.h"
#include "app/AppContext.h"
#include "app/MainWindow.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QStyleFactory>

int runApplication(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("ykyf"));
    app.setApplicationDisplayName(applicationTitle());
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));

    installAccessibilityIds(app);

    Database db;
    Session session;
    SystemControl system;
    AppContext ctx{db, session, QCoreApplication::applicationDirPath(), system};

    MainWindow window(ctx, allCommandWindows());
    QString error;
    if (!db.open(ctx.databasePath(), &error))
        showDatabaseError(nullptr, error);
    window.show();
    return app.exec();
}
