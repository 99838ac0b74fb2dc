/*
 * Tests DrugNumbering, which proposes the next 药品编号 from the rule row in jb_ypbh and the numbers
 * already in jb_yp. It can also save a user rule into that row, but only once. The helpers write
 * the rule row and seed drugs directly in the database, so each data row sets up a catalogue and
 * compares the proposal. The last test drives the rule window opened by command N064 with keys,
 * covering its length check, its one-time save and Esc.
 */
#include "app/AppCommands.h"
#include "masterdata/DrugNumbering.h"
#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestProgram.h"
#include "support/Widgets.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

// The drug numbering rule: the proposed 药品编号 in every case, the one-time save, and its window.
class TstDrugNumbering : public QObject
{
    Q_OBJECT

private slots:
    void next_data();
    void next();
    void nothingWithoutARuleRow();
    void setRule_data();
    void setRule();
    void ruleIsSetOnlyOnce();
    void lostRuleRowIsWrittenAgain();
    void windowSavesOnceAndChecksTheLength();
};

namespace {

// Marker for SQL NULL in test data; both helpers turn it into an empty QVariant. It must differ
// from every real value used in the rows.
const QString Null = "<null>";

// The UPDATE has no WHERE clause, so it rewrites whatever rule row the fresh database holds. The
// prefix is stored as NULL when given the marker.
void setRuleRow(Database& db, const QString& userSet, const QString& prefix, const QString& initial)
{
    QVERIFY(db.exec({"UPDATE jb_ypbh SET 用户设定 = ?, 编号字母 = ?, 编号规则 = ?",
                     {userSet, prefix == Null ? QVariant() : QVariant(prefix), initial}}));
}

// Drug names are numbered from 1 within each call. A number given as the marker is stored as NULL.
void addDrugsNumbered(Database& db, const QStringList& numbers)
{
    int i = 0;
    for (const QString& number : numbers) {
        const QVariant value = number == Null ? QVariant() : QVariant(number);
        Fixtures::addDrug(db, {{"名称", QString("药品%1").arg(++i)}, {"药品编号", value}});
    }
}

} // namespace

void TstDrugNumbering::next_data()
{
    QTest::addColumn<QString>("userSet");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("expected");

    // Columns: the rule row's 用户设定, 编号字母 and 编号规则, the numbers already in the catalogue, and the
    // expected proposal. 否 is the default rule: it continues from the greatest whole number and
    // ignores the stored prefix and initial value.
    QTest::newRow("default rule, empty catalogue") << "否" << "" << "10001" << QStringList{} << "10001";
    QTest::newRow("default rule, second drug") << "否" << "" << "10001" << QStringList{"10001"} << "10002";
    QTest::newRow("default rule, blanks around 否") << " 否 " << "" << "10001" << QStringList{"10001"} << "10002";
    QTest::newRow("default rule ignores a stored prefix") << "否" << "YP" << "100" << QStringList{"10001"} << "10002";
    // The comparison is by value, not by text: the greatest is 10010, giving 10011. Compared as
    // text, "9" would have been the greatest.
    QTest::newRow("default rule, greatest by value") << "否" << "" << "10001" << QStringList{"10010", "9", "10009"}
                                                     << "10011";
    // No width limit: 100000 is followed by 100001.
    QTest::newRow("default rule, past 99999") << "否" << "" << "10001" << QStringList{"99999", "100000"}
                                              << "100001";

    // 是 is a user rule: the first drug gets the prefix plus the initial value. Later drugs get the
    // prefix plus one more than the greatest number found.
    QTest::newRow("prefix YP, first drug") << "是" << "YP" << "100" << QStringList{} << "YP100";
    QTest::newRow("prefix YP, next drug") << "是" << "YP" << "100" << QStringList{"YP100"} << "YP101";
    QTest::newRow("leading zeros kept only by the first") << "是" << "YP" << "0001" << QStringList{} << "YP0001";
    // The zeros of the initial value are not carried on: after YP0001 comes YP2, not YP0002.
    QTest::newRow("leading zeros, next drug") << "是" << "YP" << "0001" << QStringList{"YP0001"} << "YP2";
    QTest::newRow("null prefix counts as empty") << "是" << Null << "001" << QStringList{} << "001";
    QTest::newRow("no prefix, first drug gets the initial value") << "是" << "" << "1" << QStringList{} << "1";
    QTest::newRow("no prefix after drugs 10001 to 10005") << "是" << "" << "1"
                                                          << QStringList{"10001", "10002", "10003", "10004", "10005"}
                                                          << "10006";
    // A4 although no stored number starts with A: 3, the digits of 10003 after a first character
    // as long as the prefix, plus one.
    QTest::newRow("prefix A after drugs 10001 to 10003") << "是" << "A" << "1"
                                                         << QStringList{"10001", "10002", "10003"} << "A4";

    // Numbers that are not integers are skipped instead of stopping the proposal.
    QTest::newRow("default rule skips text numbers") << "否" << "" << "10001"
                                                     << QStringList{"10001", "ABC", "", "10002x", Null, "10002"}
                                                     << "10003";
    // YP0005 yields 5 and so YP6. YPX1, 中药 and Y yield no whole number and are skipped.
    QTest::newRow("prefix rule skips text numbers") << "是" << "YP" << "1"
                                                    << QStringList{"YP0005", "YPX1", "中药", "Y"} << "YP6";
    QTest::newRow("only text numbers: the first number") << "否" << "" << "10001" << QStringList{"ABC", ""}
                                                         << "10001";
    // The prefix plus the initial value, YPAB, is already taken. With no whole number to continue
    // from, the proposal is YP1.
    QTest::newRow("only text numbers and the first is taken") << "是" << "YP" << "AB" << QStringList{"YPAB"}
                                                              << "YP1";
}

void TstDrugNumbering::next()
{
    QFETCH(QString, userSet);
    QFETCH(QString, prefix);
    QFETCH(QString, initial);
    QFETCH(QStringList, numbers);
    QFETCH(QString, expected);

    TestProgram program;
    setRuleRow(program.db, userSet, prefix, initial);
    addDrugsNumbered(program.db, numbers);
    // Preset so that a successful next() is seen to clear the error text.
    QString error = "stale";
    const std::optional<QString> proposal = DrugNumbering(program.db).next(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(proposal.has_value());
    QCOMPARE(*proposal, expected);

    // several numbers at once are those of numbering and storing one drug after another
    const std::optional<QStringList> run = DrugNumbering(program.db).next(4);
    QVERIFY(run.has_value());
    QCOMPARE(run->value(0), expected);
    QStringList oneByOne;
    for (int i = 0; i < 4; ++i) {
        const std::optional<QString> number = DrugNumbering(program.db).next();
        QVERIFY(number.has_value());
        oneByOne << *number;
        // Storing each number before the next call is what makes the following proposal move on.
        addDrugsNumbered(program.db, {*number});
    }
    QCOMPARE(*run, oneByOne);
}

void TstDrugNumbering::nothingWithoutARuleRow()
{
    TestProgram program;
    QVERIFY(program.db.exec({"DELETE FROM jb_ypbh", {}}));
    addDrugsNumbered(program.db, {"10001"});
    QString error;
    // No rule row yields no proposal and no rule, yet an empty error: the absence is not treated
    // as a failure.
    QVERIFY(!DrugNumbering(program.db).next(&error).has_value());
    QVERIFY(error.isEmpty());
    QVERIFY(!DrugNumbering(program.db).rule().has_value());
}

// Both fields are trimmed before checking. The initial value must then be 1 to 5 QString
// characters long. A rejected value reports BadLength and leaves the default row unchanged: user
// flag off, empty prefix and 10001.
void TstDrugNumbering::setRule_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("storedPrefix");
    QTest::addColumn<QString>("storedInitial");

    QTest::newRow("prefix and value, trimmed") << "  YP " << " 100 " << true << "YP" << "100";
    QTest::newRow("no prefix") << "" << "1" << true << "" << "1";
    QTest::newRow("five characters") << "" << "00001" << true << "" << "00001";
    QTest::newRow("any characters, counted as characters") << "" << "一二三四五" << true << "" << "一二三四五";
    QTest::newRow("six characters") << "YP" << "100001" << false << "" << "10001";
    QTest::newRow("empty value") << "YP" << "" << false << "" << "10001";
    QTest::newRow("only blanks") << "YP" << "    " << false << "" << "10001";
}

void TstDrugNumbering::setRule()
{
    QFETCH(QString, prefix);
    QFETCH(QString, initial);
    QFETCH(bool, saved);
    QFETCH(QString, storedPrefix);
    QFETCH(QString, storedInitial);

    TestProgram program;
    DrugNumbering numbering(program.db);
    QString error;
    QCOMPARE(numbering.setRule(prefix, initial, &error),
             saved ? DrugNumbering::SaveResult::Saved : DrugNumbering::SaveResult::BadLength);
    // BadLength is a result, not an error, so the error text stays empty in every row.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const std::optional<DrugNumbering::Rule> rule = numbering.rule();
    QVERIFY(rule.has_value());
    QCOMPARE(rule->userSet, saved);
    QCOMPARE(rule->prefix, storedPrefix);
    QCOMPARE(rule->initial, storedInitial);
    // Saving rewrites the existing row instead of adding a second one.
    QCOMPARE(Fixtures::count(program.db, "jb_ypbh"), 1);
}

void TstDrugNumbering::ruleIsSetOnlyOnce()
{
    TestProgram program;
    DrugNumbering numbering(program.db);
    QCOMPARE(numbering.setRule("YP", "100"), DrugNumbering::SaveResult::Saved);
    // Once a rule is saved, every later save is refused, even one with identical values, and the
    // stored rule stays the first one.
    QCOMPARE(numbering.setRule("YP", "100"), DrugNumbering::SaveResult::AlreadySet);
    QCOMPARE(numbering.setRule("A", "1"), DrugNumbering::SaveResult::AlreadySet);
    QCOMPARE(numbering.rule()->prefix, QString("YP"));
    QCOMPARE(numbering.rule()->initial, QString("100"));
    // With no drugs, the first proposal is the saved prefix followed by the initial value.
    QCOMPARE(numbering.next().value_or(QString()), QString("YP100"));
}

// A database that lost its rule row gets the row back rather than a save that reports success and stores nothing.
void TstDrugNumbering::lostRuleRowIsWrittenAgain()
{
    TestProgram program;
    QVERIFY(program.db.exec({"DELETE FROM jb_ypbh", {}}));
    DrugNumbering numbering(program.db);
    // With the row gone, saving inserts it, so the rule can be read back and used.
    QCOMPARE(numbering.setRule("A", "1"), DrugNumbering::SaveResult::Saved);
    QCOMPARE(Fixtures::count(program.db, "jb_ypbh"), 1);
    QCOMPARE(numbering.next().value_or(QString()), QString("A1"));
}

void TstDrugNumbering::windowSavesOnceAndChecksTheLength()
{
    TestProgram program;
    program.logInAdministrator();
    // The window is looked up by its command code; an empty factory means the code is not
    // registered.
    const WindowFactory factory = allCommandWindows().find("N064");
    QVERIFY(factory);

    std::unique_ptr<QDialog> window(factory(program.ctx, nullptr));
    QCOMPARE(window->objectName(), QString("TfrmSzYpBh"));
    QCOMPARE(window->windowTitle(), QString("设置药品编号规则"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* prefix = control<QLineEdit>(window.get(), "edtLetter");
    auto* initial = control<QLineEdit>(window.get(), "edtInitial");
    QVERIFY(prefix && initial);
    // A fresh database shows the default initial value and no prefix.
    QCOMPARE(initial->text(), QString("10001"));
    QVERIFY(prefix->text().isEmpty());
    bool hintShown = false;
    // Every label is searched, since the hint's object name is not relied on.
    for (QLabel* label : window->findChildren<QLabel*>())
        hintShown |= label->text() == "提示：默认药品编号为5位数字，默认为10001。用户可自定义位数，如四位、三位、两位、一位。"
                                      "该规则只能更改一次。";
    QVERIFY(hintShown);

    // Six characters are refused and the cursor goes back to the initial value; Enter moves between fields.
    prefix->setFocus();
    typeText(prefix, "YP");
    // Enter in the prefix field moves focus to the initial value.
    QTest::keyClick(prefix, Qt::Key_Return);
    QCOMPARE(window->focusWidget(), initial);
    typeInto(initial, "100001");
    {
        ModalDriver driver;
        // The answer is queued before F2, since the save shows its message as a modal box.
        driver.answer();
        QTest::keyClick(initial, Qt::Key_F2);
        QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("; ")));
        QVERIFY(driver.done());
        QCOMPARE(driver.texts, QStringList{"编号初始值位数不在1至5之间"});
    }
    QVERIFY(window->isVisible());
    // After the refusal the window stays open, focus returns to the initial value and nothing is
    // saved.
    QCOMPARE(window->focusWidget(), initial);
    QCOMPARE(DrugNumbering(program.db).rule()->userSet, false);

    // A valid rule is saved and closes the window.
    typeInto(initial, "100");
    {
        ModalDriver driver;
        driver.answer();
        QTest::keyClick(initial, Qt::Key_F2);
        QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("; ")));
        QCOMPARE(driver.texts, QStringList{"编号规则设定成功！"});
    }
    // A successful save closes the window as accepted and stores the rule with the user flag set.
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Accepted));
    const auto saved = DrugNumbering(program.db).rule();
    QCOMPARE(saved->prefix, QString("YP"));
    QCOMPARE(saved->initial, QString("100"));
    QVERIFY(saved->userSet);

    // Opened again it shows the rule and refuses a second save, also with the values unchanged.
    window.reset(factory(program.ctx, nullptr));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    prefix = control<QLineEdit>(window.get(), "edtLetter");
    initial = control<QLineEdit>(window.get(), "edtInitial");
    QCOMPARE(prefix->text(), QString("YP"));
    QCOMPARE(initial->text(), QString("100"));
    {
        ModalDriver driver;
        driver.answer();
        QVERIFY(clickButton(window.get(), "btnSave"));
        QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("; ")));
        QCOMPARE(driver.texts, QStringList{"您已经设定编号规则，不能再次设定！"});
    }
    QVERIFY(window->isVisible());
    // F2 is refused the same way as the Save button, also after the initial value is changed to 5,
    // and the stored value stays 100.
    typeInto(initial, "5");
    {
        ModalDriver driver;
        driver.answer();
        QTest::keyClick(initial, Qt::Key_F2);
        QCOMPARE(driver.texts, QStringList{"您已经设定编号规则，不能再次设定！"});
    }
    QCOMPARE(DrugNumbering(program.db).rule()->initial, QString("100"));

    // Esc returns without saving.
    QTest::keyClick(initial, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Rejected));
}

QTEST_MAIN(TstDrugNumbering)
#include "tst_DrugNumbering.moc"
