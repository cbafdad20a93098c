#pragma once

#include "db/datamodule.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Bringing an account set made by an earlier release up to the current
// schema. The schema version is the date text in `cs_employdate` of
// `jxc_xtcs` ("yyyy-MM-dd"; empty counts as older than every step). Each
// dated step (steps()) adds what its release introduced; every step dated
// later than the version runs, in date order.
//
// A step and its version stamp are one transaction: the stamp is the step's
// last write, so a step that fails leaves nothing behind and the version at
// the step before it, and the next login runs the failed step again. A new
// account set is stamped with Schema::latestVersion by createAllTables, and
// the last step carries that date.
namespace Upgrade {

struct Action
{
    enum class Kind {
        Sql,        // run `sql`
        Recreate,   // drop `table` and create it empty with its default rows
        AddColumns, // add each of `columns` that `table` lacks, typed as the
                    // schema declares it; then run `sql`, if any, when one
                    // was added
        Routine     // call `routine`
    };
    Kind kind = Kind::Sql;
    QString table;
    QStringList columns;
    QString sql;
    void (*routine)(Db::Connection &) = nullptr;
};

// The column whose presence tells that a repair has been done.
struct Probe
{
    QString table;
    QString column;
};

// Actions that run only when the probe's column (or its table) is missing.
struct Repair
{
    Probe probe;
    QList<Action> actions;
};

struct Step
{
    QString date;
    QList<Action> always;  // whenever the step runs
    QList<Repair> repairs; // in order, each after its own probe
};

// Every step in date order.
const QList<Step> &steps();

// Runs every step later than the version read at the start, each in its own
// transaction; call it with no transaction open, after the login has loaded
// the parameters. Throws DbError when a step fails: that step is rolled
// back, the later ones do not run, the error's routine names the step's
// date, and the caller shows error.text(). The steps before it stay done.
void upgradeDatabase(Db::Connection &connection = Db::accountSet());

// True when the set's version is older than the last step: the login then
// runs upgradeDatabase as long work.
bool upgradeNeeded(Db::Connection &connection = Db::accountSet());

// The tables every account set has had since it was first made, each with
// the columns it has had since then (lower case, without `id`): the
// schema's tables and columns less every table a step creates and every
// column a step adds, since the next login's upgrade adds those. The
// parameter table, which a step re-creates, keeps only the version column
// upgradeDatabase reads. A backup must hold these to be restored.
QMap<QString, QStringList> baselineTables();

// True when the table exists and has the column.
bool hasColumn(Db::Connection &connection, const QString &table, const QString &column);

// The repairs that are more than a list of statements; each needs an open
// Tx.

// Every line of a document line table takes the unit and barcode of its
// goods.
void copyGoodsUnitToLines(const QString &table, Db::Connection &connection = Db::accountSet());
// Every receivable/payable registration, collection and payment of the
// ledger becomes a money document, reviewed by its operator on its date.
void copyMoneyDocuments(Db::Connection &connection = Db::accountSet());
// Every region's pinyin initials from its name.
void fillRegionInitials(Db::Connection &connection = Db::accountSet());
// Units on document lines: the unit tables, the base quantity, unit factor,
// unit and barcode of every line, the costs of sales and returns and of the
// stock ledger from the goods' average cost, and the ledger's links to the
// lines.
void repairUnitConversion(Db::Connection &connection = Db::accountSet());
// The parameter table re-created with every current setting column; the
// settings the old table held are kept.
void recreateParameterTable(Db::Connection &connection = Db::accountSet());
// Every operator's password still kept as text is replaced by its hash
// (Passwords::hash); empty ones stay empty, hashed ones are left alone.
void hashTextPasswords(Db::Connection &connection = Db::accountSet());

} // namespace Upgrade
