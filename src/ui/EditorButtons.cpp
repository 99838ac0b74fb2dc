/*
 * Builds the save and cancel row of an editor dialog and ties F2 to save and Esc to cancel through
 * the editor's WindowKeys.
 */
#include "ui/EditorButtons.h"

#include "ui/WindowKeys.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

EditorButtons::EditorButtons(QDialog* editor, const QString& cancelCaption)
    : save(new QPushButton(QStringLiteral("保存 F2"))), cancel(new QPushButton(cancelCaption)), row(new QHBoxLayout)
{
    save->setObjectName(QStringLiteral("btnSave"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Cancel never becomes the default button, so Enter does not press it while it has focus.
    cancel->setAutoDefault(false);
    row->addStretch();
    row->addWidget(save);
    row->addWidget(cancel);
    // Both the cancel button and Esc end in the editor's reject().
    QObject::connect(cancel, &QPushButton::clicked, editor, &QDialog::reject);
    auto* keys = new WindowKeys(editor);
    keys->bindButton(Qt::Key_F2, save, false);
    keys->bindButton(Qt::Key_Escape, cancel, false);
}
