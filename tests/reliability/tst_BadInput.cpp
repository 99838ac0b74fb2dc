#include "admin/OperatorsWindow.h"
#include "admin/PasswordWindow.h"
#include "app/AppCommands.h"
#include "admin/Login.h"
#include "db/Schema.h"
#include "documents/StockInWindow.h"
#include "documents/StockOutWindow.h"
#include "documents/NumberText.h"
#include "documents/PriceAdjustmentWindow.h"
#include "documents/SupplierPayments.h"
#include "masterdata/DictionaryEditor.h"
#include "masterdata/DictionaryListWindow.h"
#include "masterdata/DrugEditor.h"
#include "masterdata/DrugListWindow.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "views/ExpiryWindow.h"
#include "views/StockStatusWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>
#include <cmath>

using namespace Fixtures;

Q_DECLARE_METATYPE(StoreSide)

// Odd input typed into the text and number fields of the editors, search boxes and document entries: nothing
// crashes, no database text reaches the operator, and what is stored reads back exactly as typed (less the
// blanks around it and any NUL character, which no text keeps) or is refused with a message.
class TstBadInput : public QObject
{
    Q_OBJECT
private slots:
    void drugEditorStoresOrRefusesEveryInput_data();
    void drugEditorStoresOrRefusesEveryInput();
    void dictionaryEditorsStoreOrRefuseEveryInput_data();
    void dictionaryEditorsStoreOrRefuseEveryInput();
    void searchBoxesTakeEveryInput_data();
    void searchBoxesTakeEveryInput();
    void stockInEntryStoresOrRefusesEveryInput();
    void stockOutEntryStoresOrRefusesEveryInput_data();
    void stockOutEntryStoresOrRefusesEveryInput();
    void priceAdjustmentStoresOrRefusesEveryInput_data();
    void priceAdjustmentStoresOrRefusesEveryInput();
    void queryFieldsTakeEveryInput_data();
    void queryFieldsTakeEveryInput();
    void warningDaysStoreOrRefuseEveryInput();
    void paymentFactorStoresOrRefusesEveryInput();
    void operatorFieldsStoreOrRefuseEveryInput_data();
    void operatorFieldsStoreOrRefuseEveryInput();
    void passwordTakesEveryTextAndOnlyThatOne();
};

namespace {

const QString SavedDrug = QStringLiteral("保存成功！");

QStringList texts()
{
    return {"'",
            "%",
            "_",
            "[",
            "\\",
            "\"; drop table jb_yp; --",
            QString(2500, QChar(0x836F)) + QString(2500, 'a'), // 5,000 characters
            "😀💊",
            "한𠀀😀", // no GBK code for any of these
            "a'b%c_d[e]f\\g",
            QStringLiteral("a") + QChar(0) + QStringLiteral("b")}; // a NUL inside

}

QStringList numbers()
{
    return {"-", "1e309", "NaN", "１２", "inf"};
}

// Types as an operator would: plain characters key by key, a long text in one go as a paste delivers it. A
// NUL cannot be typed (the box drops it as a key), so a text holding one is set as a program or a paste would.
void enter(QLineEdit* edit, const QString& text)
{
    if (text.contains(QChar(0))) {
        edit->setFocus();
        edit->setText(text);
        return;
    }
    if (text.size() < 100) {
        typeInto(edit, text);
        return;
    }
    edit->setFocus();
    edit->selectAll();
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
}

// the first message that shows words of the database driver, if any
QString driverText(const QStringList& messages)
{
    for (const QString& m : messages) {
        for (const char* word : {"SQL", "sqlite", "syntax", "constraint", "database", "no such", "Unable",
                                 "driver", "near \""}) {
            if (m.contains(QLatin1String(word), Qt::CaseInsensitive))
                return m;
        }
    }
    return {};
}

// What a text typed or pasted into a field reads back as once stored: without the blanks around it, and without
// a NUL character, which the program drops from every text it hands the database.
QString asStored(const QString& typed)
{
    return typed.trimmed().remove(QChar(0));
}

// A stored value to compare with another: NULL apart from every text.
QString compared(const QVariant& stored)
{
    return stored.isNull() ? QStringLiteral("<NULL>") : stored.toString();
}

// Everything the database holds, table by table, to tell that nothing was written.
QStringList contents(Database& db)
{
    QStringList tables;
    for (const Schema::Table& table : Schema::tables()) {
        QStringList rows;
        QString error;
        bool ok = false;
        const QList<QSqlRecord> records =
            db.records({"select * from " + db.dialect().identifier(table.name), {}}, &error, &ok);
        if (!ok)
            qFatal("cannot read %s: %s", qPrintable(table.name), qPrintable(error));
        for (const QSqlRecord& record : records) {
            QStringList fields;
            for (int i = 0; i < record.count(); ++i)
                fields << compared(record.value(i));
            rows << fields.join('|');
        }
        rows.sort();
        tables << table.name + ": " + rows.join('\n');
    }
    return tables;
}

// A stored number: finite, and the typed number when the text is one.
bool storedNumberFits(const QVariant& stored, const QString& typed)
{
    if (stored.isNull() || !std::isfinite(stored.toDouble()))
        return false;
    bool ok = false;
    const double wanted = typed.trimmed().toDouble(&ok);
    return !ok || !std::isfinite(wanted) || qAbs(stored.toDouble() - wanted) < 1e-4;
}

} // namespace

void TstBadInput::drugEditorStoresOrRefusesEveryInput_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("isNumber");
    for (const char* column : {"名称", "拼音码", "五笔码", "自编码", "单位", "整量单位", "规格", "产地", "供货商", "条形码"})
        QTest::newRow(column) << QString(column) << false;
    for (const char* column : {"换算系数", "批发价", "整量批价", "零售价", "库存上限", "库存下限"})
        QTest::newRow(column) << QString(column) << true;
}

void TstBadInput::drugEditorStoresOrRefusesEveryInput()
{
    QFETCH(QString, column);
    QFETCH(bool, isNumber);
    TestProgram program;
    const qint64 id = addDrug(program.db);
    program.session.AddMode = false;
    for (const QString& input : isNumber ? numbers() : texts()) {
        const Statement read{"select \"" + column + "\" from jb_yp where id = ?", {id}};
        const QString before = compared(program.db.value(read));
        DrugEditor editor(program.ctx, id);
        editor.show();
        QLineEdit* field = editor.field(column);
        QVERIFY(field);
        enter(field, input);
        ModalDriver driver;
        driver.answer();
        QTest::keyClick(&editor, Qt::Key_F2);
        QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
        const QString shown = driver.texts.value(0);
        QVERIFY2(driverText(driver.texts).isEmpty(), qPrintable(field->objectName() + ": " + shown));
        const QVariant stored = program.db.value(read);
        if (shown == SavedDrug) {
            if (isNumber)
                QVERIFY2(storedNumberFits(stored, input), qPrintable(input + " → " + stored.toString()));
            else
                QCOMPARE(stored.toString(), asStored(input));
        } else {
            // refused: the message says why and the stored drug is as it was
            QVERIFY2(!shown.isEmpty(), qPrintable(input));
            QCOMPARE(compared(stored), before);
        }
    }
    QCOMPARE(count(program.db, "jb_yp"), 1);
}

void TstBadInput::dictionaryEditorsStoreOrRefuseEveryInput_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("field");
    const QList<DictionaryKind> kinds{Dictionaries::simple(2), Dictionaries::simple(3), Dictionaries::simple(4),
                                      Dictionaries::simple(5), Dictionaries::stores(),  Dictionaries::suppliers(),
                                      Dictionaries::categories(), Dictionaries::types()};
    for (int k = 0; k < kinds.size(); ++k) {
        for (int f = 0; f < kinds[k].fields.size(); ++f)
            QTest::newRow(qPrintable(kinds[k].table + " " + kinds[k].fields[f].column)) << k << f;
    }
}

void TstBadInput::dictionaryEditorsStoreOrRefuseEveryInput()
{
    QFETCH(int, kind);
    QFETCH(int, field);
    const QList<DictionaryKind> kinds{Dictionaries::simple(2), Dictionaries::simple(3), Dictionaries::simple(4),
                                      Dictionaries::simple(5), Dictionaries::stores(),  Dictionaries::suppliers(),
                                      Dictionaries::categories(), Dictionaries::types()};
    const DictionaryKind k = kinds[kind];
    const QString column = k.fields[field].column;
    TestProgram program;
    program.session.AddMode = true;
    int n = 0;
    for (const QString& input : texts()) {
        const int rows = count(program.db, k.table);
        DictionaryEditor editor(program.ctx, k, 0);
        editor.show();
        if (field != 0) // the name is needed; a new one each time
            enter(control<QLineEdit>(&editor, dictionaryFieldName(k, k.fields[0].column)),
                  QString("名称%1").arg(++n));
        QLineEdit* edit = control<QLineEdit>(&editor, dictionaryFieldName(k, column));
        QVERIFY(edit);
        enter(edit, input);
        ModalDriver driver;
        QTest::keyClick(&editor, Qt::Key_F2);
        // a refusal is a message box the driver records as unexpected; it must not be the driver's text
        QVERIFY2(driverText(driver.unexpected).isEmpty(), qPrintable(driver.unexpected.join('\n')));
        if (count(program.db, k.table) == rows + 1) {
            const QVariant stored = program.db.value(
                {"select \"" + column + "\" from " + k.table + " order by id desc limit 1", {}});
            QCOMPARE(stored.toString(), asStored(input));
        } else {
            QVERIFY2(!driver.unexpected.isEmpty(), qPrintable("nothing stored and nothing said: " + input));
        }
    }
}

void TstBadInput::searchBoxesTakeEveryInput_data()
{
    QTest::addColumn<QString>("window");
    for (const char* w : {"drugs", "suppliers", "units", "warehouse repricing", "pharmacy stock", "warehouse stock",
                          "warehouse stock-in", "warehouse stock-out"})
        QTest::newRow(w) << QString(w);
}

void TstBadInput::searchBoxesTakeEveryInput()
{
    QFETCH(QString, window);
    TestProgram program;
    program.logInAdministrator();
    const QString name = stockNameOf(program.db, addDrug(program.db));
    addStock(program.db, StoreSide::warehouse(), name);
    addStock(program.db, StoreSide::pharmacy(), name);
    insertRow(program.db, "jb_jhs", {{"jhs", "国药控股"}, {"py", "GYKG"}});
    insertRow(program.db, "jb_cgry", {{"mc", "张三"}, {"py", "ZS"}});
    std::unique_ptr<QWidget> w;
    bool withDocument = false;
    if (window == "drugs")
        w = std::make_unique<DrugListWindow>(program.ctx);
    else if (window == "suppliers")
        w.reset(createSupplierList(program.ctx, nullptr));
    else if (window == "units") {
        program.session.FormMode = 4;
        w.reset(createDictList(program.ctx, nullptr));
    } else if (window == "warehouse repricing")
        w = std::make_unique<PriceAdjustmentWindow>(program.ctx, StoreSide::warehouse());
    else if (window.endsWith(" stock"))
        w = std::make_unique<StockStatusWindow>(program.ctx, window.startsWith("pharmacy") ? StoreSide::pharmacy()
                                                                                           : StoreSide::warehouse());
    else if (window == "warehouse stock-in")
        w = std::make_unique<StockInWindow>(program.ctx, StoreSide::warehouse()), withDocument = true;
    else
        w = std::make_unique<StockOutWindow>(program.ctx, StoreSide::warehouse()), withDocument = true;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    ModalDriver driver;
    if (withDocument) {
        driver.then([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_F2); });
        QTest::keyClick(w.get(), Qt::Key_F2);
        QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
    }
    auto* search = control<QLineEdit>(w.get(), "edtSearch");
    QVERIFY(search && search->isEnabled());
    for (const QString& input : texts() + numbers()) {
        enter(search, input); // each window searches as the text changes
        QVERIFY2(driverText(driver.unexpected).isEmpty(), qPrintable(driver.unexpected.join('\n')));
        QVERIFY(w->isVisible());
    }
    QCOMPARE(count(program.db, "jb_yp"), 1);
}

void TstBadInput::stockInEntryStoresOrRefusesEveryInput()
{
    TestProgram program;
    program.logInAdministrator();
    addDrug(program.db);
    insertRow(program.db, "jb_jhs", {{"jhs", "国药控股"}, {"py", "GYKG"}});
    StockInWindow window(program.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // one document per input: the delivery note and batch number take the text, the quantity and prices the
    // numbers (the boxes themselves refuse what is no digit)
    struct Case
    {
        QString deliveryNote, batch, quantity, wholesale, purchase;
    };
    QList<Case> cases;
    for (const QString& t : texts())
        cases.append({t, t, "5", "0.5", "0.45"});
    for (const QString& n : numbers()) {
        cases.append({"N", "B1", n, "0.5", "0.45"});
        cases.append({"N", "B1", "5", n, "0.45"});
        cases.append({"N", "B1", "5", "0.5", n});
    }
    for (const Case& c : cases) {
        ModalDriver driver;
        driver.then([&c](QWidget* dialog) {
            enter(control<QLineEdit>(dialog, "edtDJH"), c.deliveryNote);
            QTest::keyClick(dialog, Qt::Key_F2);
        });
        QTest::keyClick(&window, Qt::Key_F2);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        typeInto(control<QLineEdit>(&window, "edtSearch"), "AMX");
        QTest::keyClick(control<QLineEdit>(&window, "edtSearch"), Qt::Key_Return);
        QTest::keyClick(control<QTableView>(&window, "dbgrdShow"), Qt::Key_Return);
        enter(control<QLineEdit>(&window, "edt7"), c.quantity);
        enter(control<QLineEdit>(&window, "edt9"), c.wholesale);
        enter(control<QLineEdit>(&window, "edt10"), c.purchase);
        enter(control<QLineEdit>(&window, "edt18"), c.batch);
        const int linesBefore = count(program.db, "yk_rkyp");
        QTest::keyClick(&window, Qt::Key_F9);
        const QStringList refused = driver.unexpected;
        QVERIFY2(driverText(refused).isEmpty(), qPrintable(refused.join('\n')));
        const bool added = control<QTableView>(&window, "dbgrd1")->model()->rowCount() == 1;
        if (added) {
            driver.answer();
            QTest::keyClick(&window, Qt::Key_F3);
            QVERIFY2(driverText(driver.texts + driver.unexpected).isEmpty(), qPrintable(driver.texts.join('\n')));
            QCOMPARE(driver.texts.value(0).left(7), QString("数据存储成功！").left(7));
            QCOMPARE(count(program.db, "yk_rkyp"), linesBefore + 1);
            const auto line = program.db.records(
                {"select l.批号, h.供货单号, l.数量, l.批发价, l.实进价 from yk_rkyp l join yk_rk h using(单据号)"
                 " order by l.rowid desc limit 1",
                 {}});
            QCOMPARE(line[0].value(0).toString(), asStored(c.batch));
            QCOMPARE(line[0].value(1).toString(), asStored(c.deliveryNote));
            for (int i = 2; i < 5; ++i)
                QVERIFY2(!line[0].value(i).isNull() && std::isfinite(line[0].value(i).toDouble()),
                         qPrintable(line[0].value(i).toString()));
        } else {
            // refused with a message; the document is dropped unsaved
            QVERIFY2(!refused.isEmpty(), qPrintable("nothing added and nothing said: " + c.quantity + c.wholesale
                                                    + c.purchase));
            QCOMPARE(count(program.db, "yk_rkyp"), linesBefore);
            driver.answer(QMessageBox::Yes);
            QVERIFY(clickButton(&window, "btnCancel"));
        }
    }
    QCOMPARE(count(program.db, "jb_yp"), 1);
    if (!program.db.dialect().isServer())
        QCOMPARE(program.db.value({"pragma integrity_check", {}}).toString(), QString("ok"));
}

void TstBadInput::stockOutEntryStoresOrRefusesEveryInput_data()
{
    QTest::addColumn<StoreSide>("side");
    QTest::newRow("warehouse issue to a pharmacy") << StoreSide::warehouse();
    QTest::newRow("pharmacy issue") << StoreSide::pharmacy();
}

// The stock-out entry takes its texts from the batch row; the odd texts go into a drug's name and a batch
// number, the search box and the quantity boxes. A warehouse issue to a pharmacy carries them into the
// pharmacy's stock.
void TstBadInput::stockOutEntryStoresOrRefusesEveryInput()
{
    QFETCH(StoreSide, side);
    TestProgram program;
    program.logInAdministrator();
    program.session.PrintKind = side.isWarehouse() ? 7 : 20;
    StockOutWindow window(program.ctx, side);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    struct Case
    {
        QString name, batch, quantity;
        bool typed = true; // false: the quantity is set as a program would, past the box's digit filter
    };
    QList<Case> cases;
    for (const QString& t : texts())
        cases.append({"品" + t, t, "1"});
    for (const QString& n : numbers() + QStringList{"1.00005", QStringLiteral("1") + QChar(0)}) {
        cases.append({"阿莫西林胶囊", "B1", n});
        cases.append({"阿莫西林胶囊", "B1", n, false});
    }
    int n = 0;
    for (const Case& c : cases) {
        const QString code = QString("Z%1Q").arg(++n);
        // a drug of its own each time, so that no pharmacy row of an earlier case takes the transfer
        const QString stockName = stockNameOf(program.db, addDrug(program.db, {{"名称", c.name}, {"规格", code}, {"自编码", code}}));
        const qint64 row = addStock(program.db, side, stockName, {{"批号", c.batch}, {"自编码", code}});
        ModalDriver driver;
        driver.then([side](QWidget* dialog) {
            if (!side.isWarehouse()) // the receiving pharmacy differs from the issuing one
                control<QComboBox>(dialog, "cbbGHDW")->setCurrentText("住院药房");
            QTest::keyClick(dialog, Qt::Key_F2);
        });
        QTest::keyClick(&window, Qt::Key_F2);
        QVERIFY2(driver.done() && driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* search = control<QLineEdit>(&window, "edtSearch");
        enter(search, c.batch); // the search box takes the odd text too
        typeInto(search, code);
        QTest::keyClick(search, Qt::Key_Return);
        QTest::keyClick(control<QTableView>(&window, "dbgrdShow"), Qt::Key_Return);
        auto* quantity = control<QLineEdit>(&window, "edt7");
        if (c.typed)
            enter(quantity, c.quantity);
        else
            quantity->setText(c.quantity);
        const QString entered = quantity->text();
        QTest::keyClick(&window, Qt::Key_F9);
        const QStringList refused = driver.unexpected;
        QVERIFY2(driverText(refused).isEmpty(), qPrintable(refused.join('\n')));
        if (control<QTableView>(&window, "dbgrd1")->model()->rowCount() == 1) {
            driver.answer();
            QTest::keyClick(&window, Qt::Key_F3);
            QVERIFY2(driverText(driver.texts + driver.unexpected).isEmpty(), qPrintable(driver.texts.join('\n')));
            QCOMPARE(driver.texts.value(0), QString("数据存储成功！"));
            const auto line = program.db.records(
                {QString("select 名称, 批号, 数量 from %1 order by rowid desc limit 1").arg(side.table("ckyp")), {}});
            QCOMPARE(line[0].value(0).toString(), stockName);
            QCOMPARE(line[0].value(1).toString(), asStored(c.batch));
            bool isNumber = false;
            const double wanted = entered.toDouble(&isNumber);
            QVERIFY2(isNumber && qAbs(line[0].value(2).toDouble() - wanted) < 1e-4,
                     qPrintable(entered + " → " + line[0].value(2).toString()));
            QCOMPARE(program.db.value({QString("select 结存 from %1 where id = ?").arg(side.table("kcsub")), {row}})
                         .toDouble(),
                     10 - line[0].value(2).toDouble());
            if (side.isWarehouse()) {
                // the moved batch keeps its name, batch number and codes in the pharmacy
                const auto moved = program.db.records(
                    {"select 名称, 批号, 结存, 自编码 from yf_kcsub where 药房 = '门诊药房' and 批号 = ? and 名称 = ?",
                     {c.batch, stockName}});
                QCOMPARE(moved.size(), 1);
                QCOMPARE(moved[0].value(2).toDouble(), line[0].value(2).toDouble());
                QCOMPARE(moved[0].value(3).toString(), code);
            }
        } else {
            QVERIFY2(!refused.isEmpty(), qPrintable("nothing added and nothing said: " + c.quantity));
            QVERIFY2(!c.typed || !c.quantity.contains(QRegularExpression("^[0-9.]+$")), qPrintable(c.quantity));
            driver.answer(QMessageBox::Yes);
            QVERIFY(clickButton(&window, "btnCancel"));
            QCOMPARE(program.db.value({QString("select 结存 from %1 where id = ?").arg(side.table("kcsub")), {row}})
                         .toDouble(),
                     10.0);
        }
    }
    if (!program.db.dialect().isServer())
        QCOMPARE(program.db.value({"pragma integrity_check", {}}).toString(), QString("ok"));
}

void TstBadInput::priceAdjustmentStoresOrRefusesEveryInput_data()
{
    QTest::addColumn<StoreSide>("side");
    QTest::newRow("warehouse") << StoreSide::warehouse();
    QTest::newRow("pharmacy") << StoreSide::pharmacy();
}

// The odd texts sit in the batch's name and batch number and go into the search box; the new price takes the
// numbers, typed and set past the box's digit filter. A saved price is the typed number on every row of the
// batch and the log names the batch exactly; a refused one changes nothing.
void TstBadInput::priceAdjustmentStoresOrRefusesEveryInput()
{
    QFETCH(StoreSide, side);
    TestProgram program;
    program.logInAdministrator();
    PriceAdjustmentWindow window(program.ctx, side);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    struct Case
    {
        QString name, batch, price;
        bool typed = true;
    };
    QList<Case> cases;
    for (const QString& t : texts())
        cases.append({"品" + t, t, "2.5"});
    for (const QString& n : numbers() + QStringList{"", "1.2.3", "1e3", QStringLiteral("2") + QChar(0)}) {
        cases.append({"阿莫西林胶囊", "B1", n});
        cases.append({"阿莫西林胶囊", "B1", n, false});
    }
    const QString log = side.table("tj");
    int n = 0;
    for (const Case& c : cases) {
        const QString code = QString("Z%1Q").arg(++n);
        const qint64 row = addStock(program.db, side, c.name, {{"批号", c.batch}, {"自编码", code}});
        const int logged = count(program.db, log);
        ModalDriver driver;
        auto* search = control<QLineEdit>(&window, "edtSearch");
        enter(search, c.batch);
        typeInto(search, code);
        QTest::keyClick(search, Qt::Key_Return);
        QTest::keyClick(control<QTableView>(&window, "dbgrdShow"), Qt::Key_Return);
        QCOMPARE(control<QLineEdit>(&window, "edtMC")->text(), asStored(c.name));
        auto* price = control<QLineEdit>(&window, "edtTHLSJ");
        if (c.typed)
            enter(price, c.price);
        else
            price->setText(c.price);
        const QString entered = price->text();
        QTest::keyClick(&window, Qt::Key_F2);
        QVERIFY2(driverText(driver.unexpected).isEmpty(), qPrintable(driver.unexpected.join('\n')));
        const double stored =
            program.db.value({QString("select 零售价 from %1 where id = ?").arg(side.table("kcsub")), {row}}).toDouble();
        if (count(program.db, log) == logged + 1) {
            QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
            bool isNumber = false;
            const double wanted = entered.toDouble(&isNumber);
            QVERIFY2(isNumber && std::isfinite(wanted) && qAbs(stored - wanted) < 1e-9,
                     qPrintable(entered + " → " + QString::number(stored)));
            QCOMPARE(program.db.value({"select 名称 from " + log + " order by id desc limit 1", {}}).toString(),
                     asStored(c.name));
        } else {
            QVERIFY2(!driver.unexpected.isEmpty(), qPrintable("nothing saved and nothing said: " + c.price));
            QCOMPARE(stored, 0.8);
            search->clear();
        }
    }
    if (!program.db.dialect().isServer())
        QCOMPARE(program.db.value({"pragma integrity_check", {}}).toString(), QString("ok"));
}

void TstBadInput::queryFieldsTakeEveryInput_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("opener"); // the button that opens the dialog holding the fields; empty: the window
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("run"); // the button that runs the query; empty: typing searches
    const QStringList search{"edtSearch"};
    for (const char* c : {"N032", "N034"})
        QTest::newRow(qPrintable(QString(c) + " stock query")) << c << "btnQuery" << QStringList{"edt1", "edt2"}
                                                               << "btnQuery";
    for (const char* c : {"N013", "N043", "N015", "N045"}) {
        QTest::newRow(qPrintable(QString(c) + " documents")) << c << "" << search << "";
        QTest::newRow(qPrintable(QString(c) + " advanced query")) << c << "btnAdvQ" << QStringList{"edt1", "edt3"}
                                                                  << "btnGDYP";
    }
    for (const char* c : {"N023", "N052", "N025", "N054"})
        QTest::newRow(qPrintable(QString(c) + " statistics")) << c << "" << QStringList{"edt1", "edt3", "edt5"}
                                                              << "btnGDYP";
    for (const char* c : {"N033", "N035"}) {
        QTest::newRow(qPrintable(QString(c) + " price records")) << c << "" << search << "";
        QTest::newRow(qPrintable(QString(c) + " price record query")) << c << "btnAdvQ" << QStringList{"edt5"}
                                                                      << "btnGDYP";
    }
    for (const char* c : {"N042", "N044", "N062", "N063", "N065", "N066"})
        QTest::newRow(qPrintable(QString(c) + " search")) << c << "" << search << "";
    for (const char* c : {"N067", "N068"})
        QTest::newRow(qPrintable(QString(c) + " trace query"))
            << c << "" << QStringList{"edtBatch", "edtCode", "edtNumber", "edtSearch"} << "btnQuery";
}

// Every field of the query windows and their query dialogs, with every criterion ticked, runs its query
// with every odd text: no database text reaches the operator, the window stays and nothing is written.
void TstBadInput::queryFieldsTakeEveryInput()
{
    QFETCH(QString, command);
    QFETCH(QString, opener);
    QFETCH(QStringList, fields);
    QFETCH(QString, run);
    TestProgram program;
    program.logInAdministrator();
    // something for every query to find: stock, documents of both directions and a price change in each store
    const QString name = stockNameOf(program.db, addDrug(program.db));
    for (StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
        addStock(program.db, side, name);
        const QString store = side.pick("中心药库", "门诊药房");
        insertRow(program.db, side.table("rk"), {{"单据号", "R1"}, {"供货单位", "国药控股"}, {side.storeColumn(), store},
                                                  {"经办人", "张三"}, {"时间", "2026-01-05 10:00:00"}, {"操作员", "管理员"}});
        insertRow(program.db, side.table("rkyp"), {{"单据号", "R1"}, {"名称", name}, {"数量", 2}, {"批发价", 1},
                                                    {"实进价", 1}, {"零售价", 1.5}, {"批号", "B001"}});
        insertRow(program.db, side.table("ck"), {{"单据号", "C1"}, {"领货单位", "住院药房"}, {side.storeColumn(), store},
                                                  {"经办人", "张三"}, {"时间", "2026-01-06 10:00:00"}, {"操作员", "管理员"}});
        insertRow(program.db, side.table("ckyp"), {{"单据号", "C1"}, {"名称", name}, {"数量", 1}, {"批发价", 1},
                                                    {"实进价", 1}, {"零售价", 1.5}, {"批号", "B001"}});
        insertRow(program.db, side.table("tj"), {{side.storeColumn(), store}, {"名称", name}, {"结存", 10},
                                                  {"调前零售价", 0.8}, {"调后零售价", 1}, {"盈亏", 2},
                                                  {"时间", "2026-01-07 10:00:00"}, {"操作员", "管理员"}});
    }
    const QStringList written = contents(program.db);
    std::unique_ptr<QDialog> window(allCommandWindows().find(command)(program.ctx, nullptr));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // the writable line edits of a window, by objectName (a combo box's or date box's own edit left out)
    const auto writable = [](QWidget* w) {
        QStringList names;
        for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
            if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && !e->objectName().startsWith("qt_")
                && !qobject_cast<QComboBox*>(e->parentWidget()))
                names << e->objectName();
        }
        names.sort();
        return names;
    };
    QStringList seen;
    // ticks every criterion, puts the input into the field (one filled from a pick list only gets it as the
    // list would) and runs the query
    const auto query = [&](QWidget* w, const QString& field, const QString& input) {
        for (QCheckBox* box : w->findChildren<QCheckBox*>())
            box->setChecked(true);
        seen = writable(w);
        auto* edit = control<QLineEdit>(w, field);
        QVERIFY2(edit, qPrintable(field));
        if (edit->isReadOnly())
            edit->setText(input);
        else
            enter(edit, input);
        if (!run.isEmpty())
            QVERIFY(clickButton(w, run));
    };
    for (const QString& field : fields) {
        for (const QString& input : texts() + numbers()) {
            ModalDriver driver;
            if (opener.isEmpty()) {
                query(window.get(), field, input);
            } else {
                driver.then([&](QWidget* dialog) {
                    query(dialog, field, input);
                    if (dialog->isVisible()) // a refused query leaves its dialog open
                        static_cast<QDialog*>(dialog)->reject();
                });
                QVERIFY(clickButton(window.get(), opener));
                QVERIFY(driver.done());
            }
            QVERIFY2(driverText(driver.unexpected).isEmpty(), qPrintable(field + ": " + driver.unexpected.join('\n')));
            QVERIFY(window->isVisible());
        }
    }
    // every field the operator can type into is in the table, or in the warning days' own test
    for (const QString& name : seen)
        QVERIFY2(fields.contains(name) || name == "edtDay", qPrintable(name));
    QCOMPARE(contents(program.db), written);
}

// The expiry view's warning days, typed and set past the box's digit filter: a whole number of days is kept
// for the operator, anything else is refused and the days kept before stay.
void TstBadInput::warningDaysStoreOrRefuseEveryInput()
{
    TestProgram program;
    program.logInAdministrator();
    ExpiryWindow window(program.ctx, StoreSide::warehouse());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* days = control<QLineEdit>(&window, "edtDay");
    const auto stored = [&program] {
        return program.db.value({"select dayworm from Public_User where bh = '1000'", {}});
    };
    for (const QString& input : numbers() + texts() + QStringList{"45", "1.5", "99999999999", "0045"}) {
        for (const bool typed : {true, false}) {
            const QVariant before = stored();
            if (typed)
                enter(days, input);
            else
                days->setText(input);
            const QString entered = days->text();
            ModalDriver driver;
            QVERIFY(clickButton(&window, "btnSave"));
            QVERIFY2(driverText(driver.unexpected).isEmpty(), qPrintable(driver.unexpected.join('\n')));
            if (driver.unexpected.value(0) == "保存成功！") {
                bool whole = false;
                QCOMPARE(stored().toString(), QString::number(entered.toInt(&whole)));
                QVERIFY2(whole, qPrintable(entered));
            } else {
                QVERIFY2(!driver.unexpected.isEmpty() || entered.trimmed().isEmpty(), qPrintable(entered));
                QCOMPARE(stored(), before);
            }
        }
    }
}

// The payment window hands its factor box's text to the payment as it stands: every odd number pays the
// typed factor times the amount, or is refused and leaves the row unpaid.
void TstBadInput::paymentFactorStoresOrRefusesEveryInput()
{
    using SupplierPayments::PaymentOutcome;
    TestProgram program;
    for (const QString& input : numbers() + texts() + QStringList{"0.9", " 1 ", "-1", QStringLiteral("1") + QChar(0)}) {
        const qint64 id = insertRow(program.db, "jb_ghsfk",
                                    {{"供货商", "国药控股"}, {"名称", "阿莫西林"}, {"实进价", 2}, {"单位", "盒"},
                                     {"数量", 5}, {"小计", 10}, {"入库时间", "2026-01-05 10:00:00"}});
        QString error;
        const PaymentOutcome outcome = SupplierPayments::pay(program.db, {id}, input, QDateTime::currentDateTime(), &error);
        const auto row = program.db.records({"select 是否付款, 付款金额 from jb_ghsfk where id = ?", {id}});
        bool isNumber = false;
        const double factor = input.trimmed().toDouble(&isNumber);
        if (outcome == PaymentOutcome::Paid) {
            QVERIFY2(isNumber && std::isfinite(factor) && factor >= 0, qPrintable(input));
            QCOMPARE(row[0].value(0).toString(), QString("是"));
            QCOMPARE(row[0].value(1).toDouble(), NumberText::round4(10 * factor));
        } else {
            QCOMPARE(int(outcome), int(PaymentOutcome::BadFactor));
            QCOMPARE(row[0].value(0).toString(), QString("否"));
            QVERIFY(row[0].value(1).isNull());
        }
    }
}

void TstBadInput::operatorFieldsStoreOrRefuseEveryInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("number") << "edt1";
    QTest::newRow("name") << "edt2";
}

void TstBadInput::operatorFieldsStoreOrRefuseEveryInput()
{
    QFETCH(QString, field);
    TestProgram program;
    program.logInAdministrator();
    OperatorsWindow window(program.ctx);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int n = 0;
    for (const QString& input : texts()) {
        const int rows = count(program.db, "Public_User");
        ModalDriver driver;
        QVERIFY(clickButton(&window, "btn1"));
        enter(control<QLineEdit>(&window, "edt1"), field == "edt1" ? input : QString::number(5000 + ++n));
        enter(control<QLineEdit>(&window, "edt2"), field == "edt2" ? input : QString("用户%1").arg(++n));
        control<QCheckBox>(&window, "chk1")->setChecked(true);
        QVERIFY(clickButton(&window, "btn1"));
        QVERIFY2(driverText(driver.unexpected).isEmpty(), qPrintable(driver.unexpected.join('\n')));
        if (count(program.db, "Public_User") == rows + 1) {
            const QVariant stored = program.db.value(
                {QString("select %1 from Public_User order by rowid desc limit 1").arg(field == "edt1" ? "bh" : "mz"), {}});
            QCOMPARE(stored.toString(), asStored(input));
        } else {
            QVERIFY2(!driver.unexpected.isEmpty(), qPrintable("nothing stored and nothing said: " + input));
            QVERIFY(clickButton(&window, "btn3")); // 还原
        }
    }
    if (!program.db.dialect().isServer())
        QCOMPARE(program.db.value({"pragma integrity_check", {}}).toString(), QString("ok"));
}

// A new password of any text is kept so that it, and no other of the texts, opens the account.
void TstBadInput::passwordTakesEveryTextAndOnlyThatOne()
{
    TestProgram program;
    program.logInAdministrator();
    QString current;
    for (const QString& input : texts()) {
        PasswordWindow window(program.ctx);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        enter(control<QLineEdit>(&window, "edtYmm"), current);
        enter(control<QLineEdit>(&window, "edtXmm"), input);
        enter(control<QLineEdit>(&window, "edtQrxmm"), input);
        ModalDriver driver;
        driver.answer();
        QTest::keyClick(&window, Qt::Key_F2);
        QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join('\n')));
        QCOMPARE(driver.texts, QStringList{"密码修改成功，请牢记！"});
        current = input;
        for (const QString& other : texts() + QStringList{"??", "???", "a", "ab"}) {
            Session session;
            QString error;
            const bool in = Login(program.db).logIn("1000", other, session, &error) == Login::Result::LoggedIn;
            QVERIFY2(in == (other == input), qPrintable(input.left(20) + " / " + other.left(20)));
        }
    }
}

QTEST_MAIN(TstBadInput)
#include "tst_BadInput.moc"
