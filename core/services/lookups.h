#pragma once

#include "db/rows.h"

#include <QString>
#include <array>
#include <optional>

// The six small code tables of master data (colours, units, shelves,
// departments, regions, supplier types): their reads and the add, rename,
// delete and default-flag commands the pickers, add dialogs and lookup
// editors run, each in one transaction. Other tables carry a lookup value as
// a copy of its name (departments by code), so a rename or delete changes no
// other table; only the guards below keep a value that is still carried.
//
// Checks return the refusal text as data; the window shows it. The commands
// re-check inside their transaction and throw Ledger::Refusal.
namespace Lookups {

enum class Table { Color, Unit, Shelf, Department, Zone, SupplierType, Count };

enum class Escaper { Full, Light }; // Text::sanitizeText, Text::sanitizeTextLight

// What differs between the six tables: one row each.
struct Def
{
    QString table;
    QString codeColumn;
    QString nameColumn;
    QString order;           // the list's order ("id desc" or "id")
    int maxLength = 0;       // of the typed name
    Escaper escaper = Escaper::Full;
    QString defaultColumn;   // the exclusive default flag; "" when none
    QString initialsColumn;  // pinyin initials of the stored name; "" when none
    QString emptyNameText;   // refusal of an empty name
    QString deleteQuestion;  // asked before a delete
};

const Def &def(Table table);

// Every row of the table ("select *") in its list order.
Db::Rows rows(Table table);

// Regions whose code, name or initials contain the typed text, raw or
// escaped with sanitizeText (a region stored "A-B" is found by "A-B"),
// without case; an empty or blank text gives every region. In list order.
Db::Rows searchZones(const QString &typed);

// The name as it is stored: trimmed, then escaped by the table's escaper.
QString storedName(Table table, const QString &typed);

// The refusal of a typed name: the table's empty-name text for an empty or
// blank name; none otherwise.
std::optional<QString> checkName(Table table, const QString &typed);

// The refusal of deleting the row with code `code`: the built-in shelf
// "100001"; a department named by a production or requisition header; a
// region carried by a supplier or a customer; a supplier type carried by a
// supplier. None when the row may go (colours and units always may).
std::optional<QString> checkDelete(Table table, const QString &code);

// Adds a row with a new code (Numbering::getNewSN) and the stored name; a
// table with a default flag stores `isDefault`, clearing it on every other
// row when set; regions store the initials of the stored name. One
// transaction. Returns the new code. Throws Ledger::Refusal for an empty name.
QString add(Table table, const QString &typed, bool isDefault = false);

// Renames the row with code `code` (and sets its default flag, for the
// tables that have one) the same way. One transaction. Throws
// Ledger::Refusal for an empty name or a row that is gone.
void modify(Table table, const QString &code, const QString &typed, bool isDefault = false);

// Deletes the row with code `code` after re-checking checkDelete, in one
// transaction. Throws Ledger::Refusal with the guard's text.
void remove(Table table, const QString &code);

// The six sale prices of a goods, g_sj then g_sj1 .. g_sj5 (0 for an empty
// one); none for an unknown goods code.
std::optional<std::array<double, 6>> salePrices(const QString &goodsSN);

} // namespace Lookups
