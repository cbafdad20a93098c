#pragma once

#include <QString>
#include <functional>

struct sqlite3;

// Whole-file work on SQLite databases: copies for backups and restores, and
// removing a database with its side files. A database in WAL mode is never
// copied as a file while open; these routines go through SQLite.
namespace Db {

// An SQLite handle of our own (outside Qt's driver), closed however the
// routine that holds it ends.
class SqliteHandle
{
public:
    SqliteHandle() = default;
    SqliteHandle(const SqliteHandle &) = delete;
    SqliteHandle &operator=(const SqliteHandle &) = delete;
    ~SqliteHandle() { close(); }

    sqlite3 **out() { return &m_db; }
    sqlite3 *get() const { return m_db; }
    // The handle's last error text.
    QString message() const;
    int close();

private:
    sqlite3 *m_db = nullptr;
};

// How far a long piece of work has come: `done` of `total` units. A total
// of 0 says the amount is not known yet. Called on the thread doing the
// work, which may not be the GUI thread.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Copies the committed state of `source` into `target` (an empty file) with
// SQLite's backup API, from a separate read-only connection. The copy goes
// in steps of pages, each step reported to `progress` in pages, all inside
// one read transaction held on the source connection: the copy is the
// snapshot of the moment it began, and in WAL mode a writer's commits
// meanwhile neither wait for it nor make it start again. The copy is left
// in rollback-journal mode, one self-contained file. `check`, when given,
// looks at the copy before it is closed and returns a refusal. Returns ""
// on success, else the reason. Uses no Qt connection, so it may run on any
// thread.
QString copyDatabaseFile(const QString &source, const QString &target,
                         const std::function<QString(sqlite3 *)> &check = {},
                         const Progress &progress = {});

// Creates an empty file in `folder` named `prefix` + six random letters or
// digits + `suffix`, under a name no file has, and returns its path ("" when
// none can be made). It gets the permissions every new file of the user
// gets (0666 less the umask), so a database that later takes a real name
// from it is as readable as any other file of the user.
QString reserveFile(const QString &folder, const QString &prefix, const QString &suffix);

// Gives `path` the permission bits of `model`; false when that fails.
bool copyPermissions(const QString &model, const QString &path);

// Removes the database file with its -journal, -wal and -shm files.
void removeDatabaseFiles(const QString &path);

// Why the file at `path` cannot be a whole SQLite database by its size, for
// the user; "" when it can. SQLite reads bytes missing at the end of a file
// as zeros and its checks then pass, so a file cut short is only seen here:
// its size must be the page size times the page count its header gives
// (when the header's count is valid; else a whole number of pages). An
// empty file is an empty database. `notADatabase` is set when the file does
// not begin with SQLite's header at all.
QString checkFileSize(const QString &path, bool *notADatabase = nullptr);

// The number of tables in the database file at `path`: 0 for an empty
// file, -1 when it is missing or cannot be read as a whole database. Opens
// the file read-write (its WAL, if any, is read and checkpointed), so it is
// for the program's own files in data/ only.
int countTables(const QString &path);

// PRAGMA quick_check (or integrity_check when `full`) on an open handle:
// "" when it says ok, else its first complaint or SQLite's message.
QString checkPages(sqlite3 *db, bool full);

// Named points in the routines that replace or create database files. A
// test sets a hook to stop the process at one of them (as a kill at that
// moment would); without a hook passing a point does nothing. The points:
// "restore-checked", "restore-locked", "restore-aside", "restore-swapped"
// (services/restore),
// "first-start-created", "first-start-filled" (schema/firststart, once for
// the catalogue, then for the built-in set), "connection-opened"
// (Connection::open, the file opened and not yet read), "copy-step"
// (copyDatabaseFile, after each step of pages, on the copying thread),
// "add-set-reserved", "add-set-filled", "add-set-committed",
// "add-set-named", "delete-set-reserved", "delete-set-aside" and
// "delete-set-committed" (services/accountsets).
void setFileStepHook(std::function<void(const char *step)> hook);
void fileStep(const char *step);

} // namespace Db
