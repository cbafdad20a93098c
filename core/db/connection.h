#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <memory>

struct sqlite3;

namespace Db {

class StatementCache;

// Which file a name leads to (device and inode).
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

// One SQLite database file. A missing file is an error (the file is opened
// with mode=rw); only create() makes a new file. Every open connection runs
// in WAL mode with a busy timeout, no foreign keys, and the program's own
// SQL functions (round, isnumeric) registered.
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(const QString &role, QObject *parent = nullptr);
    ~Connection() override;

    // Opens `path`, closing the current file first. Throws DbError (kind Open)
    // when the file is missing, unreadable or not a database; the connection
    // is then closed. A file renamed over the name while it is being opened
    // (another process's restore) is the one opened.
    void open(const QString &path);
    // Closes the file. Everything that reads through this connection is told
    // first (aboutToClose), so no query or model keeps rows of the old file.
    void close();
    bool isOpen() const;

    // Creates a new, empty database file at `path`; fails when it exists.
    static void create(const QString &path);

    const QString &path() const { return m_path; }
    // The QSqlDatabase of this connection; throws DbError when closed.
    QSqlDatabase database() const;
    // The SQLite handle under it, for the SQL routines of core/db; throws
    // DbError when closed.
    sqlite3 *handle() const;
    // The statements prepared on the open file (see statementcache.h):
    // emptied before the file closes, so a statement of one account set is
    // never run on the next.
    StatementCache &statements() { return *m_statements; }

    // Transaction nesting depth, kept by Db::Tx.
    int txDepth() const { return m_txDepth; }
    void setTxDepth(int depth) { m_txDepth = depth; }

    // file:<percent-encoded path>?mode=<mode>, so blanks, '#', '?', '%' and
    // Chinese in the program folder reach SQLite unchanged.
    static QString uri(const QString &path, const QString &mode);

signals:
    void aboutToClose();

private:
    // How often an opening starts again when the file under the name was
    // replaced while it was opened; the last attempt keeps what it opened.
    static constexpr int maxOpenAttempts = 5;
    // One attempt: false (and nothing open) when the file was replaced.
    bool openOnce(const QString &absolute, bool lastAttempt);

    QString m_name;
    QString m_path;
    sqlite3 *m_handle = nullptr;
    std::unique_ptr<StatementCache> m_statements;
    int m_txDepth = 0;
};

} // namespace Db
