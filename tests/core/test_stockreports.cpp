/*
 * Tests two stock reports: the goods stock list filtered by class, keyword and stock range, and
 * the movement detail with its receipt/issue columns, row order, goods selection and query plan.
 * `SetUp` adds the class "1001" and its sub-class "1001100". `setGoods` patches a goods record,
 * `codes` pulls one column from report rows in order, and `allTime` gives a date range that holds
 * every test row. Each test makes goods and ledger rows through the fixture, then compares report
 * rows against expected codes or figures.
 */
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledgerfixture.h"
#include "reports/stock.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using Reports::MovementDetailQuery;

// Goods of the default class "1000" and of a class "1001" that holds no goods
// itself, only through its sub-class "1001100".
class StockReportsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        Db::Tx tx;
        // The sub-class's gc_pid 3 is the parent's gc_cid 3, and each gc_sn extends its parent's
        // code, so "1001" covers "1001100".
        Db::execSql(u"insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) values "
                    "('工具',1,3,'1001','GJ',3),('手工具',3,4,'1001100','SGJ',4)"_s);
        tx.commit();
    }

    void setGoods(const QString &code, const QString &assignments, const QVariantList &values = {})
    {
        Db::Tx tx;
        // The assignments are spliced into the SQL text, so their placeholders bind `values`
        // first, and the code goes last for the trailing `g_sn=?`.
        Db::execSql(u"update jxc_goods set "_s + assignments + u" where g_sn=?"_s,
                    QVariantList(values) << code);
        tx.commit();
    }

    static QStringList codes(const Db::Rows &rows, const QString &field = u"g_sn"_s)
    {
        // Keeps rows in result order, so every comparison checks order as well as membership.
        QStringList out;
        for (const Db::Row r : rows)
            out << r.text(field);
        return out;
    }

    static MovementDetailQuery allTime()
    {
        MovementDetailQuery q;
        q.from = u"2000-01-01"_s;
        q.to = u"9999-12-31"_s;
        return q;
    }
};

TEST_F(StockReportsTest, StockQueryFiltersByClassPrefixKeywordAndRange)
{
    // The last two arguments are the accounting price and the stock, as the checks on hsje and
    // kcpjje below confirm.
    makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 3);
    makeGoods(u"G2"_s, u"扳手"_s, u"把"_s, 4, 0);
    setGoods(u"G2"_s, u"gc_sn='1001100',color_name='红',g_sptm='6901234'"_s);
    makeGoods(u"G3"_s, u"禁用品"_s, u"个"_s, 1, 9);
    // G3 is marked g_jy=1, and no expected list shows it.
    setGoods(u"G3"_s, u"g_jy=1"_s);
    // The goods 00000000 gets stock 5 and is still absent from every expected list.
    setGoods(u"00000000"_s, u"g_kc=5"_s);

    const struct
    {
        const char *name;
        QString classCode;
        QString keyword;
        std::optional<Reports::StockRange> range;
        QStringList goods;
    } cases[] = {
        {"everything shown", {}, {}, {}, {u"G1"_s, u"G2"_s}},
        {"parent class takes its sub-classes", u"1001"_s, {}, {}, {u"G2"_s}},
        {"default class", u"1000"_s, {}, {}, {u"G1"_s}},
        {"range 0..0", {}, {}, Reports::StockRange{0, 0}, {u"G2"_s}},
        {"range 1..3", {}, {}, Reports::StockRange{1, 3}, {u"G1"_s}},
        {"unit", {}, u"把"_s, {}, {u"G2"_s}},
        {"colour", {}, u"红"_s, {}, {u"G2"_s}},
        {"barcode", {}, u"0123"_s, {}, {u"G2"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case passes only one filter, so a failure can be traced to that filter.
        EXPECT_EQ(codes(Reports::stockQuery(c.classCode, c.keyword, c.range)), c.goods);
    }

    const Db::Rows rows = Reports::stockQuery({}, u"G1"_s);
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows[0].text(u"gc_name"_s), u"默认类别"_s);
    EXPECT_EQ(rows[0].number(u"hsje"_s), 6);   // 3 at the accounting price 2
    EXPECT_EQ(rows[0].number(u"kcpjje"_s), 6); // 3 at the average 2
}

TEST_F(StockReportsTest, DetailClassifiesEachRowIntoReceiptOrIssue)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    // Each row posts at price 5, then its amount, cost price and total cost (quantity times cost)
    // are overwritten, so the at-cost figures can differ from the amounts.
    const auto row = [&](const QString &flag, double qty, double amount, double cost) {
        const qint64 id = addLedgerRow(flag, u"2026-03-05"_s, u"G1"_s, qty, 5);
        Db::Tx tx;
        Db::execSql(u"update jxc_goodslist set gl_zje=?,gl_cbj=?,gl_zcb=? where id=?"_s,
                    {amount, cost, qty * cost, id});
        tx.commit();
    };
    // A negative sale reads as a customer return receipt with its signs flipped: -2 and -10 become
    // 2 and 10. The qc row of quantity 0 appears in neither expected list.
    row(u"xs"_s, -2, -10, 3);
    row(u"pd"_s, -3, -15, 0);
    row(u"ct"_s, -4, -20, 0);
    row(u"qc"_s, 0, 0, 0);
    row(u"xs"_s, 4, 20, 3);
    row(u"lt"_s, -1, -5, 0);

    // Each row as "dnote: receipt price qty amount | issue price qty amount".
    const auto lines = [](const MovementDetailQuery &q) {
        QStringList out;
        for (const Db::Row r : Reports::movementDetail(q)) {
            QStringList figures;
            for (const QString &f : {u"rkdj"_s, u"rksl"_s, u"rkje"_s, u"ckdj"_s, u"cksl"_s, u"ckje"_s})
                figures << Db::numberText(r.number(f));
            out << r.text(u"dnote"_s) + u": "_s + figures.mid(0, 3).join(u' ') + u" | "_s
                       + figures.mid(3).join(u' ');
        }
        return out;
    };
    MovementDetailQuery q = allTime();
    EXPECT_EQ(lines(q), (QStringList{u"顾客退货单: 5 2 10 | 0 0 0"_s, u"库存盘点单: 5 -3 -15 | 0 0 0"_s,
                                     u"采购退货单: 0 0 0 | 5 4 20"_s, u"商品销售单: 0 0 0 | 5 4 20"_s,
                                     u"部门退回单: 5 1 5 | 0 0 0"_s}));
    // At cost, only the two sale rows change. They use the cost price 3, so the return gives 3 2 6
    // and the sale gives 3 4 12. The stock-taking, purchase-return and department-return rows keep
    // their amounts.
    q.atCost = true;
    EXPECT_EQ(lines(q), (QStringList{u"顾客退货单: 3 2 6 | 0 0 0"_s, u"库存盘点单: 5 -3 -15 | 0 0 0"_s,
                                     u"采购退货单: 0 0 0 | 5 4 20"_s, u"商品销售单: 0 0 0 | 3 4 12"_s,
                                     u"部门退回单: 5 1 5 | 0 0 0"_s}));
}

TEST_F(StockReportsTest, DetailListsGoodsByCodeThenDateTextThenId)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    makeGoods(u"G0"_s, u"螺母"_s);
    const qint64 timed = addLedgerRow(u"cj"_s, u"2024-03-05 09:00:00"_s, u"G1"_s, 1, 1);
    const qint64 day = addLedgerRow(u"cj"_s, u"2024-03-05"_s, u"G1"_s, 1, 1);
    const qint64 other = addLedgerRow(u"cj"_s, u"2024-03-06"_s, u"G0"_s, 1, 1);
    addLedgerRow(u"cj"_s, u"2024-04-01"_s, u"G1"_s, 1, 1); // after the range
    MovementDetailQuery q;
    q.from = u"2024-03-01"_s;
    q.to = u"2024-03-31"_s;
    // G0 comes before G1 by code. Within G1, the text '2024-03-05' sorts before '2024-03-05
    // 09:00:00' because it is a prefix of it. The April row is outside the range.
    EXPECT_EQ(codes(Reports::movementDetail(q), u"id"_s),
              (QStringList{QString::number(other), QString::number(day), QString::number(timed)}));
}

TEST_F(StockReportsTest, DetailChoosesGoodsByKeywordExactOrContainedAndByExactClass)
{
    makeGoods(u"A-01"_s, u"扳手"_s);
    makeGoods(u"A-011"_s, u"长扳手"_s);
    makeGoods(u"G2"_s, u"锤子"_s);
    setGoods(u"G2"_s, u"gc_sn='1001100'"_s);
    for (const QString &g : {u"A-01"_s, u"A-011"_s, u"G2"_s})
        addLedgerRow(u"cj"_s, u"2026-03-05"_s, g, 1, 1);

    const struct
    {
        const char *name;
        QString keyword;
        bool exact;
        QString classCode;
        QStringList goods;
    } cases[] = {
        {"exact code", u"A-01"_s, true, {}, {u"A-01"_s}},
        {"exact name", u"扳手"_s, true, {}, {u"A-01"_s}},
        {"contains", u"A-01"_s, false, {}, {u"A-01"_s, u"A-011"_s}},
        {"sub-class exactly", {}, false, u"1001100"_s, {u"G2"_s}},
        {"parent class holds no goods itself", {}, false, u"1001"_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MovementDetailQuery q = allTime();
        q.keyword = c.keyword;
        q.exact = c.exact;
        q.classCode = c.classCode;
        EXPECT_EQ(codes(Reports::movementDetail(q)), c.goods);
    }
}

TEST_F(StockReportsTest, OneGoodsDetailWalksTheGoodsIndexWithoutSorting)
{
    MovementDetailQuery q = allTime();
    q.keyword = u"G1"_s;
    q.exact = true;
    Db::Params params;
    // The plan must show the goods index searched by code and date range, and no SQLite temporary
    // B-tree, which would mean a separate sort step.
    const QStringList plan = queryPlan(Reports::movementDetailSql(q, params));
    const QString text = plan.join(u'\n');
    EXPECT_TRUE(text.contains(u"(g_sn=? AND gl_kdrq>? AND gl_kdrq<?)"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"TEMP B-TREE"_s)) << text.toStdString();
}

} // namespace
