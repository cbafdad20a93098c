/*
 * Tests account-set management in the catalogue and the restoring of a set's database from a
 * backup. AccountSetsTest opens the catalogue on top of SessionTest's session and checks
 * AccountSets add, modify and delete against jxc_xtzt rows and the data folder's files.
 * RestoreTest makes backups with Backup::copyDatabase and checks two outcomes of
 * Restore::restoreDatabase: it swaps a set's file while the session goes on, or it refuses and
 * leaves the open set's dump and bytes alone. Failures are forced through Db::setWriteHook.
 */
#include "test_ztgl_support.h"

#include "db/dberror.h"
#include "db/sharedquery.h"
#include "schema/schema.h"
#include "services/accountsets.h"
#include "services/backup.h"
#include "services/restore.h"
#include "services/text.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;
using namespace ZtglTest;

namespace {

// ---- Account sets in the catalogue ------------------------------------------

class AccountSetsTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Opens the catalogue holding jxc_xtzt, which the helpers below read through
        // Db::catalogue().
        Db::openCatalogue();
    }

    static qint64 idOf(const QString &sn)
    {
        // A code with no row reads as 0, which the delete tests use to tell that a row is gone.
        return Db::getSqlValue(Db::catalogue(), u"select id from jxc_xtzt where zt_sn=?"_s, {sn})
            .toLongLong();
    }
    static QString defaults()
    {
        // Lists the codes of every set flagged default, in id order and comma-joined, so "100001"
        // alone means exactly one default and any second flag shows as an extra code.
        QStringList sns;
        for (const Db::Row &r : Db::openQuerySelect(
                 Db::catalogue(), u"select zt_sn from jxc_xtzt where zt_default<>0 order by id"_s))
            sns << r.text(u"zt_sn"_s);
        return sns.join(u',');
    }
    static QString fileOf(const QString &sn)
    {
        return AppPaths::dataFile(AccountSets::databaseFileName(sn));
    }
    // A set made as a fresh one is: every table with its default rows.
    QString freshSetDump()
    {
        // The reference file is made in home() rather than in the data folder, so it is not among
        // the files the tests count there.
        const QString path = home() + u"/reference.db"_s;
        Db::Connection::create(path);
        Db::Connection c(u"reference"_s);
        c.open(path);
        Schema::createAllTables(c);
        const QString text = TestDb::dump(c);
        c.close();
        return text;
    }
};

// Two adds take the next codes after 100001 in turn. Each name and note is trimmed and sanitized,
// so "(A&B)" and "!" become full-width. The file is named jxc_ plus the code, and zt_default and
// zt_forbid are 0 with an empty zt_dbpwd.
TEST_F(AccountSetsTest, ANewSetHoldsOnlyDefaultRowsAndTheOpenSetIsUntouched)
{
    // Something of the operator's own in the open set, uncommitted nowhere.
    exec(u"update jxc_company set c_name=?"_s, {u"总店公司"_s});
    // The dump is taken after the company name changes, so any write by the add into the open set
    // would show as a difference at the end.
    const QString openBefore = TestDb::dump(Db::accountSet());

    const QString code = AccountSets::addAccountSet(u"  分店 (A&B)  "_s, u" 备注!  "_s);
    EXPECT_EQ(code, u"100002"_s);
    EXPECT_EQ(AccountSets::addAccountSet(u"仓库"_s, {}), u"100003"_s);

    const Db::Rows rows = Db::openQuerySelect(
        Db::catalogue(), u"select zt_sn, zt_name, zt_default, zt_forbid, zt_note, zt_dbname, "
                         u"zt_dbpwd from jxc_xtzt order by id"_s);
    ASSERT_EQ(rows.count(), 3);
    const Db::Row added = rows[1];
    EXPECT_EQ(added.text(u"zt_sn"_s), u"100002"_s);
    EXPECT_EQ(added.text(u"zt_name"_s), Text::sanitizeText(u"分店 (A&B)"_s));
    EXPECT_EQ(added.text(u"zt_name"_s), u"分店 （A＆B）"_s);
    EXPECT_EQ(added.text(u"zt_default"_s), u"0"_s);
    EXPECT_EQ(added.text(u"zt_forbid"_s), u"0"_s);
    EXPECT_EQ(added.text(u"zt_note"_s), u"备注！"_s);
    EXPECT_EQ(added.text(u"zt_dbname"_s), u"jxc_100002.db"_s);
    EXPECT_EQ(added.text(u"zt_dbpwd"_s), QString());
    EXPECT_EQ(defaults(), u"100001"_s);

    // The new file is a fresh set, closed cleanly.
    EXPECT_EQ(dumpFile(fileOf(u"100002"_s)), freshSetDump());
    EXPECT_FALSE(QFileInfo::exists(fileOf(u"100002"_s) + u"-wal"_s));

    // The session is still on its own set, as it was.
    EXPECT_EQ(QFileInfo(Db::accountSet().path()).fileName(), u"jxc.db"_s);
    EXPECT_EQ(TestDb::dump(Db::accountSet()), openBefore);
}

// A failure injected at the catalogue insert, or while the new set's tables are created, makes the
// add throw DbError. The catalogue dump and the data folder's file list stay unchanged, and the
// final add still gets 100002, so no code was used up.
TEST_F(AccountSetsTest, AFailedAddLeavesNoFileAndNoRow)
{
    const struct
    {
        const char *name;
        QString failingStatement;
    } cases[] = {
        {"catalogue row", u"insert into jxc_xtzt"_s},
        {"tables of the new set", u"jxc_goodslist"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString catalogueBefore = TestDb::dump(Db::catalogue());
        const QStringList filesBefore = dataFiles();
        // The hook sees each SQL statement written and throws on the first one containing the
        // case's text, matched case-insensitively. It is cleared right after the add, so the
        // checks and the next case run without it.
        Db::setWriteHook([&c](const QString &sql) {
            if (sql.contains(c.failingStatement, Qt::CaseInsensitive))
                throw DbError(DbError::Kind::Statement, u"test"_s, u"injected"_s, sql);
        });
        EXPECT_THROW(AccountSets::addAccountSet(u"分店"_s, {}), DbError);
        Db::setWriteHook({});
        EXPECT_EQ(dataFiles(), filesBefore);
        EXPECT_EQ(TestDb::dump(Db::catalogue()), catalogueBefore);
    }
    // Nothing was left in the way of the next add.
    EXPECT_EQ(AccountSets::addAccountSet(u"分店"_s, {}), u"100002"_s);
}

// A file under the next code's name (an add cut off before its catalogue row,
// or a file put there by hand) is never replaced, and it does not block every
// later add: the set takes the next free code.
TEST_F(AccountSetsTest, AnAddStepsOverAFileOfTheNewNameWithoutTouchingIt)
{
    // Files already under 100002 and 100003 are skipped, not overwritten: the add lands on 100004
    // with a non-empty file, and both stray files keep their bytes.
    const QString stray = fileOf(u"100002"_s);
    writeBytes(stray, "someone's file");
    const QString stray2 = fileOf(u"100003"_s);
    writeBytes(stray2, "another");
    EXPECT_EQ(AccountSets::addAccountSet(u"分店"_s, {}), u"100004"_s);
    EXPECT_EQ(bytes(stray), QByteArray("someone's file"));
    EXPECT_EQ(bytes(stray2), QByteArray("another"));
    EXPECT_TRUE(QFileInfo(fileOf(u"100004"_s)).size() > 0);
    // The next add counts on from the catalogue's highest code.
    EXPECT_EQ(AccountSets::addAccountSet(u"仓库"_s, {}), u"100005"_s);
}

// An empty name and a name of spaces only are both refused by add and modify; no file appears and
// the built-in set keeps its name.
TEST_F(AccountSetsTest, AnEmptyNameIsRefusedBeforeAnythingIsMade)
{
    const QStringList filesBefore = dataFiles();
    for (const QString &name : {QString(), u"   "_s}) {
        EXPECT_THROW(AccountSets::addAccountSet(name, u"x"_s), DbError);
        EXPECT_THROW(AccountSets::modifyAccountSet(idOf(u"100001"_s), name, {}, true), DbError);
    }
    EXPECT_EQ(dataFiles(), filesBefore);
    EXPECT_EQ(Db::getSqlValue(Db::catalogue(), u"select zt_name from jxc_xtzt"_s), u"默认帐套"_s);
}

// The steps share one catalogue, each starting from the defaults the last one left. Ticking moves
// the single default flag, and unticking a non-default set changes nothing. Unticking the only
// default, even on the built-in set, leaves 100001 as default. Every modify also trims the name
// and makes the note's '-' full-width.
TEST_F(AccountSetsTest, ModifyKeepsExactlyOneDefault)
{
    AccountSets::addAccountSet(u"分店"_s, {});
    AccountSets::addAccountSet(u"仓库"_s, {});
    const struct
    {
        const char *name;
        QString sn;
        bool tick;
        QString defaultsAfter;
    } steps[] = {
        {"ticking a set takes the flag from the others", u"100002"_s, true, u"100002"_s},
        {"another set modified unticked changes nothing", u"100003"_s, false, u"100002"_s},
        {"ticking the next one moves the flag", u"100003"_s, true, u"100003"_s},
        {"unticking the only default gives it to the built-in set", u"100003"_s, false,
         u"100001"_s},
        {"the built-in set unticked takes it back at once", u"100001"_s, false, u"100001"_s},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        AccountSets::modifyAccountSet(idOf(s.sn), u" 名称 "_s + s.sn, u"注-"_s, s.tick);
        EXPECT_EQ(defaults(), s.defaultsAfter);
        EXPECT_EQ(Db::getSqlValue(Db::catalogue(), u"select zt_name from jxc_xtzt where zt_sn=?"_s,
                                  {s.sn}),
                  u"名称 "_s + s.sn);
        EXPECT_EQ(Db::getSqlValue(Db::catalogue(), u"select zt_note from jxc_xtzt where zt_sn=?"_s,
                                  {s.sn}),
                  u"注－"_s);
    }
}

// Refusals come in a fixed order: default, then built-in, then in use. So the built-in set as
// default, or an open set that is default, gets the default text. A refused case must throw on
// delete and keep its row and file; cases with no refusal are not deleted here.
TEST_F(AccountSetsTest, DeleteGuardsInTheirOrder)
{
    AccountSets::addAccountSet(u"分店"_s, {});
    AccountSets::addAccountSet(u"仓库"_s, {});
    const struct
    {
        const char *name;
        QString sn;
        QString defaultSn;
        QString inUse;
        QString refusal;
    } cases[] = {
        {"the default set", u"100002"_s, u"100002"_s, u"jxc.db"_s,
         u"默认帐套不能删除！"_s},
        {"the default built-in set: default first", u"100001"_s, u"100001"_s, u"jxc.db"_s,
         u"默认帐套不能删除！"_s},
        {"the built-in set", u"100001"_s, u"100002"_s, u"jxc_100003.db"_s,
         u"系统内置帐套不能删除！"_s},
        {"the set in use", u"100003"_s, u"100001"_s, u"jxc_100003.db"_s,
         u"该帐套为当前正在使用帐套，不能删除！"_s},
        {"the set in use that is default", u"100003"_s, u"100003"_s, u"jxc_100003.db"_s,
         u"默认帐套不能删除！"_s},
        {"the open file counts as in use", u"100003"_s, u"100001"_s, QString(), QString()},
        {"another set", u"100002"_s, u"100001"_s, u"jxc.db"_s, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        execCatalogue(u"update jxc_xtzt set zt_default = case when zt_sn=? then 1 else 0 end"_s,
                      {c.defaultSn});
        // curDbFileName names the file the session has open. When it is empty the in-use check
        // still counts the open set's jxc.db, so 100003 is then free to delete.
        Session::state().curDbFileName = c.inUse;
        EXPECT_EQ(AccountSets::deleteRefusal(idOf(c.sn)), c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_THROW(AccountSets::deleteAccountSet(idOf(c.sn)), DbError);
            EXPECT_NE(idOf(c.sn), 0);
            EXPECT_TRUE(QFileInfo::exists(AppPaths::dataFile(
                Db::getSqlValue(Db::catalogue(), u"select zt_dbname from jxc_xtzt where zt_sn=?"_s,
                                {c.sn}))));
        }
    }
    // The open file of the session is in use even with no login state.
    execCatalogue(u"update jxc_xtzt set zt_default = case when zt_sn='100002' then 1 else 0 end"_s);
    Session::state().curDbFileName.clear();
    // With 100002 as default and no curDbFileName, 100001 is refused as built-in, and jxc.db, the
    // session's open file, still counts as in use.
    EXPECT_EQ(AccountSets::deleteRefusal(idOf(u"100001"_s)), u"系统内置帐套不能删除！"_s);
    EXPECT_TRUE(AccountSets::isInUse(u"jxc.db"_s));
    EXPECT_FALSE(AccountSets::isInUse(u"jxc_100002.db"_s));
}

// The delete removes the row, then the set's file with its -wal and -shm files, and leaves the
// other set and the session's file. With no default left in the catalogue, 100001 becomes default
// again.
TEST_F(AccountSetsTest, DeleteRemovesTheRowThenTheFileWithItsSideFiles)
{
    AccountSets::addAccountSet(u"分店"_s, {});
    AccountSets::addAccountSet(u"仓库"_s, {});
    const QString file = fileOf(u"100002"_s);
    writeBytes(file + u"-wal"_s, "wal");
    writeBytes(file + u"-shm"_s, "shm");
    // A catalogue that lost its default gets the built-in set back as default.
    execCatalogue(u"update jxc_xtzt set zt_default=0"_s);

    AccountSets::deleteAccountSet(idOf(u"100002"_s));
    EXPECT_EQ(idOf(u"100002"_s), 0);
    for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s})
        EXPECT_FALSE(QFileInfo::exists(file + suffix)) << suffix.toStdString();
    EXPECT_TRUE(QFileInfo::exists(fileOf(u"100003"_s)));
    EXPECT_EQ(defaults(), u"100001"_s);
    EXPECT_TRUE(QFileInfo::exists(liveFile()));
}

// The file leaves its name inside the delete's transaction; when that is
// rolled back (a failed commit), the file takes its name again.
TEST_F(AccountSetsTest, ADeleteRolledBackLeavesTheSetWholeUnderItsName)
{
    AccountSets::addAccountSet(u"分店"_s, {});
    const QString file = fileOf(u"100002"_s);
    {
        Db::Connection set(u"branch"_s);
        set.open(file);
        Db::Tx tx(set);
        // The committed change gives the file bytes of its own to compare after the rolled-back
        // delete.
        Db::execSql(set, u"update jxc_company set c_name='分店公司'"_s);
        tx.commit();
        set.close();
    }
    const QByteArray before = bytes(file);
    {
        // The transaction leaves scope without commit. deleteAccountSetRow still returns the row's
        // file name, and the file has already left its name before the rollback.
        Db::Tx tx(Db::catalogue());
        EXPECT_EQ(AccountSets::deleteAccountSetRow(idOf(u"100002"_s)), u"jxc_100002.db"_s);
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    // After finishDeletes the row is back, the file holds its old bytes, and no ".palvex-" file
    // remains in the data folder.
    AccountSets::finishDeletes();
    EXPECT_NE(idOf(u"100002"_s), 0);
    EXPECT_EQ(bytes(file), before);
    for (const QString &f : dataFiles())
        EXPECT_FALSE(f.startsWith(u".palvex-"_s)) << f.toStdString();

    // Committed, the file goes with its side files.
    writeBytes(file + u"-wal"_s, "wal");
    AccountSets::deleteAccountSet(idOf(u"100002"_s));
    EXPECT_EQ(idOf(u"100002"_s), 0);
    for (const QString &f : dataFiles())
        EXPECT_FALSE(f.startsWith(u".palvex-"_s) || f.startsWith(u"jxc_100002"_s)) << f.toStdString();
}

// A zt_dbname that leads out of the data folder, or that names codeinfo.db inside it, makes delete
// throw and keep the row; neither file is touched.
TEST_F(AccountSetsTest, DeleteNeverRemovesAFileOutsideTheDataFolder)
{
    AccountSets::addAccountSet(u"分店"_s, {});
    const QString outside = home() + u"/precious.db"_s;
    writeBytes(outside, "keep");
    for (const QString &name : {u"../precious.db"_s, u"codeinfo.db"_s}) {
        SCOPED_TRACE(name.toStdString());
        execCatalogue(u"update jxc_xtzt set zt_dbname=? where zt_sn='100002'"_s, {name});
        EXPECT_THROW(AccountSets::deleteAccountSet(idOf(u"100002"_s)), DbError);
        EXPECT_NE(idOf(u"100002"_s), 0);
    }
    EXPECT_EQ(bytes(outside), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo::exists(AppPaths::dataFile(u"codeinfo.db"_s)));
}

// ---- Restore -------------------------------------------------------------------

class RestoreTest : public SessionTest
{
protected:
    // A backup of the open set as the backup windows make it.
    QString backupOfLiveSet()
    {
        // The folder name holds a space and '#', so backups are written and read under such a
        // path; copy.file is the backup's path.
        const QString folder = home() + u"/备份 #1"_s;
        QDir().mkpath(folder);
        const Backup::Copy copy = Backup::copyDatabase(liveFile(), folder, u"总店"_s);
        EXPECT_TRUE(copy.ok()) << copy.error.toStdString();
        return copy.file;
    }
    static QString companyName()
    {
        return Db::getSqlValue(u"select c_name from jxc_company"_s);
    }
    // Every file that the restore may leave behind in data/.
    static bool noLeftovers()
    {
        for (const QString &f : dataFiles())
            if (f.contains(u".palvex-"_s) || f.endsWith(u".tmp"_s))
                return false;
        return true;
    }
};

// Each bad source is refused with a reason starting with its case's text, and checkBackupFile
// returns exactly the same reason. The open set stays open with the same dump and bytes, and
// nothing is left over; the good backup passes with an empty reason.
TEST_F(RestoreTest, RefusedFilesLeaveTheLiveSetUntouched)
{
    exec(u"update jxc_company set c_name=?"_s, {u"现在的公司"_s});
    const QString good = backupOfLiveSet();

    const QString foreign = home() + u"/other program.db"_s;
    {
        Db::Connection::create(foreign);
        Db::Connection c(u"foreign"_s);
        c.open(foreign);
        Db::Tx tx(c);
        // A database that has a jxc_admin table but not the rest of a set's tables is refused as
        // not an account-set backup, the same as the empty file.
        Db::execSql(c, u"create table jxc_admin (id integer, a_name text)"_s);
        Db::execSql(c, u"create table t (x)"_s);
        tx.commit();
    }
    const QString damaged = home() + u"/damaged.DAT"_s;
    {
        QByteArray data = bytes(good);
        ASSERT_GT(data.size(), 40 * 4096);
        // Overwrites bytes 8192 to 163839 and leaves the first 8192 intact, so the file is refused
        // as damaged rather than as not a database.
        for (int i = 4096 * 2; i < 4096 * 40; ++i)
            data[i] = char(0x5a ^ (i & 0xff));
        writeBytes(damaged, data);
    }
    const QString text = home() + u"/notes.DAT"_s;
    writeBytes(text, QByteArray("这不是数据库 ").repeated(200));
    const QString empty = home() + u"/empty.DAT"_s;
    writeBytes(empty, {});

    const QString notDatabase = u"不是有效的数据库文件："_s;
    const QString notAccountSet = u"不是帐套数据库的备份文件："_s;
    const struct
    {
        const char *name;
        QString file;
        QString reason;
    } cases[] = {
        {"a text file", text, notDatabase},
        {"an empty file", empty, notAccountSet},
        {"another program's database", foreign, notAccountSet},
        {"a damaged backup", damaged, u"数据库文件已损坏："_s},
        {"a missing file", home() + u"/none.DAT"_s, u"文件不存在："_s},
        {"a folder", home(), u"文件不存在："_s},
    };
    const QString liveBefore = TestDb::dump(Db::accountSet());
    const QByteArray liveBytes = bytes(liveFile());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString reason = Restore::restoreDatabase(c.file, u"jxc.db"_s);
        EXPECT_TRUE(reason.startsWith(c.reason)) << reason.toStdString();
        EXPECT_EQ(Restore::checkBackupFile(c.file), reason);
        EXPECT_TRUE(Db::accountSet().isOpen());
        EXPECT_EQ(TestDb::dump(Db::accountSet()), liveBefore);
        EXPECT_EQ(bytes(liveFile()), liveBytes);
        EXPECT_TRUE(noLeftovers()) << dataFiles().join(u' ').toStdString();
    }
    EXPECT_EQ(Restore::checkBackupFile(good), QString());
}

// A good restore closes the shared queries on the set and reopens jxc.db with exactly the backup's
// content; it passes the integrity check and leaves nothing over. Later writes reach the restored
// file and a reopened query, while the backup's bytes stay unchanged.
TEST_F(RestoreTest, AGoodRestoreReplacesTheDataAndTheSessionGoesOn)
{
    exec(u"update jxc_company set c_name=?"_s, {u"备份时的公司"_s});
    const QString backup = backupOfLiveSet();
    const QString atBackup = TestDb::dump(Db::accountSet());
    exec(u"update jxc_company set c_name=?"_s, {u"后来的公司"_s});
    exec(u"insert into jxc_log (log_note, a_name) values ('后来', 'admin')"_s);

    // A grid's shared query on the set lets go of the old file's rows.
    m_dataModule->registerQuery(u"Q_Company"_s, u"select c_name from jxc_company"_s);
    Db::SharedQuery &query = Db::query(u"Q_Company"_s);
    query.open();
    ASSERT_TRUE(query.isOpen());

    EXPECT_EQ(Restore::restoreDatabase(backup, u"jxc.db"_s), QString());
    EXPECT_FALSE(query.isOpen());
    EXPECT_EQ(QFileInfo(Db::accountSet().path()).fileName(), u"jxc.db"_s);
    EXPECT_EQ(companyName(), u"备份时的公司"_s);
    EXPECT_EQ(TestDb::dump(Db::accountSet()), atBackup);
    EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));
    EXPECT_TRUE(noLeftovers()) << dataFiles().join(u' ').toStdString();

    // The session writes on the restored file, and the backup is as it was.
    const QByteArray backupBytes = bytes(backup);
    exec(u"update jxc_company set c_name=?"_s, {u"恢复后的公司"_s});
    EXPECT_EQ(companyName(), u"恢复后的公司"_s);
    query.open();
    EXPECT_EQ(query.rows()[0].text(u"c_name"_s), u"恢复后的公司"_s);
    EXPECT_EQ(bytes(backup), backupBytes);
}

TEST_F(RestoreTest, AnotherSetIsRestoredWithoutTouchingTheOpenOne)
{
    exec(u"update jxc_company set c_name=?"_s, {u"总店的公司"_s});
    const QString backup = backupOfLiveSet();
    const QString source = dumpFile(backup);
    exec(u"update jxc_company set c_name=?"_s, {u"总店现在"_s});
    const QString liveBefore = TestDb::dump(Db::accountSet());

    // A set whose file was lost is given one; an existing one is replaced.
    const QString other = AppPaths::dataFile(u"jxc_100002.db"_s);
    // The first pass restores into a set that has no file yet; the second replaces the file the
    // first pass made. Both passes leave the open set untouched.
    for (const char *name : {"missing file", "existing file"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Restore::restoreDatabase(backup, u"jxc_100002.db"_s), QString());
        EXPECT_EQ(dumpFile(other), source);
        EXPECT_EQ(TestDb::dump(Db::accountSet()), liveBefore);
        EXPECT_TRUE(noLeftovers());
    }
}

// Restoring from a WAL-mode set file read in place leaves the source folder's file list as it was,
// with no files added beside it.
TEST_F(RestoreTest, AWalModeDatabaseIsReadWithoutLeavingFilesBesideIt)
{
    // A copy of a set's database file taken as a plain file (in WAL mode).
    const QString chosen = home() + u"/拷贝/jxc.db"_s;
    QDir().mkpath(QFileInfo(chosen).absolutePath());
    Db::Connection::create(chosen);
    {
        Db::Connection c(u"copy"_s);
        c.open(chosen);
        Schema::createAllTables(c);
        Db::Tx tx(c);
        Db::execSql(c, u"update jxc_company set c_name='拷贝的公司'"_s);
        tx.commit();
        c.close();
    }
    const QStringList beside = QDir(QFileInfo(chosen).absolutePath()).entryList(QDir::Files);
    EXPECT_EQ(Restore::restoreDatabase(chosen, u"jxc.db"_s), QString());
    EXPECT_EQ(companyName(), u"拷贝的公司"_s);
    EXPECT_EQ(QDir(QFileInfo(chosen).absolutePath()).entryList(QDir::Files), beside);
}

TEST_F(RestoreTest, AFailedSwapPutsTheOldFileBack)
{
    // A target that cannot be replaced by a file (a folder of its name).
    const QString backup = backupOfLiveSet();
    // A non-empty folder under the target's name cannot be replaced: the restore returns a reason,
    // the folder and its content survive, and nothing is left in the data folder.
    QDir().mkpath(AppPaths::dataFile(u"jxc_100009.db"_s) + u"/inside"_s);
    EXPECT_FALSE(Restore::restoreDatabase(backup, u"jxc_100009.db"_s).isEmpty());
    EXPECT_TRUE(QFileInfo(AppPaths::dataFile(u"jxc_100009.db"_s) + u"/inside"_s).isDir());
    EXPECT_TRUE(noLeftovers()) << dataFiles().join(u' ').toStdString();
    // A name with a folder in it is refused before anything is read.
    EXPECT_FALSE(Restore::restoreDatabase(backup, u"../jxc.db"_s).isEmpty());
    EXPECT_TRUE(Db::accountSet().isOpen());
}

} // namespace
