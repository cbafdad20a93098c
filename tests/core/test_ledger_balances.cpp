/*
 * Checks the running balances of the party ledger and the registry of document kinds.
 * PartyBalanceTest adds rows through the fixture and runs Ledger::recalcPartyBalances through its
 * recalc helper. It then compares the per-row balances and the partner's balance field, or calls
 * the balance getters directly. Two of its tests watch the SQL that runs, one through a write hook
 * and one through query plans. LedgerKindsTest holds every Ledger::Kind against the schema, its
 * log and refusal texts, the mapping from a number's prefix to a kind, and the documents the
 * fixture writes.
 */
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/balances.h"
#include "ledger/kinds.h"
#include "ledgerfixture.h"
#include "schema/schema.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Adds customer 200001 and supplier 300001 to what LedgerTest sets up; most tests below work on
// 200001 under the kind "kh".
class PartyBalanceTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        makeCustomer(u"200001"_s, u"学校"_s);
        makeSupplier(u"300001"_s, u"纸厂"_s);
    }

    // Takes the kind first, while Ledger::recalcPartyBalances takes the partner first, so the
    // helper swaps the two. The call runs with a Db::Tx alive and commits it afterwards, because
    // the library throws DbError when no Db::Tx is alive (see
    // RecalcNeedsATransactionAndAPartyKind).
    void recalc(const QString &kind, const QString &partner, const QString &from)
    {
        Db::Tx tx;
        Ledger::recalcPartyBalances(partner, kind, from);
        tx.commit();
    }
};

// Rows are given in the order they are entered (ids ascending); the running
// balance follows the ledger order (k_rq, id).
TEST_F(PartyBalanceTest, RunningBalanceFollowsDateThenEntry)
{
    // One row as entered. The cases show that due adds to the balance, paid takes from it and
    // opening adds like due: 100, then 100 + 50 − 20 = 130, then 130 − 60 = 70.
    struct Row
    {
        const char *date;
        double due, paid, opening;
    };
    // When first is set, a recalculation from that date runs before the one from from, so the
    // second one starts from balances already stored. balances are the texts read back in ledger
    // order; field is the partner's balance field afterwards, and in every case it equals the last
    // balance.
    struct Case
    {
        const char *name;
        QList<Row> rows;
        const char *first; // an earlier recomputation, or nullptr
        const char *from;
        QStringList balances; // in ledger order
        double field;
    };
    // In the third case the rows are entered as day 2, day 2, day 1; the ledger walks day 1 first
    // (1), then the day-2 rows by id (1 + 10 = 11, then 11 − 4 = 7). In the fourth, the back-dated
    // row of 50 comes first and lifts the later balances to 150 and 120. The 0.1 + 0.2 case
    // expects the text 0.3, not the 0.30000000000000004 of a plain double sum. The last case walks
    // nothing, since its from date lies after the only row, and keeps 40.
    const QList<Case> cases = {
        {"sales and a collection", {{"2026-12-01", 100, 0, 0}, {"2026-12-03", 50, 20, 0}, {"2026-12-05", 0, 60, 0}},
         nullptr, "2026-12-01", {u"100"_s, u"130"_s, u"70"_s}, 70},
        {"opening amount counts like any row", {{"2026-01-01", 0, 0, 500}, {"2026-12-03", 50, 0, 0}},
         nullptr, "2000-01-01", {u"500"_s, u"550"_s}, 550},
        {"two rows of one date in entry order", {{"2026-12-02", 10, 0, 0}, {"2026-12-02", 0, 4, 0}, {"2026-12-01", 1, 0, 0}},
         nullptr, "2026-12-01", {u"1"_s, u"11"_s, u"7"_s}, 7},
        {"back-dated row moves every later balance", {{"2026-12-05", 100, 0, 0}, {"2026-12-10", 0, 30, 0}, {"2026-12-01", 50, 0, 0}},
         nullptr, "2026-12-01", {u"50"_s, u"150"_s, u"120"_s}, 120},
        {"amounts sum exactly", {{"2026-12-01", 0.1, 0, 0}, {"2026-12-02", 0.2, 0, 0}},
         nullptr, "2026-12-01", {u"0.1"_s, u"0.3"_s}, 0.3},
        {"from a date after the last row", {{"2026-12-01", 40, 0, 0}},
         "2000-01-01", "2026-12-20", {u"40"_s}, 40},
    };
    // Each case gets its own customer (C1, C2, …), so rows of earlier cases never enter its
    // ledger.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString customer = u"C%1"_s.arg(++n);
        makeCustomer(customer, customer);
        for (const Row &r : c.rows)
            addPartyRow(u"kh"_s, customer, QString::fromLatin1(r.date), r.due, r.paid, r.opening);
        // A null first skips the earlier recalculation.
        if (c.first)
            recalc(u"kh"_s, customer, QString::fromLatin1(c.first));
        recalc(u"kh"_s, customer, QString::fromLatin1(c.from));
        EXPECT_EQ(partyBalances(u"kh"_s, customer), c.balances);
        EXPECT_DOUBLE_EQ(partyBalanceField(u"kh"_s, customer), c.field);
    }
}

// Only the rows from the date on are walked, starting from the balance of
// the last row before it as it stands.
TEST_F(PartyBalanceTest, RecalcWalksFromTheDateOnly)
{
    addPartyRow(u"kh"_s, u"200001"_s, u"2026-12-01"_s, 100, 0);
    addPartyRow(u"kh"_s, u"200001"_s, u"2026-12-02"_s, 10, 0);
    // Baseline: after the recalculation the two rows carry 100 and 110.
    recalc(u"kh"_s, u"200001"_s, u"2026-12-01"_s);
    ASSERT_EQ(partyBalances(u"kh"_s, u"200001"_s), (QStringList{u"100"_s, u"110"_s}));

    // A back-dated payment: the rows before its date are not rewritten.
    addPartyRow(u"kh"_s, u"200001"_s, u"2026-12-02"_s, 0, 25);
    // Every write statement made during the second recalculation is collected here.
    QStringList writes;
    // The hook is cleared right after the call, because the lambda holds a reference to the local
    // list.
    Db::setWriteHook([&](const QString &sql) { writes << sql; });
    // Starts from 100, the stored balance of the day-1 row. The older day-2 row keeps 110, and the
    // new one gets 110 − 25 = 85.
    recalc(u"kh"_s, u"200001"_s, u"2026-12-02"_s);
    Db::setWriteHook({});
    EXPECT_EQ(partyBalances(u"kh"_s, u"200001"_s), (QStringList{u"100"_s, u"110"_s, u"85"_s}));
    EXPECT_DOUBLE_EQ(partyBalanceField(u"kh"_s, u"200001"_s), 85);
    // The new row and the customer; the unchanged row of the day is skipped.
    EXPECT_EQ(writes.size(), 2) << writes.join(u'\n').toStdString();
}

// A partner with no ledger rows at all.
TEST_F(PartyBalanceTest, PartnerWithoutRows)
{
    Db::Tx tx;
    // kh_lwje is set to 99 by hand, yet both getters below answer 0.
    Db::execSql(u"update jxc_khxx set kh_lwje=99 where kh_sn='200001'"_s);
    tx.commit();
    // With row id 0, only the date bounds the rows, and there are none.
    EXPECT_EQ(Ledger::getPartyBalanceBefore(u"200001"_s, u"kh"_s, 0, u"2026-12-31"_s), u"0");
    EXPECT_EQ(Ledger::getPartyBalance(u"200001"_s, u"kh"_s), u"0");
    recalc(u"kh"_s, u"200001"_s, u"2026-12-01"_s);
    EXPECT_DOUBLE_EQ(partyBalanceField(u"kh"_s, u"200001"_s), 0);
}

// Ledger order here is b (10), a (110), c (115), d (116), because b is dated earlier than a
// although it was entered after it.
TEST_F(PartyBalanceTest, BalanceBeforeAnEntryOrADate)
{
    // Entered in this order: ids 1..4.
    const qint64 a = addPartyRow(u"kh"_s, u"200001"_s, u"2026-12-05"_s, 100, 0);
    const qint64 b = addPartyRow(u"kh"_s, u"200001"_s, u"2026-12-01"_s, 10, 0);
    const qint64 c = addPartyRow(u"kh"_s, u"200001"_s, u"2026-12-05"_s, 5, 0);
    addPartyRow(u"kh"_s, u"200001"_s, u"2026-12-09"_s, 1, 0);
    // A recalculation from well before the first row fills every running balance that the cases
    // below are stated against.
    recalc(u"kh"_s, u"200001"_s, u"2026-01-01"_s);
    ASSERT_EQ(partyBalances(u"kh"_s, u"200001"_s),
              (QStringList{u"10"_s, u"110"_s, u"115"_s, u"116"_s}));

    struct Case
    {
        const char *name;
        qint64 rowId;
        const char *date;
        const char *balance;
    };
    // With row id 0, all rows up to the date count, rows of that date included. With a row id,
    // each expected value equals the running balance stored on the last row, in ledger order,
    // among those entered before it. Before c that is a (110). Before b only a qualifies, and it
    // still carries 110. Before a nothing qualifies, so the answer is 0.
    const Case cases[] = {
        {"before any row", 0, "2026-11-30", "0"},
        {"rows of the date count", 0, "2026-12-05", "115"},
        {"between dates", 0, "2026-12-08", "115"},
        {"after every row", 0, "2026-12-31", "116"},
        {"before the third entry", c, "2026-12-05", "110"},
        // Only entries made before the row count, whatever their date: the
        // first entry is dated after the second and still counts before it.
        {"before the second entry", b, "2026-12-05", "110"},
        {"before the first entry", a, "2026-12-05", "0"},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(Ledger::getPartyBalanceBefore(u"200001"_s, u"kh"_s, t.rowId, QString::fromLatin1(t.date)),
                  QString::fromLatin1(t.balance));
    }
}

TEST_F(PartyBalanceTest, CurrentBalanceRoundsToCents)
{
    // 10.005 reads back as the text 10.01.
    addPartyRow(u"kh"_s, u"200001"_s, u"2026-12-01"_s, 10.005, 0);
    recalc(u"kh"_s, u"200001"_s, u"2026-12-01"_s);
    EXPECT_EQ(Ledger::getPartyBalance(u"200001"_s, u"kh"_s), u"10.01");
    // The balance is now 10.005 − 20.015 = −10.01, and it reads back as −10.01.
    addPartyRow(u"kh"_s, u"200001"_s, u"2026-12-02"_s, 0, 20.015);
    recalc(u"kh"_s, u"200001"_s, u"2026-12-02"_s);
    EXPECT_EQ(Ledger::getPartyBalance(u"200001"_s, u"kh"_s), u"-10.01");
}

// Supplier and customer codes overlap ("100001" is both): each kind keeps
// its own ledger and balance field.
TEST_F(PartyBalanceTest, PartyKindsAreKeptApart)
{
    // The same code under two kinds: 70 under "kh" and 30 under "ghs". Neither the recalculations
    // nor the getters mix them, so the kh balance on the date is 70, not 100.
    addPartyRow(u"kh"_s, u"100001"_s, u"2026-12-01"_s, 70, 0);
    addPartyRow(u"ghs"_s, u"100001"_s, u"2026-12-01"_s, 30, 0);
    recalc(u"kh"_s, u"100001"_s, u"2026-12-01"_s);
    recalc(u"ghs"_s, u"100001"_s, u"2026-12-01"_s);
    EXPECT_DOUBLE_EQ(partyBalanceField(u"kh"_s, u"100001"_s), 70);
    EXPECT_DOUBLE_EQ(partyBalanceField(u"ghs"_s, u"100001"_s), 30);
    EXPECT_EQ(Ledger::getPartyBalance(u"100001"_s, u"ghs"_s), u"30");
    // Row id 0 with the rows' own date: the row of that date counts.
    EXPECT_EQ(Ledger::getPartyBalanceBefore(u"100001"_s, u"kh"_s, 0, u"2026-12-01"_s), u"70");
}

TEST_F(PartyBalanceTest, RecalcNeedsATransactionAndAPartyKind)
{
    // No Db::Tx is alive here, so the call throws.
    EXPECT_THROW(Ledger::recalcPartyBalances(u"200001"_s, u"kh"_s, u"2026-12-01"_s), DbError);
    Db::Tx tx;
    // With a Db::Tx alive, the unknown kind code "xx" still throws; this Db::Tx is never
    // committed.
    EXPECT_THROW(Ledger::recalcPartyBalances(u"200001"_s, u"xx"_s, u"2026-12-01"_s), DbError);
}

TEST_F(PartyBalanceTest, EveryPartyLedgerReadUsesAnIndex)
{
    // Nine rows, one per day, each with due 10; even days also pay 5. The days are single digits,
    // which the literal 0 in the format string needs.
    for (int day = 1; day <= 9; ++day)
        addPartyRow(u"kh"_s, u"200001"_s, u"2026-12-0%1"_s.arg(day), 10, day % 2 ? 0 : 5);
    // statementsRun returns every statement the block runs. Only the selects are checked, and the
    // four calls together must issue exactly five of them.
    const QStringList statements = statementsRun([&] {
        recalc(u"kh"_s, u"200001"_s, u"2026-12-04"_s);
        Ledger::getPartyBalance(u"200001"_s, u"kh"_s);
        Ledger::getPartyBalanceBefore(u"200001"_s, u"kh"_s, 0, u"2026-12-05"_s);
        Ledger::getPartyBalanceBefore(u"200001"_s, u"kh"_s, 3, u"2026-12-05"_s);
    });
    int reads = 0;
    for (const QString &sql : statements) {
        if (!sql.trimmed().startsWith(u"select"_s, Qt::CaseInsensitive))
            continue;
        const QString plan = queryPlan(sql).join(u'\n');
        SCOPED_TRACE((sql + u"\n"_s + plan).toStdString());
        ++reads;
        // Each read must use an index whose leading terms are k_type and k_ghskh. It must not scan
        // a table, and it must not build a temporary B-tree for ordering or grouping.
        EXPECT_TRUE(plan.contains(u"USING INDEX"_s) && plan.contains(u"(k_type=? AND k_ghskh=?"_s));
        EXPECT_FALSE(plan.contains(u"SCAN"_s));
        EXPECT_FALSE(plan.contains(u"TEMP B-TREE"_s));
    }
    EXPECT_EQ(reads, 5);
}

// ---- The kind registry ------------------------------------------------------

class LedgerKindsTest : public LedgerTest
{
};

// Every table and column a kind names exists in the account-set schema, so
// no routine built from the registry can name a column that is not there.
TEST_F(LedgerKindsTest, EveryNamedColumnExists)
{
    // Collects the codes in registry order for the check at the end.
    QStringList codes;
    for (const Ledger::Kind &k : Ledger::kinds()) {
        SCOPED_TRACE(k.code.toStdString());
        codes << k.code;
        // An empty column list means the table was not found; the ASSERT then stops the test.
        const QStringList headerColumns = TestDb::columnNames(Db::accountSet(), k.header);
        ASSERT_FALSE(headerColumns.isEmpty());
        // An empty name means the kind has no such column, and it is skipped.
        for (const QString &c : {k.dateColumn, k.statusColumn, k.checkerColumn, k.checkDateColumn,
                                 k.noteColumn, k.operatorColumn, k.dueColumn, k.paidColumn,
                                 k.settlementColumn, k.kindFlagColumn, k.partnerColumn}) {
            if (!c.isEmpty()) {
                EXPECT_TRUE(headerColumns.contains(c)) << c.toStdString();
            }
        }
        // Money kinds have no lines table. Every other kind must name line columns that exist, and
        // a ledgerFlag. kindFlagColumn is checked in both tables, so a kind that sets it needs it
        // on the header and on the lines.
        if (k.family != Ledger::Family::Money) {
            const QStringList lineColumns = TestDb::columnNames(Db::accountSet(), k.lines);
            ASSERT_FALSE(lineColumns.isEmpty());
            for (const QString &c : {k.lineQtyColumn, k.lineBaseQtyColumn, k.linePriceColumn,
                                     k.lineAmountColumn, k.lineFactorColumn, k.lineCostColumn,
                                     k.lineTotalCostColumn, k.lineBookQtyColumn, k.kindFlagColumn}) {
                if (!c.isEmpty()) {
                    EXPECT_TRUE(lineColumns.contains(c)) << c.toStdString();
                }
            }
            EXPECT_FALSE(k.ledgerFlag.isEmpty());
        }
        // When a kind names a partner table, that table must hold the kind's partner name column.
        if (!k.partnerTable.isEmpty()) {
            const QStringList partyColumns = TestDb::columnNames(Db::accountSet(), k.partnerTable);
            EXPECT_TRUE(partyColumns.contains(k.partnerNameColumn));
        }
        // Each of the three rights must have a position above zero.
        EXPECT_GT(k.entryRight.position, 0);
        EXPECT_GT(k.reviewRight.position, 0);
        EXPECT_GT(k.cancelRight.position, 0);
    }
    // Thirteen codes in a fixed order; a change to the registry's order fails here.
    EXPECT_EQ(codes.join(u' '), u"CJ CT XS XT LY LT SC ST PD YS SK YF FK");
}

// One text per use: a production return is 生产退库单 where it is posted
// and refused, 次品返工单 where its review is cancelled and 生产退回单 where
// it is printed; a purchase receipt logs 进货单, 采购入库单 and 采购进货单.
TEST_F(LedgerKindsTest, TextsDifferPerUse)
{
    struct Case
    {
        const char *code;
        const char *postLog;
        const char *cancelLog;
        const char *cancelRefusal;
        const char *printLog;
    };
    // postLog takes the number first and then the count of goods. QString::arg fills the
    // lowest-numbered marker first, so the two calls fill the markers in that order wherever they
    // stand in the text, as the stock-taking template shows.
    const Case cases[] = {
        {"CJ", "进货单N通过审核，共3种商品", "取消审核采购入库单：N", "您没有取消审核采购进货单的权限！", "打印采购进货单"},
        {"CT", "采购退货单N通过审核，共3种商品", "取消审核采购退货单：N", "您没有取消审核采购退货单的权限！", "打印采购退货单"},
        {"XS", "审核销售单N，共3种商品", "取消审核商品销售单：N", "您没有取消审核商品销售单的权限！", "打印商品销售单"},
        {"XT", "顾客退货单N通过审核，共3种商品", "取消审核顾客退货单：N", "您没有取消审核顾客退货单的权限！", "打印顾客退货单"},
        {"LY", "部门领用单N通过审核，共3种商品", "取消审核部门领用单：N", "您没有取消审核部门领用单的权限！", "打印部门领用单"},
        {"LT", "部门退回单N通过审核，共3种商品", "取消审核部门退回单：N", "您没有取消审核部门退回单的权限！", "打印部门退回单"},
        {"SC", "生产入库单N通过审核，共3种商品", "取消审核生产入库单：N", "您没有取消审核生产入库单的权限！", "打印生产入库单"},
        {"ST", "生产退库单N通过审核，共3种商品", "取消审核次品返工单：N", "您没有取消审核生产退库单的权限！", "打印生产退回单"},
        {"PD", "库存盘点单通过N审核，共3个商品", "取消审核库存盘点单：N", "您没有取消审核库存盘点单的权限！", "打印库存盘点单"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const Ledger::Kind &k = Ledger::kind(QString::fromLatin1(c.code));
        EXPECT_EQ(k.postLog.arg(u"N"_s).arg(3), QString::fromUtf8(c.postLog));
        EXPECT_EQ(k.cancelLog.arg(u"N"_s), QString::fromUtf8(c.cancelLog));
        EXPECT_EQ(k.cancelRefusal, QString::fromUtf8(c.cancelRefusal));
        EXPECT_EQ(k.printLog, QString::fromUtf8(c.printLog));
    }
    // The money kinds' templates take a partner name and an amount instead of a number and a
    // count.
    EXPECT_EQ(Ledger::kind(u"YS"_s).postLog.arg(u"学校"_s, u"100"_s), u"审核应收款，客户：学校，金额：100");
    EXPECT_EQ(Ledger::kind(u"FK"_s).cancelLog.arg(u"纸厂"_s, u"8.5"_s),
              u"取消审核付款，供货商：纸厂，金额：8.5");
}

TEST_F(LedgerKindsTest, KindOfNumberByPrefix)
{
    struct Case
    {
        const char *number;
        const char *kind; // "" for none
    };
    // The prefix matches without regard to case. An unknown prefix, a text shorter than a code,
    // and an empty text all give null.
    const Case cases[] = {
        {"CJ26121210001", "CJ"}, {"ST26121210001", "ST"}, {"PD26121210001", "PD"},
        {"FK26121210001", "FK"}, {"cj26121210001", "CJ"}, {"XX26121210001", ""},
        {"C", ""},               {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        const Ledger::Kind *k = Ledger::kindOfNumber(QString::fromLatin1(c.number));
        EXPECT_EQ(k ? k->code : QString(), QString::fromLatin1(c.kind));
    }
    // kind() throws DbError on an unknown code, where kindOfNumber returns null.
    EXPECT_THROW(Ledger::kind(u"XX"_s), DbError);
}

// The fixture writes documents the way the entry windows do: what posting
// and cancelling read must be there.
TEST_F(LedgerKindsTest, FixtureWritesEnteredDocumentsOfEveryKind)
{
    // One goods for every document, and a department for the kinds whose partner table is
    // jxc_dept.
    makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 50);
    makeDepartment(u"900001"_s, u"包装车间"_s);
    for (const Ledger::Kind &k : Ledger::kinds()) {
        SCOPED_TRACE(k.code.toStdString());
        QString number;
        if (k.family == Ledger::Family::Money) {
            // The amount lands in one of the two amount columns; their sum checks it whichever
            // column the kind uses.
            number = makeMoneyDocument(k.code, u"2026-12-01"_s, u"100001"_s, 12.5);
            EXPECT_EQ(value(u"select k_check from jxc_ysyfk_dj where gl_djh=?"_s, {number}), u"0");
            EXPECT_EQ(value(u"select k_djtxt from jxc_ysyfk_dj where gl_djh=?"_s, {number}), k.name);
            EXPECT_EQ(value(u"select k_yfje + k_sfje from jxc_ysyfk_dj where gl_djh=?"_s, {number}),
                      u"12.5");
        } else {
            const QString partner = k.partnerTable == u"jxc_dept" ? u"900001"_s : QString();
            // Two lines: 3 units at 2.5, and 1 of unit 箱 with factor 12 at 4. The amounts are 7.5
            // + 4 = 11.5, and the base quantities 3 + 1 × 12 = 15.
            number = makeDocument({k.code, u"2026-12-01"_s, partner,
                                   {{u"G1"_s, 3, 2.5}, {u"G1"_s, 1, 4, 12, u"箱"_s}}});
            const QString header = u" from "_s + k.header + u" where gl_djh=?"_s;
            EXPECT_EQ(value(u"select "_s + k.statusColumn + header, {number}), u"0");
            EXPECT_EQ(value(u"select "_s + k.dateColumn + header, {number}), u"2026-12-01");
            if (!k.kindFlagColumn.isEmpty()) {
                EXPECT_EQ(value(u"select "_s + k.kindFlagColumn + header, {number}),
                          QString::number(k.kindFlagValue));
            }
            const QString lines = u" from "_s + k.lines + u" where gl_djh=?"_s;
            EXPECT_EQ(value(u"select count(*)"_s + lines, {number}), u"2");
            // Stock taking stores 3 + 1 = 4 in its base column; the factor is not applied.
            EXPECT_EQ(value(u"select sum("_s + k.lineBaseQtyColumn + u")"_s + lines, {number}),
                      k.code == u"PD" ? u"4" : u"15");
            if (!k.lineAmountColumn.isEmpty()) {
                EXPECT_EQ(value(u"select sum("_s + k.lineAmountColumn + u")"_s + lines, {number}),
                          u"11.5");
            }
            if (!k.dueColumn.isEmpty()) {
                // The due column holds the amount with the sign of ledgerSign.
                EXPECT_EQ(value(u"select "_s + k.dueColumn + header, {number}),
                          k.ledgerSign < 0 ? u"-11.5" : u"11.5");
            }
        }
        // A number begins with the code and the document date as two-digit year, month and day.
        EXPECT_TRUE(number.startsWith(k.code + u"261201"_s)) << number.toStdString();
        // kindOfNumber returns the address of the registry entry itself, so the pointer equals &k.
        ASSERT_EQ(Ledger::kindOfNumber(number), &k);
    }
}

} // namespace
