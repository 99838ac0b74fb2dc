/*
 * Shows the program's modal message boxes. Each function builds a QMessageBox on the stack with
 * its own icon, title, text and buttons, gives it an object name telling its kind, and runs it
 * with exec. The call returns only after the operator closes the box. askYesNo turns the answer
 * into a bool.
 */
#include "ui/Messages.h"

#include <QMessageBox>

QString applicationTitle()
{
    return QStringLiteral("药库药房管理系统");
}

void showStandardError(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, parent);
    // The object name lets each kind of box be found by name.
    box.setObjectName(QStringLiteral("errorBox"));
    box.exec();
}

void showMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

void showSystemMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("系统提示"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("systemMessageBox"));
    box.exec();
}

void showInfo(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("infoBox"));
    box.exec();
}

bool askYesNo(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("系统提示"), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setObjectName(QStringLiteral("questionBox"));
    // No is preselected and is also the Esc answer, so Enter, Esc or the close button all give No.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // Any result other than Yes counts as No.
    return box.exec() == QMessageBox::Yes;
}
