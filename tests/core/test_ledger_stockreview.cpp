/*
 * Exercises the review path for stock documents (requisitions LY, their returns LT, production
 * receipts SC and returns ST, and stock takings PD) against a fixture database seeded with three
 * goods. Each test builds documents through the fixture. It then either runs the window's two
 * steps, a check that may refuse or ask questions and then a run given the answers, or calls the
 * run directly. It compares ledger rows, goods figures and whole-database dumps. Refusals and
 * failed runs must leave the dump unchanged, and a write hook throws at chosen writes to prove
 * each run is all-or-nothing. Case loops call TearDown then SetUp so every case starts from the
 * same seeded stock.
 */
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/checks.h"
#include "ledger/commands.h"
#include "ledger/kinds.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <QStringList>
#include <functional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

using Ledger::CancelMode;
using Ledger::Outcome;
using Ledger::Question;

// Answers only the shortage question. Runs given these answers can get past a negative-stock
// question, but any other refusal still stands.
const Ledger::Answers shortageAccepted{{Question::Kind::Shortage}};

using namespace LedgerTexts;

// Expected refusal when a return line's source requisition is pending or its lines were deleted.
// It is built from the goods code and requisition number, so each case can name its own
// requisition.
QString sourceGone(const QString &goods, const QString &requisition)
{
    return u"单据中商品“"_s + goods + u"”对应的领用单"_s + requisition + u"未审核或已删除，不能审核！"_s;
}

// Expected refusal when returns would exceed what is left on the requisition line. This covers
// earlier reviewed returns, several lines of one return summed, a written-off quantity, or
// quantities given in boxes.
QString overReturned(const QString &goods, const QString &requisition)
{
    return u"单据中商品“"_s + goods + u"”的退回数量大于领用单"_s + requisition
           + u"的剩余数量，不能审核！"_s;
}

// Stock from opening rows: G1 120 at 2.00 (also in boxes of 12), G2 10 at
// 5.00, G3 10 at 2.50 (boxes of 12; its supplier has no record). Negative
// stock is not allowed unless a test says so.
class StockReviewTest : public LedgerTest
{
protected:
    // Seeds stock after the base fixture, so every test and every per-case reset starts from the
    // same three goods.
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Negative stock is off by default. The case loops set it per case after their own SetUp
        // call, since SetUp resets it here.
        Session::state().paramAllowZeroStockIssue = u"0"_s;
        // G1 has a box unit of 12, so a line of 2 boxes moves 24 pieces.
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 120);
        addUnit(u"G1"_s, u"箱"_s, 12);
        addOpeningRow(u"G1"_s, u"2026-01-01"_s, 120, 2);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 5, 10);
        addOpeningRow(u"G2"_s, u"2026-01-01"_s, 10, 5);
        makeGoods(u"G3"_s, u"垫片"_s, u"个"_s, 2.5, 10);
        addUnit(u"G3"_s, u"箱"_s, 12);
        addOpeningRow(u"G3"_s, u"2026-01-01"_s, 10, 2.5);
        // The update runs in its own committed transaction so that G3's supplier points at an id
        // with no record, the situation the stock-taking case relies on.
        Db::Tx tx;
        Db::execSql(u"update jxc_goods set ghs_sn='999999' where g_sn='G3'"_s);
        tx.commit();
    }

    // Core shows no box and asks nothing.
    void TearDown() override
    {
        // Every test ends with no message box shown, so the core reports only through returned
        // checks and outcomes. The case loops also trigger this at each reset.
        EXPECT_EQ(m_messages.texts(), QStringList());
        LedgerTest::TearDown();
    }

    // Takes the highest id under the number. When several operators saved headers under one
    // number, it returns the last one saved.
    qint64 headerId(const QString &kind, const QString &number)
    {
        return value(u"select id from "_s + Ledger::kind(kind).header
                         + u" where gl_djh=? order by id desc limit 1"_s,
                     {number})
            .toLongLong();
    }

    // Reviews as the window does: the check, every question answered Yes,
    // the run through the one review entry.
    Outcome review(const QString &kind, const QString &number)
    {
        const qint64 id = headerId(kind, number);
        const Ledger::Check check = Ledger::checkReview(kind, id);
        EXPECT_FALSE(check.refused()) << number.toStdString() << ": " << check.refusal.toStdString();
        // The run gets every question the check asked answered Yes. A refusal still comes back
        // through the outcome, after the check expectation has already failed.
        return Ledger::review(kind, id, {{}, Ledger::Answers::allOf(check)});
    }

    QString posted(const Document &document)
    {
        // Saves and reviews in one step, failing the test if the review does not complete. Used to
        // build the history a case depends on.
        const QString number = makeDocument(document);
        EXPECT_TRUE(review(document.kind, number).done()) << number.toStdString();
        return number;
    }

    // A requisition of `qty` of G2 at 5.00 for department 100002, reviewed.
    QString requisition(double qty, const QString &date = u"2026-12-02"_s)
    {
        // G2 holds 10 in stock, so requisition(10) empties it and leaves 0 for returns to add back
        // to.
        return posted({.kind = u"LY"_s, .date = date, .partner = u"100002"_s,
                       .lines = {{.goods = u"G2"_s, .qty = qty, .price = 5}}});
    }

    // Return lines of G2 giving back to the first line of `ly`.
    QList<Line> returned(const QString &ly, std::initializer_list<double> quantities)
    {
        // Every line points at the first line of the requisition, so several quantities exercise
        // returns summed against one source line.
        QList<Line> lines;
        for (double qty : quantities) {
            // lineIds(...).value(0) yields 0 if the requisition has no lines.
            lines << Line{.goods = u"G2"_s, .qty = qty, .price = 5,
                          .sourceLine = lineIds(u"LY"_s, ly).value(0), .sourceNumber = ly};
        }
        return lines;
    }

    QString enterReturn(const QString &ly, std::initializer_list<double> quantities,
                        const QString &date = u"2026-12-03"_s)
    {
        // The default date 12-03 falls after the requisition's default 12-02.
        return makeDocument(
            {.kind = u"LT"_s, .date = date, .partner = u"100002"_s, .lines = returned(ly, quantities)});
    }

    // The document's ledger rows: "flag qty@price=amount party".
    QStringList ledgerOf(const QString &number)
    {
        QStringList rows;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select gl_flag, gl_sl, gl_dj, gl_zje, ghs_name from jxc_goodslist "
                 "where gl_djh=? order by id"_s,
                 {number})) {
            // Formats each row so a posting compares as text. For example, 24 pieces at 2.00 give
            // "ly 24@2=48" followed by the party name.
            rows << u"%1 %2@%3=%4 %5"_s.arg(r.text(u"gl_flag"_s), Db::numberText(r.number(u"gl_sl"_s)),
                                            Db::numberText(r.number(u"gl_dj"_s)),
                                            Db::numberText(r.number(u"gl_zje"_s)),
                                            r.text(u"ghs_name"_s));
        }
        return rows;
    }

    // g_kc g_pjjj g_cgpl g_scjj
    QString goodsText(const QString &goods)
    {
        // Precondition: the goods exists, since r[0] is read without checking the row count.
        const Db::Rows r = Db::openQuerySelect(
            u"select g_kc, g_pjjj, g_cgpl, g_scjj from jxc_goods where g_sn=?"_s, {goods});
        return QStringList{r[0].text(u"g_kc"_s), r[0].text(u"g_pjjj"_s), r[0].text(u"g_cgpl"_s),
                           r[0].text(u"g_scjj"_s)}
            .join(u' ');
    }

    QString returnedOf(const QString &ly)
    {
        // Reads the returned quantity of the requisition's first line, the line that returned()
        // points every return at.
        return value(u"select ly_hhsl from jxc_bmlysp where gl_djh=? order by id limit 1"_s, {ly});
    }

    // Dumps the whole account set. Equal dumps before and after a call are how these tests show
    // that nothing was written.
    QString dump() { return TestDb::dump(Db::accountSet()); }
};

// ---- Posting ------------------------------------------------------------------------

TEST_F(StockReviewTest, EachKindPostsItsRowsAndMovesTheGoods)
{
    struct Case
    {
        const char *name;
        // Saves the document and returns its number; the kind is taken from the number's prefix.
        std::function<QString()> enter; // the document to review
        bool negativeStockAllowed;
        QString goods;
        QStringList rows;
        QString goodsAfter; // g_kc g_pjjj g_cgpl g_scjj
        // Extra checks for the case, given the reviewed number; empty for cases that need none.
        std::function<void(const QString &)> more;
    };
    const Case cases[] = {
        {"requisition of 2 boxes of 12 at 24",
         [&] {
             // 2 boxes of 12 post as 24 pieces, priced at G1's average cost 2.00: 24×2 = 48. Stock
             // goes 120−24 = 96, and the average stays 2.
             return makeDocument({.kind = u"LY"_s, .date = u"2026-12-05"_s, .partner = u"100002"_s,
                                  .lines = {{.goods = u"G1"_s, .qty = 2, .price = 24, .factor = 12,
                                             .unit = u"箱"_s}}});
         },
         false, u"G1"_s, {u"ly 24@2=48 生产部"_s}, u"96 2 0 0"_s,
         [&](const QString &ly) {
             // The line remembers its own id, which returns point at.
             EXPECT_EQ(value(u"select id2 from jxc_goodslist where gl_djh=?"_s, {ly}),
                       QString::number(lineIds(u"LY"_s, ly)[0]));
             // Both the ledger row and the requisition line copy keep id2 equal to the line's own
             // id, which is the id return lines carry as sourceLine.
             EXPECT_EQ(value(u"select id2 from jxc_bmlysp where gl_djh=?"_s, {ly}),
                       QString::number(lineIds(u"LY"_s, ly)[0]));
         }},
        {"return of 4 of a requisition line of 10 at 5.00",
         [&] { return enterReturn(requisition(10), {4}); }, false, u"G2"_s,
         {u"lt -4@5=-20 生产部"_s}, u"4 5 0 0"_s,
         [&](const QString &lt) {
             // The return line's gl_djh2 holds its source requisition number. G2's 10 go out and 4
             // come back: stock 4, and the source line records 4 returned.
             const QString ly = value(u"select gl_djh2 from jxc_bmlysp where gl_djh=?"_s, {lt});
             EXPECT_EQ(returnedOf(ly), u"4"_s);
         }},
        {"two return lines of one requisition line give back once each",
         [&] { return enterReturn(requisition(10), {3, 2}); }, false, u"G2"_s,
         {u"lt -3@5=-15 生产部"_s, u"lt -2@5=-10 生产部"_s}, u"5 5 0 0"_s,
         [&](const QString &lt) {
             // 3 + 2 = 5 come back on the one source line, and each line adds its quantity once.
             // Stock is 0 + 5 = 5, and the line records 5 returned.
             const QString ly = value(u"select gl_djh2 from jxc_bmlysp where gl_djh=?"_s, {lt});
             EXPECT_EQ(returnedOf(ly), u"5"_s);
         }},
        {"production receipt of 2 boxes at 30 on 120 at 2.00",
         [&] {
             // 2 boxes at 30 post as 24 pieces at 30/12 = 2.5, amount 60. The new average is
             // (120×2 + 60)/144 = 300/144 ≈ 2.08, and g_scjj becomes 2.5.
             return makeDocument({.kind = u"SC"_s, .date = u"2026-12-05"_s, .partner = u"100002"_s,
                                  .lines = {{.goods = u"G1"_s, .qty = 2, .price = 30, .factor = 12,
                                             .unit = u"箱"_s}}});
         },
         false, u"G1"_s, {u"sc 24@2.5=60 生产部"_s}, u"144 2.08 1 2.5"_s, {}},
        {"production return of 12 at 5.00 on 10, negative stock allowed",
         [&] {
             // With negative stock allowed, 12 back from a stock of 10 leaves −2. The row is −12×5
             // = −60.
             return makeDocument({.kind = u"ST"_s, .date = u"2026-12-05"_s, .partner = u"100002"_s,
                                  .lines = {{.goods = u"G2"_s, .qty = 12, .price = 5}}});
         },
         true, u"G2"_s, {u"st -12@5=-60 生产部"_s}, u"-2 5 -1 0"_s, {}},
        {"stock taking of 8 against a book of 10 at 2.50, supplier without record",
         [&] {
             // Count 8 against a book of 10 gives a difference of −2 at 2.50, i.e. −5. The row's
             // party column holds the same text as its note, checked below.
             return makeDocument({.kind = u"PD"_s, .date = u"2026-12-05"_s,
                                  .lines = {{.goods = u"G3"_s, .qty = 8, .bookQty = 10}}});
         },
         false, u"G3"_s, {u"pd -2@2.5=-5 库存盘点"_s}, u"8 2.5 0 0"_s,
         [&](const QString &pd) {
             EXPECT_EQ(value(u"select gl_note from jxc_goodslist where gl_djh=?"_s, {pd}), u"库存盘点"_s);
             // A stock taking writes its own log note naming the goods count, so the generic
             // postLog check below skips PD.
             EXPECT_EQ(logNotes().last(), u"库存盘点单通过"_s + pd + u"审核，共1个商品"_s);
         }},
    };
    // TearDown then SetUp resets to the seeded stock so cases do not see each other's documents.
    // TearDown also asserts no message appeared during the previous case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Must follow SetUp, which forces the parameter back to "0".
        Session::state().paramAllowZeroStockIssue = c.negativeStockAllowed ? u"1"_s : u"0"_s;
        const QString number = c.enter();
        // Every document number starts with its two-letter kind, which selects the kind passed to
        // review.
        const QString kind = number.left(2);
        const Outcome outcome = review(kind, number);
        EXPECT_TRUE(outcome.done());
        EXPECT_EQ(outcome.number, number);
        EXPECT_EQ(ledgerOf(number), c.rows);
        EXPECT_EQ(goodsText(c.goods), c.goodsAfter);

        const Ledger::Kind &k = Ledger::kind(kind);
        // Each kind names its status, checker and check-date columns differently. They are read
        // through the kind and concatenated in one select.
        EXPECT_EQ(value(u"select %1||' '||%2||' '||%3 from %4 where gl_djh=?"_s.arg(
                            k.statusColumn, k.checkerColumn, k.checkDateColumn, k.header),
                        {number}),
                  u"1 admin 2026-12-12"_s);
        if (kind != u"PD"_s) {
            // The kind's log note is filled with the number and the count of posted rows, one per
            // expected row.
            EXPECT_EQ(logNotes().last(), k.postLog.arg(number).arg(c.rows.size()));
        }
        if (c.more)
            c.more(number);
    }
}

TEST_F(StockReviewTest, ReviewedOrVanishedHeaderOnlyLosesItsCopies)
{
    const QString sc = posted({.kind = u"SC"_s, .date = u"2026-12-05"_s, .partner = u"100002"_s,
                               .lines = {{.goods = u"G1"_s, .qty = 5, .price = 3}}});
    // Id of the reviewed header, captured before the copy is saved under the same number.
    const qint64 id = headerId(u"SC"_s, sc);
    // The same document saved again by its operator at another workstation.
    makeDocument({.kind = u"SC"_s, .date = u"2026-12-05"_s, .partner = u"100002"_s, .number = sc});
    // Snapshot taken after the copy exists, so the comparisons below show the repeated review
    // touched neither goods nor rows.
    const QString goods = goodsText(u"G1"_s);
    const QStringList rows = ledgerOf(sc);

    EXPECT_FALSE(Ledger::checkStockReview(u"SC"_s, id).refused());
    EXPECT_TRUE(Ledger::checkStockReview(u"SC"_s, id).questions.isEmpty());
    // A reviewed header passes the check with no questions. The run reports Unchanged but drops
    // the copy, leaving one header under the number.
    const Outcome again = Ledger::reviewStockDocument(u"SC"_s, sc, id);
    EXPECT_EQ(again.status, Outcome::Status::Unchanged);
    EXPECT_EQ(again.number, sc);
    EXPECT_EQ(value(u"select count(*) from jxc_scrkd where gl_djh=?"_s, {sc}), u"1"_s);
    EXPECT_EQ(ledgerOf(sc), rows);
    EXPECT_EQ(goodsText(u"G1"_s), goods);

    // A header that is gone, or of the other kind sharing the table.
    const QString before = dump();
    // id + 100 names no header, and ST shares SC's header table, so the same id under ST is the
    // wrong kind. Both are not refused and come back Unchanged with an empty number, and the dump
    // shows nothing written.
    for (const auto &[kind, header] : {std::pair{u"SC"_s, id + 100}, std::pair{u"ST"_s, id}}) {
        EXPECT_FALSE(Ledger::checkStockReview(kind, header).refused());
        const Outcome gone = Ledger::reviewStockDocument(kind, sc, header);
        EXPECT_EQ(gone.status, Outcome::Status::Unchanged);
        EXPECT_EQ(gone.number, QString());
    }
    EXPECT_EQ(dump(), before);
}

TEST_F(StockReviewTest, SharedNumberPostsOnlyTheDocumentUnderReview)
{
    // Operators A and B saved production receipts under one number.
    const QString number = u"SC26120510001"_s;
    makeDocument({.kind = u"SC"_s, .date = u"2026-12-05"_s, .partner = u"100002"_s,
                  .lines = {{.goods = u"G1"_s, .qty = 5, .price = 3}}, .number = number,
                  .operatorName = u"A"_s});
    const qint64 a = headerId(u"SC"_s, number);
    makeDocument({.kind = u"SC"_s, .date = u"2026-12-08"_s, .partner = u"100002"_s,
                  .lines = {{.goods = u"G2"_s, .qty = 7, .price = 4}, {.goods = u"G3"_s, .qty = 1, .price = 2}},
                  .number = number, .operatorName = u"B"_s});
    const qint64 b = headerId(u"SC"_s, number);
    // The two headers must differ for the test to mean anything. headerId returns the latest, so
    // A's id was taken before B was saved.
    ASSERT_NE(a, b);

    // Reviewing by A's id posts only A's single line, 5×3 = 15. G2, which only B holds, stays at
    // its seeded 10.
    const Outcome outcome = Ledger::reviewStockDocument(u"SC"_s, number, a);
    ASSERT_TRUE(outcome.done());
    EXPECT_EQ(outcome.number, number);
    EXPECT_EQ(ledgerOf(number), QStringList{u"sc 5@3=15 生产部"_s});
    EXPECT_EQ(goodsState(u"G2"_s).stock, 10);

    // B's document is pending under a new number of its own date, with its lines.
    const QString moved = value(u"select gl_djh from jxc_scrkd where id=?"_s, {b});
    EXPECT_EQ(moved, u"SC26120810001"_s);
    EXPECT_EQ(value(u"select sc_status from jxc_scrkd where id=?"_s, {b}), u"0"_s);
    EXPECT_EQ(value(u"select group_concat(g_sn) from jxc_scrksp where gl_djh=?"_s, {moved}),
              u"G2,G3"_s);
    EXPECT_EQ(value(u"select count(*) from jxc_goodslist where gl_djh=?"_s, {moved}), u"0"_s);
}

// ---- Refusals -------------------------------------------------------------------------

TEST_F(StockReviewTest, ChecksAndRunsRefuseWithoutWriting)
{
    struct Case
    {
        const char *name;
        std::function<QString()> enter; // the document to review
        bool negativeStockAllowed;
        QString refusal;  // of the check ("" when it asks)
        QString question; // the check's shortage question
        QString run;      // the run's refusal without answers
        // When set, it builds the text for both check and run from the reviewed number and
        // `other`, overriding refusal and run.
        std::function<QString(const QString &)> expected = {}; // texts naming other numbers
    };
    // Captured by reference. Each enter assigns it before the expected text is built from it.
    QString other; // a number the texts name, set by `enter`
    const Case cases[] = {
        {"production receipt behind an unreviewed stock taking of its goods",
         [&] {
             // A pending stock taking of G1 on 12-04 blocks a later production receipt of G1, in
             // the check and in the run alike.
             makeDocument({.kind = u"PD"_s, .date = u"2026-12-04"_s, .lines = {{.goods = u"G1"_s, .qty = 5}}});
             return makeDocument({.kind = u"SC"_s, .date = u"2026-12-05"_s, .partner = u"100002"_s,
                                  .lines = {{.goods = u"G1"_s, .qty = 1, .price = 2}}});
         },
         false, unreviewedStocktake, {}, unreviewedStocktake},
        {"requisition before a reviewed stock taking of its goods",
         [&] {
             // A reviewed stock taking on 12-06 forbids reviewing a requisition dated 12-05,
             // before it. The text names the requisition.
             posted({.kind = u"PD"_s, .date = u"2026-12-06"_s, .lines = {{.goods = u"G2"_s, .qty = 10}}});
             return makeDocument({.kind = u"LY"_s, .date = u"2026-12-05"_s, .partner = u"100002"_s,
                                  .lines = {{.goods = u"G2"_s, .qty = 1, .price = 5}}});
         },
         false, {}, {}, {},
         [](const QString &ly) {
             return u"在单据‘"_s + ly + u"’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！"_s;
         }},
        {"production return of more than the stock",
         [&] {
             // Returning 12 from a stock of 10 with negative stock off is refused outright, with
             // no question.
             return makeDocument({.kind = u"ST"_s, .date = u"2026-12-05"_s, .partner = u"100002"_s,
                                  .lines = {{.goods = u"G2"_s, .qty = 12, .price = 5}}});
         },
         false, shortage(u"G2"_s, u"”：不能退货！"_s), {}, shortage(u"G2"_s, u"”：不能退货！"_s)},
        {"requisition of more than the stock, negative stock allowed",
         [&] {
             // The same shortage with negative stock allowed: the check asks instead of refusing.
             // The run without a Yes refuses with the issue text, and with shortageAccepted it
             // completes.
             return makeDocument({.kind = u"LY"_s, .date = u"2026-12-05"_s, .partner = u"100002"_s,
                                  .lines = {{.goods = u"G2"_s, .qty = 11, .price = 5}}});
         },
         true, {}, shortage(u"G2"_s, u"”：领用将会出现负库存，是否继续？"_s),
         shortage(u"G2"_s, u"”：不能领用！"_s)},
        {"return against a pending requisition",
         [&] {
             // The requisition is saved but never reviewed, so its line is not a valid source.
             other = makeDocument({.kind = u"LY"_s, .date = u"2026-12-02"_s, .partner = u"100002"_s,
                                   .lines = {{.goods = u"G2"_s, .qty = 10, .price = 5}}});
             return enterReturn(other, {1});
         },
         false, {}, {}, {}, [&](const QString &) { return sourceGone(u"G2"_s, other); }},
        {"return of a requisition line since deleted",
         [&] {
             other = requisition(10);
             const QString lt = enterReturn(other, {1});
             Db::Tx tx;
             // Deleting the requisition's lines leaves the return's source gone, giving the same
             // refusal as a pending requisition.
             Db::execSql(u"delete from jxc_bmlysp where gl_djh=?"_s, {other});
             tx.commit();
             return lt;
         },
         false, {}, {}, {}, [&](const QString &) { return sourceGone(u"G2"_s, other); }},
        {"return of more than reviewed returns left",
         [&] {
             other = requisition(10);
             // 6 of 10 already returned and reviewed leaves 4, so 5 more is refused.
             EXPECT_TRUE(review(u"LT"_s, enterReturn(other, {6})).done());
             return enterReturn(other, {5});
         },
         false, {}, {}, {}, [&](const QString &) { return overReturned(u"G2"_s, other); }},
        {"return lines of one source summed",
         [&] {
             other = requisition(10);
             // 6 + 5 = 11 from one source line of 10 is refused, although each line alone fits.
             return enterReturn(other, {6, 5});
         },
         false, {}, {}, {}, [&](const QString &) { return overReturned(u"G2"_s, other); }},
        {"return of what was written off as consumed",
         [&] {
             other = requisition(10);
             Db::Tx tx;
             // ly_qxsl marks 5 of 10 written off, leaving 5 returnable, so 6 is refused.
             Db::execSql(u"update jxc_bmlysp set ly_qxsl=5 where gl_djh=?"_s, {other});
             tx.commit();
             return enterReturn(other, {6});
         },
         false, {}, {}, {}, [&](const QString &) { return overReturned(u"G2"_s, other); }},
        {"return in boxes beyond the boxes issued",
         [&] {
             // 2 boxes = 24 pieces issued. One box (12) is returned and reviewed, leaving 12, so 2
             // more boxes (24) are refused.
             other = posted({.kind = u"LY"_s, .date = u"2026-12-02"_s, .partner = u"100002"_s,
                             .lines = {{.goods = u"G1"_s, .qty = 2, .price = 24, .factor = 12,
                                        .unit = u"箱"_s}}});
             const qint64 source = lineIds(u"LY"_s, other)[0];
             const Line box{.goods = u"G1"_s, .qty = 1, .price = 24, .factor = 12, .unit = u"箱"_s,
                            .sourceLine = source, .sourceNumber = other};
             EXPECT_TRUE(review(u"LT"_s, makeDocument({.kind = u"LT"_s, .date = u"2026-12-03"_s,
                                                       .partner = u"100002"_s, .lines = {box}}))
                             .done());
             Line two = box;
             two.qty = 2;
             return makeDocument(
                 {.kind = u"LT"_s, .date = u"2026-12-03"_s, .partner = u"100002"_s, .lines = {two}});
         },
         false, {}, {}, {}, [&](const QString &) { return overReturned(u"G1"_s, other); }},
        {"stock taking with business after its count",
         [&] {
             // A pending stock taking of 12-04 is followed by a reviewed receipt on 12-05. The
             // count is void, and check and run both report it with its number.
             const QString pd = makeDocument(
                 {.kind = u"PD"_s, .date = u"2026-12-04"_s, .lines = {{.goods = u"G3"_s, .qty = 5}}});
             posted({.kind = u"SC"_s, .date = u"2026-12-05"_s, .partner = u"100002"_s,
                     .lines = {{.goods = u"G1"_s, .qty = 1, .price = 2}}});
             return pd;
         },
         false, {}, {}, {},
         [](const QString &pd) {
             return u"在【2026-12-04】日期之后已发生业务，不能盘点，该盘点单 "_s + pd + u" 已作废！\r\n\r\n"_s;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Session::state().paramAllowZeroStockIssue = c.negativeStockAllowed ? u"1"_s : u"0"_s;
        const QString number = c.enter();
        const QString kind = number.left(2);
        const qint64 id = headerId(kind, number);
        // With `expected` set, the check and the run share one text. Otherwise each has its own,
        // and an empty check refusal means it asks or passes.
        const QString refusal = c.expected ? c.expected(number) : c.refusal;
        const QString run = c.expected ? refusal : c.run;
        // Snapshot taken after the case's documents are saved, so it includes them.
        const QString before = dump();

        const Ledger::Check check = Ledger::checkReview(kind, id);
        EXPECT_EQ(check.refusal, refusal);
        if (c.question.isEmpty()) {
            EXPECT_TRUE(check.questions.isEmpty());
        } else {
            ASSERT_EQ(check.questions.size(), 1);
            EXPECT_EQ(check.questions[0].kind, Question::Kind::Shortage);
            EXPECT_EQ(check.questions[0].text, c.question);
        }

        // Run without answers: every case refuses, reports the number and writes nothing, the
        // question case included.
        const Outcome outcome = Ledger::reviewStockDocument(kind, number, id);
        EXPECT_EQ(outcome.status, Outcome::Status::Refused);
        EXPECT_EQ(outcome.refusal, run);
        EXPECT_EQ(outcome.number, number);
        EXPECT_EQ(dump(), before);

        // A question answered Yes lets the run go on; a refusal stays.
        const Outcome answered = Ledger::reviewStockDocument(kind, number, id, shortageAccepted);
        // Only the question case completes once shortage is answered Yes. Each refusal case still
        // refuses and writes nothing.
        EXPECT_EQ(answered.done(), !c.question.isEmpty());
        if (!answered.done()) {
            EXPECT_EQ(dump(), before);
        }
    }
}

TEST_F(StockReviewTest, ReturnsSummingToTheRestAtTheQuantityDecimalsPass)
{
    // 0.3 issued. Returns of 0.1, then 0.1 + 0.1, sum exactly to the rest, but in doubles 0.1 +
    // 0.1 + 0.1 is slightly above 0.3. The second return passes only if the sum is compared at the
    // quantity decimals.
    const QString ly = posted({.kind = u"LY"_s, .date = u"2026-12-02"_s, .partner = u"100002"_s,
                               .lines = {{.goods = u"G2"_s, .qty = 0.3, .price = 5}}});
    ASSERT_TRUE(review(u"LT"_s, enterReturn(ly, {0.1})).done());
    const QString lt = enterReturn(ly, {0.1, 0.1});
    EXPECT_TRUE(review(u"LT"_s, lt).done());
    // The stored returned total, rounded to two decimals, is exactly the 0.3 issued.
    EXPECT_EQ(Db::round(number(u"select ly_hhsl from jxc_bmlysp where gl_djh=?"_s, {ly}), 2), 0.3);
}

TEST_F(StockReviewTest, ReviewRechecksWhatChangedSinceTheCheck)
{
    // The window checked a return; meanwhile another return of the same
    // requisition line was reviewed at another workstation.
    const QString ly = requisition(10);
    const QString lt = enterReturn(ly, {6});
    const qint64 id = headerId(u"LT"_s, lt);
    // The check sees 6 of 10 available. A return of 5 is then reviewed, leaving only 5.
    const Ledger::Check check = Ledger::checkStockReview(u"LT"_s, id);
    ASSERT_FALSE(check.refused());
    ASSERT_TRUE(review(u"LT"_s, enterReturn(ly, {5})).done());
    const QString before = dump();

    // The run repeats its checks despite the stale answers and refuses with the over-return text,
    // writing nothing.
    const Outcome outcome = Ledger::reviewStockDocument(u"LT"_s, lt, id, Ledger::Answers::allOf(check));
    EXPECT_EQ(outcome.refusal, overReturned(u"G2"_s, ly));
    EXPECT_EQ(dump(), before);

    // A stock taking of the goods entered meanwhile stops a production receipt.
    const QString sc = makeDocument({.kind = u"SC"_s, .date = u"2026-12-05"_s, .partner = u"100002"_s,
                                     .lines = {{.goods = u"G2"_s, .qty = 1, .price = 5}}});
    const qint64 scId = headerId(u"SC"_s, sc);
    ASSERT_FALSE(Ledger::checkStockReview(u"SC"_s, scId).refused());
    // Saved after the receipt's check passed; only the run can see it.
    makeDocument({.kind = u"PD"_s, .date = u"2026-12-05"_s, .lines = {{.goods = u"G2"_s, .qty = 1}}});
    // Snapshot includes the new stock taking, so an equal dump shows the refused run wrote
    // nothing.
    const QString counted = dump();
    EXPECT_EQ(Ledger::reviewStockDocument(u"SC"_s, sc, scId).refusal, unreviewedStocktake);
    EXPECT_EQ(dump(), counted);
}

// ---- The requisition's cancel and its returns -------------------------------------------

TEST_F(StockReviewTest, RequisitionWithAReviewedReturnIsNotCancelled)
{
    const QString ly = requisition(10);
    const QString refusal =
        u"单据："_s + ly + u"，已有审核过的部门退回单，\r\n\r\n请先取消审核部门退回单！"_s;
    // A pending return does not stand in the way; a reviewed one does.
    const QString lt = enterReturn(ly, {4});
    // The return is only saved here, so the requisition's cancel check is not refused.
    EXPECT_FALSE(Ledger::checkCancelReview(ly).refused());
    ASSERT_TRUE(review(u"LT"_s, lt).done());

    const QString before = dump();
    // Single and bulk cancel both refuse, even with confirmation and shortage answered, and write
    // nothing.
    for (const CancelMode mode : {CancelMode::Single, CancelMode::Bulk}) {
        const Ledger::Check check = Ledger::checkCancelReview(ly, mode);
        EXPECT_EQ(check.refusal, refusal);
        EXPECT_TRUE(check.questions.isEmpty());
        const Outcome outcome =
            Ledger::cancelReview(ly, {{Question::Kind::Confirmation, Question::Kind::Shortage}}, mode);
        EXPECT_EQ(outcome.status, Outcome::Status::Refused);
        EXPECT_EQ(outcome.refusal, refusal);
        EXPECT_EQ(dump(), before);
    }

    // Once the return is un-reviewed the requisition may go, and its next
    // review starts with nothing given back.
    ASSERT_TRUE(Ledger::cancelReview(lt, Ledger::Answers::allOf(Ledger::checkCancelReview(lt))).done());
    // Cancelling the reviewed return resets the requisition line's returned quantity from 4 to 0.
    EXPECT_EQ(returnedOf(ly), u"0"_s);
    const Ledger::Check check = Ledger::checkCancelReview(ly);
    EXPECT_FALSE(check.refused());
    // With no reviewed return left, the check asks only for confirmation.
    ASSERT_EQ(check.questions.size(), 1);
    EXPECT_EQ(check.questions[0].kind, Question::Kind::Confirmation);
    EXPECT_TRUE(Ledger::cancelReview(ly, Ledger::Answers::allOf(check)).done());
    // 10 went out on the requisition and the 4 returned were cancelled back out. Cancelling the
    // requisition restores the seeded 10.
    EXPECT_EQ(goodsState(u"G2"_s).stock, 10);
}

// ---- Stock taking ----------------------------------------------------------------------

TEST_F(StockReviewTest, StocktakeSaveRefusesLaterStocktakesThenLaterBusiness)
{
    // A pending stock taking of 03-03 and a sale at a time of day on 03-05.
    makeDocument({.kind = u"PD"_s, .date = u"2026-03-03"_s, .lines = {{.goods = u"G1"_s, .qty = 1}}});
    // A raw ledger row of a sale at 10:15 on 03-05, added without a document.
    addLedgerRow(u"xs"_s, u"2026-03-05 10:15:00"_s, u"G2"_s, -1, 5, u"XS26030510001"_s);
    // %1 is the date being saved, filled in per case below.
    const QString laterStocktake = u"在【%1】日期之后已有盘点单，不能再次盘点！"_s;
    const QString laterBusiness = u"在【%1】日期之后已发生业务，不能盘点！"_s;
    const struct
    {
        QString date;
        QString refusal; // %1 the date
    } cases[] = {
        {u"2026-03-02"_s, laterStocktake},
        {u"2026-03-03"_s, laterBusiness},
        {u"2026-03-05"_s, laterBusiness},
        {u"2026-03-05 10:15:00"_s, {}},
        {u"2026-03-06"_s, {}},
    };
    // 03-02 lies before the pending count of 03-03. On 03-03 that count is not after, but the
    // 03-05 sale is. A bare 2026-03-05 counts the 10:15 sale as after, while the same date with
    // 10:15:00 does not.
    for (const auto &c : cases) {
        EXPECT_EQ(Ledger::checkStocktakeSave(c.date),
                  c.refusal.isEmpty() ? QString() : c.refusal.arg(c.date))
            << c.date.toStdString();
    }
}

TEST_F(StockReviewTest, OnlyStocktakesCountedBeforeLaterBusinessAreVoid)
{
    // Three pending stock takings of different goods: two counted on 03-09 and one on 03-02.
    const QString late1 = makeDocument(
        {.kind = u"PD"_s, .date = u"2026-03-09"_s, .lines = {{.goods = u"G1"_s, .qty = 100}}});
    const QString early = makeDocument(
        {.kind = u"PD"_s, .date = u"2026-03-02"_s, .lines = {{.goods = u"G2"_s, .qty = 8}}});
    const QString late2 = makeDocument(
        {.kind = u"PD"_s, .date = u"2026-03-09"_s, .lines = {{.goods = u"G3"_s, .qty = 9}}});
    // A receipt of the discount goods at quantity and price 0 still writes one ledger row on
    // 03-05. That row is the later business that voids only the 03-02 count.
    posted({.kind = u"SC"_s, .date = u"2026-03-05"_s, .partner = u"100002"_s,
            .lines = {{.goods = Ledger::discountGoods, .qty = 0, .price = 0}}});
    ASSERT_EQ(value(u"select count(*) from jxc_goodslist where gl_kdrq='2026-03-05'"_s), u"1"_s);

    // An empty text means nothing happened after the count. The void text names the count's
    // number.
    EXPECT_EQ(Ledger::getPdMsg(late1, u"2026-03-09"_s), QString());
    EXPECT_EQ(Ledger::getPdMsg(early, u"2026-03-02"_s),
              u"在【2026-03-02】日期之后已发生业务，不能盘点，该盘点单 "_s + early + u" 已作废！\r\n\r\n"_s);
    EXPECT_EQ(Ledger::getPdMsg(late2, u"2026-03-09"_s), QString());

    // Review all: the void one stays pending; both others post, the second
    // not void through the first's rows of its own date.
    EXPECT_TRUE(Ledger::reviewStockDocument(u"PD"_s, early, headerId(u"PD"_s, early)).refused());
    EXPECT_TRUE(review(u"PD"_s, late1).done());
    EXPECT_TRUE(review(u"PD"_s, late2).done());
    EXPECT_EQ(goodsState(u"G1"_s).stock, 100);
    EXPECT_EQ(goodsState(u"G2"_s).stock, 10);
}

// ---- Bulk cancel after a stock taking ----------------------------------------------------

TEST_F(StockReviewTest, DocumentsAfterTheLatestStocktakeNewestFirst)
{
    // The seeded data holds no reviewed stock taking yet.
    EXPECT_FALSE(Ledger::latestReviewedStocktake().has_value());
    const QString older = posted({.kind = u"PD"_s, .date = u"2026-02-20"_s, .lines = {{.goods = u"G1"_s, .qty = 120}}});
    const QString pd = posted({.kind = u"PD"_s, .date = u"2026-03-01"_s, .lines = {{.goods = u"G2"_s, .qty = 10}}});
    // A pending count on 03-08 is later but unreviewed, so the latest stays the 03-01 one.
    makeDocument({.kind = u"PD"_s, .date = u"2026-03-08"_s, .lines = {{.goods = u"G3"_s, .qty = 10}}});
    const std::optional<Ledger::Stocktake> latest = Ledger::latestReviewedStocktake();
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->number, pd);
    EXPECT_EQ(latest->date, u"2026-03-01"_s);
    EXPECT_EQ(latest->headerId, headerId(u"PD"_s, pd));
    ASSERT_NE(older, pd);

    // Raw ledger rows: what the list keeps, and in which order.
    addLedgerRow(u"cj"_s, u"2026-03-02"_s, u"G1"_s, 1, 2, u"CJ26030210001"_s);
    // 09:00 on 03-01 is after the bare date 2026-03-01, so this sale counts. The ct row on the
    // date itself does not.
    addLedgerRow(u"xs"_s, u"2026-03-01 09:00:00"_s, u"G1"_s, 1, 2, u"XS26030110001"_s);
    addLedgerRow(u"ly"_s, u"2026-03-03"_s, u"G1"_s, 1, 2, u"LY26030310001"_s);
    addLedgerRow(u"sc"_s, u"2026-03-02"_s, u"G1"_s, 1, 2, u"SC26030210001"_s);
    // A second row of LY26030310001 dated 03-02. The number is listed once, at its newest row's
    // place.
    addLedgerRow(u"ly"_s, u"2026-03-02"_s, u"G2"_s, 1, 2, u"LY26030310001"_s);
    addLedgerRow(u"ct"_s, u"2026-03-01"_s, u"G1"_s, 1, 2, u"CT26030110001"_s); // on the date: not after
    addLedgerRow(u"qc"_s, u"2026-03-04"_s, u"G1"_s, 1, 2);                    // opening row
    addLedgerRow(u"pd"_s, u"2026-03-04"_s, u"G1"_s, 1, 2, u"PD26030410001"_s); // another stock taking
    addLedgerRow(u"cj"_s, u"2026-03-04"_s, u"G1"_s, 1, 2, u"ZZ26030410001"_s); // no document kind
    // Newest first: LY (03-03), then the two 03-02 numbers with SC, added later, ahead of CJ, then
    // the 03-01 09:00 sale. The reviewed counts' own rows are not listed either.
    EXPECT_EQ(Ledger::documentsAfterStocktake(latest->date),
              (QStringList{u"LY26030310001"_s, u"SC26030210001"_s, u"CJ26030210001"_s,
                           u"XS26030110001"_s}));
}

TEST_F(StockReviewTest, BulkCancelWalksBackFromTheNewestDocument)
{
    // A goods with no other stock, counted at 0; received 10, sold 8.
    QString cj, xs;
    // Builds the history on a fresh fixture: G4 counted at 0 on 03-01, 10 received at 3 on 03-02,
    // and 8 sold on 03-03, leaving 2. It returns the documents after the count.
    const auto history = [&] {
        makeGoods(u"G4"_s, u"弹簧"_s);
        posted({.kind = u"PD"_s, .date = u"2026-03-01"_s, .lines = {{.goods = u"G4"_s, .qty = 0}}});
        cj = posted({.kind = u"CJ"_s, .date = u"2026-03-02"_s,
                     .lines = {{.goods = u"G4"_s, .qty = 10, .price = 3}}});
        xs = posted({.kind = u"XS"_s, .date = u"2026-03-03"_s,
                     .lines = {{.goods = u"G4"_s, .qty = 8, .price = 5}}});
        const std::optional<Ledger::Stocktake> latest = Ledger::latestReviewedStocktake();
        EXPECT_TRUE(latest.has_value());
        // An empty date is passed if no count was found, after the expectation above has already
        // failed.
        return Ledger::documentsAfterStocktake(latest ? latest->date : QString());
    };
    // The window's walk: each document checked, then run, in its own transaction.
    const auto walk = [&](const QString &number) {
        // Bulk mode with no questions expected. Each document gets its own check and run, as the
        // window walks the list.
        const Ledger::Check check = Ledger::checkCancelReview(number, CancelMode::Bulk);
        EXPECT_FALSE(check.refused()) << number.toStdString() << check.refusal.toStdString();
        EXPECT_TRUE(check.questions.isEmpty());
        return Ledger::cancelReview(number, Ledger::Answers::allOf(check), CancelMode::Bulk);
    };

    const QStringList numbers = history();
    // Newest first: the sale before the receipt.
    ASSERT_EQ(numbers, (QStringList{xs, cj}));
    // Cancelled before the sale, the receipt would leave -8: refused.
    EXPECT_EQ(Ledger::checkCancelReview(cj, CancelMode::Bulk).refusal,
              shortage(u"G4"_s, u"”：不能出库！"_s));
    // Walking newest first, cancelling the sale brings 2 back to 10, then cancelling the receipt
    // brings 10 to 0.
    int done = 0;
    for (const QString &number : numbers)
        done += walk(number).done() ? 1 : 0;
    EXPECT_EQ(done, 2);
    EXPECT_EQ(goodsState(u"G4"_s).stock, 0);
    // Only one G4 ledger row remains, which can only be the stock taking's.
    EXPECT_EQ(value(u"select count(*) from jxc_goodslist where g_sn='G4'"_s), u"1"_s);

    // A failure in the second document's run leaves the first cancelled.
    TearDown();
    SetUp();
    ASSERT_EQ(history(), (QStringList{xs, cj}));
    ASSERT_TRUE(walk(xs).done());
    const QString first = dump();
    // From here every write throws, so the receipt's cancel fails at its first write.
    Db::setWriteHook([](const QString &) { throw std::runtime_error("injected failure"); });
    EXPECT_THROW(walk(cj), std::runtime_error);
    Db::setWriteHook({});
    // The dump equals the one taken after the sale's cancel: that cancel stays committed, the
    // receipt stays reviewed, the sale stays pending, and G4 holds 2 + 8 = 10.
    EXPECT_EQ(dump(), first);
    EXPECT_EQ(value(u"select j_status from jxc_jhd where gl_djh=?"_s, {cj}), u"1"_s);
    EXPECT_EQ(value(u"select ls_status from jxc_lsxsd where gl_djh=?"_s, {xs}), u"0"_s);
    EXPECT_EQ(goodsState(u"G4"_s).stock, 10);
}

// ---- Nothing half-written ---------------------------------------------------------------

TEST_F(StockReviewTest, FailureAtAnyWriteOfAStockReviewLeavesNoTrace)
{
    struct Case
    {
        const char *name;
        std::function<QString()> enter;
    };
    const Case cases[] = {
        {"requisition in boxes, with a copy of another operator",
         [&] {
             const QString ly = makeDocument({.kind = u"LY"_s, .date = u"2026-12-03"_s, .partner = u"100002"_s,
                                              .lines = {{.goods = u"G1"_s, .qty = 2, .price = 24, .factor = 12,
                                                         .unit = u"箱"_s},
                                                        {.goods = u"G2"_s, .qty = 1, .price = 5}}});
             // A second header from operator B under the same number, so handling the copy also
             // falls under the injected failures.
             makeDocument({.kind = u"LY"_s, .date = u"2026-12-03"_s, .partner = u"100002"_s,
                           .lines = {{.goods = u"G3"_s, .qty = 1, .price = 2}}, .number = ly,
                           .operatorName = u"B"_s});
             return ly;
         }},
        {"requisition return of two sources",
         [&] {
             const QString ly = posted({.kind = u"LY"_s, .date = u"2026-12-02"_s, .partner = u"100002"_s,
                                        .lines = {{.goods = u"G1"_s, .qty = 5, .price = 2},
                                                  {.goods = u"G2"_s, .qty = 4, .price = 5}}});
             const QList<qint64> source = lineIds(u"LY"_s, ly);
             return makeDocument({.kind = u"LT"_s, .date = u"2026-12-03"_s, .partner = u"100002"_s,
                                  .lines = {{.goods = u"G1"_s, .qty = 2, .price = 2, .sourceLine = source[0],
                                             .sourceNumber = ly},
                                            {.goods = u"G2"_s, .qty = 1, .price = 5, .sourceLine = source[1],
                                             .sourceNumber = ly}}});
         }},
        {"production receipt",
         [&] {
             return makeDocument({.kind = u"SC"_s, .date = u"2026-12-03"_s, .partner = u"100002"_s,
                                  .lines = {{.goods = u"G1"_s, .qty = 2, .price = 30, .factor = 12,
                                             .unit = u"箱"_s},
                                            {.goods = u"G3"_s, .qty = 4, .price = 3}}});
         }},
        {"production return below zero",
         [&] {
             // Negative stock is allowed so 12 out of 10 is not refused. The answers taken from
             // the check accept the shortage.
             Session::state().paramAllowZeroStockIssue = u"1"_s;
             return makeDocument({.kind = u"ST"_s, .date = u"2026-12-03"_s, .partner = u"100002"_s,
                                  .lines = {{.goods = u"G2"_s, .qty = 12, .price = 5},
                                            {.goods = u"G1"_s, .qty = 1, .price = 2}}});
         }},
        {"stock taking",
         [&] {
             return makeDocument({.kind = u"PD"_s, .date = u"2026-12-11"_s,
                                  .lines = {{.goods = u"G1"_s, .qty = 100}, {.goods = u"G3"_s, .qty = 12}}});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const QString number = c.enter();
        const QString kind = number.left(2);
        // Stock takings get no later receipt, since business after the count would void them.
        if (kind != u"PD"_s) {
            // A later movement of G1, so that the review walks later rows.
            posted({.kind = u"SC"_s, .date = u"2026-12-10"_s, .partner = u"100002"_s,
                    .lines = {{.goods = u"G1"_s, .qty = 1, .price = 2}}});
        }
        // Picks the admin header, skipping operator B's copy, which headerId would return as the
        // latest.
        const qint64 id = value(u"select id from "_s + Ledger::kind(kind).header
                                    + u" where gl_djh=? and a_name='admin'"_s,
                                {number})
                              .toLongLong();
        const Ledger::Answers answers = Ledger::Answers::allOf(Ledger::checkStockReview(kind, id));
        const QString snapshot = dump();

        // The nth write throws, and n grows until a run completes without reaching its nth write.
        // The final n is then one more than the number of writes the run made.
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
                outcome = Ledger::reviewStockDocument(kind, number, id, answers);
            } catch (const std::runtime_error &) {
                failed = true;
            }
            Db::setWriteHook({});
            if (!failed)
                break;
            // After each injected failure the dump is unchanged, the database is intact and no
            // transaction is left open.
            ASSERT_EQ(dump(), snapshot) << "failing at write " << n;
            ASSERT_TRUE(TestDb::integrityOk(Db::accountSet()));
            ASSERT_FALSE(Db::Tx::isOpen(Db::accountSet()));
        }
        // At least five writes were made, so failures were injected at five or more points of the
        // run.
        EXPECT_GT(n, 5);
        EXPECT_TRUE(outcome.done()) << outcome.refusal.toStdString();
        // After the successful run there is one ledger row per document line.
        EXPECT_EQ(value(u"select count(*) from jxc_goodslist where gl_djh=?"_s, {number}),
                  QString::number(lineIds(kind, number).size()));
    }
}

} // namespace
