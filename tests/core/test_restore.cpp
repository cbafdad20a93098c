// Restores and first starts that never lose the books: damaged backups,
// a set another process has open, processes killed at every step of a
// restore and of a first start, and the start after them.
#include "apppaths.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/filecopy.h"
#include "db/sql.h"
#include "db/tx.h"
#include "errors.h"
#include "fixture.h"
#include "schema/firststart.h"
#include "schema/schema.h"
#include "schema/upgrade.h"
#include "services/accountsets.h"
#include "services/backup.h"
#include "services/restore.h"
#include "services/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Every file of data/, hidden ones too.
QStringList dataFiles()
{
    return QDir(AppPaths::dataDir())
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The files a restore or a first start may leave behind.
QStringList leftovers()
{
    QStringList found;
    for (const QString &f : dataFiles())
        if (f.startsWith(u".palvex-"_s))
            found << f;
    return found;
}

// The whole database of a file, read on a connection of its own.
QString dumpFile(const QString &path)
{
    Db::Connection c(u"dump"_s);
    c.open(path);
    const QString text = TestDb::dump(c);
    c.close();
    return text;
}

QString tableCount(Db::Connection &c)
{
    return Db::getSqlValue(
        c, u"select count(*) from sqlite_master where type='table' and name not like 'sqlite%'"_s);
}

void run(Db::Connection &c, const QString &sql)
{
    Db::Tx tx(c);
    Db::execSql(c, sql);
    tx.commit();
}

// The second process (tests/support/filechild.cpp), killed with SIGKILL at
// the step `killAt` when one is given.
struct Child
{
    QProcess process;

    Child(const QString &home, const QStringList &args, const QString &killAt = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PALVEX_HOME"_s, home);
        if (!killAt.isEmpty())
            env.insert(u"PALVEX_KILL_AT"_s, killAt);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(PALVEX_FILECHILD), args);
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.closeWriteChannel();
            if (!process.waitForFinished(10000))
                process.kill();
        }
    }
    bool finished() { return process.waitForFinished(30000); }
    bool killed() const
    {
        return process.exitStatus() == QProcess::CrashExit;
    }
    QString waitForLine()
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(20000))
                return {};
        return QString::fromUtf8(process.readLine()).trimmed();
    }
};

class RestoreTest : public AccountSetTest
{
protected:
    static QString liveFile() { return AppPaths::dataFile(u"jxc.db"_s); }
    static void exec(const QString &sql, const Db::Params &params = {})
    {
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }
    static QString companyName() { return Db::getSqlValue(u"select c_name from jxc_company"_s); }

    // A backup of the open set as the backup windows make it.
    QString backupOfLiveSet(const QString &name = u"总店"_s)
    {
        const QString folder = home() + u"/备份"_s;
        QDir().mkpath(folder);
        const Backup::Copy copy = Backup::copyDatabase(liveFile(), folder, name);
        EXPECT_TRUE(copy.ok()) << copy.error.toStdString();
        return copy.file;
    }

    // A copy of `source` under the home folder, changed by `statements`.
    QString changedCopy(const QString &source, const QString &name, const QStringList &statements)
    {
        const QString path = home() + u"/变更/"_s + name;
        writeBytes(path, bytes(source));
        Db::Connection c(u"change"_s);
        c.open(path);
        for (const QString &sql : statements)
            run(c, sql);
        c.close();
        return path;
    }
};

// ---- Damaged and foreign backups --------------------------------------------

TEST_F(RestoreTest, EveryDamagedOrForeignBackupIsRefusedAndTheBooksStayAsTheyWere)
{
    exec(u"update jxc_company set c_name=?"_s, {u"备份时的公司"_s});
    for (int i = 0; i < 400; ++i)
        exec(u"insert into jxc_log (log_note, a_name) values (?, 'admin')"_s,
             {u"审核 %1"_s.arg(i)});
    const QString good = backupOfLiveSet();
    const QByteArray data = bytes(good);
    const int page = int(Db::getSqlValue(u"pragma page_size"_s).toInt());
    ASSERT_GT(data.size(), 8 * page);
    exec(u"update jxc_company set c_name=?"_s, {u"现在的公司"_s});

    const QString folder = home() + u"/坏的备份/"_s;
    const auto file = [&](const char *name, const QByteArray &content) {
        const QString path = folder + QString::fromUtf8(name);
        writeBytes(path, content);
        return path;
    };
    QByteArray badMagic = data;
    badMagic[0] = 'X';
    const QString foreign = folder + u"other.db"_s;
    {
        Db::Connection::create(foreign);
        Db::Connection c(u"foreign"_s);
        c.open(foreign);
        run(c, u"create table jxc_admin (id integer, a_name text)"_s);
        c.close();
    }
    const QString catalogue = folder + u"codeinfo.DAT"_s;
    writeBytes(catalogue, bytes(Backup::copyDatabase(AppPaths::dataFile(u"codeinfo.db"_s),
                                                     home(), u"目录"_s)
                                    .file));
    const QString newer = changedCopy(good, u"newer.DAT"_s,
                                      {u"update jxc_xtcs set cs_employdate='2099-01-01'"_s});
    const QString noGoods = changedCopy(good, u"nogoods.DAT"_s, {u"drop table jxc_goods"_s});

    const QString damaged = u"数据库文件已损坏："_s;
    const QString notDatabase = u"不是有效的数据库文件："_s;
    const QString notAccountSet = u"不是帐套数据库的备份文件："_s;
    const struct
    {
        const char *name;
        QString file;
        QString reason;
    } cases[] = {
        {"last byte missing", file("a.DAT", data.left(data.size() - 1)), damaged},
        {"last page missing", file("b.DAT", data.left(data.size() - page)), damaged},
        {"half", file("c.DAT", data.left(data.size() / 2)), damaged},
        {"one page", file("d.DAT", data.left(page)), damaged},
        {"header only", file("e.DAT", data.left(100)), damaged},
        {"bad magic", file("f.DAT", badMagic), notDatabase},
        {"empty", file("g.DAT", {}), notAccountSet},
        {"text", file("h.DAT", QByteArray("这不是数据库 ").repeated(900)), notDatabase},
        {"another program's database", foreign, notAccountSet},
        {"a catalogue where a set is expected", catalogue, notAccountSet},
        {"a set without a table it always had", noGoods, notAccountSet},
        {"a set from a newer schema", newer, u"备份文件来自较新版本的程序，不能恢复："_s},
    };
    const QString before = TestDb::dump(Db::accountSet());
    const QByteArray liveBytes = bytes(liveFile());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString reason = Restore::restoreDatabase(c.file, u"jxc.db"_s);
        EXPECT_TRUE(reason.startsWith(c.reason)) << reason.toStdString();
        EXPECT_TRUE(Db::accountSet().isOpen());
        EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
        EXPECT_TRUE(bytes(liveFile()) == liveBytes);
        EXPECT_EQ(leftovers(), QStringList());
    }
    // The whole backup goes in, with the notes as they were written.
    EXPECT_EQ(Restore::restoreDatabase(good, u"jxc.db"_s), QString());
    EXPECT_EQ(companyName(), u"备份时的公司"_s);
    EXPECT_EQ(Db::getSqlValue(u"select log_note from jxc_log order by id desc limit 1"_s),
              u"审核 399"_s);
}

// The books restored over a set keep the permissions its file had; a new
// set's file gets those of any new file of the user.
TEST_F(RestoreTest, TheRestoredFileKeepsItsPermissionsOrGetsThoseOfANewFile)
{
    const QString backup = backupOfLiveSet();
    const auto modeOf = [](const QString &path) -> mode_t {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    };
    const struct
    {
        const char *what;
        QString target;
        mode_t before; // 0: no file yet
        mode_t umask;
        mode_t mode;
    } cases[] = {
        {"the set in use", u"jxc.db"_s, 0640, 022, 0640},
        {"the set in use, shared with the group", u"jxc.db"_s, 0664, 077, 0664},
        {"a new set's file", u"jxc_100002.db"_s, 0, 022, 0644},
        {"a new set's file under the group's umask", u"jxc_100003.db"_s, 0, 002, 0664},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = AppPaths::dataFile(c.target);
        if (c.before) {
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.before), 0);
        }
        const mode_t umask = ::umask(c.umask);
        const QString reason = Restore::restoreDatabase(backup, c.target);
        ::umask(umask);
        EXPECT_EQ(reason, QString());
        EXPECT_EQ(modeOf(target), c.mode);
    }
    EXPECT_TRUE(Db::accountSet().isOpen());
}

// The long part of a restore reports its steps and leaves the books alone;
// only the install puts the copy in place, and a copy never installed goes.
TEST_F(RestoreTest, APreparedCopyReportsItsStepsAndChangesNothingUntilInstalled)
{
    exec(u"create table filler (b blob)"_s);
    exec(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
         "insert into filler select randomblob(4000) from n"_s);
    exec(u"update jxc_company set c_name=?"_s, {u"备份时的公司"_s});
    const QString backup = backupOfLiveSet();
    exec(u"update jxc_company set c_name=?"_s, {u"现在的公司"_s});

    QList<QPair<qint64, qint64>> steps;
    Restore::Prepared prepared =
        Restore::prepareRestore(backup, u"jxc.db"_s, [&steps](qint64 done, qint64 total) {
            steps << qMakePair(done, total);
        });
    ASSERT_TRUE(prepared.ok()) << prepared.error.toStdString();
    ASSERT_GE(steps.size(), 4);
    EXPECT_EQ(steps.first(), qMakePair(qint64(0), qint64(0))); // checking: amount unknown
    EXPECT_GT(steps.last().second, 300);
    EXPECT_EQ(steps.last().first, steps.last().second);
    for (int i = 2; i < steps.size(); ++i)
        EXPECT_LE(steps[i - 1].first, steps[i].first);
    EXPECT_EQ(companyName(), u"现在的公司"_s);
    EXPECT_EQ(leftovers().size(), 1);

    EXPECT_EQ(Restore::installRestore(prepared), QString());
    EXPECT_EQ(companyName(), u"备份时的公司"_s);
    EXPECT_EQ(leftovers(), QStringList());

    {
        const Restore::Prepared dropped = Restore::prepareRestore(backup, u"jxc.db"_s);
        EXPECT_TRUE(dropped.ok());
    }
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(RestoreTest, ABackupFromAnEarlierReleaseIsTakenAndTheUpgradeAddsWhatItLacks)
{
    // What a later step adds (a column, the payment table) is not asked of
    // a backup; the upgrade of the next login adds it.
    const QString backup = changedCopy(
        backupOfLiveSet(), u"old.DAT"_s,
        {u"alter table jxc_jxchz drop column id2"_s,
         u"update jxc_xtcs set cs_employdate='2019-03-20', cs_jhzk=1"_s});
    EXPECT_EQ(Restore::checkBackupFile(backup), QString());
    EXPECT_EQ(Restore::restoreDatabase(backup, u"jxc.db"_s), QString());
    Upgrade::upgradeDatabase();
    EXPECT_TRUE(Upgrade::hasColumn(Db::accountSet(), u"jxc_jxchz"_s, u"id2"_s));
    EXPECT_EQ(Db::getSqlValue(u"select cs_employdate from jxc_xtcs"_s), Schema::latestVersion);

    // The catalogue is checked as a catalogue.
    const QString catalogueCopy =
        Backup::copyDatabase(AppPaths::dataFile(u"codeinfo.db"_s), home(), u"目录"_s).file;
    EXPECT_EQ(Restore::checkBackupFile(catalogueCopy, Restore::Expect::Catalogue), QString());
    EXPECT_FALSE(Restore::checkBackupFile(backup, Restore::Expect::Catalogue).isEmpty());
}

// ---- A set another process has open ----------------------------------------

TEST_F(RestoreTest, ASetAnotherConnectionHasOpenIsNotRestoredAndItsWorkGoesOn)
{
    exec(u"update jxc_company set c_name=?"_s, {u"现在的公司"_s});
    const QString backup = backupOfLiveSet();
    exec(u"update jxc_company set c_name=?"_s, {u"后来的公司"_s});

    for (const char *holder : {"another process", "another connection of this process"}) {
        SCOPED_TRACE(holder);
        const bool otherProcess = QByteArray(holder) == "another process";
        std::unique_ptr<Child> child;
        std::unique_ptr<Db::Connection> connection;
        if (otherProcess) {
            child = std::make_unique<Child>(home(), QStringList{u"hold"_s, liveFile()});
            ASSERT_EQ(child->waitForLine(), u"ready"_s);
        } else {
            connection = std::make_unique<Db::Connection>(u"other"_s);
            connection->open(liveFile());
            Db::getSqlValue(*connection, u"select count(*) from jxc_log"_s);
        }
        const QString before = TestDb::dump(Db::accountSet());

        EXPECT_EQ(Restore::restoreDatabase(backup, u"jxc.db"_s), Restore::Texts::inUse);
        EXPECT_TRUE(Db::accountSet().isOpen());
        EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
        EXPECT_EQ(leftovers(), QStringList());

        // The other one's later work lands in the set, and ours too.
        if (otherProcess) {
            child->process.write("write\n");
            EXPECT_EQ(child->waitForLine(), u"written"_s);
            child->process.closeWriteChannel();
            ASSERT_TRUE(child->finished());
            EXPECT_EQ(child->process.exitCode(), 0);
        } else {
            run(*connection, u"insert into jxc_log (log_note) values ('另一个程序')"_s);
            connection->close();
        }
        EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_log where log_note='另一个程序'"_s),
                  u"1"_s);
        exec(u"delete from jxc_log where log_note='另一个程序'"_s);
        EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));
    }

    // A set not open here that another process holds is refused alike, and
    // stays in WAL mode for that process.
    const QString other = AppPaths::dataFile(u"jxc_100002.db"_s);
    writeBytes(other, bytes(backup));
    {
        Child child(home(), {u"hold"_s, other});
        ASSERT_EQ(child.waitForLine(), u"ready"_s);
        EXPECT_EQ(Restore::restoreDatabase(backup, u"jxc_100002.db"_s), Restore::Texts::inUse);
    }
    {
        Db::Connection c(u"mode"_s);
        c.open(other);
        EXPECT_EQ(Db::getSqlValue(c, u"pragma journal_mode"_s), u"wal"_s);
    }

    // With the file no longer open elsewhere, the restore goes ahead.
    EXPECT_EQ(Restore::restoreDatabase(backup, u"jxc.db"_s), QString());
    EXPECT_EQ(companyName(), u"现在的公司"_s);
}

TEST_F(RestoreTest, AnOpeningThatMeetsAnotherProcesssSwapHoldsTheNewFile)
{
    // The other process renames its restored copy over the name just after
    // this one opened the file and before it read it.
    exec(u"update jxc_company set c_name=?"_s, {u"恢复的公司"_s});
    const QString restored = backupOfLiveSet();
    exec(u"update jxc_company set c_name=?"_s, {u"原来的公司"_s});
    m_dataModule->accountSet().close();
    const QString staged = AppPaths::dataFile(u".staged.tmp"_s);
    writeBytes(staged, bytes(restored));
    bool swapped = false;
    Db::setFileStepHook([&](const char *step) {
        if (!swapped && QByteArray(step) == "connection-opened")
            swapped = std::rename(QFile::encodeName(staged).constData(),
                                  QFile::encodeName(liveFile()).constData())
                == 0;
    });
    Db::openAccountSet(u"jxc.db"_s);
    Db::setFileStepHook({});
    EXPECT_TRUE(swapped);
    EXPECT_FALSE(QFileInfo::exists(staged));

    // What is read and written is the file under the name.
    EXPECT_EQ(companyName(), u"恢复的公司"_s);
    exec(u"update jxc_company set c_name=?"_s, {u"之后的公司"_s});
    EXPECT_EQ(dumpFile(liveFile()), TestDb::dump(Db::accountSet()));
    m_dataModule->accountSet().close();
    Db::openAccountSet(u"jxc.db"_s);
    EXPECT_EQ(companyName(), u"之后的公司"_s);
}

// ---- Killed restores and the start after them -------------------------------

TEST_F(RestoreTest, ARestoreKilledAtAnyStepLeavesWholeBooksForTheNextStart)
{
    exec(u"update jxc_company set c_name=?"_s, {u"备份的公司"_s});
    const QString backup = backupOfLiveSet();
    const QString fromBackup = TestDb::dump(Db::accountSet());
    exec(u"update jxc_company set c_name=?"_s, {u"现在的公司"_s});
    const QString current = TestDb::dump(Db::accountSet());
    const QString currentBackup = backupOfLiveSet(u"现在"_s);

    const struct
    {
        const char *step;
        bool restored; // the books the next start finds are the backup's
        int removed;   // old files the next start deletes
    } cases[] = {
        {"restore-locked", false, 0},
        {"restore-aside", false, 1},
        {"restore-swapped", true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        // The other process owns the set while it restores.
        m_dataModule->accountSet().close();
        Child child(home(), {u"restore"_s, backup, u"jxc.db"_s, u"open"_s},
                    QString::fromLatin1(c.step));
        ASSERT_TRUE(child.finished());
        ASSERT_TRUE(child.killed()) << child.process.readAllStandardOutput().toStdString();
        EXPECT_TRUE(QFileInfo::exists(liveFile()));

        const FirstStart::Report report = FirstStart::openBuiltInSet();
        EXPECT_TRUE(report.created.isEmpty());
        EXPECT_EQ(report.recovery.removed.size(), c.removed);
        EXPECT_TRUE(report.recovery.putBack.isEmpty());
        EXPECT_TRUE(report.messages().isEmpty());
        EXPECT_EQ(TestDb::dump(Db::accountSet()), c.restored ? fromBackup : current);
        EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));
        EXPECT_EQ(leftovers(), QStringList());

        // Back to the current books for the next case.
        if (c.restored) {
            ASSERT_EQ(Restore::restoreDatabase(currentBackup, u"jxc.db"_s), QString());
        }
    }
}

TEST_F(RestoreTest, TheNextStartPutsBackWhatAnInterruptedRestoreLeftAside)
{
    exec(u"update jxc_company set c_name=?"_s, {u"分店的公司"_s});
    const QString setBytesFrom = backupOfLiveSet(u"分店"_s);
    exec(u"update jxc_company set c_name=?"_s, {u"总店的公司"_s});
    const QString builtIn = TestDb::dump(Db::accountSet());
    const QString branch = dumpFile(setBytesFrom);
    m_dataModule->accountSet().close();

    const auto data = [](const QString &name) { return AppPaths::dataFile(name); };
    // Set 100002: its file missing, its old file aside (a restore killed
    // by an earlier release between its two renames).
    writeBytes(data(u".palvex-old-jxc_100002.db-Ab12Cd.tmp"_s), bytes(setBytesFrom));
    // Set 100003: an empty file in its place.
    writeBytes(data(u".palvex-old-jxc_100003.db-Ef34Gh.tmp"_s), bytes(setBytesFrom));
    writeBytes(data(u"jxc_100003.db"_s), {});
    // Set 100004: whole in its place; the old file is not needed.
    writeBytes(data(u".palvex-old-jxc_100004.db-Ij56Kl.tmp"_s), bytes(setBytesFrom));
    writeBytes(data(u"jxc_100004.db"_s), bytes(setBytesFrom));
    // An earlier release's name, which tells no target; and half a copy.
    const QByteArray unknown = bytes(setBytesFrom);
    writeBytes(data(u".palvex-old-Mn78Op.tmp"_s), unknown);
    writeBytes(data(u".palvex-restore-Qr90St.tmp"_s), bytes(setBytesFrom).left(5000));

    const FirstStart::Report report = FirstStart::openBuiltInSet();
    ASSERT_EQ(report.recovery.putBack.size(), 2);
    EXPECT_EQ(report.recovery.putBack[0].leftover, u".palvex-old-jxc_100002.db-Ab12Cd.tmp"_s);
    EXPECT_EQ(report.recovery.putBack[0].target, u"jxc_100002.db"_s);
    EXPECT_EQ(report.recovery.putBack[1].target, u"jxc_100003.db"_s);
    EXPECT_EQ(report.recovery.removed, QStringList{u".palvex-old-jxc_100004.db-Ij56Kl.tmp"_s});
    EXPECT_EQ(report.recovery.kept, QStringList{u".palvex-old-Mn78Op.tmp"_s});
    const QStringList messages = report.messages();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[0].contains(u".palvex-old-jxc_100002.db-Ab12Cd.tmp"_s));
    EXPECT_TRUE(messages[0].contains(u"jxc_100002.db"_s));
    EXPECT_TRUE(messages[2].contains(u".palvex-old-Mn78Op.tmp"_s));

    for (const char *set : {"jxc_100002.db", "jxc_100003.db", "jxc_100004.db"})
        EXPECT_EQ(dumpFile(data(QString::fromLatin1(set))), branch) << set;
    EXPECT_EQ(TestDb::dump(Db::accountSet()), builtIn);
    EXPECT_EQ(bytes(data(u".palvex-old-Mn78Op.tmp"_s)), unknown);
    EXPECT_EQ(leftovers(), QStringList{u".palvex-old-Mn78Op.tmp"_s});

    // The kept file is reported again at every start until someone acts.
    EXPECT_EQ(FirstStart::ensureDatabases().recovery.kept, QStringList{u".palvex-old-Mn78Op.tmp"_s});
}

// ---- First start --------------------------------------------------------------

class FirstStartTest : public HomeTest
{
protected:
    // The start after: both databases whole, the built-in set open.
    void expectCompleteBooks()
    {
        const FirstStart::Report report = FirstStart::openBuiltInSet();
        EXPECT_EQ(tableCount(Db::accountSet()), QString::number(Schema::allTables().size()));
        EXPECT_EQ(tableCount(Db::accountSet()), u"52"_s);
        EXPECT_EQ(Db::getSqlValue(u"select a_name from jxc_admin"_s), u"admin"_s);
        EXPECT_EQ(Db::getSqlValue(u"select cs_employdate from jxc_xtcs"_s), Schema::latestVersion);
        EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));
        Db::openCatalogue();
        EXPECT_EQ(Db::getSqlValue(Db::catalogue(), u"select zt_dbname from jxc_xtzt where zt_sn='100001'"_s),
                  u"jxc.db"_s);
        Db::closeCatalogue();
        EXPECT_EQ(leftovers(), QStringList());
    }
};

TEST_F(FirstStartTest, AFirstStartKilledAtAnyStepIsCompletedByTheNextStart)
{
    // Each step is passed by the catalogue first (#1), then by the set (#2).
    const struct
    {
        const char *step;
        bool catalogueMade;
    } cases[] = {
        {"first-start-created#1", false},
        {"first-start-filled#1", false},
        {"first-start-created#2", true},
        {"first-start-filled#2", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        Child child(home(), {u"firststart"_s}, QString::fromLatin1(c.step));
        ASSERT_TRUE(child.finished());
        ASSERT_TRUE(child.killed());
        // Killed before the rename: nothing half made under a database's name.
        EXPECT_EQ(QFileInfo::exists(AppPaths::dataFile(u"codeinfo.db"_s)), c.catalogueMade);
        EXPECT_FALSE(QFileInfo::exists(AppPaths::dataFile(u"jxc.db"_s)));
        expectCompleteBooks();
        m_dataModule->accountSet().close();
        Db::removeDatabaseFiles(AppPaths::dataFile(u"jxc.db"_s));
        Db::removeDatabaseFiles(AppPaths::dataFile(u"codeinfo.db"_s));
    }
}

TEST_F(FirstStartTest, ADatabaseWithoutTablesIsMadeAgainAndOneWithDataIsOnlyCompleted)
{
    // What an earlier release left when killed at its first start: the
    // files in place before their tables.
    const struct
    {
        const char *name;
        bool asDatabase; // an SQLite file without tables; else zero bytes
    } cases[] = {{"empty files", false}, {"databases without tables", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *file : {"jxc.db", "codeinfo.db"}) {
            const QString path = AppPaths::dataFile(QString::fromLatin1(file));
            if (c.asDatabase)
                Db::Connection::create(path);
            else
                writeBytes(path, {});
        }
        expectCompleteBooks();
        m_dataModule->accountSet().close();
        Db::removeDatabaseFiles(AppPaths::dataFile(u"jxc.db"_s));
        Db::removeDatabaseFiles(AppPaths::dataFile(u"codeinfo.db"_s));
    }

    // A set with data that lacks a table keeps its data and gets the table.
    FirstStart::openBuiltInSet();
    {
        Db::Tx tx;
        Db::execSql(u"update jxc_company set c_name='留下的公司'"_s);
        Db::execSql(u"drop table jxc_wxfk"_s);
        tx.commit();
    }
    m_dataModule->accountSet().close();
    EXPECT_TRUE(FirstStart::openBuiltInSet().created.isEmpty());
    EXPECT_EQ(Db::getSqlValue(u"select c_name from jxc_company"_s), u"留下的公司"_s);
    EXPECT_TRUE(Db::tableExists(Db::accountSet(), u"jxc_wxfk"_s));

    // A file that is no database at all is never replaced.
    m_dataModule->accountSet().close();
    const QByteArray text = QByteArray("不是数据库").repeated(100);
    writeBytes(AppPaths::dataFile(u"jxc.db"_s), text);
    EXPECT_THROW(FirstStart::openBuiltInSet(), DbError);
    EXPECT_EQ(bytes(AppPaths::dataFile(u"jxc.db"_s)), text);
}

TEST_F(FirstStartTest, TheProgramStartsAndLogsInAfterAKilledFirstStart)
{
    Child child(home(), {u"firststart"_s}, u"first-start-filled"_s);
    ASSERT_TRUE(child.finished());
    ASSERT_TRUE(child.killed());

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PALVEX_HOME"_s, home());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"PALVEX_QUIT_AFTER_MS"_s, u"6000"_s);
    env.insert(u"PALVEX_AUTOLOGIN"_s, u"admin"_s);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PALVEX_EXE), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    Db::Connection books(u"after"_s);
    books.open(AppPaths::dataFile(u"jxc.db"_s));
    EXPECT_EQ(tableCount(books), u"52"_s);
    EXPECT_EQ(Db::getSqlValue(books, u"select a_name || ' ' || log_note from jxc_log"_s),
              u"admin 登录系统"_s);
}

// ---- Killed adds and deletes of an account set --------------------------------

class AccountSetKillTest : public RestoreTest
{
protected:
    // The catalogue rows of the set, read as the next login list reads them.
    static int rowsOf(const QString &code)
    {
        Db::Connection catalogue(u"catalogue-check"_s);
        catalogue.open(AppPaths::dataFile(u"codeinfo.db"_s));
        const int rows = Db::getSqlValue(catalogue, u"select count(*) from jxc_xtzt where zt_sn=?"_s,
                                         {code})
                             .toInt();
        catalogue.close();
        return rows;
    }
    // The files of added sets and what adds and deletes leave in data/.
    static QStringList setFiles()
    {
        QStringList found;
        for (const QString &f : dataFiles())
            if (f.startsWith(u"jxc_"_s) || f.startsWith(u".palvex-"_s))
                found << f;
        return found;
    }
    static void expectWholeSet(const QString &file)
    {
        Db::Connection set(u"set-check"_s);
        set.open(AppPaths::dataFile(file));
        EXPECT_EQ(tableCount(set), QString::number(Schema::allTables().size()));
        EXPECT_TRUE(TestDb::integrityOk(set));
        set.close();
    }
    static void deleteInProcess(const QString &code)
    {
        Db::openCatalogue();
        AccountSets::deleteAccountSet(
            Db::getSqlValue(Db::catalogue(), u"select id from jxc_xtzt where zt_sn=?"_s, {code}).toLongLong());
        Db::closeCatalogue();
    }
};

TEST_F(AccountSetKillTest, AnAddKilledAtAnyStepLeavesTheSetWholeOrWithoutTraceAtTheNextStart)
{
    const QString file = u"jxc_100002.db"_s;
    const struct
    {
        const char *step;
        bool leftover; // a file of the add is there after the kill
        bool listed;   // the next start lists the set
    } cases[] = {
        {"connection-opened#1", false, false}, // before the file: the catalogue opened
        {"add-set-reserved", true, false},     // the file made, empty
        {"write#20", true, false},             // while the tables are made
        {"add-set-filled", true, false},       // whole, and no row yet
        {"add-set-committed", true, true},     // the row there, the file not yet named
        {"add-set-named", false, true},        // done
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        Child child(home(), {u"addset"_s, u"分店"_s}, QString::fromLatin1(c.step));
        ASSERT_TRUE(child.finished());
        ASSERT_TRUE(child.killed()) << child.process.readAllStandardError().toStdString();
        EXPECT_EQ(!leftovers().isEmpty(), c.leftover) << leftovers().join(u' ').toStdString();

        const FirstStart::Report report = FirstStart::ensureDatabases();
        EXPECT_EQ(rowsOf(u"100002"_s), c.listed ? 1 : 0);
        EXPECT_EQ(setFiles(), c.listed ? QStringList{file} : QStringList{});
        if (c.listed)
            expectWholeSet(file);
        // What the start settled is named before the login.
        const QStringList messages = report.messages();
        ASSERT_EQ(messages.size(), c.leftover ? 1 : 0);
        if (c.leftover) {
            EXPECT_TRUE(messages[0].contains(u".palvex-addset-jxc_100002.db-"_s)) << messages[0].toStdString();
        }

        // Nothing is in the way of the next add, which takes the code again.
        if (!c.listed) {
            Db::openCatalogue();
            EXPECT_EQ(AccountSets::addAccountSet(u"仓库"_s, {}), u"100002"_s);
            Db::closeCatalogue();
        }
        deleteInProcess(u"100002"_s);
        EXPECT_EQ(setFiles(), QStringList{});
    }
}

TEST_F(AccountSetKillTest, ADeleteKilledAtAnyStepLeavesTheSetWholeOrWithoutTraceAtTheNextStart)
{
    const struct
    {
        const char *step; // "" runs the delete to its end
        int messages;     // what the next start names
        bool listed;
    } cases[] = {
        {"write#1", 0, true},              // before the row's removal
        {"delete-set-reserved", 1, true},  // a name taken for the file
        {"delete-set-aside", 1, true},     // the file moved, the removal not committed
        {"delete-set-committed", 1, false}, // committed, the file not yet deleted
        {"", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        Db::openCatalogue();
        const QString code = AccountSets::addAccountSet(u"分店"_s, {});
        Db::closeCatalogue();
        const QString file = AccountSets::databaseFileName(code);
        {
            Db::Connection set(u"branch"_s);
            set.open(AppPaths::dataFile(file));
            run(set, u"update jxc_company set c_name='分店公司'"_s);
            set.close();
        }
        const QString books = dumpFile(AppPaths::dataFile(file));

        Child child(home(), {u"deleteset"_s, code}, QString::fromLatin1(c.step));
        ASSERT_TRUE(child.finished());
        EXPECT_EQ(child.killed(), *c.step != 0) << child.process.readAllStandardError().toStdString();

        const FirstStart::Report report = FirstStart::ensureDatabases();
        EXPECT_EQ(rowsOf(code), c.listed ? 1 : 0);
        EXPECT_EQ(setFiles(), c.listed ? QStringList{file} : QStringList{});
        if (c.listed) {
            EXPECT_EQ(dumpFile(AppPaths::dataFile(file)), books);
        }
        const QStringList messages = report.messages();
        ASSERT_EQ(messages.size(), c.messages);
        if (c.messages > 0) {
            EXPECT_TRUE(messages[0].contains(u".palvex-delset-"_s + file)) << messages[0].toStdString();
        }

        if (c.listed)
            deleteInProcess(code);
        EXPECT_EQ(setFiles(), QStringList{});
    }
}

// A catalogue that cannot be read tells nothing of the files adds and
// deletes left: they stay as they are, and are named.
TEST_F(AccountSetKillTest, LeftoversStayAndAreNamedWhileTheCatalogueCannotBeRead)
{
    const QByteArray set = bytes(AppPaths::dataFile(u"jxc.db"_s));
    const QStringList names = {u".palvex-addset-jxc_100002.db-Ab12Cd.tmp"_s,
                               u".palvex-delset-jxc_100003.db-Ef34Gh.tmp"_s};
    for (const QString &name : names)
        writeBytes(AppPaths::dataFile(name), set);
    const QString catalogue = AppPaths::dataFile(u"codeinfo.db"_s);
    const QByteArray catalogueBytes = bytes(catalogue);
    writeBytes(catalogue, QByteArray("不是数据库").repeated(200));

    const AccountSets::Recovery recovery = AccountSets::recoverInterruptedChanges();
    ASSERT_EQ(recovery.leftovers.size(), 2);
    for (const AccountSets::Recovery::Leftover &l : recovery.leftovers)
        EXPECT_EQ(l.outcome, AccountSets::Recovery::Outcome::Kept) << l.name.toStdString();
    const QStringList messages = recovery.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(names[0]));
    for (const QString &name : names)
        EXPECT_EQ(bytes(AppPaths::dataFile(name)), set) << name.toStdString();

    // Readable again, the catalogue names neither set: both go.
    writeBytes(catalogue, catalogueBytes);
    const AccountSets::Recovery settled = AccountSets::recoverInterruptedChanges();
    ASSERT_EQ(settled.leftovers.size(), 2);
    for (const AccountSets::Recovery::Leftover &l : settled.leftovers)
        EXPECT_EQ(l.outcome, AccountSets::Recovery::Outcome::Removed) << l.name.toStdString();
    EXPECT_EQ(setFiles(), QStringList{});
}

// ---- A busy database and a full disk ------------------------------------------

TEST_F(RestoreTest, ABusyDatabaseOrAFullDiskFailsTheCommandInTheUsersWordsAndWritesNothing)
{
    Session::state().curOperatorName = u"admin"_s;
    const QString before = TestDb::dump(Db::accountSet());
    // A command: a long log line and a company name, in one transaction.
    const auto command = [] {
        Db::Tx tx;
        Session::writeLog(u"一条记录"_s.repeated(4000));
        Db::execSql(u"update jxc_company set c_name='改过的公司'"_s);
        tx.commit();
    };

    const struct
    {
        const char *name;
        QString text;
        std::function<void()> arrange;
        std::function<void()> undo;
    } cases[] = {
        {"another connection holds the write lock", u"数据库正忙，请稍后再试！"_s, {}, {}},
        {"the disk fills at a write", u"磁盘空间不足，操作未完成！"_s,
         [] {
             Db::setWriteHook([](const QString &sql) {
                 if (sql.startsWith(u"update"_s))
                     throw DbError(DbError::Kind::Statement, u"execSql"_s,
                                   u"database or disk is full"_s, sql, SQLITE_FULL,
                                   Db::accountSet().path(), DbError::Source::Driver);
             });
         },
         [] { Db::setWriteHook({}); }},
        {"the file may grow no more", u"磁盘空间不足，操作未完成！"_s,
         [] {
             Db::getSqlValue(u"pragma max_page_count="_s + Db::getSqlValue(u"pragma page_count"_s));
         },
         [] { Db::getSqlValue(u"pragma max_page_count=1073741823"_s); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Db::Connection> other;
        std::unique_ptr<Db::Tx> held;
        if (!c.arrange) {
            other = std::make_unique<Db::Connection>(u"other"_s);
            other->open(liveFile());
            held = std::make_unique<Db::Tx>(*other); // BEGIN IMMEDIATE
            sqlite3_busy_timeout(Db::accountSet().handle(), 200);
        } else {
            c.arrange();
        }
        try {
            command();
            ADD_FAILURE() << "the command went through";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), c.text);
            EXPECT_FALSE(e.fromDriver());
            EXPECT_FALSE(e.fileUnusable());
            // Shown as written, and the program goes on.
            m_messages.clear();
            EXPECT_FALSE(Errors::handle(std::current_exception()));
            EXPECT_EQ(m_messages.texts(), QStringList{c.text});
        }
        if (c.undo)
            c.undo();
        held.reset();
        other.reset();
        sqlite3_busy_timeout(Db::accountSet().handle(), 5000);
        EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    }
}

// ---- Backup copies --------------------------------------------------------------

TEST_F(RestoreTest, ADamagedCopyNeverTakesABackupsName)
{
    for (int i = 0; i < 300; ++i)
        exec(u"insert into jxc_log (log_note, a_name) values (?, 'admin')"_s, {u"记录 %1"_s.arg(i)});
    m_dataModule->accountSet().close();
    // A table's pages overwritten in the middle of the file: SQLite's copy
    // takes them as they are.
    QByteArray data = bytes(liveFile());
    const int page = 4096;
    ASSERT_GT(data.size(), 12 * page);
    const QString damaged = home() + u"/damaged.db"_s;
    for (int i = data.size() - 6 * page; i < data.size() - 2 * page; ++i)
        data[i] = char(0x5a ^ (i & 0xff));
    writeBytes(damaged, data);

    const QString folder = home() + u"/备份"_s;
    QDir().mkpath(folder);
    const Backup::Copy copy = Backup::copyDatabase(damaged, folder, u"总店"_s);
    EXPECT_FALSE(copy.ok());
    EXPECT_TRUE(copy.error.startsWith(u"数据库文件已损坏："_s)) << copy.error.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
