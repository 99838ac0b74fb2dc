/*
 * Builds and stores stock-in documents: drugSearch turns the typed text into a catalogue query,
 * checkEntry validates what the entry rows hold and turns it into a DocumentLine, and save writes
 * the pending lines with their header in one transaction. The window calls checkEntry for each add
 * and puts the returned line into the pending lines itself. save then reads those lines, raises
 * the store's stock batch by batch and records each line's trace codes against the batch row that
 * line went into. The pending lines are cleared only after the commit succeeds.
 */
#include "documents/StockIn.h"

#include "db/Database.h"
#include "db/RowsInsert.h"
#include "db/TextSearch.h"
#include "db/Transaction.h"
#include "documents/DocumentNumber.h"
#include "documents/NumberText.h"
#include "trace/TraceBook.h"

#include <cmath>

namespace {

// True for any character above 0x7f, so every non-ASCII character counts; drugSearch then returns
// the empty statement.
bool hasDoubleByte(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return true;
    }
    return false;
}

// Produced and expiry dates go into the line as yyyy-MM-dd text, with no time part.
QString dateText(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

StockInDocument::StockInDocument(StoreSide side)
    : m_side(side)
{
}

Statement StockInDocument::drugSearch(const QString& text)
{
    // Text with a non-ASCII character, or with only blanks, gives the empty statement.
    if (hasDoubleByte(text) || text.trimmed().isEmpty())
        return {};
    const QString pattern = containsPattern(text.trimmed());
    // the catalogue's search tables find the drugs that can hold the text, in the order of their ids; the `like`
    // conditions decide
    const auto select = [&text](const Statement& condition, const QStringList& columns) {
        // The TextSearch source gets the untrimmed text while the like pattern uses the trimmed
        // one; its values come first because its from clause precedes the condition in the SQL.
        const TextSearch::Source source = TextSearch::source(QStringLiteral("jb_yp"), columns, text);
        return Statement{QStringLiteral("select jb_yp.* from %1 where %2 order by %3")
                             .arg(source.from, condition.sql, source.order),
                         source.values + condition.values};
    };
    // The length is counted on the text as typed, blanks included; a 13-character text is matched
    // against 条形码 only, and no other code column is searched.
    if (text.size() == 13)
        return select({QStringLiteral("(条形码 like ? escape '\\')"), {pattern}}, {"条形码"});
    QVariantList values;
    // Six copies of the one pattern, one for each placeholder of the condition below, in the same
    // order as the columns.
    for (int i = 0; i < 6; ++i)
        values << pattern;
    return select({QStringLiteral("(拼音码 like ? escape '\\') or (五笔码 like ? escape '\\')"
                                  " or (自编码 like ? escape '\\') or (供货商 like ? escape '\\')"
                                  " or (产地 like ? escape '\\') or (药品编号 like ? escape '\\')"),
                   values},
                  {"拼音码", "五笔码", "自编码", "供货商", "产地", "药品编号"});
}

QSqlRecord StockInDocument::drugRow(Database& db, qint64 drugId, QString* error, bool* ok)
{
    // value(0) yields an empty record both when the id has no row and when the query fails; ok
    // tells the two apart.
    return db.records({QStringLiteral("select jb_yp.* from jb_yp where id = ?"), {drugId}}, error, ok).value(0);
}

EntryResult StockInDocument::checkEntry(const StockInEntry& e, const PickedDrug& drug)
{
    const auto refuse = &EntryResult::refused;
    EntryResult r;
    // Each refusal returns at once, so the operator sees only the first problem, and its
    // EntryField tells the window where to put the focus.
    if (e.loose && e.whole)
        return refuse(QStringLiteral("散量入库和整量入库只能选择其一！"), EntryField::None);
    if (e.stockName.trimmed().isEmpty())
        return refuse(QStringLiteral("没有选择入库药品！"), EntryField::Search);
    double quantity = 0;
    // Only the ticked row's quantity is read; a zero is refused, but a negative number passes
    // these checks.
    if (e.loose) {
        if (!NumberText::read(e.looseQuantity, &quantity))
            return refuse(QStringLiteral("入库数量不是有效的数字，请重新输入！"), EntryField::LooseQuantity);
        if (quantity == 0)
            return refuse(QStringLiteral("请输入数量"), EntryField::LooseQuantity);
    }
    if (e.whole) {
        if (!NumberText::read(e.wholeQuantity, &quantity))
            return refuse(QStringLiteral("入库数量不是有效的数字，请重新输入！"), EntryField::WholeQuantity);
        if (quantity == 0)
            return refuse(QStringLiteral("请输入数量"), EntryField::WholeQuantity);
    }
    // The batch is required even when no row is ticked, because this check comes before the
    // nothing-ticked return.
    if (e.batch.trimmed().isEmpty())
        return refuse(QStringLiteral("请输入批号"), EntryField::Batch);
    if (!e.loose && !e.whole)
        return r; // nothing ticked: nothing added, the entry is reset all the same

    DocumentLine& line = r.line;
    if (e.loose) {
        if (!NumberText::read(e.looseWholesale, &line.wholesalePrice))
            return refuse(QStringLiteral("批发价不是有效的数字，请重新输入！"), EntryField::LooseWholesale);
        if (!NumberText::read(e.loosePurchase, &line.purchasePrice))
            return refuse(QStringLiteral("实进价不是有效的数字，请重新输入！"), EntryField::LoosePurchase);
        line.quantity = quantity;
    } else {
        double factor = 0;
        // Whole-package entry needs a package factor from edt15 that readPackageFactor accepts;
        // otherwise it is refused with the focus on the whole quantity.
        if (!NumberText::readPackageFactor(e.factor, &factor))
            return refuse(QStringLiteral("该药品的整散换算系数不是正整数，不能按整量入库！"), EntryField::WholeQuantity);
        if (!NumberText::read(e.wholeWholesale, &line.wholesalePrice))
            return refuse(QStringLiteral("批发价不是有效的数字，请重新输入！"), EntryField::WholeWholesale);
        if (!NumberText::read(e.wholePurchase, &line.purchasePrice))
            return refuse(QStringLiteral("实进价不是有效的数字，请重新输入！"), EntryField::WholePurchase);
        // For example, 3 packages with a factor of 10 become a loose quantity of 30, while the
        // wholesale and purchase prices remain per package.
        line.quantity = factor * quantity; // the package prices stay as entered
        // A whole-package line is placed at the grid's current row rather than at the end.
        r.atCursor = true;
    }
    line.quantity = NumberText::round4(line.quantity);
    line.wholesalePrice = NumberText::round4(line.wholesalePrice);
    line.purchasePrice = NumberText::round4(line.purchasePrice);
    line.stockName = e.stockName.trimmed();
    // Retail price, type and unit come from the picked drug, not from the entry rows.
    line.retailPrice = NumberText::round4(drug.retailPrice);
    line.type = drug.type.trimmed();
    line.unit = drug.unit.trimmed();
    line.batch = e.batch.trimmed();
    line.produced = dateText(e.produced);
    line.expires = dateText(e.expires);
    line.pinyin = e.pinyin;
    line.wubi = e.wubi;
    line.ownCode = e.ownCode;
    r.added = true;
    return r;
}

bool StockInDocument::save(Database& db, const StockInHeader& header, const QString& operatorName,
                           const QDateTime& now, QString* storedNumber, QString* error)
{
    // An empty document is refused before any transaction is opened.
    if (m_lines.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有添加任何药品，不能进行保存！");
        return false;
    }
    Transaction tx(db, error);
    if (!tx.isActive())
        return false;

    // the number shown since the header dialog; another program may have stored it meanwhile
    const QString number = DocumentNumber::claim(db, headerTable(), header.number, now.date(), error);
    if (number.isEmpty())
        return false;

    const QString time = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // the supplier ledger's rows and the lines go in together, a few statements for the whole document
    if (m_side.isWarehouse()) {
        QStringList names;
        for (const DocumentLine& line : std::as_const(m_lines))
            names << line.stockName;
        bool ok = false;
        // One catalogue lookup covers all the lines' names instead of one query per line.
        const QHash<QString, QSqlRecord> drugs = StockRule::catalogueRows(db, names, error, &ok);
        if (!ok)
            return false;
        QList<QVariantList> ledger;
        for (const DocumentLine& line : std::as_const(m_lines)) {
            const QVariant supplier = drugs.value(line.stockName).value(QStringLiteral("供货商"));
            ledger << QVariantList{line.stockName, line.purchasePrice, line.quantity,
                                   NumberText::round4(line.purchasePrice * line.quantity), time, line.unit,
                                   supplier.isNull() ? QStringLiteral("") : supplier.toString().trimmed()};
        }
        if (!RowsInsert::insert(db, QStringLiteral("jb_ghsfk"), {"名称", "实进价", "数量", "小计", "入库时间", "单位", "供货商"},
                                ledger, error))
            return false;
    }
    QList<QVariantList> lines;
    for (const DocumentLine& line : std::as_const(m_lines))
        lines << StockRule::lineValues(number, line);
    if (!RowsInsert::insert(db, m_side.table("rkyp"), StockRule::lineColumns(), lines, error))
        return false;
    // The header uses the side's store column, so the same statement serves warehouse and
    // pharmacy.
    if (!db.exec({QStringLiteral("insert into %1(单据号, 供货单位, %2, 经办人, 时间, 操作员, 供货单号)"
                                 " values(?, ?, ?, ?, ?, ?, ?)")
                      .arg(headerTable(), m_side.storeColumn()),
                  {number, header.supplier.trimmed(), header.store.trimmed(), header.handler.trimmed(), time,
                   operatorName.trimmed(), header.deliveryNote.trimmed()}},
                 error))
        return false;

    // the stock rule works on the lines as just stored, in their stored order; the boxes' codes enter the batch
    // rows the lines went into
    const TraceBook::Movement movement{header.stocktake ? QStringLiteral("盘点入库") : QStringLiteral("入库"), number,
                                       header.supplier.trimmed(), operatorName.trimmed(), time};
    // Batch row ids are requested from raiseStocks only when some line carries trace codes.
    const bool codes = std::any_of(m_lines.cbegin(), m_lines.cend(),
                                   [](const DocumentLine& line) { return !line.traceCodes.isEmpty(); });
    QList<qint64> rows;
    if (!StockRule::raiseStocks(db, m_side, header.store, m_lines, error, codes ? &rows : nullptr))
        return false;
    // rows is read by line index, so the codes of line i go to the batch row raised for line i;
    // line numbers in the trace book start at 1.
    for (int i = 0; codes && i < m_lines.size(); ++i) {
        const DocumentLine& line = m_lines.at(i);
        const TraceBook::BatchRef batch{m_side, rows.at(i), header.store.trimmed(), line.stockName, line.batch.trimmed(),
                                        line.expires};
        if (!line.traceCodes.isEmpty() && !TraceBook::receive(db, movement, i + 1, batch, line.traceCodes, error))
            return false;
    }
    // Every earlier return leaves without commit and keeps m_lines, so the operator can try the
    // save again.
    if (!tx.commit(error))
        return false;
    m_lines.clear();
    if (storedNumber)
        *storedNumber = number;
    return true;
}
