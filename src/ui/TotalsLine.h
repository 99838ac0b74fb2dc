#pragma once

#include <QLabel>

// The totals line under a list grid: bold, centred, named `lblCount` unless the window renames it.
class TotalsLine : public QLabel
{
    Q_OBJECT
public:
    explicit TotalsLine(QWidget* parent = nullptr);
};

// A sum as totals lines show it: two decimals, no grouping ("%0.2f"); a missing sum (no rows) counts 0.
QString totalFigure(const QVariant& sum);
