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

// Copies the committed state of `source` into `target` (an empty file) with
// SQLite's backup API, from a separate read-only connection, as one
// snapshot; the copy is left in rollback-journal mode, one self-contained
// file. `check`, when given, looks at the copy before it is closed and
// returns a refusal. Returns "" on success, else the reason.
QString copyDatabaseFile(const QString &source, const QString &target,
                         const std::function<QString(sqlite3 *)> &check = {});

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
// "restore-locked", "restore-aside", "restore-swapped" (services/restore),
// "first-start-created", "first-start-filled" (schema/firststart, once for
// the catalogue, then for the built-in set) and "connection-opened"
// (Connection::open, the file opened and not yet read).
void setFileStepHook(std::function<void(const char *step)> hook);
void fileStep(const char *step);

} // namespace Db
