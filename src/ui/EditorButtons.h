#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

// The row under a record editor: "保存 F2" (`btnSave`) and the cancel button (`btnCancel`, rejects the editor),
// pushed to the right. F2 and Esc click them whatever their state; what saving does is the editor's.
struct EditorButtons
{
    EditorButtons(QDialog* editor, const QString& cancelCaption);

    QPushButton* save;
    QPushButton* cancel;
    QHBoxLayout* row;
};
