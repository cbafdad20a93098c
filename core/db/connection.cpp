#include "connection.h"

#include "dberror.h"
#include "filecopy.h"
#include "sqlfunctions.h"
#include "statementcache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>
#include <sys/stat.h>

namespace Db {

namespace {

std::atomic<int> connectionCounter{0};

int errorCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : -1;
}

QString errorMessage(const QSqlError &error)
{
    const QString driver = error.driverText().trimmed();
    const QString database = error.databaseText().trimmed();
    if (database.isEmpty())
        return driver;
    if (driver.isEmpty())
        return database;
    return database + QStringLiteral(" - ") + driver;
}

void runPragma(QSqlDatabase &db, const QString &sql, const QString &path)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        const QSqlError e = q.lastError();
        throw DbError(DbError::Kind::Open, QStringLiteral("open"), errorMessage(e), sql,
                      errorCode(e), path, DbError::Source::Driver);
    }
}

// The device and inode of a file; both 0 when it cannot be read.
FileIdentity fileIdentity(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace

Connection::Connection(const QString &role, QObject *parent)
    : QObject(parent)
    , m_name(QStringLiteral("palvex-%1-%2").arg(role).arg(++connectionCounter))
    , m_statements(std::make_unique<StatementCache>())
{
}

Connection::~Connection()
{
    m_txDepth = 0; // a Tx cannot outlive its connection; its rollback is moot
    try {
        close();
    } catch (...) {
    }
}

QString Connection::uri(const QString &path, const QString &mode)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(absolute, "/"))
        + QStringLiteral("?mode=") + mode;
}

void Connection::open(const QString &path)
{
    close();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Another process's restore renames a new file over this name while it
    // holds the old file locked: an opening that waited for that lock then
    // holds the file that was replaced, and any write on it would be lost.
    // The file read first is compared with the one under the name before
    // anything is written (WAL mode writes the header and makes the -wal of
    // the name), and opened again when they differ.
    for (int attempt = 1;; ++attempt) {
        if (openOnce(absolute, attempt == maxOpenAttempts))
            break;
    }
    m_path = absolute;
}

bool Connection::openOnce(const QString &absolute, bool lastAttempt)
{
    const FileIdentity before = fileIdentity(absolute);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(uri(absolute, QStringLiteral("rw")));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    try {
        if (!db.open()) {
            const QSqlError e = db.lastError();
            throw DbError(DbError::Kind::Open, QStringLiteral("open"), errorMessage(e), {},
                          errorCode(e), absolute, DbError::Source::Driver);
        }
        fileStep("connection-opened");
        // SQLite reads the header lazily: these statements are where a
        // file that is not a database fails.
        runPragma(db, QStringLiteral("PRAGMA foreign_keys=OFF"), absolute);
        runPragma(db, QStringLiteral("SELECT count(*) FROM sqlite_master"), absolute);
        if (!lastAttempt && fileIdentity(absolute) != before) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            return false;
        }
        runPragma(db, QStringLiteral("PRAGMA journal_mode=WAL"), absolute);
        runPragma(db, QStringLiteral("PRAGMA synchronous=NORMAL"), absolute);
        // Savepoints of nested transactions keep their undo in memory.
        runPragma(db, QStringLiteral("PRAGMA temp_store=MEMORY"), absolute);
        registerFunctions(db);
        m_handle = sqliteHandle(db);
        m_statements->attach(m_handle, absolute);
    } catch (...) {
        m_statements->detach();
        m_handle = nullptr;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
    return true;
}

void Connection::close()
{
    if (m_path.isEmpty() && !QSqlDatabase::contains(m_name))
        return;
    if (m_txDepth > 0)
        throw DbError(DbError::Kind::Usage, QStringLiteral("close"),
                      QStringLiteral("a transaction is still open"), {}, -1, m_path);
    emit aboutToClose();
    // SQLite closes a file only when no statement prepared on it is left.
    m_statements->detach();
    m_handle = nullptr;
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_path.clear();
}

bool Connection::isOpen() const
{
    return !m_path.isEmpty();
}

QSqlDatabase Connection::database() const
{
    if (m_path.isEmpty())
        throw DbError(DbError::Kind::Usage, QStringLiteral("database"),
                      QStringLiteral("no database is open"));
    return QSqlDatabase::database(m_name, false);
}

sqlite3 *Connection::handle() const
{
    if (!m_handle)
        throw DbError(DbError::Kind::Usage, QStringLiteral("handle"),
                      QStringLiteral("no database is open"));
    return m_handle;
}

void Connection::create(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(absolute))
        throw DbError(DbError::Kind::Open, QStringLiteral("create"),
                      QStringLiteral("the file exists already"), {}, DbError::CantOpen, absolute);
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    const QString name = QStringLiteral("palvex-create-%1").arg(++connectionCounter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(uri(absolute, QStringLiteral("rwc")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        bool ok = db.open();
        QSqlError error = db.lastError();
        if (ok) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            if (!ok)
                error = q.lastError();
        }
        db.close();
        if (!ok) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(absolute);
            throw DbError(DbError::Kind::Open, QStringLiteral("create"), errorMessage(error), {},
                          errorCode(error), absolute, DbError::Source::Driver);
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace Db
