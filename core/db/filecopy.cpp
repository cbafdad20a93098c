#include "filecopy.h"

#include "connection.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace Db {

QString SqliteHandle::message() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
}

int SqliteHandle::close()
{
    const int rc = m_db ? sqlite3_close(m_db) : SQLITE_OK;
    m_db = nullptr;
    return rc;
}

QString copyDatabaseFile(const QString &source, const QString &target,
                         const std::function<QString(sqlite3 *)> &check)
{
    const auto shown = [](const QString &path) { return QDir::toNativeSeparators(path); };
    SqliteHandle from;
    const QByteArray fromUri = Connection::uri(source, QStringLiteral("ro")).toUtf8();
    if (sqlite3_open_v2(fromUri.constData(), from.out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr)
        != SQLITE_OK)
        return QStringLiteral("无法读取文件 %1：%2").arg(shown(source), from.message());
    // A writer of another process holds the lock only for its commit.
    sqlite3_busy_timeout(from.get(), 5000);

    SqliteHandle to;
    const QByteArray toUri = Connection::uri(target, QStringLiteral("rw")).toUtf8();
    if (sqlite3_open_v2(toUri.constData(), to.out(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI,
                        nullptr)
        != SQLITE_OK)
        return QStringLiteral("无法写入文件 %1：%2").arg(shown(target), to.message());

    sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        return QStringLiteral("无法复制数据库：%1").arg(to.message());
    int rc = SQLITE_OK;
    // All pages in one step, so the copy is one consistent snapshot; a busy
    // source is waited for a little longer than the busy timeout alone.
    for (int attempt = 0; attempt < 20; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(250);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return QStringLiteral("无法复制数据库：%1").arg(QString::fromUtf8(sqlite3_errstr(rc)));
    from.close();

    char *error = nullptr;
    if (sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, &error)
        != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        return QStringLiteral("无法写入文件 %1：%2").arg(shown(target), text);
    }
    if (check) {
        const QString refusal = check(to.get());
        if (!refusal.isEmpty())
            return refusal;
    }
    if (to.close() != SQLITE_OK)
        return QStringLiteral("无法写入文件 %1").arg(shown(target));
    return {};
}

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace Db
