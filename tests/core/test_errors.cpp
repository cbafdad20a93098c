#include "apppaths.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "errors.h"
#include "fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace {

class ErrorsTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        Errors::setTerminate([this] { ++m_terminated; });
    }
    int m_terminated = 0;
};

const QString fatalText = QStringLiteral("数据库格式不可识别！\r\n\r\n系统将退出！");

TEST_F(ErrorsTest, ABuiltInSetThatIsNotADatabaseEndsTheProgram)
{
    writeFile(QStringLiteral("data/jxc.db"), QByteArray(4096, 'x'));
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
    Errors::guard([] { Db::openAccountSet(QStringLiteral("jxc.db")); });
    EXPECT_EQ(m_messages.texts(), QStringList{fatalText});
    EXPECT_EQ(m_terminated, 1);
}

TEST_F(ErrorsTest, OtherErrorsAreShownInLowerCaseAndTheProgramGoesOn)
{
    writeFile(QStringLiteral("data/jxc_100002.db"), QByteArray(4096, 'x'));
    Errors::guard([] { Db::openAccountSet(QStringLiteral("jxc_100002.db")); });
    Errors::guard([] { throw std::runtime_error("Disk FULL while Writing"); });
    Errors::guard([] { throw 42; });

    const QStringList texts = m_messages.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("jxc_100002.db"))) << texts[0].toStdString();
    EXPECT_EQ(texts[0], texts[0].toLower());
    EXPECT_EQ(texts[1], QStringLiteral("disk full while writing"));
    EXPECT_FALSE(texts[2].isEmpty());
    for (const Dialogs::Shown &s : m_messages.shown()) {
        EXPECT_EQ(s.kind, Dialogs::Shown::Kind::Plain);
        EXPECT_EQ(s.title, QStringLiteral("系统提示"));
    }
    EXPECT_EQ(m_terminated, 0);
    EXPECT_FALSE(Errors::terminating());
}

TEST_F(ErrorsTest, AStatementErrorOnTheBuiltInSetIsNotFatal)
{
    Db::Connection::create(AppPaths::dataFile(QStringLiteral("jxc.db")));
    Db::openAccountSet(QStringLiteral("jxc.db"));
    Errors::guard([] { Db::getSqlValue(QStringLiteral("SELECT * FROM jxc_nosuch")); });
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts()[0].contains(QStringLiteral("no such table")));
    EXPECT_EQ(m_terminated, 0);
}

// An object whose event handler throws, as a slot with a database error would.
class Thrower : public QObject
{
public:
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
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("thrown in a handler")});
}

} // namespace
