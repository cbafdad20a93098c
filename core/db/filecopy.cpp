/*
 * Copies, checks and removes SQLite database files outside the Qt driver, each routine on its own
 * raw SQLite handle held in a SqliteHandle, which closes it on every return path. copyDatabaseFile
 * runs SQLite's online backup from a read-only source connection into a target that reserveFile
 * has just created empty, then converts the copy to rollback-journal mode and lets the caller's
 * check look at it before it is closed. checkFileSize reads the 100-byte header to catch a file
 * whose length does not match its pages, and countTables runs that check before it opens a file at
 * all. fileStep calls a hook kept in one function-local static, so a test can stop the process at
 * a named point.
 */
#include "filecopy.h"

#include "connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Db {

namespace {

// The static is built on first use, so the hook exists before any caller can reach it; an empty
// function means no hook is set.
std::function<void(const char *)> &fileStepHook()
{
    static std::function<void(const char *)> hook;
    return hook;
}

// Reads `size` bytes at `at` as an unsigned big-endian number: the bytes 0x10 0x00 at offset 16
// give 4096.
quint32 bigEndian(const QByteArray &bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

} // namespace

QString SqliteHandle::message() const
{
    // A null handle means sqlite3_open_v2 could not even allocate a connection, so there is no
    // connection whose error text could be read.
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
}

int SqliteHandle::close()
{
    // The handle is cleared whatever the result, so the destructor's own close() finds nothing
    // left to close.
    const int rc = m_db ? sqlite3_close(m_db) : SQLITE_OK;
    m_db = nullptr;
    return rc;
}

QString copyDatabaseFile(const QString &source, const QString &target,
                         const std::function<QString(sqlite3 *)> &check, const Progress &progress)
{
    const auto shown = [](const QString &path) { return QDir::toNativeSeparators(path); };
    // A malformed page is the source's damage, whichever step meets it.
    const auto failure = [&](int code, const QString &text) {
        // Masking with 0xff turns an extended result code into its primary code, so every kind of
        // SQLITE_CORRUPT takes the corrupt-source message.
        return (code & 0xff) == SQLITE_CORRUPT
            ? QStringLiteral("数据库文件已损坏：%1（%2）").arg(shown(source), text)
            : QStringLiteral("无法复制数据库：%1").arg(text);
    };
    SqliteHandle from;
    const QByteArray fromUri = Connection::uri(source, QStringLiteral("ro")).toUtf8();
    if (sqlite3_open_v2(fromUri.constData(), from.out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr)
        != SQLITE_OK)
        return QStringLiteral("无法读取文件 %1：%2").arg(shown(source), from.message());
    // A writer of another process holds the lock only for its commit.
    sqlite3_busy_timeout(from.get(), 5000);

    // The read transaction that makes every step read the same snapshot: it
    // begins with the first read and lasts until the source is closed.
    int rc = sqlite3_exec(from.get(), "BEGIN", nullptr, nullptr, nullptr);
    // A plain BEGIN is deferred and takes no lock; the SELECT that follows is what starts the read
    // and fixes the snapshot.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(from.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                          nullptr);
    if (rc != SQLITE_OK)
        return failure(sqlite3_extended_errcode(from.get()), from.message());

    SqliteHandle to;
    const QByteArray toUri = Connection::uri(target, QStringLiteral("rw")).toUtf8();
    if (sqlite3_open_v2(toUri.constData(), to.out(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI,
                        nullptr)
        != SQLITE_OK)
        return QStringLiteral("无法写入文件 %1：%2").arg(shown(target), to.message());

    // The backup copies the whole main database, page size included, over whatever the target
    // holds.
    sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        return QStringLiteral("无法复制数据库：%1").arg(to.message());
    // A step of no pages learns the page count. About a hundred steps then
    // give the progress its grain without making the copy slower.
    const auto step = [backup](int pages) {
        int code = SQLITE_OK;
        for (int attempt = 0; attempt < 20; ++attempt) { // defensive: the snapshot is held
            code = sqlite3_backup_step(backup, pages);
            if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
                break;
            sqlite3_sleep(250);
        }
        return code;
    };
    rc = step(0);
    // The page count is only known after the first step, so it is read here and not before.
    const qint64 total = sqlite3_backup_pagecount(backup);
    // At least 16 pages per step: 50,000 pages give 500 per step, about a hundred steps, while 800
    // pages give 16 per step, so 50 steps.
    const int pagesPerStep = int(qMax<qint64>(16, total / 100));
    if (progress)
        progress(0, total);
    // The loop ends on SQLITE_DONE or on any error; the last code stays in rc for the check below.
    while (rc == SQLITE_OK) {
        rc = step(pagesPerStep);
        if (rc == SQLITE_OK || rc == SQLITE_DONE) {
            if (progress)
                progress(total - sqlite3_backup_remaining(backup), total);
            fileStep("copy-step");
        }
    }
    // The backup is finished before rc is judged, so its resources are released on the error path
    // too.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return failure(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    // Closing the source ends its read transaction, so a writer in rollback mode is no longer held
    // back while the copy is converted and checked.
    from.close();

    char *error = nullptr;
    // The backup carries over the source's journal mode, so a copy of a WAL database would
    // otherwise leave -wal and -shm files next to it.
    rc = sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The error text may be null even on failure, hence the empty-string fallback.
        const QString text = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        return (rc & 0xff) == SQLITE_CORRUPT
            ? failure(rc, text)
            : QStringLiteral("无法写入文件 %1：%2").arg(shown(target), text);
    }
    // The check runs while the target is still open, and its refusal text is returned unchanged.
    if (check) {
        const QString refusal = check(to.get());
        if (!refusal.isEmpty())
            return refusal;
    }
    if (to.close() != SQLITE_OK)
        return QStringLiteral("无法写入文件 %1").arg(shown(target));
    return {};
}

QString reserveFile(const QString &folder, const QString &prefix, const QString &suffix)
{
    // There are 62 characters; sizeof less one leaves out the terminating NUL, so bounded() never
    // picks it.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QDir dir(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString tag;
        for (int i = 0; i < 6; ++i)
            tag += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        const QString path = dir.filePath(prefix + tag + suffix);
        // O_EXCL: never someone else's file. The descriptor is closed at
        // once, since closing any descriptor of a file drops the process's
        // SQLite locks on it.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a name that is already taken is worth another random try; any other failure, such
        // as a missing or unwritable folder, ends at once.
        if (errno != EEXIST)
            return {};
    }
    // After 100 names that were all taken, no file is made.
    return {};
}

bool copyPermissions(const QString &model, const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(model).constData(), &info) != 0)
        return false;
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits that st_mode also carries.
    return ::chmod(QFile::encodeName(path).constData(), info.st_mode & 07777) == 0;
}

QString checkFileSize(const QString &path, bool *notADatabase)
{
    const auto shown = [](const QString &p) { return QDir::toNativeSeparators(p); };
    if (notADatabase)
        *notADatabase = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件 %1：%2").arg(shown(path), file.errorString());
    const qint64 size = file.size();
    if (size == 0)
        return {};
    // The header is the first 100 bytes; a shorter file cannot hold one.
    const QByteArray header = file.read(100);
    file.close();
    // The literal is the 16-byte magic string, its zero byte included, so a longer text that only
    // begins the same way does not pass.
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0"))) {
        if (notADatabase)
            *notADatabase = true;
        return QStringLiteral("不是有效的数据库文件：%1").arg(shown(path));
    }
    // Bytes 16-17: the page size (1 stands for 65536); 28-31: the page
    // count, valid when the change counter (24-27) equals the number at
    // 92-95, which every writer since 2010 keeps so.
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    // A valid page size is a power of two from 512 to 65536.
    const bool sizeValid = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    const quint32 pages = bigEndian(header, 28, 4);
    const bool countValid = pages > 0 && bigEndian(header, 24, 4) == bigEndian(header, 92, 4);
    // With a valid count, a page size of 4096 and 10 pages, the file must be exactly 40960 bytes;
    // without one it need only be a whole multiple of 4096.
    const bool whole = sizeValid
        && (countValid ? size == qint64(pageSize) * pages : size % pageSize == 0);
    if (!whole)
        return QStringLiteral("数据库文件已损坏：%1（文件大小与页数不符）").arg(shown(path));
    return {};
}

int countTables(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return -1;
    // An empty file is an empty database and is never opened, so no header is written into it.
    if (info.size() == 0)
        return 0;
    // A file cut short is refused before SQLite opens it and reads the missing bytes as zeros.
    if (!checkFileSize(path).isEmpty())
        return -1;
    SqliteHandle db;
    const QByteArray uri = Connection::uri(path, QStringLiteral("rw")).toUtf8();
    if (sqlite3_open_v2(uri.constData(), db.out(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK)
        return -1;
    sqlite3_busy_timeout(db.get(), 5000);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(),
                           "SELECT count(*) FROM sqlite_master WHERE type='table'"
                           " AND name NOT LIKE 'sqlite%'",
                           -1,
                           &stmt, nullptr)
        != SQLITE_OK)
        return -1;
    // A failed step, for instance on a corrupt page, gives -1 just as a file that cannot be opened
    // does.
    const int count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return count;
}

QString checkPages(sqlite3 *db, bool full)
{
    sqlite3_stmt *stmt = nullptr;
    // The argument 1 stops the check after its first complaint, which is all that is returned.
    int rc = sqlite3_prepare_v2(db, full ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)",
                                -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    rc = sqlite3_step(stmt);
    QString text;
    if (rc == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    else
        text = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    // One row reading "ok" means no problem was found; any other text is the complaint.
    return text == QStringLiteral("ok") ? QString() : text;
}

void setFileStepHook(std::function<void(const char *step)> hook)
{
    fileStepHook() = std::move(hook);
}

void fileStep(const char *step)
{
    // Checked first, because calling an empty std::function throws.
    if (fileStepHook())
        fileStepHook()(step);
}

void removeDatabaseFiles(const QString &path)
{
    // QFile::remove just returns false for a file that does not exist, so a database without side
    // files is no error.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace Db
