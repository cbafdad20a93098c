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
#include <QRegularExpression>
#include <cstdio>
#include <exception>
#include <sqlite3.h>

namespace Backup {

namespace {

const QString failedText = QStringLiteral("备份失败：");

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

const QString stampFormat = QStringLiteral("yy_MM_dd_HH_mm_ss");

// The name of a copy of any account set: a set name (and infix), then the
// time as fileName() writes it, then ".DAT" in any letter case. Files of
// other programs in the backup folder never have this shape.
bool isBackupName(const QString &name)
{
    static const QRegularExpression shape(
        QStringLiteral("^.+([0-9]{2})_([0-9]{2})_([0-9]{2})_([0-9]{2})_([0-9]{2})_([0-9]{2})\\.dat$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = shape.match(name);
    if (!match.hasMatch())
        return false;
    const auto part = [&match](int n) { return match.captured(n).toInt(); };
    // The stamp's two-digit year is of this century (29 February of "00").
    return QDate(2000 + part(1), part(2), part(3)).isValid() && QTime(part(4), part(5), part(6)).isValid();
}

} // namespace

QString fileName(const QString &name, const QString &infix, const QDateTime &at)
{
    return plainName(name) + plainName(infix) + at.toString(stampFormat) + QStringLiteral(".DAT");
}

Copy copyDatabase(const QString &sourceFile, const QString &folder, const QString &name,
                  const QString &infix, const Db::Progress &progress)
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
    // empty file as an empty database.
    const QString temporary =
        Db::reserveFile(dir.path(), QStringLiteral(".palvex-backup-"), QStringLiteral(".tmp"));
    if (temporary.isEmpty()) {
        result.error = QStringLiteral("无法在文件夹 %1 中写入文件").arg(shown(folder));
        return result;
    }

    // The copy is checked before it takes a backup's name: every page read
    // back, and its size that of the pages its header counts.
    QString error = Db::copyDatabaseFile(sourceFile, temporary, [&](sqlite3 *copy) {
        const QString damage = Db::checkPages(copy, false);
        return damage.isEmpty()
            ? QString()
            : QStringLiteral("数据库文件已损坏：%1（%2）").arg(shown(sourceFile), damage);
    }, progress);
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
    // The folder is the user's choice and may hold anything: only copies of
    // account sets (every set's, a copy renamed "*.dat" by hand too) go.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : files) {
        if (!isBackupName(file.fileName()))
            continue;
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

std::optional<Plan> automaticPlan()
{
    const Db::Rows rows = Db::openQuerySelect(
        QStringLiteral("SELECT back_path, back_days FROM jxc_backup ORDER BY id LIMIT 1"));
    if (rows.isEmpty() || rows.at(0).text(QStringLiteral("back_path")).trimmed().isEmpty())
        return std::nullopt;
    const Session::State &s = Session::state();
    Plan plan;
    plan.source = AppPaths::dataFile(s.curDbFileName);
    plan.folder = rows.at(0).text(QStringLiteral("back_path"));
    plan.name = s.curAccountSetName;
    plan.days = rows.at(0).text(QStringLiteral("back_days")).toInt();
    return plan;
}

Outcome carryOut(const Plan &plan, const Db::Progress &progress)
{
    Outcome outcome;
    try {
        const Copy copy = copyDatabase(plan.source, plan.folder, plan.name, {}, progress);
        if (!copy.ok()) {
            outcome.failure = failedText + copy.error;
            return outcome;
        }
        prune(plan.folder, plan.days);
        outcome.made = true;
    } catch (const std::exception &e) { // defensive: out of memory and the like
        outcome.failure = failedText + QString::fromLocal8Bit(e.what());
    }
    return outcome;
}

Outcome backupDatabase()
{
    std::optional<Plan> plan;
    try {
        plan = automaticPlan();
    } catch (const DbError &e) {
        Outcome outcome;
        outcome.failure = failedText + e.text();
        return outcome;
    }
    return plan ? carryOut(*plan) : Outcome{};
}

} // namespace Backup
