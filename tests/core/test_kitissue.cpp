/*
 * Tests that issuing a kit replaces the current operator's lines on an issue (LY) or sale (XS)
 * entry with one line per recipe row, scaled by the kit count. The fixture stores goods, operator
 * B and the K1 recipe in jxc_plxx, and each test reads the lines back from jxc_bmlysp or
 * jxc_lsxssp. The tests cover renumbering, rounding of only the new lines, stock shortage, refusal
 * of oversized lines, rollback when any write fails, and the kit picker. SaleKitIssueTest reuses
 * the fixture, adding sale prices and money at 4 decimals.
 */
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/documents.h"
#include "ledger/commands.h"
#include "ledger/kitissue.h"
#include "ledger/linelimits.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <QStringList>
#include <functional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// Kit K1 of G1 ×2 (average cost 2.00, stock 120) and G2 ×0.5 (5.00, stock
// 10); G3 (2.50) is on the operator's entry before the kit is issued.
class KitIssueTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Per the class comment, the two numbers are average cost and stock, so K1 starts with
        // cost 0 and stock 0.
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 120);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 5, 10);
        makeGoods(u"G3"_s, u"垫片"_s, u"个"_s, 2.5, 10);
        makeGoods(u"K1"_s, u"五金套件"_s, u"套"_s, 0, 0);
        makeOperator(u"B"_s, u"100001"_s);
        // All fixture updates go in one transaction and take effect only at commit.
        Db::Tx tx;
        // g_tssp=1 is the only fixture difference between K1 and the plain goods here; the picker
        // test sets it on K2 and K3 too.
        Db::execSql(u"update jxc_goods set g_tssp=1, g_sptm='K1TM' where g_sn='K1'"_s);
        // G1's barcode reappears in its ingredient line's g_sptm field, while G2 has none, which
        // leaves a double space in the expected text.
        Db::execSql(u"update jxc_goods set g_sptm='6901' where g_sn='G1'"_s);
        Db::execSql(u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, a_name) values "
                    u"('K1','G1',2,''), ('K1','G2',0.5,'')"_s);
        tx.commit();
    }

    // Joins each line's fields with spaces, in id order, so the expected strings compare whole
    // lines.
    QStringList linesOf(const QString &number)
    {
        QStringList out;
        for (const Db::Row r : Db::openQuerySelect(
                 u"select * from jxc_bmlysp where gl_djh=? order by id"_s, {number}))
            out << QStringList{r.text(u"a_name"_s), r.text(u"g_sn"_s), r.text(u"ly_sl"_s),
                               r.text(u"ly_zsl"_s), Db::numberText(r.number(u"ly_dj"_s)),
                               Db::numberText(r.number(u"ly_zje"_s)), r.text(u"dw_name"_s),
                               r.text(u"g_sptm"_s), r.text(u"g_zhxs"_s), r.text(u"ly_flag"_s)}
                       .join(u' ');
        return out;
    }
};

TEST_F(KitIssueTest, IngredientLinesReplaceTheOperatorsLinesAtAverageCost)
{
    // With totals at 0 decimals, the G2 amount still comes out as 7.5 below, so that setting does
    // not reach the line amounts.
    Session::state().paramRoundTotals = u"1"_s;
    Session::state().paramTotalDecimals = u"0"_s;
    const QString n = u"LY26121210001"_s;
    // The operator's own G3 line (4 × 2.5 = 10) is gone afterwards, so due excludes it.
    addLines(u"LY"_s, n, {{u"G3"_s, 4, 2.5}});
    const Documents::Added added = KitIssue::issueKit(u"LY"_s, n, u"2026-12-12"_s, u"K1"_s, 3);
    EXPECT_EQ(added.number, n);
    EXPECT_EQ(added.lineIds.size(), 2);
    // 3 kits × 2 = 6 G1 at 2 = 12; 3 × 0.5 = 1.5 G2 at 5 = 7.5.
    EXPECT_EQ(linesOf(n), (QStringList{u"admin G1 6 6 2 12 个 6901 1 1"_s,
                                       u"admin G2 1.5 1.5 5 7.5 个  1 1"_s}));
    // 12 + 7.5 = 19.5.
    EXPECT_DOUBLE_EQ(Documents::entryTotals(u"LY"_s, n).due, 19.5);
    EXPECT_EQ(KitIssue::note(u"LY"_s, u"五金套件"_s, 3), u"五金套件：【数量：3】  配料领用出库。"_s);
    // The count prints as given, so 0.5 has no trailing zeros.
    EXPECT_EQ(KitIssue::note(u"LY"_s, u"五金套件"_s, 0.5), u"五金套件：【数量：0.5】  配料领用出库。"_s);
}

TEST_F(KitIssueTest, AnotherOperatorsLinesStayAsTheyWereAndTheKitTakesAFreshNumber)
{
    Session::state().paramRoundTotals = u"1"_s;
    const QString n = u"LY26121210001"_s;
    addLines(u"LY"_s, n, {{u"G3"_s, 1, 2.5}});
    addLines(u"LY"_s, n, {{u"G3"_s, 1, 1.234}}, u"B"_s);
    Db::Tx tx;
    // Writes an amount with three decimals directly, so any rounding applied to B's line would
    // show.
    Db::execSql(u"update jxc_bmlysp set ly_zje=1.234 where a_name='B'"_s);
    tx.commit();
    const Documents::Added added = KitIssue::issueKit(u"LY"_s, n, u"2026-12-12"_s, u"K1"_s, 3);
    // B's line holds n, so the kit gets a different number.
    EXPECT_NE(added.number, n);
    // Only B's line remains under n; the operator's own G3 line has left it.
    EXPECT_EQ(linesOf(n), QStringList{u"B G3 1 1 1.234 1.234 个  1 1"_s});
    EXPECT_EQ(linesOf(added.number).size(), 2);
}

TEST_F(KitIssueTest, TheQuestionFollowsTheIngredientsStock)
{
    EXPECT_FALSE(KitIssue::ingredientsShort(u"K1"_s, 20)); // G2: 10 - 0.5×20 = 0
    // 21 kits need 10.5 G2 against a stock of 10.
    EXPECT_TRUE(KitIssue::ingredientsShort(u"K1"_s, 21));
    // A goods with no recipe rows is never short.
    EXPECT_FALSE(KitIssue::ingredientsShort(u"NOKIT"_s, 1));
    // A CJ entry is refused with DbError, unlike the LY and XS entries above.
    EXPECT_THROW(KitIssue::issueKit(u"CJ"_s, u"CJ26121210001"_s, u"2026-12-12"_s, u"K1"_s, 1),
                 DbError);
}

// 500,000,000 kits of two G1 each: an ingredient line beyond the largest
// quantity; the entry keeps the operator's lines.
TEST_F(KitIssueTest, AnIngredientLineBeyondTheLargestQuantityIsRefusedAndTheEntryStays)
{
    const QString n = u"LY26121210001"_s;
    addLines(u"LY"_s, n, {{u"G3"_s, 4, 2.5}});
    const QStringList before = linesOf(n);
    try {
        // 500,000,000 × 2 = 1,000,000,000 G1 on one line.
        KitIssue::issueKit(u"LY"_s, n, u"2026-12-12"_s, u"K1"_s, 500000000);
        ADD_FAILURE() << "issued";
    } catch (const Ledger::Refusal &refusal) {
        EXPECT_EQ(refusal.text(), LineLimits::Texts::qty);
    }
    // The refusal comes before any write, so the operator's G3 line is still there.
    EXPECT_EQ(linesOf(n), before);
}

TEST_F(KitIssueTest, AFailingWriteLeavesNothing)
{
    const QString n = u"LY26121210001"_s;
    addLines(u"LY"_s, n, {{u"G3"_s, 4, 2.5}});
    const QString snapshot = TestDb::dump(Db::accountSet());
    // failAt counts up from 1; each pass makes the hook throw at write number failAt.
    int failAt = 1;
    for (;; ++failAt) {
        int writes = 0;
        // The counter restarts on each pass because it is declared inside the loop.
        Db::setWriteHook([&](const QString &) {
            if (++writes == failAt)
                throw std::runtime_error("injected failure");
        });
        bool failed = false;
        try {
            KitIssue::issueKit(u"LY"_s, n, u"2026-12-12"_s, u"K1"_s, 3);
        } catch (const std::runtime_error &) {
            failed = true;
        }
        // The hook is cleared before the checks so that it cannot throw outside the command.
        Db::setWriteHook({});
        // A pass that does not throw made fewer writes than failAt, so failAt is one past the
        // command's write count, and that pass really issues the kit.
        if (!failed)
            break;
        // Each failed pass must leave the dump identical and no transaction open.
        ASSERT_EQ(TestDb::dump(Db::accountSet()), snapshot) << "failing at write " << failAt;
        ASSERT_FALSE(Db::Tx::isOpen(Db::accountSet()));
    }
    // failAt > 2 means the issue made at least two writes.
    EXPECT_GT(failAt, 2);
}


// ---- Kits on a sale -----------------------------------------------------------

// Runs `command` failing at its 1st, 2nd, ... write until it runs through;
// every failed run must leave the database as it was. Returns the number of
// writes the command makes.
int failAtEveryWrite(const std::function<void()> &command)
{
    const QString snapshot = TestDb::dump(Db::accountSet());
    for (int failAt = 1;; ++failAt) {
        int writes = 0;
        Db::setWriteHook([&](const QString &) {
            if (++writes == failAt)
                throw std::runtime_error("injected failure");
        });
        bool failed = false;
        try {
            command();
        } catch (const std::runtime_error &) {
            failed = true;
        }
        Db::setWriteHook({});
        if (!failed)
            return failAt - 1;
        // EXPECT rather than ASSERT lets the helper report the failing write and still return.
        EXPECT_EQ(TestDb::dump(Db::accountSet()), snapshot) << "failing at write " << failAt;
        EXPECT_FALSE(Db::Tx::isOpen(Db::accountSet()));
        // Stops at the first pass that changed the database, since later passes would start from
        // another state.
        if (TestDb::dump(Db::accountSet()) != snapshot)
            return failAt;
    }
}

// K1 (G1 ×2, G2 ×0.5) sold: G1 at 1.3335 (average cost 2.0005), G2 at
// 2.001 (average 5.003); money at 4 decimals, so that only the kit's own
// rounding can bring an amount to 2.
class SaleKitIssueTest : public KitIssueTest
{
protected:
    // Per the class comment, g_sj is the sale price and g_pjjj the average cost.
    void SetUp() override
    {
        KitIssueTest::SetUp();
        // With money at 4 decimals, amounts like 8.001 survive unless the kit's own rounding acts.
        Session::state().paramMoneyDecimals = 4;
        Db::Tx tx;
        Db::execSql(u"update jxc_goods set g_sj=1.3335, g_pjjj=2.0005 where g_sn='G1'"_s);
        Db::execSql(u"update jxc_goods set g_sj=2.001, g_pjjj=5.003 where g_sn='G2'"_s);
        tx.commit();
    }

    // "a_name g_sn ls_sl ls_zsl ls_dj ls_dzl ls_zje ls_zhje ls_cbj ls_zcb dw_name g_sptm
    // g_zhxs t_zp" of the number's lines, by id.
    QStringList saleLinesOf(const QString &number)
    {
        QStringList out;
        for (const Db::Row r : Db::openQuerySelect(
                 u"select * from jxc_lsxssp where gl_djh=? order by id"_s, {number})) {
            QStringList f;
            for (const QString &c : {u"a_name"_s, u"g_sn"_s, u"ls_sl"_s, u"ls_zsl"_s, u"ls_dj"_s,
                                     u"ls_dzl"_s, u"ls_zje"_s, u"ls_zhje"_s, u"ls_cbj"_s,
                                     u"ls_zcb"_s, u"dw_name"_s, u"g_sptm"_s, u"g_zhxs"_s,
                                     u"t_zp"_s})
                f << Db::valueText(r.value(c));
            out << f.join(u' ');
        }
        return out;
    }
};

TEST_F(SaleKitIssueTest, IngredientLinesAreSoldAtSalePriceWithTheirAverageCost)
{
    // Both cases run on the same entry number, which is cleared after each.
    const struct
    {
        const char *name;
        QString round;
        QStringList lines;
        double due;
    } cases[] = {
        // 6 × 1.3335 = 8.001, 6 × 2.0005 = 12.003; 1.5 × 2.001 = 3.0015, 1.5 × 5.003 = 7.5045.
        {"as computed without rounding", u"0"_s,
         {u"admin G1 6 6 1.3335 1 8.001 8.001 2.0005 12.003 个 6901 1 "_s,
          u"admin G2 1.5 1.5 2.001 1 3.0015 3.0015 5.003 7.5045 个  1 "_s},
         11.0025},
        {"amounts and costs to 2 decimals with paramRoundTotals", u"1"_s,
         {u"admin G1 6 6 1.3335 1 8 8 2.0005 12 个 6901 1 "_s,
          u"admin G2 1.5 1.5 2.001 1 3 3 5.003 7.5 个  1 "_s},
         11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().paramRoundTotals = c.round;
        const QString n = u"XS26121210001"_s;
        // The operator's own G3 line is removed by the issue, as in the LY test.
        addLines(u"XS"_s, n, {{.goods = u"G3"_s, .qty = 4, .price = 2.5, .cost = 2.5}});
        const Documents::Added added =
            KitIssue::issueKit(u"XS"_s, n, u"2026-12-12 10:00:00"_s, u"K1"_s, 3, true);
        EXPECT_EQ(added.number, n);
        EXPECT_EQ(saleLinesOf(n), c.lines);
        EXPECT_DOUBLE_EQ(Documents::entryTotals(u"XS"_s, n).due, c.due);
        Db::Tx tx;
        // Clearing the sale lines frees the number for the next case.
        Db::execSql(u"delete from jxc_lsxssp"_s);
        tx.commit();
    }
    // The sale note has a single space before its text, where the issue note has two.
    EXPECT_EQ(KitIssue::note(u"XS"_s, u"套餐"_s, 3), u"套餐：【数量：3】 配料出库。"_s);
    EXPECT_EQ(KitIssue::note(u"XS"_s, u"套餐"_s, 1.5), u"套餐：【数量：1.5】 配料出库。"_s);
}

TEST_F(SaleKitIssueTest, OnlyTheNewLinesAreRounded)
{
    Session::state().paramRoundTotals = u"1"_s;
    const QString n = u"XS26121210001"_s;
    // B's line holds n, and its price 1.2345 would become 1.23 if it were rounded.
    addLines(u"XS"_s, n, {{.goods = u"G3"_s, .qty = 1, .price = 1.2345, .cost = 1}}, u"B"_s);
    // The operator's line on another number must also keep 1.2345.
    addLines(u"XS"_s, u"XS26121210002"_s, {{.goods = u"G3"_s, .qty = 1, .price = 1.2345, .cost = 1}});
    const QStringList before = saleLinesOf(n) + saleLinesOf(u"XS26121210002"_s);
    const Documents::Added added =
        KitIssue::issueKit(u"XS"_s, n, u"2026-12-12"_s, u"K1"_s, 3, true);
    // B's number is taken: the kit goes under a fresh one.
    EXPECT_NE(added.number, n);
    EXPECT_EQ(saleLinesOf(n) + saleLinesOf(u"XS26121210002"_s), before);
    EXPECT_EQ(saleLinesOf(added.number).size(), 2);
}

TEST_F(SaleKitIssueTest, AnEntryOfAnotherDayMovesToTheDatesNumber)
{
    const QString old = u"XS26121110001"_s;
    addLines(u"XS"_s, old, {{.goods = u"G3"_s, .qty = 1, .price = 3, .cost = 2.5}});
    const Documents::Added added =
        KitIssue::issueKit(u"XS"_s, old, u"2026-12-12 10:00:00"_s, u"K1"_s, 1, true);
    // The entry dated the 11th gives way to the number XS26121210001 for the kit's date.
    EXPECT_EQ(added.number, u"XS26121210001"_s);
    // The old number is left with no lines.
    EXPECT_TRUE(saleLinesOf(old).isEmpty());
    EXPECT_EQ(saleLinesOf(added.number).size(), 2);
}

TEST_F(SaleKitIssueTest, AFailingWriteLeavesNothing)
{
    Session::state().paramRoundTotals = u"1"_s;
    const QString old = u"XS26121110001"_s;
    addLines(u"XS"_s, old, {{.goods = u"G3"_s, .qty = 4, .price = 2.5, .cost = 2.5}});
    // Lines from both the operator and B sit on the old number, so each failed pass must also
    // leave B's line in place.
    addLines(u"XS"_s, old, {{.goods = u"G3"_s, .qty = 1, .price = 2.5, .cost = 2.5}}, u"B"_s);
    const int writes = failAtEveryWrite(
        [&] { KitIssue::issueKit(u"XS"_s, old, u"2026-12-12"_s, u"K1"_s, 3, true); });
    // The move to the date's number, the delete and the two lines at least.
    EXPECT_GE(writes, 3);
}

TEST_F(KitIssueTest, ThePickerListsEnabledKitsMostSoldFirstWithTheirIngredientsInRecipeOrder)
{
    // K2 has stock 3 and K3 will be disabled, so both test the picker's filter and order.
    makeGoods(u"K2"_s, u"工具套装"_s, u"套"_s, 0, 3);
    makeGoods(u"K3"_s, u"停用套装"_s, u"套"_s, 0, 3);
    Db::Tx tx;
    Db::execSql(u"update jxc_goods set g_tssp=1, g_xspl=5 where g_sn='K2'"_s);
    // K3 has the highest g_xspl (9) but g_jy=1, and it is missing from the list.
    Db::execSql(u"update jxc_goods set g_tssp=1, g_xspl=9, g_jy=1 where g_sn='K3'"_s);
    // G1 gets a g_xspl too, but it is not a kit, so it is not listed.
    Db::execSql(u"update jxc_goods set g_xspl=7 where g_sn='G1'"_s);
    // An ingredient whose goods record is gone is not listed (nor issued).
    Db::execSql(u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, a_name) values "
                u"('K2','G3',1,''), ('K2','GONE',1,''), ('K2','G1',4,'')"_s);
    tx.commit();
    QStringList kits;
    for (const Db::Row r : KitIssue::kits())
        kits << r.text(u"g_sn"_s) + u':' + Db::numberText(r.number(u"kc_sl"_s));
    // K2 (g_xspl 5) comes before K1 (none set), each with its stock.
    EXPECT_EQ(kits, (QStringList{u"K2:3"_s, u"K1:0"_s}));
    QStringList ingredients;
    for (const Db::Row r : KitIssue::ingredients(u"K2"_s))
        ingredients << QStringList{r.text(u"pl_gsn"_s), r.text(u"g_name"_s),
                                   Db::numberText(r.number(u"pl_sl"_s)),
                                   Db::numberText(r.number(u"g_kc"_s))}
                           .join(u' ');
    // The recipe rows were inserted as G3, GONE, G1, and GONE drops out while the others keep
    // their order.
    EXPECT_EQ(ingredients, (QStringList{u"G3 垫片 1 10"_s, u"G1 螺丝 4 120"_s}));
}

} // namespace
