/*
 * Formats doubles with fixed or trimmed decimals for display, and parses entered text with Qt's
 * C-locale conversion, rejecting non-finite results.
 */
#include "documents/NumberText.h"

#include <cmath>

namespace NumberText {

QString price(double value)
{
    return QString::number(value, 'f', 4);
}

QString quantity(double value)
{
    return QString::number(value, 'f', 2);
}

QString plain(double value)
{
    // Six decimals, then trailing zeros and the point are stripped: 1.500000 → 1.5, 20.000000 →
    // 20. A tiny negative such as -0.0000001 gives "-0", which becomes "0".
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

bool read(const QString& text, double* value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok); // C locale: '.' is the decimal point
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool readPackageFactor(const QString& text, double* factor)
{
    double value = 0;
    // 12 passes; 2.5 (not whole) and 0 are rejected.
    if (!read(text, &value) || value != std::floor(value) || value <= 0)
        return false;
    *factor = value;
    return true;
}

double round4(double value)
{
    // Rounds half away from zero: 1.23456 → 12345.6 → 12346 → 1.2346.
    return std::round(value * 10000.0) / 10000.0;
}

} // namespace NumberText
