/*
 * Tests what the schema layer leaves in a database file or server database: the tables and their
 * column order, the first-run content, declared defaults, and what happens when an existing,
 * half-made, older or content-less file is opened. It also tests the Database query helpers:
 * transactions, reading again after the server ends a session, bound values, LIKE patterns built
 * by containsPattern, and how numbers print and compare as text on either engine. Most tests build
 * a fresh TestProgram, whose db is already opened with the first-run content. The tests marked
 * SKIP_ON_SERVER open a temporary file themselves and reopen it to check what a second opening
 * does.
 */
#include "db/Schema.h"
#include "masterdata/FirstRunContent.h"
#include "db/Transaction.h"
#include "core/Password.h"
#include "support/TestProgram.h"

#include <QSqlRecord>
#include <QtTest>

class TstSchema : public QObject
{
    Q_OBJECT
private slots:
    void newFileHasEveryTableWithColumnsInOrder_data();
    void newFileHasEveryTableWithColumnsInOrder();
    void newFileGetsFirstRunContent();
    void declaredDefaultsApply();
    void existingFileIsOpenedAsItIsAndGetsMissingColumns();
    void fileWhoseFirstStartWasCutShortGetsItsContentOnce();
    void firstRunWithoutItsContentStoresNothing();
    void openingRoundsStockResidueOnce();
    void transactionRollsBackUnlessCommitted();
    void aReadFindingTheConnectionEndedReadsOnANewOne();
    void valuesAreBoundNotPasted();
    void likePatternMatchesTypedWildcardsLiterally();
    void numberTextIsTheSameOnEitherEngine_data();
    void numberTextIsTheSameOnEitherEngine();
    void likeOnANumberComparesItsText_data();
    void likeOnANumberComparesItsText();
};

// There are 13 fixed rows and 6 rows for each of the two prefixes, 25 in all. That is the same 25
// that the table count in the test expects once the helper tables are taken out.
void TstSchema::newFileHasEveryTableWithColumnsInOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // These are the line columns shared by the in and out line tables of both stores. The out
    // lines add the column that points back to their stock batch.
    const QStringList inLines{"单据号", "名称", "数量", "批发价", "实进价", "零售价", "批号", "生产期", "有效期",
                              "类型", "单位", "拼音码", "五笔码", "自编码"};
    QTest::newRow("operators") << "Public_User" << QStringList{"bh", "mz", "pwd", "qx", "tsqx", "dayworm"};
    QTest::newRow("organisation") << "Public_UserInfo" << QStringList{"User_Name", "User_Addr", "User_Tel"};
    QTest::newRow("manufacturers") << "jb_cd" << QStringList{"id", "cd", "py", "wb"};
    QTest::newRow("specifications") << "jb_gg" << QStringList{"id", "ypgg", "py", "wb"};
    QTest::newRow("units") << "jb_dw" << QStringList{"id", "jldw", "py", "wb"};
    QTest::newRow("handlers") << "jb_cgry" << QStringList{"id", "mc", "py", "wb"};
    QTest::newRow("categories") << "jb_lb" << QStringList{"id", "jldw", "py", "wb"};
    QTest::newRow("types") << "jb_lx" << QStringList{"id", "jldw", "py", "wb"};
    QTest::newRow("suppliers") << "jb_jhs" << QStringList{"id", "jhs", "py", "wb", "dz", "dh"};
    QTest::newRow("stores") << "jb_ykf" << QStringList{"id", "mc", "py", "wb", "lb"};
    QTest::newRow("numbering") << "jb_ypbh" << QStringList{"编号字母", "编号规则", "用户设定"};
    QTest::newRow("catalogue") << "jb_yp"
                               << QStringList{"id",     "名称",     "拼音码",   "五笔码", "自编码", "单位",     "换算系数",
                                              "整量单位", "规格",     "批发价",   "整量批价", "零售价", "库存上限", "库存下限",
                                              "产地",     "类型",     "供货商",   "药品编号", "药品类别", "条形码"};
    QTest::newRow("ledger") << "jb_ghsfk"
                            << QStringList{"id",     "供货商",   "名称",     "实进价",   "单位",     "数量",
                                           "小计",   "是否付款", "付款系数", "付款金额", "付款时间", "入库时间"};
    // Each tuple holds the table prefix, the name of the store column, and the out lines'
    // reference column. The yk_ and yf_ tables differ only in these.
    for (const auto& [p, store, ref] : {std::tuple{"yk_", "药库", "库存ID"}, std::tuple{"yf_", "药房", "药房库存ID"}}) {
        const QString prefix = p;
        QTest::newRow(qPrintable(prefix + "rk")) << prefix + "rk"
            << QStringList{"单据号", "供货单位", store, "经办人", "时间", "操作员", "供货单号"};
        QTest::newRow(qPrintable(prefix + "rkyp")) << prefix + "rkyp" << inLines;
        QTest::newRow(qPrintable(prefix + "ck")) << prefix + "ck"
            << QStringList{"单据号", "领货单位", store, "经办人", "时间", "操作员"};
        QTest::newRow(qPrintable(prefix + "ckyp")) << prefix + "ckyp" << (inLines + QStringList{ref});
        // The second column of a batch table is named after the store itself, for example 药库 for
        // yk_kcsub.
        QTest::newRow(qPrintable(prefix + "kcsub")) << prefix + "kcsub"
            << QStringList{"id",     "" + QString(store), "名称",   "拼音码", "五笔码",   "自编码", "结存",
                           "单位",   "批发价",  "实进价", "零售价", "批号",     "生产期", "有效期",
                           "类型",   "药品编号", "供货商", "药品类别", "条形码"};
        QTest::newRow(qPrintable(prefix + "tj")) << prefix + "tj"
            << QStringList{"id", store, "名称", "结存", "单位", "调前零售价", "调后零售价", "盈亏", "时间", "操作员"};
    }
}

void TstSchema::newFileHasEveryTableWithColumnsInOrder()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    TestProgram program;
    // The table name and every expected column name are passed through the dialect's storedName.
    // The comparison then uses whatever spelling the engine keeps.
    const QSqlRecord record = program.db.connection().record(program.db.dialect().storedName(table));
    QStringList actual;
    for (int i = 0; i < record.count(); ++i)
        actual << record.fieldName(i);
    // on the server a table without an id keeps the order its rows were stored in as a last column
    if (program.db.dialect().isServer() && !columns.contains("id"))
        QCOMPARE(actual.takeLast(), QStringLiteral("rowid"));
    // The expected names are mapped in place. QCOMPARE then sets them side by side with the
    // record's field names, in order.
    for (QString& name : columns)
        name = program.db.dialect().storedName(name);
    QCOMPARE(actual, columns);
    // 25 tables, besides sqlite_sequence of the autoincrement keys, the search indexes with their own tables (and
    // the batch tables' texts by stock name), the short substrings of the searched tables with their positions, the per-document sums of the line tables, the
    // limit flags and the totals of the batches in stock of the stock tables, the four tables of the
    // traceability codes, and on the server its structure stamp
    QStringList tables = program.db.connection().tables();
    // removeIf returns how many entries it dropped, so exactly four trace tables must exist.
    const qsizetype traceTables = tables.removeIf([](const QString& t) { return t.startsWith("zs_"); });
    QCOMPARE(traceTables, 4);
    // Every helper table is dropped by its name pattern. Only the 25 tables listed in the data
    // function should be left.
    tables.removeIf([](const QString& t) {
        return t == "sqlite_sequence" || t.contains("_fts") || t.endsWith("_grams") || t.endsWith("_texts") || t == "search_positions"
               || t.endsWith("yp_sums") || t.endsWith("kcsub_limits") || t.endsWith("kcsub_totals")
               || t == "ykyf_structure";
    });
    QCOMPARE(tables.size(), 25);
}

// A new database gets one operator, one numbering rule, four drug types, some units and three
// stores. The organisation table stays empty.
void TstSchema::newFileGetsFirstRunContent()
{
    TestProgram program;
    const auto admin = program.db.records({"SELECT bh, mz, pwd, qx FROM Public_User", {}});
    QCOMPARE(admin.size(), 1);
    QCOMPARE(admin[0].value("bh").toString(), "1000");
    QCOMPARE(admin[0].value("mz").toString(), "管理员");
    QCOMPARE(admin[0].value("pwd").toString(), "d41d8cd98f00b204e9800998ecf8427e");
    // The permission string is 45 characters, each of them '1'.
    QCOMPARE(admin[0].value("qx").toString(), QString(45, '1'));
    const auto rule = program.db.records({"SELECT * FROM jb_ypbh", {}});
    QCOMPARE(rule.size(), 1);
    QCOMPARE(rule[0].value("编号规则").toString(), "10001");
    QCOMPARE(rule[0].value("用户设定").toString(), "否");
    QStringList types;
    for (const QSqlRecord& r : program.db.records({"SELECT jldw FROM jb_lx ORDER BY id", {}}))
        types << r.value(0).toString();
    QCOMPARE(types.join(','), "西药,中成药,中草药,卫生材料");
    // One store is the warehouse and two have 药房 in their type, which is three rows in jb_ykf, the
    // count the cut-short test expects.
    QCOMPARE(program.db.value({"SELECT count(*) FROM jb_ykf WHERE lb='药库'", {}}).toInt(), 1);
    QCOMPARE(program.db.value({"SELECT count(*) FROM jb_ykf WHERE lb like '%药房%'", {}}).toInt(), 2);
    QVERIFY(program.db.value({"SELECT count(*) FROM jb_dw", {}}).toInt() > 0);
    QCOMPARE(program.db.value({"SELECT count(*) FROM Public_UserInfo", {}}).toInt(), 0);
}

// An insert that names only some columns gets the declared defaults: the paid flag, a filled
// payment time and, below, a key that carries on after a delete.
void TstSchema::declaredDefaultsApply()
{
    TestProgram program;
    QVERIFY(program.db.exec({"INSERT INTO jb_ghsfk(供货商, 小计) VALUES(?, ?)", {"甲", 12.5}}));
    const auto row = program.db.records({"SELECT * FROM jb_ghsfk", {}}).value(0);
    QCOMPARE(row.value("是否付款").toString(), "否");
    QVERIFY(!row.value("付款时间").toString().isEmpty());
    // Reading by position checks the column order as well as the value.
    QCOMPARE(row.value(6).toDouble(), 12.5); // 小计 is the seventh field
    // keys are never reused, like an autonumber
    QVERIFY(program.db.exec({"DELETE FROM jb_ghsfk", {}}));
    QVERIFY(program.db.exec({"INSERT INTO jb_ghsfk(供货商) VALUES('乙')", {}}));
    // The first row took id 1 and was deleted. The new row gets 2, not 1 again.
    QCOMPARE(program.db.value({"SELECT id FROM jb_ghsfk", {}}).toInt(), 2);
}

// The file is first made with a bare QSQLITE connection that holds one Public_User table with one
// row. Database then opens it as an existing file.
void TstSchema::existingFileIsOpenedAsItIsAndGetsMissingColumns()
{
    SKIP_ON_SERVER("an existing database file");
    QTemporaryDir dir;
    const QString path = dir.filePath("d.mdb");
    {
        // The connection is named "raw" so it stays apart from the default connection that
        // Database may use.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY(q.exec("CREATE TABLE Public_User(bh TEXT, mz TEXT, pwd TEXT, qx TEXT)"));
        QVERIFY(q.exec("INSERT INTO Public_User VALUES('7', '张三', '', '')"));
        raw.close();
    }
    // Qt allows removeDatabase only once no QSqlDatabase copy of that connection is alive. The
    // inner block has already destroyed raw.
    QSqlDatabase::removeDatabase("raw");
    Database db{firstRunContent()};
    QString error;
    QVERIFY2(db.open(path, &error), qPrintable(error));
    // no first-run content is added to an existing file, and nothing stored is lost
    QCOMPARE(db.value({"SELECT group_concat(bh) FROM Public_User", {}}).toString(), "7");
    // The numbering table was created but left empty, which shows the first-run content was not
    // added. The column and table checks show what was missing got created.
    QCOMPARE(db.value({"SELECT count(*) FROM jb_ypbh", {}}).toInt(), 0);
    QVERIFY(db.connection().record("Public_User").indexOf("dayworm") >= 0);
    QVERIFY(db.connection().tables().contains("yf_kcsub"));
}

// Emptying the five content tables after a normal first start copies a start that died between
// making the tables and storing the content.
void TstSchema::fileWhoseFirstStartWasCutShortGetsItsContentOnce()
{
    SKIP_ON_SERVER("an existing database file");
    QTemporaryDir dir;
    const QString path = dir.filePath("d.mdb");
    {
        Database db{firstRunContent()};
        QVERIFY(db.open(path, nullptr));
        // the tables exist, the first-run content does not: a start that died before its content was stored
        for (const char* table : {"Public_User", "jb_ypbh", "jb_lx", "jb_dw", "jb_ykf"})
            QVERIFY(db.exec({QString("delete from %1").arg(table), {}}));
    }
    // The file is opened twice. The second opening must find the same single operator and the same
    // counts (1, 4, 8, 3), so the content is not added again.
    for (int start = 0; start < 2; ++start) {
        Database db{firstRunContent()};
        QString error;
        QVERIFY2(db.open(path, &error), qPrintable(error));
        QCOMPARE(db.value({"select group_concat(bh) from Public_User", {}}).toString(), "1000");
        QCOMPARE(db.value({"select count(*) from jb_ypbh", {}}).toInt(), 1);
        QCOMPARE(db.value({"select count(*) from jb_lx", {}}).toInt(), 4);
        QCOMPARE(db.value({"select count(*) from jb_dw", {}}).toInt(), 8);
        QCOMPARE(db.value({"select count(*) from jb_ykf", {}}).toInt(), 3);
    }
}

// A default-constructed Database has no first-run content. Opening a new file with it must fail,
// with an error that names the missing content.
void TstSchema::firstRunWithoutItsContentStoresNothing()
{
    SKIP_ON_SERVER("a new database file");
    QTemporaryDir dir;
    const QString path = dir.filePath("d.mdb");
    {
        // a database nobody handed the administrator's digest and the input codes cannot make its operator
        Database db;
        QString error;
        QVERIFY(!db.open(path, &error));
        QVERIFY2(error.contains("首次使用的内容"), qPrintable(error));
    }
    // the refused first start left nothing half-made: the next opening with the content makes all of it
    Database db{firstRunContent()};
    QString error;
    QVERIFY2(db.open(path, &error), qPrintable(error));
    QCOMPARE(db.value({"select group_concat(bh) from Public_User", {}}).toString(), "1000");
    QCOMPARE(db.value({"select group_concat(py || '/' || wb, ',') from jb_lx order by id", {}}).toString(),
             "XY/SA,ZCY/KDA,ZCY/KAA,WSCL/BTSO");
}

// Stock left as unrounded sums is rounded when the file is reopened as an older, unstamped file.
// Exact values and nulls stay as they were.
void TstSchema::openingRoundsStockResidueOnce()
{
    SKIP_ON_SERVER("an existing database file");
    QTemporaryDir dir;
    const QString path = dir.filePath("d.mdb");
    {
        Database db{firstRunContent()};
        QVERIFY(db.open(path, nullptr));
        // stock written as unrounded sums by an older program
        const QList<QVariantList> rows{{"中心药库", 0.1 + 0.2 - 0.3}, {"中心药库", 10.000000000001},
                                       {"中心药库", 2.5}, {"中心药库", QVariant()}};
        for (const QVariantList& r : rows)
            QVERIFY(db.exec({"insert into yk_kcsub(药库, 名称, 结存) values(?, 'a', ?)", r}));
        QVERIFY(db.exec({"insert into yf_kcsub(药房, 名称, 结存) values('门诊药房', 'b', ?)", {-6.8e-13}}));
        // This checks that the residue was really stored before reopening. Otherwise the later
        // check could pass without any rounding.
        QVERIFY(db.value({"select count(*) from yk_kcsub where 结存 <> round(结存, 4)", {}}).toInt() == 2);
        QVERIFY(db.exec({"PRAGMA user_version = 0", {}})); // a file of an older program carries no stamp
    }
    Database db{firstRunContent()};
    QString error;
    QVERIFY2(db.open(path, &error), qPrintable(error));
    // After reopening, the residue reads 0.0 and 10.000000000001 reads 10.0. 2.5 and the null are
    // kept, and ifnull turns the null into the text 'null'.
    QCOMPARE(db.value({"select group_concat(ifnull(结存, 'null'), ',') from yk_kcsub order by id", {}}).toString(),
             "0.0,10.0,2.5,null");
    // The negative residue in the pharmacy batches becomes 0 as well. The next line checks that it
    // then equals 0 in SQL too, not only after conversion to double.
    QCOMPARE(db.value({"select 结存 from yf_kcsub", {}}).toDouble(), 0.0);
    QCOMPARE(db.value({"select count(*) from yf_kcsub where 结存 = 0", {}}).toInt(), 1);
}

// This needs PostgreSQL. A second connection ends the first one's backend, and the test looks at
// how the next read on the first connection behaves.
void TstSchema::aReadFindingTheConnectionEndedReadsOnANewOne()
{
    TestProgram program;
    if (!program.db.dialect().isServer())
        QSKIP("a connection to a database server");
    // the server ended the session while the program waited: the next read is the first to find out
    const QVariant session = program.db.value({"select pg_backend_pid()", {}});
    Database other{firstRunContent()};
    QString error;
    QVERIFY2(program.openAgain(other, &error), qPrintable(error));
    // pg_terminate_backend with a timeout in milliseconds waits for the backend to exit and
    // returns true once it has.
    QVERIFY(other.value({"select pg_terminate_backend(?, 5000)", {session}}).toBool());
    bool ok = false;
    error.clear();
    // The read outside a transaction must return the row, with ok set and no error, even though
    // the connection under it was ended.
    QCOMPARE(program.db.value({"select bh from Public_User where bh = ?", {"1000"}}, &error, &ok).toString(), "1000");
    QVERIFY2(ok && error.isEmpty(), qPrintable(error));
    QVERIFY(program.db.value({"select pg_backend_pid()", {}}) != session);
    // inside a transaction the break is the transaction's end: it is not read anew
    const QVariant second = program.db.value({"select pg_backend_pid()", {}});
    // Once a transaction has begun, losing the session must surface as a failed read with ok
    // false, not as a silent read on a fresh connection.
    Transaction tx(program.db);
    QVERIFY(tx.isActive());
    QVERIFY(other.value({"select pg_terminate_backend(?, 5000)", {second}}).toBool());
    QVERIFY(!program.db.hasRows({"select 1 from Public_User where bh = ?", {"1000"}}, &error, &ok));
    QVERIFY(!ok);
}

// A Transaction that leaves scope without commit rolls back. One that is committed keeps its
// insert.
void TstSchema::transactionRollsBackUnlessCommitted()
{
    TestProgram program;
    {
        Transaction tx(program.db);
        QVERIFY(tx.isActive());
        QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd) VALUES('甲')", {}}));
    }
    // The insert of 甲 was rolled back when tx was destroyed, so no manufacturer rows remain.
    QCOMPARE(program.db.value({"SELECT count(*) FROM jb_cd", {}}).toInt(), 0);
    {
        Transaction tx(program.db);
        QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd) VALUES('乙')", {}}));
        QVERIFY(tx.commit());
    }
    QCOMPARE(program.db.value({"SELECT count(*) FROM jb_cd", {}}).toInt(), 1);
    // a second document with a stored number is refused by the unique index
    QVERIFY(program.db.exec({"INSERT INTO yk_rk(单据号) VALUES('20261212-10001')", {}}));
    QString error;
    // The duplicate document number must fail and fill the error text.
    QVERIFY(!program.db.exec({"INSERT INTO yk_rk(单据号) VALUES('20261212-10001')", {}}, &error));
    QVERIFY(!error.isEmpty());
}

// The name holds a quote, a double quote, a semicolon, a statement and a comment marker. Passed as
// a bound value, it is stored and found back unchanged, and jb_cd still exists.
void TstSchema::valuesAreBoundNotPasted()
{
    TestProgram program;
    const QString name = "O'Brien\"; DROP TABLE jb_cd; --";
    QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd) VALUES(?)", {name}}));
    QCOMPARE(program.db.value({"SELECT cd FROM jb_cd WHERE cd=?", {name}}).toString(), name);
}

// containsPattern turns typed text into a contains-pattern whose % and _ match only themselves
// under escape '\'. With the four codes inserted, "B%" matches only AB%C and "_" matches only A_1.
void TstSchema::likePatternMatchesTypedWildcardsLiterally()
{
    TestProgram program;
    for (const char* code : {"AB%C", "ABXC", "A_1", "AZ1"})
        QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd, py) VALUES('x', ?)", {code}}));
    auto count = [&](const QString& typed) {
        return program.db.value({"SELECT count(*) FROM jb_cd WHERE py like ? escape '\\'", {containsPattern(typed)}}).toInt();
    };
    QCOMPARE(count("B%"), 1);
    QCOMPARE(count("_"), 1);
    // "ab" matches AB%C and ABXC but not A_1 or AZ1.
    QCOMPARE(count("ab"), 2); // letter case is ignored
    // Empty typed text matches every row, all four.
    QCOMPARE(count(""), 4);
}

// printf's %g uses six significant digits and drops trailing zeros. For example 12.3456789 prints
// as 12.3457, and 999999.5 rounds to 1000000, which %g writes as 1e+06.
void TstSchema::numberTextIsTheSameOnEitherEngine_data()
{
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("a price") << QVariant(0.8) << "0.8";
    QTest::newRow("a whole number drops its point") << QVariant(1.0) << "1";
    QTest::newRow("six significant digits") << QVariant(12.3456789) << "12.3457";
    QTest::newRow("rounding up to the next power of ten") << QVariant(999999.5) << "1e+06";
    QTest::newRow("large numbers with an exponent") << QVariant(1234567.0) << "1.23457e+06";
    QTest::newRow("small numbers with an exponent") << QVariant(0.00001234) << "1.234e-05";
    QTest::newRow("the smallest without one") << QVariant(0.0001) << "0.0001";
    QTest::newRow("negative") << QVariant(-0.5) << "-0.5";
    // This is a null QVariant of type double, so the column is stored as null. The expected "0" is
    // how printf's %g shows it.
    QTest::newRow("missing counts as nothing") << QVariant(QMetaType::fromType<double>()) << "0";
}

// One printf formats both a parameter-bound value and a literal 2.5. Both engines must give the
// same text with no error.
void TstSchema::numberTextIsTheSameOnEitherEngine()
{
    QFETCH(QVariant, number);
    QFETCH(QString, text);
    TestProgram program;
    QVERIFY(program.db.exec({"INSERT INTO yk_tj(名称, 调前零售价, 调后零售价) VALUES('x', ?, 2.5)", {number}}));
    QString error;
    QCOMPARE(program.db.value({"SELECT printf('%g → %g', 调前零售价, 调后零售价) FROM yk_tj", {}}, &error).toString(),
             text + " → 2.5");
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TstSchema::likeOnANumberComparesItsText_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::newRow("part of the digits") << 12.5 << "2.5" << true;
    QTest::newRow("a whole number is written with .0") << 12.0 << "12.0" << true;
    QTest::newRow("fifteen significant digits") << 0.1 + 0.2 << "0.3" << true;
    QTest::newRow("no match") << 12.5 << "13" << false;
    QTest::newRow("a letter never matches") << 12.5 << "a" << false;
    QTest::newRow("a name with digits never matches") << 123.0 << "药品123" << false;
    QTest::newRow("the sign of a negative number") << -3.25 << "-3.2" << true;
    QTest::newRow("a typed wildcard is a character") << 12.5 << "_" << false;
}

// Each number is stored in 结存 and searched with the contains-pattern of the typed text. ok must be
// set whether or not a row is found.
void TstSchema::likeOnANumberComparesItsText()
{
    QFETCH(double, number);
    QFETCH(QString, typed);
    QFETCH(bool, found);
    TestProgram program;
    QVERIFY(program.db.exec({"INSERT INTO yk_tj(名称, 结存, 调前零售价) VALUES('x', ?, 7)", {number}}));
    QString error;
    bool ok = false;
    QCOMPARE(program.db.hasRows({"SELECT 1 FROM yk_tj WHERE 结存 like ? escape '\\'", {containsPattern(typed)}},
                                &error, &ok),
             found);
    QVERIFY2(ok, qPrintable(error));
    // whole-number columns compare their digits too
    const QString id = program.db.value({"SELECT id FROM yk_tj", {}}).toString();
    QVERIFY(program.db.hasRows({"SELECT 1 FROM yk_tj WHERE id like ?", {id}}));
}

QTEST_MAIN(TstSchema)
#include "tst_Schema.moc"
