#pragma once

#include "services/accountsets.h"
#include "services/restore.h"

#include <QStringList>

// The first start of a program folder: the catalogue data/codeinfo.db with
// its built-in account set "100001", and that set's database data/jxc.db
// with every table, are created when missing.
//
// A database is made under a temporary name in data/, filled and committed,
// closed (which folds its WAL into the file) and only then renamed into
// place, so a start killed half-way leaves either no file or a whole one.
// A file without any table (left by an earlier release killed at its first
// start) counts as missing and is made again; a file with some tables gets
// the missing ones; a file with data is never replaced. Before that, the
// old files of an interrupted restore are put back or removed
// (Restore::recoverInterruptedRestores), and temporary files of an
// interrupted first start are removed; once the catalogue is there, the
// files of an interrupted add or delete of an account set are settled by it
// (AccountSets::recoverInterruptedChanges).
namespace FirstStart {

// What a start did to the files in data/.
struct Report
{
    QStringList created;        // the file names made
    Restore::Recovery recovery; // what an interrupted restore left behind
    AccountSets::Recovery sets; // what an interrupted add or delete of a set left

    // What the start-up shows the user before the login, one text each.
    QStringList messages() const { return recovery.messages() + sets.messages(); }
};

Report ensureDatabases();

// ensureDatabases(), then the built-in account set is opened.
Report openBuiltInSet();

} // namespace FirstStart
