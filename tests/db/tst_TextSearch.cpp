#include "db/StoreSide.h"
#include "db/TextSearch.h"
#include "masterdata/FirstRunContent.h"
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

struct Found
{
    QList<qint64> plain;    // by the `like` conditions alone
    QList<qint64> narrowed; // through narrowed()
    QList<qint64> sourced;  // read through source(), in the order it gives
};

// The row numbers a plain search over the columns of an index, the narrowed search and the search reading its
// rows through the index find for `text`.
Found allWays(Database& db, const TextSearch::Index& ix, const QString& text)
{
    const QString pattern = containsPattern(text.trimmed());
    QStringList parts;
    for (const QString& c : ix.columns)
        parts << c + " like ? escape '\\'";
    const Statement plain{"(" + parts.join(" or ") + ")", QVariantList(ix.columns.size(), pattern)};
    const Statement narrowed = TextSearch::narrowed(plain, ix.table, ix.columns, text);
    const TextSearch::Source source = TextSearch::source(ix.table, ix.columns, text);
    const QString key = ix.table + '.' + ix.key;
    const QString select = "select " + key + " from ";
    return {ids(db, {select + ix.table + " where " + plain.sql + " order by " + key, plain.values}),
            ids(db, {select + ix.table + " where " + narrowed.sql + " order by " + key, narrowed.values}),
            ids(db, {select + source.from + " where " + plain.sql + " order by " + source.order,
                     source.values + plain.values})};
}

Found allWays(Database& db, const QString& table, const QString& text)
{
    return allWays(db, *TextSearch::indexOf(table), text);
}

QStringList texts(Database& db, const Statement& s)
{
    QStringList list;
    QSqlQuery q = db.run(s);
    while (q.next())
        list << q.value(0).toString();
    return list;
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
    void shortBatchSearchesFollowEveryWrite_data();
    void shortBatchSearchesFollowEveryWrite();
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
        // longer than the thousand positions a substring's place is counted in at its lowest level
        {"L" + QString(1500, 'k') + "QZ" + QString(1100, 'k') + "YW", "k"},
    };
    const QVariantList numbers{336.0, 2.5, 0.0001, 1e-05, -3.25, 12345678.9, 0.0, 36, 7.75};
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
                            "36.0", "2.5", "0.0001", "e-05", "-3.2", "5678.9", ".0",
                            // one and two characters: at the start and the end of a value, in any case, signs
                            // typed as text, beyond a thousand characters, outside the Basic Multilingual Plane
                            "AM", "am", "jN", "A", "N", "a%", "%b", "_", "' ", "O'", "中", "文a", "qz", "Yw", "W",
                            "1X", "𠀀", "😀B", "-3", "36", "7", "e", " x ", "无此", "无"};
    for (const QString& text : texts) {
        const QString shown = QString(text).replace(QChar(0), "\\0");
        const Found found = allWays(db, *ix, text);
        QVERIFY2(found.narrowed == found.plain, qPrintable(shown));
        QVERIFY2(found.sourced == found.plain, qPrintable(shown));
        // three characters (not UTF-16 units) and more go through the trigram index; one or two through the
        // short substrings where the table keeps them
        const qsizetype length = text.trimmed().toUcs4().size();
        const bool noNul = !text.contains(QChar(0));
        const bool throughIndex = TextSearch::narrowed({"1", {}}, table, ix->columns, text).sql.contains(" match ?");
        QVERIFY2(throughIndex == (length >= 3 && noNul), qPrintable(shown));
        const bool throughSource = TextSearch::source(table, ix->columns, text).from != table;
        const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0x7f; });
        // (a batch table's index finds stock names, which its searches read through byStockName())
        const bool shortKept = ix->grams && !ix->byStockName && length >= 1 && (ascii || !ix->asciiGrams);
        QVERIFY2(throughSource == (noNul && ((length >= 3 && !ix->byStockName) || shortKept)), qPrintable(shown));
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
    const TextSearch::Index& ix = *TextSearch::indexOf(table);
    // batch rows carry a stock name, whose texts the index keeps (one name for all: it holds none of the texts)
    const auto add = [&](const QString& value) {
        if (ix.byStockName)
            QVERIFY(db.exec({QStringLiteral("insert into %1(%2, 名称) values(?, '药\\规\\厂')").arg(table, column), {value}}));
        else
            QVERIFY(db.exec({QStringLiteral("insert into %1(%2) values(?)").arg(table, column), {value}}));
    };
    const auto found = [&](const QString& text) {
        const Found f = allWays(db, table, text);
        [&] {
            QCOMPARE(f.narrowed, f.plain);
            QCOMPARE(f.sourced, f.plain);
        }();
        return f.plain.size();
    };
    add("AMXL");
    add("BLFH");
    const QList<qint64> rows = ids(db, {QStringLiteral("select %1 from %2 order by %1").arg(key, table), {}});
    QCOMPARE(found("amx"), 1);
    QCOMPARE(found("fh"), 1);
    QCOMPARE(found("h"), 1);
    // changes of other columns leave the index alone; changes of a searched column move the row
    QVERIFY(db.exec({QStringLiteral("update %1 set %2 = null").arg(table, other), {}}));
    QVERIFY(db.exec({QStringLiteral("update %1 set %2 = 'AMXN' where %3 = ?").arg(table, column, key), {rows[1]}}));
    QCOMPARE(found("amx"), 2);
    QCOMPARE(found("mx"), 2);
    QCOMPARE(found("fh"), 0);
    QCOMPARE(found("h"), 0);
    QVERIFY(db.exec({QStringLiteral("update %1 set %2 = 'QQQ' where %3 = ?").arg(table, column, key), {rows[0]}}));
    QCOMPARE(found("amx"), 1);
    QCOMPARE(found("qq"), 1);
    QVERIFY(db.exec({QStringLiteral("delete from %1 where %2 = ?").arg(table, key), {rows[1]}}));
    QCOMPARE(found("amx"), 0);
    QCOMPARE(found("xn"), 0);
    // a header's row number is given again after the last row's delete (the price records' is not)
    add("XAMXX");
    const QString added = texts(db, {QStringLiteral("select max(%1) from %2").arg(key, table), {}}).value(0);
    QCOMPARE(found("AMX"), 1);
    QCOMPARE(found("xx"), 1);
    QCOMPARE(found("QQQ"), 1);
    QVERIFY(db.exec({QStringLiteral("insert into %1(%1) values('integrity-check')").arg(ix.index), {}}));
    // the short substrings kept row by row are those a build from the table makes
    if (ix.grams && ix.byStockName) {
        // kept by stock name and never taken away: at least what a build from the table makes
        const QString grams = TextSearch::gramsTable(ix);
        const Statement all{QStringLiteral("select gram || ' ' || 名称 from %1 order by gram, 名称").arg(grams), {}};
        const QStringList kept = texts(db, all);
        for (const QString& sql : {"drop trigger %1_ai", "drop table %1"})
            QVERIFY(db.exec({QString(sql).arg(grams), {}}));
        QVERIFY(TextSearch::buildGrams(db, ix, nullptr));
        for (const QString& built : texts(db, all))
            QVERIFY2(kept.contains(built), qPrintable(built));
    } else if (ix.grams) {
        const QString grams = TextSearch::gramsTable(ix);
        const Statement all{QStringLiteral("select gram || ' ' || id from %1 order by gram, id").arg(grams), {}};
        const QStringList kept = texts(db, all);
        for (const QString& sql : {"drop trigger %1_ai", "drop trigger %1_ad", "drop trigger %1_au", "drop table %1"})
            QVERIFY(db.exec({QString(sql).arg(grams), {}}));
        QVERIFY(TextSearch::buildGrams(db, ix, nullptr));
        QCOMPARE(kept, texts(db, all));
        QVERIFY(kept.contains("xx " + added));
    }
}

void TstTextSearch::shortBatchSearchesFollowEveryWrite_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("warehouse batches") << "yk_kcsub";
    QTest::newRow("pharmacy batches") << "yf_kcsub";
}

// A search of one or two letters reads the batches of the names whose short substrings hold them: after each write
// it finds exactly the batches a walk of the table finds, whether the batch written shares its texts with another
// of its name or not.
void TstTextSearch::shortBatchSearchesFollowEveryWrite()
{
    SKIP_ON_SERVER("the file keeps its own substrings by stock name; the server indexes the columns themselves");
    QFETCH(QString, table);
    TestProgram program;
    Database& db = program.db;
    const TextSearch::Index& ix = *TextSearch::indexOf(table);
    const QString store = StoreSide::ofTable(table).storeColumn();
    const QString insert = QStringLiteral("insert into %1(%2, 批号, %3) values(?, ?, %4)")
                               .arg(table, store, ix.columns.join(", "), QStringList(ix.columns.size(), "?").join(", "));
    // the texts of a batch, in the index's columns, with its stock name in place of 名称
    const auto texts = [&ix](const QString& name, const QVariantMap& other) {
        const QVariantMap catalogue{{"拼音码", "AMX"}, {"五笔码", "BAS"},       {"自编码", "A01"}, {"条形码", "6901"},
                                    {"供货商", "GY"},   {"药品编号", "10001"}, {"药品类别", "KS"}};
        QVariantList values;
        for (const QString& c : ix.columns)
            values << (c == "名称" ? QVariant(name) : other.value(c, catalogue.value(c)));
        return values;
    };
    const QString update = QStringLiteral("update %1 set %2 = ? where 批号 = ?").arg(table);
    const QVariant none{QMetaType::fromType<QString>()};
    const QList<Statement> steps{
        {insert, QVariantList{"库1", "L1"} + texts("甲药", {})}, // the name's first batch
        {insert, QVariantList{"库1", "L2"} + texts("甲药", {})}, // the texts of L1 again
        {insert, QVariantList{"库1", "L8"} + texts("甲药", {{"条形码", "88"}})}, // all but the barcode
        {insert, QVariantList{"库1", "L3"} + texts("甲药", {{"拼音码", "QZX"}})}, // one text of its own
        {insert, QVariantList{"库2", "L4"} + texts("甲药", {{"药品类别", "KJ"}})}, // in another store
        {insert, QVariantList{"库1", "L5"} + texts("乙药", {})}, // another name with the same texts
        {insert, QVariantList{"库1", "L6"} + texts("甲药", {{"拼音码", none}, {"五笔码", none}, {"自编码", none}})},
        {update.arg("自编码"), {"WV", "L2"}}, // a searched column changed
        {update.arg("结存"), {3, "L1"}},     // and one the search leaves alone
        {update.arg("名称"), {"丙药", "L3"}},  // a batch that takes another name
        {QStringLiteral("delete from %1 where 批号 = ?").arg(table), {"L1"}},
        {update.arg("拼音码"), {none, "L5"}},
        {insert, QVariantList{"库1", "L7"} + texts("丙药", {})}, // a text L3 under this name does not hold
        {update.arg("条形码"), {"77", "L7"}},
    };
    const QStringList searched{"a", "AM", "mx", "q", "qz", "zx", "w", "wv", "01", "69", "77", "88", "kj", "j", "gy", "x", "1"};
    // and texts of three letters and more, through the index of the names' texts
    const QStringList longer{"amx", "QZX", "a01", "690", "6901", "bas", "甲药", "丙药", "100", "WV1"};
    QStringList likes;
    for (const QString& c : ix.columns)
        likes << c + " like ? escape '\\'";
    const QString where = " where (" + likes.join(" or ") + ") order by " + table + ".id";
    for (int i = 0; i < steps.size(); ++i) {
        QVERIFY2(db.exec(steps[i]), qPrintable(steps[i].sql));
        for (const QString& text : searched) {
            const QVariantList patterns(ix.columns.size(), containsPattern(text));
            const TextSearch::Source names = TextSearch::byStockName(table, text);
            QVERIFY(names.from != table);
            const QList<qint64> walked = ids(db, {"select id from " + table + where, patterns});
            const QList<qint64> found = ids(db, {"select " + table + ".id from " + names.from + where, names.values + patterns});
            QVERIFY2(found == walked, qPrintable(QStringLiteral("step %1, \"%2\"").arg(i).arg(text)));
        }
        for (const QString& text : longer) {
            const Statement condition{'(' + likes.join(" or ") + ')', QVariantList(ix.columns.size(), containsPattern(text))};
            const Statement narrowed = TextSearch::narrowed(condition, table, ix.columns, text);
            QVERIFY(narrowed.sql.contains(" match ?") == (text.size() >= 3));
            const QList<qint64> walked = ids(db, {"select id from " + table + " where " + condition.sql + " order by id",
                                                  condition.values});
            const QList<qint64> found = ids(db, {"select id from " + table + " where " + narrowed.sql + " order by id",
                                                 narrowed.values});
            QVERIFY2(found == walked, qPrintable(QStringLiteral("step %1, \"%2\"").arg(i).arg(text)));
        }
        // a batch with the texts of another of its name adds none: the first two batches hold one set
        if (i == 1)
            QCOMPARE(db.value({"select count(*) from " + TextSearch::textsTable(ix), {}}).toInt(), 1);
    }
}

void TstTextSearch::existingFileGetsItsIndexFilled()
{
    SKIP_ON_SERVER("an existing database file");
    QTemporaryDir dir;
    const QString path = dir.filePath("d.mdb");
    {
        Database db{firstRunContent()};
        QVERIFY(db.open(path, nullptr));
        addCodes(db, "jb_yp", {"AMXLJN", "BASSEG", "", ""});
        // a file from before the indexes existed
        for (const QString& sql : {"drop trigger jb_yp_fts_ai", "drop trigger jb_yp_fts_ad", "drop trigger jb_yp_fts_au",
                                   "drop table jb_yp_fts", "PRAGMA user_version = 0"})
            QVERIFY(db.exec({sql, {}}));
        addCodes(db, "jb_yp", {"AMXK", "", "", ""});
    }
    Database db{firstRunContent()};
    QString error;
    QVERIFY2(db.open(path, &error), qPrintable(error));
    const Found found = allWays(db, "jb_yp", "amx");
    QCOMPARE(found.plain, (QList<qint64>{1, 2}));
    QCOMPARE(found.narrowed, found.plain);
}

QTEST_MAIN(TstTextSearch)
#include "tst_TextSearch.moc"
