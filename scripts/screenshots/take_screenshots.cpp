// Takes the README's pictures of the main windows from the program itself, on a small clinic's data: a catalogue
// and a purchase booked through the stock-in logic, then for the statistics chart the purchases of a half year.
// The windows are opened through the main window's commands and painted offscreen. Run by `make screenshots`:
//   take_screenshots <program folder> <output folder>      (QT_QPA_PLATFORM=offscreen)
#include "app/AppContext.h"
#include "app/Application.h"
#include "app/CommandWindows.h"
#include "app/MainWindow.h"
#include "documents/StockIn.h"
#include "masterdata/InputCode.h"
#include "printing/PrintToolsWindow.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/Widgets.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPrintPreviewDialog>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

// One drug of the sample clinic's catalogue. `factor` is the number of `unit`s in one `wholeUnit`,
// and `quantity` is the amount in loose units that the first purchase books.
struct Drug
{
    const char* name;
    const char* spec;
    const char* maker;
    const char* unit;
    int factor;
    const char* wholeUnit;
    double wholesale; // per loose unit
    double retail;
    const char* type;
    const char* category;
    int quantity;
};

// The position of each drug in this list is the index that the batch suffix and the half-year
// quantity formula use, so reordering the entries changes both.
const Drug Drugs[] = {
    {"阿莫西林胶囊", "0.25g*24", "华北制药", "粒", 24, "盒", 0.35, 0.52, "西药", "抗生素", 4800},
    {"头孢拉定胶囊", "0.25g*24", "石药集团", "粒", 24, "盒", 0.42, 0.60, "西药", "抗生素", 2400},
    {"布洛芬缓释胶囊", "0.3g*20", "中美史克", "粒", 20, "盒", 0.78, 1.05, "西药", "解热镇痛", 1200},
    {"复方甘草片", "100片", "北京双鹤", "片", 100, "瓶", 0.05, 0.08, "西药", "呼吸系统", 5000},
    {"硝苯地平缓释片", "10mg*30", "拜耳医药", "片", 30, "盒", 0.95, 1.30, "西药", "心血管", 1800},
    {"二甲双胍片", "0.5g*20", "中美施贵宝", "片", 20, "盒", 0.60, 0.85, "西药", "内分泌", 3000},
    {"板蓝根颗粒", "10g*20", "白云山", "袋", 20, "包", 0.55, 0.80, "中成药", "清热解毒", 2000},
    {"藿香正气水", "10ml*10", "太极集团", "支", 10, "盒", 0.90, 1.30, "中成药", "祛暑", 1000},
    {"葡萄糖注射液", "5% 250ml", "科伦药业", "瓶", 30, "箱", 2.10, 3.20, "西药", "输液", 900},
    {"医用脱脂纱布", "8cm*10m", "稳健医疗", "卷", 50, "包", 3.50, 5.00, "卫生材料", "敷料", 300},
};

// Runs a local event loop for `ms` milliseconds instead of sleeping, so paints, timers and modal
// dialogs keep being processed while the script waits.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Checks the condition before any wait, then polls every 50 ms with events processed in between.
// It returns false once more than `ms` have passed (20 s by default) and true as soon as the
// condition holds.
bool waitFor(const std::function<bool()>& condition, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        settle(50);
    }
    return true;
}

bool save(QWidget* window, const QString& path)
{
    // grab() paints the widget into a pixmap, which also works offscreen. The outcome is printed
    // either way, and a failed save is counted by the caller rather than stopping the run.
    const bool saved = window->grab().save(path, "PNG");
    QTextStream(stdout) << (saved ? "wrote " : "could not write ") << path << '\n';
    return saved;
}

void addCatalogue(AppContext& ctx)
{
    // Drug numbers start at 10001 and rise by one per entry, so the ten drugs get 10001 to 10010.
    int number = 10001;
    for (const Drug& d : Drugs) {
        const QString name = QString::fromUtf8(d.name);
        // The pinyin and wubi codes are computed from the name here rather than written into the
        // table.
        const InputCodes codes = inputCodesOf(name);
        Fixtures::addDrug(ctx.db, {{"名称", name}, {"规格", QString::fromUtf8(d.spec)},
                                   {"产地", QString::fromUtf8(d.maker)}, {"单位", QString::fromUtf8(d.unit)},
                                   {"换算系数", d.factor}, {"整量单位", QString::fromUtf8(d.wholeUnit)},
                                   {"批发价", d.wholesale}, {"整量批价", d.wholesale * d.factor},
                                   {"零售价", d.retail}, {"类型", QString::fromUtf8(d.type)},
                                   {"药品类别", QString::fromUtf8(d.category)}, {"拼音码", codes.pinyin},
                                   {"五笔码", codes.wubi}, {"自编码", QString()},
                                   {"药品编号", QString::number(number++)}, {"条形码", QString()}});
    }
}

// A purchase of every drug of the catalogue at `time`; `quantityOf` gives each drug's quantity from its place in
// the list and its usual quantity. Returns the document number.
QString bookPurchase(AppContext& ctx, const QDateTime& time, const std::function<int(int, int)>& quantityOf,
                     QString* error)
{
    StockInDocument document(StoreSide::warehouse());
    int index = 0;
    for (const Drug& d : Drugs) {
        const QString name = QString::fromUtf8(d.name);
        const InputCodes codes = inputCodesOf(name);
        StockInEntry entry;
        // The stock name joins name, spec and maker with backslashes, as name\spec\maker.
        entry.stockName = QStringList{name, QString::fromUtf8(d.spec), QString::fromUtf8(d.maker)}.join('\\');
        entry.looseQuantity = QString::number(quantityOf(index, d.quantity));
        entry.looseWholesale = QString::number(d.wholesale, 'f', 4);
        // The purchase price is 95% of wholesale, kept to four decimals: 0.35 gives "0.3325".
        entry.loosePurchase = QString::number(d.wholesale * 0.95, 'f', 4);
        // `index` is raised only after quantityOf has read it. quantityOf therefore sees positions
        // 0 to 9, while batch and dates use 1 to 10.
        ++index;
        // The batch is the purchase's two-digit year and month followed by the 1-based position
        // padded to two digits, so the third drug gets the suffix 03.
        entry.batch = time.toString("yyMM") + QStringLiteral("%1").arg(index, 2, 10, QChar('0'));
        // Production is a year before the purchase and expiry 24 months after it, each shifted by
        // the position in days so no two entries share a date.
        entry.produced = time.date().addMonths(-12).addDays(index);
        entry.expires = time.date().addMonths(24).addDays(index);
        entry.pinyin = codes.pinyin;
        entry.wubi = codes.wubi;
        // A non-empty message from checkEntry abandons the whole purchase before save is reached,
        // so none of its lines are booked.
        const EntryResult result = StockInDocument::checkEntry(
            entry, PickedDrug{d.retail, QString::fromUtf8(d.type), QString::fromUtf8(d.unit)});
        if (!result.message.isEmpty()) {
            *error = result.message;
            return QString();
        }
        document.add(result.line);
    }
    QString number;
    const StockInHeader header{QString(), QStringLiteral("国药控股"), QStringLiteral("中心药库"),
                               QStringLiteral("张明"), QStringLiteral("GY-") + time.toString("yyMMdd")};
    // On success save fills `number` with the new document's number; on failure `error` carries
    // the reason.
    if (!document.save(ctx.db, header, QStringLiteral("管理员"), time, &number, error))
        return QString();
    return number;
}

// The purchases of the half year before: every month but one, each drug in a varying amount.
bool bookHalfYear(AppContext& ctx, QString* error)
{
    // The first day of the current month, from which every purchase month is counted back.
    const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // Three months ago is left out, so the chart has a gap; each purchase is dated the 10th of its
    // month at 10:30.
    for (int monthsAgo : {5, 4, 2, 1}) {
        const QDateTime time(thisMonth.addMonths(-monthsAgo).addDays(9), QTime(10, 30));
        // Integer arithmetic gives usual × (2 + (3·drug + monthsAgo) mod 5) / 4, between half and
        // one-and-a-half times the usual amount. Drug 0 five months ago: (0+5) mod 5 = 0, so 4800
        // × 2 / 4 = 2400. Drug 1 one month ago: (3+1) mod 5 = 4, so 2400 × 6 / 4 = 3600.
        const auto quantity = [monthsAgo](int drug, int usual) { return usual * (2 + (drug * 3 + monthsAgo) % 5) / 4; };
        // The first failing month stops the loop; months already booked stay in the database.
        if (bookPurchase(ctx, time, quantity, error).isEmpty())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    QTextStream err(stderr);
    if (app.arguments().size() != 3) {
        err << "usage: take_screenshots <program folder> <output folder>\n";
        return 2;
    }
    // The output folder is made if missing. mkpath's result is not checked, so a failure shows up
    // later as failed saves.
    const QDir out(app.arguments().at(2));
    QDir().mkpath(out.path());

    // The database lives in a temporary folder, which is removed when main returns.
    QTemporaryDir data;
    Database db;
    Session session;
    SystemControl system;
    AppContext ctx{db, session, {QDir(app.arguments().at(1)).absolutePath(), data.path()}, system};
    QString error;
    // Prepares the folders, opens the database and inserts the organisation row. The first failure
    // stops the chain, and its message is printed.
    if (!ctx.folders.prepare(&error) || !db.open(ctx.databasePath(), &error)
        || !db.exec({"insert into Public_UserInfo(User_Name, User_Addr, User_Tel) values(?, ?, ?)",
                     {"仁和医院", "解放路1号", "0371-6588xxxx"}},
                    &error)) {
        err << error << '\n';
        return 1;
    }
    // The catalogue must exist before the purchase, whose entries name these drugs.
    addCatalogue(ctx);
    // The first purchase books each drug's usual quantity now. Its document number is what the
    // print preview shows later.
    const QString number =
        bookPurchase(ctx, QDateTime::currentDateTime(), [](int, int usual) { return usual; }, &error);
    if (number.isEmpty()) {
        err << "the purchase could not be booked: " << error << '\n';
        return 1;
    }

    bool ok = true;
    MainWindow window(ctx, allCommandWindows());
    ModalDriver driver;
    // The handler is registered before the window is shown, so it catches the login dialog that
    // appears. It saves the dialog, types 1000 into edtGH and clicks btnLogin.
    driver.then([&](QWidget* login) {
        settle(200);
        ok &= save(login, out.filePath("login.png"));
        typeInto(control<QLineEdit>(login, "edtGH"), QStringLiteral("1000"));
        clickButton(login, "btnLogin");
    });
    window.show();
    if (!waitFor([&] { return driver.done(); })) {
        err << "the login did not finish\n";
        return 1;
    }
    // Leaving any maximised or other state lets the resize take effect, so main.png is always
    // 1280×800.
    window.setWindowState(Qt::WindowNoState);
    window.resize(1280, 800);
    settle(300);
    ok &= save(&window, out.filePath("main.png"));

    const QList<QPair<QString, QString>> commands{{"N011", "catalogue.png"}, {"N012", "stock-in.png"},
                                                  {"N032", "stock-status.png"}, {"N27", "about.png"}};
    // Each command's window is caught by the handler registered just before it is triggered and
    // saved under the paired file name.
    for (const auto& [command, file] : commands) {
        // The file name is copied into the handler because the handler runs after this statement,
        // when the loop is waiting.
        driver.then([&, file = file](QWidget* shown) {
            settle(400);
            ok &= save(shown, out.filePath(file));
            // Closing the window lets the next command open its own window and be caught by its
            // own handler.
            shown->close();
        });
        window.commandAction(command)->trigger();
        // A command that opens no window ends the run at once, and the remaining screenshots are
        // skipped.
        if (!waitFor([&] { return driver.done(); })) {
            err << "command " << command << " did not open a window\n";
            return 1;
        }
    }

    // The session's print kind and current document number are set before the print tools window
    // is made; the number is that of the purchase booked above.
    session.PrintKind = 1;
    session.CurrentDocNo = number;
    PrintToolsWindow tools(ctx, &window);
    tools.show();
    driver.then([&](QWidget* shown) {
        // The preview is resized before the pause, so it lays out at 1000×800 before being
        // grabbed.
        shown->resize(1000, 800);
        settle(800);
        ok &= save(shown, out.filePath("report-preview.png"));
        shown->close();
    });
    tools.preview();
    // A window that appeared other than the awaited one is listed in `unexpected`, and that also
    // ends the run.
    if (!waitFor([&] { return driver.done(); }) || !driver.unexpected.isEmpty()) {
        err << "the preview did not open as expected: " << driver.unexpected.join(' ') << '\n';
        return 1;
    }

    // the warehouse stock-in statistics of the half year, charted
    if (!bookHalfYear(ctx, &error)) {
        err << "the purchases of the half year could not be booked: " << error << '\n';
        return 1;
    }
    driver.then([&](QWidget* shown) {
        shown->resize(1280, 820);
        const QDate today = QDate::currentDate();
        // The start date is the first of the month five months back, which covers the earliest
        // month bookHalfYear books.
        control<QDateEdit>(shown, "dtp1")->setDate(QDate(today.year(), today.month(), 1).addMonths(-5));
        // btnGDYP runs the query for the chosen range; the chart tab is then made current and
        // given time to paint.
        clickButton(shown, "btnGDYP");
        auto* pages = control<QTabWidget>(shown, "pgcShow");
        pages->setCurrentWidget(control<QWidget>(shown, "tabChart"));
        settle(600);
        ok &= save(shown, out.filePath("statistics-chart.png"));
        shown->close();
    });
    window.commandAction("N023")->trigger();
    if (!waitFor([&] { return driver.done(); }) || !driver.unexpected.isEmpty()) {
        err << "the statistics did not open as expected: " << driver.unexpected.join(' ') << '\n';
        return 1;
    }
    // Every screenshot is attempted even when one fails; any failed save makes the exit code 1.
    return ok ? 0 : 1;
}
