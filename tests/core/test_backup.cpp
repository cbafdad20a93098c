/*
 * Tests the Backup service: naming a copy, copying an account-set database into a folder, pruning
 * old copies, and backupDatabase, which reads the folder and days kept from the jxc_backup table
 * and copies the set the session state names. The fixture points the session at jxc.db and makes a
 * backup folder whose name holds a blank, a '#' and non-ASCII text. Helpers commit log notes,
 * replace the settings row, backdate files and read a copy's log notes through a separate
 * connection. Failures come back as text in the result, and several tests check that no message is
 * shown.
 */
#include "apppaths.h"
#include "clock.h"
#include "db/connection.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "services/backup.h"
#include "services/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class BackupTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // backupDatabase takes the file of the copy and the set name in its file name from these
        // two fields.
        Session::state().curDbFileName = u"jxc.db"_s;
        Session::state().curAccountSetName = u"总店"_s;
        m_folder = home() + u"/备份 #1"_s;
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }
    void TearDown() override
    {
        // Resetting the whole session state keeps one test's file and set names from reaching the
        // next.
        Session::state() = {};
        AccountSetTest::TearDown();
    }

    // Commits the note in its own transaction, so a copy taken afterwards sees it as committed
    // data.
    static void writeLog(const QString &note)
    {
        Db::Tx tx;
        Session::writeLog(note);
        tx.commit();
    }
    static void setBackupSettings(const QString &path, const QVariant &days)
    {
        Db::Tx tx;
        // Deleting first leaves exactly one settings row, the one backupDatabase is expected to
        // read.
        Db::execSql(u"DELETE FROM jxc_backup"_s);
        Db::execSql(u"INSERT INTO jxc_backup (back_auto, back_sj, back_days, back_path, back_exit) "
                    "VALUES (0, 1, ?, ?, 0)"_s,
                    {days, path});
        tx.commit();
    }
    // The log notes of a database file, read through a connection of its own.
    static QStringList logNotesOf(const QString &file)
    {
        Db::Connection copy(u"backup-check"_s);
        copy.open(file);
        QStringList notes;
        for (const Db::Row &r :
             Db::openQuerySelect(copy, u"SELECT log_note FROM jxc_log ORDER BY id"_s))
            notes << r.text(u"log_note"_s);
        // Every copy read here must also pass the integrity check, so it is a whole database and
        // not merely readable.
        EXPECT_TRUE(TestDb::integrityOk(copy));
        return notes;
    }
    QStringList folderEntries() const
    {
        // Hidden and system files are listed too, so any left-over temporary file would show up in
        // the checks.
        return QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    void makeFile(const QString &name, const QDateTime &modified)
    {
        QFile f(m_folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old copy");
        // Written out first: a later flush would stamp the time anew.
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    // Enough pages for a copy of many steps: `rows` rows of 4000 bytes.
    static void fillSet(int rows)
    {
        Db::Tx tx;
        Db::execSql(u"CREATE TABLE filler (b BLOB)"_s);
        // The recursive CTE counts from 1 to `rows` and inserts one random 4000-byte blob per
        // number.
        Db::execSql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO filler SELECT randomblob(4000) FROM n"_s,
                    {rows});
        tx.commit();
    }

    QString m_folder;
};

mode_t modeOf(const QString &path)
{
    struct stat info;
    // Only the permission bits are kept, so a plain readable file gives 0644. A failed stat gives
    // 0, which matches no expected mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(BackupTest, FileNameIsSetNameInfixAndTwoDigitTime)
{
    const QDateTime at(QDate(2019, 4, 6), QTime(14, 5, 9));
    struct Case
    {
        const char *what;
        QString name;
        QString infix;
        QString expected;
    } cases[] = {
        {"plain", u"总店"_s, {}, u"总店19_04_06_14_05_09.DAT"_s},
        {"settlement copy", u"总店"_s, u"(数据结算)"_s, u"总店(数据结算)19_04_06_14_05_09.DAT"_s},
        {"separators stay in the folder", u"../分店/二"_s, {}, u".._分店_二19_04_06_14_05_09.DAT"_s},
    };
    // The name is the set name, then the infix, then two-digit year, month, day, hour, minute and
    // second joined by underscores, then .DAT. Each '/' in the set name becomes '_' so the copy
    // cannot land outside the folder, while the dots stay.
    for (const Case &c : cases)
        EXPECT_EQ(Backup::fileName(c.name, c.infix, at), c.expected) << c.what;
}

TEST_F(BackupTest, CopyIsNamedAfterTheClockAndHoldsTheData)
{
    writeLog(u"已提交"_s);
    Clock::setFixed(QDateTime(QDate(2019, 4, 6), QTime(14, 5, 9)));

    const Backup::Copy copy =
        Backup::copyDatabase(AppPaths::dataFile(u"jxc.db"_s), m_folder, u"总店"_s);

    ASSERT_TRUE(copy.ok()) << copy.error.toStdString();
    EXPECT_EQ(copy.file, m_folder + u"/总店19_04_06_14_05_09.DAT"_s);
    EXPECT_EQ(folderEntries(), QStringList{u"总店19_04_06_14_05_09.DAT"_s});
    // The copy's modification time is stamped from Clock, not from the wall clock, so it equals
    // the fixed time to the second.
    EXPECT_EQ(QFileInfo(copy.file).lastModified(), Clock::now());
    EXPECT_TRUE(logNotesOf(copy.file).contains(u"已提交"_s));
}

// The session may be in the middle of a command when the timer fires, or
// have the database closed (the account-set window): the copy holds what
// was committed and nothing else, and the session's command goes on.
TEST_F(BackupTest, CopyTakesCommittedDataOnlyWhetherInATransactionOrDisconnected)
{
    writeLog(u"已提交"_s);
    const QString source = AppPaths::dataFile(u"jxc.db"_s);
    {
        Db::Tx tx;
        Session::writeLog(u"未提交"_s);
        // The copy is taken while the session's own transaction holds an uncommitted note.
        const Backup::Copy copy = Backup::copyDatabase(source, m_folder, u"总店"_s);
        ASSERT_TRUE(copy.ok()) << copy.error.toStdString();
        const QStringList notes = logNotesOf(copy.file);
        EXPECT_TRUE(notes.contains(u"已提交"_s));
        EXPECT_FALSE(notes.contains(u"未提交"_s));
        // The session's transaction is untouched and still commits.
        Session::writeLog(u"之后"_s);
        tx.commit();
    }
    EXPECT_EQ(Db::getSqlValue(u"SELECT count(*) FROM jxc_log WHERE log_note IN ('未提交', '之后')"_s),
              u"2"_s);

    Db::accountSet().close();
    // Names resolve to the second. Moving the clock on one second gives this copy a name of its
    // own instead of replacing the first copy.
    Clock::setFixed(Clock::now().addSecs(1));
    // With the session's connection closed, the copy still works from the file path alone.
    const Backup::Copy closed = Backup::copyDatabase(source, m_folder, u"总店"_s);
    ASSERT_TRUE(closed.ok()) << closed.error.toStdString();
    EXPECT_TRUE(logNotesOf(closed.file).contains(u"之后"_s));
}

TEST_F(BackupTest, CopyReplacesAFileOfTheSameNameAndLeavesNoTemporaryFile)
{
    writeLog(u"已提交"_s);
    const QString name = Backup::fileName(u"总店"_s, {}, Clock::now());
    // A day-old file already has the name the copy is about to get.
    makeFile(name, Clock::now().addDays(-1));

    const Backup::Copy copy =
        Backup::copyDatabase(AppPaths::dataFile(u"jxc.db"_s), m_folder, u"总店"_s);

    ASSERT_TRUE(copy.ok()) << copy.error.toStdString();
    // One entry left means the old file was replaced and no temporary file of the copy stayed in
    // the folder.
    EXPECT_EQ(folderEntries(), QStringList{name});
    EXPECT_TRUE(logNotesOf(copy.file).contains(u"已提交"_s));
}

// Another user of the machine who shares the books reads the copies as
// they read any file of this user.
TEST_F(BackupTest, ACopyHasThePermissionsOfAnyNewFileOfTheUser)
{
    const struct
    {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {002, 0664}, {077, 0600}};
    for (const auto &c : cases) {
        const mode_t before = ::umask(c.umask);
        const Backup::Copy copy =
            Backup::copyDatabase(AppPaths::dataFile(u"jxc.db"_s), m_folder, u"总店"_s);
        ::umask(before);
        ASSERT_TRUE(copy.ok()) << copy.error.toStdString();
        EXPECT_EQ(modeOf(copy.file), c.mode) << std::oct << c.umask;
    }
}

// The copy goes in steps and reports each; the session commits in the
// middle of it without waiting, and the copy is still the set as it was
// when the copy began, never started again.
TEST_F(BackupTest, CopyGoesInStepsAsTheSnapshotOfItsStartWhileTheSessionCommits)
{
    // 600 rows of 4000 bytes make the set large enough that the total passes 600 pages and the
    // copy needs many steps.
    fillSet(600);
    writeLog(u"之前"_s);
    QList<qint64> done;
    qint64 total = -1;
    bool committed = false;
    const Backup::Copy copy = Backup::copyDatabase(
        AppPaths::dataFile(u"jxc.db"_s), m_folder, u"总店"_s, {},
        [&](qint64 pages, qint64 of) {
            done << pages;
            total = of;
            // Committing only once keeps the count of that note at one for the last check.
            if (!committed && pages > 0) {
                committed = true;
                writeLog(u"复制中"_s);
            }
        });

    ASSERT_TRUE(copy.ok()) << copy.error.toStdString();
    EXPECT_TRUE(committed);
    EXPECT_GT(total, 600);
    ASSERT_FALSE(done.isEmpty());
    EXPECT_EQ(done.first(), 0);
    EXPECT_EQ(done.last(), total);
    // A sorted sequence shows the copy never started over after the commit. At least 10 distinct
    // counts show it went in steps.
    EXPECT_TRUE(std::is_sorted(done.cbegin(), done.cend()));
    const QSet<qint64> distinct(done.cbegin(), done.cend());
    EXPECT_GE(distinct.size(), 10);
    const QStringList notes = logNotesOf(copy.file);
    EXPECT_TRUE(notes.contains(u"之前"_s));
    // The copy holds the set as it was at its start: the note committed mid-copy is absent from
    // it, yet present once in the live set.
    EXPECT_FALSE(notes.contains(u"复制中"_s));
    EXPECT_EQ(Db::getSqlValue(u"SELECT count(*) FROM jxc_log WHERE log_note='复制中'"_s), u"1"_s);
}

TEST_F(BackupTest, FailedCopyGivesTheReasonAndLeavesNothing)
{
    // Two traps are set up: a plain file where a folder is named, and 4096 bytes of 'x' where a
    // database is named.
    writeFile(u"not a folder"_s, "x");
    writeFile(u"data/broken.db"_s, QByteArray(4096, 'x'));
    const QString source = AppPaths::dataFile(u"jxc.db"_s);
    struct Case
    {
        const char *what;
        QString source;
        QString folder;
        QString reasonStart;
    } cases[] = {
        {"folder is a file", source, home() + u"/not a folder"_s, u"文件夹不存在："_s},
        {"folder missing", source, home() + u"/无此文件夹"_s, u"文件夹不存在："_s},
        {"folder empty", source, {}, u"文件夹不存在："_s},
        {"source missing", AppPaths::dataFile(u"jxc_100009.db"_s), m_folder, u"数据库文件不存在："_s},
        {"source not a database", AppPaths::dataFile(u"broken.db"_s), m_folder, u"无法复制数据库："_s},
    };
    // Every failure must start with its reason prefix and leave both the file field and the backup
    // folder empty. An empty folder string counts as a folder that does not exist.
    for (const Case &c : cases) {
        const Backup::Copy copy = Backup::copyDatabase(c.source, c.folder, u"总店"_s);
        EXPECT_FALSE(copy.ok()) << c.what;
        EXPECT_TRUE(copy.error.startsWith(c.reasonStart)) << c.what << ": " << copy.error.toStdString();
        EXPECT_TRUE(copy.file.isEmpty()) << c.what;
        EXPECT_EQ(folderEntries(), QStringList{}) << c.what;
    }
}

TEST_F(BackupTest, PruneDeletesCopiesOlderThanTheDaysKept)
{
    // Times are set from today's midnight, so the cutoff is tested right at a day boundary.
    const QDateTime midnight(Clock::today(), QTime(0, 0));
    struct File
    {
        QString name;
        QDateTime modified;
    };
    // With 7 days kept, the cutoff is midnight seven days back: a file one minute before it goes,
    // and a file exactly at it stays. The lower-case .dat copy of another set goes too. 说明.txt and
    // 今天.DAT stay, since they lack the shape of a copy. That deletes 4 of the 8 files.
    const QList<File> files = {
        {u"总店26_12_04_23_59_00.DAT"_s, midnight.addDays(-8).addSecs(23 * 3600 + 59 * 60)},
        {u"总店26_12_04_00_00_01.DAT"_s, midnight.addDays(-8).addSecs(1)},
        {u"总店26_12_06_12_00_00.DAT"_s, midnight.addDays(-6).addSecs(12 * 3600)},
        {u"总店26_12_05_00_00_00.DAT"_s, midnight.addDays(-7)},
        {u"分店26_11_01_09_00_00.DAT"_s, midnight.addDays(-41)},
        {u"分店26_11_01_09_00_00.dat"_s, midnight.addDays(-41).addSecs(60)},
        {u"说明.txt"_s, midnight.addDays(-100)},
        {u"今天.DAT"_s, Clock::now()},
    };
    struct Case
    {
        const char *what;
        int days;
        QStringList kept;
    } cases[] = {
        {"7 days", 7,
         {u"今天.DAT"_s, u"总店26_12_05_00_00_00.DAT"_s, u"总店26_12_06_12_00_00.DAT"_s,
          u"说明.txt"_s}},
        {"0 keeps all", 0, {}},
        {"negative keeps all", -3, {}},
    };
    for (const Case &c : cases) {
        // The folder is emptied and filled anew for each case, so every case starts from the same
        // files.
        for (const QString &name : folderEntries())
            QFile::remove(m_folder + u'/' + name);
        for (const File &f : files)
            makeFile(f.name, f.modified);
        QStringList all;
        for (const File &f : files)
            all << f.name;
        all.sort();
        // An empty kept list means every file stays, as with 0 or negative days, where prune
        // deletes nothing.
        QStringList kept = c.kept.isEmpty() ? all : c.kept;
        kept.sort();

        const int deleted = Backup::prune(m_folder, c.days);

        QStringList left = folderEntries();
        left.sort();
        EXPECT_EQ(left, kept) << c.what;
        // prune returns the number of files it removed.
        EXPECT_EQ(deleted, all.size() - kept.size()) << c.what;
    }
}

// The backup folder is the user's choice and may hold other programs'
// files: only names of the shape of a copy of an account set are pruned.
TEST_F(BackupTest, PruneDeletesOnlyFilesNamedAsACopyOfAnAccountSet)
{
    const QDateTime old = Clock::now().addDays(-30);
    const struct
    {
        QString name;
        bool deleted;
    } cases[] = {
        {u"总店19_04_06_14_05_09.DAT"_s, true},
        {u"分店19_04_06_14_05_09.dat"_s, true},      // another set, renamed by hand
        {u"总店结转前19_04_06_14_05_09.DAT"_s, true}, // with an infix
        {u"savegame.dat"_s, false},
        {u"other-program.DAT"_s, false},
        {u"notes.txt"_s, false},
        {u"19_04_06_14_05_09.DAT"_s, false},           // no set name
        {u"总店19_13_06_14_05_09.DAT"_s, false},       // month 13
        {u"总店19_04_06_24_05_09.DAT"_s, false},       // hour 24
        {u"总店19_04_06_14_05_9.DAT"_s, false},        // one digit
        {u"总店19_04_06_14_05_09.DAT.bak"_s, false},
        {u"总店19_04_06_14_05_09.DATA"_s, false},
    };
    QStringList kept;
    for (const auto &c : cases) {
        makeFile(c.name, old);
        if (!c.deleted)
            kept << c.name;
    }
    kept.sort();

    // Only the first three names match: a non-empty prefix, six two-digit fields within the range
    // of a date and time, and .DAT in either case. A missing prefix, month 13, hour 24, a
    // one-digit field or any other ending keeps the file.
    EXPECT_EQ(Backup::prune(m_folder, 7), 3);
    QStringList left = folderEntries();
    left.sort();
    EXPECT_EQ(left, kept);
}

TEST_F(BackupTest, BackupWithoutAFolderDoesNothingSilently)
{
    // An empty path and a path of blanks both count as no folder.
    for (const QString &path : {QString(), u"  "_s}) {
        setBackupSettings(path, 7);
        const Backup::Outcome outcome = Backup::backupDatabase();
        EXPECT_FALSE(outcome.made);
        EXPECT_EQ(outcome.failure, QString());
    }
    Db::Tx tx;
    Db::execSql(u"DELETE FROM jxc_backup"_s);
    tx.commit();
    // With no settings row at all, the result is the same: nothing made, no failure and no file.
    const Backup::Outcome outcome = Backup::backupDatabase();
    EXPECT_FALSE(outcome.made);
    EXPECT_FALSE(outcome.failed());
    EXPECT_TRUE(m_messages.shown().isEmpty());
    EXPECT_EQ(folderEntries(), QStringList{});
}

TEST_F(BackupTest, BackupCopiesTheCurrentSetAndPrunes)
{
    const QDateTime midnight(Clock::today(), QTime(0, 0));
    // With 7 days kept, the other set's copy from 11 days back is pruned after the copy is made,
    // while the 4-day-old copy stays.
    makeFile(u"分店26_12_01_08_00_00.DAT"_s, midnight.addDays(-11));
    makeFile(u"总店26_12_08_08_00_00.DAT"_s, midnight.addDays(-4));
    setBackupSettings(m_folder, 7);

    const Backup::Outcome outcome = Backup::backupDatabase();

    EXPECT_TRUE(outcome.made);
    EXPECT_EQ(outcome.failure, QString());
    EXPECT_TRUE(m_messages.shown().isEmpty());
    // The second entry is the new copy, named from Clock::now().
    EXPECT_EQ(folderEntries(),
              (QStringList{u"总店26_12_08_08_00_00.DAT"_s, u"总店26_12_12_10_00_00.DAT"_s}));
}

TEST_F(BackupTest, FailedBackupIsReportedAndPrunesNothing)
{
    const QDateTime midnight(Clock::today(), QTime(0, 0));
    makeFile(u"总店26_11_01_08_00_00.DAT"_s, midnight.addDays(-41));
    // The settings name a folder; the data file is gone.
    setBackupSettings(m_folder, 7);
    Session::state().curDbFileName = u"jxc_100009.db"_s;

    Backup::Outcome outcome = Backup::backupDatabase();

    EXPECT_FALSE(outcome.made);
    EXPECT_EQ(outcome.failure,
              u"备份失败：数据库文件不存在："_s + AppPaths::dataFile(u"jxc_100009.db"_s));
    // The failure is the copy's reason behind a prefix, and the 41-day-old copy is still there
    // because pruning runs only after a copy is made.
    EXPECT_EQ(folderEntries(), QStringList{u"总店26_11_01_08_00_00.DAT"_s});

    // A folder that is a file.
    Session::state().curDbFileName = u"jxc.db"_s;
    writeFile(u"not a folder"_s, "x");
    setBackupSettings(home() + u"/not a folder"_s, 7);
    // A plain file named as the folder fails the same way and reports the configured path.
    outcome = Backup::backupDatabase();
    EXPECT_FALSE(outcome.made);
    EXPECT_EQ(outcome.failure, u"备份失败：文件夹不存在："_s + home() + u"/not a folder"_s);
    // Core tells nothing itself: the window shows the text.
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

TEST_F(BackupTest, BackupWithTheDatabaseClosedReportsAndDoesNotThrow)
{
    setBackupSettings(m_folder, 7);
    Db::accountSet().close();

    // With the set closed, the failure carries a reason after the prefix instead of an exception
    // escaping.
    const Backup::Outcome outcome = Backup::backupDatabase();

    EXPECT_FALSE(outcome.made);
    EXPECT_TRUE(outcome.failure.startsWith(u"备份失败："_s)) << outcome.failure.toStdString();
    EXPECT_GT(outcome.failure.size(), QString(u"备份失败："_s).size());
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

} // namespace
