/*
 * Tests the Db connection layer: opening account-set files by name under the data folder, the
 * errors a missing or non-database file gives, and path handling. It also covers what switching
 * sets does to shared queries and to prepared statements. Each test starts from the HomeTest
 * fixture's home folder, and files are made with Db::Connection::create before Db::openAccountSet
 * opens them. The catalogue is a second connection, opened and closed apart from the account set.
 */
#include "apppaths.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/rowsmodel.h"
#include "db/sharedquery.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <sqlite3.h>

namespace {

using ConnectionTest = HomeTest;

TEST_F(ConnectionTest, AMissingFileIsAnErrorAndNoFileIsCreated)
{
    try {
        // Only a file name is given; the checked path ending shows it is resolved under the data
        // folder.
        Db::openAccountSet(QStringLiteral("jxc_100002.db"));
        FAIL() << "opened a missing file";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Open);
        EXPECT_TRUE(e.fileUnusable());
        EXPECT_TRUE(e.file().endsWith(QStringLiteral("data/jxc_100002.db")));
    }
    // The failed open must neither create the file nor leave the account-set connection open.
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
        // Masking with 0xff keeps SQLite's primary result code and drops the extended bits in the
        // higher bytes.
        EXPECT_EQ(e.code() & 0xff, DbError::NotADatabase) << e.text().toStdString();
        EXPECT_TRUE(e.fileUnusable());
    }
    EXPECT_FALSE(Db::accountSet().isOpen());
}

TEST_F(ConnectionTest, PathsWithBlanksHashesAndChineseReachSQLite)
{
    // This checks a precondition on the fixture: the home path holds a blank, a '#' and Chinese
    // text, which every later path inherits.
    EXPECT_TRUE(home().contains(u' ') && home().contains(u'#') && home().contains(QStringLiteral("帐套")));
    Db::Connection::create(AppPaths::dataFile(QStringLiteral("jxc.db")));
    Db::openAccountSet(QStringLiteral("jxc.db"));
    EXPECT_EQ(QFileInfo(Db::accountSet().path()).canonicalFilePath(),
              QFileInfo(AppPaths::dataFile(QStringLiteral("jxc.db"))).canonicalFilePath());
    // The opened set runs in WAL mode, which is why the -wal and -shm files are ignored below.
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    // Only the intended file exists: the '#' did not cut the name short.
    QStringList files = QDir(AppPaths::dataDir()).entryList(QDir::Files);
    files.removeAll(QStringLiteral("jxc.db-wal"));
    files.removeAll(QStringLiteral("jxc.db-shm"));
    EXPECT_EQ(files, QStringList{QStringLiteral("jxc.db")});
    // Creating over a file that already exists throws.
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
    // Q_T is opened on jxc.db, whose table t holds the file's own name, so a read shows which set
    // answered.
    m_dataModule->registerQuery(QStringLiteral("Q_T"), QStringLiteral("SELECT v FROM t"));
    Db::SharedQuery &q = Db::query(QStringLiteral("Q_T"));
    q.open();
    ASSERT_EQ(q.current().text(QStringLiteral("v")), QStringLiteral("jxc.db"));

    bool closedBeforeSwitch = false;
    // The slot records whether the old set was still open when the query closed. True means shared
    // queries are reset before the switch closes the old file.
    QObject::connect(&q, &Db::SharedQuery::closed, [&] { closedBeforeSwitch = Db::accountSet().isOpen(); });
    Db::openAccountSet(QStringLiteral("jxc_100002.db"));
    EXPECT_TRUE(closedBeforeSwitch);
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(q.model()->rowCount(), 0);
    // Reopening the query after the switch reads the new set's row.
    q.open();
    EXPECT_EQ(q.current().text(QStringLiteral("v")), QStringLiteral("jxc_100002.db"));
}

// Statements stay prepared on their connection. Whatever was prepared on one
// account set, or on a table since dropped or altered, is never what runs
// next: not for the routines, not for a Db::Statement made before the change.
TEST_F(ConnectionTest, NoStatementPreparedOnTheOldFileOrSchemaRunsAgain)
{
    const QString first = QStringLiteral("jxc.db");
    const QString second = QStringLiteral("jxc_100002.db");
    // The two sets hold tables t of different shapes, so a statement run on the wrong file or
    // schema returns the wrong columns.
    for (const auto &[file, table, row] :
         {std::tuple{first, "CREATE TABLE t (v TEXT)", "INSERT INTO t VALUES ('jxc.db')"},
          std::tuple{second, "CREATE TABLE t (k INTEGER, v TEXT)",
                     "INSERT INTO t VALUES (7, 'jxc_100002.db')"}}) {
        Db::Connection::create(AppPaths::dataFile(file));
        Db::openAccountSet(file);
        Db::Tx tx;
        Db::execSql(QString::fromLatin1(table));
        Db::execSql(QString::fromLatin1(row));
        tx.commit();
    }
    const QString all = QStringLiteral("SELECT * FROM t");
    const QString lastV = QStringLiteral("SELECT v FROM t ORDER BY rowid DESC LIMIT 1");

    Db::openAccountSet(first);
    // kept is prepared on the first file and used again after the switch.
    Db::Statement kept(Db::accountSet(), all);
    EXPECT_EQ(Db::getSqlValue(lastV), first);
    EXPECT_EQ(kept.select({}).columns(), QStringList{QStringLiteral("v")});
    const QString firstWal = AppPaths::dataFile(first) + QStringLiteral("-wal");
    ASSERT_TRUE(QFileInfo::exists(firstWal));

    Db::openAccountSet(second);
    // SQLite folds a file's WAL back and removes it only when it can close
    // the file, which it cannot while a statement prepared on it is left.
    EXPECT_FALSE(QFileInfo::exists(firstWal));
    EXPECT_EQ(Db::getSqlValue(lastV), second);
    Db::Rows rows = kept.select({});
    // The same kept statement now returns the second file's columns k and v and its single row.
    EXPECT_EQ(rows.columns(), (QStringList{QStringLiteral("k"), QStringLiteral("v")}));
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows[0].text(QStringLiteral("v")), second);

    const auto write = [](const char *sql) {
        Db::Tx tx;
        Db::execSql(QString::fromLatin1(sql));
        tx.commit();
    };
    struct Case
    {
        const char *name;
        std::function<void()> change;
        QStringList columns;
        QString lastCell;
    };
    const Case cases[] = {
        {"table dropped and made anew",
         [&] {
             {
                 Db::Tx tx;
                 Db::dropTableIfExists(QStringLiteral("t"));
                 tx.commit();
             }
             write("CREATE TABLE t (w TEXT, v TEXT)");
             write("INSERT INTO t VALUES ('w', 'anew')");
         },
         {QStringLiteral("w"), QStringLiteral("v")}, QStringLiteral("anew")},
        {"column added",
         [&] { write("ALTER TABLE t ADD COLUMN x REAL DEFAULT 1.5"); },
         {QStringLiteral("w"), QStringLiteral("v"), QStringLiteral("x")}, QStringLiteral("1.5")},
        {"column added by another process",
         [&] {
             // A raw SQLite connection outside the wrapper alters the schema, so the change
             // reaches the wrapper's connection only through the file.
             sqlite3 *other = nullptr;
             ASSERT_EQ(sqlite3_open_v2(AppPaths::dataFile(second).toUtf8().constData(), &other,
                                       SQLITE_OPEN_READWRITE, nullptr),
                       SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(other, "ALTER TABLE t ADD COLUMN y TEXT DEFAULT 'y'", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(other);
         },
         {QStringLiteral("w"), QStringLiteral("v"), QStringLiteral("x"), QStringLiteral("y")},
         QStringLiteral("y")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first runs both the routine and kept on the current schema, then changes the
        // schema, then expects both to show the new columns and row.
        Db::openQuerySelect(all); // kept prepared on the schema before the change
        kept.select({});
        c.change();
        for (const Db::Rows &read : {Db::openQuerySelect(all), kept.select({})}) {
            EXPECT_EQ(read.columns(), c.columns);
            ASSERT_EQ(read.count(), 1);
            // This compares the text of the last column in the one row: 'anew', then the added
            // column's default 1.5, then 'y'.
            EXPECT_EQ(Db::valueText(read.cell(0, int(c.columns.size()) - 1)), c.lastCell);
        }
    }
}

TEST_F(ConnectionTest, TheCatalogueIsOpenedAndClosedOnItsOwn)
{
    Db::Connection::create(AppPaths::dataFile(QStringLiteral("codeinfo.db")));
    // Only the catalogue is opened; the account set stays closed.
    Db::openCatalogue();
    EXPECT_TRUE(Db::catalogue().isOpen());
    EXPECT_FALSE(Db::accountSet().isOpen());
    EXPECT_EQ(Db::getCatalogueValue(QStringLiteral("SELECT 'catalogue'")), QStringLiteral("catalogue"));
    Db::closeCatalogue();
    EXPECT_FALSE(Db::catalogue().isOpen());
    // After closing, a catalogue query throws instead of reopening the catalogue.
    EXPECT_THROW(Db::getCatalogueValue(QStringLiteral("SELECT 1")), DbError);
}

} // namespace
