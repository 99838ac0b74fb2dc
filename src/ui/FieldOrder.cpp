/*
 * Chains the given widgets into one cursor order: each is watched by this filter and linked in tab
 * order to the one before it. On Return or Enter in a watched field the filter runs that field's
 * registered action, then moves focus to the next field or, in the last field, calls the
 * last-Enter callback. Enter inside an open combo-box list is left alone.
 */
#include "ui/FieldOrder.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

FieldOrder::FieldOrder(QList<QWidget*> fields, std::function<void()> onLastEnter, QObject* parent)
    : QObject(parent), m_onLastEnter(std::move(onLastEnter))
{
    for (int i = 0; i < fields.size(); ++i) {
        m_fields << fields[i];
        // The filter must be on each field, since it catches Enter in the watched widget itself.
        fields[i]->installEventFilter(this);
        if (i > 0)
            QWidget::setTabOrder(fields[i - 1], fields[i]);
    }
}

void FieldOrder::onEnter(QWidget* field, std::function<void()> action)
{
    // A second action for the same field replaces the first.
    m_enterActions.insert(field, std::move(action));
}

bool FieldOrder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->view() && combo->view()->isVisible())
        return false; // Enter in an open drop-down chooses the entry
    const int index = m_fields.indexOf(qobject_cast<QWidget*>(watched));
    if (index < 0)
        return false;
    if (const auto action = m_enterActions.value(watched))
        action();
    if (index + 1 < m_fields.size()) {
        // If the next field has been destroyed its guarded pointer is null, so the cursor stays
        // put.
        if (QWidget* next = m_fields[index + 1])
            next->setFocus(Qt::TabFocusReason);
    } else if (m_onLastEnter) {
        m_onLastEnter();
    }
    // Consuming the key keeps it from reaching the field or the dialog's default button.
    return true;
}
