#pragma once

#include <QString>
#include <QVariant>

// Rounding and number text, the same everywhere: in C++ through these
// helpers, in SQL through the registered round() (see sqlfunctions.h).
namespace Db {

// Half away from zero after adding 1e-9: 2.345 -> 2.35, -2.345 -> -2.34,
// 2.5 -> 3 at 0 decimals. Decimals outside 0..10 are clamped.
double round(double value, int decimals);

// Money and quantities are compared after rounding, never as raw doubles.
bool sameAmount(double a, double b, int decimals);

// Plain decimal text: at most 15 significant digits, no exponent, no
// trailing zeros, "0" for zero (also -0). 0.1+0.2 gives "0.3".
QString numberText(double value);

// A stored value as text: NULL gives "", numbers by numberText(), integers
// in decimal, everything else as its string.
QString valueText(const QVariant &value);

} // namespace Db
