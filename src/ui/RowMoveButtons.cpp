/*
 * A row of four push buttons, each clicked signal wired to one of a grid's move slots, laid out
 * without margins.
 */
#include "ui/RowMoveButtons.h"

#include "ui/RecordGrid.h"

#include <QHBoxLayout>
#include <QPushButton>

RowMoveButtons::RowMoveButtons(RecordGrid* grid, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rowMoveButtons"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The grid is the connection's context, so the connection ends when the grid is destroyed.
    connect(addButton(QStringLiteral("btnFirst"), QStringLiteral("第一条")), &QPushButton::clicked, grid,
            &RecordGrid::moveFirst);
    connect(addButton(QStringLiteral("btnPrior"), QStringLiteral("上一条")), &QPushButton::clicked, grid,
            &RecordGrid::movePrevious);
    connect(addButton(QStringLiteral("btnNext"), QStringLiteral("下一条")), &QPushButton::clicked, grid,
            &RecordGrid::moveNext);
    connect(addButton(QStringLiteral("btnLast"), QStringLiteral("最后一条")), &QPushButton::clicked, grid,
            &RecordGrid::moveLast);
}

QPushButton* RowMoveButtons::addButton(const QString& name, const QString& caption)
{
    // The button starts without a parent; adding it to this widget's layout reparents it here.
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    // Not auto-default, so the button never becomes a dialog's default button and Enter does not
    // press it.
    button->setAutoDefault(false);
    layout()->addWidget(button);
    return button;
}
