/*
 * Tests stock-in documents: the per-day document number from DocumentNumber, the drug search and
 * entry checks of StockInDocument, where lines are placed, and what save writes to the header,
 * line, ledger and stock tables on each side. Each test opens a fresh TestProgram database; saving
 * tests add catalogue drugs with addDrug, fill a StockInDocument with DocumentLine values, save it
 * under a StockInHeader and read the tables back. The stock tests pin the rule that a line raises
 * an existing stock row only when every lot field matches, and that a failed save leaves every
 * table empty and keeps the lines for another try.
 */
#include "documents/DocumentNumber.h"
#include "documents/NumberText.h"
#include "documents/StockIn.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"

#include <QSqlRecord>
#include <QtTest>

using namespace Fixtures;

namespace {

const QDate Today(2025, 3, 10);
// Fixed clock, so saved times and the day's numbers can be compared as exact text.
const QDateTime Now(Today, QTime(9, 30, 15));

// A line with fixed dates, type, unit and pinyin, so only name, quantity, prices and batch vary
// between tests.
DocumentLine lineOf(const QString& stockName, double quantity, double wholesale, double purchase, double retail,
                    const QString& batch = "B001")
{
    DocumentLine line;
    line.stockName = stockName;
    line.quantity = quantity;
    line.wholesalePrice = wholesale;
    line.purchasePrice = purchase;
    line.retailPrice = retail;
    line.batch = batch;
    line.produced = "2025-01-01";
    line.expires = "2097-01-01";
    line.type = "西药";
    line.unit = "粒";
    line.pinyin = "AMXLJN";
    return line;
}

// Header with a fixed supplier, handler and supplier document number, which the warehouse save
// test reads back from 供货单位, 经办人 and 供货单号.
StockInHeader headerOf(const QString& number, const QString& store = "中心药库")
{
    return {number, "国药控股", store, "张三", "FH-0001"};
}

// An entry as the form holds it: numbers as text, the loose row ticked by default, package prices
// for whole entries, and a batch padded with blanks that checkEntry trims.
StockInEntry looseEntry(const QString& quantity = "5")
{
    StockInEntry e;
    e.stockName = "阿莫西林胶囊\\0.25g*24\\华北制药";
    e.looseQuantity = quantity;
    e.looseWholesale = "0.5000";
    e.loosePurchase = "0.4500";
    e.wholeQuantity = "0.00";
    e.wholeWholesale = "12.0000";
    e.wholePurchase = "11.0000";
    e.factor = "24";
    e.batch = " B001 ";
    e.produced = QDate(2025, 1, 1);
    e.expires = QDate(2097, 1, 1);
    return e;
}

} // namespace

// Lets both types serve as QTest data columns.
Q_DECLARE_METATYPE(StockInEntry)
Q_DECLARE_METATYPE(EntryField)

class TstStockIn : public QObject
{
    Q_OBJECT
private slots:
    void nextNumber_data();
    void nextNumber();
    void numberTakenByAnotherConnectionIsReplacedAtSave();
    void drugSearch_data();
    void drugSearch();
    void refusedEntries_data();
    void refusedEntries();
    void looseAndWholeLines_data();
    void looseAndWholeLines();
    void wholeLinesGoInAtTheCursor();
    void warehouseSaveWritesLedgerLinesHeaderAndStock();
    void stockRuleKeepsBatchesPricesAndStoresApart();
    void longDocumentKeepsEveryLineInItsOrder();
    void lineDifferingInOneFieldMakesItsOwnBatchRow_data();
    void lineDifferingInOneFieldMakesItsOwnBatchRow();
    void pharmacySaveWritesNoLedger();
    void failedSaveStoresNothingAndKeepsTheLines();
    void numberTexts();
};

// A number is the day as yyyyMMdd, a dash and a sequence starting at 10001; the next is one past
// the greatest number of that day in that header table, e.g. 10001 and 10007 give 10008, while
// other days and yf_rk rows do not count.
void TstStockIn::nextNumber_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("storedInOtherTable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of the day") << QStringList{} << QStringList{} << "20250310-10001";
    QTest::newRow("next after the day's documents")
        << QStringList{"20250310-10001", "20250310-10002"} << QStringList{} << "20250310-10003";
    QTest::newRow("continues after the greatest number, not a count")
        << QStringList{"20250310-10001", "20250310-10007"} << QStringList{} << "20250310-10008";
    QTest::newRow("a new day starts again")
        << QStringList{"20250309-10004", "20250311-10001"} << QStringList{} << "20250310-10001";
    QTest::newRow("each header table has its own sequence")
        << QStringList{} << QStringList{"20250310-10005"} << "20250310-10001";
}

void TstStockIn::nextNumber()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, storedInOtherTable);
    QFETCH(QString, expected);
    TestProgram program;
    for (const QString& n : stored)
        insertRow(program.db, "yk_rk", {{"单据号", n}});
    for (const QString& n : storedInOtherTable)
        insertRow(program.db, "yf_rk", {{"单据号", n}});
    QString error;
    QCOMPARE(DocumentNumber::next(program.db, "yk_rk", Today, &error), expected);
    // next only reads, so asking again without saving gives the same number.
    QVERIFY(error.isEmpty());
    // a document started and abandoned stores nothing, so the number is given again
    QCOMPARE(DocumentNumber::next(program.db, "yk_rk", Today, &error), expected);
}

// Two connections can be shown the same number; save finds it taken and stores under the next,
// leaving the other workstation's header alone.
void TstStockIn::numberTakenByAnotherConnectionIsReplacedAtSave()
{
    TestProgram program;
    const QString name = stockNameOf(program.db, addDrug(program.db));
    QString error;
    const QString shown = DocumentNumber::next(program.db, "yk_rk", Today, &error);
    QCOMPARE(shown, QString("20250310-10001"));

    {
        Database other; // a second copy of the program on the same file
        QVERIFY2(program.openAgain(other, &error), qPrintable(error));
        // The block ends, closing the second connection before the save.
        QVERIFY(other.exec({"insert into yk_rk(单据号, 供货单位) values(?, ?)", {shown, "别的工作站"}}, &error));
    }

    StockInDocument document(StoreSide::warehouse());
    document.add(lineOf(name, 5, 0.5, 0.45, 0.8));
    QString stored;
    QVERIFY2(document.save(program.db, headerOf(shown), "管理员", Now, &stored, &error), qPrintable(error));
    // 10001 is taken, so the header and its line go in as 10002 and nothing is stored under the
    // shown number.
    QCOMPARE(stored, QString("20250310-10002"));
    QCOMPARE(count(program.db, "yk_rk", "单据号 = ?", {shown}), 1);
    QCOMPARE(count(program.db, "yk_rk", "单据号 = ? and 供货单位 = '国药控股'", {stored}), 1);
    QCOMPARE(count(program.db, "yk_rkyp", "单据号 = ?", {stored}), 1);
    QCOMPARE(count(program.db, "yk_rkyp", "单据号 = ?", {shown}), 0);
}

// Text is matched in any case against the codes, supplier, maker and drug number. Exactly 13
// characters search only the barcode, so 12 characters find the first drug through its 五笔码 while
// the second drug's barcode, which contains them, is not searched. A typed % matches only the
// literal % in 自编码 B%2, and a quote is matched as a plain character without breaking the query.
void TstStockIn::drugSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("pinyin code, any case") << "amx" << QStringList{"阿莫西林胶囊"};
    QTest::newRow("own code") << "A01" << QStringList{"阿莫西林胶囊"};
    QTest::newRow("supplier and maker are searched") << "GYKG" << QStringList{"阿莫西林胶囊", "布洛芬缓释胶囊"};
    QTest::newRow("drug number") << "20002" << QStringList{"布洛芬缓释胶囊"};
    QTest::newRow("Chinese text searches nothing") << "阿莫" << QStringList{};
    QTest::newRow("codes mixed with Chinese search nothing") << "AM阿" << QStringList{};
    QTest::newRow("blanks search nothing") << "   " << QStringList{};
    QTest::newRow("13 characters search the barcode only") << "6901234567890" << QStringList{"布洛芬缓释胶囊"};
    QTest::newRow("12 characters do not search the barcode") << "690123456789" << QStringList{"阿莫西林胶囊"};
    QTest::newRow("a typed % matches itself") << "%" << QStringList{"布洛芬缓释胶囊"};
    QTest::newRow("a quote is a plain character") << "O'" << QStringList{};
}

void TstStockIn::drugSearch()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    TestProgram program;
    addDrug(program.db, {{"自编码", "A01"}, {"条形码", "6900000000001"}, {"供货商", "GYKG"},
                         {"药品编号", "10001"}, {"五笔码", "690123456789Z"}});
    addDrug(program.db, {{"名称", "布洛芬缓释胶囊"}, {"拼音码", "BLFHSJN"}, {"五笔码", "DQA"}, {"自编码", "B%2"},
                         {"条形码", "6901234567890"}, {"产地", "GYKG"}, {"药品编号", "20002"}, {"供货商", "X"}});
    // An empty statement means the text is not searched at all, so no query runs.
    const Statement search = StockInDocument::drugSearch(text);
    QStringList names;
    if (!search.isEmpty()) {
        QString error;
        for (const QSqlRecord& r : program.db.records(search, &error))
            names << r.value("名称").toString();
        // The query must run without error even for a quote or a percent sign.
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    names.sort();
    found.sort();
    QCOMPARE(names, found);
}

// Each row changes the previous entry just enough to reach the next check, pinning their order:
// both rows ticked, no drug, a zero quantity, no batch; for whole entries the quantity, then the
// factor, then the prices. A quantity of 0 gives the enter-a-quantity message, while an empty or
// malformed one gives the not-a-number message.
void TstStockIn::refusedEntries_data()
{
    QTest::addColumn<StockInEntry>("entry");
    QTest::addColumn<QString>("message");
    QTest::addColumn<EntryField>("focus");

    StockInEntry e = looseEntry("0");
    e.whole = true;
    e.stockName.clear();
    e.batch.clear();
    // Focus None: the message points at no field.
    QTest::newRow("both rows ticked comes first") << e << "散量入库和整量入库只能选择其一！" << EntryField::None;
    e.whole = false;
    QTest::newRow("then no drug") << e << "没有选择入库药品！" << EntryField::Search;
    e.stockName = "X\\Y\\Z";
    QTest::newRow("then a zero loose quantity") << e << "请输入数量" << EntryField::LooseQuantity;
    e.looseQuantity = "3";
    QTest::newRow("then no batch number") << e << "请输入批号" << EntryField::Batch;
    e.batch = "   ";
    QTest::newRow("a blank batch number is none") << e << "请输入批号" << EntryField::Batch;

    StockInEntry w = looseEntry();
    w.loose = false;
    w.whole = true;
    w.batch.clear();
    QTest::newRow("a zero whole quantity before the batch") << w << "请输入数量" << EntryField::WholeQuantity;
    w.wholeQuantity = "2";
    w.batch = "B1";
    w.factor = "2.5";
    QTest::newRow("a factor that is no whole number")
        << w << "该药品的整散换算系数不是正整数，不能按整量入库！" << EntryField::WholeQuantity;
    // A factor of 0, as when no drug is picked, is refused like a fraction.
    w.factor = "0";
    QTest::newRow("no factor (nothing picked)")
        << w << "该药品的整散换算系数不是正整数，不能按整量入库！" << EntryField::WholeQuantity;
    w.factor = "10";
    w.wholePurchase = "";
    QTest::newRow("an empty whole purchase price") << w << "实进价不是有效的数字，请重新输入！" << EntryField::WholePurchase;

    StockInEntry n = looseEntry("");
    QTest::newRow("an empty quantity") << n << "入库数量不是有效的数字，请重新输入！" << EntryField::LooseQuantity;
    n.looseQuantity = "1.2.3";
    QTest::newRow("a malformed quantity") << n << "入库数量不是有效的数字，请重新输入！" << EntryField::LooseQuantity;
    n.looseQuantity = "1";
    n.looseWholesale = ".";
    QTest::newRow("a malformed wholesale price") << n << "批发价不是有效的数字，请重新输入！" << EntryField::LooseWholesale;
}

void TstStockIn::refusedEntries()
{
    QFETCH(StockInEntry, entry);
    QFETCH(QString, message);
    QFETCH(EntryField, focus);
    // The second argument carries the picked drug's retail price, type and unit.
    const EntryResult r = StockInDocument::checkEntry(entry, {0.8, "西药", "粒"});
    QCOMPARE(r.message, message);
    QCOMPARE(r.focus, focus);
    QVERIFY(!r.added);
}

void TstStockIn::looseAndWholeLines_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("wholesale");
    QTest::addColumn<double>("purchase");
    QTest::newRow("loose 5 as entered") << false << "5" << "24" << 5.0 << 0.5 << 0.45;
    QTest::newRow("loose fraction") << false << "2.5" << "24" << 2.5 << 0.5 << 0.45;
    // A whole entry stores quantity × factor units, e.g. 2 × 10 = 20 and 1.5 × 12 = 18, with the
    // package prices as entered; a loose entry keeps its quantity and loose prices.
    QTest::newRow("2 packages of 10 are 20, package prices as entered") << true << "2" << "10" << 20.0 << 12.0 << 11.0;
    QTest::newRow("1.5 packages of 12 are 18") << true << "1.5" << "12" << 18.0 << 12.0 << 11.0;
}

void TstStockIn::looseAndWholeLines()
{
    QFETCH(bool, whole);
    QFETCH(QString, quantity);
    QFETCH(QString, factor);
    QFETCH(double, stored);
    QFETCH(double, wholesale);
    QFETCH(double, purchase);
    StockInEntry e = looseEntry(quantity);
    e.loose = !whole;
    e.whole = whole;
    e.wholeQuantity = quantity;
    e.factor = factor;
    e.pinyin = "AMXLJN";
    // Type and unit arrive padded and must reach the line trimmed.
    const EntryResult r = StockInDocument::checkEntry(e, {0.8, " 西药 ", " 粒 "});
    QVERIFY2(r.message.isEmpty(), qPrintable(r.message));
    QVERIFY(r.added);
    // Whole lines go in at the cursor, loose lines at the end.
    QCOMPARE(r.atCursor, whole);
    QCOMPARE(r.line.quantity, stored);
    QCOMPARE(r.line.wholesalePrice, wholesale);
    QCOMPARE(r.line.purchasePrice, purchase);
    QCOMPARE(r.line.retailPrice, 0.8);
    QCOMPARE(r.line.stockName, QString("阿莫西林胶囊\\0.25g*24\\华北制药"));
    QCOMPARE(r.line.batch, QString("B001"));
    QCOMPARE(r.line.produced, QString("2025-01-01"));
    QCOMPARE(r.line.expires, QString("2097-01-01"));
    QCOMPARE(r.line.type, QString("西药"));
    QCOMPARE(r.line.unit, QString("粒"));
    QCOMPARE(r.line.pinyin, QString("AMXLJN"));
}

void TstStockIn::wholeLinesGoInAtTheCursor()
{
    StockInDocument document(StoreSide::warehouse());
    document.add(lineOf("A", 1, 0, 0, 0));
    document.add(lineOf("B", 1, 0, 0, 0));
    // With an index, add inserts before that row and returns where the line went: C goes to 1,
    // giving A, C, B, and -1 appends D at 3.
    QCOMPARE(document.add(lineOf("C", 1, 0, 0, 0), 1), 1);
    QCOMPARE(document.add(lineOf("D", 1, 0, 0, 0), -1), 3);
    QStringList names;
    for (const DocumentLine& l : document.lines())
        names << l.stockName;
    QCOMPARE(names, (QStringList{"A", "C", "B", "D"}));
    // remove(0) drops A; index 7 is past the end and leaves the three lines alone.
    document.remove(0);
    document.remove(7);
    QCOMPARE(document.lines().size(), 3);
}

// A warehouse save writes one supplier ledger row per line into jb_ghsfk, the yk_rk header, the
// yk_rkyp lines and the yk_kcsub stock, then empties the document.
void TstStockIn::warehouseSaveWritesLedgerLinesHeaderAndStock()
{
    TestProgram program;
    const QString amx = stockNameOf(program.db, addDrug(program.db));
    // A catalogue drug with a null 供货商, whose ledger row then has an empty supplier.
    const QString noSupplier = stockNameOf(program.db, addDrug(program.db, {{"名称", "维生素C片"}, {"供货商", QVariant()},
                                                                           {"药品编号", "10002"}}));
    StockInDocument document(StoreSide::warehouse());
    document.add(lineOf(amx, 20, 0.5, 0.45, 0.8));
    document.add(lineOf(noSupplier, 3, 1.25, 1.1, 2));
    QString error, stored;
    // The operator name is padded here and stored trimmed.
    QVERIFY2(document.save(program.db, headerOf("20250310-10001"), " 管理员 ", Now, &stored, &error), qPrintable(error));
    QCOMPARE(stored, QString("20250310-10001"));
    QVERIFY(document.lines().isEmpty());

    const auto ledger = program.db.records({"select 供货商, 名称, 实进价, 单位, 数量, 小计, 是否付款, 入库时间"
                                            " from jb_ghsfk order by id", {}});
    QCOMPARE(ledger.size(), 2);
    QCOMPARE(ledger[0].value("供货商").toString(), QString("国药控股")); // the catalogue's supplier
    QCOMPARE(ledger[0].value("名称").toString(), amx);
    QCOMPARE(ledger[0].value("小计").toDouble(), 9.0);
    QCOMPARE(ledger[0].value("数量").toDouble(), 20.0);
    QCOMPARE(ledger[0].value("单位").toString(), QString("粒"));
    QCOMPARE(ledger[0].value("是否付款").toString(), QString("否"));
    QCOMPARE(ledger[0].value("入库时间").toString(), QString("2025-03-10 09:30:15"));
    QCOMPARE(ledger[1].value("供货商").toString(), QString());
    QCOMPARE(ledger[1].value("小计").toDouble(), 3.3);

    const auto header = program.db.records({"select * from yk_rk", {}});
    QCOMPARE(header.size(), 1);
    QCOMPARE(header[0].value("供货单位").toString(), QString("国药控股"));
    QCOMPARE(header[0].value("药库").toString(), QString("中心药库"));
    QCOMPARE(header[0].value("经办人").toString(), QString("张三"));
    QCOMPARE(header[0].value("时间").toString(), QString("2025-03-10 09:30:15"));
    QCOMPARE(header[0].value("操作员").toString(), QString("管理员"));
    QCOMPARE(header[0].value("供货单号").toString(), QString("FH-0001"));
    QCOMPARE(count(program.db, "yk_rkyp", "单据号 = '20250310-10001'"), 2);

    // The new stock row takes its store from the header and its 药品编号, 药品类别, 条形码 and 供货商 from the
    // catalogue.
    const auto stock = program.db.records({"select * from yk_kcsub where 名称 = ?", {amx}});
    QCOMPARE(stock.size(), 1);
    QCOMPARE(stock[0].value("药库").toString(), QString("中心药库"));
    QCOMPARE(stock[0].value("结存").toDouble(), 20.0);
    QCOMPARE(stock[0].value("药品编号").toString(), QString("10001"));
    QCOMPARE(stock[0].value("药品类别").toString(), QString("抗生素"));
    QCOMPARE(stock[0].value("条形码").toString(), QString("6900000000001"));
    QCOMPARE(stock[0].value("供货商").toString(), QString("国药控股"));
    QCOMPARE(stock[0].value("生产期").toString(), QString("2025-01-01"));
    QCOMPARE(count(program.db, "yf_kcsub"), 0);
}

void TstStockIn::stockRuleKeepsBatchesPricesAndStoresApart()
{
    TestProgram program;
    // Registers 二号药库 as a second 药库 so stock can sit in it.
    insertRow(program.db, "jb_ykf", {{"mc", "二号药库"}, {"lb", "药库"}});
    const QString amx = stockNameOf(program.db, addDrug(program.db));
    const qint64 existing = addStock(program.db, StoreSide::warehouse(), amx,
                                     {{"结存", 7}, {"批发价", 0.5}, {"实进价", 0.45}, {"零售价", 0.8}});
    const qint64 otherStore = addStock(program.db, StoreSide::warehouse(), amx, {{"药库", "二号药库"}, {"结存", 4}});

    StockInDocument document(StoreSide::warehouse());
    document.add(lineOf(amx, 5, 0.5, 0.45, 0.8));           // raises the existing row
    document.add(lineOf(amx, 6, 0.5, 0.45, 0.8));           // and again
    document.add(lineOf(amx, 8, 0.5, 0.40, 0.8));           // another purchase price: a batch row of its own
    document.add(lineOf(amx, 2, 0.5, 0.45, 0.8, "B002"));   // another batch
    document.add(lineOf(amx, 3, 0.5, 0.45, 0.8, "B002"));   // the same new batch: one row with the sum
    QString error, stored;
    QVERIFY2(document.save(program.db, headerOf("20250310-10001"), "管理员", Now, &stored, &error), qPrintable(error));

    // The existing row of 7 grew by 5 and 6 to 18; the same lot in 二号药库 keeps its 4.
    QCOMPARE(program.db.value({"select 结存 from yk_kcsub where id = ?", {existing}}).toDouble(), 18.0);
    QCOMPARE(program.db.value({"select 结存 from yk_kcsub where id = ?", {otherStore}}).toDouble(), 4.0);
    QCOMPARE(program.db.value({"select 结存 from yk_kcsub where 实进价 = 0.4"}).toDouble(), 8.0);
    QCOMPARE(count(program.db, "yk_kcsub", "实进价 = 0.4 and 药库 = '中心药库'"), 1);
    QCOMPARE(program.db.value({"select 结存 from yk_kcsub where 批号 = 'B002'"}).toDouble(), 5.0);
    // Four rows: the existing one, the other store's, the 0.40 purchase price row and the B002
    // row.
    QCOMPARE(count(program.db, "yk_kcsub"), 4);
    // nothing booked is lost: the stock grew by every line's quantity
    QCOMPARE(program.db.value({"select sum(结存) from yk_kcsub"}).toDouble(), 7 + 4 + 24.0);
}

// A document longer than any run of rows one statement carries (85 = 64 + 16 + 4 + 1): every line and ledger row in
// the document's order, each lot's batch row with what all its lines brought.
void TstStockIn::longDocumentKeepsEveryLineInItsOrder()
{
    TestProgram program;
    const QString amx = stockNameOf(program.db, addDrug(program.db));
    const qint64 existing = addStock(program.db, StoreSide::warehouse(), amx, {{"批号", "L3"}, {"结存", 100}});
    StockInDocument document(StoreSide::warehouse());
    for (int i = 0; i < 85; ++i) // the last five lines take the lots of the first five again
        document.add(lineOf(amx, i + 1, 0.5, 0.45, 0.8, QStringLiteral("L%1").arg(i % 80)));
    QString error, stored;
    QVERIFY2(document.save(program.db, headerOf("20250310-10001"), "管理员", Now, &stored, &error), qPrintable(error));

    // Reads the first column of every row as an int.
    const auto numbers = [&](const QString& sql) {
        QList<int> values;
        for (const QSqlRecord& r : program.db.records({sql, {}}))
            values << r.value(0).toInt();
        return values;
    };
    QList<int> expected;
    for (int i = 1; i <= 85; ++i)
        expected << i;
    // Lines and ledger rows come back in the document's order with quantities 1 to 85.
    QCOMPARE(numbers("select 数量 from yk_rkyp order by rowid"), expected);
    QCOMPARE(numbers("select 数量 from jb_ghsfk order by id"), expected);
    // 80 lots: L3 raises the existing row and the other 79 make new rows.
    QCOMPARE(count(program.db, "yk_kcsub"), 80);
    QCOMPARE(program.db.value({"select 结存 from yk_kcsub where 批号 = 'L0'"}).toDouble(), 1.0 + 81);
    QCOMPARE(program.db.value({"select 结存 from yk_kcsub where id = ?", {existing}}).toDouble(), 100.0 + 4 + 84);
    // L5 and L79 have one line each, so they hold just its quantity.
    QCOMPARE(program.db.value({"select 结存 from yk_kcsub where 批号 = 'L5'"}).toDouble(), 6.0);
    QCOMPARE(program.db.value({"select 结存 from yk_kcsub where 批号 = 'L79'"}).toDouble(), 80.0);
    // the new rows in the order of the lots' first lines
    QStringList firstNew;
    for (const QSqlRecord& r : program.db.records({"select 批号 from yk_kcsub where id > ? order by id limit 3", {existing}}))
        firstNew << r.value(0).toString();
    QCOMPARE(firstNew, QStringList({"L0", "L1", "L2"}));
}

// Each row changes one lot field of a second document's line; only the unchanged line raises the
// existing row (7 + 5 = 12), while any difference, 单位 included, makes a fourth row holding the
// changed value.
void TstStockIn::lineDifferingInOneFieldMakesItsOwnBatchRow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("raises");
    QTest::newRow("the same lot") << QString() << QVariant() << true;
    QTest::newRow("有效期") << "有效期" << QVariant("2097-01-31") << false;
    QTest::newRow("生产期") << "生产期" << QVariant("2025-01-02") << false;
    QTest::newRow("批号") << "批号" << QVariant("B0011") << false;
    QTest::newRow("批发价") << "批发价" << QVariant(0.51) << false;
    QTest::newRow("实进价") << "实进价" << QVariant(0.4501) << false;
    QTest::newRow("零售价") << "零售价" << QVariant(0.79) << false;
    QTest::newRow("单位") << "单位" << QVariant("盒") << false;
}

void TstStockIn::lineDifferingInOneFieldMakesItsOwnBatchRow()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, raises);
    TestProgram program;
    const QString amx = stockNameOf(program.db, addDrug(program.db));
    // the lot already in stock, and beside it lots sharing all but one of its fields
    const DocumentLine lot = lineOf(amx, 7, 0.5, 0.45, 0.8);
    StockInDocument first(StoreSide::warehouse());
    first.add(lot);
    // Neighbouring lots differing only in batch; the B0011 row begins with B001 yet must not raise
    // it, so batches match exactly.
    for (const char* other : {"B0012", "B0013"})
        first.add(lineOf(amx, 1, 0.5, 0.45, 0.8, other));
    QString error, stored;
    QVERIFY2(first.save(program.db, headerOf("20250310-10001"), "管理员", Now, &stored, &error), qPrintable(error));
    const qint64 existing = program.db.value({"select id from yk_kcsub where 批号 = 'B001'"}).toLongLong();

    DocumentLine line = lot;
    line.quantity = 5;
    if (field == "有效期")
        line.expires = value.toString();
    else if (field == "生产期")
        line.produced = value.toString();
    else if (field == "批号")
        line.batch = value.toString();
    else if (field == "批发价")
        line.wholesalePrice = value.toDouble();
    else if (field == "实进价")
        line.purchasePrice = value.toDouble();
    else if (field == "零售价")
        line.retailPrice = value.toDouble();
    else if (field == "单位")
        line.unit = value.toString();
    StockInDocument second(StoreSide::warehouse());
    second.add(line);
    QVERIFY2(second.save(program.db, headerOf("20250310-10002"), "管理员", Now, &stored, &error), qPrintable(error));

    // The existing lot either grew by 5 or kept its 7.
    QCOMPARE(program.db.value({"select 结存 from yk_kcsub where id = ?", {existing}}).toDouble(), raises ? 12.0 : 7.0);
    QCOMPARE(count(program.db, "yk_kcsub"), raises ? 3 : 4);
    QCOMPARE(count(program.db, "yk_kcsub", "结存 = 1"), 2); // the neighbouring lots untouched
    if (!raises) {
        const auto made = program.db.records({"select * from yk_kcsub where id <> ? and 结存 = 5", {existing}});
        QCOMPARE(made.size(), 1);
        // Compared as text so one check covers both the text and number fields.
        QCOMPARE(made[0].value(field).toString(), value.toString());
    }
}

// On the pharmacy side save uses the yf_ tables and writes no jb_ghsfk ledger rows.
void TstStockIn::pharmacySaveWritesNoLedger()
{
    TestProgram program;
    const QString amx = stockNameOf(program.db, addDrug(program.db));
    StockInDocument document(StoreSide::pharmacy());
    document.add(lineOf(amx, 5, 0.5, 0.45, 0.8));
    QString error, stored;
    QVERIFY2(document.save(program.db, headerOf("20250310-10001", "门诊药房"), "管理员", Now, &stored, &error),
             qPrintable(error));
    QCOMPARE(count(program.db, "jb_ghsfk"), 0);
    QCOMPARE(count(program.db, "yf_rk", "药房 = '门诊药房'"), 1);
    QCOMPARE(count(program.db, "yf_rkyp"), 1);
    QCOMPARE(count(program.db, "yf_kcsub", "药房 = '门诊药房' and 结存 = 5"), 1);
    QCOMPARE(count(program.db, "yk_rk") + count(program.db, "yk_kcsub"), 0);
}

void TstStockIn::failedSaveStoresNothingAndKeepsTheLines()
{
    TestProgram program;
    const QString amx = stockNameOf(program.db, addDrug(program.db));
    // Makes inserts into yk_kcsub fail with the given message and returns the statement that lifts
    // the refusal.
    const Statement allow = refuseWrites(program.db, "full_disk", "insert", "yk_kcsub", "磁盘已满");
    StockInDocument document(StoreSide::warehouse());
    document.add(lineOf(amx, 5, 0.5, 0.45, 0.8));
    document.add(lineOf(amx, 6, 0.5, 0.45, 0.8, "B2"));
    QString error, stored;
    // The failing stock insert leaves no row in any of the four tables, no stored number, and both
    // lines still in the document.
    QVERIFY(!document.save(program.db, headerOf("20250310-10001"), "管理员", Now, &stored, &error));
    QVERIFY2(error.contains("磁盘已满"), qPrintable(error));
    QVERIFY(stored.isEmpty());
    QCOMPARE(document.lines().size(), 2);
    for (const char* table : {"jb_ghsfk", "yk_rkyp", "yk_rk", "yk_kcsub"})
        QCOMPARE(count(program.db, table), 0);

    // once the fault is gone the same document saves under the same number
    QVERIFY(program.db.exec(allow));
    // error is cleared so the second save's check does not see the first failure's text.
    error.clear();
    QVERIFY2(document.save(program.db, headerOf("20250310-10001"), "管理员", Now, &stored, &error), qPrintable(error));
    QCOMPARE(stored, QString("20250310-10001"));
    QCOMPARE(count(program.db, "yk_kcsub"), 2);
}

// plain writes no trailing zeros and no exponent; price uses four decimals and quantity two.
void TstStockIn::numberTexts()
{
    QCOMPARE(NumberText::plain(20.0), QString("20"));
    QCOMPARE(NumberText::plain(1.5), QString("1.5"));
    QCOMPARE(NumberText::plain(0.0), QString("0"));
    QCOMPARE(NumberText::plain(1234567.125), QString("1234567.125"));
    QCOMPARE(NumberText::price(12), QString("12.0000"));
    QCOMPARE(NumberText::quantity(0), QString("0.00"));
}

QTEST_GUILESS_MAIN(TstStockIn)
#include "tst_StockIn.moc"
