/*
 * Runs the built program as two processes on one home folder. It checks that the second exits at
 * once, that the first creates its databases, logs in and quits by itself, and that both end
 * normally. startPalvex starts a copy on the offscreen platform, passing the home, a quit delay
 * and automatic login through the environment; the caller owns the returned process. Finally the
 * test opens the first copy's database and reads the login entry it wrote.
 */
#include "db/connection.h"
#include "db/sql.h"
#include "fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QProcess *startPalvex(const QString &home, int quitAfterMs)
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PALVEX_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PALVEX_QUIT_AFTER_MS"), QString::number(quitAfterMs));
    env.insert(QStringLiteral("PALVEX_AUTOLOGIN"), QStringLiteral("admin"));
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(PALVEX_EXE), {});
    return p;
}

TEST(Program, StartsOnceCreatesTheBuiltInSetAndQuitsCleanly)
{
    // The temporary home path contains a space, a '#' and non-ASCII characters.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/palvex app #帐套-XXXXXX"));
    std::unique_ptr<QProcess> first(startPalvex(home.path(), 8000));
    ASSERT_TRUE(first->waitForStarted(10000));

    // Wait until the first copy holds the lock and has its database (after
    // the splash's three seconds).
    const QString db = home.path() + QStringLiteral("/data/jxc.db");
    // Polls every 50 ms for at most 200 tries, about 10 seconds, until the database file exists.
    for (int i = 0; i < 200 && !QFileInfo::exists(db); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(db));
    ASSERT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/data/codeinfo.db")));
    ASSERT_EQ(first->state(), QProcess::Running);

    // This copy would wait 30 seconds before quitting on its own; finishing within 10 with exit
    // code 0 shows it left at once.
    std::unique_ptr<QProcess> second(startPalvex(home.path(), 30000));
    ASSERT_TRUE(second->waitForFinished(10000)) << "the second copy did not exit at once";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    // The first copy quits after its 8 second delay; if its exit code is not 0, its standard error
    // is printed with the failure.
    ASSERT_TRUE(first->waitForFinished(20000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();

    // The first copy logged in before it quit.
    Db::Connection books(QStringLiteral("smoke test"));
    books.open(db);
    EXPECT_EQ(Db::getSqlValue(books, QStringLiteral("select a_name || ' ' || log_note from jxc_log")),
              QStringLiteral("admin 登录系统"));
}

} // namespace
