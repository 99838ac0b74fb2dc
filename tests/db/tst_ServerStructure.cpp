#include "db/Database.h"
#include "db/ProgramVersion.h"
#include "db/Schema.h"
#include "db/ServerStructure.h"
#include "documents/StockIn.h"
#include "masterdata/FirstRunContent.h"
#include "support/Fixtures.h"
#include "support/TestServer.h"

#include <QtTest>

using namespace Fixtures;

namespace {

// A database of the program's on the test cluster, its owner's role, and a daily role that may only read and write
// its tables (the two roles README sets up).
struct TwoRoles
{
    DatabaseSettings owner = TestServer::createProgramDatabase();
    DatabaseSettings daily = owner;

    TwoRoles()
    {
        daily.user = QStringLiteral("ykyf_daily_%1").arg(QCoreApplication::applicationPid());
        TestServer::dropRole(daily.user);
        TestServer::administer(QStringLiteral("create role %1 login").arg(daily.user));
        Database db;
        QString error;
        if (!db.openServer(owner, &error))
            qFatal("%s", qPrintable(error));
        // README's grants: the tables there are, and those the owner makes later (an upgrade's)
        for (const QString& grant :
             {QStringLiteral("grant select, insert, update, delete on all tables in schema public to %1"),
              QStringLiteral("grant usage, select on all sequences in schema public to %1"),
              QStringLiteral("alter default privileges in schema public grant select, insert, update, delete on tables to %1"),
              QStringLiteral("alter default privileges in schema public grant usage, select on sequences to %1")}) {
            if (!db.exec({grant.arg(daily.user), {}}, &error))
                qFatal("%s", qPrintable(error));
        }
    }
    ~TwoRoles()
    {
        TestServer::dropDatabase(owner);
        TestServer::dropRole(daily.user);
    }
    // Changes the server's stamp as the owner.
    void stamp(const QString& sql)
    {
        Database db;
        QString error;
        if (!db.openServer(owner, &error) || !db.exec({sql, {}}, &error))
            qFatal("%s", qPrintable(error));
    }
};

} // namespace

// The server's structure stamp: the workstations' daily role needs no right to change the structure, and a
// workstation of another version than the server's structure is told what to do.
class TstServerStructure : public QObject
{
    Q_OBJECT
private slots:
    void structureVersionFollowsTheStamp();
    void dailyRoleWorksOnACurrentServer();
    void olderWorkstationIsRefusedNamingBothVersions();
    void newerWorkstationUpgradesOnlyWithTheOwnersRole();
};

#define NEEDS_SERVER()                                                                                             \
    do {                                                                                                           \
        if (!TestServer::active())                                                                                 \
            QSKIP("a server's structure");                                                                         \
    } while (false)

// A change of the structure is a structure version of its own: the last version's stamp is this program's.
void TstServerStructure::structureVersionFollowsTheStamp()
{
    QVERIFY2(ServerStructure::versions().last().second == Schema::stamp(),
             qPrintable(QStringLiteral("the structure changed: add {%1, %2} to ServerStructure::versions()")
                            .arg(ServerStructure::version() + 1)
                            .arg(Schema::stamp())));
}

void TstServerStructure::dailyRoleWorksOnACurrentServer()
{
    NEEDS_SERVER();
    TwoRoles roles;
    Database db{firstRunContent()};
    QString error;
    QVERIFY2(db.openServer(roles.daily, &error), qPrintable(error));
    QCOMPARE(db.value({"select current_user", {}}).toString(), roles.daily.user);
    // the role could not have changed anything of the structure: it may make nothing in the schema
    QVERIFY(!db.value({"select has_schema_privilege(current_schema(), 'CREATE')", {}}).toBool());
    // and its work is the daily work: a stock-in saved, its sums and stock kept by the owner's triggers
    const QString name = stockNameOf(db, addDrug(db));
    StockInDocument document(StoreSide::warehouse());
    document.add(purchaseLine(name, 2));
    QString number;
    QVERIFY2(document.save(db, {"20250310-10001", "国药控股", "中心药库", "张三", "FH-1"}, "管理员",
                           QDateTime(QDate(2025, 3, 10), QTime(9, 30)), &number, &error),
             qPrintable(error));
    QCOMPARE(db.value({"select 结存 from yk_kcsub where 名称 = ?", {name}}).toDouble(), 2.0);
}

void TstServerStructure::olderWorkstationIsRefusedNamingBothVersions()
{
    NEEDS_SERVER();
    TwoRoles roles;
    roles.stamp(QStringLiteral("update ykyf_structure set version = %1, program = '9.1.0'").arg(ServerStructure::version() + 1));
    for (const DatabaseSettings& role : {roles.owner, roles.daily}) {
        Database db{firstRunContent()};
        QString error;
        QVERIFY(!db.openServer(role, &error));
        QVERIFY(!db.isOpen());
        QCOMPARE(error, QStringLiteral("服务器上的数据库结构是第 %1 版（由 9.1.0 版的程序建立），比本工作站的程序（%2 版，数据库结构第 %3 版）新。"
                                       "请把本工作站的程序升级到 9.1.0 版或更新的版本后再启动。")
                            .arg(ServerStructure::version() + 1)
                            .arg(QString::fromLatin1(ProgramVersion))
                            .arg(ServerStructure::version()));
    }
}

void TstServerStructure::newerWorkstationUpgradesOnlyWithTheOwnersRole()
{
    NEEDS_SERVER();
    TwoRoles roles;
    // a server an older version made: what it lacks, and its stamp
    roles.stamp("drop table yk_rkyp_sums");
    roles.stamp("drop function yk_rkyp_sums_keep() cascade");
    roles.stamp(QStringLiteral("update ykyf_structure set version = %1, program = '0.9.0'").arg(ServerStructure::version() - 1));
    QString error;
    {
        Database db{firstRunContent()};
        QVERIFY(!db.openServer(roles.daily, &error));
        QCOMPARE(error, QStringLiteral("服务器上的数据库结构是第 %1 版（由 0.9.0 版的程序建立），本程序（%2 版）需要第 %3 版，要先升级数据库结构。"
                                       "数据库用户 %4 没有修改数据库结构的权限：请在 Sys.ini 的 [Database] 中暂时改用数据库所有者的用户"
                                       "（User=）启动一次本程序完成这项工作，然后改回日常使用的用户。")
                            .arg(ServerStructure::version() - 1)
                            .arg(QString::fromLatin1(ProgramVersion))
                            .arg(ServerStructure::version())
                            .arg(roles.daily.user));
    }
    {
        Database db{firstRunContent()};
        QVERIFY2(db.openServer(roles.owner, &error), qPrintable(error));
        QCOMPARE(db.value({"select version || ' ' || program from ykyf_structure", {}}).toString(),
                 QStringLiteral("%1 %2").arg(ServerStructure::version()).arg(QString::fromLatin1(ProgramVersion)));
        QVERIFY(db.hasRows({"select 1 where to_regclass('yk_rkyp_sums') is not null", {}}));
    }
    Database db{firstRunContent()};
    QVERIFY2(db.openServer(roles.daily, &error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TstServerStructure)
#include "tst_ServerStructure.moc"
