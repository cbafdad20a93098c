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
inline const QString latestVersion = QStringLiteral("2019-04-04");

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

// One creator per table; each needs an open Tx.
void createSkinTable(Db::Connection &connection = Db::accountSet());
void createGoodsclassTable(Db::Connection &connection = Db::accountSet());
void createGoodsTable(Db::Connection &connection = Db::accountSet());
void createColorTable(Db::Connection &connection = Db::accountSet());
void createDwTable(Db::Connection &connection = Db::accountSet());
void createGgxhTable(Db::Connection &connection = Db::accountSet());
void createGhsxxTable(Db::Connection &connection = Db::accountSet());
void createImportTable(Db::Connection &connection = Db::accountSet());
void createImportchkTable(Db::Connection &connection = Db::accountSet());
void createImportdataTable(Db::Connection &connection = Db::accountSet());
void createGhstypeTable(Db::Connection &connection = Db::accountSet());
void createZoneTable(Db::Connection &connection = Db::accountSet());
void createKhxxTable(Db::Connection &connection = Db::accountSet());
void createKhtypeTable(Db::Connection &connection = Db::accountSet());
void createAdminTable(Db::Connection &connection = Db::accountSet());
void createCompanyTable(Db::Connection &connection = Db::accountSet());
void createGoodslistTable(Db::Connection &connection = Db::accountSet());
void createJhspTable(Db::Connection &connection = Db::accountSet());
void createJhdTable(Db::Connection &connection = Db::accountSet());
void createTempspxfTable(Db::Connection &connection = Db::accountSet());
void createWxfkTable(Db::Connection &connection = Db::accountSet());
void createThdTable(Db::Connection &connection = Db::accountSet());
void createThspTable(Db::Connection &connection = Db::accountSet());
void createLogTable(Db::Connection &connection = Db::accountSet());
void createLsxsspTable(Db::Connection &connection = Db::accountSet());
void createLsxsdTable(Db::Connection &connection = Db::accountSet());
void createXsthspTable(Db::Connection &connection = Db::accountSet());
void createXsthdTable(Db::Connection &connection = Db::accountSet());
void createBackupTable(Db::Connection &connection = Db::accountSet());
void createNjTable(Db::Connection &connection = Db::accountSet());
void createRoleTable(Db::Connection &connection = Db::accountSet());
void createMrytTable(Db::Connection &connection = Db::accountSet());
void createXtcsTable(Db::Connection &connection = Db::accountSet());
void createDeptTable(Db::Connection &connection = Db::accountSet());
void createYsyfkTable(Db::Connection &connection = Db::accountSet());
void createPlxxTable(Db::Connection &connection = Db::accountSet());
void createHjxxTable(Db::Connection &connection = Db::accountSet());
void createScrkdTable(Db::Connection &connection = Db::accountSet());
void createScrkspTable(Db::Connection &connection = Db::accountSet());
void createBmlydTable(Db::Connection &connection = Db::accountSet());
void createBmlyspTable(Db::Connection &connection = Db::accountSet());
void createKcpdTable(Db::Connection &connection = Db::accountSet());
void createKcpdspTable(Db::Connection &connection = Db::accountSet());
void createJxchzTable(Db::Connection &connection = Db::accountSet());
void createKhbjTable(Db::Connection &connection = Db::accountSet());
void createTxmTable(Db::Connection &connection = Db::accountSet());
void createTmTable(Db::Connection &connection = Db::accountSet());
void createYsyfkDjTable(Db::Connection &connection = Db::accountSet());
void createGoodstmTable(Db::Connection &connection = Db::accountSet());
void createGoodsdwTable(Db::Connection &connection = Db::accountSet());
void createGoodsdwtmpTable(Db::Connection &connection = Db::accountSet());
void createGoodstmpTable(Db::Connection &connection = Db::accountSet());

} // namespace Schema
