#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;

// Fills an editor's 拼音码 and 五笔码 fields from its name field: when the operator presses Enter in the name
// field and whenever the name field loses focus. Both code fields are overwritten each time (also after
// hand-typed codes) and stay editable; what they hold at saving is what the editor stores.
//
// The fill does not move the focus. An editor that moves to the next field on Enter (by a window-level key
// handler or on returnPressed) works with it either way: if the Enter never reaches the name field, leaving
// the field still fills the codes, and filling twice gives the same codes.
class InputCodeFill : public QObject
{
    Q_OBJECT

public:
    // The helper belongs to the name field and lives as long as it does.
    InputCodeFill(QLineEdit* name, QLineEdit* pinyin, QLineEdit* wubi);

    // Fills both code fields from the current name now.
    void fill();

    // The same fill for any three fields.
    static void fill(const QString& name, QLineEdit* pinyin, QLineEdit* wubi);

signals:
    void filled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_name;
    QPointer<QLineEdit> m_pinyin;
    QPointer<QLineEdit> m_wubi;
};
