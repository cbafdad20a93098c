// The summaries of the gross profit and issue cost statistics, and the
// reminders' reads, over documents posted as their windows post them.
#include "db/numbers.h"
#include "db/rows.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledger/kinds.h"
#include "ledgerfixture.h"
#include "reports/reminders.h"
#include "reports/statistics.h"
#include "services/session.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class SummaryTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // The gross profit case reviews sales with no opening stock, so issuing at zero stock is
        // allowed.
        Session::state().paramAllowZeroStockIssue = u"1"_s;
        makeGoods(u"G1"_s, u"螺丝"_s);
        makeGoods(u"G2"_s, u"螺母"_s);
        // The address 北街1号 is what the address keyword case searches for.
        makeCustomer(u"100002"_s, u"学校"_s, u"北街1号"_s);
    }

    // Makes the document, takes the newest header id carrying its number in the kind's header
    // table, and reviews it with every question checkReview raises answered; the number is
    // returned for later lookups.
    QString posted(const Document &document)
    {
        const QString number = makeDocument(document);
        const qint64 id = value(u"select id from "_s + Ledger::kind(document.kind).header
                                    + u" where gl_djh=? order by id desc limit 1"_s,
                                {number})
                              .toLongLong();
        const Ledger::Outcome outcome =
            Ledger::review(document.kind, id, {{}, Ledger::Answers::allOf(Ledger::checkReview(document.kind, id))});
        // A refused review fails the test but still returns the number.
        EXPECT_TRUE(outcome.done()) << number.toStdString();
        return number;
    }

    static Reports::LedgerRowQuery query(const QStringList &partnerFlags, const QStringList &departmentFlags)
    {
        Reports::LedgerRowQuery q;
        q.partnerFlags = partnerFlags;
        q.departmentFlags = departmentFlags;
        // ck_name is searched as well as the goods columns.
        q.keywordColumns = {u"g_sn"_s, u"g_name"_s, u"g_jm"_s, u"ck_name"_s};
        q.from = u"2026-12-01"_s;
        q.to = u"2026-12-12"_s;
        return q;
    }

    static QString text(const Db::Rows &rows, int row, const QString &column)
    {
        // Null shows as <null>, so a missing cost stays distinct from a zero.
        return rows[row].isNull(column) ? u"<null>"_s : Db::numberText(rows[row].number(column));
    }
};

// A sale of 10 at 5 with cost 3 and a return of 2 of it: the summary line is
// the net of both, as their rows were posted.
TEST_F(SummaryTest, GrossProfitNetsSalesAndReturnsPerGoodsAndCustomer)
{
    posted({u"XS"_s, u"2026-12-03"_s, u"100002"_s, {{u"G1"_s, 10, 5, 1, {}, 1, 3}}});
    posted({u"XT"_s, u"2026-12-05"_s, u"100002"_s, {{u"G1"_s, 2, 5, 1, {}, 1, 3}}});
    posted({u"XS"_s, u"2026-12-06"_s, u"100001"_s, {{u"G2"_s, 1, 4, 1, {}, 1, 1}}});
    posted({u"XS"_s, u"2026-11-30"_s, u"100002"_s, {{u"G1"_s, 7, 5, 1, {}, 1, 3}}}); // outside

    // Sales and sale returns only, with no department flags.
    const Db::Rows rows = Reports::grossProfitSummary(query({u"xs"_s, u"xt"_s}, {}));
    ASSERT_EQ(rows.count(), 2);
    // Goods codes descending.
    EXPECT_EQ(rows[0].text(u"g_sn"_s), u"G2"_s);
    EXPECT_EQ(rows[1].text(u"g_sn"_s), u"G1"_s);
    EXPECT_EQ(rows[1].text(u"kh_name"_s), u"学校"_s);
    EXPECT_EQ(rows[1].text(u"kh_address"_s), u"北街1号"_s);
    EXPECT_EQ(rows[1].text(u"gc_name"_s), u"默认类别"_s);
    // Net of the sale and the return: quantity 10 - 2 = 8, amount 50 - 10 = 40, cost 8 × 3 = 24
    // and profit 40 - 24 = 16.
    const QStringList figures = {text(rows, 1, u"zsl"_s), text(rows, 1, u"zje"_s),
                                 text(rows, 1, u"glzcb"_s), text(rows, 1, u"zlr"_s)};
    EXPECT_EQ(figures, (QStringList{u"8"_s, u"40"_s, u"24"_s, u"16"_s}));

    // One customer, and a keyword on the customer's address.
    Reports::LedgerRowQuery one = query({u"xs"_s, u"xt"_s}, {});
    one.party = u"100001"_s;
    // Only the G2 line of customer 100001 remains.
    EXPECT_EQ(Reports::grossProfitSummary(one).count(), 1);
    Reports::LedgerRowQuery address = query({u"xs"_s, u"xt"_s}, {});
    // The keyword columns do not list the address, yet the case expects the 北街1号 customer's single
    // line.
    address.keyword = u"北街"_s;
    ASSERT_EQ(Reports::grossProfitSummary(address).count(), 1);

    // A customer deleted since drops its lines.
    {
        Db::Tx tx;
        // Once the customer row is gone, its G1 line is expected to vanish from the summary,
        // leaving G2.
        Db::execSql(u"delete from jxc_khxx where kh_sn='100002'"_s);
        tx.commit();
    }
    EXPECT_EQ(Reports::grossProfitSummary(query({u"xs"_s, u"xt"_s}, {})).count(), 1);
}

// Requisitions carry their cost as price and amount and no cost of their
// own: the list shows it so, and the summary line has an empty cost.
TEST_F(SummaryTest, IssueCostShowsNoCostForRequisitionsAndFiltersByExactClass)
{
    // Opening stock at costs 3 and 2 gives the sales and the requisition something to issue.
    addOpeningRow(u"G1"_s, u"2026-11-01"_s, 100, 3);
    addOpeningRow(u"G2"_s, u"2026-11-01"_s, 100, 2);
    posted({u"XS"_s, u"2026-12-03"_s, u"100002"_s, {{u"G1"_s, 4, 5, 1, {}, 1, 3}}});
    // The requisition is reviewed through reviewStockDocument rather than posted(); party 100003
    // is the department the summary later names 设备部.
    const QString ly = makeDocument({u"LY"_s, u"2026-12-04"_s, u"100003"_s, {{u"G1"_s, 3, 3}}});
    const qint64 lyId = value(u"select id from jxc_bmlyd where gl_djh=?"_s, {ly}).toLongLong();
    ASSERT_TRUE(Ledger::reviewStockDocument(u"LY"_s, ly, lyId).done());
    {
        // The class is set between the documents: only G2, sold afterwards, is in class 100001.
        Db::Tx tx;
        Db::execSql(u"insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) "
                    "values ('五金',2,3,'100001','WJ',3)"_s);
        Db::execSql(u"update jxc_goods set gc_sn='100001' where g_sn='G2'"_s);
        tx.commit();
    }
    posted({u"XS"_s, u"2026-12-05"_s, u"100002"_s, {{u"G2"_s, 1, 4, 1, {}, 1, 2}}});

    Reports::LedgerRowQuery list = query({u"xs"_s, u"xt"_s}, {u"ly"_s, u"lt"_s});
    list.withClassName = true;
    const Db::Rows rows = Reports::ledgerRows(list);
    // Three rows: the G1 sale, the requisition and the G2 sale, with the requisition expected
    // second.
    ASSERT_EQ(rows.count(), 3);
    EXPECT_EQ(rows[1].text(u"gl_flag"_s), u"ly"_s);
    // The requisition shows quantity 3 at price 3 as amount 9, with both cost columns null.
    EXPECT_EQ((QStringList{text(rows, 1, u"gl_dj"_s), text(rows, 1, u"gl_zje"_s),
                           text(rows, 1, u"gl_cbj"_s), text(rows, 1, u"gl_zcb"_s)}),
              (QStringList{u"3"_s, u"9"_s, u"<null>"_s, u"<null>"_s}));

    Db::Rows summary = Reports::issueCostSummary(query({u"xs"_s, u"xt"_s}, {u"ly"_s, u"lt"_s}));
    // The issue cost summary carries cost as zje: the G1 sale gives 4 × 3 = 12, while the
    // requisition's zje stays null.
    ASSERT_EQ(summary.count(), 3);
    // Goods ascending, then the party name.
    EXPECT_EQ((QStringList{summary[0].text(u"ghs_name"_s), summary[1].text(u"ghs_name"_s),
                           summary[2].text(u"g_sn"_s)}),
              (QStringList{u"学校"_s, u"设备部"_s, u"G2"_s}));
    EXPECT_EQ(text(summary, 0, u"zje"_s), u"12"_s);
    EXPECT_EQ(text(summary, 1, u"zsl"_s), u"3"_s);
    EXPECT_EQ(text(summary, 1, u"zje"_s), u"<null>"_s);

    // The department alone, then exactly class 100001 (not its parent 1000).
    Reports::LedgerRowQuery department = query({u"xs"_s, u"xt"_s}, {u"ly"_s, u"lt"_s});
    department.party = u"d100003"_s;
    summary = Reports::issueCostSummary(department);
    ASSERT_EQ(summary.count(), 1);
    EXPECT_EQ(summary[0].text(u"ghs_name"_s), u"设备部"_s);
    // Class 100001 gives G2 only; 1000 gives G1's sale and requisition lines and not G2, so the
    // class is not matched as a prefix.
    for (const auto &[code, goods] : {std::pair{u"100001"_s, QStringList{u"G2"_s}},
                                      std::pair{u"1000"_s, QStringList{u"G1"_s, u"G1"_s}}}) {
        Reports::LedgerRowQuery byClass = query({u"xs"_s, u"xt"_s}, {u"ly"_s, u"lt"_s});
        byClass.classCode = code;
        summary = Reports::issueCostSummary(byClass);
        QStringList listed;
        for (int i = 0; i < summary.count(); ++i)
            listed << summary[i].text(u"g_sn"_s);
        EXPECT_EQ(listed, goods) << code.toStdString();
    }
}

TEST_F(SummaryTest, LowStockListsGoodsBelowTheirMinimumLowestFirst)
{
    makeGoods(u"A"_s, u"甲"_s);
    makeGoods(u"B"_s, u"乙"_s);
    makeGoods(u"C"_s, u"丙"_s);
    makeGoods(u"D"_s, u"丁"_s);
    makeGoods(u"E"_s, u"戊"_s);
    {
        Db::Tx tx;
        // Tuples of code, stock, minimum and the g_jy flag: A at 2 < 5 and B at -1 < 0 are below,
        // C equals its minimum, and D is below but has g_jy set.
        const QList<std::tuple<QString, double, double, int>> goods = {
            {u"A"_s, 2, 5, 0}, {u"B"_s, -1, 0, 0}, {u"C"_s, 5, 5, 0}, {u"D"_s, 0, 3, 1},
            // Below only by a remainder the quantity decimals do not show.
            {u"E"_s, 4.999, 5, 0}};
        for (const auto &[code, stock, minimum, forbidden] : goods)
            Db::execSql(u"update jxc_goods set g_kc=?,g_zdkc=?,g_jy=? where g_sn=?"_s,
                        {stock, minimum, forbidden, code});
        // This goods row is set below its minimum at -5, yet the lists expect it absent.
        Db::execSql(u"update jxc_goods set g_kc=-5,g_zdkc=0 where g_sn='00000000'"_s);
        tx.commit();
    }
    const auto listed = [](const QString &keyword) {
        const Db::Rows rows = Reports::lowStockGoods(keyword, 2);
        QStringList codes;
        for (int i = 0; i < rows.count(); ++i)
            codes << rows[i].text(u"g_sn"_s);
        return codes;
    };
    // Lowest stock first: B at -1, then A at 2; E's 4.999 is not listed when 2 is the second
    // argument.
    EXPECT_EQ(listed({}), (QStringList{u"B"_s, u"A"_s}));
    EXPECT_EQ(listed(u"甲"_s), QStringList{u"A"_s});
    // % is taken literally, so it matches no goods.
    EXPECT_EQ(listed(u"%"_s), QStringList{});
    // kc carries the stock, here B's -1.
    EXPECT_EQ(Reports::lowStockGoods({}, 2)[0].number(u"kc"_s), -1);
}

TEST_F(SummaryTest, CustomerBalancesTakeEachCustomersLatestRow)
{
    makeCustomer(u"100003"_s, u"工厂"_s);
    makeCustomer(u"100004"_s, u"停用户"_s);
    makeCustomer(u"100005"_s, u"预付户"_s);
    makeCustomer(u"100006"_s, u"零头户"_s);
    // Adds a customer ledger row and overwrites its running balance k_ljje, returning the row id.
    const auto row = [this](const QString &customer, const QString &date, double balance) {
        const qint64 id = addPartyRow(u"kh"_s, customer, date, 0, 0);
        Db::execSql(u"update jxc_ysyfk set k_ljje=? where id=?"_s, {balance, id});
        return id;
    };
    qint64 latestOfSchool = 0;
    {
        Db::Tx tx;
        row(u"100002"_s, u"2026-12-01"_s, 30);
        latestOfSchool = row(u"100002"_s, u"2026-12-03"_s, 50);
        row(u"100002"_s, u"2026-12-02"_s, 70); // entered later, dated earlier
        row(u"100003"_s, u"2026-12-01"_s, 40);
        row(u"100003"_s, u"2026-12-04"_s, 0); // settled: earlier rows do not count
        row(u"100004"_s, u"2026-12-01"_s, 90);
        row(u"100005"_s, u"2026-12-01"_s, -20);
        // 0.004 is zero at two decimals, and this customer is expected missing.
        row(u"100006"_s, u"2026-12-01"_s, 0.004);
        // Two rows of one day: the higher id is the latest.
        row(u"100001"_s, u"2026-12-05"_s, 15);
        row(u"100001"_s, u"2026-12-05"_s, 25);
        // The disabled customer's balance of 90 is expected missing.
        Db::execSql(u"update jxc_khxx set kh_forbid=1 where kh_sn='100004'"_s);
        // A supplier's row of the same code is not a customer's.
        const qint64 s = addPartyRow(u"ghs"_s, u"100003"_s, u"2026-12-09"_s, 0, 0);
        Db::execSql(u"update jxc_ysyfk set k_ljje=99 where id=?"_s, {s});
        tx.commit();
    }
    const auto balances = [](const std::optional<QString> &customer) {
        const Db::Rows rows = Reports::customerBalances(customer, 2);
        QStringList list;
        for (int i = 0; i < rows.count(); ++i)
            list << rows[i].text(u"kh_name"_s) + u' ' + Db::numberText(rows[i].number(u"k_ljje"_s));
        return list;
    };
    // Each customer's latest row by date, then by id: 25 from 100001's later same-day row, 50 for
    // 学校 because 12-03 beats the 12-02 row entered after it, and -20 kept though negative; zero,
    // tiny and disabled balances drop.
    EXPECT_EQ(balances(std::nullopt), (QStringList{u"普通客户 25"_s, u"学校 50"_s, u"预付户 -20"_s}));
    // An empty code, unlike no code at all, lists nothing.
    EXPECT_EQ(balances(QString()), QStringList{});
    EXPECT_EQ(balances(u"100002"_s), QStringList{u"学校 50"_s});
    // 100003's latest row is 0, so its earlier 40 does not surface.
    EXPECT_EQ(balances(u"100003"_s), QStringList{});
    // The returned id is that of the 12-03 row, not of the higher-id row dated 12-02.
    EXPECT_EQ(Reports::customerBalances(u"100002"_s, 2)[0].integer(u"id"_s), latestOfSchool);
}

} // namespace
