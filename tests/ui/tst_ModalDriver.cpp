#include "support/ModalDriver.h"
#include "support/Widgets.h"
#include "ui/ButtonsOnlyDialog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

// A failed check marks the whole test function failed, so what the driver does after one is watched from outside:
// a copy of this program runs the planted failures and this test reads its report.

namespace {

const char* const PlantedVariable = "YKYF_PLANTED_FAILURE";

// The window a planted failure shows without an event loop of its own, kept for the function that runs next.
QPointer<QDialog> shownWindow;

} // namespace

// Test functions with a check that fails on purpose; run only in the copy TstModalDriver starts.
class PlantedFailures : public QObject
{
    Q_OBJECT
private slots:
    void failedCheckInTheStepOfADialog_data();
    void failedCheckInTheStepOfADialog();
    void failedCheckInTheStepOfABoxTheDialogOpened();
    void failedCheckBetweenSteps();
    void failedCheckInTheTestFunctionWithAWindowShown();
    void nothingIsLeftOpen();
};

void PlantedFailures::failedCheckInTheStepOfADialog_data()
{
    QTest::addColumn<bool>("onlyButtonsLeave");
    QTest::newRow("a dialog") << false;
    QTest::newRow("a dialog only its buttons leave") << true;
}

void PlantedFailures::failedCheckInTheStepOfADialog()
{
    QFETCH(bool, onlyButtonsLeave);
    std::unique_ptr<QDialog> dialog(onlyButtonsLeave ? new ButtonsOnlyDialog : new QDialog);
    dialog->setObjectName("plantedDialog");
    dialog->setWindowTitle("对话框");
    ModalDriver driver;
    driver.then([](QWidget*) { QVERIFY2(false, "planted failure"); });
    const int result = dialog->exec();
    qInfo("dialog left with %d", result);
}

void PlantedFailures::failedCheckInTheStepOfABoxTheDialogOpened()
{
    QDialog dialog;
    dialog.setObjectName("plantedDialog");
    dialog.setWindowTitle("对话框");
    auto* ask = new QPushButton("询问", &dialog);
    QStringList answers;
    QObject::connect(ask, &QPushButton::clicked, &dialog, [&] {
        for (const QString text : {"第一问", "第二问"}) {
            const bool yes = QMessageBox::question(&dialog, "系统提示", text) == QMessageBox::Yes;
            answers << text + (yes ? "：是" : "：否");
        }
    });
    ModalDriver driver;
    driver.then([ask](QWidget*) { ask->click(); })
        .then([](QWidget*) { QVERIFY2(false, "planted failure"); })
        .answer(QMessageBox::Yes); // the second question, had the first step not failed
    const int result = dialog.exec();
    qInfo("dialog left with %d", result);
    qInfo("answers: %s", qPrintable(answers.join(", ")));
    qInfo("closed: %s", qPrintable(driver.unexpected.join(" | ")));
}

void PlantedFailures::failedCheckBetweenSteps()
{
    QDialog dialog;
    dialog.setObjectName("plantedDialog");
    ModalDriver driver;
    driver.then([](QWidget* w) { clickLater(w, "btnMissing"); });
    const int result = dialog.exec();
    qInfo("dialog left with %d", result);
}

void PlantedFailures::failedCheckInTheTestFunctionWithAWindowShown()
{
    shownWindow = new QDialog;
    shownWindow->setObjectName("shownDialog");
    ModalDriver driver;
    driver.answer();
    // shown modal while the test function goes on, as a progress window is
    shownWindow->setWindowModality(Qt::ApplicationModal);
    shownWindow->show();
    QVERIFY2(false, "planted failure");
}

void PlantedFailures::nothingIsLeftOpen()
{
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    delete shownWindow;
}

class TstModalDriver : public QObject
{
    Q_OBJECT
private slots:
    void failedCheckClosesWhatIsOpenAndTheNextFunctionRuns_data();
    void failedCheckClosesWhatIsOpenAndTheNextFunctionRuns();
};

void TstModalDriver::failedCheckClosesWhatIsOpenAndTheNextFunctionRuns_data()
{
    QTest::addColumn<QString>("planted");      // test function, with its row after a colon
    QTest::addColumn<QString>("failure");      // what its failed check says
    QTest::addColumn<QStringList>("reported"); // what it tells after the failure
    QTest::newRow("in the step of a dialog")
        << "failedCheckInTheStepOfADialog:a dialog" << "planted failure" << QStringList{"dialog left with 0"};
    QTest::newRow("in the step of a dialog only its buttons leave")
        << "failedCheckInTheStepOfADialog:a dialog only its buttons leave" << "planted failure"
        << QStringList{"dialog left with 0"};
    // innermost first, and the question asked after the failure is closed though a step was left for it
    QTest::newRow("in the step of a box the dialog opened")
        << "failedCheckInTheStepOfABoxTheDialogOpened" << "planted failure"
        << QStringList{"dialog left with 0", "answers: 第一问：否, 第二问：否",
                       "closed: closed after a failed check: 第一问 | closed after a failed check: plantedDialog 对话框"
                       " | closed after a failed check: 第二问"};
    QTest::newRow("in a click a step left for later")
        << "failedCheckBetweenSteps" << "no button btnMissing in plantedDialog" << QStringList{"dialog left with 0"};
    QTest::newRow("in the test function with a modal window shown")
        << "failedCheckInTheTestFunctionWithAWindowShown" << "planted failure" << QStringList{};
}

void TstModalDriver::failedCheckClosesWhatIsOpenAndTheNextFunctionRuns()
{
    QFETCH(QString, planted);
    QFETCH(QString, failure);
    QFETCH(QStringList, reported);
    const QString function = planted.section(':', 0, 0);
    const QString name = QStringLiteral("PlantedFailures::%1(%2)").arg(function, planted.section(':', 1));

    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(PlantedVariable, "1");
    copy.setProcessEnvironment(environment);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.start(QCoreApplication::applicationFilePath(), {planted, "nothingIsLeftOpen"});
    QVERIFY2(copy.waitForStarted(), qPrintable(copy.errorString()));
    // without the driver closing what it opened the copy waits for ctest's timeout
    const bool finished = copy.waitForFinished(30000);
    if (!finished) {
        copy.kill();
        copy.waitForFinished();
    }
    const QString report = QString::fromUtf8(copy.readAll());
    QVERIFY2(finished, qPrintable("the copy with the planted failure still ran after 30 s:\n" + report));

    const QRegularExpression failed('^' + QRegularExpression::escape("FAIL!  : " + name) + ".*"
                                        + QRegularExpression::escape(failure),
                                    QRegularExpression::MultilineOption);
    QVERIFY2(report.contains(failed), qPrintable(report));
    for (const QString& line : std::as_const(reported))
        QVERIFY2(report.contains("QINFO  : " + name + ' ' + line + '\n'), qPrintable(report));
    QVERIFY2(report.contains("PASS   : PlantedFailures::nothingIsLeftOpen()\n"), qPrintable(report));
    QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.exitCode(), 1); // the planted failure only
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(PlantedVariable)) {
        PlantedFailures planted;
        return QTest::qExec(&planted, argc, argv);
    }
    TstModalDriver test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ModalDriver.moc"
