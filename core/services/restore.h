#pragma once

#include "db/filecopy.h"

#include <QList>
#include <QString>
#include <QStringList>

// Restoring an account set's database from a backup copy.
//
// A restore replaces a live database file, so nothing is replaced before the
// copy is known to be whole, no process may be using the file while it is
// replaced, and data/<target> names a whole database at every moment:
//
//   1. check the chosen file (checkBackupFile): its size is the page size
//      times its header's page count (SQLite reads missing bytes as zeros,
//      and its own checks then pass), it passes PRAGMA integrity_check, it
//      holds the tables and columns every account set has had since it was
//      made (the catalogue's table for the catalogue), and its schema is not
//      newer than this program's; a refused file changes nothing;
//   2. read it through SQLite's backup API into a temporary file in data/
//      (one consistent snapshot, a self-contained file without WAL) and
//      check the copy;
//   3. when the target is the session's open set, close its connection and
//      everything that reads through it (Db::Connection::close tells every
//      shared query and model first);
//   4. lock the target (lockTarget): leaving WAL mode fails while any other
//      connection has the file open, and the exclusive transaction taken
//      then keeps every other process out until the swap is done;
//   5. link the old file aside as data/.palvex-old-<target>-XXXXXX.tmp and
//      rename the copy over the target, which never leaves the name empty;
//   6. unlock, reconnect the session (or, for a set not open here, open the
//      new file once to prove it, which puts it back in WAL mode), and only
//      then delete the old file.
//
// A process killed between 5 and 6 leaves the old file aside under its
// target's name; the next start finds it (recoverInterruptedRestores).
//
// Steps 1 and 2 are long on a large set and touch no open connection:
// prepareRestore() runs them, on any thread, with the copy's progress.
// Steps 3 to 6 are quick and close and reopen the session's connection:
// installRestore() runs them on the thread that owns it. The restored file
// keeps the permissions of the file it replaces (a new one gets those of
// any new file of the user).
//
// The caller (the backup window) reloads settings and upgrades the schema
// after a restore of the set in use.
namespace Restore {

// What the restore commands tell the operator.
namespace Texts {
inline const QString pathRequired = QStringLiteral("恢复路径必须填写！");
inline const QString done = QStringLiteral("恢复完成！");
inline const QString failed = QStringLiteral("恢复失败：");
inline const QString inUse = QStringLiteral("该帐套正在被其他程序使用，不能恢复！");
} // namespace Texts

// What the restore windows show for a failed restore: the refusal of a
// set in use as it is, any other reason after Texts::failed.
QString failureText(const QString &reason);

// What a database file must be.
enum class Expect {
    AccountSet, // an account set's books
    Catalogue   // the account-set catalogue (codeinfo.db)
};

// Why `file` cannot be restored as a database of the kind expected, for the
// user; "" when it can.
QString checkBackupFile(const QString &file, Expect expect = Expect::AccountSet);

// A checked copy of a backup file in data/, ready to take the place of
// data/<targetFileName>; removed when it is dropped without taking it.
struct Prepared
{
    Prepared() = default;
    Prepared(Prepared &&other) noexcept;
    Prepared &operator=(Prepared &&other) noexcept;
    ~Prepared();

    QString targetFileName;
    QString copy;  // the copy's path; "" when there is none
    QString error; // why there is none, for the user
    bool ok() const { return error.isEmpty(); }
    void discard();
};

// Steps 1 and 2: checks `backupFile` as the database data/<targetFileName>
// must be (the catalogue for codeinfo.db, an account set otherwise) and
// copies it into data/. Touches neither the target nor any Qt connection;
// `progress` gets (0, 0) while the file is checked, then the copy's pages.
Prepared prepareRestore(const QString &backupFile, const QString &targetFileName,
                        const Db::Progress &progress = {});

// Steps 3 to 6 on a prepared copy, on the thread of the session's
// connection. Returns "" on success, else the reason (the target is then as
// it was, and so is the session's connection). Never throws for a refused
// or failed restore.
QString installRestore(Prepared &prepared);

// Both in turn: restores `backupFile` over data/<targetFileName>.
QString restoreDatabase(const QString &backupFile, const QString &targetFileName,
                        const Db::Progress &progress = {});

// The old files that interrupted restores left in data/, dealt with at
// start before any database is opened or created.
struct Recovery
{
    struct PutBack
    {
        QString leftover; // the file's name as it was found
        QString target;   // the name it was put back under
    };
    QList<PutBack> putBack; // the target was missing or empty: put in place
    QStringList removed;    // the target was whole: the old file was deleted
    QStringList kept;       // the target cannot be told or read: left as found

    // What the start-up shows the user, one text per file put back or kept.
    QStringList messages() const;
};

// Each data/.palvex-old-<target>-XXXXXX.tmp is renamed back to data/<target>
// when that is missing or holds no table, and deleted when it is a whole
// database. An old file whose name gives no target (an earlier release
// named them .palvex-old-XXXXXX.tmp), or whose target cannot be read, stays
// as it is and is reported. Copies a restore made that never took a
// database's place (.palvex-restore-*.tmp) are deleted. Never throws.
Recovery recoverInterruptedRestores();

} // namespace Restore
