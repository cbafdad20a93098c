#include "restore.h"

#include "apppaths.h"
#include "db/connection.h"
#include "db/filecopy.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/tx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <cstdio>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace Restore {

namespace {


QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool sameFile(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

bool renameFile(const QString &from, const QString &to)
{
    // rename() replaces a file of the target's name in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData())
        == 0;
}

QStringList sideFiles(const QString &path)
{
    return {path + u"-wal"_s, path + u"-shm"_s, path + u"-journal"_s};
}


// Runs a statement whose answer is one text per row: the first row's text,
// or SQLite's message with `code` set to its result code (SQLITE_OK when
// the statement ran).
QString firstText(sqlite3 *db, const char *sql, int &code)
{
    sqlite3_stmt *stmt = nullptr;
    code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (code != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    const int rc = sqlite3_step(stmt);
    QString text;
    if (rc == SQLITE_ROW) {
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    } else if (rc != SQLITE_DONE) {
        code = rc;
        text = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    return text;
}

bool hasTable(sqlite3 *db, const char *table)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?",
                           -1, &stmt, nullptr)
        != SQLITE_OK)
        return false;
    sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

// Opening a WAL database read-only makes SQLite create its -wal and -shm
// beside it; the ones the check made are removed again, so the chosen file
// is left as the user had it.
class SideFileGuard
{
public:
    explicit SideFileGuard(const QString &path)
    {
        for (const QString &side : sideFiles(path))
            if (!QFileInfo::exists(side))
                m_absent << side;
    }
    ~SideFileGuard()
    {
        for (const QString &side : m_absent) {
            const QFileInfo info(side);
            // A -wal that holds pages is someone's data, never ours.
            if (info.exists() && !(side.endsWith(u"-wal"_s) && info.size() > 0))
                QFile::remove(side);
        }
    }

private:
    QStringList m_absent;
};

QString checkOpened(sqlite3 *db, const QString &file)
{
    int code = SQLITE_OK;
    const QString check = firstText(db, "PRAGMA quick_check", code);
    if ((code & 0xff) == SQLITE_CORRUPT || (code == SQLITE_OK && check != u"ok"_s))
        return u"数据库文件已损坏：%1（%2）"_s.arg(shown(file), check);
    if (code != SQLITE_OK)
        return u"不是有效的数据库文件：%1（%2）"_s.arg(shown(file), check);
    if (!hasTable(db, "jxc_xtcs") || !hasTable(db, "jxc_admin"))
        return u"不是帐套数据库的备份文件：%1"_s.arg(shown(file));
    return {};
}

// Reads `source` (checked before) into the empty file `target` as one
// snapshot, and leaves the target a self-contained file in rollback-journal
// mode that passes the same check. "" on success, else the reason.
QString copyInto(const QString &source, const QString &target)
{
    const SideFileGuard sides(source);
    return Db::copyDatabaseFile(source, target,
                                [&](sqlite3 *copy) { return checkOpened(copy, target); });
}

// An empty file in data/ under a name no database has, reserved for the
// caller; "" when none can be made. Its descriptor is closed at once, since
// closing any descriptor of a file drops the process's SQLite locks on it.
QString reserve(const QString &pattern)
{
    QTemporaryFile file(QDir(AppPaths::dataDir()).filePath(pattern));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

// Opens the file once on a connection of its own, as the program will.
QString proveOpens(const QString &path)
{
    try {
        Db::Connection probe(u"restore-check"_s);
        probe.open(path);
        probe.close();
    } catch (const DbError &e) {
        return e.text();
    }
    return {};
}

} // namespace

QString checkBackupFile(const QString &file)
{
    if (file.trimmed().isEmpty() || !QFileInfo(file).isFile())
        return u"文件不存在：%1"_s.arg(shown(file));
    const SideFileGuard sides(file);
    Db::SqliteHandle db;
    const QByteArray uri = Db::Connection::uri(file, u"ro"_s).toUtf8();
    if (sqlite3_open_v2(uri.constData(), db.out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK)
        return u"不是有效的数据库文件：%1（%2）"_s.arg(shown(file), db.message());
    sqlite3_busy_timeout(db.get(), 5000);
    return checkOpened(db.get(), file);
}

QString restoreDatabase(const QString &backupFile, const QString &targetFileName)
{
    const QString target = AppPaths::dataFile(targetFileName);
    if (targetFileName.isEmpty() || targetFileName.contains(u'/') || targetFileName.contains(u'\\'))
        return u"帐套数据库文件名无效：%1"_s.arg(targetFileName);
    if (const QString refused = checkBackupFile(backupFile); !refused.isEmpty())
        return refused;

    const QString copy = reserve(u".palvex-restore-XXXXXX.tmp"_s);
    if (copy.isEmpty())
        return u"无法在文件夹 %1 中写入文件"_s.arg(shown(AppPaths::dataDir()));
    if (const QString failed = copyInto(backupFile, copy); !failed.isEmpty()) {
        Db::removeDatabaseFiles(copy);
        return failed;
    }

    Db::Connection &live = Db::accountSet();
    const bool wasOpen = live.isOpen() && sameFile(live.path(), target);
    if (wasOpen) {
        if (Db::Tx::isOpen(live)) { // defensive: a restore is never run inside a command
            Db::removeDatabaseFiles(copy);
            return u"数据库正在写入，请稍后再试"_s;
        }
        // Everything committed moves from the WAL into the file, so that the
        // old file put back after a failure is complete without its -wal.
        {
            QSqlQuery checkpoint(live.database());
            checkpoint.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        }
        live.close();
    }

    // The old file goes aside under a reserved name until the new one is
    // proven; putBack() undoes whatever was done and reconnects the session,
    // returning the reason with anything it could not undo.
    const bool hadTarget = QFileInfo::exists(target);
    const QString aside = hadTarget ? reserve(u".palvex-old-XXXXXX.tmp"_s) : QString();
    bool movedAside = false;
    auto putBack = [&](const QString &reason, bool replaced) {
        QString text = reason;
        if (replaced)
            Db::removeDatabaseFiles(target);
        if (movedAside) {
            if (!renameFile(aside, target))
                text += u"；原数据库文件保存在 %1"_s.arg(shown(aside));
        } else if (!aside.isEmpty()) {
            QFile::remove(aside);
        }
        Db::removeDatabaseFiles(copy);
        if (wasOpen) {
            try {
                live.open(target);
            } catch (const DbError &e) {
                text += u"；"_s + e.text();
            }
        }
        return text;
    };

    if (hadTarget && aside.isEmpty())
        return putBack(u"无法在文件夹 %1 中写入文件"_s.arg(shown(AppPaths::dataDir())), false);
    for (const QString &side : {target + u"-wal"_s, target + u"-shm"_s})
        if (QFileInfo::exists(side) && !QFile::remove(side))
            return putBack(u"无法删除文件 %1"_s.arg(shown(side)), false);
    if (hadTarget) {
        if (!renameFile(target, aside))
            return putBack(u"无法替换文件 %1"_s.arg(shown(target)), false);
        movedAside = true;
    }
    if (!renameFile(copy, target))
        return putBack(u"无法替换文件 %1"_s.arg(shown(target)), false);

    if (wasOpen) {
        try {
            live.open(target);
        } catch (const DbError &e) {
            live.close();
            return putBack(e.text(), true);
        }
    } else if (const QString failed = proveOpens(target); !failed.isEmpty()) {
        return putBack(failed, true);
    }
    if (movedAside)
        QFile::remove(aside);
    return {};
}

} // namespace Restore
