/*
 * Tests for the party ledger reports (per-row detail, per-party summary and a document's goods
 * lines) and for recomputing the running balances of parties from a date. SetUp creates customers
 * 100002 to 100008, forbids two of them, adds a supplier that shares code 100002 and posts
 * receivable rows. It then recomputes every balance from before the first row, so each test starts
 * from consistent k_ljje values and party balance fields. march() builds the March 2024 customer
 * query that most tests vary. detailText and summaryText flatten rows into strings, so a whole
 * report can be compared in one expectation. RecalcFromTest reuses these books, corrupts balances
 * and checks how recomputation repairs them.
 */
#include "db/numbers.h"
#include "db/rows.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "ledger/balances.h"
#include "ledgerfixture.h"
#include "reports/partyledger.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// The books of the ledger views, customers unless said otherwise:
//   100002  YS 100 on 02-20; in March an XS due 50 and an SK 30, both 03-05
//   100003  only YS 80 on 01-10
//   100004  YS 40 on 02-01, SK 40 on 03-10: balance 40 before March, 0 after
//   100005  forbidden, YS 70 on 02-01, nothing in March
//   100006  forbidden, YS 20 on 03-02
//   100007  YS 10 and SK 10 in January: balance 0 before March
//   100008  YS 5 on 02-28; on 03-03 an SK 3; on 03-01 a YS 9 then an SK 1
//   100001  (the built-in customer) no rows
class PartyLedgerTest : public LedgerTest
{
protected:
    // Parties are created before any rows are posted, and balances are recomputed only after the
    // last row. The rows below are entered out of date order on purpose, so the recompute must
    // order them itself.
    void SetUp() override
    {
        LedgerTest::SetUp();
        for (const char *code : {"100002", "100003", "100004", "100005", "100006", "100007",
                                 "100008"})
            makeCustomer(QString::fromLatin1(code), u"客户"_s + QString::fromLatin1(code));
        // Forbidding is set by direct SQL after creation. The tests then show that forbidden
        // parties drop out of the main views but still appear among all parties and still get
        // recomputed.
        write(u"update jxc_khxx set kh_forbid=1 where kh_sn in ('100005','100006')"_s);
        // A supplier with the same code as customer 100002, so the tests can show that the two
        // sides never mix rows or names.
        makeSupplier(u"100002"_s, u"东方五金"_s);

        party(u"100002"_s, u"2024-02-20"_s, 100, 0, u"YS1"_s);
        party(u"100002"_s, u"2024-03-05"_s, 50, 0, u"XS1"_s);
        party(u"100002"_s, u"2024-03-05"_s, 0, 30, u"SK1"_s);
        party(u"100003"_s, u"2024-01-10"_s, 80, 0, u"YS2"_s);
        party(u"100004"_s, u"2024-02-01"_s, 40, 0, u"YS3"_s);
        party(u"100004"_s, u"2024-03-10"_s, 0, 40, u"SK2"_s);
        party(u"100005"_s, u"2024-02-01"_s, 70, 0, u"YS4"_s);
        party(u"100006"_s, u"2024-03-02"_s, 20, 0, u"YS5"_s);
        party(u"100007"_s, u"2024-01-05"_s, 10, 0, u"YS6"_s);
        party(u"100007"_s, u"2024-01-06"_s, 0, 10, u"SK3"_s);
        party(u"100008"_s, u"2024-02-28"_s, 5, 0, u"YS7"_s);
        party(u"100008"_s, u"2024-03-03"_s, 0, 3, u"SK4"_s);
        // YS8 is dated before SK4 but entered after it, and SK5 is entered after YS8 on the same
        // date. The detail order therefore has to come from the date first and the id second.
        party(u"100008"_s, u"2024-03-01"_s, 9, 0, u"YS8"_s);
        party(u"100008"_s, u"2024-03-01"_s, 0, 1, u"SK5"_s);
        // A payable row for the supplier of the same code.
        addPartyRow(u"ghs"_s, u"100002"_s, u"2024-02-01"_s, 60, 0, 0, u"YF1"_s);

        // The recomputation runs inside one transaction and is committed at the end. The start
        // date 2000-01-01 lies before every posted row, so every running balance and balance field
        // is rebuilt.
        Db::Tx tx;
        for (const QString &code : Ledger::partyCodes(u"kh"_s))
            Ledger::recalcPartyBalances(code, u"kh"_s, u"2000-01-01"_s);
        // partyCodes of the kh side yields only customers, so the supplier's single payable row
        // needs its own call on the ghs side.
        Ledger::recalcPartyBalances(u"100002"_s, u"ghs"_s, u"2000-01-01"_s);
        tx.commit();
    }

    // Runs one statement in its own committed transaction. Tests use it to plant wrong balances or
    // flags before exercising the code.
    static void write(const QString &sql)
    {
        Db::Tx tx;
        Db::execSql(sql);
        tx.commit();
    }

    // Posts a customer-side row with a due amount and a paid amount; the document number is what
    // detailText shows.
    void party(const QString &code, const QString &date, double due, double paid,
               const QString &number)
    {
        addPartyRow(u"kh"_s, code, date, due, paid, 0, number);
    }

    // An empty party means every party. allParties false limits the report to the main part, and
    // hideZero drops parties whose balance is zero.
    static Reports::PartyLedgerQuery march(const QString &party = {}, bool hideZero = false,
                                           bool all = false)
    {
        Reports::PartyLedgerQuery q;
        q.side = u"kh"_s;
        q.from = u"2024-03-01"_s;
        q.to = u"2024-03-31"_s;
        q.party = party;
        q.hideZero = hideZero;
        q.allParties = all;
        return q;
    }

    // "code number-or-text date qc/yf/sf/lj" per detail row.
    static QStringList detailText(const Db::Rows &rows)
    {
        // Opening rows have no gl_djh, so their k_djtxt label is shown instead. The four amounts
        // are the opening, due, paid and running balance, and numberText prints 100 as "100".
        QStringList lines;
        for (const Db::Row &r : rows)
            lines << u"%1 %2 %3 %4/%5/%6/%7"_s.arg(
                r.text(u"k_ghskh"_s),
                r.text(u"gl_djh"_s).isEmpty() ? r.text(u"k_djtxt"_s) : r.text(u"gl_djh"_s),
                r.text(u"k_rq"_s), Db::numberText(r.number(u"k_qcje"_s)),
                Db::numberText(r.number(u"k_yfje"_s)), Db::numberText(r.number(u"k_sfje"_s)),
                Db::numberText(r.number(u"k_ljje"_s)));
        return lines;
    }

    // "code name qc/yf/sf/wf" per summary row.
    static QStringList summaryText(const Db::Rows &rows)
    {
        // wf is the closing balance: qc + yf − sf. For 100002 that is 100 + 50 − 30 = 120.
        QStringList lines;
        for (const Db::Row &r : rows)
            lines << u"%1 %2 %3/%4/%5/%6"_s.arg(
                r.text(u"k_ghskh"_s), r.text(u"party_name"_s),
                Db::numberText(r.number(u"qcje"_s)), Db::numberText(r.number(u"yfje"_s)),
                Db::numberText(r.number(u"sfje"_s)), Db::numberText(r.number(u"wfje"_s)));
        return lines;
    }
};

// The opening row sums everything before March (YS1 gives 100). The running balance then goes 100
// + 50 = 150 after XS1 and 150 − 30 = 120 after SK1.
TEST_F(PartyLedgerTest, DetailGivesOpeningRowThenRangeRowsWithRunningBalance)
{
    const Db::Rows rows = Reports::partyLedgerDetail(march(u"100002"_s));
    EXPECT_EQ(detailText(rows), (QStringList{
                                    u"100002 期初应收 2024-03-01 100/0/0/100"_s,
                                    u"100002 XS1 2024-03-05 0/50/0/150"_s,
                                    u"100002 SK1 2024-03-05 0/0/30/120"_s,
                                }));
    // The opening row carries the id of the earlier row it stands for.
    EXPECT_EQ(rows[0].integer(u"id"_s),
              number(u"select id from jxc_ysyfk where gl_djh='YS1'"_s));
    EXPECT_EQ(rows[0].text(u"party_name"_s), u"客户100002"_s);
    EXPECT_EQ(rows[0].integer(u"dsort"_s), 1);
}

// Traced for 100008: the opening is 5 from YS7, then 5 + 9 = 14 after YS8, 14 − 1 = 13 after SK5
// and 13 − 3 = 10 after SK4. 100005 and 100006 are forbidden and 100001 has no rows, so none of
// them appear.
TEST_F(PartyLedgerTest, DetailOfAllActivePartiesInOrder)
{
    // Forbidden parties and a party without rows show nothing; a row on
    // the start date follows its opening row, rows of one date follow by id
    // and a later-entered earlier date comes first.
    EXPECT_EQ(detailText(Reports::partyLedgerDetail(march())),
              (QStringList{
                  u"100002 期初应收 2024-03-01 100/0/0/100"_s,
                  u"100002 XS1 2024-03-05 0/50/0/150"_s,
                  u"100002 SK1 2024-03-05 0/0/30/120"_s,
                  u"100003 期初应收 2024-03-01 80/0/0/80"_s,
                  u"100004 期初应收 2024-03-01 40/0/0/40"_s,
                  u"100004 SK2 2024-03-10 0/0/40/0"_s,
                  u"100007 期初应收 2024-03-01 0/0/0/0"_s,
                  u"100008 期初应收 2024-03-01 5/0/0/5"_s,
                  u"100008 YS8 2024-03-01 0/9/0/14"_s,
                  u"100008 SK5 2024-03-01 0/0/1/13"_s,
                  u"100008 SK4 2024-03-03 0/0/3/10"_s,
              }));
    // Hiding zero balances: 100004 ends at 0 so its range rows go while its
    // opening 40 stays; 100007's opening 0 goes.
    EXPECT_EQ(detailText(Reports::partyLedgerDetail(march({}, true))),
              (QStringList{
                  u"100002 期初应收 2024-03-01 100/0/0/100"_s,
                  u"100002 XS1 2024-03-05 0/50/0/150"_s,
                  u"100002 SK1 2024-03-05 0/0/30/120"_s,
                  u"100003 期初应收 2024-03-01 80/0/0/80"_s,
                  u"100004 期初应收 2024-03-01 40/0/0/40"_s,
                  u"100008 期初应收 2024-03-01 5/0/0/5"_s,
                  u"100008 YS8 2024-03-01 0/9/0/14"_s,
                  u"100008 SK5 2024-03-01 0/0/1/13"_s,
                  u"100008 SK4 2024-03-03 0/0/3/10"_s,
              }));
}

// In the main part, 100008 shows paid 4, which is SK5 1 plus SK4 3, and closing 5 + 9 − 4 = 10.
// 100003 has no March rows, so it appears only when allParties is set.
TEST_F(PartyLedgerTest, SummaryByChoices)
{
    const QStringList main = {
        u"100002 客户100002 100/50/30/120"_s,
        u"100004 客户100004 40/0/40/0"_s,
        u"100008 客户100008 5/9/4/10"_s,
    };
    const struct
    {
        const char *name;
        Reports::PartyLedgerQuery query;
        QStringList expected;
    } cases[] = {
        {"main part", march(), main},
        {"hide zero", march({}, true),
         {u"100002 客户100002 100/50/30/120"_s, u"100008 客户100008 5/9/4/10"_s}},
        {"all parties: balances before the range, forbidden ones included",
         march({}, false, true),
         {u"100002 客户100002 100/50/30/120"_s, u"100003 客户100003 80/0/0/80"_s,
          u"100004 客户100004 40/0/40/0"_s, u"100005 客户100005 70/0/0/70"_s,
          u"100007 客户100007 0/0/0/0"_s, u"100008 客户100008 5/9/4/10"_s}},
        {"all parties, hide zero", march({}, true, true),
         {u"100002 客户100002 100/50/30/120"_s, u"100003 客户100003 80/0/0/80"_s,
          u"100005 客户100005 70/0/0/70"_s, u"100008 客户100008 5/9/4/10"_s}},
        {"one party", march(u"100002"_s, false, true), {u"100002 客户100002 100/50/30/120"_s}},
        {"one party without rows in the range", march(u"100003"_s, false, true),
         {u"100003 客户100003 80/0/0/80"_s}},
        {"one party without rows in the range, main part only", march(u"100003"_s), {}},
    };
    // Each case's name is streamed into the failure message, so a mismatch says which choice
    // broke.
    for (const auto &c : cases)
        EXPECT_EQ(summaryText(Reports::partyLedgerSummary(c.query)), c.expected) << c.name;
}

// After SK3 the stored balance becomes 0.001. Rounded to 2 decimals that is 0.00 and hidden, but
// at 4 decimals it is 0.0010 and kept. The single detail row is the opening row, since 100007 has
// nothing in March.
TEST_F(PartyLedgerTest, ZeroMeansZeroAfterRoundingToTheMoneyDecimals)
{
    // 100007 ends a hair above 0: zero at 2 decimals, not at 4.
    write(u"update jxc_ysyfk set k_ljje=0.001 where gl_djh='SK3'"_s);
    // One party, with zero balances hidden and all parties allowed, so only the rounding decides
    // whether 100007 shows.
    auto q = march(u"100007"_s, true, true);
    q.moneyDecimals = 2;
    EXPECT_TRUE(Reports::partyLedgerSummary(q).isEmpty());
    EXPECT_TRUE(Reports::partyLedgerDetail(q).isEmpty());
    q.moneyDecimals = 4;
    EXPECT_EQ(Reports::partyLedgerSummary(q).count(), 1);
    EXPECT_EQ(Reports::partyLedgerDetail(q).count(), 1);
}

// The supplier's opening is YF1, 60 on 02-01. The row label switches to the payable wording, and
// the name comes from the supplier record (东方五金), not from customer 100002.
TEST_F(PartyLedgerTest, SuppliersSideReadsTheSuppliersAndTheirRows)
{
    Reports::PartyLedgerQuery q = march();
    q.side = u"ghs"_s;
    EXPECT_EQ(detailText(Reports::partyLedgerDetail(q)),
              QStringList{u"100002 期初应付 2024-03-01 60/0/0/60"_s});
    // The supplier has no March rows, so the summary lists it only when all parties are asked for.
    q.allParties = true;
    EXPECT_EQ(summaryText(Reports::partyLedgerSummary(q)),
              QStringList{u"100002 东方五金 60/0/0/60"_s});
}

// Builds both statements for both allParties values with zero balances hidden. The test fails if
// any query plan line reports a full scan of the ledger table, either under its own name or under
// the alias y.
TEST_F(PartyLedgerTest, StatementsSeekTheLedgerIndexes)
{
    for (const bool all : {false, true}) {
        // The SQL builders fill this parameter list; it is shared by the two statements of one
        // round.
        Db::Params params;
        const auto q = march({}, true, all);
        for (const QString &sql : {Reports::partyLedgerDetailSql(q, params),
                                   Reports::partyLedgerSummarySql(q, params)})
            for (const QString &line : queryPlan(sql))
                EXPECT_FALSE(line.startsWith(u"SCAN y"_s) || line.startsWith(u"SCAN jxc_ysyfk"_s))
                    << qPrintable(line) << "\n" << qPrintable(sql);
    }
}

// Goods lines of XS1 come back in entry order: G2 was entered first, so it leads even though G1
// sorts before it by code. XS2's line belongs to another document and is left out.
TEST_F(PartyLedgerTest, DocumentLinesInIdOrder)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    makeGoods(u"G2"_s, u"螺母"_s);
    addLedgerRow(u"xs"_s, u"2024-03-05"_s, u"G2"_s, 3, 4, u"XS1"_s);
    addLedgerRow(u"xs"_s, u"2024-03-05"_s, u"G1"_s, 1, 2, u"XS1"_s);
    addLedgerRow(u"xs"_s, u"2024-03-06"_s, u"G1"_s, 5, 2, u"XS2"_s);
    const Db::Rows rows = Reports::partyDocumentLines(u"XS1"_s);
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows[0].text(u"g_sn"_s), u"G2"_s);
    EXPECT_EQ(rows[0].text(u"g_name"_s), u"螺母"_s);
    EXPECT_EQ(rows[0].number(u"gl_sl"_s), 3);
    EXPECT_EQ(rows[1].text(u"g_sn"_s), u"G1"_s);
    // SK1 is a payment row with no goods lines, so its document has no lines.
    EXPECT_TRUE(Reports::partyDocumentLines(u"SK1"_s).isEmpty());
}

// ---- Recomputation from a date ---------------------------------------------

class RecalcFromTest : public PartyLedgerTest
{
};

// No row lies after the start date, yet the balance field is still rewritten: the planted 999
// becomes the last running balance, 120.
TEST_F(RecalcFromTest, StartAfterTheLastRowStillWritesTheBalanceField)
{
    write(u"update jxc_khxx set kh_lwje=999 where kh_sn='100002'"_s);
    Ledger::recalcPartyBalancesFrom(u"kh"_s, {u"100002"_s}, u"2030-01-01"_s);
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"100002"_s), 120);
}

// Rows before the start are taken as they are. The wrong 90 on YS1 becomes the opening, giving 90
// + 50 = 140 and then 140 − 30 = 110, and the field follows with 110.
TEST_F(RecalcFromTest, AWrongBalanceBeforeTheStartCarriesForward)
{
    write(u"update jxc_ysyfk set k_ljje=90 where gl_djh='YS1'"_s);
    Ledger::recalcPartyBalancesFrom(u"kh"_s, {u"100002"_s}, u"2024-03-01"_s);
    EXPECT_EQ(partyBalances(u"kh"_s, u"100002"_s), (QStringList{u"90"_s, u"140"_s, u"110"_s}));
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"100002"_s), 110);
}

// First only 100002 is recomputed, so 100003 keeps its +1 (81) and 100005 keeps the stale field 7.
// Then every customer code is recomputed, forbidden ones and 100001 included, which is eight
// parties and so eight progress calls ending at (8, 8).
TEST_F(RecalcFromTest, OnlyTheListedPartiesOrAllWithForbiddenOnes)
{
    // Wrong balances everywhere; a party without rows holds a stale field.
    write(u"update jxc_ysyfk set k_ljje=k_ljje+1 where k_type='kh'"_s);
    write(u"update jxc_khxx set kh_lwje=7"_s);

    Ledger::recalcPartyBalancesFrom(u"kh"_s, {u"100002"_s}, u"2000-01-01"_s);
    EXPECT_EQ(partyBalances(u"kh"_s, u"100002"_s), (QStringList{u"100"_s, u"150"_s, u"120"_s}));
    EXPECT_EQ(partyBalances(u"kh"_s, u"100003"_s), QStringList{u"81"_s});
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"100005"_s), 7);

    // Collects each (done, total) pair passed to the progress callback.
    QList<std::pair<int, int>> heard;
    Ledger::recalcPartyBalancesFrom(u"kh"_s, Ledger::partyCodes(u"kh"_s), u"2000-01-01"_s,
                                    [&](int done, int total) { heard.append({done, total}); });
    EXPECT_EQ(partyBalances(u"kh"_s, u"100003"_s), QStringList{u"80"_s});
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"100005"_s), 70); // forbidden
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"100006"_s), 20);
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"100001"_s), 0);  // no rows
    ASSERT_EQ(heard.size(), 8);
    EXPECT_EQ(heard.last(), std::make_pair(8, 8));
    // The supplier of the same code is another party.
    EXPECT_EQ(partyBalances(u"ghs"_s, u"100002"_s), QStringList{u"60"_s});
}

// The hook throws at the 1st, 2nd, 3rd write and so on. After every failed run the books must
// match the snapshot and no transaction may be left open. The loop ends at the first run that
// finishes before reaching failAt.
TEST_F(RecalcFromTest, AFailureAtAnyWriteLeavesEveryBalanceAsBefore)
{
    write(u"update jxc_ysyfk set k_ljje=k_ljje+1 where k_type='kh'"_s);
    write(u"update jxc_khxx set kh_lwje=7"_s);
    // The snapshot is taken after the corruption, so an intact rollback keeps the wrong balances.
    const QString snapshot = TestDb::dump(Db::accountSet());
    int failAt = 1;
    for (;; ++failAt) {
        int writes = 0;
        Db::setWriteHook([&](const QString &) {
            if (++writes == failAt)
                throw std::runtime_error("injected failure");
        });
        bool failed = false;
        try {
            Ledger::recalcPartyBalancesFrom(u"kh"_s, Ledger::partyCodes(u"kh"_s), u"2000-01-01"_s);
        } catch (const std::runtime_error &) {
            failed = true;
        }
        // The hook is cleared before the checks, so an ASSERT that returns early leaves no
        // throwing hook behind.
        Db::setWriteHook({});
        if (!failed)
            break;
        ASSERT_EQ(TestDb::dump(Db::accountSet()), snapshot) << "failing at write " << failAt;
        ASSERT_FALSE(Db::Tx::isOpen(Db::accountSet()));
    }
    // More than ten failure points were exercised before a run got through.
    EXPECT_GT(failAt, 10);
    // The run that got through did repair the planted balances.
    EXPECT_NE(TestDb::dump(Db::accountSet()), snapshot);
}

} // namespace
