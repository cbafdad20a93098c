/*
 * Tests Ledger::repriceIssues, which rewrites the costs of reviewed issues from a start date to
 * the cost at each issue's date, in ledger rows, document lines and headers. The fixture receives
 * G1 and G2, then posts a requisition, a return against it and a sale, each reviewed as the
 * windows do. Results are read back as number strings through row and ledger. A write hook fails
 * the run at each write in turn to show that a failed run changes nothing.
 */
#include "db/datamodule.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledger/kinds.h"
#include "ledger/posting.h"
#include "ledger/reprice.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// Issues reviewed at costs that no longer match: G1 (boxes of 12) and G2
// were received on 2026-03-01 at 1.50 and 3.20; a requisition of 2 boxes
// and its return of 1 box carry 20 a box, a sale of 10 G2 for 50 a cost of
// 3, and of 1 box of G1 for 30 a cost of 1 a piece.
class RepriceTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        Session::state().paramAllowZeroStockIssue = u"1"_s;
        makeGoods(u"G1"_s, u"螺丝"_s);
        addUnit(u"G1"_s, u"箱"_s, 12);
        makeGoods(u"G2"_s, u"螺母"_s);
        // Receipts at 1.5 and 3.2 set the costs every repriced issue should end on.
        postLedgerRow(u"cj"_s, u"2026-03-01"_s, u"G1"_s, 100, 1.5);
        postLedgerRow(u"cj"_s, u"2026-03-01"_s, u"G2"_s, 100, 3.2);

        m_ly = post({.kind = u"LY"_s,
                     .date = u"2026-03-05"_s,
                     .lines = {{.goods = u"G1"_s, .qty = 2, .price = 20, .factor = 12, .unit = u"箱"_s}}});
        // The return is tied to the requisition's line through sourceLine and sourceNumber.
        m_lt = post({.kind = u"LT"_s,
                     .date = u"2026-03-06"_s,
                     .lines = {{.goods = u"G1"_s, .qty = 1, .price = 20, .factor = 12, .unit = u"箱"_s,
                                .sourceLine = lineIds(u"LY"_s, m_ly).front(),
                                .sourceNumber = m_ly}}});
        // The sale's costs of 3 and 1 differ from the received 3.2 and 1.5, so repricing has rows
        // to change.
        m_xs = post({.kind = u"XS"_s,
                     .date = u"2026-03-07"_s,
                     .lines = {{.goods = u"G2"_s, .qty = 10, .price = 5, .cost = 3},
                               {.goods = u"G1"_s, .qty = 1, .price = 30, .factor = 12,
                                .unit = u"箱"_s, .cost = 1}}});
    }

    // Reviews as the windows do: sales through the review command, stock
    // movements marked reviewed and posted.
    QString post(const Document &d)
    {
        const QString number = makeDocument(d);
        const Ledger::Kind &k = Ledger::kind(d.kind);
        // Trade documents go through checkReview and review with every question answered yes. The
        // rest are marked reviewed and posted in one transaction.
        if (k.family == Ledger::Family::Trade) {
            const qint64 id = value(u"select id from "_s + k.header + u" where gl_djh=?"_s, {number})
                                  .toLongLong();
            const Ledger::Answers yes = Ledger::Answers::allOf(Ledger::checkReview(d.kind, id));
            EXPECT_TRUE(Ledger::review(d.kind, id, {std::nullopt, yes}).done());
        } else {
            Db::Tx tx;
            setStatus(d.kind, number, 1);
            Ledger::postStockMovement(d.kind, number);
            tx.commit();
        }
        return number;
    }

    // The columns of the first row a statement finds, as "a b c" texts.
    QString row(const QString &sql, const QVariantList &params)
    {
        const Db::Rows rows = Db::openQuerySelect(sql, params);
        // Gives none when no row matches, so a missing row shows as a string instead of an index
        // error.
        if (rows.isEmpty())
            return u"none"_s;
        QStringList out;
        for (int c = 0; c < rows.columnCount(); ++c)
            out << Db::numberText(rows[0].value(c).toDouble());
        return out.join(u' ');
    }

    QString ledger(const QString &number, const QString &goods)
    {
        return row(u"select gl_dj,gl_zje,gl_cbj,gl_zcb,gl_lr from jxc_goodslist where gl_djh=? and g_sn=?"_s,
                   {number, goods});
    }

    QString m_ly, m_lt, m_xs;
};

TEST_F(RepriceTest, IssueRowsTakeTheCostAtTheirDateIntoLedgerLinesAndHeader)
{
    QList<std::pair<int, int>> progress;
    // The run returns 4 here. The callback reports done and total twice, with a total of 2.
    EXPECT_EQ(Ledger::repriceIssues(u"2026-03-01"_s,
                                    [&](int done, int total) { progress.append({done, total}); }),
              4);
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));

    // Requisition: 2 boxes are 24 pieces at 1.5, so 36 in all and 18 a box. The return of 1 box is
    // -18 in its ledger row and header. Sale of 10 G2 for 50: cost 32, profit 18. Box sale: 30 for
    // 12 pieces is 2.5 a piece, cost 18, profit 12, and the line holds 18 a box.
    const struct
    {
        const char *name;
        QString actual;
        QString expected;
    } cases[] = {
        // gl_dj gl_zje gl_cbj gl_zcb gl_lr
        {"requisition ledger", ledger(m_ly, u"G1"_s), u"1.5 36 0 0 0"_s},
        {"requisition line", row(u"select ly_dj,ly_zje from jxc_bmlysp where gl_djh=?"_s, {m_ly}), u"18 36"_s},
        {"requisition header", row(u"select ly_zje from jxc_bmlyd where gl_djh=?"_s, {m_ly}), u"36"_s},
        {"return ledger", ledger(m_lt, u"G1"_s), u"1.5 -18 0 0 0"_s},
        {"return line", row(u"select ly_dj,ly_zje from jxc_bmlysp where gl_djh=?"_s, {m_lt}), u"18 18"_s},
        {"return header", row(u"select ly_zje from jxc_bmlyd where gl_djh=?"_s, {m_lt}), u"-18"_s},
        {"sale ledger", ledger(m_xs, u"G2"_s), u"5 50 3.2 32 18"_s},
        {"sale line", row(u"select ls_cbj,ls_zcb,ls_zje from jxc_lsxssp where gl_djh=? and g_sn='G2'"_s, {m_xs}),
         u"3.2 32 50"_s},
        {"box sale ledger", ledger(m_xs, u"G1"_s), u"2.5 30 1.5 18 12"_s},
        {"box sale line", row(u"select ls_cbj,ls_zcb from jxc_lsxssp where gl_djh=? and g_sn='G1'"_s, {m_xs}),
         u"18 18"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }

    // Every cost now equals the cost at its date, also the per-piece cost of
    // a box line (18 / 12): a second run changes nothing.
    EXPECT_EQ(Ledger::repriceIssues(u"2026-03-01"_s), 0);
}

TEST_F(RepriceTest, StartAfterTheLastIssueChangesNothing)
{
    const QString before = TestDb::dump(Db::accountSet());
    // 03-08 is after the last issue, which is dated 03-07.
    EXPECT_EQ(Ledger::repriceIssues(u"2026-03-08"_s), 0);
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
}

TEST_F(RepriceTest, CostsEqualAtTheMoneyDecimalsAreLeftAlone)
{
    // 10 a box of 12 is 0.833333 a piece: at two decimals the cost 0.83.
    makeGoods(u"G3"_s, u"垫片"_s);
    addUnit(u"G3"_s, u"箱"_s, 12);
    postLedgerRow(u"cj"_s, u"2026-03-01"_s, u"G3"_s, 100, 0.83);
    const QString sale = post({.kind = u"XS"_s,
                               .date = u"2026-03-09"_s,
                               .lines = {{.goods = u"G3"_s, .qty = 1, .price = 30, .factor = 12,
                                          .unit = u"箱"_s, .cost = 10.0 / 12}}});
    // Received at 0.83, and the sale's cost of 10/12 is the same at two money decimals, so the
    // line is not rewritten.
    const QString before = ledger(sale, u"G3"_s);
    EXPECT_EQ(Ledger::repriceIssues(u"2026-03-09"_s), 0);
    EXPECT_EQ(ledger(sale, u"G3"_s), before);
}

TEST_F(RepriceTest, AnUnreviewedCopyOfTheNumberIsLeftAlone)
{
    makeOperator(u"other"_s, u"100001"_s);
    // Another operator's unreviewed LY header and line, under the requisition's number.
    makeDocument({.kind = u"LY"_s,
                  .date = u"2026-03-05"_s,
                  .lines = {{.goods = u"G1"_s, .qty = 1, .price = 7}},
                  .number = m_ly,
                  .operatorName = u"other"_s});
    Ledger::repriceIssues(u"2026-03-01"_s);
    EXPECT_EQ(row(u"select ly_zje from jxc_bmlyd where gl_djh=? and ly_status=0"_s, {m_ly}), u"7"_s);
    EXPECT_EQ(row(u"select ly_dj,ly_zje from jxc_bmlysp where gl_djh=? and a_name='other'"_s, {m_ly}),
              u"7 7"_s);
    // Only the reviewed header is repriced to 36.
    EXPECT_EQ(row(u"select ly_zje from jxc_bmlyd where gl_djh=? and ly_status=1"_s, {m_ly}), u"36"_s);
}

TEST_F(RepriceTest, AFailureAtAnyWriteLeavesTheBooksAsTheyWere)
{
    const QString snapshot = TestDb::dump(Db::accountSet());
    // n is the write to fail. The loop ends on the first run that finishes without reaching write
    // n.
    int n = 1;
    for (;; ++n) {
        int writes = 0;
        Db::setWriteHook([&](const QString &) {
            if (++writes == n)
                throw std::runtime_error("injected failure");
        });
        bool failed = false;
        try {
            Ledger::repriceIssues(u"2026-03-01"_s);
        } catch (const std::runtime_error &) {
            failed = true;
        }
        Db::setWriteHook({});
        if (!failed)
            break;
        // Each aborted run must leave a dump identical to the start and a database that passes its
        // integrity check.
        ASSERT_EQ(TestDb::dump(Db::accountSet()), snapshot) << "failing at write " << n;
        ASSERT_TRUE(TestDb::integrityOk(Db::accountSet()));
    }
    // The last run completed, so the G2 sale now carries its repriced cost.
    EXPECT_GT(n, 4);
    EXPECT_EQ(ledger(m_xs, u"G2"_s), u"5 50 3.2 32 18"_s);
}

} // namespace
