#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/kinds.h"
#include "ledgerfixture.h"
#include "reports/summary.h"

#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

using Reports::MovementSummaryQuery;

// The summary over March 2026 on goods of the default class: G1 with 5 at
// 10 before March, then a receipt of 10 at 10 and a sale of 4 at 20 (cost
// 10) in March.
class SummaryTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        makeGoods(u"G1"_s, u"螺丝"_s);
        postLedgerRow(u"cj"_s, u"2026-02-10"_s, u"G1"_s, 5, 10);
        postLedgerRow(u"cj"_s, u"2026-03-05"_s, u"G1"_s, 10, 10);
        sale(u"2026-03-06"_s, u"G1"_s, 4, 20, 10);
    }

    // A sale row (xs) or a sales return row (xt, quantity negative) with
    // its cost.
    qint64 sale(const QString &date, const QString &goods, double qty, double price, double cost,
                const QString &flag = u"xs"_s)
    {
        Db::Tx tx;
        const qint64 id = postLedgerRow(flag, date, goods, qty, price);
        Db::execSql(u"update jxc_goodslist set gl_cbj=?,gl_zcb=? where id=?"_s, {cost, qty * cost, id});
        tx.commit();
        return id;
    }

    static MovementSummaryQuery march()
    {
        MovementSummaryQuery q;
        q.from = u"2026-03-01"_s;
        q.to = u"2026-03-31"_s;
        return q;
    }

    // Each listed goods as "code: opening | receipts | issues | closing",
    // each figure "quantity/amount".
    static QStringList lines(const MovementSummaryQuery &q)
    {
        QStringList out;
        const auto pair = [](const Db::Row &r, const QString &qty, const QString &amount) {
            return Db::numberText(r.number(qty)) + u'/' + Db::numberText(r.number(amount));
        };
        for (const Db::Row r : Reports::movementSummary(q)) {
            out << r.text(u"g_sn"_s) + u": "_s + pair(r, u"gl_kc"_s, u"gl_kczje"_s) + u" | "_s
                       + pair(r, u"rksl"_s, u"rkzje"_s) + u" | "_s + pair(r, u"cksl"_s, u"ckzje"_s)
                       + u" | "_s + pair(r, u"glkc"_s, u"glkczje"_s);
        }
        return out;
    }
};

TEST_F(SummaryTest, OpeningMovementsAndClosingByMode)
{
    MovementSummaryQuery q = march();
    EXPECT_EQ(lines(q), QStringList{u"G1: 5/50 | 10/100 | 4/80 | 11/110"_s});
    q.atCost = true;
    EXPECT_EQ(lines(q), QStringList{u"G1: 5/50 | 10/100 | 4/40 | 11/110"_s});

    // A sales return of 2 at 20 (cost 10) is a receipt at its amount, or
    // at its cost; a stock-taking shortage of 3 keeps its sign; a sale of
    // quantity 0 counts in neither.
    sale(u"2026-03-07"_s, u"G1"_s, -2, 20, 10, u"xt"_s);
    postLedgerRow(u"pd"_s, u"2026-03-08"_s, u"G1"_s, -3, 10);
    sale(u"2026-03-09"_s, u"G1"_s, 0, 20, 10);
    const struct
    {
        const char *name;
        bool atCost;
        QString line;
    } cases[] = {
        {"amounts", false, u"G1: 5/50 | 9/110 | 4/80 | 10/100"_s},
        {"at cost", true, u"G1: 5/50 | 9/90 | 4/40 | 10/100"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        q.atCost = c.atCost;
        EXPECT_EQ(lines(q), QStringList{c.line});
    }

    // All time: nothing is before the range.
    q.from = u"2000-01-01"_s;
    q.to = u"9999-12-31"_s;
    q.atCost = false;
    EXPECT_EQ(lines(q), QStringList{u"G1: 0/0 | 14/160 | 4/80 | 10/100"_s});
}

TEST_F(SummaryTest, GoodsWithoutMovementsInTheRangeShowOnlyOutsideThePeriodMode)
{
    makeGoods(u"G2"_s, u"螺母"_s);
    postLedgerRow(u"cj"_s, u"2026-02-11"_s, u"G2"_s, 3, 4);
    makeGoods(u"G3"_s, u"垫片"_s); // no rows at all
    makeGoods(u"G4"_s, u"弹簧"_s);
    postLedgerRow(u"cj"_s, u"2026-04-01"_s, u"G4"_s, 1, 1); // after the range only

    MovementSummaryQuery q = march();
    EXPECT_EQ(lines(q), QStringList{u"G1: 5/50 | 10/100 | 4/80 | 11/110"_s});
    q.periodOnly = false;
    EXPECT_EQ(lines(q), (QStringList{u"G1: 5/50 | 10/100 | 4/80 | 11/110"_s,
                                     u"G2: 3/12 | 0/0 | 0/0 | 3/12"_s}));
}

TEST_F(SummaryTest, ClosingIsTheLastRowInLedgerOrder)
{
    makeGoods(u"G2"_s, u"螺母"_s);
    // Entered in this order: two receipts on the 31st, then one back-dated
    // to the 30th. The last row in (date, id) order is the second of the
    // 31st.
    postLedgerRow(u"cj"_s, u"2026-03-31"_s, u"G2"_s, 4, 1);
    postLedgerRow(u"cj"_s, u"2026-03-31"_s, u"G2"_s, 2, 1);
    postLedgerRow(u"cj"_s, u"2026-03-30"_s, u"G2"_s, 5, 1);
    MovementSummaryQuery q = march();
    q.keyword = u"G2"_s;
    EXPECT_EQ(lines(q), QStringList{u"G2: 0/0 | 11/11 | 0/0 | 11/11"_s});
}

TEST_F(SummaryTest, DiscountGoodsShowsItsAmountsAtTheRootOnly)
{
    // A purchase and a sale settled below their lines' total.
    for (const auto &[flag, date, amount] :
         {std::tuple{u"cj"_s, u"2026-03-10"_s, -3.0}, std::tuple{u"xs"_s, u"2026-03-11"_s, -2.0}}) {
        const qint64 id = addLedgerRow(flag, date, Ledger::discountGoods, 0, 0);
        Db::Tx tx;
        Db::execSql(u"update jxc_goodslist set gl_zje=? where id=?"_s, {amount, id});
        tx.commit();
    }

    MovementSummaryQuery q = march();
    EXPECT_EQ(lines(q), (QStringList{u"00000000: 0/0 | 0/-3 | 0/-2 | 0/0"_s,
                                     u"G1: 5/50 | 10/100 | 4/80 | 11/110"_s}));
    q.classCode = u"1000"_s;
    EXPECT_EQ(lines(q), QStringList{u"G1: 5/50 | 10/100 | 4/80 | 11/110"_s});
}

TEST_F(SummaryTest, KeywordAndClassSelectGoodsByTheirRecord)
{
    makeGoods(u"A-01"_s, u"扳手"_s);
    postLedgerRow(u"cj"_s, u"2026-03-02"_s, u"A-01"_s, 1, 7);
    {
        // Renamed after posting: the goods record's name is searched.
        Db::Tx tx;
        Db::execSql(u"update jxc_goods set g_name='活动扳手' where g_sn='A-01'"_s);
        tx.commit();
    }
    const struct
    {
        const char *name;
        QString keyword;
        QString classCode;
        QStringList goods;
    } cases[] = {
        {"code as typed", u"A-01"_s, {}, {u"A-01"_s}},
        {"new name", u"活动"_s, {}, {u"A-01"_s}},
        {"wildcard taken literally", u"%"_s, {}, {}},
        {"exact class", {}, u"1000"_s, {u"A-01"_s, u"G1"_s}},
        {"other class", {}, u"1001"_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MovementSummaryQuery q = march();
        q.keyword = c.keyword;
        q.classCode = c.classCode;
        QStringList goods;
        for (const Db::Row r : Reports::movementSummary(q))
            goods << r.text(u"g_sn"_s);
        EXPECT_EQ(goods, c.goods);
    }
}

TEST_F(SummaryTest, ClosingAndOpeningSeekTheGoodsIndex)
{
    MovementSummaryQuery q = march();
    Db::Params params;
    const QString plan = queryPlan(Reports::movementSummarySql(q, params)).join(u'\n');
    EXPECT_TRUE(plan.contains(u"(g_sn=? AND gl_kdrq<?)"_s)) << plan.toStdString();
    EXPECT_TRUE(plan.contains(u"(g_sn=? AND gl_kdrq>? AND gl_kdrq<?)"_s)) << plan.toStdString();
}

} // namespace
