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

} // namespace Db
