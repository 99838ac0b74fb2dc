#include "support/Widgets.h"

#include <QPointer>
#include <QTimer>

QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
        edit->clear();
        return;
    }
    typeText(edit, text);
}

bool clickButton(QWidget* window, const QString& name)
{
    auto* button = control<QAbstractButton>(window, name);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void clickLater(QWidget* window, const QString& name)
{
    QPointer<QWidget> guard(window);
    QTimer::singleShot(0, window, [guard, name] {
        if (guard)
            clickButton(guard, name);
    });
}

void keyLater(QWidget* widget, int key)
{
    QPointer<QWidget> guard(widget);
    QTimer::singleShot(0, widget, [guard, key] {
        if (guard)
            QTest::keyClick(guard, Qt::Key(key));
    });
}
