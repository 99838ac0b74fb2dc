/*
 * Holds the dialog open against Esc and window closing: reject() and closeEvent do nothing until
 * leave() has set m_leaving.
 */
#include "ui/ButtonsOnlyDialog.h"

#include <QCloseEvent>

// Customizing the hints with only a title keeps the close button off.
ButtonsOnlyDialog::ButtonsOnlyDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
}

void ButtonsOnlyDialog::reject()
{
    if (m_leaving)
        QDialog::reject();
}

void ButtonsOnlyDialog::leave(int result)
{
    m_leaving = true;
    done(result);
}

void ButtonsOnlyDialog::closeEvent(QCloseEvent* event)
{
    if (m_leaving)
        QDialog::closeEvent(event);
    else
        event->ignore();
}
