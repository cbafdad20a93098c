#pragma once

#include "db/filecopy.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Backup copies of an account set's database: the automatic backup on a
// timer, the backup on exit, and the copies the backup and account-set
// windows make. A copy is named
//
//     folder / account-set name + infix + yy_MM_dd_HH_mm_ss + ".DAT"
//
// (the infix is empty except for the safety copy of the period settlement),
// with the time taken from the Clock. Old copies are pruned by age.
//
// The database is in WAL mode and may be open, even inside a transaction,
// while it is copied, so the file is never copied as a file: a separate
// read-only connection reads the last committed state through SQLite's
// backup API into a temporary file beside the target, which is then renamed
// over it once it passes PRAGMA quick_check and its size is that of the
// pages its header counts. A half-written or damaged copy therefore never
// carries a backup's name, and what the session has not committed is never
// in the copy. A copy gets the permissions of any new file of the user.
//
// The copy is long work on a large set: it reads no Qt connection, so the
// windows run it on a thread of their own (the plan is read from the open
// set first, on the GUI thread), and it reports its progress in pages while
// the session's connection goes on committing.
namespace Backup {

// What a copy did: the file made, or why there is none.
struct Copy
{
    QString file;   // the copy's full path when it was made
    QString error;  // the reason, for the user, when it was not
    bool ok() const { return error.isEmpty(); }
};

// The file name (no folder) of a copy made at `at`.
QString fileName(const QString &name, const QString &infix, const QDateTime &at);

// Copies the database file `sourceFile` into `folder` under fileName(name,
// infix, Clock::now()), replacing a file of that name. Never throws for a
// failed copy; the folder must exist. The copy's modification time is the
// time in its name, so that pruning and the name agree. May run on any
// thread; `progress` is called on it.
Copy copyDatabase(const QString &sourceFile, const QString &folder, const QString &name,
                  const QString &infix = {}, const Db::Progress &progress = {});

// Deletes every copy of an account set in the folder (of any set: a name
// followed by yy_MM_dd_HH_mm_ss.DAT, in any letter case) last written more
// than `days` days before today 00:00; days <= 0 keeps everything. Every
// other file of the folder is left alone. Returns the number deleted.
int prune(const QString &folder, int days);

// prune() with the days kept that the open account set's backup settings
// give (back_days; empty keeps everything).
int deleteBackupFiles(const QString &folder);

// What the automatic or exit backup did: a copy made and the old ones
// pruned, nothing at all (no backup folder is set), or a failure whose text
// the caller shows ("系统提示", information icon).
struct Outcome
{
    bool made = false;
    QString failure; // "备份失败：" + reason; "" unless the backup failed
    bool failed() const { return !failure.isEmpty(); }
};

// What the automatic or exit backup copies, read from the open account set
// and the login: the set's file, the backup folder, the login's account-set
// name and the days kept.
struct Plan
{
    QString source;
    QString folder;
    QString name;
    int days = 0;
};

// The plan of the automatic and exit backup; none when no backup folder is
// set. Reads the session's connection (GUI thread); throws DbError.
std::optional<Plan> automaticPlan();

// The copy of a plan into its folder, then the pruning; after a failure
// nothing is pruned, since the old copies are all there is. Reads no Qt
// connection, so it may run on any thread. Never throws.
Outcome carryOut(const Plan &plan, const Db::Progress &progress = {});

// The automatic and exit backup of the current account set in one go:
// nothing, and no word, when no backup folder is set; otherwise
// carryOut(automaticPlan()). Never throws, so that an exit goes on.
Outcome backupDatabase();

} // namespace Backup
