#include "db/TextSearch.h"
#include "support/TestProgram.h"

#include <QtTest>

namespace {

const QStringList Codes{"拼音码", "五笔码", "自编码", "条形码"};

QString codesCondition()
{
    QStringList parts;
    for (const QString& c : Codes)
        parts << c + " like ? escape '\\'";
    return parts.join(" or ");
}

QList<qint64> ids(Database& db, const Statement& s)
{
    QList<qint64> list;
    QSqlQuery q = db.run(s);
    while (q.next())
        list << q.value(0).toLongLong();
    return list;
}

// The ids a plain search and the narrowed search of `table` find for `text`.
QPair<QList<qint64>, QList<qint64>> bothWays(Database& db, const QString& table, const QString& text)
{
    const QString pattern = containsPattern(text.trimmed());
    const Statement plain{"(" + codesCondition() + ")", {pattern, pattern, pattern, pattern}};
    const Statement narrowed = TextSearch::narrowed(plain, table, Codes, text);
    const QString select = "select id from " + table + " where ";
    return {ids(db, {select + plain.sql + " order by id", plain.values}),
            ids(db, {select + narrowed.sql + " order by id", narrowed.values})};
}

void addCodes(Database& db, const QString& table, const QStringList& codes)
{
    QVERIFY(db.exec({"insert into " + table + "(名称, 拼音码, 五笔码, 自编码, 条形码) values('药', ?, ?, ?, ?)",
                     {codes.value(0), codes.value(1), codes.value(2), codes.value(3)}}));
}

} // namespace

// The trigram indexes narrow code searches without changing what they find.
class TstTextSearch : public QObject
{
    Q_OBJECT
private slots:
    void narrowedSearchFindsExactlyWhatLikeFinds_data();
    void narrowedSearchFindsExactlyWhatLikeFinds();
    void indexFollowsInsertsUpdatesAndDeletes();
    void existingFileGetsItsIndexFilled();
};

void TstTextSearch::narrowedSearchFindsExactlyWhatLikeFinds_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    for (const char* table : {"jb_yp", "yk_kcsub", "yf_kcsub"}) {
        const QStringList texts{"amx", "AMX", "Amxl", "mx", "x", "a%b", "%", "_1", "a_1", "O'B", "\"q\"", "xyz",
                                "6901234567890", "0123", "中文", "中文ab", "ａｍｘ", "  amx  ", "LJN", "BAS",
                                // characters outside the Basic Multilingual Plane take two UTF-16 units each
                                "😀", "a😀", "😀😀", "😀😀😀", "𠀀", "𠀀1", "x😀y", "A😀B",
                                // a NUL, which a program or a paste can put into a search box
                                QStringLiteral("amx") + QChar(0), QStringLiteral("am") + QChar(0) + QStringLiteral("x")};
        for (const QString& text : texts)
            QTest::newRow(qPrintable(QString(table) + " " + QString(text).replace(QChar(0), "\\0"))) << QString(table) << text;
    }
}

void TstTextSearch::narrowedSearchFindsExactlyWhatLikeFinds()
{
    QFETCH(QString, table);
    QFETCH(QString, text);
    TestProgram program;
    Database& db = program.db;
    const QList<QStringList> rows{
        {"AMXLJN", "BASSEG", "A01", "6901234567890"}, {"amxl", "bas", "z9", ""}, {"XY", "SA", "a%b1", "0123"},
        {"BLF", "ABC", "a_1", "69012345678"},          {"O'BRIEN", "\"Q\"", "中文AB", ""}, {"", "", "", ""},
        {"ＡＭＸ", "ｂａｓ", "x", "中文ab"},           {"A😀B", "𠀀1X", "😀😀", ""},
    };
    for (const QStringList& r : rows)
        addCodes(db, table, r);
    QVERIFY(db.exec({"insert into " + table + "(名称) values('无码')", {}})); // codes left null
    const auto [plain, narrowed] = bothWays(db, table, text);
    QCOMPARE(narrowed, plain);
    // three characters (not UTF-16 units) and more go through the index; fewer cannot
    const bool throughIndex = TextSearch::narrowed({"1", {}}, table, Codes, text).sql.contains(" match ?");
    QCOMPARE(throughIndex, text.trimmed().toUcs4().size() >= 3 && !text.contains(QChar(0)));
}

void TstTextSearch::indexFollowsInsertsUpdatesAndDeletes()
{
    SKIP_ON_SERVER("the file keeps its own trigram tables; the server indexes the columns themselves");
    TestProgram program;
    Database& db = program.db;
    addCodes(db, "yk_kcsub", {"AMXL", "BASS", "", ""});
    addCodes(db, "yk_kcsub", {"BLFH", "ABCD", "", ""});
    QCOMPARE(bothWays(db, "yk_kcsub", "amx").second, (QList<qint64>{1}));
    // stock changes leave the index alone; code changes move the row
    QVERIFY(db.exec({"update yk_kcsub set 结存 = 结存 + 5", {}}));
    QVERIFY(db.exec({"update yk_kcsub set 拼音码 = 'AMXN' where id = 2", {}}));
    QCOMPARE(bothWays(db, "yk_kcsub", "amx").second, (QList<qint64>{1, 2}));
    QVERIFY(db.exec({"update yk_kcsub set 拼音码 = 'QQQ' where id = 1", {}}));
    QCOMPARE(bothWays(db, "yk_kcsub", "amx").second, (QList<qint64>{2}));
    QVERIFY(db.exec({"delete from yk_kcsub where id = 2", {}}));
    QCOMPARE(bothWays(db, "yk_kcsub", "amx").second, QList<qint64>{});
    addCodes(db, "yk_kcsub", {"XAMXX", "", "", ""});
    QCOMPARE(bothWays(db, "yk_kcsub", "AMX").second, (QList<qint64>{3}));
    QVERIFY(db.exec({"insert into yk_kcsub_fts(yk_kcsub_fts) values('integrity-check')", {}}));
}

void TstTextSearch::existingFileGetsItsIndexFilled()
{
    SKIP_ON_SERVER("an existing database file");
    QTemporaryDir dir;
    const QString path = dir.filePath("d.mdb");
    {
        Database db;
        QVERIFY(db.open(path, nullptr));
        addCodes(db, "jb_yp", {"AMXLJN", "BASSEG", "", ""});
        // a file from before the indexes existed
        for (const QString& sql : {"drop trigger jb_yp_fts_ai", "drop trigger jb_yp_fts_ad", "drop trigger jb_yp_fts_au",
                                   "drop table jb_yp_fts", "PRAGMA user_version = 0"})
            QVERIFY(db.exec({sql, {}}));
        addCodes(db, "jb_yp", {"AMXK", "", "", ""});
    }
    Database db;
    QString error;
    QVERIFY2(db.open(path, &error), qPrintable(error));
    const auto [plain, narrowed] = bothWays(db, "jb_yp", "amx");
    QCOMPARE(plain, (QList<qint64>{1, 2}));
    QCOMPARE(narrowed, plain);
}

QTEST_MAIN(TstTextSearch)
#include "tst_TextSearch.moc"
