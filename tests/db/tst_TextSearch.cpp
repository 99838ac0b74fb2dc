#include "db/TextSearch.h"
#include "support/TestProgram.h"

#include <QtTest>

namespace {

QList<qint64> ids(Database& db, const Statement& s)
{
    QList<qint64> list;
    QSqlQuery q = db.run(s);
    while (q.next())
        list << q.value(0).toLongLong();
    return list;
}

// The row numbers a plain search over the columns of an index and the narrowed search find for `text`.
QPair<QList<qint64>, QList<qint64>> bothWays(Database& db, const TextSearch::Index& ix, const QString& text)
{
    const QString pattern = containsPattern(text.trimmed());
    QStringList parts;
    for (const QString& c : ix.columns)
        parts << c + " like ? escape '\\'";
    const Statement plain{"(" + parts.join(" or ") + ")", QVariantList(ix.columns.size(), pattern)};
    const Statement narrowed = TextSearch::narrowed(plain, ix.table, ix.columns, text);
    const QString select = "select " + ix.key + " from " + ix.table + " where ";
    return {ids(db, {select + plain.sql + " order by " + ix.key, plain.values}),
            ids(db, {select + narrowed.sql + " order by " + ix.key, narrowed.values})};
}

QPair<QList<qint64>, QList<qint64>> bothWays(Database& db, const QString& table, const QString& text)
{
    return bothWays(db, *TextSearch::indexOf(table), text);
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
    void indexFollowsInsertsUpdatesAndDeletes_data();
    void indexFollowsInsertsUpdatesAndDeletes();
    void existingFileGetsItsIndexFilled();
};

void TstTextSearch::narrowedSearchFindsExactlyWhatLikeFinds_data()
{
    QTest::addColumn<QString>("table");
    for (const TextSearch::Index& ix : TextSearch::indexes())
        QTest::newRow(qPrintable(ix.table)) << ix.table;
}

void TstTextSearch::narrowedSearchFindsExactlyWhatLikeFinds()
{
    QFETCH(QString, table);
    TestProgram program;
    Database& db = program.db;
    const TextSearch::Index* ix = TextSearch::indexOf(table);
    QVERIFY(ix);
    // each searched column of a row takes the row's texts in turn; a number column takes the row's number
    const QList<QStringList> rows{
        {"AMXLJN", "BASSEG", "A01", "6901234567890"}, {"amxl", "bas", "z9", ""}, {"XY", "SA", "a%b1", "0123"},
        {"BLF", "ABC", "a_1", "69012345678"},          {"O'BRIEN", "\"Q\"", "中文AB", ""}, {"", "", "", ""},
        {"ＡＭＸ", "ｂａｓ", "x", "中文ab"},           {"A😀B", "𠀀1X", "😀😀", ""},
    };
    const QVariantList numbers{336.0, 2.5, 0.0001, 1e-05, -3.25, 12345678.9, 0.0, 36};
    const QStringList numberColumns{"结存"};
    const QStringList placeholders(ix->columns.size(), "?");
    for (int i = 0; i < rows.size(); ++i) {
        QVariantList values;
        for (int j = 0; j < ix->columns.size(); ++j)
            values << (numberColumns.contains(ix->columns[j]) ? numbers[i] : QVariant(rows[i][j % rows[i].size()]));
        QVERIFY(db.exec({QStringLiteral("insert into %1(%2) values(%3)")
                             .arg(table, ix->columns.join(", "), placeholders.join(", ")),
                         values}));
    }
    QVERIFY(db.exec({"insert into " + table + " default values", {}})); // searched columns left null
    const QStringList texts{"amx", "AMX", "Amxl", "mx", "x", "a%b", "%", "_1", "a_1", "O'B", "\"q\"", "xyz",
                            "6901234567890", "0123", "中文", "中文ab", "ａｍｘ", "  amx  ", "LJN", "BAS",
                            // characters outside the Basic Multilingual Plane take two UTF-16 units each
                            "😀", "a😀", "😀😀", "😀😀😀", "𠀀", "𠀀1", "x😀y", "A😀B",
                            // a NUL, which a program or a paste can put into a search box
                            QStringLiteral("amx") + QChar(0), QStringLiteral("am") + QChar(0) + QStringLiteral("x"),
                            // numbers searched as the text of a number column
                            "36.0", "2.5", "0.0001", "e-05", "-3.2", "5678.9", ".0"};
    for (const QString& text : texts) {
        const QString shown = QString(text).replace(QChar(0), "\\0");
        const auto [plain, narrowed] = bothWays(db, *ix, text);
        QVERIFY2(narrowed == plain, qPrintable(shown));
        // three characters (not UTF-16 units) and more go through the index; fewer cannot
        const bool throughIndex = TextSearch::narrowed({"1", {}}, table, ix->columns, text).sql.contains(" match ?");
        QVERIFY2(throughIndex == (text.trimmed().toUcs4().size() >= 3 && !text.contains(QChar(0))), qPrintable(shown));
    }
}

void TstTextSearch::indexFollowsInsertsUpdatesAndDeletes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column"); // a searched column
    QTest::addColumn<QString>("other");  // a column the index leaves alone
    QTest::newRow("batch rows by id") << "yk_kcsub" << "拼音码" << "结存";
    QTest::newRow("document headers by rowid") << "yf_ck" << "领货单位" << "时间";
    QTest::newRow("price records by id") << "yk_tj" << "名称" << "调后零售价";
}

void TstTextSearch::indexFollowsInsertsUpdatesAndDeletes()
{
    SKIP_ON_SERVER("the file keeps its own trigram tables; the server indexes the columns themselves");
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, other);
    TestProgram program;
    Database& db = program.db;
    const QString key = TextSearch::indexOf(table)->key;
    const auto add = [&](const QString& value) {
        QVERIFY(db.exec({QStringLiteral("insert into %1(%2) values(?)").arg(table, column), {value}}));
    };
    const auto found = [&](const QString& text) {
        const auto [plain, narrowed] = bothWays(db, table, text);
        [&] { QCOMPARE(narrowed, plain); }();
        return narrowed.size();
    };
    add("AMXL");
    add("BLFH");
    const QList<qint64> rows = ids(db, {QStringLiteral("select %1 from %2 order by %1").arg(key, table), {}});
    QCOMPARE(found("amx"), 1);
    // changes of other columns leave the index alone; changes of a searched column move the row
    QVERIFY(db.exec({QStringLiteral("update %1 set %2 = null").arg(table, other), {}}));
    QVERIFY(db.exec({QStringLiteral("update %1 set %2 = 'AMXN' where %3 = ?").arg(table, column, key), {rows[1]}}));
    QCOMPARE(found("amx"), 2);
    QVERIFY(db.exec({QStringLiteral("update %1 set %2 = 'QQQ' where %3 = ?").arg(table, column, key), {rows[0]}}));
    QCOMPARE(found("amx"), 1);
    QVERIFY(db.exec({QStringLiteral("delete from %1 where %2 = ?").arg(table, key), {rows[1]}}));
    QCOMPARE(found("amx"), 0);
    add("XAMXX");
    QCOMPARE(found("AMX"), 1);
    QCOMPARE(found("QQQ"), 1);
    QVERIFY(db.exec({QStringLiteral("insert into %1_fts(%1_fts) values('integrity-check')").arg(table), {}}));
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
