#include "db/Database.h"
#include "db/DocumentSums.h"
#include "masterdata/FirstRunContent.h"
#include "db/LimitCounts.h"
#include "db/Schema.h"
#include "db/TextSearch.h"
#include "support/Fixtures.h"
#include "views/StockLimits.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// SQLite's file change counter: it moves with every transaction that wrote to the file.
quint32 changeCounter(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(28);
    return quint32(quint8(header[24])) << 24 | quint32(quint8(header[25])) << 16 | quint32(quint8(header[26])) << 8
           | quint32(quint8(header[27]));
}

// Every report of an opening, as (done, total).
using Reports = QList<QPair<int, int>>;

// Opens the file `path` in `db`, keeping every report of the opening in `reports`.
bool openReporting(Database& db, const QString& path, Reports* reports, QString* error)
{
    return db.open(path, error, [reports](int done, int total) { reports->append({done, total}); });
}

// The reports rise from 0 to the whole, each a share of Schema::ProgressTotal.
void checkRising(const Reports& reports)
{
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.first(), qMakePair(0, Schema::ProgressTotal));
    QCOMPARE(reports.last(), qMakePair(Schema::ProgressTotal, Schema::ProgressTotal));
    for (qsizetype i = 1; i < reports.size(); ++i) {
        QCOMPARE(reports.at(i).second, Schema::ProgressTotal);
        QVERIFY2(reports.at(i).first >= reports.at(i - 1).first, qPrintable(QString::number(i)));
    }
}

// What a file holds, as SQLite reads it: its structure and every row of every table, the file's size beside. (A
// page freed before a transaction that took it and rolled back keeps what the transaction wrote into it: free
// pages are not part of what a file holds.)
QByteArray contentDigest(const QString& path)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(QFileInfo(path).size()));
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "digest");
        raw.setDatabaseName(path);
        if (raw.open()) {
            QSqlQuery check(raw);
            if (check.exec("PRAGMA integrity_check") && check.next())
                hash.addData(check.value(0).toString().toUtf8());
            QStringList tables;
            QSqlQuery master(raw);
            master.exec("select type, name, sql from sqlite_master order by name");
            while (master.next()) {
                hash.addData((master.value(0).toString() + master.value(1).toString() + master.value(2).toString())
                                 .toUtf8());
                if (master.value(0).toString() == QLatin1String("table"))
                    tables << master.value(1).toString();
            }
            for (const QString& table : std::as_const(tables)) {
                QSqlQuery rows(raw);
                rows.exec(QStringLiteral("select * from \"%1\"").arg(table));
                while (rows.next()) {
                    for (int i = 0; i < rows.record().count(); ++i)
                        hash.addData(rows.value(i).toString().toUtf8() + '|');
                }
            }
        }
        raw.close();
    }
    QSqlDatabase::removeDatabase("digest");
    return hash.result();
}

// The rows one table holds and the other does not, both ways (exact values, reals included).
int differences(Database& db, const QString& a, const QString& b)
{
    const QString sql = QStringLiteral("select count(*) from (select * from %1 except select * from %2)");
    return db.value({sql.arg(a, b), {}}).toInt() + db.value({sql.arg(b, a), {}}).toInt();
}

} // namespace

// Opening a file of an older version: the one-time work is reported, leaves compact indexes, and is all or nothing.
class TstUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void olderFileGetsCompactSearchIndexesAndReportsAsItGoes();
    void upgradeWritesWhatTheTriggersKeep();
    void upgradedFileOpensWithoutWork();
    void stampDecidesTheWorkOfAnOpening_data();
    void stampDecidesTheWorkOfAnOpening();
    void failedUpgradeLeavesTheFileAsItWas_data();
    void failedUpgradeLeavesTheFileAsItWas();
    void olderFileGetsTheLimitCountsOfItsStock();
    void olderIndexesTheNewOnesCoverAreDropped_data();
    void olderIndexesTheNewOnesCoverAreDropped();
    void triggersOfAnEarlierVersionAreReplaced_data();
    void triggersOfAnEarlierVersionAreReplaced();
    void statementInsideTheTickIsRefused();
    void upgradeRunsAsideWhileThisThreadIsTold();

private:
    QTemporaryDir m_dir;
};

void TstUpgrade::olderFileGetsCompactSearchIndexesAndReportsAsItGoes()
{
    const QString path = m_dir.filePath("old.mdb");
    Fixtures::makeFileBeforeSearchIndexes(path, 20000);
    Reports reports;
    Database db{firstRunContent()};
    QString error;
    QVERIFY2(openReporting(db, path, &reports, &error), qPrintable(error));

    // the share rises to the whole, and moves many more times than there are steps (a search index or table of
    // short substrings to build, the stock to round): the long steps tell it from inside
    checkRising(reports);
    QSet<int> shares;
    for (const auto& [done, total] : std::as_const(reports))
        shares.insert(done);
    QVERIFY2(shares.size() > 2 * (Fixtures::searchBuildSteps() + 1), qPrintable(QString::number(shares.size())));
    QCOMPARE(db.value({"PRAGMA user_version", {}}).toInt(), Schema::stamp());
    for (const TextSearch::Index& ix : TextSearch::indexes()) {
        QCOMPARE(Fixtures::searchIndexSegments(db, ix.index), 1);
        QVERIFY(db.exec({QStringLiteral("insert into %1(%1) values('integrity-check')").arg(ix.index), {}}));
    }
    // the index answers as the rows say, and keeps following them
    const Statement search = TextSearch::narrowed({"自编码 like ?", {"%Z1234%"}}, "yk_kcsub", {"自编码"}, "Z1234");
    QCOMPARE(db.records({"select 自编码 from yk_kcsub where " + search.sql + " order by id", search.values}).size(), 11);
    QVERIFY(db.exec({"insert into yk_kcsub(名称, 自编码) values('药', 'QZ1234Q')", {}}));
    QCOMPARE(db.records({"select 自编码 from yk_kcsub where " + search.sql, search.values}).size(), 12);
    const Statement documents = TextSearch::narrowed({"经办人 like ?", {"%经办3%"}}, "yf_ck", {"经办人"}, "经办3");
    QCOMPARE(db.value({"select count(*) from yf_ck where " + documents.sql, documents.values}).toInt(), 286);
    // texts too short for a trigram are found through the short substrings of the documents and price records
    const TextSearch::Source two = TextSearch::source("yf_ck", {"经办人"}, "办3");
    QCOMPARE(db.value({"select count(*) from " + two.from + " where 经办人 like ?", two.values + QVariantList{"%办3%"}})
                 .toInt(),
             286);
    const TextSearch::Source one = TextSearch::source("yk_tj", {"名称"}, "9");
    QCOMPARE(db.value({"select count(*) from " + one.from + " where 名称 like ?", one.values + QVariantList{"%9%"}})
                 .toInt(),
             db.value({"select count(*) from yk_tj where 名称 like '%9%'", {}}).toInt());
}

void TstUpgrade::upgradeWritesWhatTheTriggersKeep()
{
    // a file whose search indexes, short substrings, document sums and limit counts the triggers kept row by row
    const QString kept = m_dir.filePath("kept.mdb");
    {
        Database db{firstRunContent()};
        QVERIFY(db.open(kept, nullptr));
        Fixtures::addOlderFileRows(db, 2000);
    }
    // and the same rows as a version without any of them left them, nor the index the sums are read through
    const QString path = m_dir.filePath("older.mdb");
    QVERIFY(QFile::copy(kept, path));
    {
        Database db{firstRunContent()};
        QVERIFY(db.open(path, nullptr));
        Fixtures::removeSearchIndexes(db);
        Fixtures::removeSumsAndLimitCounts(db);
        for (const QString& lines : DocumentSums::lineTables())
            QVERIFY(db.exec({QStringLiteral("drop index ix_%1_djh").arg(lines), {}}));
    }
    Reports reports;
    Database db{firstRunContent()};
    QString error;
    QVERIFY2(openReporting(db, path, &reports, &error), qPrintable(error));
    checkRising(reports);
    QVERIFY(db.exec({"attach database ? as kept", {kept}}));

    // the opening fills them in pieces with exactly what the triggers keep
    QStringList tables = DocumentSums::lineTables();
    for (QString& lines : tables)
        lines = DocumentSums::table(lines);
    for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()})
        tables << LimitCounts::table(side);
    for (const TextSearch::Index& ix : TextSearch::indexes()) {
        // and the search indexes' settings are those of an index built in one statement
        tables << ix.index + "_config";
        if (ix.grams)
            tables << TextSearch::gramsTable(ix);
    }
    for (const QString& table : std::as_const(tables)) {
        QVERIFY2(Fixtures::count(db, table) > 0, qPrintable(table));
        QVERIFY2(differences(db, "main." + table, "kept." + table) == 0, qPrintable(table));
    }
    // every trigram of every row's searched columns, where it stands
    for (const TextSearch::Index& ix : TextSearch::indexes()) {
        for (const QString schema : {QStringLiteral("main"), QStringLiteral("kept")})
            QVERIFY(db.exec({QStringLiteral("create virtual table temp.%1_%2 using fts5vocab(%1, %2, instance)")
                                 .arg(schema, ix.index),
                             {}}));
        QVERIFY2(Fixtures::count(db, "temp.main_" + ix.index) > 0, qPrintable(ix.index));
        if (!ix.byStockName) {
            QVERIFY2(differences(db, "temp.main_" + ix.index, "temp.kept_" + ix.index) == 0, qPrintable(ix.index));
            continue;
        }
        // a batch table's index holds its names' texts, in whatever order they came: compared by the texts
        QStringList columns;
        for (const QString& c : ix.columns)
            columns << "t.\"" + c + '"';
        const auto byTexts = [&](const QString& schema) {
            return QStringLiteral("(select v.term, v.col, v.offset, %1 from temp.%2_%3 v join %2.%4 t on t.id = v.doc)")
                .arg(columns.join(", "), schema, ix.index, TextSearch::textsTable(ix));
        };
        QVERIFY2(differences(db, byTexts("main"), byTexts("kept")) == 0, qPrintable(ix.index));
        const QString texts = QStringLiteral("(select %1 from %2.%3 t)");
        QCOMPARE(Fixtures::count(db, "main." + TextSearch::textsTable(ix)),
                 Fixtures::count(db, "kept." + TextSearch::textsTable(ix)));
        QVERIFY2(differences(db, texts.arg(columns.join(", "), "main", TextSearch::textsTable(ix)),
                             texts.arg(columns.join(", "), "kept", TextSearch::textsTable(ix)))
                     == 0,
                 qPrintable(ix.index));
    }
}

void TstUpgrade::upgradedFileOpensWithoutWork()
{
    const QString path = m_dir.filePath("current.mdb");
    {
        Database db{firstRunContent()};
        QVERIFY(db.open(path, nullptr));
    }
    const quint32 before = changeCounter(path);
    QVERIFY(before > 0);
    int reports = 0;
    Database db{firstRunContent()};
    QVERIFY(db.open(path, nullptr, [&reports](int, int) { ++reports; }));
    db.close();
    QCOMPARE(reports, 0);
    QCOMPARE(changeCounter(path), before);
}

void TstUpgrade::stampDecidesTheWorkOfAnOpening_data()
{
    QTest::addColumn<bool>("stampIsCurrent");
    QTest::addColumn<int>("stamp");
    QTest::addColumn<bool>("looksThrough"); // missing parts are made again
    QTest::addColumn<bool>("rounds");
    // a file of the version before the stamps: everything it lacks, and its stock rounded, once
    QTest::newRow("unstamped") << false << 0 << true << true;
    // a file of another stamped version: looked through for what this version adds; its stock is rounded already
    QTest::newRow("another version") << false << 12345 << true << false;
    // a file of this version: taken as it is, without a look at its tables and without a write
    QTest::newRow("this version") << true << 0 << false << false;
}

void TstUpgrade::stampDecidesTheWorkOfAnOpening()
{
    QFETCH(bool, stampIsCurrent);
    QFETCH(int, stamp);
    QFETCH(bool, looksThrough);
    QFETCH(bool, rounds);
    const QString path = m_dir.filePath(QStringLiteral("stamp-%1.mdb").arg(QTest::currentDataTag()));
    const double residue = 0.1 + 0.2; // 0.30000000000000004, as an older program's sums left it
    {
        Database db{firstRunContent()};
        QVERIFY(db.open(path, nullptr));
        QVERIFY(db.exec({"insert into yk_kcsub(药库, 名称, 结存) values('中心药库', '药', ?)", {residue}}));
        // the name index as an older version made it
        QVERIFY(db.exec({"drop index ix_yk_kcsub_name", {}}));
        QVERIFY(db.exec({"create index ix_yk_kcsub_mc on yk_kcsub(名称, 批号)", {}}));
        // the file's indexes were measured
        QVERIFY(db.exec({"analyze", {}}));
        QVERIFY(db.exec({QStringLiteral("PRAGMA user_version = %1").arg(stampIsCurrent ? Schema::stamp() : stamp), {}}));
    }
    const quint32 before = changeCounter(path);
    Reports steps;
    {
        Database db{firstRunContent()};
        QString error;
        QVERIFY2(openReporting(db, path, &steps, &error), qPrintable(error));
        QCOMPARE(db.hasRows({"select 1 from sqlite_master where name = 'ix_yk_kcsub_name'", {}}), looksThrough);
        QCOMPARE(db.hasRows({"select 1 from sqlite_master where name = 'ix_yk_kcsub_mc'", {}}), !looksThrough);
        // an index made by the opening is measured as well
        QCOMPARE(db.hasRows({"select 1 from sqlite_stat1 where idx = 'ix_yk_kcsub_name'", {}}), looksThrough);
        QCOMPARE(db.value({"select 结存 from yk_kcsub", {}}).toDouble() == 0.3, rounds);
        QCOMPARE(db.value({"PRAGMA user_version", {}}).toInt(), Schema::stamp());
    }
    // told only when there is work
    QCOMPARE(steps.isEmpty(), !looksThrough && !rounds);
    if (!steps.isEmpty())
        checkRising(steps);
    QCOMPARE(changeCounter(path) == before, !looksThrough);
}

void TstUpgrade::failedUpgradeLeavesTheFileAsItWas_data()
{
    QTest::addColumn<QStringList>("breaking");
    QTest::addColumn<bool>("late"); // fails past half of the work
    // a file that lacks an early index and the search indexes, and cannot take a late unique index
    QTest::newRow("at an index") << QStringList{"drop index ix_yk_rkyp_mc", "drop index ix_yf_ck_djh",
                                                "insert into yf_ck(单据号) values('20261212-10001')",
                                                "insert into yf_ck(单据号) values('20261212-10001')"}
                                 << false;
    // a batch row that refuses its rounding, met when the search indexes are written
    QTest::newRow("in the pieces of a late step")
        << QStringList{"update yf_kcsub set 结存 = 0.1 + 0.2 where id % 7 = 0",
                       "create trigger refuse before update of 结存 on yf_kcsub when old.id = 1400"
                       " begin select raise(abort, '批次不能改'); end"}
        << true;
}

void TstUpgrade::failedUpgradeLeavesTheFileAsItWas()
{
    QFETCH(QStringList, breaking);
    QFETCH(bool, late);
    const QString path = m_dir.filePath(QStringLiteral("broken-%1.mdb").arg(QTest::currentDataTag()));
    Fixtures::makeFileBeforeSearchIndexes(path, 2000);
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        for (const QString& sql : breaking)
            QVERIFY2(QSqlQuery(raw).exec(sql), qPrintable(sql));
        raw.close();
    }
    QSqlDatabase::removeDatabase("raw");
    const quint32 before = changeCounter(path);
    const QByteArray digest = contentDigest(path);
    const qint64 size = QFileInfo(path).size();
    int reached = 0;
    qint64 grown = 0;
    {
        Database db{firstRunContent()};
        QString error;
        QVERIFY(!db.open(path, &error, [&](int done, int) {
            reached = done;
            grown = qMax(grown, QFileInfo(path).size() - size);
        }));
        QVERIFY(!error.isEmpty());
    }
    QCOMPARE(reached > Schema::ProgressTotal / 2, late);
    // nothing of the work stays, though (late) pages of it went out to the file before the failure
    if (late)
        QVERIFY(grown > 0);
    QCOMPARE(changeCounter(path), before);
    QCOMPARE(contentDigest(path), digest);
    QVERIFY(!QFile::exists(path + "-journal"));
}

void TstUpgrade::olderIndexesTheNewOnesCoverAreDropped_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<bool>("kept");
    // the same column as a newer index, or the first columns of one in their order: every search it served the
    // newer one serves
    QTest::newRow("document number") << "create index old_ix on yk_rkyp(单据号)" << false;
    QTest::newRow("time") << "create index old_ix on yf_ck(时间)" << false;
    QTest::newRow("name and batch") << "create index old_ix on yk_kcsub(名称, 批号)" << false;
    QTest::newRow("unique number") << "create index old_ix on yk_rk(单据号)" << false;
    // anything that says more, or orders otherwise, stays
    QTest::newRow("another column first") << "create index old_ix on yk_kcsub(批号, 名称)" << true;
    QTest::newRow("a column more") << "create index old_ix on yk_rkyp(单据号, 数量)" << true;
    QTest::newRow("unique") << "create unique index old_ix on yk_kcsub(名称, 批号, id)" << true;
    QTest::newRow("partial") << "create index old_ix on yk_rkyp(单据号) where 数量 > 0" << true;
    QTest::newRow("another collation") << "create index old_ix on yk_rkyp(单据号 collate nocase)" << true;
    QTest::newRow("descending") << "create index old_ix on yk_rk(时间 desc)" << true;
    QTest::newRow("expression") << "create index old_ix on yk_rkyp(单据号 || '')" << true;
    // beside a partial index of this version only: that one does not serve every search
    QTest::newRow("beside a partial one") << "create index old_ix on yk_kcsub(有效期, id)" << true;
}

void TstUpgrade::olderIndexesTheNewOnesCoverAreDropped()
{
    QFETCH(QString, index);
    QFETCH(bool, kept);
    const QString path = m_dir.filePath(QStringLiteral("twins-%1.mdb").arg(QTest::currentDataTag()));
    {
        Database db{firstRunContent()};
        QVERIFY(db.open(path, nullptr));
        QVERIFY(db.exec({index, {}}));
        QVERIFY(db.exec({"PRAGMA user_version = 0", {}}));
    }
    Database db{firstRunContent()};
    QString error;
    QVERIFY2(db.open(path, &error), qPrintable(error));
    QCOMPARE(db.hasRows({"select 1 from sqlite_master where name = 'old_ix'", {}}), kept);
    // the newer indexes all stand, and the planner has measured the file
    for (const char* name : {"ix_yk_rkyp_djh", "ix_yk_kcsub_name", "ix_yk_rk_djh", "ix_yk_kcsub_expiry"})
        QVERIFY2(db.hasRows({"select 1 from sqlite_master where name = ?", {name}}), name);
    QVERIFY(db.hasRows({"select 1 from sqlite_stat1", {}}));
}

void TstUpgrade::olderFileGetsTheLimitCountsOfItsStock()
{
    const QString path = m_dir.filePath("limits.mdb");
    const QList<StoreSide> sides{StoreSide::warehouse(), StoreSide::pharmacy()};
    {
        Database db{firstRunContent()};
        QVERIFY(db.open(path, nullptr));
        const QString name = Fixtures::stockNameOf(db, Fixtures::addDrug(db, {{"库存上限", 100}, {"库存下限", 10}}));
        for (const StoreSide side : sides) {
            for (const auto& [batch, stock] : {std::pair{"high", 120}, {"low", 5}, {"used", 0}, {"within", 50}})
                Fixtures::addStock(db, side, name, {{"批号", batch}, {"结存", stock}});
            // the file as a version before the counts left it
            const QString counts = LimitCounts::table(side);
            for (const char* trigger : {"_batch_ai", "_batch_ad", "_batch_au", "_drug_ai", "_drug_ad", "_drug_au"})
                QVERIFY(db.exec({QStringLiteral("drop trigger %1%2").arg(counts, trigger), {}}));
            QVERIFY(db.exec({QStringLiteral("drop table %1").arg(counts), {}}));
        }
        QVERIFY(db.exec({"PRAGMA user_version = 12345", {}}));
    }
    Reports steps;
    Database db{firstRunContent()};
    QString error;
    QVERIFY2(openReporting(db, path, &steps, &error), qPrintable(error));
    // counted in the upgrade's progress and transaction
    checkRising(steps);
    const auto listed = [&db](StoreSide side, LimitMode mode) {
        QStringList batches;
        for (const QSqlRecord& r : db.records(StockLimits::listing(side, mode).list))
            batches << r.value("批号").toString();
        return batches;
    };
    for (const StoreSide side : sides) {
        QCOMPARE(listed(side, LimitMode::Overstock), QStringList{"high"});
        QCOMPARE(listed(side, LimitMode::Shortage), (QStringList{"low", "used"}));
        LimitTotals shortage;
        QVERIFY2(StockLimits::readTotals(db, StockLimits::listing(side, LimitMode::Shortage).totals, &shortage, &error),
                 qPrintable(error));
        QCOMPARE(StockLimits::totalsText(shortage), QString("合计：记录[2] 数量[5]"));
        // and the triggers keep them from then on
        QVERIFY(db.exec({QStringLiteral("update %1 set 结存 = 200 where 批号 = 'within'").arg(side.table("kcsub")), {}}));
        QCOMPARE(listed(side, LimitMode::Overstock), (QStringList{"high", "within"}));
    }
}

void TstUpgrade::triggersOfAnEarlierVersionAreReplaced_data()
{
    QTest::addColumn<QStringList>("earlier"); // what an earlier version left in place of this version's triggers
    QTest::newRow("a count trigger of another text")
        << QStringList{"drop trigger yk_kcsub_limits_batch_au",
                       "create trigger yk_kcsub_limits_batch_au after update of 名称, 结存 on yk_kcsub begin select 1; end"};
    QTest::newRow("a count trigger missing") << QStringList{"drop trigger yf_kcsub_limits_batch_au_name"};
    QTest::newRow("a substrings trigger of another text, kept by if not exists")
        << QStringList{"drop trigger yk_kcsub_grams_ai",
                       "create trigger if not exists yk_kcsub_grams_ai after insert on yk_kcsub begin select 1; end"};
    QTest::newRow("a sums trigger of another text")
        << QStringList{"drop trigger yk_rkyp_sums_ai", "create trigger yk_rkyp_sums_ai after insert on yk_rkyp begin select 1; end"};
}

// An opening of a file stamped by another version makes the file's triggers those a new file gets.
void TstUpgrade::triggersOfAnEarlierVersionAreReplaced()
{
    QFETCH(QStringList, earlier);
    const auto triggers = [](Database& db) {
        QStringList list;
        for (const QSqlRecord& r : db.records({"select name, sql from sqlite_master where type = 'trigger' order by name", {}}))
            list << r.value(0).toString() + ": " + r.value(1).toString();
        return list;
    };
    QStringList made;
    {
        Database db{firstRunContent()};
        QVERIFY(db.open(m_dir.filePath(QStringLiteral("new-%1.mdb").arg(QTest::currentDataTag())), nullptr));
        made = triggers(db);
    }
    QVERIFY(made.size() > 50);
    const QString path = m_dir.filePath(QStringLiteral("triggers-%1.mdb").arg(QTest::currentDataTag()));
    {
        Database db{firstRunContent()};
        QVERIFY(db.open(path, nullptr));
        for (const QString& sql : earlier)
            QVERIFY2(db.exec({sql, {}}), qPrintable(sql));
        QVERIFY(triggers(db) != made);
        QVERIFY(db.exec({"PRAGMA user_version = 12345", {}}));
    }
    Database db{firstRunContent()};
    QString error;
    QVERIFY2(db.open(path, &error), qPrintable(error));
    QCOMPARE(triggers(db), made);
    QCOMPARE(db.value({"PRAGMA user_version", {}}).toInt(), Schema::stamp());
}

void TstUpgrade::statementInsideTheTickIsRefused()
{
    Database db{firstRunContent()};
    QVERIFY(db.open(m_dir.filePath("tick.mdb"), nullptr));
    int ticks = 0;
    QStringList refused;
    db.setTick([&] {
        ++ticks;
        QString error;
        if (!db.exec({"select 1", {}}, &error))
            refused << error;
    });
    const Statement counting{"with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000)"
                             " select count(*) from n",
                             {}};
    QCOMPARE(db.value(counting).toInt(), 200000);
    // called from inside the statement, where the file takes no other
    QVERIFY(ticks > 10);
    QCOMPARE(refused.size(), ticks);
    QVERIFY(refused.first().contains(QStringLiteral("升级")));
    db.setTick({});
    QCOMPARE(db.value(counting).toInt(), 200000);
    QCOMPARE(refused.size(), ticks);
    QVERIFY(db.exec({"select 1", {}}));
}

void TstUpgrade::upgradeRunsAsideWhileThisThreadIsTold()
{
    const QString path = m_dir.filePath("aside.mdb");
    Fixtures::makeFileBeforeSearchIndexes(path, 5000);
    // another copy of the program holds the file: the work waits for it, its window told all the while, on this
    // thread, where it lets the other copy go after a few reports
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(path);
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec("begin immediate"));
    Database db{firstRunContent()};
    QSet<QThread*> threads;
    QStringList refused;
    int whileHeld = 0;
    QString error;
    QVERIFY2(db.open(path, &error, [&](int, int) {
        threads.insert(QThread::currentThread());
        if (other.isOpen() && ++whileHeld == 5) {
            QVERIFY(QSqlQuery(other).exec("commit"));
            other.close();
        }
        // the window's events may try the database meanwhile: refused, the work's connection being another
        QString why;
        if (!db.exec({"select 1", {}}, &why))
            refused << why;
    }), qPrintable(error));
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
    QCOMPARE(whileHeld, 5);
    QCOMPARE(threads, QSet<QThread*>{QThread::currentThread()});
    QVERIFY(!refused.isEmpty());
    QVERIFY(std::all_of(refused.cbegin(), refused.cend(), [](const QString& why) { return why.contains("升级"); }));
    QCOMPARE(db.value({"PRAGMA user_version", {}}).toInt(), Schema::stamp());
    QVERIFY(db.exec({"select 1", {}}));
    QVERIFY(db.hasRows({"select 1 from Public_User", {}}));
}

QTEST_GUILESS_MAIN(TstUpgrade)
#include "tst_Upgrade.moc"
