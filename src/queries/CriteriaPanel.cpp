/*
 * Builds a two-column grid of numbered criteria. Row 0 holds the heading, and each addText or
 * addChoice call appends a row with its check box on the left and its value widget on the right,
 * recording both under the caller's number. criterion later looks both up by that number and reads
 * the box's state and the value's text, so callers must reuse the numbers they passed when adding
 * rows.
 */
#include "queries/CriteriaPanel.h"

#include "ui/ChoiceList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CriteriaPanel::CriteriaPanel(QWidget* parent)
    : QWidget(parent), m_rows(new QGridLayout(this))
{
    setObjectName(QStringLiteral("criteriaPanel"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("可选项目："));
    heading->setObjectName(QStringLiteral("lblItems"));
    m_rows->addWidget(heading, 0, 0, 1, 2);
    // Only the value column stretches, so check boxes keep their natural width.
    m_rows->setColumnStretch(1, 1);
}

QCheckBox* CriteriaPanel::addRow(int number, const QString& caption, QWidget* value)
{
    auto* check = new QCheckBox(caption);
    check->setObjectName(QStringLiteral("chk%1").arg(number));
    // rowCount is already 1 after the heading, so rows are appended below it in call order.
    const int row = m_rows->rowCount();
    m_rows->addWidget(check, row, 0);
    m_rows->addWidget(value, row, 1);
    // A repeated number replaces the map entries, leaving the earlier row shown but no longer
    // read.
    m_checks.insert(number, check);
    return check;
}

QLineEdit* CriteriaPanel::addText(int number, const QString& caption, const QString& pickerName, QPushButton** picker)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("edt%1").arg(number));
    m_values.insert(number, edit);
    if (pickerName.isEmpty()) {
        addRow(number, caption, edit);
        return edit;
    }
    auto* button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(pickerName);
    button->setFixedWidth(28);
    button->setAutoDefault(false);
    auto* value = new QWidget;
    auto* layout = new QHBoxLayout(value);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    addRow(number, caption, value);
    if (picker)
        *picker = button;
    return edit;
}

QComboBox* CriteriaPanel::addChoice(int number, const QString& caption, Database& db, const Statement& choices)
{
    auto* list = new QComboBox;
    list->setObjectName(QStringLiteral("edt%1").arg(number));
    list->setMinimumWidth(200);
    m_values.insert(number, list);
    addRow(number, caption, list);
    fillChoiceList(list, db, choices, true, this);
    return list;
}

StockCriterion CriteriaPanel::criterion(int number) const
{
    QCheckBox* check = m_checks.value(number);
    QWidget* value = m_values.value(number);
    // A number never added gives a default criterion.
    if (!check || !value)
        return {};
    QString text;
    // Line edits give their text and drop-downs their current entry; any other widget gives an
    // empty text.
    if (auto* edit = qobject_cast<QLineEdit*>(value))
        text = edit->text();
    else if (auto* list = qobject_cast<QComboBox*>(value))
        text = list->currentText();
    return {check->isChecked(), text.trimmed()};
}
