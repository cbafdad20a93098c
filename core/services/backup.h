#pragma once

#include <QDateTime>
#include <QString>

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
// in the copy.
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
// time in its name, so that pruning and the name agree.
Copy copyDatabase(const QString &sourceFile, const QString &folder, const QString &name,
                  const QString &infix = {});

// Deletes every *.DAT file of the folder (of any account set) last written
// more than `days` days before today 00:00; days <= 0 keeps everything.
// Returns the number of files deleted.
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

// The automatic and exit backup of the current account set: nothing, and no
// word, when no backup folder is set; otherwise a copy into it under the
// login's account-set name, then the pruning. After a failure nothing is
// pruned, since the old copies are all there is. Never throws, so that an
// exit goes on.
Outcome backupDatabase();

} // namespace Backup
