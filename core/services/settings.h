#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace Db {
class Connection;
}

// The company data (jxc_company) and the system parameters (the one row of
// jxc_xtcs) of the open account set, as the settings window reads, saves and
// resets them.
//
// Two things in jxc_xtcs are not the window's to change and survive every
// save: the schema version cs_employdate (the upgrade runs every step after
// it, so losing it would run them all again) and the scan-code payment
// values cs_wxzf, cs_mchid and cs_key (kept in a group the window never
// shows). Both are taken from the stored row inside the save's transaction,
// never from what the window read earlier.
namespace Settings {

// The four fields of the company page, as typed or as stored.
struct Company
{
    QString name;      // c_name
    QString shortName; // c_jc
    QString tele;      // c_tele
    QString address;   // c_address

    bool operator==(const Company &) const = default;
};

// The declared width of a text column of the schema registry
// ("nvarchar(32)" gives 32); 0 for a column without one (int, bit, text).
// Throws DbError (kind Usage) for an unknown table or column.
int textWidth(const QString &table, const QString &column);

// How many characters a company field keeps: the window's own limit where
// it has one (name 32, short name 16, address 100), never more than the
// column holds. The company edits take the same length.
int companyMaxLength(const QString &column);

// The first row of jxc_company; all empty when there is none.
Company readCompany();

// The text stored for a typed field: trimmed, lightly escaped, cut to
// companyMaxLength.
QString storedCompanyText(const QString &column, const QString &typed);

// True when the trimmed name and short name are both filled.
bool companyComplete(const Company &typed);

// Writes the company data to every row of jxc_company (a set keeps one); a
// table without a row gets one, so the data is never dropped unnoticed. A
// Tx must be open.
void updateCompany(const Company &typed);
// The same through `connection` (a worker's own connection to the set).
void updateCompany(const Company &typed, Db::Connection &connection);

// Parameters by column of jxc_xtcs: flags as bool (stored 1/0), choices and
// digits as int, the lowest discount as double.
using Parameters = QHash<QString, QVariant>;

// The stored row of jxc_xtcs, column -> value; empty when there is no row.
Parameters readParameters();

// Replaces the row of jxc_xtcs by one new row (a new id) holding `values`,
// after these rules:
// - cs_jews is 0 unless cs_zjews is set; cs_zdzk is 0 unless cs_jhzk is
//   set, and never negative;
// - cs_employdate, cs_wxzf, cs_mchid and cs_key are carried from the stored
//   row (cs_mchid and cs_key trimmed); values given for them are ignored;
// - every other column absent from `values` keeps its stored value (the
//   defaults of a new set when there was no row).
// A column that is not a parameter throws DbError (kind Usage) before
// anything is written. A Tx must be open.
void rewriteParameters(const Parameters &values);

// The save of the settings window: the company update and the parameter
// rewrite in one transaction, so a failure leaves both as they were. An
// incomplete company (companyComplete false) throws DbError (kind Usage)
// before the transaction opens: the window refuses it with its message.
void saveValue(const Company &company, const Parameters &values);

// jxc_xtcs dropped and created again with its default row, the schema
// version of the dropped row stamped back, in one transaction. The company
// data is not touched.
void restoreDefaults();

} // namespace Settings
