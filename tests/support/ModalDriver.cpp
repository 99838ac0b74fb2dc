#include "support/ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QTest>

QString messageText(QWidget* box)
{
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    return messageBox ? messageBox->text() : QString();
}

namespace {

// the upgrade window of an opening or a restore, and the progress window of a long backup or restore, close by
// themselves once their work is done: nothing to answer
bool closesByItself(const QWidget* window)
{
    return window->objectName() == QStringLiteral("frmUpgrade")
           || window->objectName() == QStringLiteral("progressWindow");
}

QString describe(QWidget* window)
{
    const QString text = messageText(window);
    return text.isEmpty() ? window->objectName() + " " + window->windowTitle() : text;
}

// Closes a modal window the way its own event loop ends.
void dismiss(QWidget* window)
{
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog)
        dialog->reject();
    else
        window->close();
    // a dialog only its own buttons may leave ignores reject() and the close box
    if (dialog && dialog->isVisible())
        dialog->done(QDialog::Rejected);
    else if (window->isVisible())
        window->hide();
}

} // namespace

ModalDriver::ModalDriver()
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer.start();
}

ModalDriver::~ModalDriver()
{
    // a test function that failed before the windows it expected came and went may have left one open
    if (QTest::currentTestFailed())
        closeAll();
}

ModalDriver& ModalDriver::then(std::function<void(QWidget*)> step)
{
    m_steps.enqueue(std::move(step));
    return *this;
}

void ModalDriver::refuse(QWidget* window, const QString& expected)
{
    unexpected << QStringLiteral("expected %1, got %2 \"%3\"").arg(expected, window->objectName(), window->windowTitle());
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
}

ModalDriver& ModalDriver::answer(QMessageBox::StandardButton button)
{
    return then([this, button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            refuse(w, QStringLiteral("a message box"));
            return;
        }
        texts << box->text();
        titles << box->windowTitle();
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    });
}

ModalDriver& ModalDriver::chooseFile(int filterIndex, const QString& fileName)
{
    return then([this, filterIndex, fileName](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) {
            refuse(w, QStringLiteral("a file dialog"));
            return;
        }
        if (filterIndex >= 0) {
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            if (types) {
                // as a click in the list does: the dialog follows the activation, not the index
                types->setCurrentIndex(filterIndex);
                emit types->activated(filterIndex);
                emit types->textActivated(types->itemText(filterIndex));
            }
        }
        if (!fileName.isEmpty())
            dialog->selectFile(fileName);
        static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept, which checks the name
        files << dialog->selectedFiles();
    });
}

void ModalDriver::closeAll()
{
    QStringList closed;
    // the active modal window is always the one opened last; a window closed here may ask back (a designer that
    // offers to save), which the poll of the caller closes in turn
    for (int guard = 0; guard < 100; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || closesByItself(modal))
            break;
        closed << describe(modal);
        dismiss(modal);
    }
    // those under a window that closes by itself
    for (qsizetype i = m_seen.size() - 1; i >= 0; --i) {
        QWidget* window = m_seen.at(i);
        if (window && window->isVisible() && !closesByItself(window)) {
            closed << describe(window);
            dismiss(window);
        }
    }
    for (const QString& window : std::as_const(closed)) {
        unexpected << QStringLiteral("closed after a failed check: %1").arg(window);
        qWarning("%s", qPrintable(unexpected.last()));
    }
}

void ModalDriver::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
        m_current = nullptr;
        return;
    }
    if (closesByItself(modal))
        return;
    // after a failed check no answer is worth giving: answering on would only lead the program further, and a
    // dialog left open would keep the test function from ever returning
    if (QTest::currentTestFailed()) {
        pollDuring([this] { closeAll(); });
        return;
    }
    if (modal == m_current)
        return;
    m_current = modal;
    const bool seenBefore = m_seen.contains(modal);
    if (!seenBefore) {
        m_seen.append(modal);
        connect(modal, &QObject::destroyed, this, [this, modal] {
            if (m_current == modal)
                m_current = nullptr;
        });
    }
    if (m_steps.isEmpty()) {
        // a window that comes back after a box it opened has closed is the test's own business
        if (seenBefore)
            return;
        unexpected << describe(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    const auto step = m_steps.dequeue();
    pollDuring([&] { step(modal); });
    // a check failed inside the step (Qt Test's macros only leave the step): close what is open, the step's
    // window among them, so the program's event loops return to the test function
    if (QTest::currentTestFailed())
        pollDuring([this] { closeAll(); });
}

void ModalDriver::pollDuring(const std::function<void()>& work)
{
    // Qt does not fire a timer again while its own timeout runs, so a step that opens another modal window
    // (a click that shows a message box) is answered through a second timer living as long as the step; so is
    // a window that asks back when it is closed
    QTimer nested;
    nested.setInterval(m_timer.interval());
    connect(&nested, &QTimer::timeout, this, &ModalDriver::poll);
    nested.start();
    work();
}
