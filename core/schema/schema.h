#pragma once

#include "db/datamodule.h"
#include "tabledef.h"

#include <QString>
#include <QStringList>

// Creating and clearing an account set. Every table is created from its
// definition (tabledef.h): dropped when it exists, created with SQLite types
// (ids INTEGER PRIMARY KEY AUTOINCREMENT so ids are never reused, texts
// compared without case, flags 0/1 never NULL, amounts REAL), indexed, and
// filled with its default rows. Re-creating a table is how the program
// empties it.
namespace Schema {

// The schema version a complete new account set carries in cs_employdate.
inline const QString latestVersion = QStringLiteral("2026-12-13");

// All 52 tables of an account set in creation order.
const QList<Table> &allTables();
// Throws DbError (kind Usage) for a name that is not an account-set table.
const Table &table(const QString &name);
QStringList tableNames();

// The SQLite column declaration for a column type as the books declare it.
QString sqliteType(const QString &declaredType);
QString createStatement(const Table &table);
QString indexName(const Table &table, const Index &index);

// Drop, create, index and fill one table; a Tx must be open.
void createTable(Db::Connection &connection, const Table &table);
void createTable(Db::Connection &connection, const QString &name);

// The whole account set: every table in creation order, then the schema
// version stamped, in one transaction.
void createAllTables(Db::Connection &connection = Db::accountSet());
// Empties documents, ledgers, work tables, the log, departments, shelves,
// ingredient lists, customer prices, extra barcodes and auxiliary units in
// one transaction; goods stay with stock, stock value and last supplier
// reset, and the partners' running balances go to 0 with the ledger.
void clearBusinessData(Db::Connection &connection = Db::accountSet());
// clearBusinessData, and suppliers, supplier types, regions, customers and
// customer types back to their default rows, in one transaction.
void clearBusinessAndPartners(Db::Connection &connection = Db::accountSet());

} // namespace Schema
