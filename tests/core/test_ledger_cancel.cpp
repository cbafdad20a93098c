/*
 * Tests cancelling the review of the nine stock document kinds through Ledger::checkCancelReview
 * and Ledger::cancelReview, in the order the window uses them. The check returns a refusal or the
 * questions to ask, the caller answers, and the run either un-posts the document or returns a
 * refusal as data. CancelTest builds goods with opening stock, posts a history around the target's
 * date and snapshots the books, quotes or whole account set as text. Round trips, refusals, state
 * changed between check and run, injected write failures and the discount goods placeholder are
 * then all compared whole.
 */
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledger/kinds.h"
#include "ledger/posting.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <functional>
#include <optional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

using Ledger::CancelMode;
using Ledger::Outcome;
using Ledger::Question;

// The nine kinds with goods lines; books() lists their headers in this order.
const QStringList stockKinds = {u"CJ"_s, u"CT"_s, u"SC"_s, u"ST"_s, u"XS"_s,
                                u"XT"_s, u"LY"_s, u"LT"_s, u"PD"_s};

// Yes to both kinds of question; it is passed where the outcome must not depend on the answers.
const Ledger::Answers everything{{Question::Kind::Shortage, Question::Kind::Confirmation}};

// The exact text the library asks before a cancel, which names the number.
QString confirmation(const QString &number)
{
    return u"您的操作将取消当前选中的已审核单据："_s + number + u"，确认吗？"_s;
}

// The goods is named by the code it is given, as with "G3" below. The text keeps the \r\n breaks
// of the message.
QString shortageQuestion(const QString &goods)
{
    return u"该单据中至少一种商品库存不足，\r\n\r\n“"_s + goods + u"”：出库将会出现负库存，是否继续？"_s;
}

// What a run returns when stock would go short and that is not allowed, or when the shortage
// question went unanswered.
QString shortageRefusal(const QString &goods)
{
    return u"该单据中至少一种商品库存不足，\r\n\r\n“"_s + goods + u"”：不能出库！"_s;
}

// The questions of a check as "kind: text" lines, for comparing whole lists.
QStringList asked(const Ledger::Check &check)
{
    QStringList out;
    // The questions keep their order, so comparing lists also checks that a shortage comes before
    // the confirmation.
    for (const Question &q : check.questions) {
        out << (q.kind == Question::Kind::Shortage ? u"shortage: "_s : u"confirmation: "_s)
                   + q.text;
    }
    return out;
}

class CancelTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        Session::State &s = Session::state();
        // With "1" a coming shortage is asked about; with "0" it is refused, as the refusal and
        // question tests show.
        s.paramAllowZeroStockIssue = u"1"_s;
        s.paramDiscountBalance = u"1"_s;

        // Two goods with opening stock; G1 also comes in boxes of 2.
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 10, 20);
        // G1 starts with 20 units at 10, and its unit 盒 holds 2 of them; G2 starts with 5 at 8.
        addOpeningRow(u"G1"_s, u"2010-01-01"_s, 20, 10);
        addUnit(u"G1"_s, u"盒"_s, 2);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 8, 5);
        addOpeningRow(u"G2"_s, u"2010-01-01"_s, 5, 8);
    }

    // Core shows no box and asks nothing, whatever a test did.
    void TearDown() override
    {
        // m_messages collects the texts of any message box; a non-empty list fails whichever test
        // ran.
        EXPECT_EQ(m_messages.texts(), QStringList());
        LedgerTest::TearDown();
    }

    // Reviews as the windows do: purchases and sales through the review
    // command with every question answered Yes, stock movements marked
    // reviewed and posted.
    void review(const QString &kind, const QString &number,
                const std::optional<Ledger::ReviewDialogInput> &dialog = std::nullopt)
    {
        const Ledger::Kind &k = Ledger::kind(kind);
        if (k.family == Ledger::Family::Trade) {
            // The newest header under the number, because a number can have more than one header
            // row (see UnreviewedCopiesOfTheNumberGoWithTheReview).
            const qint64 id = value(u"select id from "_s + k.header
                                        + u" where gl_djh=? order by id desc limit 1"_s,
                                    {number})
                                  .toLongLong();
            // Answers every question the review check asks with Yes. A failing ASSERT returns only
            // from this helper.
            const Ledger::Answers yes = Ledger::Answers::allOf(Ledger::checkReview(kind, id));
            ASSERT_TRUE(Ledger::review(kind, id, {dialog, yes}).done()) << number.toStdString();
        } else {
            // Other kinds are marked reviewed and posted by hand under one Db::Tx.
            Db::Tx tx;
            setStatus(kind, number, 1);
            Ledger::postStockMovement(kind, number);
            tx.commit();
        }
    }

    // Cancels as the window does: the check, every question answered Yes,
    // the run. True when the run un-reviewed the document.
    bool cancel(const QString &number, CancelMode mode = CancelMode::Single)
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions
        // returning void and this one returns a bool.
        const Ledger::Check check = Ledger::checkCancelReview(number, mode);
        EXPECT_FALSE(check.refused()) << check.refusal.toStdString();
        const Outcome outcome = Ledger::cancelReview(number, Ledger::Answers::allOf(check), mode);
        EXPECT_EQ(outcome.refusal, QString());
        return outcome.done();
    }

    QString post(const Document &d)
    {
        const QString number = makeDocument(d);
        review(d.kind, number);
        return number;
    }

    // Documents posted before and after the date the tests cancel at:
    // a requisition (which a return gives back to), a purchase and a sale.
    QString m_requisition;
    // m_requisition keeps the requisition's number so that an LT target can name its G1 line.
    void postHistory()
    {
        m_requisition = post({.kind = u"LY"_s,
                              .date = u"2026-12-03"_s,
                              .lines = {{.goods = u"G1"_s, .qty = 3, .price = 20, .factor = 2,
                                         .unit = u"盒"_s}}});
        post({.kind = u"CJ"_s,
              .date = u"2026-12-10"_s,
              .lines = {{.goods = u"G1"_s, .qty = 10, .price = 13}, {.goods = u"G2"_s, .qty = 4, .price = 9}},
              .paid = 50});
        post({.kind = u"XS"_s,
              .date = u"2026-12-11"_s,
              .lines = {{.goods = u"G1"_s, .qty = 3, .price = 20}, {.goods = u"G2"_s, .qty = 1, .price = 15}},
              .paid = 30});
    }

    qint64 lineId(const QString &table, const QString &number, const QString &goods)
    {
        return value(u"select id from "_s + table + u" where gl_djh=? and g_sn=? order by id limit 1"_s,
                     {number, goods})
            .toLongLong();
    }

    // The document of the kind that the round trips cancel: back-dated
    // before the purchase and sale of postHistory (the stock taking after
    // them, as it must be last to be cancelled). Entered, not reviewed.
    QString enterTarget(const QString &kind)
    {
        // Stock taking is dated after the whole history. Every other target is dated before the
        // purchase and the sale, so cancelling it rewrites their running columns.
        const QString date = kind == u"PD"_s ? u"2026-12-12"_s : u"2026-12-05"_s;
        Document d{.kind = kind, .date = date};
        if (kind == u"CJ"_s) {
            // Total 26 + 3 × 9 + 2 × 12.5 = 78; the first line is 1 盒, that is 2 units of G1.
            d.lines = {{.goods = u"G1"_s, .qty = 1, .price = 26, .factor = 2, .unit = u"盒"_s},
                       {.goods = u"G2"_s, .qty = 3, .price = 9},
                       {.goods = u"G1"_s, .qty = 2, .price = 12.5}};
        } else if (kind == u"CT"_s) {
            d.lines = {{.goods = u"G1"_s, .qty = 2, .price = 11}, {.goods = u"G2"_s, .qty = 1, .price = 8}};
            d.paid = 10;
        } else if (kind == u"XS"_s) {
            d.lines = {{.goods = u"G1"_s, .qty = 1, .price = 40, .factor = 2, .unit = u"盒"_s},
                       {.goods = u"G2"_s, .qty = 2, .price = 15}};
        } else if (kind == u"XT"_s) {
            d.lines = {{.goods = u"G1"_s, .qty = 1, .price = 20}, {.goods = u"G2"_s, .qty = 1, .price = 15}};
            d.paid = 5;
        } else if (kind == u"SC"_s) {
            d.lines = {{.goods = u"G1"_s, .qty = 4, .price = 9.5}, {.goods = u"G2"_s, .qty = 2, .price = 7}};
        } else if (kind == u"ST"_s) {
            d.lines = {{.goods = u"G1"_s, .qty = 1, .price = 10}, {.goods = u"G2"_s, .qty = 1, .price = 8}};
        } else if (kind == u"LY"_s) {
            d.lines = {{.goods = u"G1"_s, .qty = 3, .price = 10}, {.goods = u"G2"_s, .qty = 1, .price = 8}};
        } else if (kind == u"LT"_s) {
            // The return names the requisition's G1 line and gives back 1 盒 of the 3 it took.
            const qint64 source = lineId(u"jxc_bmlysp"_s, m_requisition, u"G1"_s);
            d.lines = {{.goods = u"G1"_s, .qty = 1, .price = 20, .factor = 2, .unit = u"盒"_s,
                        .sourceLine = source, .sourceNumber = m_requisition}};
        } else if (kind == u"PD"_s) {
            // Counted stock: G1 25 and G2 6.
            d.lines = {{.goods = u"G1"_s, .qty = 25}, {.goods = u"G2"_s, .qty = 6}};
        }
        return makeDocument(d);
    }

    // Purchases and sales are reviewed from the review dialog: the receipt
    // with the rest to the supplier's account, the sale settled at a lower
    // paid amount, so that it carries a discount goods line. The returns
    // were partly paid back: every trade document moves a balance but the
    // sale.
    void reviewTarget(const QString &kind, const QString &number)
    {
        // The receipt totals 78, of which 50 is paid. The sale totals 40 + 2 × 15 = 70 and is
        // settled at 60.
        if (kind == u"CJ"_s)
            review(kind, number, Ledger::ReviewDialogInput{.paid = 50, .settlement = 1});
        else if (kind == u"XS"_s)
            review(kind, number, Ledger::ReviewDialogInput{.paid = 60, .settlement = 0});
        else
            review(kind, number);
    }

    // Everything a cancel must restore, as text: goods stock, average,
    // value and counters; both ledgers whole; partner balances; what
    // requisition lines got back; the status of every header.
    QString books()
    {
        QStringList out;
        // Writes a "-- title" line, then each row's cells joined by |. Rows are read in id or code
        // order, so two snapshots compare line by line.
        const auto add = [&](const QString &title, const QString &sql) {
            out << u"-- "_s + title;
            const Db::Rows rows = Db::openQuerySelect(sql);
            for (const Db::Row r : rows) {
                QStringList cells;
                for (int c = 0; c < rows.columns().size(); ++c)
                    cells << Db::valueText(r.value(c));
                out << cells.join(u'|');
            }
        };
        add(u"goods"_s, u"select g_sn,g_kc,g_pjjj,g_hyj,g_cgpl,g_xspl from jxc_goods order by g_sn"_s);
        add(u"stock ledger"_s, u"select * from jxc_goodslist order by id"_s);
        add(u"party ledger"_s, u"select * from jxc_ysyfk order by id"_s);
        add(u"suppliers"_s, u"select ghs_sn,ghs_lwje from jxc_ghsxx order by ghs_sn"_s);
        add(u"customers"_s, u"select kh_sn,kh_lwje from jxc_khxx order by kh_sn"_s);
        add(u"requisition lines"_s, u"select id,ly_hhsl,ly_qxsl from jxc_bmlysp order by id"_s);
        // Status, checker and check date of every header of the nine kinds, so a cancel must clear
        // the reviewer fields as well.
        for (const QString &code : stockKinds) {
            const Ledger::Kind &k = Ledger::kind(code);
            add(k.header, u"select gl_djh,%1,%2,%3 from %4 order by id"_s.arg(
                              k.statusColumn, k.checkerColumn, k.checkDateColumn, k.header));
        }
        return out.join(u'\n');
    }

    QString quotes()
    {
        QStringList out;
        for (const Db::Row r : Db::openQuerySelect(u"select * from jxc_khbj order by id"_s))
            out << r.text(u"kh_sn"_s) + u' ' + r.text(u"g_sn"_s) + u' ' + r.text(u"kb_dj"_s);
        return out.join(u'\n');
    }

    // The whole account set as text; an equal dump shows that a refused or failed run changed
    // nothing.
    QString dump() { return TestDb::dump(Db::accountSet()); }

};

// ---- Round trips ------------------------------------------------------------

TEST_F(CancelTest, PostThenCancelRestoresStockCostLedgersAndBalanceForEveryKind)
{
    for (const QString &kind : stockKinds) {
        SCOPED_TRACE(kind.toStdString());
        // Rebuilds the fixture for each kind, so every kind starts from the same history;
        // TearDown's message check runs each time too.
        TearDown();
        SetUp();
        postHistory();
        const QString doc = enterTarget(kind);
        const QString before = books();
        // The supplier and the customer with code 100001.
        const auto balances = [&] {
            return std::pair{partyBalanceField(u"ghs"_s, u"100001"_s),
                             partyBalanceField(u"kh"_s, u"100001"_s)};
        };
        const auto balancesBefore = balances();

        reviewTarget(kind, doc);
        const QString posted = books();
        ASSERT_NE(posted, before);
        // These three move a balance; the sale is settled against a discount line instead.
        if (kind == u"CJ"_s || kind == u"CT"_s || kind == u"XT"_s) {
            EXPECT_NE(balances(), balancesBefore);
        }
        const QString quotesPosted = quotes();
        // Kept so a second review can be compared with the first.
        const QString ledgersPosted = ledgerText(u"G1"_s) + u'\n' + ledgerText(u"G2"_s);

        const Ledger::Check check = Ledger::checkCancelReview(doc);
        EXPECT_EQ(check.refusal, QString());
        // Stock taking asks a confirmation that does not name the number.
        const QString question = kind == u"PD"_s ? u"您的操作将取消当前的单据，确认吗？"_s
                                                 : confirmation(doc);
        EXPECT_EQ(asked(check), QStringList{u"confirmation: "_s + question});
        // The check alone writes nothing.
        EXPECT_EQ(books(), posted);

        const Outcome outcome = Ledger::cancelReview(doc, Ledger::Answers::allOf(check));
        EXPECT_EQ(outcome.status, Outcome::Status::Done);
        EXPECT_EQ(outcome.number, doc);
        EXPECT_EQ(outcome.refusal, QString());

        // Every book is back as it was before the review, the headers' status and reviewer fields
        // included.
        EXPECT_EQ(books(), before);
        EXPECT_EQ(balances(), balancesBefore);
        // What the review wrote to the quotes stays after the cancel.
        EXPECT_EQ(quotes(), quotesPosted);
        EXPECT_EQ(value(u"select count(*) from jxc_goodslist where gl_djh=?"_s, {doc}), u"0"_s);
        EXPECT_EQ(value(u"select count(*) from jxc_ysyfk where gl_djh=?"_s, {doc}), u"0"_s);
        // The last log note is the kind's cancel text with the number.
        EXPECT_EQ(logNotes().last(), Ledger::kind(kind).cancelLog.arg(doc));

        // Reviewed again, the document posts as it did the first time.
        reviewTarget(kind, doc);
        EXPECT_EQ(ledgerText(u"G1"_s) + u'\n' + ledgerText(u"G2"_s), ledgersPosted);
    }
}

TEST_F(CancelTest, CancelRestoresTheRunningColumnsOfLaterRows)
{
    postHistory();
    const QString before = ledgerText(u"G1"_s);
    const QString cj = enterTarget(u"CJ"_s);
    reviewTarget(u"CJ"_s, cj);
    ASSERT_NE(ledgerText(u"G1"_s), before);
    ASSERT_TRUE(cancel(cj));
    // The opening row is 20 at 10 = 200. The requisition takes 6 (3 盒 × 2) at 10, leaving 14 worth
    // 140. The purchase adds 10 at 13: 24 worth 270, average 270 / 24 = 11.25. The sale takes 3 at
    // that average: 21 × 11.25 = 236.25. The cancelled receipt's row is gone, and these are the
    // values from before it.
    EXPECT_EQ(ledgerText(u"G1"_s),
              u"qc 20@10: 0/0 -> 20 x 10 = 200\n"
              u"ly 6@10: 20/200 -> 14 x 10 = 140\n"
              u"cj 10@13: 14/140 -> 24 x 11.25 = 270\n"
              u"xs 3@20: 24/270 -> 21 x 11.25 = 236.25"_s);
    const GoodsState g = goodsState(u"G1"_s);
    EXPECT_EQ(g.stock, 21);
    EXPECT_EQ(g.average, 11.25);
    // The value is rounded to two places before comparing.
    EXPECT_EQ(Db::round(g.value, 2), 236.25);
}

TEST_F(CancelTest, RequisitionReturnGivesTheQuantityBackInTheLineUnit)
{
    postHistory();
    const qint64 source = lineId(u"jxc_bmlysp"_s, m_requisition, u"G1"_s);
    const QString lt = enterTarget(u"LT"_s);
    reviewTarget(u"LT"_s, lt);
    // 1 is counted in 盒, the requisition line's unit, not as 2 base units.
    EXPECT_EQ(value(u"select ly_hhsl from jxc_bmlysp where id=?"_s, {source}), u"1"_s);
    ASSERT_TRUE(cancel(lt));
    EXPECT_EQ(value(u"select ly_hhsl from jxc_bmlysp where id=?"_s, {source}), u"0"_s);
}

TEST_F(CancelTest, UnreviewedCopiesOfTheNumberGoWithTheReview)
{
    // Another operator's unsaved copy of the header under the same number:
    // cancelling leaves one document, the one that was reviewed.
    const QString cj = post({.kind = u"CJ"_s, .date = u"2026-12-05"_s,
                             .lines = {{.goods = u"G1"_s, .qty = 1, .price = 10}},
                             .note = u"reviewed"_s});
    // Same number and date, a different operator, no goods lines, never reviewed.
    makeDocument({.kind = u"CJ"_s, .date = u"2026-12-05"_s, .note = u"copy"_s, .number = cj,
                  .operatorName = u"张三"_s});
    ASSERT_TRUE(cancel(cj));
    // A single header remains: the copy is gone, and the reviewed one is back at status 0 with an
    // empty checker. The trailing space means j_checker holds an empty string; a NULL would make
    // SQLite's || give NULL, and group_concat would skip the row.
    EXPECT_EQ(value(u"select group_concat(j_note||' '||j_status||' '||j_checker, ';') from jxc_jhd "
                    "where gl_djh=?"_s,
                    {cj}),
              u"reviewed 0 "_s);
}

TEST_F(CancelTest, TheNumberTellsTheKind)
{
    // Without any cancel right every kind refuses first, with its own
    // kind's text, which tells which kind the number was taken for.
    makeRole(u"200009"_s, {.cggl = rightString({1}), .xsgl = rightString({1}), .kcgl = rightString({1})});
    makeOperator(u"赵六"_s, u"200009"_s);
    loginAs(u"赵六"_s);
    for (const QString &kind : stockKinds) {
        SCOPED_TRACE(kind.toStdString());
        // Built from the prefix alone; no document has these numbers, yet the rights refusal still
        // comes first.
        const QString number = kind + u"26120510001"_s;
        const Ledger::Check check = Ledger::checkCancelReview(number);
        EXPECT_EQ(check.refusal, Ledger::kind(kind).cancelRefusal);
        EXPECT_TRUE(check.questions.isEmpty());
        const Outcome outcome = Ledger::cancelReview(number, everything);
        EXPECT_EQ(outcome.status, Outcome::Status::Refused);
        EXPECT_EQ(outcome.refusal, Ledger::kind(kind).cancelRefusal);
    }
    // Money documents, opening rows and numbers of no kind have no cancel
    // review here.
    for (const QString &number : {u"YS26121210001"_s, u"QC"_s, QString()}) {
        EXPECT_THROW(Ledger::checkCancelReview(number), DbError) << number.toStdString();
        EXPECT_THROW(Ledger::cancelReview(number, everything), DbError) << number.toStdString();
    }
}

// ---- Refusals ---------------------------------------------------------------

TEST_F(CancelTest, EveryRefusalIsReturnedAsDataAndChangesNothing)
{
    // Role 200001 holds positions 12 to 15 in cggl and xsgl, and 5 in kcgl.
    makeRole(u"200001"_s, {.cggl = rightString({12, 13, 14, 15}), .xsgl = rightString({12, 13, 14, 15}),
                           .kcgl = rightString({5})});
    // Holds every cancel right but the purchase receipt's and the sale's.
    makeRole(u"200002"_s, {.cggl = rightString({13, 14, 15}), .xsgl = rightString({13, 14, 15}),
                           .kcgl = rightString({})});
    makeOperator(u"李四"_s, u"200001"_s);
    makeOperator(u"张三"_s, u"200002"_s);
    // G3 has no opening stock.
    makeGoods(u"G3"_s, u"垫片"_s);

    struct Case
    {
        const char *name;
        // Builds the situation and returns the number to cancel and the
        // text the user must see.
        std::function<std::pair<QString, QString>()> setup;
        // The operator who asks for the cancel; the setup itself runs as admin.
        QString operatorName = u"admin"_s;
        CancelMode mode = CancelMode::Single;
    };
    const QString notReviewedEnd = u"，还未审核，不能取消审核！"_s;
    // Refused in turn for: an entered but unreviewed target (twice); missing cancel rights
    // (twice); a reviewer of another role (twice); a later stock taking of one of the sale's
    // goods; business after a stock taking, which blocks even though it is a purchase of G2 and
    // the count was of G1 alone; and a shortage while negative stock is refused.
    const Case cases[] = {
        {"purchase receipt not reviewed",
         [&] {
             const QString n = enterTarget(u"CJ"_s);
             return std::pair{n, u"单据："_s + n + notReviewedEnd};
         }},
        {"stock taking not reviewed, in bulk mode",
         [&] {
             const QString n = enterTarget(u"PD"_s);
             return std::pair{n, u"单据："_s + n + notReviewedEnd};
         },
         u"admin"_s, CancelMode::Bulk},
        {"no right to cancel a purchase receipt",
         [&] { return std::pair{post({.kind = u"CJ"_s, .date = u"2026-12-05"_s,
                                      .lines = {{.goods = u"G1"_s, .qty = 1, .price = 10}}}),
                                u"您没有取消审核采购进货单的权限！"_s}; },
         u"张三"_s},
        {"no right to cancel a stock taking",
         [&] { return std::pair{post({.kind = u"PD"_s, .date = u"2026-12-05"_s,
                                      .lines = {{.goods = u"G1"_s, .qty = 19}}}),
                                u"您没有取消审核库存盘点单的权限！"_s}; },
         u"张三"_s},
        {"purchase return reviewed by an operator whose role lacks the receipt's cancel right",
         [&] {
             loginAs(u"张三"_s);
             const QString n = post({.kind = u"CT"_s, .date = u"2026-12-05"_s,
                                     .lines = {{.goods = u"G1"_s, .qty = 1, .price = 10}}});
             loginAs(u"admin"_s);
             return std::pair{n, u"单据："_s + n + u"，的审核人：张三\r\n\r\n不允许其他人取消审核！"_s};
         },
         u"李四"_s},
        {"requisition return reviewed by another, in bulk mode",
         [&] {
             loginAs(u"张三"_s);
             const QString ly = post({.kind = u"LY"_s, .date = u"2026-12-04"_s,
                                      .lines = {{.goods = u"G2"_s, .qty = 2, .price = 8}}});
             const QString n = post({.kind = u"LT"_s, .date = u"2026-12-05"_s,
                                     .lines = {{.goods = u"G2"_s, .qty = 1, .price = 8,
                                                .sourceLine = lineId(u"jxc_bmlysp"_s, ly, u"G2"_s),
                                                .sourceNumber = ly}}});
             loginAs(u"admin"_s);
             return std::pair{n, u"单据："_s + n + u"，的审核人：张三\r\n\r\n不允许其他人取消审核！"_s};
         },
         u"李四"_s, CancelMode::Bulk},
        {"sale before a later stock taking of one of its goods",
         [&] {
             const QString n = post({.kind = u"XS"_s, .date = u"2026-12-05"_s,
                                     .lines = {{.goods = u"G1"_s, .qty = 1, .price = 20},
                                               {.goods = u"G2"_s, .qty = 1, .price = 15}}});
             const QString pd = post({.kind = u"PD"_s, .date = u"2026-12-05"_s,
                                      .lines = {{.goods = u"G2"_s, .qty = 3}}});
             return std::pair{n, u"在此单据‘"_s + n + u"’之后已做过库存盘点单，\r\n\r\n单号为：【"_s + pd
                                     + u"】，\r\n\r\n在库存盘点单之前的单据不能取消审核！"_s};
         }},
        {"stock taking with business of another goods after its date",
         [&] {
             const QString n = post({.kind = u"PD"_s, .date = u"2026-12-05"_s,
                                     .lines = {{.goods = u"G1"_s, .qty = 19}}});
             const QString cj = post({.kind = u"CJ"_s, .date = u"2026-12-06"_s,
                                      .lines = {{.goods = u"G2"_s, .qty = 1, .price = 8}}});
             return std::pair{n, u"在【2026-12-05】日期之后盘点商品已发生业务，\r\n\r\n单号为：【"_s + cj
                                     + u"】，\r\n\r\n该盘点单 "_s + n + u" 不能撤销！"_s};
         }},
        {"purchase receipt whose goods were sold, negative stock not allowed",
         [&] {
             const QString n = post({.kind = u"CJ"_s, .date = u"2026-12-05"_s,
                                     .lines = {{.goods = u"G3"_s, .qty = 10, .price = 5}}});
             post({.kind = u"XS"_s, .date = u"2026-12-06"_s,
                   .lines = {{.goods = u"G3"_s, .qty = 8, .price = 7}}});
             // Turned off after the sale has posted; the loop turns it on again before the next
             // case.
             Session::state().paramAllowZeroStockIssue = u"0"_s;
             return std::pair{n, u"该单据中至少一种商品库存不足，\r\n\r\n“G3”：不能出库！"_s};
         },
         u"admin"_s, CancelMode::Bulk},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for every case, because the last case turns negative stock off inside its setup.
        Session::state().paramAllowZeroStockIssue = u"1"_s;
        // The setup runs before the login and the dump, so its own writes are not part of the
        // comparison.
        const auto [number, text] = c.setup();
        loginAs(c.operatorName);
        const QString before = dump();

        const Ledger::Check check = Ledger::checkCancelReview(number, c.mode);
        EXPECT_EQ(check.refusal, text);
        EXPECT_TRUE(check.questions.isEmpty());
        // The run refuses the same way, whatever the answers.
        const Outcome outcome = Ledger::cancelReview(number, everything, c.mode);
        EXPECT_EQ(outcome.status, Outcome::Status::Refused);
        EXPECT_EQ(outcome.refusal, text);
        EXPECT_EQ(dump(), before);
        loginAs(u"admin"_s);
    }
}

TEST_F(CancelTest, ReviewerRuleReadsPositionTwelveOfTheKindsColumn)
{
    makeRole(u"200001"_s, {.cggl = rightString({12, 13, 14, 15}), .xsgl = rightString({12, 13, 14, 15}),
                           .kcgl = rightString({5})});
    // Role 200002 lacks position 12 in cggl and in xsgl.
    makeRole(u"200002"_s, {.cggl = rightString({13, 14, 15}), .xsgl = rightString({13, 14, 15}),
                           .kcgl = rightString({5})});
    makeOperator(u"李四"_s, u"200001"_s);
    makeOperator(u"王五"_s, u"200001"_s);
    makeOperator(u"张三"_s, u"200002"_s);

    struct Case
    {
        const char *name;
        QString kind, reviewer, canceller;
        bool allowed;
    };
    // Cancelling another operator's review is allowed when the reviewer's role holds position 12,
    // as 200001 does, and refused when it lacks it, as 200002 does. The reviewer may cancel his
    // own, and stock taking is not bound by the rule.
    const Case cases[] = {
        {"role 100001 cancels anybody's review", u"CT"_s, u"张三"_s, u"admin"_s, true},
        {"the reviewer cancels his own", u"XT"_s, u"张三"_s, u"张三"_s, true},
        {"the reviewer's role holds position 12", u"ST"_s, u"王五"_s, u"李四"_s, true},
        {"the reviewer's role lacks cggl 12", u"SC"_s, u"张三"_s, u"李四"_s, false},
        {"the reviewer's role lacks xsgl 12", u"LY"_s, u"张三"_s, u"李四"_s, false},
        {"stock taking has no reviewer rule", u"PD"_s, u"张三"_s, u"李四"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Entered before switching to the reviewer.
        const QString number = enterTarget(c.kind);
        loginAs(c.reviewer);
        review(c.kind, number);
        loginAs(c.canceller);
        if (c.allowed) {
            EXPECT_TRUE(cancel(number));
        } else {
            const QString refusal = u"单据："_s + number + u"，的审核人："_s + c.reviewer
                                    + u"\r\n\r\n不允许其他人取消审核！"_s;
            // The refusal names the reviewer, and the run gives the same text.
            EXPECT_EQ(Ledger::checkCancelReview(number).refusal, refusal);
            EXPECT_EQ(Ledger::cancelReview(number, everything).refusal, refusal);
            // Leave the ledger clean for the next case.
            loginAs(u"admin"_s);
            ASSERT_TRUE(cancel(number));
        }
        loginAs(u"admin"_s);
    }
}

// ---- Questions --------------------------------------------------------------

TEST_F(CancelTest, ShortageIsAskedWhenNegativeStockIsAllowed)
{
    makeGoods(u"G3"_s, u"垫片"_s);
    const QString cj = post({.kind = u"CJ"_s, .date = u"2026-12-05"_s,
                             .lines = {{.goods = u"G3"_s, .qty = 10, .price = 5}}});
    post({.kind = u"XS"_s, .date = u"2026-12-06"_s, .lines = {{.goods = u"G3"_s, .qty = 8, .price = 7}}});

    // G3 would go to −8, so a shortage question comes before the confirmation.
    const Ledger::Check check = Ledger::checkCancelReview(cj);
    EXPECT_EQ(check.refusal, QString());
    EXPECT_EQ(asked(check), (QStringList{u"shortage: "_s + shortageQuestion(u"G3"_s),
                                         u"confirmation: "_s + confirmation(cj)}));

    // "No" at the shortage question: the window ends the command; a run
    // without that answer refuses in the refusal's words.
    const QString before = dump();
    const Outcome refused = Ledger::cancelReview(cj, {{Question::Kind::Confirmation}});
    EXPECT_EQ(refused.status, Outcome::Status::Refused);
    EXPECT_EQ(refused.refusal, shortageRefusal(u"G3"_s));
    EXPECT_EQ(dump(), before);

    EXPECT_TRUE(Ledger::cancelReview(cj, Ledger::Answers::allOf(check)).done());
    // 10 in, 8 out and the receipt cancelled: −8.
    EXPECT_EQ(goodsState(u"G3"_s).stock, -8);
}

TEST_F(CancelTest, BulkModeLeavesOnlyTheConfirmationOut)
{
    makeGoods(u"G3"_s, u"垫片"_s);
    const QString cj = post({.kind = u"CJ"_s, .date = u"2026-12-05"_s,
                             .lines = {{.goods = u"G3"_s, .qty = 10, .price = 5}}});
    const QString xs = post({.kind = u"XS"_s, .date = u"2026-12-06"_s,
                             .lines = {{.goods = u"G3"_s, .qty = 8, .price = 7}}});

    // Nothing to ask in bulk mode, and no answer needed.
    const Ledger::Check sale = Ledger::checkCancelReview(xs, CancelMode::Bulk);
    EXPECT_FALSE(sale.refused());
    EXPECT_EQ(asked(sale), QStringList());
    // Empty answers suffice in bulk mode when nothing is short.
    EXPECT_TRUE(Ledger::cancelReview(xs, {}, CancelMode::Bulk).done());

    // Cancelling the receipt would now leave 0: no shortage. After a
    // second sale the shortage question stays in bulk mode.
    post({.kind = u"XS"_s, .date = u"2026-12-07"_s, .lines = {{.goods = u"G3"_s, .qty = 8, .price = 7}}});
    // 10 in and 8 out, so cancelling the receipt would leave −8.
    const Ledger::Check receipt = Ledger::checkCancelReview(cj, CancelMode::Bulk);
    EXPECT_FALSE(receipt.refused());
    EXPECT_EQ(asked(receipt), QStringList{u"shortage: "_s + shortageQuestion(u"G3"_s)});
    EXPECT_EQ(asked(Ledger::checkCancelReview(cj)),
              (QStringList{u"shortage: "_s + shortageQuestion(u"G3"_s),
                           u"confirmation: "_s + confirmation(cj)}));

    const QString before = dump();
    // In bulk mode an unanswered shortage question is still a refusal, and nothing changes.
    EXPECT_EQ(Ledger::cancelReview(cj, {}, CancelMode::Bulk).refusal, shortageRefusal(u"G3"_s));
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(Ledger::cancelReview(cj, Ledger::Answers::allOf(receipt), CancelMode::Bulk).done());
}

TEST_F(CancelTest, NoAtTheConfirmationChangesNothing)
{
    postHistory();
    const QString xs = enterTarget(u"XS"_s);
    reviewTarget(u"XS"_s, xs);
    const QString before = dump();
    // Single mode with no answers: the refusal is the confirmation text itself.
    const Outcome outcome = Ledger::cancelReview(xs, {});
    EXPECT_EQ(outcome.status, Outcome::Status::Refused);
    EXPECT_EQ(outcome.refusal, confirmation(xs));
    EXPECT_EQ(dump(), before);
}

// ---- Inside the transaction -------------------------------------------------

TEST_F(CancelTest, StateChangedBetweenCheckAndRunIsRefusedInside)
{
    postHistory();
    makeGoods(u"G3"_s, u"垫片"_s);

    struct Case
    {
        const char *name;
        QString kind;
        // What another workstation does while the window asks; returns the
        // refusal expected.
        std::function<QString(const QString &number)> meanwhile;
        // Sets paramAllowZeroStockIssue for the case before anything is posted.
        bool negativeStockAllowed = true;
    };
    // Sells all 10 G3 of the receipt after the check, when nothing was short yet; cancelling would
    // now leave −10.
    const auto sellAllG3 = [&](const QString &) {
        post({.kind = u"XS"_s, .date = u"2026-12-12"_s,
              .lines = {{.goods = u"G3"_s, .qty = 10, .price = 7}}});
        return shortageRefusal(u"G3"_s);
    };
    // XT: undone by hand as another workstation would do it, with status 0 and its ledger rows
    // deleted. SC: a stock taking of G2, one of its goods, dated after it. CJ twice: with negative
    // stock allowed, the shortage question was not in the check, so its answer is missing; with
    // negative stock refused, it is refused outright. Both CJ cases give the same text.
    const Case cases[] = {
        {"another workstation cancelled it", u"XT"_s,
         [&](const QString &n) {
             Db::Tx tx;
             setStatus(u"XT"_s, n, 0);
             Db::execSql(u"delete from jxc_goodslist where gl_djh=?"_s, {n});
             tx.commit();
             return u"单据："_s + n + u"，还未审核，不能取消审核！"_s;
         }},
        {"a stock taking was posted", u"SC"_s,
         [&](const QString &n) {
             const QString pd = post({.kind = u"PD"_s, .date = u"2026-12-12"_s,
                                      .lines = {{.goods = u"G2"_s, .qty = 2}}});
             return u"在此单据‘"_s + n + u"’之后已做过库存盘点单，\r\n\r\n单号为：【"_s + pd
                 + u"】，\r\n\r\n在库存盘点单之前的单据不能取消审核！"_s;
         }},
        {"the stock was taken, negative stock allowed: a question not answered", u"CJ"_s,
         sellAllG3},
        {"the stock was taken, negative stock not allowed", u"CJ"_s, sellAllG3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().paramAllowZeroStockIssue = c.negativeStockAllowed ? u"1"_s : u"0"_s;
        // The receipt holds only G3, so the sale in sellAllG3 takes exactly what it brought.
        const QString number =
            c.kind == u"CJ"_s
                ? post({.kind = u"CJ"_s, .date = u"2026-12-12"_s,
                        .lines = {{.goods = u"G3"_s, .qty = 10, .price = 5}}})
                : enterTarget(c.kind);
        if (c.kind != u"CJ"_s)
            reviewTarget(c.kind, number);

        const Ledger::Check check = Ledger::checkCancelReview(number);
        ASSERT_FALSE(check.refused()) << check.refusal.toStdString();
        // At check time nothing is short, so only the confirmation is asked and answered.
        EXPECT_EQ(asked(check), QStringList{u"confirmation: "_s + confirmation(number)});
        const QString expected = c.meanwhile(number);
        // The state after the other workstation's step; the refused run must leave it as it is.
        const QString after = dump();

        const Outcome outcome = Ledger::cancelReview(number, Ledger::Answers::allOf(check));
        EXPECT_EQ(outcome.status, Outcome::Status::Refused);
        EXPECT_EQ(outcome.refusal, expected);
        EXPECT_EQ(dump(), after);
    }
}

TEST_F(CancelTest, FailureAtAnyWriteLeavesNoTrace)
{
    for (const QString &kind : stockKinds) {
        SCOPED_TRACE(kind.toStdString());
        TearDown();
        SetUp();
        postHistory();
        const QString number = enterTarget(kind);
        reviewTarget(kind, number);
        // The answers are taken once; each failed run leaves the snapshot state, so they stay
        // valid.
        const Ledger::Answers yes = Ledger::Answers::allOf(Ledger::checkCancelReview(number));
        const QString snapshot = dump();
        int n = 1;
        Outcome outcome;
        for (;; ++n) {
            int writes = 0;
            // The n-th write throws. n grows until a run finishes before reaching it, so every
            // write position of the cancel is tried once.
            Db::setWriteHook([&](const QString &) {
                if (++writes == n)
                    throw std::runtime_error("injected failure");
            });
            bool failed = false;
            try {
                outcome = Ledger::cancelReview(number, yes);
            } catch (const std::runtime_error &) {
                failed = true;
            }
            Db::setWriteHook({});
            if (!failed)
                break;
            // A failure at any write must leave a dump equal to the snapshot and a database that
            // passes its integrity check.
            ASSERT_EQ(dump(), snapshot) << "failing at write " << n;
            ASSERT_TRUE(TestDb::integrityOk(Db::accountSet()));
        }
        // The loop ends with n equal to the write count plus one, so this means the cancel made at
        // least five writes.
        EXPECT_GT(n, 5);
        EXPECT_TRUE(outcome.done());
        EXPECT_EQ(value(u"select count(*) from jxc_goodslist where gl_djh=?"_s, {number}), u"0"_s);
    }
}

// ---- The discount goods -----------------------------------------------------

TEST_F(CancelTest, DiscountGoodsRowsAreDeletedButNeverWalked)
{
    // The placeholder carries odd values and a ledger row of its own whose
    // running columns were never computed: walking it would rewrite both.
    {
        Db::Tx tx;
        // Values that any walk of the placeholder would overwrite.
        Db::execSql(u"update jxc_goods set g_kc=7,g_pjjj=3,g_hyj=21,g_cgpl=5,g_xspl=5 where g_sn=?"_s,
                    {Ledger::discountGoods});
        tx.commit();
    }
    addLedgerRow(u"cj"_s, u"2026-12-01"_s, Ledger::discountGoods, 1, 1, u"CJ26120110001"_s);
    // The placeholder's goods columns followed by its whole ledger text.
    const auto placeholder = [&] {
        QStringList out;
        for (const Db::Row r : Db::openQuerySelect(
                 u"select g_kc,g_pjjj,g_hyj,g_cgpl,g_xspl from jxc_goods where g_sn=?"_s,
                 {Ledger::discountGoods}))
            for (const QString &c : {u"g_kc"_s, u"g_pjjj"_s, u"g_hyj"_s, u"g_cgpl"_s, u"g_xspl"_s})
                out << r.text(c);
        return out.join(u' ') + u'\n' + ledgerText(Ledger::discountGoods);
    };
    const QString before = placeholder();

    for (const QString &kind : {u"CJ"_s, u"CT"_s, u"XS"_s, u"XT"_s, u"LY"_s, u"SC"_s}) {
        SCOPED_TRACE(kind.toStdString());
        // Each document has G1 2 at 10 and a discount line of −5.
        const QString number = makeDocument(
            {.kind = kind,
             .date = u"2026-12-05"_s,
             .lines = {{.goods = u"G1"_s, .qty = 2, .price = 10},
                       {.goods = Ledger::discountGoods, .qty = 1, .price = -5}}});
        review(kind, number);
        // The review writes a ledger row for the placeholder, so the cancel has one to delete.
        ASSERT_EQ(value(u"select count(*) from jxc_goodslist where gl_djh=? and g_sn=?"_s,
                        {number, Ledger::discountGoods}),
                  u"1"_s);
        ASSERT_TRUE(cancel(number));
        EXPECT_EQ(value(u"select count(*) from jxc_goodslist where gl_djh=?"_s, {number}), u"0"_s);
        // The placeholder's columns and its other ledger row are unchanged.
        EXPECT_EQ(placeholder(), before);
        // G1 is back at its opening 20.
        EXPECT_EQ(goodsState(u"G1"_s).stock, 20);
    }
}

// ---- Reads ------------------------------------------------------------------

TEST_F(CancelTest, EveryLedgerReadAndWriteUsesAnIndex)
{
    postHistory();
    for (const QString &kind : {u"CJ"_s, u"XS"_s, u"LT"_s}) {
        SCOPED_TRACE(kind.toStdString());
        const QString number = enterTarget(kind);
        reviewTarget(kind, number);
        const QStringList statements = statementsRun([&] { EXPECT_TRUE(cancel(number)); });
        int ledgerStatements = 0;
        for (const QString &sql : statements) {
            const QString verb = sql.trimmed().section(u' ', 0, 0).toLower();
            // Only statements that read or change rows are checked.
            if (verb != u"select" && verb != u"update" && verb != u"delete")
                continue;
            // "jxc_goods" also matches jxc_goodslist, so the goods table and its ledger both pass
            // this filter.
            if (!sql.contains(u"jxc_goods"_s) && !sql.contains(u"jxc_ysyfk"_s)
                && !sql.contains(u"jxc_bmlysp"_s) && !sql.contains(Ledger::kind(kind).header)
                && !sql.contains(Ledger::kind(kind).lines))
                continue;
            const QStringList plan = queryPlan(sql);
            SCOPED_TRACE((sql + u"\n"_s + plan.join(u'\n')).toStdString());
            // Setting PALVEX_SHOW_PLANS prints every checked statement with its plan.
            if (qEnvironmentVariableIsSet("PALVEX_SHOW_PLANS"))
                qInfo().noquote() << sql << "\n  " << plan.join(u"\n  "_s);
            // A full scan of a table (aliased or not); scanning a derived
            // table the statement built itself is fine.
            for (const QString &step : plan) {
                if (!step.startsWith(u"SCAN "_s))
                    continue;
                // Drops "SCAN " and keeps the next word, the table or its alias.
                const QString name = step.mid(5).section(u' ', 0, 0);
                // SQLite names a materialized subquery or a co-routine with the MATERIALIZE or
                // CO-ROUTINE step followed by its name, so a scan of such a name is not a table
                // scan.
                EXPECT_TRUE(plan.contains(u"MATERIALIZE "_s + name)
                            || plan.contains(u"CO-ROUTINE "_s + name))
                    << step.toStdString();
            }
            if (sql.contains(u"jxc_goodslist"_s) || sql.contains(u"jxc_ysyfk"_s))
                ++ledgerStatements;
        }
        // More than three of the checked statements touch jxc_goodslist or jxc_ysyfk.
        EXPECT_GT(ledgerStatements, 3);
    }
}

TEST_F(CancelTest, StocktakeCheckNamesTheLaterStocktake)
{
    postHistory();
    const QString sc = post({.kind = u"SC"_s, .date = u"2026-12-11"_s,
                             .lines = {{.goods = u"G2"_s, .qty = 1, .price = 8}}});
    // SC of G2 on the sale's day of the history; no stock taking exists yet.
    EXPECT_EQ(Ledger::checkStocktakeBeforeCancel(sc), u"ok"_s);
    // A stock taking of another goods does not stand in the way; one of the
    // document's goods on the same day, entered later, does.
    post({.kind = u"PD"_s, .date = u"2026-12-12"_s, .lines = {{.goods = u"G1"_s, .qty = 1}}});
    // The later stock taking counts G1 only, which this document does not hold.
    EXPECT_EQ(Ledger::checkStocktakeBeforeCancel(sc), u"ok"_s);
    const QString pd = post({.kind = u"PD"_s, .date = u"2026-12-11"_s, .lines = {{.goods = u"G2"_s, .qty = 1}}});
    EXPECT_EQ(Ledger::checkStocktakeBeforeCancel(sc),
              u"在此单据‘"_s + sc + u"’之后已做过库存盘点单，\r\n\r\n单号为：【"_s + pd
                  + u"】，\r\n\r\n在库存盘点单之前的单据不能取消审核！"_s);
    // A number with no document gives "ok" rather than an error.
    EXPECT_EQ(Ledger::checkStocktakeBeforeCancel(u"CJ99999999999"_s), u"ok"_s);
}

} // namespace
