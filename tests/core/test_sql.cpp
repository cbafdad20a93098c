/*
 * Tests the Db layer's free routines against a scratch database holding one table t, with an
 * autoincrement id, a case-insensitive name and a real amount. The fixture's insert helper commits
 * each row in its own Db::Tx. Each test then reads the rows back through getSqlValue, exists or
 * openQuerySelect. Tests that write open a Db::Tx themselves and commit at the end. The write-hook
 * test relies on a Tx that is destroyed without commit leaving nothing behind.
 */
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/sqlfunctions.h"
#include "db/tx.h"
#include "fixture.h"

namespace {

// A database of its own, with one table, for the routines that do not need
// an account set.
class SqlTest : public HomeTest
{
protected:
    // The base SetUp runs first; openScratchSet then creates only table t, so these tests need no
    // account set.
    void SetUp() override
    {
        HomeTest::SetUp();
        openScratchSet({QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "name TEXT COLLATE NOCASE, amount REAL)")});
    }
    // Each call commits at once, so the row is visible to any Tx a test opens afterwards.
    void insert(const QVariant &name, const QVariant &amount)
    {
        Db::Tx tx;
        Db::execSql(QStringLiteral("INSERT INTO t (name, amount) VALUES (?, ?)"), {name, amount});
        tx.commit();
    }
};

// A NULL column, a query with no row, and an aggregate over no rows (one row holding NULL) all
// give an empty QString, so callers cannot tell them apart. Numbers come back as text at up to 15
// significant digits. For example, 0.30000000000000004 reads as 0.3, and 1e20/3 reads as
// 33333333333333300000 rather than in exponent form.
TEST_F(SqlTest, GetSqlValueGivesEmptyTextForNullOrNoRow)
{
    insert(QVariant(), QVariant());
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT name FROM t")), QString());
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT name FROM t WHERE id = 99")), QString());
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT max(amount) FROM t WHERE id = 99")), QString());
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT 0.1 + 0.2")), QStringLiteral("0.3"));
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT 1e20 / 3")), QStringLiteral("33333333333333300000"));
}

// Quotes, '?', '%', '--', ';' and non-ASCII text pass through binding and come back unchanged.
TEST_F(SqlTest, TextWithQuotesQuestionMarksAndChineseRoundTrips)
{
    const QString awkward = QStringLiteral("O'Neil's 货品? 100% \"好\" -- ; DROP TABLE t");
    insert(awkward, 1.5);

    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT name FROM t WHERE name = ?"), {awkward}), awkward);
    EXPECT_TRUE(Db::exists(QStringLiteral("SELECT 1 FROM t WHERE name = ?"), {awkward}));
    const Db::Rows rows = Db::openQuerySelect(QStringLiteral("SELECT * FROM t WHERE name = ?"), {awkward});
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows[0].text(QStringLiteral("NAME")), awkward) << "fields are found without case";

    Db::Tx tx;
    // A Statement is prepared once and run with exec; exec returns the number of rows changed,
    // here 1 for id 1.
    Db::Statement update(Db::accountSet(), QStringLiteral("UPDATE t SET name = ? || name WHERE id = ?"));
    EXPECT_EQ(update.exec({QStringLiteral("'?"), 1}), 1);
    Db::Statement insert(Db::accountSet(), QStringLiteral("INSERT INTO t (name) VALUES (?)"));
    insert.exec({awkward});
    // lastInsertId follows the latest exec of this statement: 2, then 3, because id 1 already
    // exists.
    EXPECT_EQ(insert.lastInsertId(), 2);
    insert.exec({awkward});
    EXPECT_EQ(insert.lastInsertId(), 3);
    // Removing ids 2 and 3 leaves only the updated row, so the final read sees "'?" prepended to
    // the text.
    Db::execSql(QStringLiteral("DELETE FROM t WHERE id > 1"));
    tx.commit();
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT name FROM t")), QStringLiteral("'?") + awkward);
}

// Amounts are rounded to six decimals on write, so 1.23456789 is stored as 1.234568. A null
// QString() is stored as '' like an empty one.
TEST_F(SqlTest, WritesRoundAmountsToSixDecimalsAndKeepEmptyTextApartFromNull)
{
    insert(QString(), 1.23456789);
    insert(QStringLiteral(""), 0.1 + 0.2);
    const Db::Rows rows = Db::openQuerySelect(
        QStringLiteral("SELECT name IS NULL AS is_null, amount FROM t ORDER BY id"));
    EXPECT_EQ(rows[0].text(QStringLiteral("is_null")), QStringLiteral("0"))
        << "an empty QString is stored as '', never as NULL";
    EXPECT_EQ(rows[0].text(QStringLiteral("amount")), QStringLiteral("1.234568"));
    // Rounding 0.30000000000000004 to six decimals yields a value equal to the double 0.3.
    EXPECT_EQ(rows[1].value(QStringLiteral("amount")).toDouble(), 0.3);
}

// The registered round rounds halves upward: 2.345 gives 2.35 even though its binary value lies
// just below the half, and -2.345 gives -2.34. The digits argument defaults to 0, and a NULL
// argument gives NULL.
TEST_F(SqlTest, RegisteredRoundAndIsNumericFollowTheProgramsRules)
{
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT round(2.345, 2)")), QStringLiteral("2.35"));
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT round(-2.345, 2)")), QStringLiteral("-2.34"));
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT round(2.5)")), QStringLiteral("3"));
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT round(NULL, 2)")), QString());

    // Surrounding blanks, an exponent and a leading or trailing dot are accepted. Empty text,
    // letters, a second dot, a trailing non-digit and a lone sign are rejected.
    const std::pair<const char *, bool> texts[] = {
        {"12", true},     {" -1.5 ", true}, {"1e3", true},  {".5", true}, {"3.", true},
        {"", false},      {"abc", false},   {"1.2.3", false}, {"12元", false}, {"-", false},
    };
    for (const auto &[text, numeric] : texts) {
        EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT isnumeric(?)"), {QString::fromUtf8(text)}),
                  numeric ? QStringLiteral("1") : QStringLiteral("0"))
            << text;
    }
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT isnumeric(NULL)")), QStringLiteral("0"));
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT isnumeric(4.5)")), QStringLiteral("1"));
}

// seen stays n1..n5 even though the UPDATE inside the loop renames every row, which holds only if
// openQuerySelect returns rows already read rather than a live cursor.
TEST_F(SqlTest, ANestedReadCannotDisturbAWalk)
{
    for (int i = 1; i <= 5; ++i)
        insert(QStringLiteral("n%1").arg(i), i);
    QStringList seen;
    Db::Tx tx;
    for (const Db::Row &row : Db::openQuerySelect(QStringLiteral("SELECT id, name FROM t ORDER BY id"))) {
        // Inner reads and writes on the same connection while walking.
        const Db::Rows inner = Db::openQuerySelect(QStringLiteral("SELECT * FROM t WHERE id <> ?"),
                                                   {row.integer(QStringLiteral("id"))});
        // Each inner read leaves out the current id, so 4 of the 5 rows remain.
        EXPECT_EQ(inner.count(), 4);
        Db::execSql(QStringLiteral("UPDATE t SET name = 'changed'"));
        seen << row.text(QStringLiteral("name"));
    }
    tx.commit();
    EXPECT_EQ(seen.join(u','), QStringLiteral("n1,n2,n3,n4,n5"));
}

// A DbError carries its kind, the routine that failed, the statement, the database file path and
// the driver text. A statement error does not mark the file unusable.
TEST_F(SqlTest, ErrorsNameTheRoutineTheStatementAndTheFile)
{
    try {
        Db::getSqlValue(QStringLiteral("SELECT nosuch FROM t"));
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Statement);
        EXPECT_EQ(e.routine(), QStringLiteral("getSqlValue"));
        EXPECT_EQ(e.sql(), QStringLiteral("SELECT nosuch FROM t"));
        EXPECT_TRUE(e.file().endsWith(QStringLiteral("/data/jxc.db"))) << e.file().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("nosuch"))) << e.text().toStdString();
        EXPECT_FALSE(e.fileUnusable());
    }
    // A table name that carries a second statement makes dropTableIfExists throw DbError.
    EXPECT_THROW(Db::dropTableIfExists(QStringLiteral("t; DROP TABLE x")), DbError);
}

// A missing table passes silently, and t no longer exists once the drop is committed.
TEST_F(SqlTest, DropTableIfExistsIgnoresAMissingTable)
{
    Db::Tx tx;
    EXPECT_NO_THROW(Db::dropTableIfExists(QStringLiteral("jxc_nosuch")));
    Db::dropTableIfExists(QStringLiteral("t"));
    tx.commit();
    EXPECT_FALSE(Db::tableExists(Db::accountSet(), QStringLiteral("t")));
}

// The hook sees each write's statement text before it runs. Throwing on the second write aborts
// inside the Tx. Because commit is never reached, the first INSERT is undone too, and count stays
// 0.
TEST_F(SqlTest, WriteHookFailsTheChosenStatement)
{
    int writes = 0;
    Db::setWriteHook([&](const QString &) {
        if (++writes == 2)
            throw std::runtime_error("injected");
    });
    EXPECT_THROW(
        {
            Db::Tx tx;
            Db::execSql(QStringLiteral("INSERT INTO t (name) VALUES ('a')"));
            Db::execSql(QStringLiteral("INSERT INTO t (name) VALUES ('b')"));
            tx.commit();
        },
        std::runtime_error);
    // The hook captures the local counter by reference, so it must be cleared before the test
    // returns.
    Db::setWriteHook({});
    EXPECT_EQ(Db::getSqlValue(QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("0"));
}

} // namespace
