/*
 * Tests Errors::guard, which runs a callable, catches whatever it throws and shows one plain
 * message box. They also cover the fatal path, which calls a terminate hook when the built-in
 * account set jxc.db cannot be opened as a database. The fixture replaces that hook with a
 * counter, so each test can check whether the program would have ended. Messages are read back
 * from the fixture's recorded dialogs. The last test shows that an exception escaping an event
 * handler is caught and shown without any guard.
 */
#include "apppaths.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "errors.h"
#include "fixture.h"
#include "ledger/commands.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <functional>

namespace {

class ErrorsTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        // Without this hook the fatal cases would end the test process. Google Test builds a new
        // fixture for each test, so m_terminated starts at zero in every test.
        Errors::setTerminate([this] { ++m_terminated; });
    }
    int m_terminated = 0;
};

const QString fatalText = QStringLiteral("数据库格式不可识别！\r\n\r\n系统将退出！");

TEST_F(ErrorsTest, ABuiltInSetThatIsNotADatabaseEndsTheProgram)
{
    // Four kilobytes of 'x' have no database header, so opening fails on the format rather than on
    // a missing file.
    writeFile(QStringLiteral("data/jxc.db"), QByteArray(4096, 'x'));
    // guard returns false whenever the callable threw, which every test here relies on.
    EXPECT_FALSE(Errors::guard([] { Db::openAccountSet(QStringLiteral("jxc.db")); }));
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.shown()[0].kind, Dialogs::Shown::Kind::Plain);
    EXPECT_EQ(m_messages.shown()[0].title, QStringLiteral("系统提示"));
    EXPECT_EQ(m_messages.shown()[0].text, fatalText);
    EXPECT_EQ(m_terminated, 1);
    EXPECT_TRUE(Errors::terminating());
}

TEST_F(ErrorsTest, AMissingBuiltInSetEndsTheProgram)
{
    // No file is written here, so the built-in set is absent, and that ends the program with the
    // same fatal text as a corrupt file.
    Errors::guard([] { Db::openAccountSet(QStringLiteral("jxc.db")); });
    EXPECT_EQ(m_messages.texts(), QStringList{fatalText});
    EXPECT_EQ(m_terminated, 1);
}

TEST_F(ErrorsTest, OtherErrorsAreShownAndTheProgramGoesOn)
{
    // The same unreadable bytes under another set name only produce a shown error: only jxc.db is
    // fatal.
    writeFile(QStringLiteral("data/JXC_100002.db"), QByteArray(4096, 'x'));
    Errors::guard([] { Db::openAccountSet(QStringLiteral("JXC_100002.db")); });
    // An int is not a std::exception, yet guard still shows some non-empty text for it.
    Errors::guard([] { throw 42; });

    const QStringList texts = m_messages.texts();
    ASSERT_EQ(texts.size(), 2);
    // The driver's words lower-cased; the file keeps its name.
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral(" (JXC_100002.db)"))) << texts[0].toStdString();
    // Removing the " (JXC_100002.db)" suffix leaves only the driver's words, which must already be
    // lower case.
    const QString message = texts[0].chopped(QStringLiteral(" (JXC_100002.db)").size());
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(message, message.toLower());
    EXPECT_FALSE(texts[1].isEmpty());
    for (const Dialogs::Shown &s : m_messages.shown()) {
        EXPECT_EQ(s.kind, Dialogs::Shown::Kind::Plain);
        EXPECT_EQ(s.title, QStringLiteral("系统提示"));
    }
    EXPECT_EQ(m_terminated, 0);
    EXPECT_FALSE(Errors::terminating());
}

// Only the database driver's own message is lower-cased: a refusal names a
// goods code and our own texts say what they mean in the case they say it.
TEST_F(ErrorsTest, OnlyTheDriversMessageIsLowerCased)
{
    // A freshly created database lets openAccountSet succeed, so every failure below comes from
    // the case's own command.
    Db::Connection::create(AppPaths::dataFile(QStringLiteral("jxc.db")));
    Db::openAccountSet(QStringLiteral("jxc.db"));
    const struct
    {
        const char *what;
        std::function<void()> command;
        QString shown;
    } cases[] = {
        {"a refusal",
         [] { throw Ledger::Refusal(QStringLiteral("商品：AB-01 Cola，库存不足！")); },
         QStringLiteral("商品：AB-01 Cola，库存不足！")},
        {"a usage error of ours",
         [] { throw DbError(DbError::Kind::Usage, QStringLiteral("kind"),
                            QStringLiteral("Unknown document kind: QQ")); },
         QStringLiteral("Unknown document kind: QQ")},
        {"a statement error in our words",
         [] { throw DbError(DbError::Kind::Statement, QStringLiteral("number"),
                            QStringLiteral("Stored value is not a number: 12A"),
                            QStringLiteral("select 1")); },
         QStringLiteral("Stored value is not a number: 12A")},
        {"another exception", [] { throw std::runtime_error("Disk FULL while Writing"); },
         QStringLiteral("Disk FULL while Writing")},
        {"the driver's message",
         [] { Db::getSqlValue(QStringLiteral("SELECT * FROM JXC_NoSuch")); },
         QStringLiteral("no such table: jxc_nosuch (jxc.db)")},
    };
    // In the last case, the query names JXC_NoSuch but the expected text reads jxc_nosuch followed
    // by the file name. The other four cases keep their original case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the recorded messages makes each case compare only its own single message.
        m_messages.clear();
        EXPECT_FALSE(Errors::guard(c.command));
        EXPECT_EQ(m_messages.texts(), QStringList{c.shown});
    }
    EXPECT_EQ(m_terminated, 0);
}

TEST_F(ErrorsTest, AStatementErrorOnTheBuiltInSetIsNotFatal)
{
    Db::Connection::create(AppPaths::dataFile(QStringLiteral("jxc.db")));
    Db::openAccountSet(QStringLiteral("jxc.db"));
    // Failing SQL on a good built-in set is an ordinary error: only failing to open the set is
    // fatal.
    Errors::guard([] { Db::getSqlValue(QStringLiteral("SELECT * FROM jxc_nosuch")); });
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts()[0].contains(QStringLiteral("no such table")));
    EXPECT_EQ(m_terminated, 0);
}

// An object whose event handler throws, as a slot with a database error would.
class Thrower : public QObject
{
public:
    // Only QEvent::User throws; every other event goes to the default handler so the object
    // behaves normally.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Thrown In A Handler");
        return QObject::event(e);
    }
};

TEST_F(ErrorsTest, AnExceptionFromAnEventHandlerStopsAtTheApplication)
{
    Thrower thrower;
    // No guard wraps this. The expected message shows that the exception is caught on its way out
    // of event dispatch in processEvents.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("Thrown In A Handler")});
}

} // namespace
