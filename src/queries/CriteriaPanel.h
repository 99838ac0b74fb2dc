#pragma once

#include "views/StockStatus.h"

#include <QMap>
#include <QWidget>

class Database;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
struct Statement;

// "可选项目：" and the numbered criteria of the statistics and query windows: each row a check box `chk<n>` and its
// value, a text box or a pick-only drop-down `edt<n>`, optionally with a small picker button. A criterion counts
// only while its box is ticked; its value is the trimmed text.
class CriteriaPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CriteriaPanel(QWidget* parent = nullptr);

    // A text box; with a `pickerName` a small "..." button follows it and is returned through `picker`.
    QLineEdit* addText(int number, const QString& caption, const QString& pickerName = {},
                       QPushButton** picker = nullptr);
    // A pick-only drop-down filled with the trimmed first column of `choices`, nothing chosen; a database error is
    // shown and leaves it empty.
    QComboBox* addChoice(int number, const QString& caption, Database& db, const Statement& choices);

    StockCriterion criterion(int number) const;

private:
    QCheckBox* addRow(int number, const QString& caption, QWidget* value);

    QGridLayout* m_rows;
    QMap<int, QCheckBox*> m_checks;
    QMap<int, QWidget*> m_values;
};
