/*
 * Adds the first column of each row to a drop-down, after any items it already holds.
 */
#include "ui/ChoiceList.h"

#include "db/Database.h"
#include "ui/Messages.h"

#include <QComboBox>

void fillChoiceList(QComboBox* list, Database& db, const Statement& statement, bool trimmed, QWidget* parent)
{
    QString error;
    bool ok = false;
    const QList<QSqlRecord> rows = db.records(statement, &error, &ok);
    // On a database error the list is left as it was.
    if (!ok) {
        showDatabaseError(parent, error);
        return;
    }
    for (const QSqlRecord& r : rows) {
        const QString name = r.value(0).toString();
        list->addItem(trimmed ? name.trimmed() : name);
    }
    // Index -1 leaves nothing chosen even though items were added.
    list->setCurrentIndex(-1);
}
