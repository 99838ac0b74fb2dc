#pragma once

#include <QDate>
#include <QString>

// A drug box's traceability code (药品追溯码) as a scanner or an operator gives it: the common 20-digit code, a
// maker's own code, or a GS1 element string (DataMatrix on imported drugs). Reading one tells its kind, the part
// that names the product and, for GS1, the GTIN, batch, expiry and serial; what cannot be a box's code is refused
// with a message saying what is wrong.
namespace TraceCode {

enum class Kind { Common, Maker, Gs1 };

// How codes are read here (Sys.ini): the leading digits of a 20-digit code that name the product, and the
// character a scanner sends in place of GS (the group separator ending a GS1 field of variable length).
struct Reading
{
    int productPrefixLength = 7;
    QString gsSubstitute;
};

struct Code
{
    Kind kind = Kind::Maker;
    QString code;        // what identifies the box, unique: the 20 digits, the maker's code, GS1 "01<GTIN>21<serial>"
    QString productPart; // what names the product: a 20-digit code's prefix, a GS1 GTIN; empty for a maker's code
    QString gtin;        // GS1 (01)
    QString batch;       // GS1 (10)
    QString serial;      // GS1 (21)
    QDate expiry;        // GS1 (17); a day 00 is the month's last day

    bool operator==(const Code&) const = default;
};

// Reads `scanned`; false with `error` (Chinese, for the operator) when it cannot be a box's code.
bool read(const QString& scanned, const Reading& reading, Code* code, QString* error);

// True when the last digit of a 14-digit GTIN is its check digit (mod 10, weights 3 and 1 from the right).
bool gtinCheckDigitValid(const QString& gtin);

// The name of a kind as lists show it: 20位码, 企业码, GS1码.
QString kindName(Kind kind);

} // namespace TraceCode
