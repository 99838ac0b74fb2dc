#include "documents/StockInWindow.h"
#include "documents/StockOutWindow.h"
#include "documents/PriceAdjustmentWindow.h"
#include "masterdata/DictionaryEditor.h"
#include "masterdata/DictionaryListWindow.h"
#include "masterdata/DrugEditor.h"
#include "masterdata/DrugListWindow.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"
#include "views/StockStatusWindow.h"

#include <QTableView>
#include <QtTest>
#include <cmath>

using namespace Fixtures;

// Odd input typed into the text and number fields of the editors, search boxes and document entries: nothing
// crashes, no database text reaches the operator, and what is stored reads back exactly as typed (less the
// blanks around it) or is refused with a message.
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
            "a'b%c_d[e]f\\g"};
}

QStringList numbers()
{
    return {"-", "1e309", "NaN", "１２", "inf"};
}

// Types as an operator would: plain characters key by key, a long text in one go as a paste delivers it.
void enter(QLineEdit* edit, const QString& text)
{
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
        const QString before = program.db.value({"select quote(\"" + column + "\") from jb_yp where id = ?", {id}}).toString();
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
        const QVariant stored = program.db.value({"select \"" + column + "\" from jb_yp where id = ?", {id}});
        if (shown == SavedDrug) {
            if (isNumber)
                QVERIFY2(storedNumberFits(stored, input), qPrintable(input + " → " + stored.toString()));
            else
                QCOMPARE(stored.toString(), input.trimmed());
        } else {
            // refused: the message says why and the stored drug is as it was
            QVERIFY2(!shown.isEmpty(), qPrintable(input));
            QCOMPARE(program.db.value({"select quote(\"" + column + "\") from jb_yp where id = ?", {id}}).toString(),
                     before);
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
                {"select \"" + column + "\" from " + k.table + " order by rowid desc limit 1", {}});
            QCOMPARE(stored.toString(), input.trimmed());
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
            QCOMPARE(line[0].value(0).toString(), c.batch.trimmed());
            QCOMPARE(line[0].value(1).toString(), c.deliveryNote.trimmed());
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
    QCOMPARE(program.db.value({"pragma integrity_check", {}}).toString(), QString("ok"));
}

QTEST_MAIN(TstBadInput)
#include "tst_BadInput.moc"
