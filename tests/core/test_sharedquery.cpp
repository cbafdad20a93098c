/*
 * Tests the named shared query against a scratch account set whose goods table SetUp fills with
 * three rows and registers as "Q_Goods". Db::query returns the query by name, and the query holds
 * the rows it read, a current row and an item model that views read. The first test takes it from
 * closed through open, locate, requery by key, a parameterised openQuery and close, checking
 * count, current row and model together. The second drops the table under a shown grid and checks
 * that the model keeps the rows it had read.
 */
#include "db/connection.h"
#include "db/dberror.h"
#include "db/rowsmodel.h"
#include "db/sharedquery.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"

#include <QAbstractItemModelTester>
#include <QTableView>

namespace {

class SharedQueryTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        openScratchSet({QStringLiteral("CREATE TABLE goods (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "g_sn TEXT, g_name TEXT, g_kc REAL)")});
        Db::Tx tx;
        // The apostrophe and the question mark go in as bound values, so they must come back as
        // plain text and not be taken as SQL quoting or placeholders.
        const char *rows[][2] = {{"1001", "铅笔"}, {"1002", "O'Brien 胶水"}, {"1003", "纸?"}};
        for (auto &r : rows)
            Db::execSql(QStringLiteral("INSERT INTO goods (g_sn, g_name, g_kc) VALUES (?, ?, ?)"),
                        {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), 0.1 + 0.2});
        tx.commit();
        m_dataModule->registerQuery(QStringLiteral("Q_Goods"),
                                    QStringLiteral("SELECT * FROM goods ORDER BY g_sn"));
    }
};

TEST_F(SharedQueryTest, HoldsRowsACurrentRowAndAModel)
{
    Db::SharedQuery &q = Db::query(QStringLiteral("Q_Goods"));
    // In Warning mode the tester reports model inconsistencies as warnings, and it keeps checking
    // through every later open, requery and close.
    QAbstractItemModelTester tester(q.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_FALSE(q.isOpen());
    EXPECT_THROW(q.current(), DbError);

    q.open();
    EXPECT_EQ(q.count(), 3);
    EXPECT_EQ(q.current().text(QStringLiteral("g_sn")), QStringLiteral("1001"));
    EXPECT_TRUE(q.locate(QStringLiteral("g_name"), QStringLiteral("O'Brien 胶水")));
    EXPECT_EQ(q.currentIndex(), 1);
    EXPECT_FALSE(q.locate(QStringLiteral("g_name"), QStringLiteral("无")));
    EXPECT_EQ(q.currentIndex(), 1);

    EXPECT_EQ(q.model()->rowCount(), 3);
    EXPECT_EQ(q.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("g_sn"));
    // g_kc holds 0.1 + 0.2, and the model's display text for it is expected to read "0.3".
    EXPECT_EQ(q.model()->index(0, 3).data().toString(), QStringLiteral("0.3"));

    // Requery by key keeps the same goods current when rows move.
    {
        Db::Tx tx;
        Db::execSql(QStringLiteral("INSERT INTO goods (g_sn, g_name) VALUES ('1000', '新')"));
        tx.commit();
    }
    // Row 1000 sorts first, which moves 1002 from index 1 to index 2; requery by g_sn finds 1002
    // again instead of keeping index 1.
    q.requery(QStringLiteral("g_sn"));
    EXPECT_EQ(q.count(), 4);
    EXPECT_EQ(q.current().text(QStringLiteral("g_sn")), QStringLiteral("1002"));

    q.openQuery(QStringLiteral("SELECT * FROM goods WHERE g_name = ?"), {QStringLiteral("纸?")});
    EXPECT_EQ(q.count(), 1);
    q.close();
    EXPECT_EQ(q.currentIndex(), -1);
    EXPECT_EQ(q.model()->rowCount(), 0);
    EXPECT_THROW(Db::query(QStringLiteral("Q_Unknown")), DbError);
}

TEST_F(SharedQueryTest, ATableCanBeDroppedWhileAGridShowsIt)
{
    Db::SharedQuery &q = Db::query(QStringLiteral("Q_Goods"));
    q.open();
    QTableView view;
    view.setModel(q.model());
    view.resize(480, 200);
    view.show();
    {
        Db::Tx tx;
        Db::dropTableIfExists(QStringLiteral("goods"));
        tx.commit();
    }
    EXPECT_FALSE(Db::tableExists(Db::accountSet(), QStringLiteral("goods")));
    EXPECT_EQ(view.model()->rowCount(), 3) << "the grid keeps what it read";
    saveScreenshot(view, QStringLiteral("rowsmodel_after_drop"));
}

} // namespace
