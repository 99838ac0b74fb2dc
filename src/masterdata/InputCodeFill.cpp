/*
 * Keeps a name field's two code fields filled. Enter in the name field, and any loss of focus
 * other than to a popup, calls fill(), which writes inputCodesOf() into the pinyin and wubi fields
 * and then emits filled().
 */
#include "masterdata/InputCodeFill.h"

#include "masterdata/InputCode.h"

#include <QFocusEvent>
#include <QLineEdit>

InputCodeFill::InputCodeFill(QLineEdit* name, QLineEdit* pinyin, QLineEdit* wubi)
    : QObject(name), m_name(name), m_pinyin(pinyin), m_wubi(wubi)
{
    setObjectName("inputCodeFill");
    connect(name, &QLineEdit::returnPressed, this, qOverload<>(&InputCodeFill::fill));
    name->installEventFilter(this);
}

void InputCodeFill::fill()
{
    fill(m_name->text(), m_pinyin, m_wubi);
    emit filled();
}

void InputCodeFill::fill(const QString& name, QLineEdit* pinyin, QLineEdit* wubi)
{
    const InputCodes codes = inputCodesOf(name);
    // The members are QPointers, so a code field destroyed before the name field arrives here as
    // null and is skipped.
    if (wubi)
        wubi->setText(codes.wubi);
    if (pinyin)
        pinyin->setText(codes.pinyin);
}

bool InputCodeFill::eventFilter(QObject* watched, QEvent* event)
{
    // A context menu over the field does not leave it.
    if (watched == m_name && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        fill();
    return QObject::eventFilter(watched, event);
}
