#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// The cursor order of an editor's fields: Tab and Enter move to the next field; Enter in the last field runs
// `onLastEnter` (saving, or moving to the save button).
class FieldOrder : public QObject
{
    Q_OBJECT
public:
    FieldOrder(QList<QWidget*> fields, std::function<void()> onLastEnter, QObject* parent);

    // Runs `action` when Enter is pressed in `field`, before the cursor moves on.
    void onEnter(QWidget* field, std::function<void()> action);
    QWidget* first() const { return m_fields.value(0); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> m_fields;
    std::function<void()> m_onLastEnter;
    QHash<QObject*, std::function<void()>> m_enterActions;
};
