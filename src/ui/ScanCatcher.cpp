#include "ui/ScanCatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

ScanCatcher::ScanCatcher(QWidget* window, QLineEdit* scanField)
    : QObject(window), m_window(window), m_scanField(scanField)
{
    qApp->installEventFilter(this);
}

ScanCatcher::~ScanCatcher()
{
    qApp->removeEventFilter(this);
}

void ScanCatcher::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Switching on or off drops a half-gathered burst.
    forget();
}

void ScanCatcher::forget()
{
    m_field.clear();
    m_before.clear();
    m_burst.clear();
    m_last.invalidate();
}

bool ScanCatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_enabled || event->type() != QEvent::KeyPress)
        return false;
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field || field->window() != m_window)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (field == m_scanField) {
        if (text == QChar(0x1d)) {
            m_scanField->insert(QString(QChar(GroupSeparatorStandIn)));
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // A scan needs Enter in the same field, at least 16 characters, and no pause longer than
        // 40 ms before it.
        const bool scan = field == m_field && m_burst.size() >= MinLength && m_last.isValid()
                          && m_last.elapsed() <= MaxGapMs;
        const QString burst = m_burst;
        const QString before = m_before;
        forget();
        if (!scan)
            return false;
        // Restores the text from before the burst, so the code leaves no trace in the field.
        field->setText(before);
        emit scanned(burst);
        return true;
    }
    // a scanner types the group separator as Ctrl+]
    const bool typed = text == QChar(0x1d)
                       || (!text.isEmpty() && text.at(0).isPrint()
                           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
    // A key that types nothing, such as an arrow, Backspace or a Ctrl shortcut, ends the burst.
    if (!typed) {
        forget();
        return false;
    }
    // A new field, or a gap over 40 ms (say 50 ms), starts a new burst from the field's current
    // text.
    if (field != m_field || !m_last.isValid() || m_last.elapsed() > MaxGapMs) {
        forget();
        m_field = field;
        m_before = field->text();
    }
    m_burst += text;
    m_last.start();
    // The character still reaches the field; it is taken out only if the burst proves to be a
    // scan.
    return false;
}
