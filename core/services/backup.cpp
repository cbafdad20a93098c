#include "backup.h"

#include "apppaths.h"
#include "clock.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "dialogs.h"
#include "services/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <exception>
#include <sqlite3.h>

namespace Backup {

namespace {

// Closes an SQLite handle however the copy ends.
class Handle
{
public:
    ~Handle()
    {
        if (m_db)
            sqlite3_close(m_db);
    }
    sqlite3 **out() { return &m_db; }
    sqlite3 *get() const { return m_db; }
    QString message() const
    {
        return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
    }
    int close()
    {
        const int rc = m_db ? sqlite3_close(m_db) : SQLITE_OK;
        m_db = nullptr;
        return rc;
    }

private:
    sqlite3 *m_db = nullptr;
};

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The database file's side files, which a failed copy may leave behind.
void removeWithSideFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Reads the committed state of `source` into `target` (an empty file).
// Returns the reason of a failure, "" on success.
QString copyCommitted(const QString &source, const QString &target)
{
    Handle from;
    const QByteArray fromUri = Db::Connection::uri(source, QStringLiteral("ro")).toUtf8();
    if (sqlite3_open_v2(fromUri.constData(), from.out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr)
        != SQLITE_OK)
        return QStringLiteral("无法读取数据库 %1：%2").arg(shown(source), from.message());
    // A writer of another process holds the lock only for its commit.
    sqlite3_busy_timeout(from.get(), 5000);

    Handle to;
    const QByteArray toUri = Db::Connection::uri(target, QStringLiteral("rw")).toUtf8();
    if (sqlite3_open_v2(toUri.constData(), to.out(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI,
                        nullptr)
        != SQLITE_OK)
        return QStringLiteral("无法写入备份文件 %1：%2").arg(shown(target), to.message());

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

    // The copy carries the source's WAL flag; a backup is one self-contained
    // file, so it is switched back to a rollback journal before it closes.
    char *error = nullptr;
    if (sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, &error)
        != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        return QStringLiteral("无法写入备份文件 %1：%2").arg(shown(target), text);
    }
    if (to.close() != SQLITE_OK)
        return QStringLiteral("无法写入备份文件 %1").arg(shown(target));
    return {};
}

// Path separators in an account-set name would put the copy outside the
// backup folder.
QString plainName(QString name)
{
    name.replace(u'/', u'_');
    name.replace(u'\\', u'_');
    return name;
}

} // namespace

QString fileName(const QString &name, const QString &infix, const QDateTime &at)
{
    return plainName(name) + plainName(infix) + at.toString(QStringLiteral("yy_MM_dd_HH_mm_ss"))
        + QStringLiteral(".DAT");
}

Copy copyDatabase(const QString &sourceFile, const QString &folder, const QString &name,
                  const QString &infix)
{
    Copy result;
    const QFileInfo folderInfo(folder);
    if (folder.trimmed().isEmpty() || !folderInfo.isDir()) {
        result.error = QStringLiteral("文件夹不存在：%1").arg(shown(folder));
        return result;
    }
    if (!QFileInfo(sourceFile).isFile()) {
        result.error = QStringLiteral("数据库文件不存在：%1").arg(shown(sourceFile));
        return result;
    }
    const QDateTime at = Clock::now();
    const QDir dir(folderInfo.absoluteFilePath());
    const QString target = dir.filePath(fileName(name, infix, at));

    // An empty file reserved under a name no backup has; SQLite takes an
    // empty file as an empty database. Its descriptor is closed before
    // SQLite opens the file, since closing any descriptor of a file drops
    // the process's locks on it.
    QString temporary;
    {
        QTemporaryFile reserve(dir.filePath(QStringLiteral(".palvex-backup-XXXXXX.tmp")));
        reserve.setAutoRemove(false);
        if (!reserve.open()) {
            result.error = QStringLiteral("无法在文件夹 %1 中写入文件：%2")
                               .arg(shown(folder), reserve.errorString());
            return result;
        }
        temporary = reserve.fileName();
    }

    QString error = copyCommitted(sourceFile, temporary);
    if (error.isEmpty()) {
        QFile copy(temporary);
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(at, QFileDevice::FileModificationTime);
        copy.close();
        // rename() replaces a file of the target's name in one step.
        if (std::rename(QFile::encodeName(temporary).constData(),
                        QFile::encodeName(target).constData())
            != 0)
            error = QStringLiteral("无法替换文件 %1").arg(shown(target));
    }
    if (!error.isEmpty()) {
        removeWithSideFiles(temporary);
        result.error = error;
        return result;
    }
    result.file = target;
    return result;
}

int prune(const QString &folder, int days)
{
    if (days <= 0)
        return 0;
    const QDir dir(folder);
    if (folder.trimmed().isEmpty() || !dir.exists())
        return 0;
    const QDateTime midnight(Clock::today(), QTime(0, 0));
    const qint64 keptMs = qint64(days) * 24 * 60 * 60 * 1000;
    int deleted = 0;
    // Name filters match without case, as "*.DAT" did on the original
    // file systems; every account set's copies are considered.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.DAT")},
                                                  QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : files) {
        const qint64 ageMs = file.lastModified().msecsTo(midnight);
        if (ageMs > keptMs && QFile::remove(file.absoluteFilePath()))
            ++deleted;
    }
    return deleted;
}

int deleteBackupFiles(const QString &folder)
{
    const QString days =
        Db::getSqlValue(QStringLiteral("SELECT back_days FROM jxc_backup ORDER BY id LIMIT 1"));
    return prune(folder, days.isEmpty() ? 0 : days.toInt());
}

bool backupDatabase()
{
    const QString failed = QStringLiteral("备份失败：");
    try {
        const QString folder =
            Db::getSqlValue(QStringLiteral("SELECT back_path FROM jxc_backup ORDER BY id LIMIT 1"));
        if (folder.trimmed().isEmpty())
            return false;
        const Session::State &s = Session::state();
        const Copy copy =
            copyDatabase(AppPaths::dataFile(s.curDbFileName), folder, s.curAccountSetName);
        if (!copy.ok()) {
            // The old copies are all there is while a new one fails.
            Dialogs::messages().information(failed + copy.error);
            return false;
        }
        deleteBackupFiles(folder);
        return true;
    } catch (const DbError &e) {
        Dialogs::messages().information(failed + e.text());
    } catch (const std::exception &e) {
        Dialogs::messages().information(failed + QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace Backup
