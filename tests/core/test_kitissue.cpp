#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/documents.h"
#include "ledger/kitissue.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <QStringList>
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
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 120);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 5, 10);
        makeGoods(u"G3"_s, u"垫片"_s, u"个"_s, 2.5, 10);
        makeGoods(u"K1"_s, u"五金套件"_s, u"套"_s, 0, 0);
        makeOperator(u"B"_s, u"100001"_s);
        Db::Tx tx;
        Db::execSql(u"update jxc_goods set g_tssp=1, g_sptm='K1TM' where g_sn='K1'"_s);
        Db::execSql(u"update jxc_goods set g_sptm='6901' where g_sn='G1'"_s);
        Db::execSql(u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, a_name) values "
                    u"('K1','G1',2,''), ('K1','G2',0.5,'')"_s);
        tx.commit();
    }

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
    Session::state().paramRoundTotals = u"1"_s;
    Session::state().paramTotalDecimals = u"0"_s;
    const QString n = u"LY26121210001"_s;
    addLines(u"LY"_s, n, {{u"G3"_s, 4, 2.5}});
    const Documents::Added added = KitIssue::issueKit(u"LY"_s, n, u"2026-12-12"_s, u"K1"_s, 3);
    EXPECT_EQ(added.number, n);
    EXPECT_EQ(added.lineIds.size(), 2);
    EXPECT_EQ(linesOf(n), (QStringList{u"admin G1 6 6 2 12 个 6901 1 1"_s,
                                       u"admin G2 1.5 1.5 5 7.5 个  1 1"_s}));
    EXPECT_DOUBLE_EQ(Documents::entryTotals(u"LY"_s, n).due, 19.5);
    EXPECT_EQ(KitIssue::note(u"LY"_s, u"五金套件"_s, 3), u"五金套件：【数量：3】  配料领用出库。"_s);
    EXPECT_EQ(KitIssue::note(u"LY"_s, u"五金套件"_s, 0.5), u"五金套件：【数量：0.5】  配料领用出库。"_s);
}

TEST_F(KitIssueTest, AnotherOperatorsLinesStayAsTheyWereAndTheKitTakesAFreshNumber)
{
    Session::state().paramRoundTotals = u"1"_s;
    const QString n = u"LY26121210001"_s;
    addLines(u"LY"_s, n, {{u"G3"_s, 1, 2.5}});
    addLines(u"LY"_s, n, {{u"G3"_s, 1, 1.234}}, u"B"_s);
    Db::Tx tx;
    Db::execSql(u"update jxc_bmlysp set ly_zje=1.234 where a_name='B'"_s);
    tx.commit();
    const Documents::Added added = KitIssue::issueKit(u"LY"_s, n, u"2026-12-12"_s, u"K1"_s, 3);
    EXPECT_NE(added.number, n);
    EXPECT_EQ(linesOf(n), QStringList{u"B G3 1 1 1.234 1.234 个  1 1"_s});
    EXPECT_EQ(linesOf(added.number).size(), 2);
}

TEST_F(KitIssueTest, TheQuestionFollowsTheIngredientsStock)
{
    EXPECT_FALSE(KitIssue::ingredientsShort(u"K1"_s, 20)); // G2: 10 - 0.5×20 = 0
    EXPECT_TRUE(KitIssue::ingredientsShort(u"K1"_s, 21));
    EXPECT_FALSE(KitIssue::ingredientsShort(u"NOKIT"_s, 1));
    EXPECT_THROW(KitIssue::issueKit(u"CJ"_s, u"CJ26121210001"_s, u"2026-12-12"_s, u"K1"_s, 1),
                 DbError);
}

TEST_F(KitIssueTest, AFailingWriteLeavesNothing)
{
    const QString n = u"LY26121210001"_s;
    addLines(u"LY"_s, n, {{u"G3"_s, 4, 2.5}});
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
            KitIssue::issueKit(u"LY"_s, n, u"2026-12-12"_s, u"K1"_s, 3);
        } catch (const std::runtime_error &) {
            failed = true;
        }
        Db::setWriteHook({});
        if (!failed)
            break;
        ASSERT_EQ(TestDb::dump(Db::accountSet()), snapshot) << "failing at write " << failAt;
        ASSERT_FALSE(Db::Tx::isOpen(Db::accountSet()));
    }
    EXPECT_GT(failAt, 2);
}

} // namespace
