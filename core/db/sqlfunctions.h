#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

namespace Db {

// The SQLite handle under a Qt connection (D1); null when the driver is not
// SQLite's or the connection is closed.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// Registers the program's SQL functions on an open SQLite connection:
//   round(x) and round(x, d): the program's rounding (half away from zero
//     after adding 1e-9), replacing SQLite's own so no statement can use
//     another rule by accident; NULL stays NULL.
//   isnumeric(x): 1 when x is a number or a text that reads as one
//     (blanks around, a sign, digits with one decimal point, an exponent),
//     else 0; NULL gives 0.
void registerFunctions(QSqlDatabase &db);

// The isnumeric() rule for C++ callers.
bool isNumericText(const QString &text);

} // namespace Db
