#include "support/ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>

QString messageText(QWidget* box)
{
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    return messageBox ? messageBox->text() : QString();
}

ModalDriver::ModalDriver()
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer.start();
}

ModalDriver::~ModalDriver() = default;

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

void ModalDriver::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
        m_current = nullptr;
        return;
    }
    // the upgrade window of an opening or a restore, and the progress window of a long backup or restore, close by
    // themselves once their work is done: nothing to answer
    if (modal->objectName() == QStringLiteral("frmUpgrade") || modal->objectName() == QStringLiteral("progressWindow"))
        return;
    if (modal == m_current)
        return;
    m_current = modal;
    const bool seenBefore = m_seen.contains(modal);
    if (!seenBefore) {
        m_seen.insert(modal);
        connect(modal, &QObject::destroyed, this, [this, modal] {
            m_seen.remove(modal);
            if (m_current == modal)
                m_current = nullptr;
        });
    }
    if (m_steps.isEmpty()) {
        // a window that comes back after a box it opened has closed is the test's own business
        if (seenBefore)
            return;
        const QString text = messageText(modal);
        unexpected << (text.isEmpty() ? modal->objectName() + " " + modal->windowTitle() : text);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    const auto step = m_steps.dequeue();
    // Qt does not fire a timer again while its own timeout runs, so a step that opens another modal window
    // (a click that shows a message box) is answered through a second timer living as long as the step
    QTimer nested;
    nested.setInterval(m_timer.interval());
    connect(&nested, &QTimer::timeout, this, &ModalDriver::poll);
    nested.start();
    step(modal);
}
