#include "db/Database.h"
#include "masterdata/FirstRunContent.h"
#include "support/Grids.h"
#include "support/TestProgram.h"
#include "ui/RecordGrid.h"

#include <QColor>
#include <QtTest>

// The grid every list window uses: a first screen read at once, the rest as the view or a print asks for it.
class TstRecordGrid : public QObject
{
    Q_OBJECT
private slots:
    void readsAScreenFirstAndTheRestOnDemand_data();
    void readsAScreenFirstAndTheRestOnDemand();
    void aListLeftOpenReadsTheRestAndLetsOtherCopiesSave();
    void aLongListIsReadAheadOnlySoFar();
    void aServerListReadWholeInANewOrderKeepsTheCurrentRow();
    void showsTheChosenFieldsWithTitlesValuesAndColours();
};

namespace {

// Manufacturers 厂商1 … 厂商`count`, in one statement.
void addManufacturers(Database& db, int count)
{
    QVERIFY(db.exec({"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                     " INSERT INTO jb_cd(cd, py) SELECT '厂商' || i, 'CS' || i FROM n WHERE i > 0",
                     {count}}));
}

} // namespace

void TstRecordGrid::readsAScreenFirstAndTheRestOnDemand_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("none") << 0;
    QTest::newRow("less than a screen") << 7;
    QTest::newRow("many screens") << 1000;
}

void TstRecordGrid::readsAScreenFirstAndTheRestOnDemand()
{
    QFETCH(int, rows);
    TestProgram program;
    addManufacturers(program.db, rows);
    RecordGrid grid;
    QString error;
    QVERIFY2(grid.load(program.db, {"SELECT cd, py FROM jb_cd WHERE id > ? ORDER BY id DESC", {0}}, &error),
             qPrintable(error));
    QCOMPARE(grid.rowCount(), qMin(rows, RecordModel::FirstRows));
    QCOMPARE(grid.currentRowIndex(), rows > 0 ? 0 : -1);
    // other statements run meanwhile do not cut the list short
    QCOMPARE(program.db.value({"SELECT COUNT(*) FROM jb_cd WHERE cd LIKE ?", {"厂商%"}}).toInt(), rows);
    QCOMPARE(grid.queryModel()->canFetchMore(), rows > RecordModel::FirstRows);
    if (rows > RecordModel::FirstRows) {
        // stepping past the rows read so far reads more: on the file a step, on a server the whole list
        const bool server = program.db.dialect().isServer();
        grid.selectRow(grid.rowCount() - 1);
        grid.moveNext();
        QCOMPARE(grid.currentRowIndex(), RecordModel::FirstRows);
        QCOMPARE(grid.rowCount(), server ? rows : RecordModel::FirstRows + RecordModel::MoreRows);
        QCOMPARE(grid.queryModel()->canFetchMore(), !server);
    }
    // a print or an export reads them all, in the statement's order
    QStringList expected;
    for (int i = rows; i >= 1; --i)
        expected << QStringLiteral("厂商%1").arg(i);
    QCOMPARE(Grids::values(&grid, "cd"), expected);
    QVERIFY(!grid.queryModel()->canFetchMore());
    grid.moveLast();
    QCOMPARE(grid.currentRowIndex(), rows - 1);
    // once the last row is in, the statement no longer holds the table
    QVERIFY2(program.db.exec({"DROP TABLE jb_cd", {}}, &error), qPrintable(error));
}

void TstRecordGrid::aListLeftOpenReadsTheRestAndLetsOtherCopiesSave()
{
    TestProgram program;
    if (program.db.dialect().isServer())
        QSKIP("a server's readers do not hold the database");
    addManufacturers(program.db, 1000);
    RecordGrid grid;
    QVERIFY(grid.load(program.db, {"SELECT cd FROM jb_cd ORDER BY id", {}}, nullptr));
    QVERIFY(grid.queryModel()->canFetchMore());

    // another copy of the program, told not to wait for the file
    Database other{firstRunContent()};
    QString error;
    QVERIFY2(program.openAgain(other, &error), qPrintable(error));
    QVERIFY(other.exec({"PRAGMA busy_timeout = 0", {}}));
    const auto save = [&other] {
        return other.exec({"BEGIN IMMEDIATE", {}}) && other.exec({"INSERT INTO jb_cd(cd) VALUES('另一台')", {}})
               && other.exec({"COMMIT", {}});
    };
    // while the statement is unfinished, the file is held
    QVERIFY(!save());
    QVERIFY(other.exec({"ROLLBACK", {}}));

    // left alone, the grid reads the rest and lets the file go
    QTRY_VERIFY(!grid.queryModel()->canFetchMore());
    QCOMPARE(grid.rowCount(), 1000);
    QCOMPARE(grid.recordAt(999).value("cd").toString(), "厂商1000");
    QVERIFY(save());

    // a restore has every grid let its statement go at once; the list reads on from where it was
    QVERIFY(grid.load(program.db, {"SELECT cd FROM jb_cd ORDER BY id", {}}, nullptr));
    QVERIFY(grid.queryModel()->canFetchMore());
    RecordModel::releaseAll();
    QVERIFY(save());
    QStringList expected;
    for (int i = 1; i <= 1000; ++i)
        expected << QStringLiteral("厂商%1").arg(i);
    expected << "另一台" << "另一台";
    QCOMPARE(Grids::values(&grid, "cd"), expected);
}

void TstRecordGrid::aLongListIsReadAheadOnlySoFar()
{
    TestProgram program;
    if (program.db.dialect().isServer())
        QSKIP("a server reads a list past its first screen whole");
    const int rows = RecordModel::ReadAhead + 500;
    addManufacturers(program.db, rows);
    RecordGrid grid;
    const Statement list{"SELECT cd FROM jb_cd WHERE cd LIKE ? ORDER BY id DESC", {"厂商%"}};
    QVERIFY(grid.load(program.db, list, nullptr));
    Database other{firstRunContent()};
    QString error;
    QVERIFY2(program.openAgain(other, &error), qPrintable(error));
    QVERIFY(other.exec({"PRAGMA busy_timeout = 0", {}}));

    // left alone, the grid reads ahead so far and lets the file go with rows still to come
    QTRY_VERIFY(grid.rowCount() >= RecordModel::ReadAhead);
    const int ahead = grid.rowCount();
    QVERIFY(ahead < RecordModel::ReadAhead + RecordModel::MoreRows);
    QVERIFY(other.exec({"DELETE FROM jb_cd WHERE cd = ?", {"厂商1"}}));
    QVERIFY(grid.queryModel()->canFetchMore());
    QTest::qWait(50);
    QCOMPARE(grid.rowCount(), ahead);

    // stepping past the last row read runs the statement again from there, and lets it go again
    grid.moveLast();
    QCOMPARE(grid.rowCount(), rows - 1);
    QCOMPARE(grid.recordAt(ahead - 1).value("cd").toString(), QStringLiteral("厂商%1").arg(rows - ahead + 1));
    QCOMPARE(grid.recordAt(ahead).value("cd").toString(), QStringLiteral("厂商%1").arg(rows - ahead));
    QCOMPARE(grid.recordAt(rows - 2).value("cd").toString(), "厂商2");
    QVERIFY(!grid.queryModel()->canFetchMore());
    QVERIFY(other.exec({"DELETE FROM jb_cd WHERE cd = ?", {"厂商2"}}));

    // a step past the read-ahead in a fresh load reads one more step, not the rest
    QVERIFY(grid.load(program.db, list, nullptr));
    QTRY_COMPARE(grid.rowCount(), ahead);
    grid.selectRow(grid.rowCount() - 1);
    grid.moveNext();
    QCOMPARE(grid.rowCount(), ahead + RecordModel::MoreRows);
    QVERIFY(other.exec({"DELETE FROM jb_cd WHERE cd = ?", {"厂商3"}}));
}

void TstRecordGrid::aServerListReadWholeInANewOrderKeepsTheCurrentRow()
{
    TestProgram program;
    if (!program.db.dialect().isServer())
        QSKIP("the file reads on from the row reached");
    addManufacturers(program.db, 120);
    RecordGrid grid;
    QString error;
    QVERIFY2(grid.load(program.db, {"SELECT cd, py FROM jb_cd WHERE py LIKE ? ORDER BY py, id", {"CS%"}}, &error),
             qPrintable(error));
    QCOMPARE(grid.rowCount(), RecordModel::FirstRows);
    grid.selectRow(10);
    const QString current = grid.currentValue("cd").toString();
    // another workstation adds a manufacturer that sorts first before this one scrolls on
    QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd, py) VALUES(?, ?)", {"新厂商", "CS"}}));
    grid.queryModel()->fetchMore();
    // every row once, in the new order, and the current row is the same manufacturer where it now stands
    QCOMPARE(grid.rowCount(), 121);
    QCOMPARE(grid.recordAt(0).value("cd").toString(), QStringLiteral("新厂商"));
    const QStringList names = Grids::values(&grid, "cd");
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), 121);
    QCOMPARE(grid.currentRowIndex(), 11);
    QCOMPARE(grid.currentValue("cd").toString(), current);
}

void TstRecordGrid::showsTheChosenFieldsWithTitlesValuesAndColours()
{
    TestProgram program;
    QVERIFY(program.db.exec({"INSERT INTO jb_cd(cd, py) VALUES('甲厂', NULL), ('乙厂', 'YC')", {}}));
    RecordGrid grid;
    grid.setColumns({{"py", "拼音码", 60}, {"cd", "产地", 120}});
    grid.setRowForeground([](const QSqlRecord& row) {
        return row.value("py").isNull() ? QVariant(QColor(Qt::red)) : QVariant();
    });
    QVERIFY(grid.load(program.db, {"SELECT id, cd, py FROM jb_cd ORDER BY id", {}}, nullptr));
    const QAbstractItemModel* model = grid.model();
    QCOMPARE(model->columnCount(), 3);
    QVERIFY(grid.isColumnHidden(0));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), "产地");
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), "拼音码");
    QCOMPARE(grid.columnWidth(1), 120);
    QCOMPARE(model->index(1, 1).data().toString(), "乙厂");
    // a null stays null, and colours its row
    QVERIFY(model->index(0, 2).data().isNull());
    QCOMPARE(model->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!model->index(1, 1).data(Qt::ForegroundRole).isValid());
    QCOMPARE(grid.recordAt(1).value("py").toString(), "YC");
    QCOMPARE(grid.queryModel()->record().fieldName(2), "py");
    // a statement with other fields keeps no title of the last one
    QVERIFY(grid.load(program.db, {"SELECT py AS 编码 FROM jb_cd", {}}, nullptr));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), "编码");
    grid.clear();
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->columnCount(), 0);
}

QTEST_MAIN(TstRecordGrid)
#include "tst_RecordGrid.moc"
