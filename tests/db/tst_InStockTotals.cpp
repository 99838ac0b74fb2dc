/*
 * Checks the kept totals behind the stock status on both store sides. kept reads the single totals
 * row through InStockTotals::opening, and summed recomputes the count and four figures over kcsub
 * rows whose 结存 is non-zero. sameFigures compares the two with an exact count and a small
 * tolerance for the rest. The first test changes batch rows one statement at a time and checks
 * after each. The second builds a file without the totals table or triggers, with user_version
 * reset to 0, and checks that reopening creates them.
 */
#include "db/InStockTotals.h"
#include "masterdata/FirstRunContent.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"

#include <QtTest>

using namespace Fixtures;

namespace {

// Copies every column in order. value(0) on an empty result yields an empty record, which gives an
// empty list.
QVariantList valuesOf(const QSqlRecord& r)
{
    QVariantList values;
    for (int i = 0; i < r.count(); ++i)
        values << r.value(i);
    return values;
}

// The totals line of the batches in stock: as kept, and as summed from the rows themselves.
QVariantList kept(Database& db, StoreSide side)
{
    return valuesOf(db.records(InStockTotals::opening(side)).value(0));
}

QVariantList summed(Database& db, StoreSide side)
{
    return valuesOf(db.records({QStringLiteral("select count(*), sum(结存), sum(结存*批发价), sum(结存*实进价),"
                                               " sum(结存*零售价) from %1 where 结存<>0")
                                    .arg(side.table("kcsub")),
                                {}})
                        .value(0));
}

// Equal to the cent (the kept figures are exact; the sums of real numbers carry their residue), and both empty
// when nothing is in stock.
bool sameFigures(const QVariantList& a, const QVariantList& b, QString* why)
{
    // The count must match exactly as an integer. The other columns must agree on being null, so
    // empty stock (null sums) never matches stored zeros, and must otherwise lie within 0.000001.
    if (a.size() != b.size() || a.value(0).toLongLong() != b.value(0).toLongLong()) {
        *why = QStringLiteral("count or shape differs");
        return false;
    }
    for (int i = 1; i < a.size(); ++i) {
        if (a[i].isNull() != b[i].isNull() || qAbs(a[i].toDouble() - b[i].toDouble()) > 0.000001) {
            *why = QStringLiteral("column %1: %2 against %3").arg(i).arg(a[i].toString(), b[i].toString());
            return false;
        }
    }
    return true;
}

} // namespace

// Lets StoreSide be a column type in the data-driven test table.
Q_DECLARE_METATYPE(StoreSide)

// The stock status's kept totals follow every change of the batch rows, on both engines, and are made for a file
// that lacks them.
class TstInStockTotals : public QObject
{
    Q_OBJECT
private slots:
    void keptTotalsFollowEveryChange_data();
    void keptTotalsFollowEveryChange();
    void olderFileGetsItsTotals();
};

void TstInStockTotals::keptTotalsFollowEveryChange_data()
{
    QTest::addColumn<StoreSide>("side");
    QTest::newRow("warehouse") << StoreSide::warehouse();
    QTest::newRow("pharmacy") << StoreSide::pharmacy();
}

void TstInStockTotals::keptTotalsFollowEveryChange()
{
    QFETCH(StoreSide, side);
    TestProgram program;
    Database& db = program.db;
    const QString t = side.table("kcsub");
    QString why;
    QVERIFY2(sameFigures(kept(db, side), summed(db, side), &why), qPrintable(why));
    // On an empty table sum() gives null, so the kept figures must be null and not 0.
    QVERIFY(kept(db, side).value(1).isNull()); // nothing in stock: no figures, as sum() gives none
    const QString name = stockNameOf(db, addDrug(db));
    // Three lots cover the awkward cases: four-decimal prices, a zero balance that the 结存<>0
    // filter leaves out of the count, and a null wholesale price.
    const qint64 a = addStock(db, side, name, {{"结存", 12.5}, {"批发价", 0.3333}, {"实进价", 0.3}, {"零售价", 0.4567}});
    const qint64 b = addStock(db, side, name, {{"批号", "B2"}, {"结存", 0}, {"批发价", 2}, {"实进价", 1.5}, {"零售价", 3}});
    addStock(db, side, name, {{"批号", "B3"}, {"结存", 7.0001}, {"批发价", QVariant()}, {"实进价", 1}, {"零售价", 9.9999}});
    const QList<Statement> changes{
        {QStringLiteral("update %1 set 结存 = round(结存 - 2.5, 4) where id = ?").arg(t), {a}},  // issued from
        {QStringLiteral("update %1 set 结存 = 40 where id = ?").arg(t), {b}},                    // used-up lot refilled
        {QStringLiteral("update %1 set 零售价 = 0.5 where id = ?").arg(t), {a}},                 // repriced
        {QStringLiteral("update %1 set 结存 = 0 where id = ?").arg(t), {a}},                     // used up
        {QStringLiteral("update %1 set 批号 = 'X' where id = ?").arg(t), {b}},                   // no figure changes
        {QStringLiteral("update %1 set 结存 = -3 where id = ?").arg(t), {a}},                    // below zero
        {QStringLiteral("delete from %1 where id = ?").arg(t), {b}},
        {QStringLiteral("update %1 set 结存 = null where id = ?").arg(t), {a}},
        {QStringLiteral("delete from %1").arg(t), {}},
    };
    // Checked once before any change, then after each statement. A negative balance still counts
    // because the filter is <>0, and the last statement empties the table.
    QVERIFY2(sameFigures(kept(db, side), summed(db, side), &why), qPrintable(why));
    for (const Statement& change : changes) {
        QVERIFY2(db.exec(change), qPrintable(change.sql));
        QVERIFY2(sameFigures(kept(db, side), summed(db, side), &why), qPrintable(change.sql + ": " + why));
    }
    // Once every row is deleted, the count is 0 and the figures are null again, as at the start.
    QCOMPARE(kept(db, side).value(0).toInt(), 0);
    QVERIFY(kept(db, side).value(1).isNull());
}

void TstInStockTotals::olderFileGetsItsTotals()
{
    if (TestServer::active())
        QSKIP("a server database is looked through at each start; the file's upgrade is what this concerns");
    QTemporaryDir dir;
    const QString path = dir.filePath("older.mdb");
    {
        Database db{firstRunContent()};
        QVERIFY(db.open(path, nullptr));
        const QString name = stockNameOf(db, addDrug(db));
        // i % 3 · 1.25 gives balances 0, 1.25 and 2.5 in turn, so 10 of the 30 lots are at zero
        // and 20 count.
        for (int i = 0; i < 30; ++i)
            addStock(db, StoreSide::pharmacy(), name, {{"批号", QString::number(i)}, {"结存", i % 3 * 1.25}, {"零售价", 2.5}});
        // a version before the kept totals
        for (const char* sql : {"drop table yf_kcsub_totals", "drop trigger yf_kcsub_totals_ai",
                                "drop trigger yf_kcsub_totals_ad", "drop trigger yf_kcsub_totals_au",
                                "pragma user_version = 0"})
            QVERIFY2(db.exec({sql, {}}), sql);
    }
    // Reopening finds user_version 0 and is expected to rebuild the totals from the rows already
    // there.
    Database db{firstRunContent()};
    QVERIFY(db.open(path, nullptr));
    QString why;
    QVERIFY2(sameFigures(kept(db, StoreSide::pharmacy()), summed(db, StoreSide::pharmacy()), &why), qPrintable(why));
    QCOMPARE(kept(db, StoreSide::pharmacy()).value(0).toInt(), 20);
    // and keeps them from then on
    QVERIFY(db.exec({"update yf_kcsub set 结存 = 0", {}}));
    QCOMPARE(kept(db, StoreSide::pharmacy()).value(0).toInt(), 0);
}

QTEST_GUILESS_MAIN(TstInStockTotals)
#include "tst_InStockTotals.moc"
