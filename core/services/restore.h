#pragma once

#include <QString>

// Restoring an account set's database from a backup copy.
//
// A restore replaces a live database file, so nothing is replaced before the
// copy is known to be good, and a failure at any later step puts the old
// file back:
//
//   1. check the chosen file (checkBackupFile): it opens read-only as an
//      SQLite database, passes PRAGMA quick_check and holds the account-set
//      tables jxc_xtcs and jxc_admin; a refused file changes nothing;
//   2. read it through SQLite's backup API into a temporary file in data/
//      (one consistent snapshot, a self-contained file without WAL);
//   3. when the target is the session's open set, close its connection and
//      everything that reads through it (Db::Connection::close tells every
//      shared query and model first);
//   4. remove the target's -wal and -shm, move the old file aside, rename
//      the copy in;
//   5. reconnect the session (or, for a set not open here, open the new
//      file once to prove it), and only then delete the old file.
//
// The caller (the backup window) reloads settings and upgrades the schema
// after a restore of the set in use.
namespace Restore {

// What the restore commands tell the operator.
namespace Texts {
inline const QString pathRequired = QStringLiteral("恢复路径必须填写！");
inline const QString done = QStringLiteral("恢复完成！");
inline const QString failed = QStringLiteral("恢复失败：");
} // namespace Texts

// Why `file` cannot be restored, for the user; "" when it can.
QString checkBackupFile(const QString &file);

// Restores `backupFile` over data/<targetFileName>. Returns "" on success,
// else the reason (the target is then as it was, and so is the session's
// connection). Never throws for a refused or failed restore.
QString restoreDatabase(const QString &backupFile, const QString &targetFileName);

} // namespace Restore
