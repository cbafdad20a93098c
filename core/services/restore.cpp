#include "restore.h"

#include "apppaths.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/filecopy.h"
#include "db/tx.h"
#include "schema/schema.h"
#include "schema/upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <utility>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace Restore {

namespace {

const QString oldPrefix = u".palvex-old-"_s;
const QString copyPrefix = u".palvex-restore-"_s;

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

void removeSideFiles(const QString &path)
{
    for (const QString &side : sideFiles(path))
        QFile::remove(side);
}

Expect expectFor(const QString &targetFileName)
{
    return targetFileName == QLatin1StringView(Db::catalogueFile) ? Expect::Catalogue
                                                                   : Expect::AccountSet;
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

// The lower-case column names of a table; empty when there is no such table.
QSet<QString> columnsOf(sqlite3 *db, const QString &table)
{
    QSet<QString> columns;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT lower(name) FROM pragma_table_info(?)", -1, &stmt, nullptr)
        != SQLITE_OK)
        return columns;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        columns.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    return columns;
}

// The tables and columns a database of the kind must hold.
QMap<QString, QStringList> requiredTables(Expect expect)
{
    if (expect == Expect::AccountSet)
        return Upgrade::baselineTables();
    QStringList columns;
    for (const Schema::Column &c : Schema::catalogueTable().columns)
        columns << c.name.toLower();
    return {{Schema::catalogueTable().name, columns}};
}

bool holdsTables(sqlite3 *db, Expect expect)
{
    const QMap<QString, QStringList> required = requiredTables(expect);
    for (auto it = required.cbegin(); it != required.cend(); ++it) {
        const QSet<QString> present = columnsOf(db, it.key());
        if (present.isEmpty())
            return false;
        for (const QString &column : it.value())
            if (!present.contains(column))
                return false;
    }
    return true;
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

// The checks of the pages and the contents on an opened file: every page
// (integrity_check when `full`, else quick_check), the tables the kind
// needs, and a schema version this program knows.
QString checkOpened(sqlite3 *db, const QString &file, Expect expect, bool full)
{
    int code = SQLITE_OK;
    const QString check =
        firstText(db, full ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)", code);
    if ((code & 0xff) == SQLITE_CORRUPT || (code == SQLITE_OK && check != u"ok"_s))
        return u"数据库文件已损坏：%1（%2）"_s.arg(shown(file), check);
    if (code != SQLITE_OK)
        return u"不是有效的数据库文件：%1（%2）"_s.arg(shown(file), check);
    if (!holdsTables(db, expect))
        return expect == Expect::AccountSet ? u"不是帐套数据库的备份文件：%1"_s.arg(shown(file))
                                            : u"不是帐套目录的备份文件：%1"_s.arg(shown(file));
    if (expect == Expect::AccountSet) {
        const QString version = firstText(db, "SELECT cs_employdate FROM jxc_xtcs", code);
        if (code == SQLITE_OK && version.trimmed() > Schema::latestVersion)
            return u"备份文件来自较新版本的程序，不能恢复：%1"_s.arg(shown(file));
    }
    return {};
}

// Reads `source` (checked before) into the empty file `target` as one
// snapshot, and leaves the target a self-contained file in rollback-journal
// mode that passes the checks again. "" on success, else the reason.
QString copyInto(const QString &source, const QString &target, Expect expect,
                 const Db::Progress &progress)
{
    const SideFileGuard sides(source);
    QString refused = Db::copyDatabaseFile(
        source, target, [&](sqlite3 *copy) { return checkOpened(copy, target, expect, false); },
        progress);
    if (refused.isEmpty())
        refused = Db::checkFileSize(target);
    return refused;
}

// An empty file in data/ under a name no database has, reserved for the
// caller, with the permissions of a new file of the user; "" when none can
// be made.
QString reserve(const QString &prefix)
{
    return Db::reserveFile(AppPaths::dataDir(), prefix, u".tmp"_s);
}

QString randomTag()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return tag;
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

// The target held against every other connection from the check that none
// is open to the swap. SQLite refuses to leave WAL mode while another
// connection, even an idle one of another process, has the file open; the
// exclusive transaction then taken in rollback-journal mode makes every
// process that opens the file meanwhile wait until it is released.
class TargetLock
{
public:
    ~TargetLock() { release(); }

    // "" when the target is locked, or is no database that anyone could be
    // using (it is replaced unlocked); Texts::inUse when another
    // connection has it open.
    QString acquire(const QString &target)
    {
        const QByteArray uri = Db::Connection::uri(target, u"rw"_s).toUtf8();
        if (sqlite3_open_v2(uri.constData(), m_db.out(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI,
                            nullptr)
            != SQLITE_OK) {
            m_db.close();
            return {};
        }
        sqlite3_busy_timeout(m_db.get(), 100);
        int code = SQLITE_OK;
        const QString mode = firstText(m_db.get(), "PRAGMA journal_mode=DELETE", code);
        if (isBusy(code) || (code == SQLITE_OK && mode.compare(u"delete"_s, Qt::CaseInsensitive) != 0)) {
            m_db.close();
            return Texts::inUse;
        }
        if (code != SQLITE_OK) { // not a database: nobody can be using it as one
            m_db.close();
            return {};
        }
        firstText(m_db.get(), "BEGIN EXCLUSIVE", code);
        if (code != SQLITE_OK) {
            // Another process opened it in the moment between: it goes on
            // in WAL mode, as it would have.
            firstText(m_db.get(), "PRAGMA journal_mode=WAL", code);
            m_db.close();
            return Texts::inUse;
        }
        m_locked = true;
        return {};
    }

    // Lets the file go; `backToWal` when it stays in place (nothing was
    // swapped), so that it is in WAL mode again for the next one to open it.
    void release(bool backToWal = false)
    {
        int code = SQLITE_OK;
        if (m_locked)
            firstText(m_db.get(), "ROLLBACK", code);
        if (m_locked && backToWal)
            firstText(m_db.get(), "PRAGMA journal_mode=WAL", code);
        m_locked = false;
        m_db.close();
    }

private:
    static bool isBusy(int code)
    {
        return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
    }

    Db::SqliteHandle m_db;
    bool m_locked = false;
};

// The old file kept under data/.palvex-old-<target>-XXXXXX.tmp while the
// copy takes its name: a second hard link to it, so that the target's name
// never goes missing; where the file system has no hard links, a copy of
// it, read through a descriptor that stays open until close() (closing any
// descriptor of the file would drop the lock held on it).
class Aside
{
public:
    ~Aside() { close(); }

    // "" when the old file is aside, else the reason.
    QString make(const QString &target)
    {
        const QString folder = QFileInfo(target).absolutePath();
        const QString prefix = oldPrefix + QFileInfo(target).fileName() + u'-';
        const QByteArray from = QFile::encodeName(target);
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_path = QDir(folder).filePath(prefix + randomTag() + u".tmp"_s);
            const QByteArray to = QFile::encodeName(m_path);
            if (::link(from.constData(), to.constData()) == 0)
                return {};
            if (errno == EEXIST)
                continue;
            if (copyFile(from, to))
                return {};
            break;
        }
        m_path.clear();
        return u"无法在文件夹 %1 中写入文件"_s.arg(shown(folder));
    }

    const QString &path() const { return m_path; }
    bool made() const { return !m_path.isEmpty(); }

    // The old file's own name again: true when it is back.
    bool putBack(const QString &target)
    {
        if (!made() || !renameFile(m_path, target))
            return false;
        m_path.clear();
        return true;
    }

    void remove()
    {
        if (made())
            QFile::remove(m_path);
        m_path.clear();
    }

    void close()
    {
        if (m_source >= 0)
            ::close(m_source);
        m_source = -1;
    }

private:
    bool copyFile(const QByteArray &from, const QByteArray &to)
    {
        m_source = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
        if (m_source < 0)
            return false;
        // The old file's own permissions, so that it is put back as it was.
        struct stat info;
        const int out = ::fstat(m_source, &info) == 0
            ? ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777)
            : -1;
        if (out < 0)
            return false;
        ::fchmod(out, info.st_mode & 07777);
        char buffer[1 << 16];
        bool ok = true;
        for (;;) {
            const ssize_t n = ::read(m_source, buffer, sizeof buffer);
            if (n == 0)
                break;
            if (n < 0 || ::write(out, buffer, size_t(n)) != n) {
                ok = false;
                break;
            }
        }
        ok = ::fsync(out) == 0 && ok;
        ok = ::close(out) == 0 && ok;
        if (!ok)
            ::unlink(to.constData());
        return ok;
    }

    QString m_path;
    int m_source = -1;
};

} // namespace

QString failureText(const QString &reason)
{
    return reason == Texts::inUse ? reason : Texts::failed + reason;
}

QString checkBackupFile(const QString &file, Expect expect)
{
    if (file.trimmed().isEmpty() || !QFileInfo(file).isFile())
        return u"文件不存在：%1"_s.arg(shown(file));
    if (const QString refused = Db::checkFileSize(file); !refused.isEmpty())
        return refused;
    const SideFileGuard sides(file);
    Db::SqliteHandle db;
    const QByteArray uri = Db::Connection::uri(file, u"ro"_s).toUtf8();
    if (sqlite3_open_v2(uri.constData(), db.out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK)
        return u"不是有效的数据库文件：%1（%2）"_s.arg(shown(file), db.message());
    sqlite3_busy_timeout(db.get(), 5000);
    return checkOpened(db.get(), file, expect, true);
}

Prepared::Prepared(Prepared &&other) noexcept
    : targetFileName(std::move(other.targetFileName))
    , copy(std::exchange(other.copy, QString()))
    , error(std::move(other.error))
{
}

Prepared &Prepared::operator=(Prepared &&other) noexcept
{
    if (this != &other) {
        discard();
        targetFileName = std::move(other.targetFileName);
        copy = std::exchange(other.copy, QString());
        error = std::move(other.error);
    }
    return *this;
}

Prepared::~Prepared()
{
    discard();
}

void Prepared::discard()
{
    if (!copy.isEmpty())
        Db::removeDatabaseFiles(copy);
    copy.clear();
}

Prepared prepareRestore(const QString &backupFile, const QString &targetFileName,
                        const Db::Progress &progress)
{
    Prepared prepared;
    prepared.targetFileName = targetFileName;
    if (targetFileName.isEmpty() || targetFileName.contains(u'/') || targetFileName.contains(u'\\')) {
        prepared.error = u"帐套数据库文件名无效：%1"_s.arg(targetFileName);
        return prepared;
    }
    const Expect expect = expectFor(targetFileName);
    // The full check reads every page, with no count to report: the amount
    // is not known yet.
    if (progress)
        progress(0, 0);
    if (QString refused = checkBackupFile(backupFile, expect); !refused.isEmpty()) {
        prepared.error = std::move(refused);
        return prepared;
    }
    Db::fileStep("restore-checked");
    const QString copy = reserve(copyPrefix);
    if (copy.isEmpty()) {
        prepared.error = u"无法在文件夹 %1 中写入文件"_s.arg(shown(AppPaths::dataDir()));
        return prepared;
    }
    if (QString failed = copyInto(backupFile, copy, expect, progress); !failed.isEmpty()) {
        Db::removeDatabaseFiles(copy);
        prepared.error = std::move(failed);
        return prepared;
    }
    // The books keep the permissions they had; a new set's file gets those
    // of any new file of the user, which reserve() gave it.
    const QString target = AppPaths::dataFile(targetFileName);
    if (QFileInfo::exists(target))
        Db::copyPermissions(target, copy);
    prepared.copy = copy;
    return prepared;
}

QString restoreDatabase(const QString &backupFile, const QString &targetFileName,
                        const Db::Progress &progress)
{
    Prepared prepared = prepareRestore(backupFile, targetFileName, progress);
    return installRestore(prepared);
}

QString installRestore(Prepared &prepared)
{
    if (!prepared.ok())
        return prepared.error;
    if (prepared.copy.isEmpty()) // defensive: installed once already
        return u"无法替换文件 %1"_s.arg(shown(AppPaths::dataFile(prepared.targetFileName)));
    const QString target = AppPaths::dataFile(prepared.targetFileName);
    // From here on the copy is this routine's to keep or remove.
    const QString copy = std::exchange(prepared.copy, QString());

    Db::Connection &live = Db::accountSet();
    const bool wasOpen = live.isOpen() && sameFile(live.path(), target);
    if (wasOpen) {
        if (Db::Tx::isOpen(live)) { // defensive: a restore is never run inside a command
            Db::removeDatabaseFiles(copy);
            return DbError::busyText();
        }
        // Everything committed moves from the WAL into the file, so that the
        // old file put back after a failure is complete without its -wal.
        {
            QSqlQuery checkpoint(live.database());
            checkpoint.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        }
        live.close();
    }

    TargetLock lock;
    Aside aside;
    bool swapped = false;
    // Undoes whatever was done and reconnects the session, returning the
    // reason with anything it could not undo.
    auto putBack = [&](const QString &reason) {
        QString text = reason;
        if (swapped && !aside.made()) {
            Db::removeDatabaseFiles(target); // there was no file before
        } else if (swapped) {
            // The new file's WAL must never be read into the old file.
            removeSideFiles(target);
            if (!aside.putBack(target))
                text += u"；原数据库文件保存在 %1"_s.arg(shown(aside.path()));
        } else {
            aside.remove();
        }
        lock.release(!swapped);
        aside.close();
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

    const bool hadTarget = QFileInfo::exists(target);
    if (hadTarget) {
        if (const QString refused = lock.acquire(target); !refused.isEmpty())
            return putBack(refused);
        Db::fileStep("restore-locked");
        if (const QString failed = aside.make(target); !failed.isEmpty())
            return putBack(failed);
        Db::fileStep("restore-aside");
    }
    if (!renameFile(copy, target))
        return putBack(u"无法替换文件 %1"_s.arg(shown(target)));
    swapped = true;
    Db::fileStep("restore-swapped");
    lock.release();
    aside.close();

    // Opening puts the new file in WAL mode again.
    if (wasOpen) {
        try {
            live.open(target);
        } catch (const DbError &e) {
            live.close();
            return putBack(e.text());
        }
    } else if (const QString failed = proveOpens(target); !failed.isEmpty()) {
        return putBack(failed);
    }
    aside.remove();
    return {};
}

QStringList Recovery::messages() const
{
    QStringList texts;
    for (const PutBack &p : putBack)
        texts << u"上次恢复数据时程序意外中断，已将原数据库文件 %1 放回为 %2。"_s.arg(p.leftover,
                                                                                        p.target);
    for (const QString &file : kept)
        texts << u"数据文件夹中有上次恢复数据时留下的原数据库文件 %1，无法确定它的去处，已原样保留，请检查。"_s
                     .arg(file);
    return texts;
}

Recovery recoverInterruptedRestores()
{
    Recovery recovery;
    const QDir data(AppPaths::dataDir());
    if (!data.exists())
        return recovery;
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;

    for (const QString &name : data.entryList({copyPrefix + u"*.tmp"_s}, files))
        Db::removeDatabaseFiles(data.filePath(name));

    // .palvex-old-<target>-XXXXXX.tmp; the six characters are letters and
    // digits, so an earlier release's .palvex-old-XXXXXX.tmp never matches.
    static const QRegularExpression named(u"^\\.palvex-old-(.+)-[A-Za-z0-9]{6}\\.tmp$"_s);
    for (const QString &name : data.entryList({oldPrefix + u"*.tmp"_s}, files, QDir::Name)) {
        const QString leftover = data.filePath(name);
        const QRegularExpressionMatch match = named.match(name);
        const QString targetName = match.hasMatch() ? match.captured(1) : QString();
        if (targetName.isEmpty() || targetName.startsWith(u'.')) {
            recovery.kept << name;
            continue;
        }
        const QString target = data.filePath(targetName);
        const bool missing = !QFileInfo::exists(target);
        const int tables = missing ? 0 : Db::countTables(target);
        if (tables == 0) {
            // An empty file's side files belong to nothing worth keeping,
            // and its WAL must never be read into the old file.
            removeSideFiles(target);
            if (renameFile(leftover, target))
                recovery.putBack << Recovery::PutBack{name, targetName};
            else
                recovery.kept << name;
        } else if (tables > 0 && QFile::remove(leftover)) {
            recovery.removed << name;
        } else {
            recovery.kept << name;
        }
    }
    return recovery;
}

} // namespace Restore
