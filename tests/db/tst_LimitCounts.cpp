#include "db/LimitCounts.h"
#include "masterdata/FirstRunContent.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"

#include <QtTest>

using namespace Fixtures;

Q_DECLARE_METATYPE(StoreSide)

namespace {

QStringList rowsOf(Database& db, const QString& sql)
{
    QStringList rows;
    for (const QSqlRecord& r : db.records({sql, {}})) {
        QStringList values;
        for (int i = 0; i < r.count(); ++i)
            values << r.value(i).toString();
        rows << values.join(' ');
    }
    return rows;
}

// The counts as the triggers keep them, of the drugs with any.
QStringList kept(Database& db, StoreSide side)
{
    return rowsOf(db, QStringLiteral("select 药品ID, 超上限数, 低于下限数, 低于下限有存数 from %1"
                                     " where 超上限数 <> 0 or 低于下限数 <> 0 or 低于下限有存数 <> 0 order by 药品ID")
                          .arg(LimitCounts::table(side)));
}

// The same counts worked out from the batches and the catalogue.
QStringList computed(Database& db, StoreSide side)
{
    const QString above = QStringLiteral("sum(case when a.结存 > b.库存上限 then 1 else 0 end)");
    const QString below = QStringLiteral("sum(case when a.结存 < b.库存下限 then 1 else 0 end)");
    const QString belowInStock = QStringLiteral("sum(case when a.结存 < b.库存下限 and a.结存 <> 0 then 1 else 0 end)");
    return rowsOf(db, QStringLiteral("select b.id, %2, %3, %4 from jb_yp b"
                                     " join %1 a on a.名称 = b.名称 || '\\' || b.规格 || '\\' || b.产地"
                                     " group by b.id having %2 > 0 or %3 > 0 order by b.id")
                          .arg(side.table("kcsub"), above, below, belowInStock));
}

} // namespace

class TstLimitCounts : public QObject
{
    Q_OBJECT
private slots:
    void countsFollowEveryChangeOfBatchesAndCatalogue_data();
    void countsFollowEveryChangeOfBatchesAndCatalogue();
    void tablesOfAnEarlierVersionAreMadeAnew();
};

void TstLimitCounts::countsFollowEveryChangeOfBatchesAndCatalogue_data()
{
    QTest::addColumn<StoreSide>("side");
    QTest::newRow("warehouse") << StoreSide::warehouse();
    QTest::newRow("pharmacy") << StoreSide::pharmacy();
}

void TstLimitCounts::countsFollowEveryChangeOfBatchesAndCatalogue()
{
    QFETCH(StoreSide, side);
    TestProgram p;
    Database& db = p.db;
    const QString batches = side.table("kcsub");
    const qint64 a = addDrug(db, {{"名称", "甲药"}, {"库存上限", 100}, {"库存下限", 10}});
    const qint64 b = addDrug(db, {{"名称", "乙药"}, {"库存上限", 50}, {"库存下限", 5}});
    const QString nameA = stockNameOf(db, a);
    const QString nameB = stockNameOf(db, b);
    const qint64 within = addStock(db, side, nameA, {{"结存", 50}});
    QCOMPARE(kept(db, side), QStringList());

    // each step changes what some drug counts; after each the kept counts are those worked out anew
    const QList<Statement> steps{
        {QStringLiteral("update %1 set 结存 = 120 where id = ?").arg(batches), {within}}, // above
        {QStringLiteral("update %1 set 结存 = 150 where id = ?").arg(batches), {within}}, // and still above
        {QStringLiteral("update %1 set 结存 = 结存 where id = ?").arg(batches), {within}}, // the stock as it was
        {QStringLiteral("insert into %1(名称, 结存) values(?, 5)").arg(batches), {nameA}}, // and below
        {QStringLiteral("update %1 set 结存 = 3 where 结存 = 5").arg(batches), {}}, // still below, still in stock
        {QStringLiteral("update %1 set 结存 = 5 where 结存 = 3").arg(batches), {}},
        // a used-up batch is short without holding stock; a negative stock holds some
        {QStringLiteral("insert into %1(名称, 结存) values(?, 0)").arg(batches), {nameA}},
        {QStringLiteral("update %1 set 结存 = -2 where 结存 = 0").arg(batches), {}},
        {QStringLiteral("update jb_yp set 库存下限 = 20 where id = ?"), {a}},
        {QStringLiteral("update %1 set 结存 = 0 where 结存 = -2").arg(batches), {}},
        {QStringLiteral("update jb_yp set 库存下限 = 10 where id = ?"), {a}},
        {QStringLiteral("update %1 set 结存 = 100 where id = ?").arg(batches), {within}}, // the limit itself is not above
        {QStringLiteral("update %1 set 名称 = ? where 结存 = 5").arg(batches), {nameB}}, // moves to 乙药, within its limits
        {QStringLiteral("update %1 set 名称 = ? where id = ?").arg(batches), {nameB, within}}, // 100 is above 乙药's 50
        {QStringLiteral("update jb_yp set 库存上限 = 200 where id = ?"), {b}},
        {QStringLiteral("update jb_yp set 库存下限 = 6 where id = ?"), {b}},
        {QStringLiteral("update jb_yp set 库存下限 = null where id = ?"), {b}}, // a missing limit counts nothing
        // a second catalogue row with the same stock name shares its batches
        {QStringLiteral("insert into jb_yp(名称, 规格, 产地, 库存上限, 库存下限) select 名称, 规格, 产地, 80, 0"
                        " from jb_yp where id = ?"),
         {b}},
        {QStringLiteral("update %1 set 结存 = 结存 - 96 where 名称 = ?").arg(batches), {nameB}}, // both drugs' batches
        {QStringLiteral("update jb_yp set 规格 = '10ml' where id = ?"), {b}}, // renamed: its batches are no longer its own
        {QStringLiteral("update jb_yp set 规格 = (select 规格 from jb_yp where id = ?) where id = ?"), {a, b}},
        {QStringLiteral("insert into %1(名称, 结存) values(?, null)").arg(batches), {nameA}},
        {QStringLiteral("update %1 set 结存 = 2 where 结存 is null").arg(batches), {}},
        {QStringLiteral("update %1 set 结存 = null where 结存 = 2").arg(batches), {}},
        // another name and another stock at once
        {QStringLiteral("update %1 set 名称 = ?, 结存 = 300 where 结存 is null").arg(batches), {nameB}},
        {QStringLiteral("delete from %1 where id = ?").arg(batches), {within}},
        {QStringLiteral("delete from jb_yp where id = ?"), {a}},
        {QStringLiteral("delete from %1").arg(batches), {}},
    };
    bool anyCount = false;
    for (int i = 0; i < steps.size(); ++i) {
        QVERIFY2(db.exec(steps[i]), qPrintable(steps[i].sql));
        QVERIFY2(kept(db, side) == computed(db, side),
                 qPrintable(QStringLiteral("step %1: %2 ≠ %3")
                                .arg(i)
                                .arg(kept(db, side).join('|'), computed(db, side).join('|'))));
        anyCount = anyCount || !kept(db, side).isEmpty();
    }
    QVERIFY(anyCount);
    QCOMPARE(kept(db, side), QStringList());
    // the other store's batches count nothing here
    const StoreSide other = side.isWarehouse() ? StoreSide::pharmacy() : StoreSide::warehouse();
    addStock(db, other, nameB, {{"结存", 1000}});
    QCOMPARE(kept(db, side), QStringList());
    QCOMPARE(kept(db, other), computed(db, other));
    QCOMPARE(kept(db, other).size(), 2);
}

// A database whose tables an earlier version made, without the count of short batches in stock, gets them anew and
// counted at its next opening, with this version's triggers in place of the earlier ones.
void TstLimitCounts::tablesOfAnEarlierVersionAreMadeAnew()
{
    TestProgram p;
    Database& db = p.db;
    const QString name = stockNameOf(db, addDrug(db, {{"库存上限", 100}, {"库存下限", 10}}));
    const QList<StoreSide> sides{StoreSide::warehouse(), StoreSide::pharmacy()};
    for (const StoreSide side : sides) {
        for (const int stock : {5, 0, 120})
            addStock(db, side, name, {{"结存", stock}});
        const QString t = LimitCounts::table(side);
        if (db.dialect().isServer()) {
            QVERIFY(db.exec({QStringLiteral("alter table %1 drop column 低于下限有存数").arg(t), {}}));
            QVERIFY(db.exec({"update ykyf_structure set version = version - 1", {}}));
        } else {
            QVERIFY(db.exec({QStringLiteral("drop table %1").arg(t), {}}));
            QVERIFY(db.exec({QStringLiteral("create table %1(药品ID INTEGER PRIMARY KEY, 超上限数 INTEGER NOT NULL,"
                                            " 低于下限数 INTEGER NOT NULL)")
                                 .arg(t),
                             {}}));
            QVERIFY(db.exec({"PRAGMA user_version = 1", {}}));
        }
    }
    Database again{firstRunContent()};
    QString error;
    QVERIFY2(p.openAgain(again, &error), qPrintable(error));
    for (const StoreSide side : sides) {
        QCOMPARE(kept(again, side), computed(again, side));
        QCOMPARE(kept(again, side).size(), 1);
        QVERIFY(again.exec({QStringLiteral("update %1 set 结存 = 3 where 结存 = 0").arg(side.table("kcsub")), {}}));
        QCOMPARE(kept(again, side), computed(again, side));
    }
}

QTEST_MAIN(TstLimitCounts)
#include "tst_LimitCounts.moc"
