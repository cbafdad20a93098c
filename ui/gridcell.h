// How the grid reads and shows a stored value: numbers, dates, decimals, ticks.
// Shared by the model, the proxy, the delegate, the footer and the export; none of them is here.

#pragma once

#include "datagrid.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace GridCell {

// A value's number type, and a stored value read as a number: numbers as
// they are, text when it reads as one.
bool isNumberType(const QVariant &v);
bool numberOf(const QVariant &v, double *out);

// "0", "0.00", ...: the pattern of a fixed number of decimals.
QString fixedPattern(int decimals);
// Excel's notation of the money display format (Text's patterns are in the
// report notation, whose "," alone switches on the thousands separators).
QString excelMoneyFormat(int decimals, bool hideSign);
// The decimals a column shows: its own, else the display's.
int moneyDecimals(const Grid::Column &c, const Grid::Display &display);
int qtyDecimals(const Grid::Column &c, const Grid::Display &display);

// A stored date or date-time ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss").
QDateTime dateTimeOf(const QVariant &v);

bool isNumericFormat(Grid::Format f);
// Rounded as the display formats round: the magnitude, half away from zero.
double shownRound(double value, int decimals);
// A column shown as a check box.
bool isTick(const Grid::Column &c);

} // namespace GridCell
