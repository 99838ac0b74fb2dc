#include "ui/TotalsLine.h"

TotalsLine::TotalsLine(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("lblCount"));
    setAlignment(Qt::AlignCenter);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

QString totalFigure(const QVariant& sum)
{
    return QString::number(sum.isNull() ? 0.0 : sum.toDouble(), 'f', 2);
}
