#pragma once

#include <QWidget>

class QPushButton;
class RecordGrid;

// The buttons "第一条", "上一条", "下一条", "最后一条" that move the selection of a grid.
class RowMoveButtons : public QWidget
{
    Q_OBJECT
public:
    explicit RowMoveButtons(RecordGrid* grid, QWidget* parent = nullptr);

private:
    QPushButton* addButton(const QString& name, const QString& caption);
};
