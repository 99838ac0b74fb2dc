#pragma once

#include <QString>

// How document windows show and read numbers.
namespace NumberText {

// Prices: four decimals, "12.5000".
QString price(double value);
// Quantities in the entry boxes: two decimals, "20.00".
QString quantity(double value);
// A number in its shortest plain form: 20, 1.5, 0.125 (no exponent, no thousands separators).
QString plain(double value);
// Reads an entered number ("12", "12.5", " 3 "); false for empty or malformed text.
bool read(const QString& text, double* value);
// Reads the loose units a whole package holds: a whole number above 0, else false.
bool readPackageFactor(const QString& text, double* factor);
// Rounds money and quantities to the four decimals they are stored with.
double round4(double value);

} // namespace NumberText
