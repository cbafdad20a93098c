#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace Db {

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
    // is then closed.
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

    // Transaction nesting depth, kept by Db::Tx.
    int txDepth() const { return m_txDepth; }
    void setTxDepth(int depth) { m_txDepth = depth; }

    // file:<percent-encoded path>?mode=<mode>, so blanks, '#', '?', '%' and
    // Chinese in the program folder reach SQLite unchanged.
    static QString uri(const QString &path, const QString &mode);

signals:
    void aboutToClose();

private:
    QString m_name;
    QString m_path;
    int m_txDepth = 0;
};

} // namespace Db
