#include "app/Application.h"

#include "app/AppContext.h"
#include "ui/Messages.h"

#include <QApplication>

int runApplication(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("ykyf"));
    app.setApplicationDisplayName(applicationTitle());
    app.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));

    Database db;
    Session session;
    SystemControl system;
    AppContext ctx{db, session, QCoreApplication::applicationDirPath(), system};
    QString error;
    if (!db.open(ctx.databasePath(), &error))
        showDatabaseError(nullptr, error);
    return 0;
}
