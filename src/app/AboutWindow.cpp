/*
 * Gathers and shows facts about the installation and its database. AboutFacts::of asks either the
 * PostgreSQL server or the SQLite file, depending on the database settings, and leaves an
 * explanation in engine when the database is closed or the query fails. databaseSizeText and
 * databaseCaption turn those facts into the window's texts. installationProblems runs separate
 * checks on the database, Sys.ini, the data folder and the shipped files and adds a message for
 * each one that fails. AboutWindow lays the facts out as labels.
 */
#include "app/AboutWindow.h"

#include "core/AppContext.h"
#include "db/SysIni.h"
#include "app/DatabaseStart.h"
#include "app/Version.h"
#include "printing/ReportKinds.h"
#include "ui/Messages.h"
#include "ui/WindowKeys.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

AboutFacts AboutFacts::of(const AppContext& ctx)
{
    AboutFacts facts;
    facts.version = QString::fromLatin1(YkyfVersion);
    facts.programFolder = QDir::toNativeSeparators(ctx.folders.program);
    facts.dataFolder = QDir::toNativeSeparators(ctx.folders.data);
    const DatabaseSettings settings = databaseSettingsOf(ctx);
    facts.onServer = settings.isServer();
    if (facts.onServer) {
        // a service's server and database, or the client library's defaults, as the connection uses them
        const DatabaseSettings used = settings.resolved();
        // Shown as the server text, a slash and the database name, e.g. host:port/name.
        facts.databaseFile = used.serverText() + '/' + used.name;
        // Without an open connection the server is not asked, so databaseSize stays -1 and the
        // size text reads "（未知）".
        if (!ctx.db.isOpen()) {
            facts.engine = QStringLiteral("PostgreSQL（数据库未连接）");
            return facts;
        }
        QString error;
        bool ok = false;
        // One query returns both the server version and the size in bytes of the connected
        // database.
        const QList<QSqlRecord> rows = ctx.db.records(
            {QStringLiteral("select current_setting('server_version'), pg_database_size(current_database())"), {}},
            &error, &ok);
        // A failed query puts the error text into engine and leaves the size at -1.
        if (!ok || rows.isEmpty()) {
            facts.engine = QStringLiteral("PostgreSQL（%1）").arg(error);
            return facts;
        }
        facts.engine = QStringLiteral("PostgreSQL ") + rows.first().value(0).toString();
        facts.databaseSize = rows.first().value(1).toLongLong();
        return facts;
    }
    facts.databaseFile = QDir::toNativeSeparators(ctx.databasePath());
    const QFileInfo file(ctx.databasePath());
    // A missing file gives -1, which databaseSizeText shows as "（文件不存在）".
    facts.databaseSize = file.exists() ? file.size() : -1;
    if (!ctx.db.isOpen()) {
        facts.engine = QStringLiteral("SQLite（数据库未打开）");
    } else {
        QString error;
        // An invalid result means the query failed, and its error text goes into engine instead of
        // a version.
        const QVariant version = ctx.db.value({QStringLiteral("select sqlite_version()"), {}}, &error);
        facts.engine = version.isValid() ? QStringLiteral("SQLite ") + version.toString()
                                         : QStringLiteral("SQLite（%1）").arg(error);
    }
    return facts;
}

QString AboutFacts::databaseCaption() const
{
    return onServer ? QStringLiteral("数据库服务器：") : QStringLiteral("数据库文件：");
}

QString AboutFacts::databaseSizeText() const
{
    if (databaseSize < 0)
        return onServer ? QStringLiteral("（未知）") : QStringLiteral("（文件不存在）");
    const QLocale locale(QLocale::Chinese, QLocale::China);
    // Under 1024 bytes the size is a plain count. Otherwise it is a 1024-based size with one
    // decimal, followed by the exact count with locale grouping: 2500000 bytes reads as about 2.4
    // MB, then 2,500,000 字节.
    if (databaseSize < 1024)
        return QStringLiteral("%1 字节").arg(databaseSize);
    return QStringLiteral("%1（%2 字节）")
        .arg(locale.formattedDataSize(databaseSize, 1, QLocale::DataSizeTraditionalFormat),
             locale.toString(databaseSize));
}

QStringList installationProblems(const AppContext& ctx)
{
    QStringList problems;
    // The checks do not stop at the first problem; each failing check adds its own line.
    if (!ctx.db.isOpen()) {
        // of() is called here only for the database's path text.
        problems << QStringLiteral("数据库没有打开：%1").arg(AboutFacts::of(ctx).databaseFile);
    } else {
        QString error;
        bool ok = false;
        // A database that can be read but has no row in Public_User is also reported.
        const QVariant operators =
            ctx.db.value({QStringLiteral("select count(*) from Public_User"), {}}, &error, &ok);
        if (!ok)
            problems << QStringLiteral("数据库不能读出：%1").arg(error);
        else if (operators.toInt() == 0)
            problems << QStringLiteral("数据库里没有操作员。");
    }
    const QString ini = ctx.dataPath(QStringLiteral("Sys.ini"));
    if (SysIni::exposesPassword(ini))
        problems << QStringLiteral("Sys.ini 中有数据库密码，但本机其他用户也能读取它：%1。请把它改为只有所有者可读写"
                                   "（chmod 600），或者删去密码、改用 PostgreSQL 的密码文件（~/.pgpass）。")
                        .arg(QDir::toNativeSeparators(ini));
    if (!QFileInfo(ctx.folders.data).isWritable())
        problems << QStringLiteral("数据文件夹不能写入：%1").arg(QDir::toNativeSeparators(ctx.folders.data));
    // Every template named by reportTemplateFiles is checked, with one message for each file that
    // cannot be read.
    for (const QString& file : reportTemplateFiles()) {
        const QString path = ctx.folders.reportTemplate(file);
        if (!QFileInfo(path).isReadable())
            problems << QStringLiteral("找不到报表文件：%1").arg(QDir::toNativeSeparators(path));
    }
    if (!QFileInfo(ctx.manualPath()).isReadable())
        problems << QStringLiteral("找不到操作手册：%1").arg(QDir::toNativeSeparators(ctx.manualPath()));
    // read() decodes the picture, so a damaged file is caught as well as a missing one.
    QImageReader background(ctx.programPath(QStringLiteral("defGround.jpg")));
    if (background.read().isNull())
        problems << QStringLiteral("背景图片无法加载：%1").arg(QDir::toNativeSeparators(background.fileName()));
    return problems;
}

AboutWindow::AboutWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setMinimumWidth(560);

    // Facts are gathered once, when the window is built; the labels do not change while it is
    // open.
    const AboutFacts facts = AboutFacts::of(ctx);
    auto* title = new QLabel(applicationTitle());
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);

    auto* form = new QFormLayout;
    // Each fact becomes a wrapping label, with the given objectName, that can be selected with the
    // mouse.
    auto addFact = [&](const QString& name, const QString& caption, const QString& text) {
        auto* value = new QLabel(text);
        value->setObjectName(name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        form->addRow(caption, value);
    };
    addFact(QStringLiteral("lblVersion"), QStringLiteral("版本："), facts.version);
    addFact(QStringLiteral("lblDataFolder"), QStringLiteral("数据文件夹："), facts.dataFolder);
    addFact(QStringLiteral("lblDatabase"), facts.databaseCaption(), facts.databaseFile);
    addFact(QStringLiteral("lblDatabaseSize"), QStringLiteral("数据库大小："), facts.databaseSizeText());
    addFact(QStringLiteral("lblEngine"), QStringLiteral("数据库引擎："), facts.engine);
    addFact(QStringLiteral("lblProgramFolder"), QStringLiteral("程序文件夹："), facts.programFolder);

    auto* openFolder = new QPushButton(QStringLiteral("打开数据文件夹"));
    openFolder->setObjectName(QStringLiteral("btnOpenDataFolder"));
    auto* back = new QPushButton(QStringLiteral("关闭返回 Esc"));
    back->setObjectName(QStringLiteral("btnBack"));
    // Opens the data folder through ctx.system.openDocument.
    connect(openFolder, &QPushButton::clicked, this, [this] { m_ctx.system.openDocument(m_ctx.folders.data); });
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new WindowKeys(this);
    // Esc presses the close button, which rejects the dialog.
    keys->bindButton(Qt::Key_Escape, back, true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(openFolder);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);
}
