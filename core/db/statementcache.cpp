/*
 * Keeps prepared SQLite statements for one open file in a hash keyed by SQL text, and lends them
 * through Lease objects whose destructor resets, unbinds and gives the statement back. lease()
 * reuses an idle entry, prepares a private statement when the entry is already lent, and otherwise
 * prepares and stores a new one, evicting the idle entry used longest ago once 256 are kept.
 * Entries are shared between the hash and their leases, so clear() can drop a lent entry and leave
 * its finalization to giveBack(). attach() must come before any lease; detach() and the destructor
 * clear the cache and forget the handle.
 */
#include "statementcache.h"

#include "dberror.h"

#include <sqlite3.h>

namespace Db {

namespace {

// Enough for every statement the program runs in one command many times
// over; statements built with names in them come and go.
constexpr int capacity = 256;

} // namespace

struct StatementCache::Entry
{
    sqlite3_stmt *stmt = nullptr;
    bool lent = false;
    bool retired = false; // taken out of the cache while lent: finalized at its return
    // evictOne removes the idle entry with the smallest value.
    quint64 lastUse = 0;
    std::shared_ptr<const ColumnNames> names;
    int namesPrepare = -1; // SQLite's re-prepare count when the names were read
};

StatementCache::~StatementCache()
{
    detach();
}

// Detaches first, so statements prepared on a previous file are finalized before the new handle is
// kept.
void StatementCache::attach(sqlite3 *db, const QString &path)
{
    detach();
    m_db = db;
    m_path = path;
}

void StatementCache::detach()
{
    clear();
    m_db = nullptr;
    m_path.clear();
}

void StatementCache::clear()
{
    // A lent entry stays alive through its lease's shared_ptr after the hash lets it go.
    for (const std::shared_ptr<Entry> &entry : std::as_const(m_entries)) {
        if (entry->lent) {
            entry->retired = true; // defensive: every run gives its statement back
        } else {
            sqlite3_finalize(entry->stmt);
            entry->stmt = nullptr;
        }
    }
    m_entries.clear();
}

void StatementCache::evictOne()
{
    auto oldest = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // Only idle entries are candidates; when every entry is lent, nothing is evicted and the
        // insert in lease() goes past capacity.
        if (!(*it)->lent && (oldest == m_entries.end() || (*it)->lastUse < (*oldest)->lastUse))
            oldest = it;
    }
    if (oldest == m_entries.end())
        return;
    sqlite3_finalize((*oldest)->stmt);
    (*oldest)->stmt = nullptr;
    m_entries.erase(oldest);
}

StatementCache::Lease StatementCache::lease(const QString &sql, const char *routine, bool cache)
{
    if (!m_db)
        throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine),
                      QStringLiteral("no database is open"), sql);
    if (cache) {
        const auto found = m_entries.constFind(sql);
        // A hit counts only when the entry is idle; it is marked lent and stamped with the next
        // clock value.
        if (found != m_entries.cend() && !(*found)->lent) {
            const std::shared_ptr<Entry> &entry = *found;
            entry->lent = true;
            entry->lastUse = ++m_clock;
            return Lease(this, entry, entry->stmt);
        }
        // A statement lent out already is run by a run inside its run: the
        // inner run gets one of its own.
        if (found != m_entries.cend())
            cache = false;
    }

    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept for long; a private one is
    // prepared without it.
    const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()),
                                      cache ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &tail);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db)).trimmed();
        sqlite3_finalize(stmt);
        throw DbError(DbError::Kind::Statement, QString::fromLatin1(routine), message, sql, rc,
                      m_path, DbError::Source::Driver);
    }
    // A text holding only blanks or comments prepares to no statement with SQLITE_OK.
    if (!stmt) {
        throw DbError(DbError::Kind::Statement, QString::fromLatin1(routine),
                      QStringLiteral("the statement is empty"), sql, SQLITE_MISUSE, m_path);
    }
    // Only blanks may follow the first statement: "SELECT 1;  " passes, but "SELECT 1; SELECT 2"
    // is refused.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(stmt);
        throw DbError(DbError::Kind::Statement, QString::fromLatin1(routine),
                      QStringLiteral("Unable to execute multiple statements at a time"), sql,
                      SQLITE_MISUSE, m_path);
    }
    if (!cache)
        return Lease(this, nullptr, stmt);

    // Eviction comes before the insert, so while idle entries exist the hash holds at most 256.
    if (m_entries.size() >= capacity)
        evictOne();
    auto entry = std::make_shared<Entry>();
    entry->stmt = stmt;
    entry->lent = true;
    entry->lastUse = ++m_clock;
    m_entries.insert(sql, entry);
    return Lease(this, std::move(entry), stmt);
}

void StatementCache::giveBack(const std::shared_ptr<Entry> &entry, sqlite3_stmt *stmt)
{
    // A private statement is reset and unbound before it is finalized too. Reset ends the run, and
    // clear_bindings sets every parameter back to NULL for the next lease.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!entry) {
        sqlite3_finalize(stmt);
        return;
    }
    entry->lent = false;
    // A retired entry is no longer in the hash, so this return is its last use.
    if (entry->retired) {
        sqlite3_finalize(stmt);
        entry->stmt = nullptr;
    }
}

StatementCache::Lease::Lease(StatementCache *cache, std::shared_ptr<Entry> entry,
                             sqlite3_stmt *stmt)
    : m_cache(cache)
    , m_entry(std::move(entry))
    , m_stmt(stmt)
{
}

StatementCache::Lease::Lease(Lease &&other) noexcept
    : m_cache(other.m_cache)
    , m_entry(std::move(other.m_entry))
    , m_stmt(other.m_stmt)
{
    // The moved-from lease then ends without giving anything back.
    other.m_stmt = nullptr;
}

StatementCache::Lease::~Lease()
{
    if (m_stmt)
        m_cache->giveBack(m_entry, m_stmt);
}

std::shared_ptr<const ColumnNames> StatementCache::Lease::columnNames()
{
    // SQLite prepares a statement anew when the schema changed under it
    // (another process altered a table): its columns may have changed too.
    const int prepared = sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    // The names are reused only while SQLite's re-prepare count equals the one they were read at;
    // a private statement, having no entry, reads them each time.
    if (m_entry && m_entry->names && m_entry->namesPrepare == prepared)
        return m_entry->names;
    const int count = sqlite3_column_count(m_stmt);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(sqlite3_column_name(m_stmt, i)).remove(u'"');
    auto made = std::make_shared<const ColumnNames>(std::move(names));
    if (m_entry) {
        m_entry->names = made;
        m_entry->namesPrepare = prepared;
    }
    return made;
}

} // namespace Db
