/*
 * Tests the review and cancel-review commands. checkReview and checkCancelReview return refusals
 * and questions as data; review and cancelReview refuse without the needed answers, go on when
 * answered, and leave the database as it was when they refuse. SetUp gives G1 5 in stock at 10 and
 * G2 50 at 8 through opening rows, and forbids negative stock. TearDown asserts that the scripted
 * message service recorded no text, so every test also proves that core shows no box.
 * Whole-database dumps before and after each command show refusals write nothing, and a write hook
 * fails each write of a review in turn to show a failure leaves no trace.
 */
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledger/kinds.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <functional>
#include <optional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

using Ledger::Outcome;
using Ledger::Question;

// Answers that accept only the shortage question. They are passed as the answers of a review
// input.
const Ledger::Answers shortageAccepted{{Question::Kind::Shortage}};

using namespace LedgerTexts;

class ReviewTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Negative stock is forbidden by default, so a shortage becomes a refusal; cases that need
        // the question set this to "1" after SetUp.
        Session::state().paramAllowZeroStockIssue = u"0"_s;
        // G1 has 5 in stock at 10.
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 10, 5);
        // Dated long before every test document, so each document's stock check sees the 5 in
        // stock.
        addOpeningRow(u"G1"_s, u"2010-01-01"_s, 5, 10);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 8, 50);
        addOpeningRow(u"G2"_s, u"2010-01-01"_s, 50, 8);
    }

    // Core shows no box and asks nothing: the scripted service records
    // every box, and a question without a queued answer would throw.
    void TearDown() override
    {
        // Any text recorded by the scripted service fails the test.
        EXPECT_EQ(m_messages.texts(), QStringList());
        LedgerTest::TearDown();
    }

    // Looks up the header table of the kind. Ordering by id descending picks the newest header if
    // a number appears more than once.
    qint64 headerId(const QString &kind, const QString &number)
    {
        return value(u"select id from "_s + Ledger::kind(kind).header
                         + u" where gl_djh=? order by id desc limit 1"_s,
                     {number})
            .toLongLong();
    }

    // The whole account set as one text, so equal dumps mean nothing was written.
    QString dump() { return TestDb::dump(Db::accountSet()); }
};

TEST_F(ReviewTest, ChecksReturnTheStocktakeAndTheShortageAsData)
{
    struct Case
    {
        const char *name;
        Document document;
        bool negativeStockAllowed;
        std::function<void()> before; // builds what stands in the way
        QString refusal;              // of the check and the run without answers
        QString question;             // the shortage question, "" when none
    };
    // The sale case asks for 3 + 3 of G1 on two lines against 5 in stock, so the check must sum
    // the lines of one goods. In the last case the unreviewed stock taking wins even though
    // negative stock is allowed, so no question is asked.
    const Case cases[] = {
        {"purchase return of more than the stock",
         {.kind = u"CT"_s, .date = u"2026-12-05"_s, .lines = {{.goods = u"G1"_s, .qty = 6, .price = 10}}},
         false, {}, shortage(u"G1"_s, u"”：不能退货！"_s), {}},
        {"sale of more than the stock",
         {.kind = u"XS"_s, .date = u"2026-12-05"_s,
          .lines = {{.goods = u"G2"_s, .qty = 1, .price = 10}, {.goods = u"G1"_s, .qty = 3, .price = 20},
                    {.goods = u"G1"_s, .qty = 3, .price = 20}}},
         false, {}, shortage(u"G1"_s, u"”：不能销售！"_s), {}},
        {"purchase return of more than the stock, negative stock allowed",
         {.kind = u"CT"_s, .date = u"2026-12-05"_s, .lines = {{.goods = u"G1"_s, .qty = 6, .price = 10}}},
         true, {}, shortage(u"G1"_s, u"”：不能退货！"_s),
         shortage(u"G1"_s, u"”：退货将会出现负库存，是否继续？"_s)},
        {"sale of more than the stock, negative stock allowed",
         {.kind = u"XS"_s, .date = u"2026-12-05"_s, .lines = {{.goods = u"G1"_s, .qty = 6, .price = 20}}},
         true, {}, shortage(u"G1"_s, u"”：不能销售！"_s),
         shortage(u"G1"_s, u"”：销售将会出现负库存，是否继续？"_s)},
        {"receipt behind an unreviewed stock taking of its goods",
         {.kind = u"CJ"_s, .date = u"2026-12-05"_s, .lines = {{.goods = u"G1"_s, .qty = 1, .price = 10}}},
         false, [&] { makeDocument({.kind = u"PD"_s, .date = u"2026-12-05"_s,
                                    .lines = {{.goods = u"G1"_s, .qty = 5}}}); },
         unreviewedStocktake, {}},
        {"sale behind an unreviewed stock taking, which goes before the shortage",
         {.kind = u"XS"_s, .date = u"2026-12-06"_s, .lines = {{.goods = u"G1"_s, .qty = 9, .price = 10}}},
         true, [&] { makeDocument({.kind = u"PD"_s, .date = u"2026-12-01"_s,
                                   .lines = {{.goods = u"G1"_s, .qty = 5}}}); },
         unreviewedStocktake, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh stock. TearDown also checks that the previous case showed
        // nothing.
        TearDown();
        SetUp();
        // Set after SetUp, because SetUp resets it to "0".
        Session::state().paramAllowZeroStockIssue = c.negativeStockAllowed ? u"1"_s : u"0"_s;
        if (c.before)
            c.before();
        const QString number = makeDocument(c.document);
        const qint64 id = headerId(c.document.kind, number);
        // Taken after the document is saved, so only what the check and the runs write would
        // change it.
        const QString before = dump();

        // Either a refusal with no questions, or no refusal and exactly one shortage question.
        const Ledger::Check check = Ledger::checkReview(c.document.kind, id);
        if (c.question.isEmpty()) {
            EXPECT_EQ(check.refusal, c.refusal);
            EXPECT_TRUE(check.questions.isEmpty());
        } else {
            EXPECT_EQ(check.refusal, QString());
            ASSERT_EQ(check.questions.size(), 1);
            EXPECT_EQ(check.questions[0].kind, Question::Kind::Shortage);
            EXPECT_EQ(check.questions[0].text, c.question);
        }

        // A run without the answer refuses and writes nothing.
        const Outcome refused = Ledger::review(c.document.kind, id);
        EXPECT_EQ(refused.status, Outcome::Status::Refused);
        EXPECT_EQ(refused.refusal, c.refusal);
        EXPECT_EQ(refused.number, number);
        EXPECT_EQ(dump(), before);

        // A question answered Yes lets the run go on; a refusal stays.
        const Outcome answered = Ledger::review(c.document.kind, id, {{}, shortageAccepted});
        EXPECT_EQ(answered.done(), !c.question.isEmpty());
        if (answered.done()) {
            // One ledger row per document line, including the repeated G1 lines of the sale case.
            EXPECT_EQ(value(u"select count(*) from jxc_goodslist where gl_djh=?"_s, {number}),
                      QString::number(c.document.lines.size()));
        } else {
            EXPECT_EQ(dump(), before);
        }
    }
}

TEST_F(ReviewTest, ShortageArisingAfterTheCheckIsRefusedInside)
{
    // Negative stock is allowed here, yet the later review is refused.
    Session::state().paramAllowZeroStockIssue = u"1"_s;
    const QString xs = makeDocument(
        {.kind = u"XS"_s, .date = u"2026-12-05"_s, .lines = {{.goods = u"G1"_s, .qty = 4, .price = 20}}});
    const qint64 id = headerId(u"XS"_s, xs);
    const Ledger::Check check = Ledger::checkReview(u"XS"_s, id);
    ASSERT_FALSE(check.refused());
    ASSERT_TRUE(check.questions.isEmpty());

    // Another workstation sells 2 of the 5 meanwhile.
    const QString other = makeDocument(
        {.kind = u"XS"_s, .date = u"2026-12-04"_s, .lines = {{.goods = u"G1"_s, .qty = 2, .price = 20}}});
    // The other sale is dated earlier and reviewed, leaving 3 of G1 for a sale of 4.
    ASSERT_TRUE(Ledger::review(u"XS"_s, headerId(u"XS"_s, other)).done());
    const QString before = dump();

    // The answers come from the earlier check, which held no shortage question. The review finds
    // the shortage again inside and refuses rather than going on unasked.
    const Outcome outcome = Ledger::review(u"XS"_s, id, {{}, Ledger::Answers::allOf(check)});
    EXPECT_EQ(outcome.status, Outcome::Status::Refused);
    EXPECT_EQ(outcome.refusal, shortage(u"G1"_s, u"”：不能销售！"_s));
    EXPECT_EQ(dump(), before);
}

TEST_F(ReviewTest, ReviewedOrVanishedHeaderHasNothingToCheckOrDo)
{
    const QString cj = makeDocument(
        {.kind = u"CJ"_s, .date = u"2026-12-05"_s, .lines = {{.goods = u"G1"_s, .qty = 1, .price = 10}}});
    const qint64 id = headerId(u"CJ"_s, cj);
    // Reviewed once, so the header is no longer awaiting review.
    ASSERT_TRUE(Ledger::review(u"CJ"_s, id).done());
    const QString before = dump();

    EXPECT_EQ(Ledger::checkReview(u"CJ"_s, id).refusal, QString());
    // A second review of a reviewed header is Unchanged and still reports the number.
    const Outcome again = Ledger::review(u"CJ"_s, id);
    EXPECT_EQ(again.status, Outcome::Status::Unchanged);
    EXPECT_EQ(again.number, cj);

    // No header has this id. The check gives neither a refusal nor questions, and the review is
    // Unchanged with an empty number.
    const Ledger::Check gone = Ledger::checkReview(u"CJ"_s, id + 100);
    EXPECT_FALSE(gone.refused());
    EXPECT_TRUE(gone.questions.isEmpty());
    const Outcome vanished = Ledger::review(u"CJ"_s, id + 100);
    EXPECT_EQ(vanished.status, Outcome::Status::Unchanged);
    EXPECT_EQ(vanished.number, QString());
    EXPECT_EQ(dump(), before);
}

TEST_F(ReviewTest, MoneyAndStockDocumentsTakeNoReviewDialog)
{
    const QString ly = makeDocument(
        {.kind = u"LY"_s, .date = u"2026-12-05"_s, .lines = {{.goods = u"G1"_s, .qty = 1, .price = 10}}});
    const qint64 lyId = headerId(u"LY"_s, ly);
    // A money document of kind YS; its header id is read from the money header table below.
    const QString ys = makeMoneyDocument(u"YS"_s, u"2026-12-05"_s, u"100001"_s, 10);
    const qint64 ysId = value(u"select id from jxc_ysyfk_dj where gl_djh=?"_s, {ys}).toLongLong();
    const QString before = dump();
    // Each money kind, called with the YS header's id. The check gives no questions, and a review
    // dialog input is rejected with DbError.
    for (const QString &kind : {u"YS"_s, u"FK"_s}) {
        EXPECT_TRUE(Ledger::checkReview(kind, ysId).questions.isEmpty()) << kind.toStdString();
        EXPECT_THROW(Ledger::review(kind, ysId, {Ledger::ReviewDialogInput{}, {}}), DbError)
            << kind.toStdString();
    }
    // The id of a document of another money kind is a usage error.
    EXPECT_THROW(Ledger::review(u"FK"_s, ysId), DbError);
    // Stock movements are reviewed as they stand: no review dialog.
    EXPECT_THROW(Ledger::review(u"LY"_s, lyId, {Ledger::ReviewDialogInput{}, {}}), DbError);
    EXPECT_EQ(dump(), before);
}

TEST_F(ReviewTest, CoreShowsNoMessageAcrossCheckAndRunOfReviewAndCancel)
{
    // Every refusal and question of both commands, met through their checks
    // and runs: the scripted service must see none of them.
    Session::state().paramAllowZeroStockIssue = u"1"_s;
    // Returning 6 of G1 against 5 with negative stock allowed asks the one shortage question.
    const QString ct = makeDocument(
        {.kind = u"CT"_s, .date = u"2026-12-05"_s, .lines = {{.goods = u"G1"_s, .qty = 6, .price = 10}}});
    const qint64 ctId = headerId(u"CT"_s, ct);
    const Ledger::Check review = Ledger::checkReview(u"CT"_s, ctId);
    ASSERT_EQ(review.questions.size(), 1);
    EXPECT_TRUE(Ledger::review(u"CT"_s, ctId).refused());
    // Answered, the return goes through and leaves G1 at -1.
    ASSERT_TRUE(Ledger::review(u"CT"_s, ctId, {{}, Ledger::Answers::allOf(review)}).done());

    // G2 goes to 60, and the 12-07 sale of 55 leaves 5. Cancelling this receipt would then take G2
    // to -5.
    const QString cj = makeDocument(
        {.kind = u"CJ"_s, .date = u"2026-12-06"_s, .lines = {{.goods = u"G2"_s, .qty = 10, .price = 8}}});
    ASSERT_TRUE(Ledger::review(u"CJ"_s, headerId(u"CJ"_s, cj)).done());
    const QString xs = makeDocument(
        {.kind = u"XS"_s, .date = u"2026-12-07"_s, .lines = {{.goods = u"G2"_s, .qty = 55, .price = 9}}});
    ASSERT_TRUE(Ledger::review(u"XS"_s, headerId(u"XS"_s, xs), {{}, shortageAccepted}).done());

    // The receipt's cancel: shortage and confirmation asked, refused without.
    const Ledger::Check cancel = Ledger::checkCancelReview(cj);
    // A shortage question and a confirmation question for cancelling the receipt.
    ASSERT_EQ(cancel.questions.size(), 2);
    EXPECT_TRUE(Ledger::cancelReview(cj, {}).refused());
    // Appending "0" to the number names no document, so the check refuses.
    EXPECT_TRUE(Ledger::checkCancelReview(ct + u"0"_s).refused());
    Session::state().paramAllowZeroStockIssue = u"0"_s;
    // With negative stock forbidden, the same cancel is refused at the check and at the run,
    // whatever the answers.
    EXPECT_TRUE(Ledger::checkCancelReview(cj).refused());
    EXPECT_TRUE(Ledger::cancelReview(cj, Ledger::Answers::allOf(cancel)).refused());
    // A bulk cancel of the sale needs no answers and brings G2 back to 60, so the receipt's cancel
    // now leaves 50.
    EXPECT_TRUE(Ledger::cancelReview(xs, {}, Ledger::CancelMode::Bulk).done());
    EXPECT_TRUE(Ledger::cancelReview(cj, Ledger::Answers::allOf(cancel)).done());
    EXPECT_TRUE(Ledger::cancelReview(ct, Ledger::Answers::allOf(Ledger::checkCancelReview(ct)))
                    .done());
    // TearDown checks that nothing was shown.
}

// ---- Nothing half-written ---------------------------------------------------

TEST_F(ReviewTest, FailureAtAnyWriteOfAReviewLeavesNoTrace)
{
    Session::state().paramAllowZeroStockIssue = u"1"_s;
    // G3 has no stock, so its line needs the shortage answer taken from the check.
    makeGoods(u"G3"_s, u"垫片"_s);
    struct Case
    {
        const char *name;
        QString kind;
        QString discountBalance;
        std::optional<Ledger::ReviewDialogInput> dialog;
    };
    // "1" books the difference on a discount goods line and "0" spreads it over the lines. Paid
    // 100 against 2 × 30 + 3 × 20 + 1 × 5 = 125.
    const Case cases[] = {
        {"receipt as saved", u"CJ"_s, u"1"_s, std::nullopt},
        {"receipt settled at the amount paid, discount goods line", u"CJ"_s, u"1"_s,
         Ledger::ReviewDialogInput{.paid = 100, .settlement = 0, .note = u"按实付"_s}},
        {"receipt settled at the amount paid, spread over the lines", u"CJ"_s, u"0"_s,
         Ledger::ReviewDialogInput{.paid = 100, .settlement = 0}},
        {"sale as saved", u"XS"_s, u"1"_s, std::nullopt},
        {"sale settled at the amount paid, discount goods line", u"XS"_s, u"1"_s,
         Ledger::ReviewDialogInput{.paid = 100, .settlement = 0, .note = u"按实付"_s}},
        {"sale settled at the amount paid, spread over the lines", u"XS"_s, u"0"_s,
         Ledger::ReviewDialogInput{.paid = 100, .settlement = 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().paramDiscountBalance = c.discountBalance;
        // Back-dated before a later sale, so that the review walks later
        // ledger rows and moves a balance.
        const QString number = makeDocument(
            {.kind = c.kind, .date = u"2026-12-03"_s,
             .lines = {{.goods = u"G1"_s, .qty = 2, .price = 30}, {.goods = u"G2"_s, .qty = 3, .price = 20},
                       {.goods = u"G3"_s, .qty = 1, .price = 5}}});
        // Reviewed before the case's document, so that document's review, dated a day earlier,
        // must walk this row.
        const QString later = makeDocument(
            {.kind = u"XS"_s, .date = u"2026-12-04"_s, .lines = {{.goods = u"G2"_s, .qty = 1, .price = 12}}});
        ASSERT_TRUE(Ledger::review(u"XS"_s, headerId(u"XS"_s, later)).done());
        const qint64 id = headerId(c.kind, number);
        // Built once from the check, so every run of the loop gets the same answers.
        const Ledger::ReviewInput input{c.dialog,
                                        Ledger::Answers::allOf(Ledger::checkReview(c.kind, id))};
        const QString snapshot = dump();

        // Run n fails at the n-th write. The loop ends at the first run that no failure stops, and
        // that run keeps its result.
        int n = 1;
        Outcome outcome;
        for (;; ++n) {
            int writes = 0;
            Db::setWriteHook([&](const QString &) {
                if (++writes == n)
                    throw std::runtime_error("injected failure");
            });
            bool failed = false;
            try {
                outcome = Ledger::review(c.kind, id, input);
            } catch (const std::runtime_error &) {
                failed = true;
            }
            Db::setWriteHook({});
            if (!failed)
                break;
            // Each failed run must restore the database exactly, whatever write it stopped at.
            ASSERT_EQ(dump(), snapshot) << "failing at write " << n;
            ASSERT_TRUE(TestDb::integrityOk(Db::accountSet()));
        }
        // More than ten write positions were failed before the review got through.
        EXPECT_GT(n, 10);
        EXPECT_TRUE(outcome.done());
        // The successful run wrote exactly one row for the number in jxc_ysyfk, and the failed
        // runs left none behind.
        EXPECT_EQ(value(u"select count(*) from jxc_ysyfk where gl_djh=?"_s, {number}), u"1"_s);
    }
}

} // namespace
