#pragma once

#include <QString>

// How the readers of both file kinds turn stored numbers into text.
namespace Sheet {

// True when the number format (by its built-in id, or its format code for
// custom ids) shows a date: built-in 14-22, 45-47 and the CJK ids 27-36 and
// 50-58; custom codes with date tokens (y, m, d outside quotes, brackets and
// escapes, "[$-" locale prefixes allowed) that are not pure times or
// elapsed-time formats.
bool isDateFormat(int formatId, const QString &formatCode);

// "yyyy-MM-dd" of a serial date in the 1900 system (with its phantom
// 1900-02-29) or the 1904 system; "" for a serial that names no date.
QString serialToDate(double serial, bool date1904);

// A number cell as text, dates by the rule above, other numbers by the
// program's number text. A date-formatted value that names no date (a time
// of day alone, a negative number) reads as its number.
QString numberCellText(double value, int formatId, const QString &formatCode, bool date1904);

// A boolean cell as text: "TRUE" or "FALSE", as the spreadsheet shows it.
QString booleanCellText(bool value);

} // namespace Sheet
