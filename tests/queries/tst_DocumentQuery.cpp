/*
 * Checks the statements DocumentQuery builds for the lists of four document kinds: the warehouse
 * or pharmacy side, each with stock-in or stock-out. Each test starts a TestProgram with its own
 * database and fills header and line tables through addHeader and addLine. It then runs a
 * DocumentList's list statement for the document numbers and its totals statement for counts and
 * sums. A header counts in the totals only through lines of its own kind, and the totals multiply
 * each line's prices by its quantity. The last test saves through StockInDocument instead, so the
 * queries must find what the program itself writes.
 */
#include "documents/StockIn.h"
#include "queries/DocumentQuery.h"
#include "support/Lists.h"
#include "support/Fixtures.h"
#include "support/TestProgram.h"
#include "ui/Period.h"

#include <QtTest>

using namespace Fixtures;

// Registers DocumentKind so it can be a QTest column and be read back by QFETCH.
Q_DECLARE_METATYPE(DocumentKind)

namespace {

// The four kinds used throughout: warehouse or pharmacy side, each with in or out.
const DocumentKind YkIn{StoreSide::warehouse(), DocumentKind::In};
const DocumentKind YfIn{StoreSide::pharmacy(), DocumentKind::In};
const DocumentKind YkOut{StoreSide::warehouse(), DocumentKind::Out};
const DocumentKind YfOut{StoreSide::pharmacy(), DocumentKind::Out};

// Adds only the kind column; each _data function adds its own rows after it.
void addKinds()
{
    QTest::addColumn<DocumentKind>("kind");
}

// A header of `kind`; `party` goes into 供货单位 or 领货单位.
void addHeader(Database& db, DocumentKind kind, const QString& number, const QString& time, const QVariantMap& fields = {})
{
    // The party column follows the direction and the store column follows the side. Fields given
    // by the caller replace these defaults, because insert overwrites an existing key.
    QVariantMap row{{"单据号", number},
                    {kind.isIn() ? "供货单位" : "领货单位", kind.isIn() ? "国药控股" : "门诊药房"},
                    {kind.side.storeColumn(), kind.side.pick("中心药库", "门诊药房")},
                    {"经办人", "张三"},
                    {"时间", time},
                    {"操作员", "管理员"}};
    // Only stock-in headers get a delivery note, "FH-" plus the number, which the quick search can
    // match.
    if (kind.isIn())
        row.insert("供货单号", "FH-" + number);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    insertRow(db, kind.headerTable(), row);
}

void addLine(Database& db, DocumentKind kind, const QString& number, double quantity, const QVariantMap& fields = {})
{
    // Per-unit prices of 0.5, 0.45 and 0.8, which the totals multiply by the quantity.
    QVariantMap row{{"单据号", number}, {"名称", "阿莫西林胶囊\\0.25g*24\\华北制药"}, {"数量", quantity},
                    {"批发价", 0.5},    {"实进价", 0.45},                            {"零售价", 0.8},
                    {"批号", "B001"},   {"生产期", "2025-01-01"},                    {"有效期", "2097-01-01"},
                    {"类型", "西药"},   {"单位", "粒"}};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    insertRow(db, kind.linesTable(), row);
}

// Collects 单据号 in the order the statement returns them. A failed statement only logs a warning, so
// the comparison that follows reports it as a wrong list.
QStringList numbers(Database& db, const Statement& list)
{
    QStringList result;
    bool ok = false;
    QString error;
    for (const QSqlRecord& r : db.records(list, &error, &ok))
        result << r.value("单据号").toString();
    if (!ok)
        qWarning("list statement failed: %s", qPrintable(error));
    return result;
}

QString totalsOf(Database& db, const Statement& totals)
{
    // Runs the totals statement and formats the result into the 合计 text the list shows.
    return Lists::totalsText(db, totals, &DocumentQuery::readTotals, &DocumentQuery::totalsText);
}

} // namespace

class TstDocumentQuery : public QObject
{
    Q_OBJECT
private slots:
    void namesOfTheFourWindows_data();
    void namesOfTheFourWindows();
    void emptyTableAndHeadersWithoutLines_data() { addKinds(); dataOfKinds(); }
    void emptyTableAndHeadersWithoutLines();
    void quickSearchMatchesTypedSignsThemselves_data();
    void quickSearchMatchesTypedSignsThemselves();
    void stockOutOrderOnOpeningAndAfterASearch();
    void advancedCriteriaCombine_data();
    void advancedCriteriaCombine();
    void stockOutDetailShowsEveryLineOnce_data() { addKinds(); QTest::newRow("warehouse") << YkOut; QTest::newRow("pharmacy") << YfOut; }
    void stockOutDetailShowsEveryLineOnce();
    void detailOfADocumentWithoutLines();
    void aSavedPurchaseIsFoundAndTotalled();

private:
    // One row per kind, for _data functions that have already called addKinds.
    static void dataOfKinds();
};

void TstDocumentQuery::dataOfKinds()
{
    QTest::newRow("warehouse stock-in") << YkIn;
    QTest::newRow("pharmacy stock-in") << YfIn;
    QTest::newRow("warehouse stock-out") << YkOut;
    QTest::newRow("pharmacy stock-out") << YfOut;
}

// For each kind: the list window name, caption, detail window, advanced window, advanced caption
// and list columns, then the print kinds of a single document and of the whole list. Only the
// stock-in columns include 供货单号.
void TstDocumentQuery::namesOfTheFourWindows_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("printKinds");
    QTest::newRow("warehouse stock-in") << YkIn
        << QStringList{"TfrmYkRkCx", "药库-入库单查询(双击表格查看清单)", "TfrmYkRkCxS", "TfrmYkGjCx", "药库-入库查询-高级查询",
                       "单据号,供货单位,供货单号,药库,经办人,时间,操作员"}
        << QList<int>{9, 90};
    QTest::newRow("pharmacy stock-in") << YfIn
        << QStringList{"TfrmYfRkCx", "药房-入库单查询(双击表格查看清单)", "TfrmYfRkCxS", "TfrmYfGjCx", "药房-入库查询-高级查询",
                       "单据号,供货单位,供货单号,药房,经办人,时间,操作员"}
        << QList<int>{22, 220};
    QTest::newRow("warehouse stock-out") << YkOut
        << QStringList{"TfrmYkCkCx", "药库-出库单查询(双击表格查看清单)", "TfrmYkCkCxS", "TfrmYkCkGjCx", "药库-出库查询-高级查询",
                       "单据号,领货单位,药库,经办人,时间,操作员"}
        << QList<int>{12, 120};
    QTest::newRow("pharmacy stock-out") << YfOut
        << QStringList{"TfrmYfCkCx", "药房-出库单查询(双击表格查看清单)", "TfrmYfCkCxS", "TfrmYfCkGjCx", "药房-出库查询-高级查询",
                       "单据号,领货单位,药房,经办人,时间,操作员"}
        << QList<int>{25, 250};
}

void TstDocumentQuery::namesOfTheFourWindows()
{
    QFETCH(DocumentKind, kind);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, printKinds);
    QCOMPARE(DocumentQuery::windowName(kind), names[0]);
    QCOMPARE(DocumentQuery::caption(kind), names[1]);
    QCOMPARE(DocumentQuery::detailWindowName(kind), names[2]);
    QCOMPARE(DocumentQuery::advancedWindowName(kind), names[3]);
    QCOMPARE(DocumentQuery::advancedCaption(kind), names[4]);
    QCOMPARE(DocumentQuery::listColumns(kind).join(','), names[5]);
    QCOMPARE(DocumentQuery::documentPrintKind(kind), printKinds[0]);
    QCOMPARE(DocumentQuery::listPrintKind(kind), printKinds[1]);
}

void TstDocumentQuery::emptyTableAndHeadersWithoutLines()
{
    QFETCH(DocumentKind, kind);
    TestProgram p;
    // Zero totals still show two decimals for each sum.
    const QString zero = "合计：单据[0] 数量[0.00] 批发价[0.00] 实进价[0.00] 零售价[0.00]";
    QCOMPARE(numbers(p.db, DocumentQuery::opening(kind).list), QStringList());
    QCOMPARE(totalsOf(p.db, DocumentQuery::opening(kind).totals), zero);

    // headers without lines are listed but neither counted nor summed
    addHeader(p.db, kind, "20260101-10001", "2026-01-01 08:00:00");
    addHeader(p.db, kind, "20260101-10002", "2026-01-01 09:00:00");
    // Both headers are listed, though neither has a line yet.
    QCOMPARE(numbers(p.db, DocumentQuery::opening(kind).list).size(), 2);
    QCOMPARE(totalsOf(p.db, DocumentQuery::opening(kind).totals), zero);

    // lines of another store's or direction's documents and lines without a header count nowhere
    addLine(p.db, kind, "20260101-10002", 10);
    addLine(p.db, kind, "20260101-10002", 20, {{"批发价", 1.25}, {"零售价", QVariant()}});
    addLine(p.db, kind, "20260101-99999", 1000);
    // From the two lines of 10002: quantity 10 + 20 = 30; 批发价 10×0.5 + 20×1.25 = 30; 实进价 30×0.45 =
    // 13.5; 零售价 10×0.8 plus nothing for the null = 8.
    const QString one = "合计：单据[1] 数量[30.00] 批发价[30.00] 实进价[13.50] 零售价[8.00]";
    QCOMPARE(totalsOf(p.db, DocumentQuery::opening(kind).totals), one);
    QCOMPARE(totalsOf(p.db, DocumentQuery::quickSearch(kind, "").totals), one);
    // "10001" finds only the header without lines, so the sums stay zero.
    QCOMPARE(totalsOf(p.db, DocumentQuery::quickSearch(kind, "10001").totals), zero);
    QCOMPARE(totalsOf(p.db, DocumentQuery::quickSearch(kind, "nothing like it").totals), zero);
    QCOMPARE(numbers(p.db, DocumentQuery::quickSearch(kind, "nothing like it").list), QStringList());
}

void TstDocumentQuery::quickSearchMatchesTypedSignsThemselves_data()
{
    addKinds();
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Each header below holds one sign in one field: 1 a quote in the party, 2 a percent sign in
    // the store, 3 an underscore in the operator and 4 a backslash in the handler. Each sign must
    // therefore match only the document that holds it literally.
    const QStringList all{"20260101-10001", "20260101-10002", "20260101-10003", "20260101-10004"};
    // Three of the four kinds, each row named after the kind's window.
    for (const DocumentKind kind : {YkIn, YkOut, YfOut}) {
        const QString name = DocumentQuery::windowName(kind) + ": ";
        QTest::newRow(qPrintable(name + "a quote")) << kind << "'" << QStringList{"20260101-10001"};
        QTest::newRow(qPrintable(name + "a percent sign")) << kind << "%" << QStringList{"20260101-10002"};
        QTest::newRow(qPrintable(name + "an underscore")) << kind << "_" << QStringList{"20260101-10003"};
        QTest::newRow(qPrintable(name + "a backslash")) << kind << "\\" << QStringList{"20260101-10004"};
        // The blanks around the text are trimmed, leaving O'B.
        QTest::newRow(qPrintable(name + "blanks around are dropped")) << kind << "  O'B " << QStringList{"20260101-10001"};
        QTest::newRow(qPrintable(name + "Chinese text searches")) << kind << "李四" << QStringList{"20260101-10002"};
        // the rows the headers' search tables find first (short substrings, trigrams): the same documents come back
        QTest::newRow(qPrintable(name + "two letters in any case")) << kind << " 'b" << QStringList{"20260101-10001"};
        QTest::newRow(qPrintable(name + "letters in any case")) << kind << "o'bRIEN" << QStringList{"20260101-10001"};
        QTest::newRow(qPrintable(name + "signs among letters")) << kind << "50%库" << QStringList{"20260101-10002"};
        QTest::newRow(qPrintable(name + "an underscore among letters")) << kind << "p_1" << QStringList{"20260101-10003"};
        // "0101-1000" is part of every number, so all four documents come back.
        QTest::newRow(qPrintable(name + "the number's digits")) << kind << "0101-1000" << all;
        QTest::newRow(qPrintable(name + "an empty box lists all")) << kind << "" << all;
    }
    QTest::newRow("stock-in searches the delivery note") << YkIn << "FH-20260101-10003" << QStringList{"20260101-10003"};
    // Stock-out headers carry no delivery note, and no other field holds "FH-".
    QTest::newRow("stock-out has no delivery note") << YkOut << "FH-" << QStringList{};
}

void TstDocumentQuery::quickSearchMatchesTypedSignsThemselves()
{
    QFETCH(DocumentKind, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    TestProgram p;
    const QString party = kind.isIn() ? "供货单位" : "领货单位";
    addHeader(p.db, kind, "20260101-10001", "2026-01-01 08:00:00", {{party, "O'Brien"}});
    addHeader(p.db, kind, "20260101-10002", "2026-01-01 08:00:01", {{kind.side.storeColumn(), "50%库"}, {"经办人", "李四"}});
    addHeader(p.db, kind, "20260101-10003", "2026-01-01 08:00:02", {{"操作员", "op_1"}});
    addHeader(p.db, kind, "20260101-10004", "2026-01-01 08:00:03", {{"经办人", "a\\b"}});
    // Line i has quantity i, so the expected quantity is the sum of the last digits of the
    // expected numbers; all four give 1+2+3+4 = 10.
    for (int i = 1; i <= 4; ++i)
        addLine(p.db, kind, QString("20260101-1000%1").arg(i), i);
    const DocumentList found = DocumentQuery::quickSearch(kind, text);
    QCOMPARE(numbers(p.db, found.list), expected);
    DocumentTotals totals;
    QString error;
    QVERIFY2(DocumentQuery::readTotals(p.db, found.totals, &totals, &error), qPrintable(error));
    QCOMPARE(totals.count, qint64(expected.size()));
    double quantity = 0;
    for (const QString& n : expected)
        quantity += n.right(1).toInt();
    QCOMPARE(totals.quantity, quantity);
}

void TstDocumentQuery::stockOutOrderOnOpeningAndAfterASearch()
{
    TestProgram p;
    // Inserted out of time order, so the stored order and the time order differ.
    addHeader(p.db, YkOut, "20260102-10001", "2026-01-02 10:00:00");
    addHeader(p.db, YkOut, "20260101-10001", "2026-01-01 10:00:00");
    addHeader(p.db, YkOut, "20260103-10001", "2026-01-03 10:00:00");
    // Opening a stock-out list reverses it: the latest document comes first.
    QCOMPARE(numbers(p.db, DocumentQuery::opening(YkOut).list),
             (QStringList{"20260103-10001", "20260102-10001", "20260101-10001"}));
    // a cleared search box lists them as stored
    // a search lists them as stored, whether its rows come through the headers' search tables or not, and so does a
    // cleared search box
    for (const QString text : {"", "0", "01", "-10", "10001"})
        QCOMPARE(numbers(p.db, DocumentQuery::quickSearch(YkOut, text).list),
                 (QStringList{"20260102-10001", "20260101-10001", "20260103-10001"}));
    // stock-in lists keep the stored order on opening too
    addHeader(p.db, YkIn, "20260102-10001", "2026-01-02 10:00:00");
    addHeader(p.db, YkIn, "20260101-10001", "2026-01-01 10:00:00");
    // Stock-in opening keeps the insertion order, 0102 before 0101.
    QCOMPARE(numbers(p.db, DocumentQuery::opening(YkIn).list), (QStringList{"20260102-10001", "20260101-10001"}));
}

void TstDocumentQuery::advancedCriteriaCombine_data()
{
    addKinds();
    // The four criteria, in order: party, store, handler and operator. A value applies only where
    // its tick is set.
    QTest::addColumn<QList<bool>>("ticked");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("expected");
    const QList<bool> none{false, false, false, false};
    for (const DocumentKind kind : {YkIn, YfOut}) {
        const QString name = DocumentQuery::windowName(kind) + ": ";
        QTest::newRow(qPrintable(name + "nothing ticked: the whole period, midnight included"))
            << kind << none << QStringList{"A", "B", "", ""} << QStringList{"1", "2", "3", "4"};
        QTest::newRow(qPrintable(name + "party and handler"))
            << kind << QList<bool>{true, false, true, false} << QStringList{" A ", "", "张三", ""} << QStringList{"1"};
        QTest::newRow(qPrintable(name + "store and operator"))
            << kind << QList<bool>{false, true, false, true} << QStringList{"", "二号库", "", "op"} << QStringList{"3"};
        QTest::newRow(qPrintable(name + "all four"))
            << kind << QList<bool>{true, true, true, true} << QStringList{"B", "二号库", "李四", "op"} << QStringList{"3"};
        QTest::newRow(qPrintable(name + "a ticked empty value finds empty fields only"))
            << kind << QList<bool>{false, false, true, false} << QStringList{"", "", "", ""} << QStringList{"4"};
        QTest::newRow(qPrintable(name + "an unticked value adds nothing"))
            << kind << QList<bool>{false, false, false, true} << QStringList{"nobody", "", "", "管理员"}
            << QStringList{"1", "2", "4"};
        QTest::newRow(qPrintable(name + "a quote in a value matches itself"))
            << kind << QList<bool>{true, false, false, false} << QStringList{"A' or '1'='1", "", "", ""} << QStringList{};
    }
}

void TstDocumentQuery::advancedCriteriaCombine()
{
    QFETCH(DocumentKind, kind);
    QFETCH(QList<bool>, ticked);
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);
    TestProgram p;
    const QString party = kind.isIn() ? "供货单位" : "领货单位";
    const QString store = kind.side.storeColumn();
    addHeader(p.db, kind, "1", "2009-04-15 00:00:00", {{party, "A"}, {"经办人", "张三"}});
    addHeader(p.db, kind, "2", "2009-04-15 12:00:00", {{party, "A"}, {"经办人", "李四"}});
    addHeader(p.db, kind, "3", "2009-04-15 23:59:59", {{party, "B"}, {store, "二号库"}, {"经办人", "李四"}, {"操作员", "op"}});
    addHeader(p.db, kind, "4", "2009-04-15 08:00:00", {{party, "B"}, {"经办人", ""}});
    addHeader(p.db, kind, "5", "2009-04-14 23:59:59", {{party, "A"}, {"经办人", "张三"}});
    addHeader(p.db, kind, "6", "2009-04-16 00:00:00", {{party, "A"}, {"经办人", "张三"}});
    // Every document but 4 gets one line of quantity 1, so the summed quantity equals the number
    // of counted documents.
    for (const QString n : {"1", "2", "3", "5", "6"})
        addLine(p.db, kind, n, 1);
    QList<DocumentCriterion> criteria;
    for (int i = 0; i < 4; ++i)
        criteria << DocumentCriterion{ticked[i], values[i]};
    const DocumentList found =
        DocumentQuery::advanced(kind, presetPeriod(PeriodPreset::Today, QDate(2009, 4, 15)), criteria);
    QStringList listed = numbers(p.db, found.list);
    // Sorted because this test checks which documents are found, not their order.
    listed.sort();
    QCOMPARE(listed, expected);
    DocumentTotals totals;
    QString error;
    QVERIFY2(DocumentQuery::readTotals(p.db, found.totals, &totals, &error), qPrintable(error));
    // document 4 has no lines
    QCOMPARE(totals.count, qint64(expected.size() - expected.count("4")));
    QCOMPARE(totals.quantity, double(totals.count));
}

void TstDocumentQuery::stockOutDetailShowsEveryLineOnce()
{
    QFETCH(DocumentKind, kind);
    TestProgram p;
    const QString name = "阿莫西林胶囊\\0.25g*24\\华北制药";
    // two batch rows that agree in name, number and dates; the line lowered the second
    addStock(p.db, kind.side, name, {{"结存", 7}});
    const qint64 lowered = addStock(p.db, kind.side, name, {{"结存", 3}});
    const qint64 gone = addStock(p.db, kind.side, name, {{"批号", "B002"}, {"结存", 0}});
    addHeader(p.db, kind, "D1", "2026-01-01 08:00:00");
    // The line points, through the side's batch column, at the stock row lowered to 3, so the
    // detail must show 3 once, not 7 and not both rows.
    addLine(p.db, kind, "D1", 5, {{kind.side.batchColumn(), lowered}});
    addLine(p.db, kind, "D1", 2, {{"批号", "B002"}, {kind.side.batchColumn(), gone}});
    // The second line's stock row is deleted, yet the line must still be shown, with a null 结存.
    p.db.exec({QString("delete from %1 where id = ?").arg(kind.side.table("kcsub")), {gone}});

    // The blanks around the number are trimmed.
    const DocumentList detail = DocumentQuery::detail(kind, " D1 ");
    const QList<QSqlRecord> rows = p.db.records(detail.list);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("数量").toDouble(), 5.0);
    QCOMPARE(rows[0].value("结存").toDouble(), 3.0);
    QCOMPARE(rows[1].value("批号").toString(), QString("B002"));
    QVERIFY(rows[1].value("结存").isNull());
    QStringList fields;
    for (int i = 0; i < rows[0].count(); ++i)
        fields << rows[0].fieldName(i);
    QCOMPARE(fields, DocumentQuery::detailColumns(kind));
    DocumentTotals totals;
    QString error;
    QVERIFY2(DocumentQuery::readTotals(p.db, detail.totals, &totals, &error), qPrintable(error));
    // Quantity 5 + 2 = 7 times the line prices gives 7×0.5 = 3.50, 7×0.45 = 3.15 and 7×0.8 = 5.60.
    // 记录 counts lines, not documents.
    QCOMPARE(DocumentQuery::detailTotalsText(totals),
             QString("合计：记录[2] 数量[7.00] 批发价[3.50] 实进价[3.15] 零售价[5.60]"));
}

void TstDocumentQuery::detailOfADocumentWithoutLines()
{
    TestProgram p;
    addHeader(p.db, YfIn, "D1", "2026-01-01 08:00:00");
    // A line of another number, D2, that has no header must not show in D1's detail.
    addLine(p.db, YfIn, "D2", 5);
    const DocumentList detail = DocumentQuery::detail(YfIn, "D1");
    QVERIFY(p.db.records(detail.list).isEmpty());
    DocumentTotals totals;
    QString error;
    QVERIFY2(DocumentQuery::readTotals(p.db, detail.totals, &totals, &error), qPrintable(error));
    QCOMPARE(DocumentQuery::detailTotalsText(totals),
             QString("合计：记录[0] 数量[0.00] 批发价[0.00] 实进价[0.00] 零售价[0.00]"));
}

void TstDocumentQuery::aSavedPurchaseIsFoundAndTotalled()
{
    TestProgram p;
    const QString name = stockNameOf(p.db, addDrug(p.db));
    StockInDocument purchase(StoreSide::warehouse());
    // Two lines of 12 and 3 in batches B1 and B2, so the document's quantity is 15.
    for (const auto& [quantity, batch] : {std::pair{12.0, "B1"}, {3.0, "B2"}}) {
        DocumentLine line = purchaseLine(name, quantity);
        line.batch = batch;
        purchase.add(line);
    }
    QString number, error;
    // save fills number with the stored document number, and the list is then compared against it.
    QVERIFY2(purchase.save(p.db, {"20260301-10001", "国药控股", "中心药库", "张三", "FH-9"}, "管理员",
                           QDateTime(QDate(2026, 3, 1), QTime(0, 0)), &number, &error),
             qPrintable(error));
    // "FH-9" is the delivery note passed to save, and the quick search matches it.
    const DocumentList found = DocumentQuery::quickSearch(YkIn, "FH-9");
    QCOMPARE(numbers(p.db, found.list), QStringList{number});
    QCOMPARE(totalsOf(p.db, found.totals), QString("合计：单据[1] 数量[15.00] 批发价[7.50] 实进价[6.75] 零售价[12.00]"));
    // The document saved at midnight of that day falls inside Today's period, so the advanced
    // search with no criteria gives the same totals.
    const DocumentList saved =
        DocumentQuery::advanced(YkIn, presetPeriod(PeriodPreset::Today, QDate(2026, 3, 1)), {});
    QCOMPARE(totalsOf(p.db, saved.totals), totalsOf(p.db, found.totals));
    const DocumentList detail = DocumentQuery::detail(YkIn, number);
    // One detail row per saved line.
    QCOMPARE(p.db.records(detail.list).size(), 2);
}

QTEST_MAIN(TstDocumentQuery)
#include "tst_DocumentQuery.moc"
