#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The account-set schema is data: every table is one Schema::Table value,
// and one routine (Schema::createTable) turns it into SQLite DDL, indexes and
// default rows. Column types are kept as the books declare them ("varchar(8)",
// "nvarchar(32)", "int", "bit", "numeric(28,6)", "text"); sqliteType() maps
// them onto the storage classes the program uses.
namespace Schema {

struct Column
{
    QString name;
    QString type;
};

// Secondary index over the listed columns; the name is derived from the
// table and columns unless given.
struct Index
{
    QStringList columns;
    QString name;
};

// Default rows, inserted in order with bound values. A null QVariant stores
// NULL; flags are 1 (true) or 0.
struct DefaultRows
{
    QStringList columns;
    QList<QVariantList> rows;
};

struct Table
{
    QString name;
    QList<Column> columns; // in creation order, without the key `id`
    DefaultRows defaults;
    QList<Index> indexes;
};

// The tables of each group, each list in its own creation order.
QList<Table> systemTables();    // skin, operators, company, log, backup, settlements, roles, tips, parameters
QList<Table> masterTables();    // goods, classes, lookups, parties, imports, prices, units, barcodes
QList<Table> documentTables();  // documents, ledgers and work tables

// The account-set catalogue (data/codeinfo.db), a database of its own.
Table catalogueTable();

} // namespace Schema
