#include "backup.h"

#include "apppaths.h"
#include "clock.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/filecopy.h"
#include "db/sql.h"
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

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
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

    // The copy is checked before it takes a backup's name: every page read
    // back, and its size that of the pages its header counts.
    QString error = Db::copyDatabaseFile(sourceFile, temporary, [&](sqlite3 *copy) {
        const QString damage = Db::checkPages(copy, false);
        return damage.isEmpty()
            ? QString()
            : QStringLiteral("数据库文件已损坏：%1（%2）").arg(shown(sourceFile), damage);
    });
    if (error.isEmpty())
        error = Db::checkFileSize(temporary);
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
        Db::removeDatabaseFiles(temporary);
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
    // Name filters match without case, so a copy renamed "*.dat" by hand is
    // pruned too; every account set's copies in the folder are considered.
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

Outcome backupDatabase()
{
    const QString failed = QStringLiteral("备份失败：");
    Outcome outcome;
    try {
        const QString folder =
            Db::getSqlValue(QStringLiteral("SELECT back_path FROM jxc_backup ORDER BY id LIMIT 1"));
        if (folder.trimmed().isEmpty())
            return outcome;
        const Session::State &s = Session::state();
        const Copy copy =
            copyDatabase(AppPaths::dataFile(s.curDbFileName), folder, s.curAccountSetName);
        if (!copy.ok()) {
            outcome.failure = failed + copy.error;
            return outcome;
        }
        deleteBackupFiles(folder);
        outcome.made = true;
    } catch (const DbError &e) {
        outcome.failure = failed + e.text();
    } catch (const std::exception &e) {
        outcome.failure = failed + QString::fromLocal8Bit(e.what());
    }
    return outcome;
}

} // namespace Backup
