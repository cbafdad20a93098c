#include "apppaths.h"
#include "clock.h"
#include "fixture.h"
#include "instancelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using PathsTest = HomeTest;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(PathsTest, RootIsTheHomeFolder)
{
    EXPECT_EQ(AppPaths::root(), QDir::cleanPath(home()));
    EXPECT_EQ(AppPaths::dataFile(QStringLiteral("jxc.db")), home() + QStringLiteral("/data/jxc.db"));
    EXPECT_EQ(AppPaths::path(QStringLiteral("模板文件/a.xls")), home() + QStringLiteral("/模板文件/a.xls"));
}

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
    copied.sort();
    EXPECT_EQ(copied, (QStringList{QStringLiteral("readme.htm"), QStringLiteral("模板文件/商品.xls")}));
    EXPECT_EQ(readAll(AppPaths::path(QStringLiteral("report/jhd.pvr"))), "edited by the user");
    EXPECT_EQ(readAll(AppPaths::path(QStringLiteral("模板文件/商品.xls"))), "shipped template");
    EXPECT_TRUE(QFileInfo(AppPaths::path(QStringLiteral("readme.htm"))).isWritable());
    EXPECT_TRUE(AppPaths::installShipped(shipped.path()).isEmpty());
}

TEST_F(PathsTest, TheClockCanBeFixed)
{
    EXPECT_EQ(Clock::todayText(), QStringLiteral("2026-12-12"));
    EXPECT_EQ(Clock::nowText(), QStringLiteral("2026-12-12 10:00:00"));
    Clock::setFixed(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(Clock::dateText(Clock::today()), QStringLiteral("2027-01-02"));
    Clock::reset();
    EXPECT_EQ(Clock::today(), QDate::currentDate());
}

TEST_F(PathsTest, OnlyOneInstancePerProgramFolder)
{
    InstanceLock first;
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_TRUE(QFileInfo::exists(AppPaths::path(QStringLiteral("kwpalvex"))));
    InstanceLock second;
    EXPECT_FALSE(second.tryAcquire());
}

} // namespace
