/*
 * Tests `Db::Tx`, the transaction guard. A guard destroyed without `commit` undoes its work, and a
 * nested guard that is not committed undoes only its own writes. Work an inner guard commits is
 * still lost if the outer guard is not committed. Writes outside any guard, a guard on the
 * catalogue that is not open, and a second commit are refused with `DbError`. The fixture opens a
 * scratch account set with one table `t`.
 */
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"

#include <sqlite3.h>

namespace {

class TxTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        // The scratch set holds table `t`, whose autoincrement id keeps insertion order for
        // `values()`.
        openScratchSet({QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)")});
    }
    QString values() const
    {
        QStringList all;
        for (const Db::Row &r : Db::openQuerySelect(QStringLiteral("SELECT v FROM t ORDER BY id")))
            all << r.text(QStringLiteral("v"));
        // Joins the stored values in insertion order with commas; an empty table gives an empty
        // string.
        return all.join(u',');
    }
    void add(const QString &v) { Db::execSql(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {v}); }
};

TEST_F(TxTest, AThrowingCommandLeavesNoRow)
{
    try {
        Db::Tx tx;
        add(QStringLiteral("a"));
        add(QStringLiteral("b"));
        // Unwinding destroys the uncommitted guard, which must undo both inserts.
        throw std::runtime_error("failure half-way");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(values(), QString());
    EXPECT_FALSE(Db::Tx::isOpen(Db::accountSet()));
}

TEST_F(TxTest, ARolledBackInnerGuardKeepsTheOuterWork)
{
    {
        Db::Tx outer;
        add(QStringLiteral("outer"));
        {
            Db::Tx inner;
            add(QStringLiteral("inner"));
        } // not committed: back to the savepoint
        {
            Db::Tx inner;
            add(QStringLiteral("kept"));
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(values(), QStringLiteral("outer,kept"));

    {
        Db::Tx outer;
        add(QStringLiteral("lost"));
        // The inner guard commits, but its work still lies inside the outer guard, which is
        // destroyed uncommitted, so both rows are lost.
        Db::Tx inner;
        add(QStringLiteral("lost too"));
        inner.commit();
    } // the outer guard was never committed
    EXPECT_EQ(values(), QStringLiteral("outer,kept"));
}

TEST_F(TxTest, WritesOutsideATransactionAreRefused)
{
    EXPECT_THROW(add(QStringLiteral("x")), DbError);
    Db::Tx tx;
    // A guard on the catalogue, which is not open in this fixture, is refused.
    EXPECT_THROW(Db::Tx(Db::catalogue()), DbError) << "the catalogue is not open";
    tx.commit();
    // A guard can be committed only once.
    EXPECT_THROW(tx.commit(), DbError);
    EXPECT_EQ(values(), QString());
}

TEST_F(TxTest, TheOutermostGuardTakesTheWriteLockAtOnce)
{
    // A second process sees the lock as soon as the guard opens, before any
    // write: BEGIN IMMEDIATE, not a deferred BEGIN.
    sqlite3 *other = nullptr;
    // A second, independent connection to the same database file.
    ASSERT_EQ(sqlite3_open_v2((home() + QStringLiteral("/data/jxc.db")).toUtf8().constData(), &other,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // A zero busy timeout makes a locked BEGIN IMMEDIATE return `SQLITE_BUSY` at once instead of
    // waiting.
    sqlite3_busy_timeout(other, 0);
    {
        Db::Tx tx;
        EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY);
    }
    // Once the guard is gone the write lock is free again.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

} // namespace
