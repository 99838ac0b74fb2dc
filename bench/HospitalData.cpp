/*
 * Builds the synthetic hospital database the benchmarks run on, and hands each benchmark process
 * its own copy. A Generator with a fixed seed fills a fresh file in one transaction. It writes
 * master data and a drug catalogue first. It then writes a day-by-day run of stock-in, issue and
 * pharmacy-out documents with occasional repricings, keeping every warehouse batch and pharmacy
 * row in memory and writing their final stock only at the end. Before the fill it drops search
 * indexes, document sums, triggers and the stamp, so makeHospitalDatabase can set the result aside
 * as the older file and let the program's own opening upgrade a copy. The remaining functions
 * cache that file per scale in the temp folder, copy it or clone it onto a server for each
 * process, and run Google Benchmark inside an offscreen QApplication.
 */
#include "HospitalData.h"

#include <unistd.h>

#include "admin/ServerMigration.h"
#include "support/Cluster.h"
#include "db/DocumentSums.h"
#include "db/TextSearch.h"
#include "db/Transaction.h"
#include "documents/StockRule.h"
#include "ui/RecordGrid.h"
#include "ui/RecordModel.h"
#include "documents/NumberText.h"
#include "masterdata/FirstRunContent.h"
#include "masterdata/InputCode.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// One deterministic stream of choices: the same seed gives the same hospital on every machine.
class Dice
{
public:
    // Every value the generator draws comes from this one engine, so the order of the calls fixes
    // the data: drawing one more value anywhere shifts everything drawn after it.
    explicit Dice(quint64 seed) : m_engine(seed) {}
    // 0 ≤ value < n
    int below(qint64 n) { return n <= 1 ? 0 : int(m_engine() % quint64(n)); }
    // Inclusive at both ends: between(5, 35) calls below(31), which gives 0..30, then adds 5.
    int between(int low, int high) { return low + below(high - low + 1); }
    // Keeps the top 53 bits and divides by 2^53, giving a value in [0, 1) that uses a double's
    // full precision.
    double unit() { return double(m_engine() >> 11) / double(1ull << 53); }
    // True with probability p: with p ≤ 0 it is never true, and with p ≥ 1 it is always true.
    bool chance(double p) { return unit() < p; }
    // Expects a non-empty list. below gives 0 for sizes 0 and 1, so a one-element list always
    // yields that element.
    template <typename T> const T& pick(const QList<T>& list) { return list.at(below(list.size())); }

private:
    std::mt19937_64 m_engine;
};

double cents(double value)
{
    // Rounds to two decimals: 3.456 becomes 345.6, then 346, then 3.46.
    return std::round(value * 100.0) / 100.0;
}

// One dosage form with its units, the package factor, the specifications to draw from and a
// wholesale price range.
struct Form
{
    QString name;   // 胶囊; a form ending in 用 goes before the generic name (注射用头孢曲松钠)
    QString unit;   // the loose unit
    QString whole;  // the package unit
    int factor;     // loose units in a package
    QStringList specs;
    double low, high; // wholesale price range of one loose unit
};

const QList<Form>& forms()
{
    // Built once on the first call. The order matters only to formNamed's fallback, which returns
    // the first entry.
    static const QList<Form> list{
        {"片", "盒", "箱", 100, {"0.25g*24片", "0.5g*12片", "10mg*30片", "5mg*28片", "50mg*20片", "0.1g*100片"}, 3, 60},
        {"胶囊", "盒", "箱", 100, {"0.25g*24粒", "0.5g*12粒", "0.15g*10粒", "20mg*14粒", "0.2g*20粒"}, 4, 80},
        {"缓释片", "盒", "箱", 80, {"30mg*7片", "0.5g*30片", "47.5mg*7片", "0.2g*10片"}, 10, 120},
        {"肠溶片", "盒", "箱", 80, {"20mg*14片", "100mg*30片", "40mg*7片"}, 5, 90},
        {"分散片", "盒", "箱", 100, {"0.125g*12片", "0.25g*10片"}, 5, 40},
        {"颗粒", "盒", "箱", 60, {"0.125g*6袋", "10g*9袋", "5g*12袋"}, 8, 45},
        {"注射液", "支", "盒", 10, {"2ml:10mg", "1ml:5mg", "10ml:0.5g", "5ml:0.1g", "250ml:0.5g"}, 1, 150},
        {"注射用", "瓶", "盒", 10, {"0.5g", "1.0g", "2.0g", "0.25g"}, 3, 200},
        {"口服溶液", "瓶", "箱", 40, {"100ml", "60ml:0.6g", "10ml*6支"}, 8, 50},
        {"干混悬剂", "盒", "箱", 60, {"0.125g*6包", "0.1g*12包"}, 10, 40},
        {"滴眼液", "支", "盒", 20, {"5ml:15mg", "8ml:24mg", "10ml:0.3%"}, 8, 60},
        {"眼膏", "支", "盒", 20, {"2.5g", "3.5g:17.5mg"}, 5, 30},
        {"软膏", "支", "盒", 20, {"10g", "15g:0.15g", "5g:0.1g"}, 4, 40},
        {"乳膏", "支", "盒", 20, {"10g", "20g:0.2g"}, 5, 45},
        {"丸", "盒", "箱", 50, {"6g*10袋", "0.2g*60丸", "9g*10丸"}, 10, 60},
        {"口服液", "盒", "箱", 40, {"10ml*10支", "10ml*6支"}, 12, 70},
    };
    return list;
}

// The forms a category of medicine comes in, by name.
QStringList formsOf(const QString& category)
{
    // Eye and skin categories get only their local forms, and the diagnostic and emergency
    // categories only injectables.
    if (category == QStringLiteral("眼科用药"))
        return {"滴眼液", "眼膏"};
    if (category == QStringLiteral("皮肤科用药"))
        return {"软膏", "乳膏"};
    if (category == QStringLiteral("中成药"))
        return {"片", "胶囊", "颗粒", "丸", "口服液", "注射液"};
    if (category == QStringLiteral("诊断用药") || category == QStringLiteral("麻醉及急救药"))
        return {"注射液", "注射用"};
    // Any other category, including one read with an empty name, draws from the general oral and
    // injectable forms.
    return {"片", "胶囊", "缓释片", "肠溶片", "分散片", "颗粒", "注射液", "注射用", "口服溶液", "干混悬剂"};
}

// Linear search by name. Every name formsOf returns is in forms(), so drugs() never reaches the
// fallback to the first form.
const Form& formNamed(const QString& name)
{
    for (const Form& f : forms()) {
        if (f.name == name)
            return f;
    }
    return forms().first();
}

// Thirty places, used both for supplier names (by index) and for makers (30 places × 5 kinds = 150
// maker names).
const QStringList Places{"华北", "石家庄", "哈尔滨", "上海", "北京", "浙江", "江苏", "山东", "四川", "广州",
                         "重庆", "湖南", "天津", "西安", "吉林", "长春", "江西", "福建", "海南", "云南",
                         "贵州", "安徽", "河南", "湖北", "辽宁", "山西", "广西", "深圳", "成都", "武汉"};
const QStringList MakerKinds{"制药有限公司", "药业股份有限公司", "制药厂", "医药集团有限公司", "生物制药有限公司"};
const QStringList SupplierKinds{"医药有限公司", "医药股份有限公司", "药业配送有限公司"};
const QStringList Pharmacies{"门诊药房", "住院药房", "急诊药房", "儿科药房", "中药房"};
// Parallel to Pharmacies. The weights add up to 100, which pickPharmacy's roll of below(100)
// relies on.
const QList<int> PharmacyWeights{35, 35, 12, 10, 8};
const QStringList Departments{"门诊", "住院部", "内科", "外科", "儿科", "妇产科", "急诊科", "骨科", "中医科"};
const QStringList Handlers{"张伟", "王芳", "李娜", "刘洋", "陈静", "杨帆"};
// The single warehouse store, named on every stock-in and issue header and on every warehouse
// batch row.
const QString Warehouse = QStringLiteral("中心药库");
// The share of the stock-in lines that go to the busy drugs.
constexpr double BusyShare = 0.25;
const QString Operator = QStringLiteral("管理员");

struct Generic
{
    QString name;
    QString category;
};

// Reads the generic names grouped under "[category]" header lines. Blank lines and lines starting
// with # are skipped, and a name seen before any header gets an empty category. When the file
// cannot be opened it sets error and returns an empty list, which run() treats as failure.
QList<Generic> readGenerics(QString* error)
{
    QFile file(QStringLiteral(YKYF_BENCH_DATA_DIR "/generic_names.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(file.fileName());
        return {};
    }
    QList<Generic> list;
    QString category;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('['))
            category = line.mid(1, line.size() - 2);
        else
            list.append({line, category});
    }
    return list;
}

// Builds a 13-digit barcode from "69", the serial zero-padded to ten digits, and a check digit.
// Serial 1 gives the body 690000000001. The weighted sum is 6·1 + 9·3 + 1·3 = 36, so the check
// digit is (10 − 6) % 10 = 4 and the code is 6900000000014.
QString barcodeOf(qint64 serial)
{
    // 69 (the country prefix), eleven digits and the EAN-13 check digit
    const QString body = QStringLiteral("69") + QStringLiteral("%1").arg(serial, 10, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (body.at(i).digitValue()) * (i % 2 ? 3 : 1);
    // The outer % 10 turns a result of 10 into 0 when the sum is a multiple of ten.
    return body + QString::number((10 - sum % 10) % 10);
}

// In-memory copy of one jb_yp row. Its index in m_drugs is the reference that batches, suppliers
// and the busy list use.
struct Drug
{
    QString name, spec, maker, stockName, unit, whole, type, category, supplier, number, barcode, pinyin, wubi;
    // retail is the catalogue price. reprice changes only batch and row prices and leaves this one
    // alone, so stockIn can tell that a lot was repriced.
    double wholesale = 0, retail = 0;
    int factor = 1;
    int lastBatch = -1; // the batch a later delivery of the same lot raises
};

// One warehouse stock row. Its index + 1 becomes its id in yk_kcsub and the 库存ID written on issue
// lines.
struct WarehouseBatch
{
    int drug;
    QString batch, produced, expires;
    double wholesale, purchase, retail;
    // Rises with each delivery and falls with each issue. It is written to the database only once,
    // by batchRows.
    double stock = 0;
    int activeAt = -1;      // position in the list of batches in stock
    QList<int> pharmacies;  // the pharmacies it is issued to
    QList<int> rows;        // pharmacy rows made from it
};

// One pharmacy stock row. Its index + 1 becomes its id in yf_kcsub and the 药房库存ID written on
// pharmacy-out lines.
struct PharmacyRow
{
    int batch;    // the warehouse batch it came from
    int pharmacy;
    double retail;
    double stock = 0;
    int activeAt = -1;
};

// Rows in stock picked at random; a row leaves the list when its stock is gone.
struct ActiveList
{
    // Each row's activeAt holds its position in items, which lets drop remove any row in constant
    // time.
    std::vector<int> items;
    template <typename Row> void add(std::vector<Row>& rows, int i)
    {
        // Adding a row already in the list does nothing, so stockIn and issue can call add on
        // every delivery.
        if (rows[i].activeAt >= 0)
            return;
        rows[i].activeAt = int(items.size());
        items.push_back(i);
    }
    template <typename Row> void drop(std::vector<Row>& rows, int i)
    {
        const int at = rows[i].activeAt;
        if (at < 0)
            return;
        // Moves the last item into the hole. For items [4, 7, 9], dropping 4 (at 0) sets items[0]
        // = 9 and row 9's activeAt to 0, leaving [9, 7]. The order is not kept, which is harmless
        // because picks are random. Dropping the last item writes it onto itself, then pops it and
        // clears it.
        items[at] = items.back();
        rows[items[at]].activeAt = at;
        items.pop_back();
        rows[i].activeAt = -1;
    }
};

// Holds the whole state of one fill. run() is its only entry and calls the private steps in a
// fixed order inside one transaction.
class Generator
{
public:
    // The fixed seed makes two runs at the same scale produce identical files. counts is filled in
    // as rows are written.
    Generator(Database& db, const HospitalScale& scale, HospitalCounts& counts)
        : m_db(db), m_scale(scale), m_counts(counts), m_dice(20231212)
    {
    }

    bool run(QString* error, const std::function<void(const QString&)>& progress);

private:
    // Rebinds the query to the database's connection before preparing. On failure, error carries
    // the message followed by the SQL.
    bool prepare(QSqlQuery& query, const QString& sql, QString* error)
    {
        query = QSqlQuery(m_db.connection());
        if (query.prepare(sql))
            return true;
        *error = errorText(query.lastError()) + QStringLiteral(": ") + sql;
        return false;
    }
    // Binds the values by position in order, so a statement prepared once can be run again with
    // new values.
    bool exec(QSqlQuery& query, const QVariantList& values, QString* error)
    {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        if (query.exec())
            return true;
        *error = errorText(query.lastError());
        return false;
    }

    bool masterData(QString* error);
    bool drugs(QString* error);
    bool days(QString* error);
    bool stockIn(const QDate& day, int lines, QString* error);
    bool issue(const QDate& day, int lines, QString* error);
    bool pharmacyOut(const QDate& day, int lines, QString* error);
    bool reprice(const QDate& day, bool warehouse, QString* error);
    bool batchRows(QString* error);
    bool dropLaterStructure(QString* error);
    static QStringList olderIndexes();
    // Numbers documents per table and per day. The first document of a day gets that day's
    // yyyyMMdd digits followed by -10001, and the next gets -10002.
    QString number(const QString& table, const QDate& day)
    {
        // operator[] creates a counter of 0 for an unseen key. The key joins table and day, so
        // stock-in and issue documents of the same day are numbered independently.
        int& sequence = m_sequences[table + day.toString(QStringLiteral("yyyyMMdd"))];
        return day.toString(QStringLiteral("yyyyMMdd")) + '-' + QString::number(10001 + sequence++);
    }
    QString timeOn(const QDate& day)
    {
        // Gives hours 8 to 17 with a random minute and second. Each call draws three values, so it
        // advances the stream.
        return QDateTime(day, QTime(8 + m_dice.below(10), m_dice.below(60), m_dice.below(60)))
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // A maker runs each product line a few days a month: its lots of a month share a production day.
    QDate productionDay(const Drug& drug, const QDate& around) const
    {
        // Hashes maker and month to 0..3, giving day 1, 8, 15 or 22. For example, run 2 gives day
        // 15, and every drug of that maker made in that month shares it.
        const int run = int(qHash(drug.maker + around.toString(QStringLiteral("yyyyMM"))) % 4);
        return QDate(around.year(), around.month(), 1 + run * 7);
    }
    // Most makers print a month of expiry (至2028年09月): the lot expires on that month's last day; the rest a
    // day, two or three years after production.
    QDate expiryOf(const QDate& produced)
    {
        // Expiry is 24 or 36 months after production, minus one day.
        const QDate end = produced.addMonths(m_dice.chance(0.5) ? 24 : 36).addDays(-1);
        // Seven lots in ten are moved to the last day of that month; the rest keep the exact day.
        if (m_dice.chance(0.7))
            return QDate(end.year(), end.month(), end.daysInMonth());
        return end;
    }
    int pickPharmacy()
    {
        // A cumulative walk over the weights. Rolls 0–34 give 0, 35–69 give 1, 70–81 give 2, 82–91
        // give 3 and 92–99 give 4. A roll of 75 becomes 40 after the first weight, then 5, which
        // is below 12, so the result is 2.
        int roll = m_dice.below(100);
        for (int i = 0; i < PharmacyWeights.size(); ++i) {
            if (roll < PharmacyWeights[i])
                return i;
            roll -= PharmacyWeights[i];
        }
        // Reached only if the weights added up to less than 100.
        return 0;
    }

    Database& m_db;
    // A copy of the scale. counts, by contrast, is the caller's object and is written through.
    HospitalScale m_scale;
    HospitalCounts& m_counts;
    Dice m_dice;
    QList<Generic> m_generics;
    QStringList m_suppliers;
    std::vector<Drug> m_drugs;
    // Drug indexes per supplier index. stockIn uses it to fill a supplier's documents with that
    // supplier's drugs.
    QList<QList<int>> m_drugsOfSupplier;
    // Every two-hundredth drug index, drawn for a quarter of the stock-in lines whatever the
    // document's supplier.
    QList<int> m_busyDrugs;
    std::vector<WarehouseBatch> m_batches;
    std::vector<PharmacyRow> m_rows;
    ActiveList m_batchesInStock, m_rowsInStock;
    QHash<QString, int> m_sequences;
    // Insert statements prepared once in days() and reused by stockIn, issue, pharmacyOut and
    // reprice.
    QSqlQuery m_rk, m_rkyp, m_ledger, m_ck, m_ckyp, m_yfck, m_yfckyp, m_yktj, m_yftj;
};

// Writes suppliers, the extra pharmacies, categories, makers and units, each with the name's
// pinyin and wubi input codes.
bool Generator::masterData(QString* error)
{
    // The bound values are the name, its pinyin code and its wubi code, followed by the table's
    // other columns.
    const auto named = [&](const QString& sql, const QString& name, const QVariantList& more) {
        const InputCodes codes = inputCodesOf(name);
        return m_db.exec({sql, QVariantList{name, codes.pinyin, codes.wubi} + more}, error);
    };
    for (int i = 0; i < m_scale.suppliers(); ++i) {
        // Names are unique per index. i = 0 gives Places[0] + SupplierKinds[0]. i = 31 gives 石家庄,
        // then "2" (31 / 30 + 1), then SupplierKinds[1]. Suppliers from 30 onwards always carry a
        // number.
        const QString name = Places[i % Places.size()] + (i >= Places.size() ? QString::number(i / Places.size() + 1)
                                                                              : QString())
                             + SupplierKinds[i % SupplierKinds.size()];
        m_suppliers << name;
        // The address and phone number are derived from i, so they too are the same on every run.
        if (!named("insert into jb_jhs(jhs, py, wb, dz, dh) values(?, ?, ?, ?, ?)", name,
                   {Places[i % Places.size()] + QStringLiteral("市医药园区%1号").arg(i + 1),
                    QStringLiteral("0%1-%2").arg(10 + i % 80).arg(62000000 + i * 7919)}))
            return false;
    }
    // the first run made 中心药库, 门诊药房 and 住院药房
    for (int i = 2; i < Pharmacies.size(); ++i) {
        // The lb column gets the pharmacy's own name.
        if (!named("insert into jb_ykf(mc, py, wb, lb) values(?, ?, ?, ?)", Pharmacies[i], {Pharmacies[i]}))
            return false;
    }
    // Each distinct category is inserted once, in the order it first appears in the names file.
    QSet<QString> categories;
    for (const Generic& g : std::as_const(m_generics)) {
        if (!categories.contains(g.category)) {
            categories.insert(g.category);
            if (!named("insert into jb_lb(jldw, py, wb) values(?, ?, ?)", g.category, {}))
                return false;
        }
    }
    // All 150 place-and-kind makers are inserted, so any maker drugs() draws is already in jb_cd.
    for (const QString& place : Places) {
        for (const QString& kind : MakerKinds) {
            if (!named("insert into jb_cd(cd, py, wb) values(?, ?, ?)", place + kind, {}))
                return false;
        }
    }
    for (const char* unit : {"支", "袋", "箱"}) {
        if (!named("insert into jb_dw(jldw, py, wb) values(?, ?, ?)", unit, {}))
            return false;
    }
    return true;
}

bool Generator::drugs(QString* error)
{
    // The catalogue insert, prepared once and run for every drug kept.
    QSqlQuery insert;
    if (!prepare(insert, QStringLiteral("insert into jb_yp(名称, 拼音码, 五笔码, 自编码, 单位, 换算系数, 整量单位, 规格,"
                                        " 批发价, 整量批价, 零售价, 库存上限, 库存下限, 产地, 类型, 供货商, 药品编号,"
                                        " 药品类别, 条形码) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 error))
        return false;
    // Caches input codes per drug name, since many drugs share a name and differ only in
    // specification or maker.
    QHash<QString, InputCodes> codes;
    QSet<QString> made;
    m_drugsOfSupplier.resize(m_suppliers.size());
    // Keeps drawing until the scale's count of distinct stock names is reached. Rejected draws
    // still consume dice values, and the loop never ends if the scale asks for more drugs than
    // there are distinct combinations.
    while (int(m_drugs.size()) < m_scale.drugs()) {
        const Generic& generic = m_dice.pick(m_generics);
        const Form& form = formNamed(m_dice.pick(formsOf(generic.category)));
        Drug d;
        d.name = form.name.endsWith(QStringLiteral("用")) ? form.name + generic.name : generic.name + form.name;
        d.spec = m_dice.pick(form.specs);
        d.maker = m_dice.pick(Places) + m_dice.pick(MakerKinds);
        d.stockName = StockRule::stockName(d.name, d.spec, d.maker);
        // A stock name made earlier is dropped, so no two catalogue rows share a stock name.
        if (made.contains(d.stockName))
            continue;
        made.insert(d.stockName);
        if (!codes.contains(d.name))
            codes.insert(d.name, inputCodesOf(d.name));
        d.pinyin = codes[d.name].pinyin;
        d.wubi = codes[d.name].wubi;
        d.unit = form.unit;
        d.whole = form.whole;
        d.factor = form.factor;
        d.type = generic.category == QStringLiteral("中成药") ? QStringLiteral("中成药") : QStringLiteral("西药");
        d.category = generic.category;
        const int supplier = m_dice.below(m_suppliers.size());
        d.supplier = m_suppliers[supplier];
        // Drug numbers follow the insertion order: the first drug gets 10001.
        d.number = QString::number(10001 + m_drugs.size());
        // The first drug gets serial 1 and so barcode 6900000000014. Later drugs step the serial
        // by multiples of 7919, modulo ten digits.
        d.barcode = barcodeOf(qint64(m_drugs.size()) * 7919 % 9999999999LL + 1);
        // Multiplying two uniform draws skews prices towards the low end of the range: the product
        // averages 0.25, so a tablet averages about 3 + 57 × 0.25 ≈ 17.25.
        d.wholesale = cents(form.low + (form.high - form.low) * m_dice.unit() * m_dice.unit());
        d.retail = cents(d.wholesale * 1.15);
        // The self code is left empty, the package price is wholesale × factor, and the stock
        // limits are fixed at 5000 and 10.
        if (!exec(insert,
                  {d.name, d.pinyin, d.wubi, QString(), d.unit, d.factor, d.whole, d.spec, d.wholesale,
                   cents(d.wholesale * d.factor), d.retail, 5000, 10, d.maker, d.type, d.supplier, d.number,
                   d.category, d.barcode},
                  error))
            return false;
        // The index is taken before push_back, so it is the new drug's position.
        m_drugsOfSupplier[supplier].append(int(m_drugs.size()));
        m_drugs.push_back(d);
    }
    m_counts.drugs = qint64(m_drugs.size());
    // one drug in two hundred is a busy one
    for (int i = 0; i < int(m_drugs.size()); i += 200)
        m_busyDrugs << i;
    return true;
}

// Splits the day's lines into documents of 5 to 35 lines, each with one supplier. The last
// document may be shorter.
bool Generator::stockIn(const QDate& day, int lines, QString* error)
{
    while (lines > 0) {
        int supplier = m_dice.below(m_suppliers.size());
        // Moves on to the next supplier with drugs; at least one supplier must have a drug.
        while (m_drugsOfSupplier[supplier].isEmpty())
            supplier = (supplier + 1) % m_suppliers.size();
        const int size = qMin(lines, m_dice.between(5, 35));
        const QString number = this->number("yk_rk", day);
        const QString time = timeOn(day);
        // Batches already on this document. A second line for the same batch on one document is
        // forced onto a new batch.
        QSet<int> inDocument;
        for (int i = 0; i < size; ++i) {
            // a few drugs (saline, glucose, the common antibiotics) are bought in every other delivery
            const int drugIndex = m_dice.chance(BusyShare) ? m_dice.pick(m_busyDrugs)
                                                           : m_dice.pick(m_drugsOfSupplier[supplier]);
            Drug& drug = m_drugs[drugIndex];
            int b = drug.lastBatch;
            // a second delivery of the same lot raises its row, unless the lot was repriced since
            if (b < 0 || inDocument.contains(b) || m_batches[b].retail != drug.retail || m_dice.chance(0.5)) {
                WarehouseBatch batch;
                batch.drug = drugIndex;
                // Production falls 20 to 300 days before the delivery and is then moved to the
                // maker's production day in that month.
                const QDate produced = productionDay(drug, day.addDays(-m_dice.between(20, 300)));
                batch.produced = produced.toString(QStringLiteral("yyyy-MM-dd"));
                batch.expires = expiryOf(produced).toString(QStringLiteral("yyyy-MM-dd"));
                // The lot number is the production date as yyMMdd followed by two digits from 10
                // to 99.
                batch.batch = produced.toString(QStringLiteral("yyMMdd")) + QString::number(m_dice.between(10, 99));
                batch.wholesale = drug.wholesale;
                // The purchase price is 85 to 100 percent of wholesale, drawn once per lot, so a
                // lot delivered again keeps its price.
                batch.purchase = cents(drug.wholesale * (0.85 + 0.15 * m_dice.unit()));
                batch.retail = drug.retail;
                // One or two distinct pharmacies that issue will later send this lot to.
                batch.pharmacies << pickPharmacy();
                if (m_dice.chance(0.5)) {
                    const int other = pickPharmacy();
                    if (other != batch.pharmacies.first())
                        batch.pharmacies << other;
                }
                b = int(m_batches.size());
                m_batches.push_back(batch);
                drug.lastBatch = b;
            }
            inDocument.insert(b);
            WarehouseBatch& batch = m_batches[b];
            // Counted in loose units: one to eight packages, so a factor of 100 gives 100 to 800.
            const double quantity = drug.factor * m_dice.between(1, 8);
            batch.stock += quantity;
            m_batchesInStock.add(m_batches, b);
            const double total = cents(quantity * batch.purchase);
            // Deliveries more than 60 days before the last day days() fills are marked paid 30
            // days after delivery. Later ones are unpaid with an amount of 0, and their payment
            // time repeats the delivery time.
            const bool paid = day.daysTo(QDate(2026, 12, 11)) > 60;
            const QString paidAt = paid ? QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                              .addDays(30)
                                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                        : time;
            if (!exec(m_ledger,
                      {drug.supplier, drug.stockName, batch.purchase, drug.unit, quantity, total,
                       paid ? QStringLiteral("是") : QStringLiteral("否"), 1, paid ? QVariant(total) : QVariant(0),
                       paidAt, time},
                      error)
                || !exec(m_rkyp,
                         {number, drug.stockName, quantity, batch.wholesale, batch.purchase, batch.retail, batch.batch,
                          batch.produced, batch.expires, drug.type, drug.unit, drug.pinyin, drug.wubi, QString()},
                         error))
                return false;
            ++m_counts.lines;
            ++m_counts.ledgerRows;
        }
        // The header is written after its lines. The supplier's document code is SH, the day as
        // yyMMdd and four random digits.
        if (!exec(m_rk, {number, m_suppliers[supplier], Warehouse, m_dice.pick(Handlers), time, Operator,
                         QStringLiteral("SH%1%2").arg(day.toString("yyMMdd")).arg(m_dice.between(1000, 9999))},
                  error))
            return false;
        ++m_counts.documents;
        lines -= size;
    }
    return true;
}

// Issues random warehouse batches in stock to pharmacies.
bool Generator::issue(const QDate& day, int lines, QString* error)
{
    // the day's issue lines, gathered per pharmacy into documents
    QList<QList<int>> perPharmacy(Pharmacies.size());
    QList<QList<double>> quantities(Pharmacies.size());
    QSet<int> taken;
    // Stops early when no batch has stock. Repeated picks are skipped without being replaced, so a
    // day can write fewer lines than asked.
    for (int i = 0; i < lines && !m_batchesInStock.items.empty(); ++i) {
        const int b = m_batchesInStock.items[m_dice.below(qint64(m_batchesInStock.items.size()))];
        if (taken.contains(b))
            continue; // one line per batch and day
        taken.insert(b);
        WarehouseBatch& batch = m_batches[b];
        const Drug& drug = m_drugs[batch.drug];
        // A batch holding one package or less goes out whole. Otherwise 20 to 60 percent goes,
        // rounded down: a stock of 500 with a draw of 0.5 gives 0.4 × 500 = 200.
        double quantity = batch.stock <= drug.factor ? batch.stock
                                                     : std::floor(batch.stock * (0.2 + 0.4 * m_dice.unit()));
        // At least one unit goes: a stock of 2 with a factor of 1 floors 0.4 to 0 and issues 1.
        quantity = qMax(1.0, quantity);
        batch.stock -= quantity;
        if (batch.stock <= 0)
            m_batchesInStock.drop(m_batches, b);
        // Only pharmacies chosen for the lot at stock-in receive it.
        const int pharmacy = batch.pharmacies[m_dice.below(batch.pharmacies.size())];
        perPharmacy[pharmacy] << b;
        quantities[pharmacy] << quantity;
    }
    for (int p = 0; p < Pharmacies.size(); ++p) {
        // Up to 30 lines per document, each document going to a single pharmacy.
        for (int start = 0; start < perPharmacy[p].size(); start += 30) {
            const QString number = this->number("yk_ck", day);
            const QString time = timeOn(day);
            for (int i = start; i < qMin(start + 30, int(perPharmacy[p].size())); ++i) {
                const int b = perPharmacy[p][i];
                const WarehouseBatch& batch = m_batches[b];
                const Drug& drug = m_drugs[batch.drug];
                const double quantity = quantities[p][i];
                // The last value, b + 1, is the id batchRows later gives this batch in yk_kcsub.
                if (!exec(m_ckyp,
                          {number, drug.stockName, quantity, batch.wholesale, batch.purchase, batch.retail,
                           batch.batch, batch.produced, batch.expires, drug.type, drug.unit, drug.pinyin, drug.wubi,
                           QString(), b + 1},
                          error))
                    return false;
                ++m_counts.lines;
                // the pharmacy's row of the same lot at the same prices takes it, or a new row
                int row = -1;
                // The pharmacy's existing row of this lot at the lot's current retail price. If
                // several match, the last one wins.
                for (int r : batch.rows) {
                    if (m_rows[r].pharmacy == p && m_rows[r].retail == batch.retail)
                        row = r;
                }
                // A new row is made when none matches, for instance after the warehouse repriced
                // the lot.
                if (row < 0) {
                    row = int(m_rows.size());
                    m_rows.push_back({b, p, batch.retail});
                    m_batches[b].rows << row;
                }
                m_rows[row].stock += quantity;
                m_rowsInStock.add(m_rows, row);
            }
            if (!exec(m_ck, {number, Pharmacies[p], Warehouse, m_dice.pick(Handlers), time, Operator}, error))
                return false;
            ++m_counts.documents;
        }
    }
    return true;
}

// Same shape as issue: random pharmacy rows in stock go out to departments.
bool Generator::pharmacyOut(const QDate& day, int lines, QString* error)
{
    QList<QList<int>> perPharmacy(Pharmacies.size());
    QList<QList<double>> quantities(Pharmacies.size());
    QSet<int> taken;
    for (int i = 0; i < lines && !m_rowsInStock.items.empty(); ++i) {
        const int r = m_rowsInStock.items[m_dice.below(qint64(m_rowsInStock.items.size()))];
        if (taken.contains(r))
            continue;
        taken.insert(r);
        PharmacyRow& row = m_rows[r];
        // A row with 3 units or fewer goes out whole; otherwise 10 to 50 percent goes, rounded
        // down, with at least 1.
        double quantity = row.stock <= 3 ? row.stock : std::floor(row.stock * (0.1 + 0.4 * m_dice.unit()));
        quantity = qMax(1.0, quantity);
        row.stock -= quantity;
        if (row.stock <= 0)
            m_rowsInStock.drop(m_rows, r);
        perPharmacy[row.pharmacy] << r;
        quantities[row.pharmacy] << quantity;
    }
    for (int p = 0; p < Pharmacies.size(); ++p) {
        // Up to 12 lines per document. Each document names one random department as the receiver.
        for (int start = 0; start < perPharmacy[p].size(); start += 12) {
            const QString number = this->number("yf_ck", day);
            const QString time = timeOn(day);
            for (int i = start; i < qMin(start + 12, int(perPharmacy[p].size())); ++i) {
                const int r = perPharmacy[p][i];
                const PharmacyRow& row = m_rows[r];
                const WarehouseBatch& batch = m_batches[row.batch];
                const Drug& drug = m_drugs[batch.drug];
                // r + 1 is the id batchRows gives the row in yf_kcsub.
                if (!exec(m_yfckyp,
                          {number, drug.stockName, quantities[p][i], batch.wholesale, batch.purchase, row.retail,
                           batch.batch, batch.produced, batch.expires, drug.type, drug.unit, drug.pinyin, drug.wubi,
                           QString(), r + 1},
                          error))
                    return false;
                ++m_counts.lines;
            }
            if (!exec(m_yfck, {number, m_dice.pick(Departments), Pharmacies[p], m_dice.pick(Handlers), time, Operator},
                      error))
                return false;
            ++m_counts.documents;
        }
    }
    return true;
}

// Reprices one random batch or pharmacy row in stock by 90 to 115 percent.
bool Generator::reprice(const QDate& day, bool warehouse, QString* error)
{
    const ActiveList& active = warehouse ? m_batchesInStock : m_rowsInStock;
    if (active.items.empty())
        return true;
    const int picked = active.items[m_dice.below(qint64(active.items.size()))];
    const int b = warehouse ? picked : m_rows[picked].batch;
    WarehouseBatch& batch = m_batches[b];
    const Drug& drug = m_drugs[batch.drug];
    const double old = warehouse ? batch.retail : m_rows[picked].retail;
    const double price = cents(old * (0.9 + 0.25 * m_dice.unit()));
    // A price that rounds back to the old one writes nothing and is not counted.
    if (price == old)
        return true;
    // stock and store come from the picked item. For the pharmacy case, that is the picked row's
    // own stock and pharmacy.
    const double stock = warehouse ? batch.stock : m_rows[picked].stock;
    const QString store = warehouse ? Warehouse : Pharmacies[m_rows[picked].pharmacy];
    // a repricing sets every row of the lot in the store's table, as the program's does
    if (warehouse) {
        batch.retail = price;
    } else {
        // Every pharmacy row of the lot takes the new price, including rows in other pharmacies.
        for (int r : std::as_const(batch.rows))
            m_rows[r].retail = price;
    }
    ++m_counts.repricings;
    // The gain or loss is (new − old) × stock rounded to four decimals. An old price of 10.00 with
    // a draw of 0.5 gives 10.25, and with 40 in stock the gain is 10.
    return exec(warehouse ? m_yktj : m_yftj,
                {store, drug.stockName, stock, drug.unit, old, price, std::round((price - old) * stock * 10000) / 10000,
                 timeOn(day), Operator},
                error);
}

// Writes the final state of every batch and row, each with id = index + 1 so the ids match the
// references on the document lines.
bool Generator::batchRows(QString* error)
{
    QSqlQuery yk, yf;
    // %1 becomes the store column's name, which differs between the two tables.
    const QString columns = QStringLiteral("(id, %1, 名称, 拼音码, 五笔码, 自编码, 结存, 单位, 批发价, 实进价, 零售价, 批号,"
                                           " 生产期, 有效期, 类型, 药品编号, 供货商, 药品类别, 条形码)"
                                           " values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!prepare(yk, QStringLiteral("insert into yk_kcsub") + columns.arg(QStringLiteral("药库")), error)
        || !prepare(yf, QStringLiteral("insert into yf_kcsub") + columns.arg(QStringLiteral("药房")), error))
        return false;
    for (int b = 0; b < int(m_batches.size()); ++b) {
        const WarehouseBatch& batch = m_batches[b];
        const Drug& d = m_drugs[batch.drug];
        if (!exec(yk,
                  {b + 1, Warehouse, d.stockName, d.pinyin, d.wubi, QString(), batch.stock, d.unit, batch.wholesale,
                   batch.purchase, batch.retail, batch.batch, batch.produced, batch.expires, d.type, d.number,
                   d.supplier, d.category, d.barcode},
                  error))
            return false;
    }
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const PharmacyRow& row = m_rows[r];
        const WarehouseBatch& batch = m_batches[row.batch];
        const Drug& d = m_drugs[batch.drug];
        if (!exec(yf,
                  {r + 1, Pharmacies[row.pharmacy], d.stockName, d.pinyin, d.wubi, QString(), row.stock, d.unit,
                   batch.wholesale, batch.purchase, row.retail, batch.batch, batch.produced, batch.expires, d.type,
                   d.number, d.supplier, d.category, d.barcode},
                  error))
            return false;
    }
    m_counts.warehouseBatches = qint64(m_batches.size());
    m_counts.pharmacyBatches = qint64(m_rows.size());
    return true;
}

bool Generator::days(QString* error)
{
    // %1 adds an extra column and %2 its placeholder. Stock-in lines use neither; issue and
    // pharmacy-out lines add their stock-row reference.
    const QString lines = QStringLiteral("(单据号, 名称, 数量, 批发价, 实进价, 零售价, 批号, 生产期, 有效期, 类型, 单位,"
                                         " 拼音码, 五笔码, 自编码%1) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%2)");
    const QString tj = QStringLiteral("(%1, 名称, 结存, 单位, 调前零售价, 调后零售价, 盈亏, 时间, 操作员)"
                                      " values(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!prepare(m_rk, QStringLiteral("insert into yk_rk(单据号, 供货单位, 药库, 经办人, 时间, 操作员, 供货单号)"
                                      " values(?, ?, ?, ?, ?, ?, ?)"),
                 error)
        || !prepare(m_rkyp, QStringLiteral("insert into yk_rkyp") + lines.arg(QString(), QString()), error)
        || !prepare(m_ledger, QStringLiteral("insert into jb_ghsfk(供货商, 名称, 实进价, 单位, 数量, 小计, 是否付款,"
                                             " 付款系数, 付款金额, 付款时间, 入库时间) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    error)
        || !prepare(m_ck, QStringLiteral("insert into yk_ck(单据号, 领货单位, 药库, 经办人, 时间, 操作员)"
                                         " values(?, ?, ?, ?, ?, ?)"),
                    error)
        || !prepare(m_ckyp, QStringLiteral("insert into yk_ckyp") + lines.arg(", 库存ID", ", ?"), error)
        || !prepare(m_yfck, QStringLiteral("insert into yf_ck(单据号, 领货单位, 药房, 经办人, 时间, 操作员)"
                                           " values(?, ?, ?, ?, ?, ?)"),
                    error)
        || !prepare(m_yfckyp, QStringLiteral("insert into yf_ckyp") + lines.arg(", 药房库存ID", ", ?"), error)
        || !prepare(m_yktj, QStringLiteral("insert into yk_tj") + tj.arg(QStringLiteral("药库")), error)
        || !prepare(m_yftj, QStringLiteral("insert into yf_tj") + tj.arg(QStringLiteral("药房")), error))
        return false;

    const QDate first(2023, 12, 12), last(2026, 12, 11);
    // Counts both end days.
    const qint64 dayCount = first.daysTo(last) + 1;
    // spreads a total over the days so that the running sum reaches it exactly on the last day
    const auto share = [dayCount](qint64 total, qint64 day) {
        // With a total of 10 over 4 days, the days get 2, 3, 2 and 3. Each share is the difference
        // of two floored running totals, so they add up to exactly 10.
        return int(total * (day + 1) / dayCount - total * day / dayCount);
    };
    for (qint64 d = 0; d < dayCount; ++d) {
        const QDate day = first.addDays(d);
        // Stock-in comes before issue and issue before pharmacy-out, so each day's issues can draw
        // on that day's deliveries.
        if (!stockIn(day, share(m_scale.stockInLines(), d), error) || !issue(day, share(m_scale.issueLines(), d), error)
            || !pharmacyOut(day, share(m_scale.pharmacyOutLines(), d), error))
            return false;
        for (int i = share(m_scale.warehouseRepricings(), d); i > 0; --i) {
            if (!reprice(day, true, error))
                return false;
        }
        for (int i = share(m_scale.pharmacyRepricings(), d); i > 0; --i) {
            if (!reprice(day, false, error))
                return false;
        }
    }
    return true;
}

// Strips the file down, fills it in one transaction, then adds plain indexes once the data is in.
bool Generator::run(QString* error, const std::function<void(const QString&)>& progress)
{
    const auto say = [&progress](const QString& text) {
        if (progress)
            progress(text);
    };
    // A missing names file leaves its message in error.
    m_generics = readGenerics(error);
    if (m_generics.isEmpty())
        return false;
    // the fill keeps no search index and no document sums: they are made afterwards in one pass, as for a file
    // of an older version
    for (const TextSearch::Index& ix : TextSearch::indexes()) {
        const QStringList tables{ix.index, ix.grams ? TextSearch::gramsTable(ix) : QString(),
                                 ix.byStockName ? TextSearch::textsTable(ix) : QString()};
        for (const QString& table : tables) {
            if (table.isEmpty())
                continue;
            for (const char* kind : {"ai", "ad", "au"}) {
                if (!m_db.exec({QStringLiteral("drop trigger if exists %1_%2").arg(table, kind), {}}, error))
                    return false;
            }
            if (!m_db.exec({QStringLiteral("drop table if exists %1").arg(table), {}}, error))
                return false;
        }
    }
    if (!m_db.exec({QStringLiteral("drop table if exists search_positions"), {}}, error))
        return false;
    for (const QString& lines : DocumentSums::lineTables()) {
        const QString sums = DocumentSums::table(lines);
        for (const char* kind : {"ai", "ad", "au_old", "au_new"}) {
            if (!m_db.exec({QStringLiteral("drop trigger if exists %1_%2").arg(sums, kind), {}}, error))
                return false;
        }
        if (!m_db.exec({QStringLiteral("drop table if exists %1").arg(sums), {}}, error))
            return false;
    }
    // nor any other trigger, index or table of the later versions: an older version kept the tables alone, with
    // indexes of its own on the document numbers, the names and the times
    if (!dropLaterStructure(error))
        return false;
    // and no stamp, as a file from before the stamps
    for (const char* pragma : {"pragma user_version = 0", "pragma synchronous = off", "pragma cache_size = -400000",
                               "pragma temp_store = memory"}) {
        if (!m_db.exec({pragma, {}}, error))
            return false;
    }
    {
        // One transaction covers master data, documents and batch rows; the fill commits only
        // after batchRows.
        Transaction tx(m_db, error);
        if (!tx.isActive() || !masterData(error) || !drugs(error))
            return false;
        say(QStringLiteral("catalogue: %1 drugs").arg(m_counts.drugs));
        if (!days(error))
            return false;
        say(QStringLiteral("documents: %1 documents, %2 lines").arg(m_counts.documents).arg(m_counts.lines));
        if (!batchRows(error) || !tx.commit(error))
            return false;
        say(QStringLiteral("batch rows: %1 warehouse, %2 pharmacy")
                .arg(m_counts.warehouseBatches)
                .arg(m_counts.pharmacyBatches));
    }
    // the older version's indexes, made after the fill as its imports did; it never measured them (no ANALYZE)
    for (const QString& sql : olderIndexes()) {
        if (!m_db.exec({sql, {}}, error))
            return false;
    }
    return true;
}

// Drops every trigger, every index named ix_…, and every table named zs_… or …_limits.
bool Generator::dropLaterStructure(QString* error)
{
    bool ok = false;
    // The escape makes the underscore literal in LIKE. Ordering by type = 'table' puts tables last
    // (false sorts before true), so triggers and indexes go before the tables they hang on.
    const QList<QSqlRecord> later = m_db.records(
        {QStringLiteral("select type, name from sqlite_master where (type = 'trigger' or (type = 'index' and name like"
                        " 'ix\\_%' escape '\\') or (type = 'table' and (name like 'zs\\_%' escape '\\' or name like"
                        " '%\\_limits' escape '\\'))) order by type = 'table'"),
         {}},
        error, &ok);
    if (!ok)
        return false;
    for (const QSqlRecord& r : later) {
        if (!m_db.exec({QStringLiteral("drop %1 if exists \"%2\"").arg(r.value(0).toString(), r.value(1).toString()), {}},
                       error))
            return false;
    }
    return true;
}

// Twenty-two statements: four per document table and its lines table in both prefixes, two per
// prefix for stock and repricing, and two for the catalogue and the supplier ledger.
QStringList Generator::olderIndexes()
{
    QStringList list;
    for (const QString p : {QStringLiteral("yk_"), QStringLiteral("yf_")}) {
        for (const QString table : {QStringLiteral("rk"), QStringLiteral("ck")}) {
            list << QStringLiteral("create index %1%2_单据号 on %1%2(单据号)").arg(p, table)
                 << QStringLiteral("create index %1%2_时间 on %1%2(时间)").arg(p, table)
                 << QStringLiteral("create index %1%2yp_单据号 on %1%2yp(单据号)").arg(p, table)
                 << QStringLiteral("create index %1%2yp_名称 on %1%2yp(名称)").arg(p, table);
        }
        list << QStringLiteral("create index %1kcsub_名称 on %1kcsub(名称)").arg(p)
             << QStringLiteral("create index %1tj_时间 on %1tj(时间)").arg(p);
    }
    list << QStringLiteral("create index jb_yp_名称 on jb_yp(名称)")
         << QStringLiteral("create index jb_ghsfk_供货商 on jb_ghsfk(供货商)");
    return list;
}

} // namespace

// Rebuilds the file at path from nothing, sets it aside as the older file, then recreates path by
// upgrading a copy of it.
bool makeHospitalDatabase(const QString& path, const HospitalScale& scale, HospitalCounts* counts, QString* error,
                          const std::function<void(const QString&)>& progress)
{
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    HospitalCounts made;
    {
        Database db{firstRunContent()};
        if (!db.open(path, error))
            return false;
        Generator generator(db, scale, made);
        if (!generator.run(error, progress))
            return false;
    }
    // counts is optional and is filled only when the build succeeds.
    if (counts)
        *counts = made;
    // the file as a version without search indexes left it; the program's own opening then upgrades the copy
    const QString older = olderHospitalFile(path);
    QFile::remove(older);
    // The older name is freed first because a rename does not overwrite an existing file.
    if (!QFile::rename(path, older)) {
        *error = QStringLiteral("cannot rename %1 to %2").arg(path, older);
        return false;
    }
    if (progress)
        progress(QStringLiteral("older file: %1").arg(older));
    return upgradeHospitalDatabase(path, error, progress);
}

// Replaces path with a copy of the older file and opens it with the program's Database; the
// Database closes when it goes out of scope.
bool upgradeHospitalDatabase(const QString& path, QString* error, const std::function<void(const QString&)>& progress)
{
    const QString older = olderHospitalFile(path);
    QFile::remove(path);
    if (!QFile::copy(older, path)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(older, path);
        return false;
    }
    Database db{firstRunContent()};
    if (!db.open(path, error))
        return false;
    if (progress)
        progress(QStringLiteral("upgraded by the program: %1").arg(path));
    return true;
}

QString olderHospitalFile(const QString& path)
{
    // "x.mdb" becomes "x-older.mdb", and a path without .mdb simply gets "-older.mdb" appended.
    QString older = path;
    if (older.endsWith(QStringLiteral(".mdb")))
        older.chop(4);
    return older + QStringLiteral("-older.mdb");
}

QString hospitalDataFile()
{
    // $YKYF_BENCH_DB names a ready file and skips building.
    const QString given = qEnvironmentVariable("YKYF_BENCH_DB");
    if (!given.isEmpty())
        return given;
    bool ok = false;
    // The scale defaults to 0.01 when unset, unreadable or not positive. It appears in the name,
    // e.g. ykyf-hospital-0.01.mdb, so each scale is cached on its own.
    double scale = qEnvironmentVariable("YKYF_BENCH_SCALE").toDouble(&ok);
    if (!ok || scale <= 0)
        scale = 0.01;
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(QStringLiteral("ykyf-hospital-%1.mdb").arg(scale));
    if (!QFile::exists(path)) {
        QString error;
        // Building under the .part name and renaming both files afterwards means a build that dies
        // midway never leaves a file under the final name.
        const QString part = path + QStringLiteral(".part.mdb");
        if (!makeHospitalDatabase(part, HospitalScale{scale}, nullptr, &error)
            || !QFile::rename(olderHospitalFile(part), olderHospitalFile(path)) || !QFile::rename(part, path))
            qFatal("cannot make the hospital database: %s", qPrintable(error));
    }
    return path;
}

namespace {
// One temporary folder per process, made on first use and removed with its contents when the
// process ends.
QTemporaryDir& programFolder()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

QString hospitalDatabasePath()
{
    return programFolder().filePath(QStringLiteral("d.mdb"));
}

QString plainWithoutUpkeepPath()
{
    // The lambda runs once per process. Later calls return the same copy.
    static const QString path = [] {
        const QString copy = programFolder().filePath(QStringLiteral("plain.mdb"));
        const QString source = hospitalDataFile();
        if (!QFile::copy(source, copy))
            qFatal("cannot copy the hospital database %s", qPrintable(source));
        // every trigger goes: the search indexes, short substrings, sums, counts and totals stay as they are
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(copy));
        QByteArrayList drops;
        // Collects the drop statements first and runs them afterwards, so sqlite_master is not
        // changed while it is being read.
        sqlite3_exec(
            db, "select 'drop trigger \"' || name || '\"' from sqlite_master where type = 'trigger'",
            [](void* list, int, char** values, char**) {
                static_cast<QByteArrayList*>(list)->append(values[0]);
                return 0;
            },
            &drops, nullptr);
        for (const QByteArray& drop : std::as_const(drops)) {
            if (sqlite3_exec(db, drop.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                qFatal("cannot %s: %s", drop.constData(), sqlite3_errmsg(db));
        }
        sqlite3_close(db);
        ::sync(); // written out before anything is timed, as the program's copy is
        return copy;
    }();
    return path;
}

namespace {
// The database every benchmark works on: the local file, or the server copy when a server is
// named.
std::unique_ptr<Database> theHospital;
std::unique_ptr<Database> theHospitalFile; // beside a server only

// An empty value means the benchmarks run on the file alone.
QString serverCluster()
{
    return qEnvironmentVariable("YKYF_BENCH_SERVER");
}

// The benchmarks' server: the cluster scripts/pg-test-cluster started in the folder $YKYF_BENCH_SERVER names.
DatabaseSettings serverSettings(const QString& name)
{
    return Cluster::settings(serverCluster(), name);
}

void administer(const QString& sql, const QVariantList& values = {}, QVariant* value = nullptr)
{
    Cluster::administer(serverCluster(), sql, values, value);
}

// The hospital file moved onto the server once (by the program's own migration) as a template database named
// after the file's size and time; every benchmark program works on a copy of it of its own.
QString serverHospitalTemplate()
{
    // The name comes from the file's size and modification time, so a rebuilt file gets a template
    // of its own.
    const QFileInfo file(hospitalDataFile());
    const QString name = QStringLiteral("hospital_%1_%2")
                             .arg(file.size())
                             .arg(file.lastModified().toSecsSinceEpoch());
    // The lock makes concurrent benchmark processes wait while one of them builds the template.
    administer(QStringLiteral("select pg_advisory_lock(7919200)"));
    QVariant found;
    administer(QStringLiteral("select 1 from pg_database where datname = ?"), {name}, &found);
    if (!found.isValid()) {
        // The migration fills a _building database, renamed only once it is complete; the drop
        // clears one left by a run that died midway.
        const QString building = name + QStringLiteral("_building");
        administer(QStringLiteral("drop database if exists %1").arg(building));
        administer(QStringLiteral("create database %1").arg(building));
        QString error;
        fprintf(stderr, "moving %s onto the server (once) …\n", qPrintable(file.filePath()));
        if (!ServerMigration::migrate(file.filePath(), serverSettings(building), &error))
            qFatal("cannot move the hospital database onto the server: %s", qPrintable(error));
        administer(QStringLiteral("alter database %1 rename to %2").arg(building, name));
    }
    administer(QStringLiteral("select pg_advisory_unlock(7919200)"));
    return name;
}

QString serverHospitalCopy()
{
    // The process id keeps concurrent processes off each other's copy.
    return QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid());
}

} // namespace

bool benchOnServer()
{
    return !serverCluster().isEmpty();
}

// Opens the database on the first call only. Later calls ignore both statements and return the
// same database.
Database& hospitalDatabase(const Statement& prepare, const Statement& prepareOnServer)
{
    if (!theHospital) {
        theHospital = std::make_unique<Database>();
        QString error;
        // $YKYF_BENCH_AFTER_UPGRADE: the older file, which this opening upgrades, so the benchmarks run in the
        // first session after an upgrade
        const QString source = qEnvironmentVariableIsEmpty("YKYF_BENCH_AFTER_UPGRADE")
                                   ? hospitalDataFile()
                                   : olderHospitalFile(hospitalDataFile());
        // plain SQLite always works on the file, beside the program on the file or on the server
        if (!QFile::copy(source, hospitalDatabasePath()))
            qFatal("cannot copy the hospital database %s", qPrintable(source));
        // the copy written out before anything is timed: the saves' commits would otherwise wait for the disk to
        // take a gigabyte first, the program's (which run first) more than plain SQLite's
        ::sync();
        // The prepare statement runs on the local file; prepareOnServer runs on the server copy.
        if (!theHospital->open(hospitalDatabasePath(), &error) || (!prepare.isEmpty() && !theHospital->exec(prepare, &error)))
            qFatal("cannot open the hospital database: %s", qPrintable(error));
        if (benchOnServer()) {
            // The opened file stays reachable through plainHospitalDatabase while the server copy
            // takes its place.
            theHospitalFile = std::move(theHospital);
            theHospital = std::make_unique<Database>();
            const QString copy = serverHospitalCopy();
            administer(QStringLiteral("drop database if exists %1").arg(copy));
            administer(QStringLiteral("create database %1 template %2").arg(copy, serverHospitalTemplate()));
            if (!theHospital->openServer(serverSettings(copy), &error)
                || (!prepareOnServer.isEmpty() && !theHospital->exec(prepareOnServer, &error)))
                qFatal("cannot open the hospital database on the server: %s", qPrintable(error));
            // Refreshes the planner's statistics on the new copy. Any error here is ignored.
            theHospital->exec({QStringLiteral("analyze"), {}}, &error);
        }
    }
    return *theHospital;
}

Database& plainHospitalDatabase()
{
    // Makes sure the databases are open before choosing one.
    Database& program = hospitalDatabase();
    return theHospitalFile ? *theHospitalFile : program;
}

int firstScreen(Database& db, const Statement& search)
{
    // Steps through at most 40 rows, a first screen, and returns fewer when the result is shorter.
    QSqlQuery q = db.run(search);
    int rows = 0;
    while (rows < 40 && q.next())
        ++rows;
    return rows;
}

int gridFirstScreen(Database& db, const Statement& list)
{
    // Made once and never freed, so every call reloads the same grid.
    static RecordGrid* grid = new RecordGrid; // drawn nowhere, kept for the whole run as a window keeps its grid
    QString error;
    if (!grid->load(db, list, &error))
        qFatal("cannot list: %s", qPrintable(error));
    return grid->queryModel()->rowCount();
}

int runBenchmarks(int argc, char** argv)
{
    // the grids and the progress window are real widgets, drawn nowhere
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QApplication must exist before any benchmark builds widgets and must outlive the
    // databases closed below.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Recorded before the reset, because only a process that opened a server copy has one to drop.
    const bool hadServerCopy = benchOnServer() && theHospital;
    theHospital.reset(); // closed while the application still stands
    theHospitalFile.reset();
    if (hadServerCopy)
        administer(QStringLiteral("drop database if exists %1 with (force)").arg(serverHospitalCopy()));
    Cluster::disconnect();
    return 0;
}

// Builds a 100-line purchase document from the catalogue, at an offset that moves with round.
QList<DocumentLine> hospitalPurchase(Database& db, int round, const QString& batchPrefix)
{
    const QList<QSqlRecord> drugs = db.records(
        {QStringLiteral("select 名称, 规格, 产地, 单位, 批发价, 零售价, 类型 from jb_yp where id > ? order by id limit 100"),
         {(round * 137) % qMax(1, db.value({QStringLiteral("select count(*) - 100 from jb_yp"), {}}).toInt())}});
    QList<DocumentLine> lines;
    for (const QSqlRecord& d : drugs) {
        DocumentLine l;
        l.stockName = StockRule::stockName(d.value(0).toString(), d.value(1).toString(), d.value(2).toString());
        l.unit = d.value(3).toString();
        // Wholesale and purchase prices are equal, both rounded to four decimals.
        l.wholesalePrice = l.purchasePrice = NumberText::round4(d.value(4).toDouble());
        l.retailPrice = NumberText::round4(d.value(5).toDouble());
        l.type = d.value(6).toString();
        l.quantity = 10;
        // Batch numbers are unique within a round and its prefix: prefix B, round 3 and the third
        // line give "B3-2".
        l.batch = QStringLiteral("%1%2-%3").arg(batchPrefix).arg(round).arg(lines.size());
        l.produced = QStringLiteral("2026-10-01");
        l.expires = QStringLiteral("2028-09-30");
        lines << l;
    }
    return lines;
}
