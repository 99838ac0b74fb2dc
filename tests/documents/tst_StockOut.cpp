/*
 * Exercises StockOutDocument, the logic behind issuing stock out of a warehouse or pharmacy, with
 * no window involved. The tests cover the batch search statement, expiry dates, the checks that
 * turn a typed entry into a document line, the advice that names further batches when one runs
 * short, and saving. Saving writes header and line rows, lowers the issuing stock rows and, for a
 * warehouse issue to a pharmacy, raises or creates that pharmacy's rows. Each test starts from a
 * fresh TestProgram database and seeds stock with the addStock fixtures. Lines always go through
 * checkEntry and then add before save, which is the order addLine keeps.
 */
#include "documents/DocumentNumber.h"
#include "masterdata/FirstRunContent.h"
#include "documents/NumberText.h"
#include "documents/StockOut.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"

#include <QSqlRecord>
#include <QtTest>

using namespace Fixtures;

namespace {

// A fixed clock for saves and expiry checks, so document numbers ("20250310-…") and stored times
// come out the same on every run.
const QDateTime Now(QDate(2025, 3, 10), QTime(9, 30, 15));

// Reads the whole kcsub row of `id` on the given side and turns it into a PickedBatch, as picking
// a search result does; `.first()` needs the id to exist.
PickedBatch pickedRow(Database& db, StoreSide side, qint64 id)
{
    return PickedBatch::fromRow(
        db.records({QStringLiteral("select * from %1 where id = ?").arg(side.table("kcsub")), {id}}).first());
}

// Reads the stored balance of one stock row, so a test can check what a save took from it.
double stockOf(Database& db, StoreSide side, qint64 id)
{
    return db.value({QStringLiteral("select 结存 from %1 where id = ?").arg(side.table("kcsub")), {id}}).toDouble();
}

// Leaves the tick boxes at StockOutEntry's defaults; the tests that need them off clear them
// explicitly (wholeEntry, "nothing ticked"). The factor of 12 is the one the whole-package traces
// use.
StockOutEntry looseEntry(const QString& quantity)
{
    StockOutEntry e;
    e.searchText = "阿莫西林胶囊\\0.25g*24\\华北制药";
    e.looseQuantity = quantity;
    e.wholeQuantity = "0.00";
    e.factor = "12";
    return e;
}

// Starts from a loose entry with a zero loose quantity and swaps the ticks, so only
// `wholeQuantity` counts. For example, wholeEntry("3") with factor 12 asks for 36 loose units.
StockOutEntry wholeEntry(const QString& quantity, const QString& factor = "12")
{
    StockOutEntry e = looseEntry("0.00");
    e.loose = false;
    e.whole = true;
    e.wholeQuantity = quantity;
    e.factor = factor;
    return e;
}

// Adds a line taken from batch row `id` to `doc`, failing the test when the checks refuse it.
void addLine(Database& db, StockOutDocument& doc, qint64 id, const QString& quantity)
{
    // The batch is read on the document's own side, so the line refers to the table the document
    // later lowers. QVERIFY2 leaves only this helper on failure: the test is marked failed and
    // doc.add is skipped.
    const EntryResult r = doc.checkEntry(looseEntry(quantity), pickedRow(db, doc.side(), id));
    QVERIFY2(r.added, qPrintable(r.message));
    doc.add(r.line);
}

} // namespace

// Registers the types so the data tables can carry them in columns and QFETCH can read them back.
Q_DECLARE_METATYPE(StockOutEntry)
Q_DECLARE_METATYPE(EntryField)
Q_DECLARE_METATYPE(StoreSide)

class TstStockOut : public QObject
{
    Q_OBJECT
private slots:
    void batchSearch_data();
    void batchSearch();
    void searchListsEachDrugsBatchesByExpiry();
    void shortSearchesFindWhatTheWalkFinds_data();
    void shortSearchesFindWhatTheWalkFinds();
    void expiryBeforeToday_data();
    void expiryBeforeToday();
    void shortStockNamesTheNextBatch_data();
    void shortStockNamesTheNextBatch();
    void packagingComesFromTheCatalogue();
    void entryChecks_data();
    void entryChecks();
    void wholePackagesTakeTheFactorAndTheLoosePrices();
    void warehouseIssueToPharmacyMovesTheStock();
    void transferWithOtherPricesGetsItsOwnPharmacyRow();
    void longTransferMovesEveryLine();
    void lossAndPharmacyIssuesMoveNothing_data();
    void lossAndPharmacyIssuesMoveNothing();
    void stockTakenByAnotherConnectionStopsTheSave();
    void rowOfAnotherStoreIsNotLowered();
};

// Five rows are seeded: B1 and B2 in the store with stock, EMPTY with a balance of 0, OTHER in a
// second warehouse, and PHARMACY on the other side. Only B1 and B2 may ever match. A 13-character
// text is matched against the barcode alone, so B1's barcode finds B1 and a 13-character code
// finds nothing. "%" is taken literally, and blank text yields no rows.
void TstStockOut::batchSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("batches");
    QTest::newRow("code of the store's rows with stock") << "amx" << QStringList{"B1", "B2"};
    QTest::newRow("part of the stock name") << "0.25g" << QStringList{"B1", "B2"};
    QTest::newRow("Chinese text searches nothing") << "阿莫" << QStringList{};
    QTest::newRow("category") << "KSS" << QStringList{"B2"};
    QTest::newRow("13 characters: barcode only") << "6900000000001" << QStringList{"B1"};
    QTest::newRow("a 13-character code is no code") << "AMXLJN-------" << QStringList{};
    QTest::newRow("blanks") << "   " << QStringList{};
    QTest::newRow("% matches itself") << "%" << QStringList{};
}

void TstStockOut::batchSearch()
{
    QFETCH(QString, text);
    QFETCH(QStringList, batches);
    TestProgram program;
    Database& db = program.db;
    const QString name = "阿莫西林胶囊\\0.25g*24\\华北制药";
    addStock(db, StoreSide::warehouse(), name, {{"批号", "B1"}});
    addStock(db, StoreSide::warehouse(), name, {{"批号", "B2"}, {"药品类别", "KSS"}, {"条形码", "6900000000002"}});
    addStock(db, StoreSide::warehouse(), name, {{"批号", "EMPTY"}, {"结存", 0}});
    addStock(db, StoreSide::warehouse(), name, {{"批号", "OTHER"}, {"药库", "第二药库"}});
    addStock(db, StoreSide::pharmacy(), name, {{"批号", "PHARMACY"}});
    StockOutDocument doc(StoreSide::warehouse());
    // The store is passed with surrounding blanks, so the search must trim it. An empty Statement
    // means no query is run at all, and the test counts that as nothing found.
    const Statement search = doc.batchSearch(" 中心药库 ", text);
    QStringList found;
    if (!search.isEmpty()) {
        QString error;
        bool ok = false;
        const QList<QSqlRecord> rows = db.records(search, &error, &ok);
        QVERIFY2(ok, qPrintable(error));
        for (const QSqlRecord& r : rows)
            found << r.value("批号").toString();
    }
    // Sorted because this test checks only which rows match; the order is checked by the next
    // test.
    found.sort();
    QCOMPARE(found, batches);
}

// Rows are inserted out of order, so only the search's ordering can produce the expected list. The
// other drug's name sorts after the capsule's, which puts its batch last. An expired batch is
// still listed, and it is listed first.
void TstStockOut::searchListsEachDrugsBatchesByExpiry()
{
    TestProgram program;
    Database& db = program.db;
    const QString name = "阿莫西林胶囊\\0.25g*24\\华北制药";
    addStock(db, StoreSide::warehouse(), name, {{"批号", "LATE"}, {"有效期", "2098-06-01"}});
    addStock(db, StoreSide::warehouse(), name, {{"批号", "NONE"}, {"有效期", ""}});
    addStock(db, StoreSide::warehouse(), name, {{"批号", "SAME1"}, {"有效期", "2097-01-01"}});
    addStock(db, StoreSide::warehouse(), "阿莫西林颗粒", {{"批号", "OTHER"}, {"有效期", "2020-01-01"}});
    addStock(db, StoreSide::warehouse(), name, {{"批号", "EXPIRED"}, {"有效期", "2024-05-01"}});
    addStock(db, StoreSide::warehouse(), name, {{"批号", "SAME2"}, {"有效期", "2097-01-01"}});
    addStock(db, StoreSide::warehouse(), name, {{"批号", "NULL"}, {"有效期", QVariant()}});
    for (const QString& text : {QString("amx"), QString("6900000000001")}) {
        // The same ordering must hold for a code search and for a barcode search.
        const QList<QSqlRecord> rows = db.records(StockOutDocument(StoreSide::warehouse()).batchSearch("中心药库", text));
        QStringList found;
        for (const QSqlRecord& r : rows)
            found << r.value("批号").toString();
        // each drug's batches together, the earliest expiry first, equal ones by id, those without one last
        QCOMPARE(found.mid(0, 4), (QStringList{"EXPIRED", "SAME1", "SAME2", "LATE"}));
        // Positions 4 and 5 hold the two batches with no expiry, an empty string and a NULL. Their
        // order between themselves is not fixed, hence the set comparison.
        QCOMPARE(QSet<QString>(found.begin() + 4, found.begin() + 6), (QSet<QString>{"NONE", "NULL"}));
        QCOMPARE(found.mid(6), QStringList{"OTHER"});
    }
}

// One run per side, each with a store of that side.
void TstStockOut::shortSearchesFindWhatTheWalkFinds_data()
{
    QTest::addColumn<StoreSide>("side");
    QTest::addColumn<QString>("store");
    QTest::newRow("warehouse") << StoreSide::warehouse() << "中心药库";
    QTest::newRow("pharmacy") << StoreSide::pharmacy() << "门诊药房";
}

// A search of one or two letters reads the batches through the stock names holding them; it lists exactly the
// rows, in exactly the order, of a walk over every batch of the store, through any kind of write.
void TstStockOut::shortSearchesFindWhatTheWalkFinds()
{
    QFETCH(StoreSide, side);
    QFETCH(QString, store);
    TestProgram program;
    Database& db = program.db;
    const QString table = side.table("kcsub");
    const QString amx = "阿莫西林胶囊\\0.25g*24\\华北制药";
    const QString tb = "头孢克肟片\\0.1g*6\\广州白云山";
    const auto add = [&](const QString& name, const QVariantMap& fields) {
        QVariantMap f = fields;
        // Fills in the store column with the test's store unless the fields already name one; the
        // row set to 另一处 must never be found.
        f.insert(side.storeColumn(), f.value(side.storeColumn(), store));
        return addStock(db, side, name, f);
    };
    // `a1` is kept so its codes can be changed later, and `t1` so it can be renamed and then
    // emptied.
    const qint64 a1 = add(amx, {{"拼音码", "AMXLJN"}, {"五笔码", "BAS"}, {"有效期", "2098-01-01"}});
    add(amx, {{"拼音码", "AMXLJN"}, {"五笔码", "BAS"}, {"供货商", "Qilu-Pharma"}, {"有效期", ""}});
    add(amx, {{"拼音码", "AMXLJN"}, {"五笔码", "BAS"}, {"结存", 0}});
    // The 自编码 value holds `%` and `_`, so searches for those characters show whether they are
    // escaped or act as LIKE wildcards.
    const qint64 t1 = add(tb, {{"拼音码", "TBKWP"}, {"自编码", "a%b_1"}, {"药品编号", "00731"}});
    add(tb, {{"拼音码", "TBKWP"}, {"药品类别", "KSS"}, {side.storeColumn(), "另一处"}});
    add("无码药\\10ml\\某厂", {});
    // The texts mix single and double letters, both cases, LIKE wildcards, a backslash, dots and
    // stars, digits, and blanks on either side. " t" and "t " must behave like "t" after trimming.
    const QStringList texts{"a",  "A",  "am", "MX", "jn", "n",  "x",  "tb", "Tb", "wp", "P",  "%",  "a%", "%b",
                            "_",  "b_", "_1", "1",  "00", "73", "31", "KS", "ss", "q",  "QI", "-P", "zz", "0.",
                            ".2", "g*", "g",  "*",  "\\", "k",  " t", "t ", "0"};
    // Builds the reference query. It takes the trimmed text through containsPattern and binds that
    // pattern to seven LIKE columns with a backslash escape, after the store, for 8 parameters in
    // all. It keeps only rows with nonzero stock in the store and orders them by name, then rows
    // without an expiry last, then expiry, then id.
    const auto expect = [&](const QString& text) {
        const QString pattern = containsPattern(text.trimmed());
        QStringList likes;
        for (const QString& c : {"拼音码", "五笔码", "自编码", "供货商", "名称", "药品编号", "药品类别"})
            likes << c + QStringLiteral(" like ? escape '\\'");
        return db.records({QStringLiteral("select id from %1 where 结存 <> 0 and %2 = ? and (%3)"
                                          " order by 名称, coalesce(有效期, '') = '', 有效期, id")
                               .arg(table, side.storeColumn(), likes.join(" or ")),
                           QVariantList{store} + QVariantList(7, pattern)});
    };
    // Runs every text through batchSearch and through the reference and compares the id lists,
    // order included; `when` labels a failure with the stage of writes it came after.
    const auto compareAll = [&](const char* when) {
        for (const QString& text : texts) {
            QString error;
            bool ok = false;
            const QList<QSqlRecord> found =
                db.records(StockOutDocument(side).batchSearch(store, text), &error, &ok);
            QVERIFY2(ok, qPrintable(error));
            QList<qint64> foundIds, expectedIds;
            for (const QSqlRecord& r : found)
                foundIds << r.value("id").toLongLong();
            for (const QSqlRecord& r : expect(text))
                expectedIds << r.value(0).toLongLong();
            QVERIFY2(foundIds == expectedIds, qPrintable(QStringLiteral("%1, '%2'").arg(when, text)));
        }
    };
    compareAll("as written");
    // a batch with the texts of another of its name; a code changed; a batch renamed; one gone; stock used up
    add(tb, {{"拼音码", "TBKWP"}, {"自编码", "a%b_1"}, {"药品编号", "00731"}});
    QVERIFY(db.exec({QStringLiteral("update %1 set 拼音码 = 'ZZQ', 五笔码 = null where id = ?").arg(table), {a1}}));
    compareAll("after a code changed");
    QVERIFY(db.exec({QStringLiteral("update %1 set 名称 = ? where id = ?").arg(table), {"无码药\\10ml\\某厂", t1}}));
    compareAll("after a rename");
    QVERIFY(db.exec({QStringLiteral("delete from %1 where 名称 = ?").arg(table), {amx}}));
    QVERIFY(db.exec({QStringLiteral("update %1 set 结存 = 0 where id = ?").arg(table), {t1}}));
    compareAll("after a delete");
}

// A batch counts as expired only when its date is strictly before today. A value stored with a
// time is compared by its date part. An empty or unreadable date never counts as expired.
void TstStockOut::expiryBeforeToday_data()
{
    QTest::addColumn<QString>("expires");
    QTest::addColumn<bool>("expired");
    QTest::newRow("the day before") << "2025-03-09" << true;
    QTest::newRow("today is still usable") << "2025-03-10" << false;
    QTest::newRow("stored with a time") << "2025-03-09 00:00:00" << true;
    QTest::newRow("later") << "2026-01-01" << false;
    QTest::newRow("none") << "" << false;
    QTest::newRow("unreadable") << "2025/03/01" << false;
}

void TstStockOut::expiryBeforeToday()
{
    QFETCH(QString, expires);
    QFETCH(bool, expired);
    PickedBatch batch;
    batch.expires = expires;
    // Today is Now's date, 2025-03-10.
    QCOMPARE(batch.isExpired(Now.date()), expired);
}

// The two pending columns are quantities already taken by lines in the document: one from B2 (the
// first other batch) and one from the picked batch.
void TstStockOut::shortStockNamesTheNextBatch_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<double>("pendingFromFirstOther");
    QTest::addColumn<double>("pendingFromPicked");
    QTest::addColumn<QString>("advice");
    const QString tooMuch = "出库数量大于当前库存，请修改出库数量!";
    // The picked batch holds 40, B2 holds 8 and B3 holds 12. Asking 45 leaves 5, which fits into
    // B2's 8, so B2 is named with 5.
    QTest::newRow("the next batch holds the rest")
        << "45" << 0.0 << 0.0
        << tooMuch + "\n本批号尚可出库40粒，其他批号尚有库存：请先出库本批号，再选批号 B2（有效期 2097-02-01）出库其余的5粒。";
    // Asking 52.5 leaves 12.5. That is more than B2's 8, but B2 and B3 together hold 20, so the
    // next batch, B2, is still the one named, with the full 12.5 as the rest.
    QTest::newRow("all further batches together hold the rest")
        << "52.5" << 0.0 << 0.0
        << tooMuch + "\n本批号尚可出库40粒，其他批号尚有库存：请先出库本批号，再选批号 B2（有效期 2097-02-01）出库其余的12.5粒。";
    // A pending line of 8 empties B2, so the advice passes over it to B3.
    QTest::newRow("a batch emptied by pending lines is passed over")
        << "45" << 8.0 << 0.0
        << tooMuch + "\n本批号尚可出库40粒，其他批号尚有库存：请先出库本批号，再选批号 B3（有效期 2097-09-01）出库其余的5粒。";
    // A pending line of 40 takes the whole picked batch, so the advice only points to B2 and asks
    // for no split.
    QTest::newRow("the picked batch is already taken")
        << "5" << 0.0 << 40.0 << tooMuch + "\n本批号已无库存，其他批号尚有库存：请选批号 B2（有效期 2097-02-01）出库。";
    // 60.01 exceeds 40 + 8 + 12 = 60, so only the plain message is left.
    QTest::newRow("the drug holds too little in all") << "60.01" << 0.0 << 0.0 << tooMuch;
}

void TstStockOut::shortStockNamesTheNextBatch()
{
    QFETCH(QString, quantity);
    QFETCH(double, pendingFromFirstOther);
    QFETCH(double, pendingFromPicked);
    QFETCH(QString, advice);
    TestProgram program;
    Database& db = program.db;
    const QString name = "阿莫西林胶囊\\0.25g*24\\华北制药";
    const StoreSide side = StoreSide::warehouse();
    // The picked batch expires first. B3 is added before B2 but expires later, so the expected
    // order B2, B3 can only come from sorting by expiry.
    const qint64 picked = addStock(db, side, name, {{"结存", 40}, {"有效期", "2096-06-01"}});
    addStock(db, side, name, {{"批号", "B3"}, {"结存", 12}, {"有效期", "2097-09-01"}});
    const qint64 next = addStock(db, side, name, {{"批号", "B2"}, {"结存", 8}, {"有效期", "2097-02-01"}});
    // neither an empty row, another store's row nor another drug is counted
    addStock(db, side, name, {{"批号", "EMPTY"}, {"结存", 0}, {"有效期", "2096-07-01"}});
    addStock(db, side, name, {{"批号", "ELSEWHERE"}, {"结存", 90}, {"药库", "第二药库"}});
    addStock(db, side, "阿莫西林颗粒", {{"批号", "GRANULES"}, {"结存", 90}});
    StockOutDocument doc(side);
    // Pending lines are added before the batch is read and the other batches are fetched, so both
    // checkEntry and otherBatches see them.
    if (pendingFromFirstOther > 0)
        addLine(db, doc, next, NumberText::plain(pendingFromFirstOther));
    if (pendingFromPicked > 0)
        addLine(db, doc, picked, NumberText::plain(pendingFromPicked));
    const PickedBatch batch = pickedRow(db, side, picked);
    QString error;
    bool ok = false;
    const QList<PickedBatch> others = doc.otherBatches(db, " 中心药库 ", batch, &error, &ok);
    QVERIFY2(ok, qPrintable(error));
    QStringList batches;
    for (const PickedBatch& b : others)
        batches << b.batch;
    QCOMPARE(batches, (QStringList{"B2", "B3"}));
    // B2 still reports 8 even when a pending line has taken all 8. So otherBatches returns stored
    // balances, and checkEntry subtracts the document's pending lines, which is how B2 is passed
    // over in the third case.
    QCOMPARE(others.first().stock, 8.0);

    const EntryResult r = doc.checkEntry(looseEntry(quantity), batch, others);
    QCOMPARE(r.message, advice);
    QCOMPARE(r.focus, EntryField::LooseQuantity);
    QVERIFY(!r.added); // nothing is split over the batches
}

// Two catalogue entries share the drug's name and spec and differ only by maker, so the maker part
// of the stock name has to pick 12 per 盒. The name is written with blanks after the backslashes,
// so those must be tolerated.
void TstStockOut::packagingComesFromTheCatalogue()
{
    TestProgram program;
    Database& db = program.db;
    addDrug(db, {{"产地", "甲厂"}, {"换算系数", 10}, {"整量单位", "板"}});
    addDrug(db, {{"产地", "乙厂"}, {"换算系数", 12}, {"整量单位", "盒"}});
    addDrug(db, {{"名称", "无单位"}, {"规格", "x"}, {"产地", "丙厂"}, {"换算系数", QVariant()}, {"整量单位", QVariant()}});
    QString error;
    bool ok = false;
    Packaging p = StockOutDocument::packaging(db, "阿莫西林胶囊\\ 0.25g*24\\ 乙厂", &error, &ok);
    QVERIFY(ok);
    QCOMPARE(p.wholeUnit.toString(), QString("盒"));
    QCOMPARE(p.factor.toInt(), 12);
    p = StockOutDocument::packaging(db, "无单位\\x\\丙厂", &error, &ok);
    // Null catalogue fields come back null rather than as 0 or an empty string.
    QVERIFY(p.wholeUnit.isNull() && p.factor.isNull());
    p = StockOutDocument::packaging(db, "不在目录\\x\\丁厂", &error, &ok);
    // A drug missing from the catalogue is not an error: the lookup succeeds and both values are
    // null.
    QVERIFY(ok && p.wholeUnit.isNull() && p.factor.isNull());
}

// The columns are: the entry; whether a batch row is picked; the quantity already taken by pending
// lines; the expected message and focus; and the quantity of the added line, where 0 means nothing
// is added.
void TstStockOut::entryChecks_data()
{
    QTest::addColumn<StockOutEntry>("entry");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<double>("pending"); // already taken from the row by pending lines
    QTest::addColumn<QString>("message");
    QTest::addColumn<EntryField>("focus");
    QTest::addColumn<double>("quantity");
    const QString tooMuch = "出库数量大于当前库存，请修改出库数量!";
    StockOutEntry both = looseEntry("1");
    both.whole = true;
    StockOutEntry noDrug = looseEntry("1");
    noDrug.searchText = "  ";
    StockOutEntry none = looseEntry("1");
    none.loose = false;

    QTest::newRow("both ticked") << both << true << 0.0 << "散量出库和整量出库只能选择其一！" << EntryField::None << 0.0;
    QTest::newRow("no drug") << noDrug << true << 0.0 << "没有选择出库药品！" << EntryField::Search << 0.0;
    QTest::newRow("zero loose") << looseEntry("0.00") << true << 0.0 << "请输入数量" << EntryField::LooseQuantity << 0.0;
    // The zero check comes before the factor check, so a zero whole quantity is reported as
    // missing, focused on the whole field.
    QTest::newRow("zero whole") << wholeEntry("0") << true << 0.0 << "请输入数量" << EntryField::WholeQuantity << 0.0;
    QTest::newRow("two points") << looseEntry("1.2.3") << true << 0.0 << "出库数量不是有效的数字，请重新输入！"
                                << EntryField::LooseQuantity << 0.0;
    // An empty PickedBatch has a stock of 0, so even 1 is too much.
    QTest::newRow("nothing picked: the stock is 0") << looseEntry("1") << false << 0.0 << tooMuch
                                                    << EntryField::LooseQuantity << 0.0;
    QTest::newRow("equal to the stock") << looseEntry("40") << true << 0.0 << "" << EntryField::None << 40.0;
    QTest::newRow("above the stock") << looseEntry("40.01") << true << 0.0 << tooMuch << EntryField::LooseQuantity
                                     << 0.0;
    // 40 − 25 leaves exactly 15, so 15 is accepted and 16 refused.
    QTest::newRow("pending lines leave exactly enough") << looseEntry("15") << true << 25.0 << "" << EntryField::None
                                                        << 15.0;
    QTest::newRow("pending lines leave too little") << looseEntry("16") << true << 25.0 << tooMuch
                                                    << EntryField::LooseQuantity << 0.0;
    // 3 × 12 = 36 fits into 40, while 4 × 12 = 48 does not. With 5 pending, 36 exceeds the 35
    // left.
    QTest::newRow("whole packages within the stock") << wholeEntry("3") << true << 0.0 << "" << EntryField::None
                                                     << 36.0;
    QTest::newRow("whole packages above the stock") << wholeEntry("4") << true << 0.0 << tooMuch
                                                    << EntryField::WholeQuantity << 0.0;
    QTest::newRow("whole packages with pending lines") << wholeEntry("3") << true << 5.0 << tooMuch
                                                       << EntryField::WholeQuantity << 0.0;
    // A factor of 0 is refused with its own message before any stock comparison.
    QTest::newRow("factor 0") << wholeEntry("1", "0") << true << 0.0
                              << "该药品的整散换算系数不是正整数，不能按整量出库！" << EntryField::WholeQuantity << 0.0;
    // With neither box ticked nothing is added, yet no message is given either.
    QTest::newRow("nothing ticked: nothing added") << none << true << 0.0 << "" << EntryField::None << 0.0;
}

void TstStockOut::entryChecks()
{
    QFETCH(StockOutEntry, entry);
    QFETCH(bool, picked);
    QFETCH(double, pending);
    QFETCH(QString, message);
    QFETCH(EntryField, focus);
    QFETCH(double, quantity);
    TestProgram program;
    // `id` is the row under test; `other` is a second batch of the same drug with its own 40.
    const qint64 id = addStock(program.db, StoreSide::warehouse(), "阿莫西林胶囊\\0.25g*24\\华北制药", {{"结存", 40}});
    const qint64 other = addStock(program.db, StoreSide::warehouse(), "阿莫西林胶囊\\0.25g*24\\华北制药",
                                  {{"结存", 40}, {"批号", "B9"}});
    StockOutDocument doc(StoreSide::warehouse());
    if (pending > 0)
        addLine(program.db, doc, id, NumberText::plain(pending));
    addLine(program.db, doc, other, "30"); // lines of another row take nothing from this one
    const EntryResult r = doc.checkEntry(entry, picked ? pickedRow(program.db, StoreSide::warehouse(), id)
                                                       : PickedBatch());
    QCOMPARE(r.message, message);
    QCOMPARE(r.focus, focus);
    // A line is expected exactly when the data row gives a positive quantity.
    QCOMPARE(r.added, quantity > 0);
    if (r.added) {
        QCOMPARE(r.line.quantity, quantity);
        QCOMPARE(r.line.batchId, id);
    }
}

// Three whole packages become 36 loose units, priced at the row's per-unit prices.
void TstStockOut::wholePackagesTakeTheFactorAndTheLoosePrices()
{
    TestProgram program;
    const qint64 id = addStock(program.db, StoreSide::warehouse(), "阿莫西林胶囊\\0.25g*24\\华北制药",
                               {{"结存", 100}, {"批发价", 0.51234}, {"实进价", 0.45}, {"零售价", 0.8}, {"自编码", QVariant()}});
    StockOutDocument doc(StoreSide::warehouse());
    const EntryResult r = doc.checkEntry(wholeEntry("3"), pickedRow(program.db, StoreSide::warehouse(), id));
    QVERIFY2(r.added, qPrintable(r.message));
    DocumentLine expected;
    expected.stockName = "阿莫西林胶囊\\0.25g*24\\华北制药";
    expected.quantity = 36;
    // The wholesale price 0.51234 is stored as 0.5123, so prices are rounded to four decimals.
    expected.wholesalePrice = 0.5123;
    expected.purchasePrice = 0.45;
    expected.retailPrice = 0.8;
    // The batch, dates, type, unit and codes are addStock's defaults; 自编码 was set to null and the
    // expected line leaves it empty.
    expected.batch = "B001";
    expected.produced = "2025-01-01";
    expected.expires = "2097-01-01";
    expected.type = "西药";
    expected.unit = "粒";
    expected.pinyin = "AMXLJN";
    expected.wubi = "BAS";
    expected.batchId = id;
    // Compares the whole line at once, so any field checkEntry fills differently fails here.
    QCOMPARE(r.line, expected);
}

void TstStockOut::warehouseIssueToPharmacyMovesTheStock()
{
    TestProgram program;
    Database& db = program.db;
    addDrug(db, {{"药品编号", "20001"}, {"自编码", "Z9"}});
    const QString name = "阿莫西林胶囊\\0.25g*24\\华北制药";
    const qint64 row = addStock(db, StoreSide::warehouse(), name, {{"结存", 50}});
    // A row in another pharmacy; it must keep its 7 through both issues.
    addStock(db, StoreSide::pharmacy(), name, {{"药房", "住院药房"}, {"结存", 7}}); // another pharmacy's row

    for (int issue = 1; issue <= 2; ++issue) {
        StockOutDocument doc(StoreSide::warehouse());
        addLine(db, doc, row, "20");
        QString number, error;
        // DocumentNumber::next gives the number the window would show. Save returns the stored
        // number, which here comes out as the date part followed by 10001 and then 10002.
        const QString shown = DocumentNumber::next(db, "yk_ck", Now.date(), &error);
        QCOMPARE(doc.save(db, {shown, "门诊药房", "中心药库", "张三"}, "管理员", Now, &number, &error),
                 StockOutDocument::SaveResult::Saved);
        QCOMPARE(number, QString("20250310-1000%1").arg(issue));
        // A successful save empties the document's lines.
        QVERIFY(doc.lines().isEmpty());
        // The header keeps the receiver, store, handler, operator and Now, formatted as
        // "yyyy-MM-dd hh:mm:ss".
        QCOMPARE(count(db, "yk_ck", "单据号 = ? and 领货单位 = ? and 药库 = ? and 经办人 = ? and 时间 = ? and 操作员 = ?",
                       {number, "门诊药房", "中心药库", "张三", "2025-03-10 09:30:15", "管理员"}),
                 1);
        QCOMPARE(count(db, "yk_ckyp", "单据号 = ? and 名称 = ? and 数量 = 20 and 库存ID = ? and 零售价 = 0.8",
                       {number, name, row}),
                 1);
        // 50 falls to 30 and then to 10.
        QCOMPARE(stockOf(db, StoreSide::warehouse(), row), 50.0 - 20 * issue);
        // one row in the receiving pharmacy, created by the first issue and raised by the second
        const QList<QSqlRecord> moved = db.records({"select * from yf_kcsub where 药房 = '门诊药房'", {}});
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.first().value("结存").toDouble(), 20.0 * issue);
        QCOMPARE(moved.first().value("批号").toString(), QString("B001"));
        QCOMPARE(moved.first().value("有效期").toString(), QString("2097-01-01"));
        QCOMPARE(moved.first().value("实进价").toDouble(), 0.45);
        QCOMPARE(moved.first().value("药品编号").toString(), QString("20001")); // codes from the catalogue
        QCOMPARE(moved.first().value("自编码").toString(), QString("Z9"));
    }
    QCOMPARE(db.value({"select 结存 from yf_kcsub where 药房 = '住院药房'", {}}).toDouble(), 7.0);

    // a departmental pharmacy named without 药房 still receives what it is issued
    QVERIFY(db.exec({"insert into jb_ykf(mc, lb) values('儿科', '科室药房')", {}}));
    StockOutDocument toWard(StoreSide::warehouse());
    addLine(db, toWard, row, "4");
    QString number, error;
    QCOMPARE(toWard.save(db, {"20250310-10009", "儿科", "中心药库", "张三"}, "管理员", Now, &number, &error),
             StockOutDocument::SaveResult::Saved);
    QCOMPARE(db.value({"select 结存 from yf_kcsub where 药房 = '儿科'", {}}).toDouble(), 4.0);
}

// An issue longer than any run of rows one statement carries (70 = 64 + 4 + 1 + 1 lines from 69 batch rows, one
// row taken by two lines): each warehouse row gives what its lines take, each lot gets one pharmacy row.
void TstStockOut::longTransferMovesEveryLine()
{
    // 69 batch rows of 100 each. Row i issues i + 1, and row 0 issues another 10 on a second line.
    TestProgram program;
    Database& db = program.db;
    addDrug(db);
    const QString name = "阿莫西林胶囊\\0.25g*24\\华北制药";
    QList<qint64> rows;
    for (int i = 0; i < 69; ++i)
        rows << addStock(db, StoreSide::warehouse(), name, {{"批号", QStringLiteral("L%1").arg(i)}, {"结存", 100}});
    StockOutDocument doc(StoreSide::warehouse());
    for (int i = 0; i < 69; ++i)
        addLine(db, doc, rows[i], QString::number(i + 1));
    addLine(db, doc, rows[0], "10");
    QString number, error;
    QCOMPARE(doc.save(db, {"20250310-10001", "门诊药房", "中心药库", "张三"}, "管理员", Now, &number, &error),
             StockOutDocument::SaveResult::Saved);
    QCOMPARE(count(db, "yk_ckyp"), 70);
    // The newest two stored lines are the extra 10 and then 69, so lines are written in document
    // order.
    const QList<QSqlRecord> last = db.records({"select 数量 from yk_ckyp order by rowid desc limit 2", {}});
    QCOMPARE(last.size(), 2);
    QCOMPARE(last[0].value(0).toDouble(), 10.0);
    QCOMPARE(last[1].value(0).toDouble(), 69.0);
    // Row 0 gives both of its lines: 100 − 1 − 10 = 89.
    QCOMPARE(stockOf(db, StoreSide::warehouse(), rows[0]), 100.0 - 1 - 10);
    QCOMPARE(stockOf(db, StoreSide::warehouse(), rows[68]), 100.0 - 69);
    // One pharmacy row per lot, 69 in all; row 0's two lines share one row.
    QCOMPARE(count(db, "yf_kcsub", "药房 = '门诊药房'"), 69);
    QCOMPARE(db.value({"select 结存 from yf_kcsub where 批号 = 'L0'", {}}).toDouble(), 11.0);
    // 1 + 2 + … + 69 = 69 × 70 / 2 = 2415, plus the extra 10, gives 2425.
    QCOMPARE(db.value({"select sum(结存) from yf_kcsub", {}}).toDouble(), 69.0 * 70 / 2 + 10);
}

void TstStockOut::transferWithOtherPricesGetsItsOwnPharmacyRow()
{
    TestProgram program;
    Database& db = program.db;
    const QString name = "阿莫西林胶囊\\0.25g*24\\华北制药";
    const qint64 row = addStock(db, StoreSide::warehouse(), name, {{"结存", 50}, {"零售价", 0.9}});
    // The pharmacy already holds this drug at a retail price of 0.8. The issued row is priced 0.9,
    // so it cannot be merged and gets a row of its own.
    const qint64 older = addStock(db, StoreSide::pharmacy(), name, {{"结存", 5}, {"零售价", 0.8}});
    StockOutDocument doc(StoreSide::warehouse());
    addLine(db, doc, row, "12");
    QString number, error;
    QCOMPARE(doc.save(db, {"20250310-10001", "门诊药房", "中心药库", "张三"}, "管理员", Now, &number, &error),
             StockOutDocument::SaveResult::Saved);
    QCOMPARE(stockOf(db, StoreSide::pharmacy(), older), 5.0);
    QCOMPARE(count(db, "yf_kcsub", "药房 = '门诊药房' and 名称 = ? and 零售价 = 0.9 and 结存 = 12", {name}), 1);
}

// A loss on either side, and a pharmacy issuing to another pharmacy: stock is lowered and no stock
// row is raised or created anywhere.
void TstStockOut::lossAndPharmacyIssuesMoveNothing_data()
{
    QTest::addColumn<StoreSide>("side");
    QTest::addColumn<QString>("receiver");
    QTest::newRow("warehouse loss") << StoreSide::warehouse() << "报损专用";
    QTest::newRow("pharmacy loss") << StoreSide::pharmacy() << "报损专用";
    QTest::newRow("pharmacy issue to another pharmacy") << StoreSide::pharmacy() << "住院药房";
}

void TstStockOut::lossAndPharmacyIssuesMoveNothing()
{
    QFETCH(StoreSide, side);
    QFETCH(QString, receiver);
    TestProgram program;
    Database& db = program.db;
    // The issuing store is the warehouse or the pharmacy, matching the side.
    const QString store = side.pick("中心药库", "门诊药房");
    const qint64 row = addStock(db, side, "阿莫西林胶囊\\0.25g*24\\华北制药", {{"结存", 30}});
    StockOutDocument doc(side);
    addLine(db, doc, row, "30");
    QString number, error;
    QCOMPARE(doc.save(db, {"20250310-10001", receiver, store, "李四"}, "管理员", Now, &number, &error),
             StockOutDocument::SaveResult::Saved);
    QCOMPARE(stockOf(db, side, row), 0.0);
    // The line is linked to its stock row through the side's own batch column.
    QCOMPARE(count(db, side.table("ckyp"), QStringLiteral("%1 = ?").arg(side.batchColumn()), {row}), 1);
    QCOMPARE(count(db, side.table("ck"), QStringLiteral("领货单位 = ? and %1 = ?").arg(side.storeColumn()),
                   {receiver, store}),
             1);
    // Only the original, now emptied row exists in the two stock tables together.
    QCOMPARE(count(db, "yk_kcsub") + count(db, "yf_kcsub"), 1);
}

void TstStockOut::stockTakenByAnotherConnectionStopsTheSave()
{
    TestProgram program;
    Database& db = program.db;
    const qint64 row = addStock(db, StoreSide::warehouse(), "阿莫西林胶囊\\0.25g*24\\华北制药", {{"结存", 10}});
    StockOutDocument doc(StoreSide::warehouse());
    // Two lines of 4 each pass the checks, since each check counts the other pending line: 8 ≤ 10.
    addLine(db, doc, row, "4");
    addLine(db, doc, row, "4");

    // a second copy of the program issues 5 of the same row meanwhile
    Database other{firstRunContent()};
    QString error;
    QVERIFY2(program.openAgain(other, &error), qPrintable(error));
    StockOutDocument theirs(StoreSide::warehouse());
    addLine(other, theirs, row, "5");
    QString number;
    // This save leaves the row at 10 − 5 = 5, so the 8 of the first document no longer fits.
    QCOMPARE(theirs.save(other, {"20250310-10001", "住院药房", "中心药库", "王五"}, "王五", Now, &number, &error),
             StockOutDocument::SaveResult::Saved);

    QCOMPARE(doc.save(db, {"20250310-10001", "门诊药房", "中心药库", "张三"}, "管理员", Now, &number, &error),
             StockOutDocument::SaveResult::ShortStock);
    QVERIFY2(error.startsWith("出库数量大于当前库存，请修改出库数量!"), qPrintable(error));
    QVERIFY2(error.contains("阿莫西林胶囊\\0.25g*24\\华北制药") && error.contains("B001"), qPrintable(error));
    // Nothing of the refused save is written: the balance stays at the other save's 5, only the
    // other's header and line exist, and the receiving pharmacy gets no row.
    QCOMPARE(doc.lines().size(), 2); // the document stays open
    QCOMPARE(stockOf(db, StoreSide::warehouse(), row), 5.0);
    QCOMPARE(count(db, "yk_ck"), 1);
    QCOMPARE(count(db, "yk_ckyp"), 1);
    QCOMPARE(count(db, "yf_kcsub", "药房 = '门诊药房'"), 0);

    // taking one line off makes it fit
    doc.remove(1);
    QCOMPARE(doc.save(db, {"20250310-10001", "门诊药房", "中心药库", "张三"}, "管理员", Now, &number, &error),
             StockOutDocument::SaveResult::Saved);
    // The same number 10001 is passed again, yet 10002 comes back, because the other connection
    // has already stored 10001.
    QCOMPARE(number, QString("20250310-10002"));
    QCOMPARE(stockOf(db, StoreSide::warehouse(), row), 1.0);
}

// The row belongs to a second warehouse while the document's store is the central one. checkEntry
// accepts the line, but save answers ShortStock and writes nothing, so stock is lowered only
// within the document's store.
void TstStockOut::rowOfAnotherStoreIsNotLowered()
{
    TestProgram program;
    Database& db = program.db;
    const qint64 row = addStock(db, StoreSide::warehouse(), "阿莫西林胶囊\\0.25g*24\\华北制药",
                                {{"结存", 10}, {"药库", "第二药库"}});
    StockOutDocument doc(StoreSide::warehouse());
    addLine(db, doc, row, "4");
    QString number, error;
    QCOMPARE(doc.save(db, {"20250310-10001", "门诊药房", "中心药库", "张三"}, "管理员", Now, &number, &error),
             StockOutDocument::SaveResult::ShortStock);
    QCOMPARE(stockOf(db, StoreSide::warehouse(), row), 10.0);
    QCOMPARE(count(db, "yk_ck") + count(db, "yk_ckyp") + count(db, "yf_kcsub"), 0);
}

QTEST_MAIN(TstStockOut)
#include "tst_StockOut.moc"
