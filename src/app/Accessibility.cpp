#include "app/Accessibility.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Watches widgets as they are polished and shown: names are usually set after a widget is constructed,
// but always before it first appears.
class ObjectNameExposer : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Polish || type == QEvent::Show) && watched->isWidgetType())
            exposeObjectName(static_cast<QWidget*>(watched));
        return false;
    }
};

const char* const FilterName = "ykyfAccessibilityIds";

} // namespace

void exposeObjectName(QWidget* widget)
{
    const QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !widget->accessibleDescription().isEmpty())
        return;
    widget->setAccessibleDescription(name);
}

bool installAccessibilityIds(QApplication& app)
{
    if (!qEnvironmentVariableIsSet("YKYF_A11Y_IDS"))
        return false;
    if (app.findChild<QObject*>(QLatin1String(FilterName), Qt::FindDirectChildrenOnly))
        return true;
    auto* filter = new ObjectNameExposer(&app);
    filter->setObjectName(QLatin1String(FilterName));
    app.installEventFilter(filter);
    // widgets that exist already
    for (QWidget* widget : QApplication::allWidgets())
        exposeObjectName(widget);
    return true;
}
