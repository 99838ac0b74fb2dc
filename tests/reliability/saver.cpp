// A small command-line program of the test suite that books documents through the document logic, the way
// the stock windows do, so that tests can kill it, run several copies at once and inspect the file after.
//
//   ykyf_saver open <database>               opens (creating) the database and exits
//   ykyf_saver book <database> <seed> <count> [wait]
//                                            books <count> documents (0: until killed); with [wait] a busy
//                                            database is waited for only that many milliseconds
//
// <database> is a d.mdb, or a Sys.ini whose [Database] section names a server.
//
// `book` prints "ready" once the database is open, then one line per document, and at the end
// "docs=<saved> lines=<lines saved> short=<refused for short stock> failed=<other failures>
// retried=<saves tried again after a busy file> notkept=<failures that did not keep the document as it was>".
// A save that finds the file busy is tried again with the same document, as the operator does when told the
// database is busy; the failure must say so in Chinese and leave the document's lines in place. Failures
// other than short stock are also written to stderr.

#include "db/Database.h"
#include "masterdata/FirstRunContent.h"
#include "documents/DocumentNumber.h"
#include "documents/NumberText.h"
#include "documents/StockIn.h"
#include "documents/StockOut.h"
#include "support/Saver.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTextStream>

namespace {

const QString Warehouse = QStringLiteral("中心药库");
const QString Pharmacy = QStringLiteral("门诊药房");

struct Counts
{
    int docs = 0;
    int lines = 0;
    int shortStock = 0;
    int failed = 0;
    int retried = 0;
    int notKept = 0;
};

// Saves tried again after a busy file before the saver gives up on a document.
constexpr int BusyRetries = 2000;

class Booker
{
public:
    Booker(Database& db, quint32 seed)
        : m_db(db)
        , m_random(seed)
    {
    }

    void bookOne(Counts& counts)
    {
        const int pick = m_random.bounded(10);
        if (pick < 4)
            stockIn(StoreSide::warehouse(), Warehouse, counts);
        else if (pick < 5)
            stockIn(StoreSide::pharmacy(), Pharmacy, counts);
        else if (pick < 8)
            stockOut(StoreSide::warehouse(), Warehouse, m_random.bounded(2) ? Pharmacy : QStringLiteral("外科"),
                     counts);
        else
            stockOut(StoreSide::pharmacy(), Pharmacy, QStringLiteral("报损"), counts);
    }

private:
    // quantities whose binary sums leave residue, so rounding is exercised on every save
    QString someQuantity()
    {
        static const QStringList q{"0.1", "0.2", "0.3", "0.7", "1.1", "3", "2.05", "0.0001"};
        return q.at(m_random.bounded(int(q.size())));
    }

    void stockIn(StoreSide side, const QString& store, Counts& counts)
    {
        const QList<QSqlRecord> drugs = m_db.records({QStringLiteral("select * from jb_yp order by id"), {}});
        if (drugs.isEmpty())
            return;
        StockInDocument document(side);
        const int lines = 1 + m_random.bounded(4);
        for (int i = 0; i < lines; ++i) {
            const QSqlRecord drug = drugs.at(m_random.bounded(int(drugs.size())));
            StockInEntry entry;
            entry.stockName = StockRule::stockName(drug.value("名称").toString(), drug.value("规格").toString(),
                                                   drug.value("产地").toString());
            entry.looseQuantity = QString::number(1 + m_random.bounded(20)) + '.' + QString::number(m_random.bounded(10));
            entry.looseWholesale = m_random.bounded(2) ? QStringLiteral("0.5") : QStringLiteral("0.55");
            entry.loosePurchase = QStringLiteral("0.45");
            entry.batch = QStringLiteral("B%1").arg(1 + m_random.bounded(3));
            entry.produced = QDate(2025, 1, 1);
            entry.expires = QDate(2097, 1, 1);
            const PickedDrug picked{drug.value("零售价").toDouble(), drug.value("类型").toString(),
                                    drug.value("单位").toString()};
            const EntryResult r = StockInDocument::checkEntry(entry, picked);
            if (r.added)
                document.add(r.line);
        }
        QString error;
        StockInHeader header{DocumentNumber::next(m_db, document.headerTable(), QDate::currentDate(), &error),
                             QStringLiteral("国药控股"), store, QStringLiteral("张三"), QStringLiteral("S1")};
        const int lineCount = int(document.lines().size());
        QString number;
        for (int attempt = 0;; ++attempt) {
            if (document.save(m_db, header, QStringLiteral("管理员"), QDateTime::currentDateTime(), &number, &error)) {
                saved(counts, number, lineCount);
                return;
            }
            if (!busyKeptDocument(counts, error, int(document.lines().size()), lineCount, attempt))
                return;
        }
    }

    void stockOut(StoreSide side, const QString& store, const QString& receiver, Counts& counts)
    {
        StockOutDocument document(side);
        const QList<QSqlRecord> rows = m_db.records(
            {QStringLiteral("select * from %1 where %2 = ? and 结存 > 0 order by id").arg(side.table("kcsub"),
                                                                                          side.storeColumn()),
             {store}});
        if (rows.isEmpty())
            return;
        const int lines = 1 + m_random.bounded(3);
        for (int i = 0; i < lines; ++i) {
            const PickedBatch batch = PickedBatch::fromRow(rows.at(m_random.bounded(int(rows.size()))));
            StockOutEntry entry;
            entry.searchText = batch.stockName;
            // now and then the whole remaining stock of the row, so rows run empty
            const double left = NumberText::round4(batch.stock - document.pendingFrom(batch.id));
            entry.looseQuantity = m_random.bounded(4) == 0 ? NumberText::plain(left) : someQuantity();
            const EntryResult r = document.checkEntry(entry, batch);
            if (r.added)
                document.add(r.line);
        }
        if (document.lines().isEmpty())
            return;
        QString error;
        StockOutHeader header{DocumentNumber::next(m_db, document.headerTable(), QDate::currentDate(), &error),
                              receiver, store, QStringLiteral("李四")};
        const int lineCount = int(document.lines().size());
        QString number;
        for (int attempt = 0;; ++attempt) {
            switch (document.save(m_db, header, QStringLiteral("管理员"), QDateTime::currentDateTime(), &number,
                                  &error)) {
            case StockOutDocument::SaveResult::Saved:
                saved(counts, number, lineCount);
                return;
            case StockOutDocument::SaveResult::ShortStock:
                ++counts.shortStock;
                return;
            default:
                if (!busyKeptDocument(counts, error, int(document.lines().size()), lineCount, attempt))
                    return;
            }
        }
    }

    void saved(Counts& counts, const QString& number, int lines)
    {
        ++counts.docs;
        counts.lines += lines;
        QTextStream(stdout) << "saved " << number << ' ' << lines << Qt::endl;
    }

    // After a failed save: true when the file was busy, the operator was told so in Chinese and the document
    // kept its lines, so the same document is saved again; otherwise the failure is counted.
    bool busyKeptDocument(Counts& counts, const QString& error, int linesLeft, int lineCount, int attempt)
    {
        if (!error.contains(QStringLiteral("数据库正忙"))) {
            failed(counts, error);
            return false;
        }
        if (linesLeft != lineCount || error.contains(QLatin1String("locked"), Qt::CaseInsensitive)) {
            ++counts.notKept;
            failed(counts, QStringLiteral("busy file, but %1 of %2 lines left: %3").arg(linesLeft).arg(lineCount).arg(error));
            return false;
        }
        if (attempt >= BusyRetries) {
            failed(counts, error);
            return false;
        }
        ++counts.retried;
        return true;
    }

    void failed(Counts& counts, const QString& error)
    {
        ++counts.failed;
        QTextStream(stderr) << "save failed: " << error << Qt::endl;
    }

    Database& m_db;
    QRandomGenerator m_random;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: ykyf_saver open|book <d.mdb|Sys.ini> [seed count [wait]]" << Qt::endl;
        return 2;
    }
    Database db{firstRunContent()};
    QString error;
    if (!Saver::open(db, args.at(2), &error)) {
        QTextStream(stderr) << "open failed: " << error << Qt::endl;
        return 1;
    }
    if (args.at(1) == QStringLiteral("open"))
        return 0;
    if (args.size() > 5 && !db.setBusyTimeout(args.at(5).toInt(), &error)) {
        QTextStream(stderr) << "busy timeout not set: " << error << Qt::endl;
        return 1;
    }
    // on a server the other workstations see which copy holds the writers' turn
    db.setWorkstation(QStringLiteral("saver %1").arg(args.value(3)));
    QTextStream(stdout) << "ready" << Qt::endl;
    Booker booker(db, args.value(3).toUInt());
    const int count = args.value(4).toInt();
    Counts counts;
    for (int i = 0; count == 0 || i < count; ++i)
        booker.bookOne(counts);
    QTextStream(stdout) << "docs=" << counts.docs << " lines=" << counts.lines << " short=" << counts.shortStock
                        << " failed=" << counts.failed << " retried=" << counts.retried << " notkept="
                        << counts.notKept << Qt::endl;
    return 0;
}
