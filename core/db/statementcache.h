#pragma once

#include "rows.h"

#include <QHash>
#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace Db {

class Connection;

// Runs a statement without values and without rows (transaction control)
// through the connection's statements; throws DbError naming `routine`.
void runControl(Connection &connection, const QString &sql, const char *routine);

// The statements prepared on one open database file, kept by their SQL text
// so that a statement run again is bound and stepped, not prepared again.
// A run borrows a statement (Lease) and gives it back reset with its values
// unbound; a statement already lent out (a run inside a run) is prepared
// afresh for the inner run and finalized after it.
//
// The cache lives as long as the file is open: Connection empties it before
// the file closes (so SQLite can close it, and a statement of the old file
// is never run on the next one) and the SQL routines empty it before a
// statement that drops or alters the schema. A lease ends with its run, so
// nothing holds a statement across either.
class StatementCache
{
public:
    StatementCache() = default;
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The file the statements are prepared on; `path` names it in errors.
    void attach(sqlite3 *db, const QString &path);
    // Finalizes every statement; nothing is prepared until attach() again.
    void detach();
    // Finalizes every statement that is not lent out; the ones that are end
    // with their lease.
    void clear();
    sqlite3 *db() const { return m_db; }
    const QString &path() const { return m_path; }
    int size() const { return int(m_entries.size()); }

    struct Entry;

    // One run of a statement: reset, unbound and given back when it ends.
    class Lease
    {
    public:
        Lease(Lease &&other) noexcept;
        Lease &operator=(Lease &&) = delete;
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        ~Lease();

        sqlite3_stmt *statement() const { return m_stmt; }
        // The names of the result's columns, made once per prepared
        // statement (again when SQLite prepared it anew for a schema change).
        std::shared_ptr<const ColumnNames> columnNames();

    private:
        friend class StatementCache;
        Lease(StatementCache *cache, std::shared_ptr<Entry> entry, sqlite3_stmt *stmt);
        StatementCache *m_cache;
        std::shared_ptr<Entry> m_entry; // null for a statement of its own
        sqlite3_stmt *m_stmt;
    };

    // The statement of `sql`, prepared on first use. `cache` false prepares
    // one used once (statements that change the schema, pragmas). Throws
    // DbError naming `routine` when SQLite refuses the statement, or when
    // `sql` holds more than one statement.
    Lease lease(const QString &sql, const char *routine, bool cache = true);

private:
    void evictOne();
    void giveBack(const std::shared_ptr<Entry> &entry, sqlite3_stmt *stmt);

    sqlite3 *m_db = nullptr;
    QString m_path;
    QHash<QString, std::shared_ptr<Entry>> m_entries;
    quint64 m_clock = 0; // uses, for evicting the statement used longest ago
};

} // namespace Db
