#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTimer>
#include <functional>

// Answers the modal windows a test opens, one step per window, in the order they appear. It watches for a new
// modal window while the program runs its event loops; message boxes are recorded (title and text).
// A window that becomes the active modal again after a box it opened has closed takes the next step too, if
// there is one. A new modal window that appears with no step left is recorded in `unexpected` and rejected,
// so a test never hangs on it.
// A step may open another modal window itself (a click that shows a message box): the next step answers it
// while the first one waits.
// Once a check of the test has failed (in a step or in the test function), nothing more is answered: every modal
// window still open is closed, innermost first, and each new one is closed as it appears, all recorded in
// `unexpected`. So the program's event loops return, the test function goes on to its end within seconds and
// the next one runs. The driver's end closes what is still open when the test has failed.
class ModalDriver : public QObject
{
    Q_OBJECT
public:
    ModalDriver();
    ~ModalDriver() override;

    // The next modal window that appears is handed to `step`.
    ModalDriver& then(std::function<void(QWidget*)> step);
    // The next modal window must be a message box: record it and press `button`.
    ModalDriver& answer(QMessageBox::StandardButton button = QMessageBox::Ok);

    // The next modal window must be a file dialog: choose the type at `filterIndex` in its type box (-1 keeps
    // the one it proposes), type `fileName` when given (else keep the proposed name), and accept it. The files
    // it returns are recorded in `files`.
    ModalDriver& chooseFile(int filterIndex = -1, const QString& fileName = {});

    // What the driver saw. Reading past the end gives an empty text instead of crashing, so a check made after a
    // failed step fails and the test program goes on to its next test function.
    struct Record : QStringList
    {
        QString first() const { return value(0); }
        QString last() const { return value(size() - 1); }
        QString at(qsizetype i) const { return value(i); }
        QString operator[](qsizetype i) const { return value(i); }
    };

    Record texts;       // texts of the message boxes answered, in order
    Record titles;      // their titles
    Record unexpected;  // window titles or texts of modals nobody expected, and of those closed after a failure
    Record files;       // files chosen in file dialogs, in order
    bool done() const { return m_steps.isEmpty(); }
    int pending() const { return int(m_steps.size()); }

private:
    void poll();
    // Records a window that is not the kind the step expects and rejects it.
    void refuse(QWidget* window, const QString& expected);
    // Closes every modal window still open, innermost first, after a failed check.
    void closeAll();
    // Runs `work` while a second timer polls for the modal windows it opens.
    void pollDuring(const std::function<void()>& work);

    QTimer m_timer;
    QQueue<std::function<void(QWidget*)>> m_steps;
    QList<QPointer<QWidget>> m_seen; // in the order they appeared
    QWidget* m_current = nullptr;
};

// The visible text of a message box.
QString messageText(QWidget* box);
