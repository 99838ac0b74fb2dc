/*
 * Checks that each document sums table, named by DocumentSums::table for a line table, always
 * matches what aggregating the lines gives. kept reads the stored rows and summed recomputes them
 * with group by over the lines. Both pass through rowsOf, so they compare as equally formatted
 * string lists. The first test edits lines in every way that can move a document's figures, and
 * the second drops the sums tables and triggers to check that DocumentSums::ensure rebuilds them
 * from existing lines.
 */
#include "db/DocumentSums.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"

#include <QtTest>

using namespace Fixtures;

namespace {

// Rows of document number, line count and four sums, as text to compare.
QStringList rowsOf(Database& db, const QString& sql)
{
    QStringList rows;
    for (const QSqlRecord& r : db.records({sql, {}})) {
        QString row = r.value(0).toString() + ' ' + r.value(1).toString();
        for (int i = 2; i < 6; ++i)
            row += ' ' + QString::number(r.value(i).toDouble(), 'f', 4);
        rows << row;
    }
    return rows;
}

// Each document's row of the sums table.
QStringList kept(Database& db, const QString& lines)
{
    return rowsOf(db, QStringLiteral("select * from %1 order by 单据号").arg(DocumentSums::table(lines)));
}

// The same figures summed from the lines.
QStringList summed(Database& db, const QString& lines)
{
    // Lines with a null 单据号 are left out, matching the expectation that such lines belong to no
    // document.
    return rowsOf(db, QStringLiteral("select 单据号, count(*), sum(数量), sum(批发价*数量), sum(实进价*数量), sum(零售价*数量)"
                                     " from %1 where 单据号 is not null group by 单据号 order by 单据号")
                          .arg(lines));
}

void addLine(Database& db, const QString& lines, const QVariant& number, const QVariant& quantity, const QVariant& retail)
{
    // Wholesale and purchase prices are fixed at 0.5 and 0.45, so a document's money sums are 0.5,
    // 0.45 and its retail price, each times its quantity.
    insertRow(db, lines, {{"单据号", number}, {"名称", "X"}, {"数量", quantity}, {"批发价", 0.5}, {"实进价", 0.45},
                          {"零售价", retail}});
}

} // namespace

class TstDocumentSums : public QObject
{
    Q_OBJECT
private slots:
    void sumsFollowEveryChangeOfTheLines_data();
    void sumsFollowEveryChangeOfTheLines();
    void anOlderFileGetsItsSumsFromItsLines();
};

void TstDocumentSums::sumsFollowEveryChangeOfTheLines_data()
{
    QTest::addColumn<QString>("lines");
    for (const QString& lines : DocumentSums::lineTables())
        QTest::newRow(qPrintable(lines)) << lines;
}

void TstDocumentSums::sumsFollowEveryChangeOfTheLines()
{
    QFETCH(QString, lines);
    TestProgram p;
    Database& db = p.db;
    addLine(db, lines, "A", 10, 0.8);
    addLine(db, lines, "A", QVariant(), 0.8);    // a missing quantity counts 0
    addLine(db, lines, "B", 3, QVariant());      // so does a missing price
    addLine(db, lines, QVariant(), 7, 1);        // a line without a number belongs to no document
    // A: quantities 10 and null give count 2 and quantity 10, then 10·0.5 = 5, 10·0.45 = 4.5 and
    // 10·0.8 = 8. B: 3·0.5 = 1.5 and 3·0.45 = 1.35, and its null retail gives 0.
    QCOMPARE(kept(db, lines), (QStringList{"A 2 10.0000 5.0000 4.5000 8.0000", "B 1 3.0000 1.5000 1.3500 0.0000"}));
    QCOMPARE(kept(db, lines), summed(db, lines));

    QVERIFY(db.exec({QStringLiteral("update %1 set 数量 = 4 where 单据号 = 'A' and 数量 is null").arg(lines), {}}));
    QCOMPARE(kept(db, lines), summed(db, lines));
    // Renaming B to C moves a whole document, and numbering the unnumbered line moves it into A.
    // Both are updates of the key column rather than of a figure.
    QVERIFY(db.exec({QStringLiteral("update %1 set 单据号 = 'C' where 单据号 = 'B'").arg(lines), {}}));
    QVERIFY(db.exec({QStringLiteral("update %1 set 单据号 = 'A' where 单据号 is null").arg(lines), {}}));
    QCOMPARE(kept(db, lines), summed(db, lines));
    QCOMPARE(kept(db, lines).size(), 2); // B has no lines left, so no row
    QVERIFY(db.exec({QStringLiteral("update %1 set 名称 = 'Y'").arg(lines), {}})); // no figure changes
    QCOMPARE(kept(db, lines), summed(db, lines));
    QVERIFY(db.exec({QStringLiteral("delete from %1 where 单据号 = 'A' and 数量 = 10").arg(lines), {}}));
    QCOMPARE(kept(db, lines), summed(db, lines));
    QVERIFY(db.exec({QStringLiteral("delete from %1").arg(lines), {}}));
    QCOMPARE(kept(db, lines), QStringList());
}

void TstDocumentSums::anOlderFileGetsItsSumsFromItsLines()
{
    SKIP_ON_SERVER("an older database file");
    TestProgram p;
    Database& db = p.db;
    // a file made before the sums existed: no table, no triggers
    for (const QString& lines : DocumentSums::lineTables()) {
        const QString sums = DocumentSums::table(lines);
        // Every trigger on the sums table is dropped before the table itself, leaving the lines as
        // a file without sums would have them.
        for (const QString& trigger : {"_ai", "_ad", "_au_old", "_au_new"})
            QVERIFY(db.exec({QStringLiteral("drop trigger %1%2").arg(sums, trigger), {}}));
        QVERIFY(db.exec({QStringLiteral("drop table %1").arg(sums), {}}));
        addLine(db, lines, "A", 2, 1.5);
        addLine(db, lines, "A", 3, 1.5);
        addLine(db, lines, "Z", 1, 1);
    }
    QString error;
    QVERIFY2(DocumentSums::ensure(db, &error), qPrintable(error));
    for (const QString& lines : DocumentSums::lineTables()) {
        // A: 2 + 3 = 5, then 5·0.5 = 2.5, 5·0.45 = 2.25 and 5·1.5 = 7.5. Z: one line of 1 at
        // retail 1.
        QCOMPARE(kept(db, lines), (QStringList{"A 2 5.0000 2.5000 2.2500 7.5000", "Z 1 1.0000 0.5000 0.4500 1.0000"}));
        addLine(db, lines, "Z", 1, 1); // and the triggers keep it so
        QCOMPARE(kept(db, lines), summed(db, lines));
    }
    // The second ensure must succeed and leave the sums equal to the lines, including the Z line
    // added after the first run.
    QVERIFY2(DocumentSums::ensure(db, &error), qPrintable(error)); // a second run changes nothing
    QCOMPARE(kept(db, "yk_rkyp"), summed(db, "yk_rkyp"));
}

QTEST_MAIN(TstDocumentSums)
#include "tst_DocumentSums.moc"
