#pragma once

#include "rows.h"

#include <QString>
#include <QVariantList>
#include <functional>

// The SQL routines every part of the program reads and writes through.
// Values always travel as bound parameters ("?" placeholders, in order); a
// double is rounded to 6 decimals on the way in, as every stored amount is.
// Rows are fetched to the end and the statement reset before a routine
// returns, so no cursor is shared between callers or left open. Each
// connection keeps its statements prepared by SQL text, so a statement run
// again (in a loop, or by the next command) is not prepared again; they are
// let go when the connection closes or the account set switches, and before
// a statement that drops or alters a table.
namespace Db {

class Connection;
using Params = QVariantList;

// The first field of the first row as text; "" when there is no row or the
// field is NULL.
QString getSqlValue(const QString &sql, const Params &params = {});
QString getSqlValue(Connection &connection, const QString &sql, const Params &params = {});
// The same on the account-set catalogue.
QString getCatalogueValue(const QString &sql, const Params &params = {});

// The first field of the first row as it is stored; a null QVariant when
// there is no row.
QVariant getSqlVariant(Connection &connection, const QString &sql, const Params &params = {});

// True when the SELECT finds a row.
bool exists(const QString &sql, const Params &params = {});
bool exists(Connection &connection, const QString &sql, const Params &params = {});

// Runs a statement that changes the books; a Tx must be open on the
// connection. Returns the number of rows changed.
int execSql(const QString &sql, const Params &params = {});
int execSql(Connection &connection, const QString &sql, const Params &params = {});

// Runs an INSERT of one row (or an INSERT ... SELECT of at most one); a Tx
// must be open. Returns the new row's id, 0 when no row was written.
qint64 insertRow(const QString &sql, const Params &params = {});
qint64 insertRow(Connection &connection, const QString &sql, const Params &params = {});

// The rows of a SELECT.
Rows openQuerySelect(const QString &sql, const Params &params = {});
Rows openQuerySelect(Connection &connection, const QString &sql, const Params &params = {});

// Drops the table when it exists; a Tx must be open.
void dropTableIfExists(const QString &table);
void dropTableIfExists(Connection &connection, const QString &table);
bool tableExists(Connection &connection, const QString &table);

// Table and column names cannot be bound; names built into statements are
// checked against this pattern ([A-Za-z_][A-Za-z0-9_]*) first.
void requireIdentifier(const QString &name, const char *routine);

// The SQL condition "the expression is one or more ASCII digits" (typed codes
// that are not plain numbers are skipped when the next code is sought).
QString digitsOnlyCondition(const QString &expression);

// Fault injection for tests: called with the statement before every write
// (execSql, insertRow, dropTableIfExists, Statement::exec); a hook that
// throws makes that write fail. Pass an empty function to remove it.
void setWriteHook(std::function<void(const QString &sql)> hook);

// A statement run many times inside a loop, with new values each time; it is
// prepared once, on the connection's statements. Lives on the stack of one
// routine.
class Statement
{
public:
    Statement(Connection &connection, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Runs a write; a Tx must be open. Returns the rows changed.
    int exec(const Params &params);
    Rows select(const Params &params);
    qint64 lastInsertId() const;

private:
    struct Impl;
    Impl *d;
};

} // namespace Db
