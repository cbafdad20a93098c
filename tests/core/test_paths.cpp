/*
 * Tests where the program keeps its files and two small services beside them. The root is chosen
 * from PALVEX_HOME, the portable marker or the per-user data folder, and older books left beside
 * the program are detected. Shipped files are installed once, the fixture's clock can be fixed,
 * and an instance lock is tested. Tests that change the program folder, the environment or the
 * application name restore them and call AppPaths::reset at the end. That way later tests see the
 * fixture's home as the root again.
 */
#include "apppaths.h"
#include "clock.h"
#include "fixture.h"
#include "instancelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

using PathsTest = HomeTest;

// Returns an empty array when the file cannot be opened, so a missing file never equals the
// expected content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(PathsTest, RootIsTheHomeFolder)
{
    // The root is compared in its cleaned form. dataFile places files under data/, while path
    // resolves names relative to the root itself.
    EXPECT_EQ(AppPaths::root(), QDir::cleanPath(home()));
    EXPECT_EQ(AppPaths::dataFile(QStringLiteral("jxc.db")), home() + QStringLiteral("/data/jxc.db"));
    EXPECT_EQ(AppPaths::path(QStringLiteral("模板文件/a.xls")), home() + QStringLiteral("/模板文件/a.xls"));
}

// Where the books live without PALVEX_HOME: beside the program only when it
// is marked portable, else in the per-user data folder, so a program run
// from a build folder never keeps its books there.
TEST_F(PathsTest, TheRootIsTheEnvironmentsThePortableProgramsOrTheUsers)
{
    // The program folder name holds a space, a hash and non-Latin letters, so the root must
    // survive such paths.
    const QString program = home() + u"/程序 #1"_s;
    const QString userData = home() + u"/用户数据"_s;
    ASSERT_TRUE(QDir().mkpath(program));
    // The per-user root ends in the application name, so the name is fixed here and the old one
    // restored at the end.
    const QString appName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(u"Palvex"_s);
    qputenv("XDG_DATA_HOME", userData.toUtf8());
    AppPaths::setProgramDir(program);
    struct Case
    {
        const char *what;
        QString env;
        bool marker;
        QString root;
    } cases[] = {
        {"per-user, though the program folder is writable", {}, false, userData + u"/Palvex"_s},
        {"portable", {}, true, program},
        {"environment before the marker", home() + u"/家"_s, true, home() + u"/家"_s},
        {"environment", home() + u"/家"_s, false, home() + u"/家"_s},
    };
    // The marker is removed at the start of each round, so it exists only in the cases that create
    // it.
    for (const Case &c : cases) {
        QFile::remove(program + u"/palvex.portable"_s);
        if (c.marker) {
            QFile marker(program + u"/palvex.portable"_s);
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        }
        if (c.env.isEmpty())
            qunsetenv("PALVEX_HOME");
        else
            qputenv("PALVEX_HOME", c.env.toUtf8());
        // Forces the root to be worked out again from the current environment and marker.
        AppPaths::reset();
        EXPECT_EQ(AppPaths::root(), c.root) << c.what;
        EXPECT_EQ(AppPaths::dataDir(), c.root + u"/data"_s) << c.what;
        // Asking for the root leaves the chosen folder existing on disk.
        EXPECT_TRUE(QFileInfo(c.root).isDir()) << c.what;
    }
    AppPaths::setProgramDir({});
    qunsetenv("XDG_DATA_HOME");
    QCoreApplication::setApplicationName(appName);
    qputenv("PALVEX_HOME", home().toUtf8());
    AppPaths::reset();
}

// Books an earlier release kept beside the program are found, and only
// when they are not the root's own.
TEST_F(PathsTest, BooksBesideTheProgramAreFoundWhenTheRootIsElsewhere)
{
    const QString program = home() + u"/程序"_s;
    AppPaths::setProgramDir(program);
    struct Case
    {
        const char *what;
        QString file; // under the program's data/; "" for none
        bool portable;
        bool found;
    } cases[] = {
        {"no data folder", {}, false, false},
        {"the built-in set", u"jxc.db"_s, false, true},
        {"the catalogue", u"codeinfo.db"_s, false, true},
        {"other files only", u"readme.txt"_s, false, false},
        {"portable: they are the root's own", u"jxc.db"_s, true, false},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty program folder.
        QDir(program).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(program));
        if (!c.file.isEmpty())
            writeFile(u"程序/data/"_s + c.file, "old books");
        if (c.portable) {
            writeFile(u"程序/palvex.portable"_s, {});
            // Without PALVEX_HOME the marker makes the program folder the root. Its data folder
            // then belongs to the root and is not reported as old books.
            qunsetenv("PALVEX_HOME");
        } else {
            qputenv("PALVEX_HOME", home().toUtf8());
        }
        AppPaths::reset();
        EXPECT_EQ(AppPaths::dataBesideProgram(), c.found ? program + u"/data"_s : QString())
            << c.what;
        if (!c.file.isEmpty()) {
            // Detection only reports the folder; the old files are left with their content.
            EXPECT_EQ(readAll(program + u"/data/"_s + c.file), "old books") << c.what;
        }
    }
    AppPaths::setProgramDir({});
    qputenv("PALVEX_HOME", home().toUtf8());
    AppPaths::reset();
}

// Three files are shipped, and one of them already exists under the root with the user's edits.
// Only the two missing files are copied and returned as relative paths, and a second install
// copies nothing.
TEST_F(PathsTest, ShippedFilesAreCopiedOnceAndNeverOverwritten)
{
    QTemporaryDir shipped;
    QDir().mkpath(shipped.path() + QStringLiteral("/report"));
    QDir().mkpath(shipped.path() + QStringLiteral("/模板文件"));
    auto put = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(shipped.path() + QStringLiteral("/readme.htm"), "shipped help");
    put(shipped.path() + QStringLiteral("/report/jhd.pvr"), "shipped report");
    put(shipped.path() + QStringLiteral("/模板文件/商品.xls"), "shipped template");
    writeFile(QStringLiteral("report/jhd.pvr"), "edited by the user");

    QStringList copied = AppPaths::installShipped(shipped.path());
    // Sorted because the order of the returned list is not part of the contract.
    copied.sort();
    EXPECT_EQ(copied, (QStringList{QStringLiteral("readme.htm"), QStringLiteral("模板文件/商品.xls")}));
    EXPECT_EQ(readAll(AppPaths::path(QStringLiteral("report/jhd.pvr"))), "edited by the user");
    EXPECT_EQ(readAll(AppPaths::path(QStringLiteral("模板文件/商品.xls"))), "shipped template");
    // The copied file must be writable at its new place.
    EXPECT_TRUE(QFileInfo(AppPaths::path(QStringLiteral("readme.htm"))).isWritable());
    EXPECT_TRUE(AppPaths::installShipped(shipped.path()).isEmpty());
}

TEST_F(PathsTest, TheClockCanBeFixed)
{
    // These are the fixture's fixed date and time.
    EXPECT_EQ(Clock::todayText(), QStringLiteral("2026-12-12"));
    EXPECT_EQ(Clock::nowText(), QStringLiteral("2026-12-12 10:00:00"));
    Clock::setFixed(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(Clock::dateText(Clock::today()), QStringLiteral("2027-01-02"));
    // After reset the clock follows the system date again.
    Clock::reset();
    EXPECT_EQ(Clock::today(), QDate::currentDate());
}

// The held lock leaves a kwpalvex file under the root, and a second lock cannot be taken while the
// first is held.
TEST_F(PathsTest, OnlyOneInstancePerProgramFolder)
{
    InstanceLock first;
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_TRUE(QFileInfo::exists(AppPaths::path(QStringLiteral("kwpalvex"))));
    InstanceLock second;
    EXPECT_FALSE(second.tryAcquire());
}

} // namespace
