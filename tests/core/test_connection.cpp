#include "apppaths.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/rowsmodel.h"
#include "db/sharedquery.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

using ConnectionTest = HomeTest;

TEST_F(ConnectionTest, AMissingFileIsAnErrorAndNoFileIsCreated)
{
    try {
        Db::openAccountSet(QStringLiteral("jxc_100002.db"));
        FAIL() << "opened a missing file";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Open);
        EXPECT_TRUE(e.fileUnusable());
        EXPECT_TRUE(e.file().endsWith(QStringLiteral("data/jxc_100002.db")));
    }
    EXPECT_FALSE(QFileInfo::exists(AppPaths::dataFile(QStringLiteral("jxc_100002.db"))));
    EXPECT_FALSE(Db::accountSet().isOpen());
}

TEST_F(ConnectionTest, AFileThatIsNotADatabaseIsRefusedOnOpening)
{
    writeFile(QStringLiteral("data/jxc.db"), QByteArray("this is not a database at all").repeated(200));
    try {
        Db::openAccountSet(QStringLiteral("jxc.db"));
        FAIL() << "opened a text file";
    } catch (const DbError &e) {
        EXPECT_EQ(e.code() & 0xff, DbError::NotADatabase) << e.text().toStdString();
        EXPECT_TRUE(e.fileUnusable());
    }
    EXPECT_FALSE(Db::accountSet().isOpen());
}

TEST_F(ConnectionTest, PathsWithBlanksHashesAndChineseReachSQLite)
{
    EXPECT_TRUE(home().contains(u' ') && home().contains(u'#') && home().contains(QStringLiteral("帐套")));
    Db::Connection::create(AppPaths::dataFile(QStringLiteral("jxc.db")));
    Db::openAccountSet(QStringLiteral("jxc.db"));
    EXPECT_EQ(QFileInfo(Db::accountSet().path()).canonicalFilePath(),
              QFileInfo(AppPaths::dataFile(QStringLiteral("jxc.db"))).canonicalFilePath());
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    // Only the intended file exists: the '#' did not cut the name short.
    QStringList files = QDir(AppPaths::dataDir()).entryList(QDir::Files);
    files.removeAll(QStringLiteral("jxc.db-wal"));
    files.removeAll(QStringLiteral("jxc.db-shm"));
    EXPECT_EQ(files, QStringList{QStringLiteral("jxc.db")});
    EXPECT_THROW(Db::Connection::create(AppPaths::dataFile(QStringLiteral("jxc.db"))), DbError);
}

TEST_F(ConnectionTest, SwitchingTheAccountSetResetsSharedQueriesFirst)
{
    for (const char *file : {"jxc.db", "jxc_100002.db"}) {
        const QString name = QString::fromLatin1(file);
        Db::Connection::create(AppPaths::dataFile(name));
        Db::openAccountSet(name);
        Db::Tx tx;
        Db::execSql(QStringLiteral("CREATE TABLE t (v TEXT)"));
        Db::execSql(QStringLiteral("INSERT INTO t VALUES (?)"), {name});
        tx.commit();
    }
    Db::openAccountSet(QStringLiteral("jxc.db"));
    m_dataModule->registerQuery(QStringLiteral("Q_T"), QStringLiteral("SELECT v FROM t"));
    Db::SharedQuery &q = Db::query(QStringLiteral("Q_T"));
    q.open();
    ASSERT_EQ(q.current().text(QStringLiteral("v")), QStringLiteral("jxc.db"));

    bool closedBeforeSwitch = false;
    QObject::connect(&q, &Db::SharedQuery::closed, [&] { closedBeforeSwitch = Db::accountSet().isOpen(); });
    Db::openAccountSet(QStringLiteral("jxc_100002.db"));
    EXPECT_TRUE(closedBeforeSwitch);
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(q.model()->rowCount(), 0);
    q.open();
    EXPECT_EQ(q.current().text(QStringLiteral("v")), QStringLiteral("jxc_100002.db"));
}

TEST_F(ConnectionTest, TheCatalogueIsOpenedAndClosedOnItsOwn)
{
    Db::Connection::create(AppPaths::dataFile(QStringLiteral("codeinfo.db")));
    Db::openCatalogue();
    EXPECT_TRUE(Db::catalogue().isOpen());
    EXPECT_FALSE(Db::accountSet().isOpen());
    EXPECT_EQ(Db::getCatalogueValue(QStringLiteral("SELECT 'catalogue'")), QStringLiteral("catalogue"));
    Db::closeCatalogue();
    EXPECT_FALSE(Db::catalogue().isOpen());
    EXPECT_THROW(Db::getCatalogueValue(QStringLiteral("SELECT 1")), DbError);
}

} // namespace
