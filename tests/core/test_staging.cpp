/*
 * Tests the Staging routines on a ledger fixture with three goods, a second operator and two
 * suppliers. These routines keep each operator's work rows in jxc_tempspxf until they become
 * document lines. Rows are built with staged() and added with addStagedRow. pickedRow, saleRow and
 * giftRow derive price, amount, cost and unit from the goods, unit and customer tables under
 * Session::state() parameters. The list filters feed goodsList. copyToEntry and copyToPending move
 * the current operator's staged rows into a document and then clear them. Session parameters
 * persist across the cases of one test, so every loop sets each parameter it depends on.
 */
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/documents.h"
#include "ledger/kinds.h"
#include "ledger/staging.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// amount is qty * price unrounded, and factor is 1 unless given. For example, staged("G2", 3, 8,
// box, 12) carries amount 24.
Staging::Row staged(const QString &goods, double qty, double price, const QString &unit = {},
                    double factor = 1)
{
    Staging::Row r;
    r.goods = goods;
    r.qty = qty;
    r.price = price;
    r.amount = qty * price;
    r.unit = unit;
    r.factor = factor;
    return r;
}

// Codes keep the row order, so comparisons check ordering as well as membership.
QStringList goodsCodes(const Db::Rows &rows)
{
    QStringList codes;
    for (const Db::Row row : rows)
        codes << row.text(u"g_sn"_s);
    return codes;
}

class StagingTest : public LedgerTest
{
protected:
    // The last makeGoods number is the stock. G3 starts with none, which the zero-stock cases
    // depend on.
    void SetUp() override
    {
        LedgerTest::SetUp();
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 10, 20);
        makeGoods(u"G2"_s, u"螺母"_s, u"只"_s, 8, 5);
        makeGoods(u"G3"_s, u"垫圈"_s, u"个"_s, 3, 0);
        makeOperator(u"张三"_s, u"100001"_s);
        makeSupplier(u"200001"_s, u"甲供货商"_s);
        makeSupplier(u"200002"_s, u"乙供货商"_s);
    }

    // The operator name is swapped for the call, and the Restore destructor puts the saved name
    // back even if f throws. f's result is returned unchanged.
    template <typename F>
    auto as(const QString &name, F &&f)
    {
        const QString saved = Session::state().curOperatorName;
        Session::state().curOperatorName = name;
        struct Restore
        {
            QString name;
            ~Restore() { Session::state().curOperatorName = name; }
        } restore{saved};
        return f();
    }

    // Commits a single statement on its own.
    void run(const QString &sql)
    {
        Db::Tx tx;
        Db::execSql(sql);
        tx.commit();
    }

    // Counts every row of the operator, including work rows that are not staged.
    int stagedCount(const QString &operatorName)
    {
        return value(u"select count(*) from jxc_tempspxf where a_name=?"_s, {operatorName}).toInt();
    }
};

// stagedRows lists only the current operator's rows, newest id first. ts_zsl is the quantity times
// the factor: 3 * 12 = 36. ts_dzl holds the row's discount, 1 by default.
TEST_F(StagingTest, StagedRowsAreTheOperatorsOwnNewestFirst)
{
    const qint64 first = Staging::addStagedRow(staged(u"G1"_s, 2, 10));
    const qint64 second = Staging::addStagedRow(staged(u"G2"_s, 3, 8, u"箱"_s, 12));
    const qint64 theirs = as(u"张三"_s, [] { return Staging::addStagedRow(staged(u"G1"_s, 1, 1)); });

    const Db::Rows rows = Staging::stagedRows();
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows[0].integer(u"id"_s), second);
    EXPECT_EQ(rows[0].text(u"g_name"_s), u"螺母"_s);
    EXPECT_EQ(rows[0].number(u"ts_zsl"_s), 36);
    EXPECT_EQ(rows[0].number(u"ts_dzl"_s), 1);
    EXPECT_EQ(rows[1].integer(u"id"_s), first);

    // Another operator's row is out of reach of every command.
    EXPECT_FALSE(Staging::modifyStagedRow(theirs, staged(u"G1"_s, 9, 9)));
    EXPECT_FALSE(Staging::deleteStagedRow(theirs));
    EXPECT_TRUE(Staging::modifyStagedRow(first, staged(u"G1"_s, 5, 10)));
    // The modified row's amount is 5 * 10 = 50.
    EXPECT_EQ(number(u"select ts_zje from jxc_tempspxf where id=?"_s, {first}), 50);
    EXPECT_TRUE(Staging::deleteStagedRow(first));
    EXPECT_FALSE(Staging::deleteStagedRow(first));

    // Work rows of other commands (ts_dzl not above 0) are not staged rows.
    run(u"insert into jxc_tempspxf (ts_sl, a_name) values (4, 'admin')"_s);
    EXPECT_EQ(Staging::stagedRows().count(), 1);

    // clearStaged removes only the current operator's rows.
    Staging::clearStaged();
    EXPECT_FALSE(Staging::hasStagedRows());
    // The other operator's staged row survives the clear.
    EXPECT_EQ(stagedCount(u"张三"_s), 1);
}

TEST_F(StagingTest, PickedRowTakesThePriceOfTheSourceRounded)
{
    run(u"update jxc_goods set g_pjjj=10.126, g_scjj=11.5, g_jj=9.994 where g_sn='G1'"_s);
    run(u"insert into jxc_goodsdw (g_sn, dw_name, g_zhxs, g_pjjj, g_scjj, g_jj) "
                u"values ('G1', '箱', 12, 120.5, 130, 110)"_s);
    struct Case
    {
        const char *source;
        double price;     // picked, in the base unit, at two decimals
        double boxPrice;  // of the auxiliary unit
    };
    for (const Case &c : {Case{"0", 10.13, 120.5}, Case{"1", 11.5, 130}, Case{"2", 9.99, 110}}) {
        SCOPED_TRACE(c.source);
        Session::state().paramPurchasePriceSource = QString::fromLatin1(c.source);
        const Staging::Row r = Staging::pickedRow(u"G1"_s, 2);
        EXPECT_EQ(r.price, c.price);
        EXPECT_EQ(r.qty, 2);
        EXPECT_EQ(r.unit, u"个"_s);
        EXPECT_EQ(r.factor, 1);
        EXPECT_DOUBLE_EQ(r.amount, 2 * c.price);
        EXPECT_EQ(Staging::purchasePrice(u"G1"_s, u"箱"_s), c.boxPrice);
        EXPECT_EQ(Staging::purchasePrice(u"G1"_s, u"个"_s), Staging::purchasePrice(u"G1"_s));
    }
    EXPECT_EQ(Staging::purchasePrice(u"nope"_s), 0);
}

// With paramRoundTotals "1", qty * price is rounded to paramTotalDecimals: 3 * 2.5 = 7.5 gives 8
// at 0 decimals, and 3 * 1.115 gives 3.35 at 2 decimals. With "0" the product stays as it is: 7.5,
// or 2 * 120.5 = 241.
TEST_F(StagingTest, LineAmountRoundsOnlyWhenTotalsAreRounded)
{
    struct Case
    {
        const char *name;
        const char *round;
        const char *decimals;
        double qty, price, amount;
    };
    const Case cases[] = {
        {"rounded to units", "1", "0", 3, 2.5, 8},
        {"rounded to cents", "1", "2", 3, 1.115, 3.35},
        {"not rounded", "0", "0", 3, 2.5, 7.5},
        {"box price", "0", "2", 2, 120.5, 241},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().paramRoundTotals = QString::fromLatin1(c.round);
        Session::state().paramTotalDecimals = QString::fromLatin1(c.decimals);
        EXPECT_DOUBLE_EQ(Staging::lineAmount(c.qty, c.price), c.amount);
    }
}

// Lists are ordered by the purchase counter g_cgpl (G2 9, G1 5, G3 1), and G4 is dropped because
// g_jy marks it disabled. With supplierOnly, only goods on reviewed receipts of 200001 qualify.
// That leaves G1: the 200001 receipt holding G2 is unreviewed, and the reviewed G2 receipt belongs
// to 200002.
TEST_F(StagingTest, ReceiptGoodsListsByPageAndTickBox)
{
    run(u"update jxc_goods set g_cgpl=case g_sn when 'G2' then 9 when 'G1' then 5 else 1 end"_s);
    makeGoods(u"G4"_s, u"停用"_s);
    run(u"update jxc_goods set g_jy=1 where g_sn='G4'"_s);
    run(u"update jxc_goods set gc_sn='X1' where g_sn in ('G1','G3')"_s);
    const QString reviewed = makeDocument({u"CJ"_s, u"2026-12-01"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
    setStatus(u"CJ"_s, reviewed, 1, u"admin"_s);
    makeDocument({u"CJ"_s, u"2026-12-02"_s, u"200001"_s, {{u"G2"_s, 1, 10}}});
    makeDocument({u"CJ"_s, u"2026-12-02"_s, u"200002"_s, {{u"G3"_s, 1, 10}}});
    const QString other = makeDocument({u"CJ"_s, u"2026-12-03"_s, u"200002"_s, {{u"G2"_s, 1, 10}}});
    setStatus(u"CJ"_s, other, 1, u"admin"_s);

    struct Case
    {
        const char *name;
        bool supplierOnly;
        const char *classCode;
        QStringList goods;
    };
    const Case cases[] = {
        {"every enabled goods, most purchased first", false, "", {u"G2"_s, u"G1"_s, u"G3"_s}},
        {"one class", false, "X1", {u"G1"_s, u"G3"_s}},
        {"reviewed receipts of the supplier only", true, "", {u"G1"_s}},
        {"the supplier's goods of one class", true, "X1", {u"G1"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Db::Rows rows = Staging::goodsList(Staging::receiptGoodsFilter(
            u"200001"_s, c.supplierOnly, QString::fromLatin1(c.classCode)));
        EXPECT_EQ(goodsCodes(rows), c.goods);
    }
    const Db::Rows all = Staging::goodsList(Staging::receiptGoodsFilter(u"200001"_s, false));
    // The first row is G2, and kc_sl carries its stock from SetUp.
    EXPECT_EQ(all[0].number(u"kc_sl"_s), 5);
}

// paramAllowZeroStockIssue "0" drops G3, which has no stock. paramReturnSupplierGoodsOnly "1"
// limits the list to goods on any receipt of the supplier, reviewed or not. The codes are sorted,
// so order is not under test.
TEST_F(StagingTest, ReturnGoodsListsBySupplierAndStock)
{
    // G1 in stock, G3 without, both on an unreviewed receipt of 200001.
    makeDocument({u"CJ"_s, u"2026-12-01"_s, u"200001"_s, {{u"G1"_s, 1, 10}, {u"G3"_s, 1, 3}}});
    struct Case
    {
        const char *name;
        const char *supplierGoodsOnly;
        const char *zeroStock;
        const char *supplier;
        QStringList goods;
    };
    const Case cases[] = {
        {"any goods in stock", "0", "0", "200001", {u"G1"_s, u"G2"_s}},
        {"any goods", "0", "1", "200001", {u"G1"_s, u"G2"_s, u"G3"_s}},
        {"an unreviewed receipt suffices", "1", "1", "200001", {u"G1"_s, u"G3"_s}},
        {"the supplier's goods in stock", "1", "0", "200001", {u"G1"_s}},
        {"a supplier without receipts offers nothing", "1", "1", "200002", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().paramReturnSupplierGoodsOnly = QString::fromLatin1(c.supplierGoodsOnly);
        Session::state().paramAllowZeroStockIssue = QString::fromLatin1(c.zeroStock);
        const Db::Rows rows =
            Staging::goodsList(Staging::returnGoodsFilter(QString::fromLatin1(c.supplier)));
        QStringList codes = goodsCodes(rows);
        codes.sort();
        EXPECT_EQ(codes, c.goods);
    }
}

// Odd i go to 200001. Unfiltered, the ten newest G1 purchases have quantities 12 down to 3.
// Filtered by supplier, only the six odd ones remain, 11 down to 1. Neither the G2 receipt nor the
// entered line of 50 appears.
TEST_F(StagingTest, HistoryIsTheTenLatestPurchasesFilteredBySupplier)
{
    for (int i = 1; i <= 12; ++i) {
        const QString supplier = i % 2 ? u"200001"_s : u"200002"_s;
        makeDocument({u"CJ"_s, u"2026-12-01"_s, supplier, {{u"G1"_s, double(i), double(i)}}});
    }
    makeDocument({u"CJ"_s, u"2026-12-01"_s, u"200001"_s, {{u"G2"_s, 99, 1}}});
    // An entered, unsaved line is no purchase.
    addLines(u"CJ"_s, u"CJ26120110099"_s, {{u"G1"_s, 50, 1}});

    Session::state().paramShowSupplierHistory = u"0"_s;
    Db::Rows rows = Staging::purchaseHistory(u"G1"_s, u"200001"_s);
    ASSERT_EQ(rows.count(), 10);
    EXPECT_EQ(rows[0].number(u"jh_sl"_s), 12);
    EXPECT_EQ(rows[9].number(u"jh_sl"_s), 3);
    EXPECT_EQ(rows[0].text(u"j_jhrq"_s), u"2026-12-01"_s);

    Session::state().paramShowSupplierHistory = u"1"_s;
    rows = Staging::purchaseHistory(u"G1"_s, u"200001"_s);
    ASSERT_EQ(rows.count(), 6);
    EXPECT_EQ(rows[0].number(u"jh_sl"_s), 11);
    EXPECT_EQ(rows[5].number(u"jh_sl"_s), 1);
}

// A goods is a duplicate when the current operator has it staged under any number, or when it is
// already a line of the target number of that kind, whoever entered the line. Rows staged by
// another operator do not count.
TEST_F(StagingTest, DuplicateIsAStagedGoodsOrALineOfTheTarget)
{
    addLines(u"CJ"_s, u"CJ26121210001"_s, {{u"G1"_s, 1, 10}}, u"张三"_s);
    Staging::addStagedRow(staged(u"G2"_s, 1, 1));
    as(u"张三"_s, [] { return Staging::addStagedRow(staged(u"G3"_s, 1, 1)); });
    EXPECT_TRUE(Staging::isDuplicate(u"CJ"_s, u"G1"_s, u"CJ26121210001"_s));
    EXPECT_FALSE(Staging::isDuplicate(u"CJ"_s, u"G1"_s, u"CJ26121210002"_s));
    EXPECT_TRUE(Staging::isDuplicate(u"CJ"_s, u"G2"_s, u"CJ26121210002"_s));
    EXPECT_FALSE(Staging::isDuplicate(u"CJ"_s, u"G3"_s, u"CJ26121210001"_s));
    EXPECT_FALSE(Staging::isDuplicate(u"CT"_s, u"G1"_s, u"CJ26121210001"_s));
}

// The copy takes rows in ascending id order, the reverse of stagedRows. The current operator's row
// with an empty goods code yields no line but is still cleared. jh_zsl is 2 * 12 = 24, and jh_zje
// keeps the staged amount 2 * 8 = 16.
TEST_F(StagingTest, CopyToEntryTakesTheStagedRowsInIdOrderAndClearsThem)
{
    Staging::addStagedRow(staged(u"G2"_s, 2, 8, u"箱"_s, 12));
    Staging::addStagedRow(staged(u"G1"_s, 3, 10));
    run(u"insert into jxc_tempspxf (g_sn, ts_dzl, a_name) values ('', 1, 'admin')"_s);
    as(u"张三"_s, [] { return Staging::addStagedRow(staged(u"G3"_s, 1, 1)); });

    const Documents::Added added =
        Staging::copyToEntry(u"CJ"_s, u"CJ26121210001"_s, u"2026-12-12"_s);
    EXPECT_EQ(added.number, u"CJ26121210001"_s);
    ASSERT_EQ(added.lineIds.size(), 2);
    const Db::Rows lines = Documents::entryLines(u"CJ"_s, added.number);
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(lines[0].text(u"g_sn"_s), u"G2"_s);
    EXPECT_EQ(lines[0].number(u"jh_zsl"_s), 24);
    EXPECT_EQ(lines[0].number(u"jh_zje"_s), 16);
    EXPECT_EQ(lines[0].text(u"dw_name"_s), u"箱"_s);
    EXPECT_EQ(lines[1].text(u"g_sn"_s), u"G1"_s);
    EXPECT_EQ(stagedCount(u"admin"_s), 0);
    EXPECT_EQ(stagedCount(u"张三"_s), 1);

    // Empty staging adds nothing.
    const Documents::Added none = Staging::copyToEntry(u"CJ"_s, added.number, u"2026-12-12"_s);
    EXPECT_TRUE(none.lineIds.isEmpty());
    EXPECT_EQ(Documents::entryLines(u"CJ"_s, added.number).count(), 2);
}

// Another operator's lines hold 10001, so the copy moves on to 10002 and writes its lines under
// the current operator.
TEST_F(StagingTest, CopyToEntryRenumbersANumberHeldByOthersOnly)
{
    addLines(u"CJ"_s, u"CJ26121210001"_s, {{u"G1"_s, 1, 10}}, u"张三"_s);
    Staging::addStagedRow(staged(u"G2"_s, 1, 8));
    const Documents::Added added =
        Staging::copyToEntry(u"CJ"_s, u"CJ26121210001"_s, u"2026-12-12"_s);
    EXPECT_EQ(added.number, u"CJ26121210002"_s);
    EXPECT_EQ(value(u"select a_name from jxc_jhsp where gl_djh=?"_s, {added.number}), u"admin"_s);
}

// The given number belongs to an earlier day. The current operator's existing G1 line moves to the
// first number of the entry's date, followed by the copied G2.
TEST_F(StagingTest, CopyToEntryMovesANumberOfAnotherDayToTheEntrysDate)
{
    addLines(u"CJ"_s, u"CJ26121110003"_s, {{u"G1"_s, 1, 10}});
    Staging::addStagedRow(staged(u"G2"_s, 1, 8));
    const Documents::Added added =
        Staging::copyToEntry(u"CJ"_s, u"CJ26121110003"_s, u"2026-12-12"_s);
    EXPECT_EQ(added.number, u"CJ26121210001"_s);
    EXPECT_EQ(goodsCodes(Documents::entryLines(u"CJ"_s, added.number)),
              (QStringList{u"G1"_s, u"G2"_s}));
}

// Rows the predicate rejects get no line but are cleared all the same.
TEST_F(StagingTest, CopyToEntryKeepsOnlyTheRowsTheFilterPasses)
{
    Staging::addStagedRow(staged(u"G1"_s, 1, 10));
    Staging::addStagedRow(staged(u"G2"_s, 1, 8));
    Staging::addStagedRow(staged(u"G3"_s, 1, 3));
    const Documents::Added added = Staging::copyToEntry(
        u"CJ"_s, u"CJ26121210001"_s, u"2026-12-12"_s,
        [](const Db::Row &row) { return row.text(u"g_sn"_s) != u"G2"_s; });
    EXPECT_EQ(goodsCodes(Documents::entryLines(u"CJ"_s, added.number)),
              (QStringList{u"G1"_s, u"G3"_s}));
    EXPECT_FALSE(Staging::hasStagedRows());
}

// Lines are added under the pending header's own number, and its due amount is recomputed: 10 + 2
// * 8 = 26. An unknown header id gives Gone and still empties the staging.
TEST_F(StagingTest, CopyToPendingAddsUnderItsNumberAndRetotals)
{
    const QString docNumber =
        makeDocument({u"CJ"_s, u"2026-12-01"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
    const qint64 headerId =
        value(u"select id from jxc_jhd where gl_djh=?"_s, {docNumber}).toLongLong();
    Staging::addStagedRow(staged(u"G2"_s, 2, 8));
    const Documents::Pending p = Staging::copyToPending(u"CJ"_s, headerId);
    EXPECT_EQ(p.status, Documents::Pending::Status::Done);
    EXPECT_EQ(p.number, docNumber);
    EXPECT_EQ(Documents::pendingLines(u"CJ"_s, headerId).count(), 2);
    EXPECT_EQ(number(u"select j_yfje from jxc_jhd where id=?"_s, {headerId}), 26);
    EXPECT_FALSE(Staging::hasStagedRows());

    Staging::addStagedRow(staged(u"G2"_s, 2, 8));
    const Documents::Pending gone = Staging::copyToPending(u"CJ"_s, headerId + 100);
    EXPECT_EQ(gone.status, Documents::Pending::Status::Gone);
    EXPECT_FALSE(Staging::hasStagedRows());
}

// Table and column names come from the CT kind. The return's due amount is stored negated: -(10 +
// 16) = -26.
TEST_F(StagingTest, CopyToAPendingReturnRetotalsItNegated)
{
    const QString docNumber =
        makeDocument({u"CT"_s, u"2026-12-01"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
    const Ledger::Kind &ct = Ledger::kind(u"CT"_s);
    const qint64 headerId =
        value(u"select id from %1 where gl_djh=?"_s.arg(ct.header), {docNumber}).toLongLong();
    Staging::addStagedRow(staged(u"G2"_s, 2, 8));
    EXPECT_EQ(Staging::copyToPending(u"CT"_s, headerId).status, Documents::Pending::Status::Done);
    EXPECT_EQ(number(u"select %1 from %2 where id=?"_s.arg(ct.dueColumn, ct.header), {headerId}),
              -26);
    EXPECT_EQ(value(u"select count(*) from %1 where gl_djh=?"_s.arg(ct.lines), {docNumber}), u"2"_s);
}

// Each pass fails the copy at one more write, and every failed pass must leave the dump identical.
// The loop ends at the first pass whose hook never fires, so every write position has been tried.
// That final pass performs the real copy checked below.
TEST_F(StagingTest, CopyFailingAtAnyWriteLeavesStagingAndDocumentUntouched)
{
    Staging::addStagedRow(staged(u"G1"_s, 1, 10));
    Staging::addStagedRow(staged(u"G2"_s, 1, 8));
    const QString before = TestDb::dump(Db::accountSet());
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        int writes = 0;
        Db::setWriteHook([&](const QString &) {
            if (++writes == failAt)
                throw std::runtime_error("disk full");
        });
        bool failed = false;
        try {
            Staging::copyToEntry(u"CJ"_s, u"CJ26121210001"_s, u"2026-12-12"_s);
        } catch (const std::exception &) {
            failed = true;
        }
        Db::setWriteHook({});
        if (!failed)
            break;
        EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    }
    EXPECT_EQ(Documents::entryLines(u"CJ"_s, u"CJ26121210001"_s).count(), 2);
}

// Sale lists order by the sales counter g_xspl (G2 9, G3 5, G1 1) and ignore g_cgpl. Zero stock
// drops G3. With customerOnly, only goods on reviewed sales to the customer qualify, so the
// unreviewed G1 sale is left out.
TEST_F(StagingTest, SaleListsBestSellingFirstAndTheCustomersReviewedSales)
{
    makeCustomer(u"C1"_s, u"零售甲"_s);
    run(u"update jxc_goods set g_xspl=case g_sn when 'G2' then 9 when 'G3' then 5 else 1 end, "
        u"g_cgpl=case g_sn when 'G1' then 9 else 1 end"_s);
    const QString unreviewed = makeDocument({u"XS"_s, u"2026-12-01"_s, u"C1"_s, {{u"G1"_s, 1, 10}}});
    const QString reviewed = makeDocument({u"XS"_s, u"2026-12-02"_s, u"C1"_s, {{u"G2"_s, 1, 10}}});
    setStatus(u"XS"_s, reviewed, 1);
    Session::State &s = Session::state();
    struct Case
    {
        const char *name;
        const char *allowZero;
        bool customerOnly;
        QString customer;
        QStringList goods;
    };
    const Case cases[] = {
        {"every goods, most sold first", "1", false, u"C1"_s, {u"G2"_s, u"G3"_s, u"G1"_s}},
        {"only goods in stock", "0", false, u"C1"_s, {u"G2"_s, u"G1"_s}},
        {"the customer's reviewed sales", "1", true, u"C1"_s, {u"G2"_s}},
        {"a customer without reviewed sales", "1", true, u"100001"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.paramAllowZeroStockIssue = QString::fromLatin1(c.allowZero);
        EXPECT_EQ(goodsCodes(Staging::goodsList(Staging::saleGoodsFilter(c.customer, c.customerOnly))),
                  c.goods);
    }
    Q_UNUSED(unreviewed);
}

// When the setting is "1" or empty, only goods on any sale to the customer are listed, reviewed or
// not, in id order. Zero-stock G3 from the gift line stays in, while the discount goods and
// disabled G4 stay out. "0" and "False" switch this off, listing every enabled goods whatever its
// stock.
TEST_F(StagingTest, SaleReturnListsTheGoodsOfAnySaleToTheCustomerInIdOrder)
{
    makeCustomer(u"C1"_s, u"零售甲"_s);
    makeCustomer(u"C2"_s, u"批发乙"_s);
    makeGoods(u"G4"_s, u"停用"_s);
    run(u"update jxc_goods set g_jy=1 where g_sn='G4'"_s);
    // Counters that the id order must ignore.
    run(u"update jxc_goods set g_xspl=case g_sn when 'G3' then 9 else 1 end"_s);
    // An unreviewed sale with a gift line, the discount goods and a disabled goods.
    makeDocument({u"XS"_s, u"2026-12-01"_s, u"C1"_s,
                  {{.goods = u"G3"_s, .qty = 1, .price = 0, .gift = u"(赠品)"_s},
                   {u"G1"_s, 2, 10},
                   {u"00000000"_s, 1, -1},
                   {u"G4"_s, 1, 5}}});
    makeDocument({u"XS"_s, u"2026-12-02"_s, u"100001"_s, {{u"G2"_s, 1, 10}}});
    Session::State &s = Session::state();
    s.paramAllowZeroStockIssue = u"0"_s;
    struct Case
    {
        const char *name;
        const char *onlySold;
        QString customer;
        QString classCode;
        QStringList goods;
    };
    const QString otherClass = u"9999"_s;
    run(u"update jxc_goods set gc_sn='9999' where g_sn='G3'"_s);
    const Case cases[] = {
        {"goods the customer bought, stock 0 and gifts included", "1", u"C1"_s, {}, {u"G1"_s, u"G3"_s}},
        {"a customer who bought nothing", "1", u"C2"_s, {}, {}},
        {"an empty setting counts as on", "", u"C2"_s, {}, {}},
        {"one class only", "1", u"C1"_s, otherClass, {u"G3"_s}},
        {"switched off: every enabled goods", "0", u"C2"_s, {}, {u"G1"_s, u"G2"_s, u"G3"_s}},
        {"switched off as False", "False", u"C2"_s, {}, {u"G1"_s, u"G2"_s, u"G3"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.paramReturnCustomerGoodsOnly = QString::fromLatin1(c.onlySold);
        EXPECT_EQ(goodsCodes(Staging::goodsList(Staging::saleReturnGoodsFilter(c.customer, c.classCode))),
                  c.goods);
    }
}

// With level prices on, C1's own price of 14.555 gives a row price of 14.56. C3's kt_sn 1003
// selects g_sj3, giving 13 and 150 for the box. 100001 gets g_sj, giving 15 and 170. salePrice
// ignores C1's own price and still returns 15 and 170.
TEST_F(StagingTest, SaleRowsAndPricesFollowTheCustomer)
{
    Session::State &s = Session::state();
    s.paramLevelPrices = u"1"_s;
    s.paramSalePriceSource = u"1"_s;
    s.paramAuxUnits = u"1"_s;
    makeCustomer(u"C1"_s, u"零售甲"_s);
    makeCustomer(u"C3"_s, u"批发丙"_s);
    run(u"update jxc_khxx set kt_sn='1003' where kh_sn='C3'"_s);
    run(u"update jxc_goods set g_sj=15, g_sj3=13 where g_sn='G1'"_s);
    run(u"insert into jxc_khbj (kh_sn,g_sn,kb_dj) values ('C1','G1',14.555)"_s);
    addUnit(u"G1"_s, u"箱"_s, 12);
    run(u"update jxc_goodsdw set g_sj=170, g_sj3=150 where g_sn='G1'"_s);
    struct Case
    {
        QString customer;
        double rowPrice; // the staged row: the customer's price, money decimals
        double base;     // salePrice of the base unit
        double box;      // and of 箱
    };
    const Case cases[] = {{u"C1"_s, 14.56, 15, 170}, {u"C3"_s, 13, 13, 150}, {u"100001"_s, 15, 15, 170}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.customer.toStdString());
        const Staging::Row r = Staging::saleRow(u"G1"_s, 2, c.customer, u"2026-12-12"_s);
        EXPECT_EQ(r.price, c.rowPrice);
        EXPECT_EQ(r.amount, Staging::lineAmount(2, c.rowPrice));
        EXPECT_EQ(r.discount, 1);
        EXPECT_EQ(r.cost, 10); // the cost at the date: the goods' average without ledger rows
        EXPECT_EQ(r.unit, u"个"_s);
        EXPECT_EQ(Staging::salePrice(u"G1"_s, {}, c.customer), c.base);
        EXPECT_EQ(Staging::salePrice(u"G1"_s, u"箱"_s, c.customer), c.box);
    }

    // Staged with cost and discount; the copy carries them onto the sale.
    Staging::Row r = Staging::saleRow(u"G1"_s, 2, u"C3"_s, u"2026-12-12"_s);
    // With cost 10 and quantity 2, the staged row stores a total cost of 20 beside the changed
    // discount and amount.
    r.discount = 0.5;
    r.amount = 13;
    Staging::addStagedRow(r);
    // Joins the first row's values in column order with spaces. If there is no row, the result is
    // empty.
    const auto columns = [this](const QString &sql) {
        QStringList out;
        const Db::Rows rows = Db::openQuerySelect(sql);
        if (!rows.isEmpty())
            for (const QString &column : rows.columns())
                out << rows[0].text(column);
        return out.join(u' ');
    };
    EXPECT_EQ(columns(u"select ts_cbj, ts_zcb, ts_dzl from jxc_tempspxf"_s), u"10 20 0.5"_s);
    Staging::copyToEntry(u"XS"_s, u"XS26121210001"_s, u"2026-12-12"_s);
    EXPECT_EQ(columns(u"select ls_dj, ls_zje, ls_zhje, ls_dzl, ls_cbj, ls_zcb from jxc_lsxssp"_s),
              u"13 13 13 0.5 10 20"_s);
}

// The gift list holds goods with g_iszp set, ordered by g_xspl, so G3 comes first. Once zero stock
// is refused, G3, which has no stock, drops out.
TEST_F(StagingTest, GiftRowsAreGiveawaysAtPriceZeroWithTheirCostAndMark)
{
    run(u"update jxc_goods set g_iszp=1, g_sptm='690G' where g_sn in ('G1','G3')"_s);
    run(u"update jxc_goods set g_xspl=case g_sn when 'G3' then 9 else 1 end"_s);
    Session::State &s = Session::state();
    s.paramAllowZeroStockIssue = u"1"_s;
    EXPECT_EQ(goodsCodes(Staging::goodsList(Staging::giftGoodsFilter())), (QStringList{u"G3"_s, u"G1"_s}));
    s.paramAllowZeroStockIssue = u"0"_s;
    EXPECT_EQ(goodsCodes(Staging::goodsList(Staging::giftGoodsFilter())), QStringList{u"G1"_s});

    // giftRow prices the goods at 0 with discount 1 and the base unit. The barcode comes from
    // g_sptm and the cost from the goods.
    const Staging::Row r = Staging::giftRow(u"G1"_s, 3, u"2026-12-12 09:30:00"_s);
    EXPECT_EQ(r.price, 0);
    EXPECT_EQ(r.amount, 0);
    EXPECT_EQ(r.discount, 1);
    EXPECT_EQ(r.factor, 1);
    EXPECT_EQ(r.unit, u"个"_s);
    EXPECT_EQ(r.barcode, u"690G"_s);
    EXPECT_EQ(r.gift, u"(赠品)"_s);
    EXPECT_EQ(r.cost, 10);

    // ts_cbj2 only when the row sets it; isStaged looks at the staging alone.
    Staging::Row quick = r;
    quick.cost2 = r.cost;
    Staging::addStagedRow(quick);
    Staging::addStagedRow(Staging::giftRow(u"G3"_s, 1, u"2026-12-12"_s));
    EXPECT_EQ(value(u"select count(*) from jxc_tempspxf where ts_cbj2 is null"_s), u"1"_s);
    EXPECT_EQ(value(u"select ts_cbj2 from jxc_tempspxf where g_sn='G1'"_s), u"10"_s);
    // isStaged ignores entry lines, so G2, present only as a line, is false. It also ignores other
    // operators' staged rows.
    addLines(u"XS"_s, u"XS26121210001"_s, {{u"G2"_s, 1, 10}});
    EXPECT_TRUE(Staging::isStaged(u"G1"_s));
    EXPECT_FALSE(Staging::isStaged(u"G2"_s));
    EXPECT_FALSE(as(u"张三"_s, [] { return Staging::isStaged(u"G1"_s); }));

    // The copy carries price 0, amount 0 and the mark onto the sale.
    Staging::copyToEntry(u"XS"_s, u"XS26121210001"_s, u"2026-12-12"_s);
    QStringList lines;
    for (const Db::Row row : Db::openQuerySelect(
             u"select g_sn, ls_dj, ls_zje, ls_zhje, ls_dzl, ls_zsl, ls_cbj, ls_zcb, t_zp from jxc_lsxssp "
             u"where t_zp<>'' order by id"_s)) {
        QStringList f;
        for (const QString &c : {u"g_sn"_s, u"ls_dj"_s, u"ls_zje"_s, u"ls_zhje"_s, u"ls_dzl"_s, u"ls_zsl"_s,
                                 u"ls_cbj"_s, u"ls_zcb"_s, u"t_zp"_s})
            f << row.text(c);
        lines << f.join(u' ');
    }
    EXPECT_EQ(lines, (QStringList{u"G1 0 0 0 1 3 10 30 (赠品)"_s, u"G3 0 0 0 1 1 3 3 (赠品)"_s}));
}

// Filtered by customer, the ten newest of eleven C1 sales begin with quantity 11. Unfiltered, the
// newest sale is the later 99 to 100001.
TEST_F(StagingTest, SaleHistoryIsTheTenLatestSalesFilteredByCustomer)
{
    makeCustomer(u"C1"_s, u"零售甲"_s);
    for (int i = 1; i <= 11; ++i)
        makeDocument({u"XS"_s, u"2026-12-01"_s, u"C1"_s, {{u"G1"_s, double(i), 12}}});
    makeDocument({u"XS"_s, u"2026-12-02"_s, u"100001"_s, {{u"G1"_s, 99, 12}}});
    Session::State &s = Session::state();
    s.paramShowCustomerHistory = u"1"_s;
    Db::Rows rows = Staging::saleHistory(u"G1"_s, u"C1"_s);
    ASSERT_EQ(rows.count(), 10);
    EXPECT_EQ(rows[0].number(u"ls_sl"_s), 11);
    EXPECT_EQ(rows[0].text(u"ls_xsrq"_s), u"2026-12-01"_s);
    s.paramShowCustomerHistory = u"0"_s;
    rows = Staging::saleHistory(u"G1"_s, u"C1"_s);
    EXPECT_EQ(rows[0].number(u"ls_sl"_s), 99);
}

} // namespace
