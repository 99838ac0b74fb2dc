/*
 * Tests GetBm, which turns a name into an input code, one letter per Chinese character. Mode 3 or
 * InputCode::Pinyin gives pinyin initials, and mode 1 or InputCode::Wubi gives Wubi first roots.
 * The tests also cover inputCodesOf, the trimmed upper-case codes stored with names, and the codes
 * generated for first-run content. The last two tests check InputCodeFill, which fills the pinyin
 * and Wubi fields from a name field on Enter or when focus leaves.
 */
#include "masterdata/InputCode.h"
#include "masterdata/InputCodeFill.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <QtTest>

// Input codes of names, and the fill that editors run from their name field.
class TstInputCode : public QObject
{
    Q_OBJECT

private slots:
    void codes_data();
    void codes();
    void onlyModesOneAndThree();
    void everyGbkIdeographHasCodes();
    void storedCodesAreTrimmedAndUpperCase();
    void firstRunContentCarriesGeneratedCodes();
    void enterAndLeavingFillBothCodes();
    void fillWorksWhenTheWindowMovesFocusOnEnter();
};

// Columns: a name and its expected pinyin and Wubi codes. Letters outside Chinese are upper-cased,
// with full-width letters turned into ASCII. Digits and punctuation are kept, and blanks and
// control characters are dropped anywhere in the name.
void TstInputCode::codes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QString>("wubi");

    // Pinyin checked against an independent pinyin converter where it reads the words right, Wubi against
    // the characters' first roots.
    QTest::newRow("plain drug name") << "阿莫西林胶囊" << "AMXLJN" << "BASSEG";
    QTest::newRow("dosage form words") << "一次性输液器" << "YCXSYQ" << "GUNLIK";
    QTest::newRow("long name") << "重组人胰岛素注射液" << "CZRYDSZSY" << "TXWEQGITI";
    QTest::newRow("not every name uses the rare reading") << "长春新碱" << "CCXJ" << "TDUD";
    QTest::newRow("血 as xue") << "血栓通" << "XST" << "TSC";

    // Polyphonic characters read as in the word they belong to.
    QTest::newRow("人参 reads shen") << "人参" << "RS" << "WC";
    QTest::newRow("重组 reads chong") << "重组" << "CZ" << "TX";
    QTest::newRow("重 elsewhere reads zhong") << "重量" << "ZL" << "TJ";
    QTest::newRow("咀嚼") << "咀嚼片" << "JJP" << "KKT";
    QTest::newRow("白术 from our word list") << "白术" << "BZ" << "RS";
    QTest::newRow("丹参 from our word list") << "复方丹参滴丸" << "FFDSDW" << "TYMCIV";
    QTest::newRow("参 at the start of a word") << "参苓白术散" << "SLBZS" << "CARSA";
    QTest::newRow("枸橼酸 reads ju yuan") << "枸橼酸铋钾胶囊" << "JYSBJJN" << "SSSQQEG";
    QTest::newRow("阿胶 reads e") << "阿胶" << "EJ" << "BE";
    QTest::newRow("厚朴 and 枳壳") << "厚朴枳壳" << "HPZQ" << "DSSF";
    QTest::newRow("川芎 reads xiong") << "川芎" << "CX" << "KA";
    QTest::newRow("咳 reads ke in drug names") << "小儿咳喘灵" << "XEKCL" << "IQKKV";
    QTest::newRow("参 alone reads shen") << "参茸丸" << "SRW" << "CAV";
    QTest::newRow("dictionary words keep their reading") << "参加" << "CJ" << "CL";
    QTest::newRow("手术 keeps shu") << "手术刀" << "SSD" << "RSV";

    // What is not Chinese.
    QTest::newRow("Latin letters upper-cased, digits kept") << "维生素b1片" << "WSSB1P" << "XTGB1T";
    QTest::newRow("full-width letters read as ASCII") << "ＶＣ银翘片" << "VCYQP" << "VCQAT";
    QTest::newRow("punctuation stays") << "阿莫西林(0.25g)" << "AMXL(0.25G)" << "BASS(0.25G)";
    QTest::newRow("blanks dropped anywhere") << "  阿莫 西林\t　" << "AMXL" << "BASS";
    QTest::newRow("control characters dropped") << QString("阿\x01莫\n") << "AM" << "BA";
    QTest::newRow("empty name") << "" << "" << "";
    QTest::newRow("only blanks") << "   " << "" << "";

    // Characters outside the common set.
    QTest::newRow("rare GBK characters") << "喆堃犇淼" << "ZKBM" << "FYRI";
    QTest::newRow("rare GBK characters 2") << "珺玥昇" << "JYS" << "GGJ";
    // A character outside the basic plane yields one letter, so it is read as one character, not
    // as two surrogate halves.
    QTest::newRow("character outside the basic plane") << QString::fromUcs4(U"\U00020000") << "H" << "G";
    // A character with no pinyin reading passes through the pinyin code unchanged but still gets a
    // Wubi letter.
    QTest::newRow("GBK character no dictionary reads") << QString::fromUcs4(U"\uFA0E") << QString::fromUcs4(U"\uFA0E")
                                                        << "Y";
}

void TstInputCode::codes()
{
    QFETCH(QString, name);
    QFETCH(QString, pinyin);
    QFETCH(QString, wubi);
    QCOMPARE(GetBm(name, InputCode::Pinyin), pinyin);
    QCOMPARE(GetBm(name, InputCode::Wubi), wubi);
    // The raw mode numbers must give the same codes as the named modes.
    QCOMPARE(GetBm(name, 3), pinyin);
    QCOMPARE(GetBm(name, 1), wubi);
}

void TstInputCode::onlyModesOneAndThree()
{
    // Any other mode, negative ones included, gives an empty string.
    for (int mode : {0, 2, 4, -1})
        QVERIFY2(GetBm("阿莫西林", mode).isEmpty(), qPrintable(QString::number(mode)));
}

// Walks every two-byte GBK code: each ideograph has a Wubi letter (A to Y) and a pinyin initial (never I, U
// or V), except the few characters of Japanese origin that no Mandarin dictionary reads.
void TstInputCode::everyGbkIdeographHasCodes()
{
    // Characters expected to come back unchanged from the pinyin mode, as the row for U+FA0E
    // shows.
    const QString unread = QString::fromUcs4(U"\u55E7\u685B\u70EA\u7505\uFA0E\uFA0F\uFA11\uFA13\uFA14\uFA1F\uFA21"
                                             U"\uFA23\uFA24\uFA27\uFA28\uFA29");
    int ideographs = 0;
    QStringList failures;
    // Lead bytes 0x81 to 0xFE and trail bytes 0x40 to 0xFE without 0x7F: every two-byte GBK code.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            // A new decoder for each pair, so hasError reports only this pair.
            QStringDecoder decoder("GBK");
            QVERIFY(decoder.isValid());
            const char bytes[2] = {char(lead), char(trail)};
            const QString c = decoder.decode(QByteArrayView(bytes, 2));
            // Byte pairs that do not decode to exactly one QChar are left out.
            if (decoder.hasError() || c.size() != 1)
                continue;
            const char32_t point = c.at(0).unicode();
            // Only code points in these ranges are counted and checked.
            const bool ideograph = (point >= 0x4E00 && point <= 0x9FFF) || (point >= 0xF900 && point <= 0xFAFF)
                                   || point == 0x3007;
            if (!ideograph)
                continue;
            ++ideographs;
            const QString wubi = GetBm(c, 1);
            const QString pinyin = GetBm(c, 3);
            const bool wubiOk = wubi.size() == 1 && wubi.at(0) >= u'A' && wubi.at(0) <= u'Y';
            const bool pinyinOk = unread.contains(c)
                                      ? pinyin == c
                                      : pinyin.size() == 1 && pinyin.at(0) >= u'A' && pinyin.at(0) <= u'Z'
                                            && !QString("IUV").contains(pinyin.at(0));
            if (!wubiOk || !pinyinOk)
                failures << QString("%1 U+%2 %3 %4").arg(c).arg(point, 4, 16).arg(wubi, pinyin);
        }
    }
    // At most 20 failures are printed so the message stays readable.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 20).join("; ")));
    // The lower bound keeps the test from passing with nothing checked, for instance if the
    // decoder produced far fewer characters.
    QVERIFY2(ideographs > 20900, qPrintable(QString::number(ideographs)));
}

void TstInputCode::storedCodesAreTrimmedAndUpperCase()
{
    // Leading and trailing blanks are trimmed, the inner blank is dropped and abc is upper-cased
    // in both codes.
    const InputCodes codes = inputCodesOf(" \t阿莫西林 abc\r\n");
    QCOMPARE(codes.pinyin, QString("AMXLABC"));
    QCOMPARE(codes.wubi, QString("BASSABC"));
}

void TstInputCode::firstRunContentCarriesGeneratedCodes()
{
    TestProgram program;
    // Returns "py/wb" only when exactly one row matches, so a missing or duplicated row makes the
    // comparison fail.
    const auto codesOf = [&](const QString& sql, const QString& name) {
        const QList<QSqlRecord> rows = program.db.records({sql, {name}});
        return rows.size() == 1 ? rows[0].value(0).toString() + "/" + rows[0].value(1).toString() : QString();
    };
    QCOMPARE(codesOf("SELECT py, wb FROM jb_lx WHERE jldw = ?", "中成药"), QString("ZCY/KDA"));
    QCOMPARE(codesOf("SELECT py, wb FROM jb_dw WHERE jldw = ?", "瓶"), QString("P/U"));
    QCOMPARE(codesOf("SELECT py, wb FROM jb_ykf WHERE mc = ?", "中心药库"), QString("ZXYK/KNAY"));
}

namespace {

// An editor window with a name field, two code fields and one more field that exists only to take
// focus. The constructor waits until the window is active, so focus changes in the tests produce
// real focus events.
struct Editor
{
    QDialog window;
    QLineEdit* name = new QLineEdit;
    QLineEdit* pinyin = new QLineEdit;
    QLineEdit* wubi = new QLineEdit;
    QLineEdit* other = new QLineEdit;

    Editor()
    {
        name->setObjectName("edtName");
        pinyin->setObjectName("edtPy");
        wubi->setObjectName("edtWb");
        other->setObjectName("edtOther");
        auto* layout = new QVBoxLayout(&window);
        for (QLineEdit* e : {name, pinyin, wubi, other})
            layout->addWidget(e);
        // The fill watches the name field and writes into the pinyin and Wubi fields.
        new InputCodeFill(name, pinyin, wubi);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

// Moves to the next field on Enter before the focused control sees the key, as the editors do.
class EnterMovesOn : public QObject
{
public:
    // Returning true consumes Enter, so the name field never sees the key; the fill must react to
    // focus leaving instead.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
            static_cast<QWidget*>(watched)->nextInFocusChain()->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }
};

} // namespace

void TstInputCode::enterAndLeavingFillBothCodes()
{
    Editor e;
    e.name->setFocus();
    typeText(e.name, "人参");
    // Typing alone fills nothing; the codes appear only on Enter.
    QVERIFY(e.pinyin->text().isEmpty());
    QTest::keyClick(e.name, Qt::Key_Return);
    QCOMPARE(e.pinyin->text(), QString("RS"));
    QCOMPARE(e.wubi->text(), QString("WC"));

    // Hand-typed codes stay until the name field is left again, which overwrites them.
    e.pinyin->setFocus();
    QVERIFY(!e.pinyin->isReadOnly() && !e.wubi->isReadOnly());
    typeInto(e.pinyin, "XX");
    typeInto(e.wubi, "YY");
    QCOMPARE(e.pinyin->text(), QString("XX"));
    e.name->setFocus();
    typeText(e.name, "片");
    e.other->setFocus();
    QCOMPARE(e.pinyin->text(), QString("RSP"));
    QCOMPARE(e.wubi->text(), QString("WCT"));

    // Leaving an unchanged name fills again too.
    typeInto(e.pinyin, "XX");
    e.name->setFocus();
    e.other->setFocus();
    QCOMPARE(e.pinyin->text(), QString("RSP"));

    // An emptied name empties the codes.
    e.name->setFocus();
    // Clearing the name and pressing Enter empties both codes rather than leaving the previous
    // ones.
    e.name->clear();
    QTest::keyClick(e.name, Qt::Key_Return);
    QVERIFY(e.pinyin->text().isEmpty());
    QVERIFY(e.wubi->text().isEmpty());
}

void TstInputCode::fillWorksWhenTheWindowMovesFocusOnEnter()
{
    Editor e;
    EnterMovesOn mover;
    // The filter goes on every line edit, so Enter in any field moves on.
    for (QLineEdit* edit : e.window.findChildren<QLineEdit*>())
        edit->installEventFilter(&mover);
    e.name->setFocus();
    typeText(e.name, "白术");
    QTest::keyClick(e.name, Qt::Key_Return);
    // Focus has moved to the pinyin field without the name field seeing Enter, yet both codes are
    // filled.
    QCOMPARE(QApplication::focusWidget(), e.pinyin);
    QCOMPARE(e.pinyin->text(), QString("BZ"));
    QCOMPARE(e.wubi->text(), QString("RS"));
}

QTEST_MAIN(TstInputCode)
#include "tst_InputCode.moc"
