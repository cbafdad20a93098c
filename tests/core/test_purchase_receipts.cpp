/*
 * Exercises the purchase receipt's save, its renumbering by date, and the reads behind its lists,
 * query views, barcode lookup and supplier list. Each test runs against a fresh ledger built by
 * the fixture. Lines go in through enter, under the number proposed for the date, and the save or
 * renumber then works on that number. The tests read the resulting rows back with plain SQL.
 * Several tests install a write hook that counts or fails writes, then compare a dump of the
 * account set before and after to show that a failed save leaves every table as it was.
 */
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledger/documentreads.h"
#include "ledger/documents.h"
#include "ledger/kinds.h"
#include "ledgerfixture.h"
#include "services/numbering.h"
#include "services/session.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds one entry line. The defaults give factor 1 and no unit, while box lines elsewhere pass
// factor 12 with their unit.
Documents::LineInput line(const QString &goods, double qty, double price, double factor = 1,
                          const QString &unit = {})
{
    Documents::LineInput l;
    l.goods = goods;
    l.qty = qty;
    l.price = price;
    l.factor = factor;
    l.unit = unit;
    return l;
}

class PurchaseReceiptTest : public LedgerTest
{
protected:
    // Every test starts with goods G1 and G2, supplier 200001 and a second operator, whose lines
    // stand for another operator's lines on the same number.
    void SetUp() override
    {
        LedgerTest::SetUp();
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 10, 0);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 5, 0);
        makeSupplier(u"200001"_s, u"五金厂"_s);
        makeOperator(u"张三"_s, u"100001"_s);
    }

    QString dump() { return TestDb::dump(Db::accountSet()); }

    // Lines entered under the day's proposed number, as the window does.
    QString enter(const QList<Documents::LineInput> &lines, const QString &date = u"2026-12-10"_s)
    {
        // The test keeps the number addEntryLines returns, not the proposal itself.
        const QString proposal = Numbering::getNewDjNoForDate(u"jxc_jhd"_s, u"gl_djh"_s, u"CJ"_s, date);
        return Documents::addEntryLines(u"CJ"_s, proposal, date, lines).number;
    }

    // The note carries surrounding spaces, so the save's trimming shows in j_note.
    Documents::HeaderInput receipt(double paid, int settlement, const QString &date = u"2026-12-10"_s)
    {
        Documents::HeaderInput h;
        h.date = date;
        h.partner = u"200001"_s;
        h.paid = paid;
        h.settlement = settlement;
        h.note = u"  到货  "_s;
        return h;
    }

    // "g_sn=amount" of the number's lines in id order.
    QString lineAmounts(const QString &number)
    {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select g_sn, jh_zje from jxc_jhsp where gl_djh=? order by id"_s, {number}))
            out << r.text(u"g_sn"_s) + u'=' + r.text(u"jh_zje"_s);
        return out.join(u' ');
    }

    qint64 headerIdOf(const QString &number)
    {
        // Gives the header id by number, for calls such as Ledger::review that take an id.
        return value(u"select id from jxc_jhd where gl_djh=?"_s, {number}).toLongLong();
    }

    void reviewReceipt(const QString &number)
    {
        const Ledger::Outcome o = Ledger::review(u"CJ"_s, headerIdOf(number));
        // A refusal's text is printed, so a failed review says why.
        ASSERT_TRUE(o.done()) << o.refusal.toStdString();
    }
};

// ---- The save ------------------------------------------------------------------

TEST_F(PurchaseReceiptTest, SaveWritesDueAndPaidBySettlementAndDiscountBalance)
{
    // Lines 2 × 10 and 2 × 5: due 30.
    const struct
    {
        const char *name;
        int settlement;
        QString balance; // paramDiscountBalance
        double paid;
        QString header;  // j_yfje j_sfje j_jsfs j_yhje
        QString lines;
    } cases[] = {
        {"at paid, spread", 0, u"0"_s, 25, u"25 25 0 0"_s, u"G1=17.5 G2=7.5"_s},
        {"at paid, discount line", 0, u"1"_s, 25, u"30 25 0 0"_s, u"G1=20 G2=10 00000000=-5"_s},
        {"rest to account, spread", 1, u"0"_s, 25, u"30 25 1 0"_s, u"G1=20 G2=10"_s},
        {"rest to account, discount line", 1, u"1"_s, 25, u"30 25 1 0"_s, u"G1=20 G2=10"_s},
        {"at paid, paid equals due", 0, u"0"_s, 30, u"30 30 0 0"_s, u"G1=20 G2=10"_s},
        {"at paid, equal after rounding", 0, u"1"_s, 30.001, u"30 30 0 0"_s, u"G1=20 G2=10"_s},
    };
    // Each case rebuilds the fixture from scratch, so the single header and the single log note
    // checked below belong to this case alone.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The discount balance setting decides how a short payment is booked: either spread over
        // the lines or put on a separate line.
        Session::state().paramDiscountBalance = c.balance;
        const QString number = enter({line(u"G1"_s, 2, 10), line(u"G2"_s, 2, 5)});
        // Case one: due 30, paid 25, settled at paid with spreading. The due is written as 25 and
        // 2.5 comes off each line (20 to 17.5, 10 to 7.5). With the balance on, the due stays 30
        // and a line for goods 00000000 carries -5. Settlement 1 leaves the due and the lines
        // untouched. A payment of 30.001 rounds to 30 and counts as equal.
        const Documents::Saved saved =
            Documents::savePurchaseReceipt(number, receipt(c.paid, c.settlement));
        EXPECT_EQ(saved.number, number);
        EXPECT_EQ(saved.lines, 2);
        const Db::Rows h = Db::openQuerySelect(
            u"select j_yfje, j_sfje, j_jsfs, j_yhje, j_status, j_note, ghs_sn from jxc_jhd"_s);
        ASSERT_EQ(h.count(), 1);
        // j_yhje is 0 at save in every case. The discount is recorded only at review, as the next
        // test shows.
        EXPECT_EQ(h[0].text(u"j_yfje"_s) + u' ' + h[0].text(u"j_sfje"_s) + u' '
                      + h[0].text(u"j_jsfs"_s) + u' ' + h[0].text(u"j_yhje"_s),
                  c.header);
        // The saved header starts unreviewed.
        EXPECT_EQ(h[0].text(u"j_status"_s), u"0"_s);
        EXPECT_EQ(h[0].text(u"j_note"_s), u"到货"_s);
        EXPECT_EQ(h[0].text(u"ghs_sn"_s), u"200001"_s);
        EXPECT_EQ(lineAmounts(number), c.lines);
        // Each save writes one log note, naming the number and the count of goods lines.
        EXPECT_EQ(logNotes(), QStringList{u"增加未审核进货单%1，共2种商品"_s.arg(number)});
    }
}

TEST_F(PurchaseReceiptTest, SaveFollowedByReviewWritesNoSaveLogAndReviewRecordsTheDiscount)
{
    Session::state().paramDiscountBalance = u"1"_s;
    const QString number = enter({line(u"G1"_s, 3, 10)});
    // The third argument marks a save that review follows at once, and no save log is written
    // then.
    Documents::savePurchaseReceipt(number, receipt(25, 0), true);
    EXPECT_EQ(logNotes(), QStringList());
    reviewReceipt(number);
    // 3 × 10 is a due of 30 against 25 paid, so review records the 5 difference in j_yhje and puts
    // the 3 pieces into stock.
    EXPECT_EQ(value(u"select j_yhje from jxc_jhd"_s), u"5"_s);
    EXPECT_EQ(goodsState(u"G1"_s).stock, 3);
}

TEST_F(PurchaseReceiptTest, SaveUsesTheOperatorsOwnLinesAndMovesThemOffAnotherOperatorsNumber)
{
    const QString number = enter({line(u"G1"_s, 1, 10)});
    addLines(u"CJ"_s, number, {{u"G2"_s, 4, 5}}, u"张三"_s);
    // Due counts only the operator's own line: paid 10 settles nothing.
    const Documents::Saved saved = Documents::savePurchaseReceipt(number, receipt(10, 0));
    // The number is shared, so the save takes a fresh number for the operator's line and leaves
    // the other line under the old one.
    EXPECT_NE(saved.number, number);
    EXPECT_EQ(lineAmounts(saved.number), u"G1=10"_s);
    EXPECT_EQ(lineAmounts(number), u"G2=20"_s);
    EXPECT_EQ(value(u"select j_yfje from jxc_jhd"_s), u"10"_s);
}

TEST_F(PurchaseReceiptTest, AFailingSaveLeavesTheBooksAsTheyWere)
{
    Session::state().paramDiscountBalance = u"0"_s;
    const QString number = enter({line(u"G1"_s, 2, 10), line(u"G2"_s, 2, 5)});
    // Another operator's line forces the move to a fresh number too.
    addLines(u"CJ"_s, number, {{u"G2"_s, 1, 5}}, u"张三"_s);
    // The snapshot already holds the other operator's line, so a rolled-back save must also undo
    // the move to a fresh number.
    const QString before = dump();

    int writes = 0;
    // A dry run counts the save's writes. The outer transaction is never committed, so its writes
    // are undone when probe leaves scope.
    Db::setWriteHook([&](const QString &) { ++writes; });
    {
        Db::Tx probe;
        Documents::savePurchaseReceipt(number, receipt(25, 0));
    } // rolled back
    Db::setWriteHook({});
    // The count bounds the loop below, which fails the save once at every write in turn.
    ASSERT_GT(writes, 3);
    ASSERT_EQ(dump(), before);

    for (int failAt = 1; failAt <= writes; ++failAt) {
        SCOPED_TRACE(failAt);
        int n = 0;
        // Throwing from the hook aborts the save at write failAt. The dump must still match
        // whichever step failed.
        Db::setWriteHook([&](const QString &) {
            if (++n == failAt)
                throw std::runtime_error("disk full");
        });
        EXPECT_THROW(Documents::savePurchaseReceipt(number, receipt(25, 0)), std::runtime_error);
        Db::setWriteHook({});
        EXPECT_EQ(dump(), before);
    }
    // After all the aborted saves, the database still passes its integrity check.
    EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));
}

// ---- Renumbering -------------------------------------------------------------------

TEST_F(PurchaseReceiptTest, RenumberingFollowsTheDateAndKeepsOtherOperatorsLines)
{
    const QString number = enter({line(u"G1"_s, 1, 10)}, u"2026-12-10"_s);
    // The number carries the date's digits and the day's first sequence.
    ASSERT_EQ(number, u"CJ26121010001"_s);
    addLines(u"CJ"_s, number, {{u"G2"_s, 1, 5}}, u"张三"_s);

    // The same day: nothing moves.
    EXPECT_EQ(Documents::renumberEntry(u"CJ"_s, number, u"2026-12-10"_s), number);

    // Another day: the operator's line moves, the other operator's stays.
    const QString moved = Documents::renumberEntry(u"CJ"_s, number, u"2026-12-08"_s);
    // The move takes the first free number of the new date.
    EXPECT_EQ(moved, u"CJ26120810001"_s);
    EXPECT_EQ(lineAmounts(moved), u"G1=10"_s);
    EXPECT_EQ(lineAmounts(number), u"G2=5"_s);

    // Back to the first day: its next number is held by the other
    // operator's lines, so a fresh one is taken.
    const QString back = Documents::renumberEntry(u"CJ"_s, moved, u"2026-12-10"_s);
    // 10001 still exists for 2026-12-10 because the other operator's line stayed on it, so the
    // return takes 10002.
    EXPECT_EQ(back, u"CJ26121010002"_s);
    EXPECT_EQ(lineAmounts(back), u"G1=10"_s);

    // A saved header's lines never move.
    makeDocument({u"CJ"_s, u"2026-12-11"_s, u"200001"_s, {{u"G2"_s, 2, 5}}});
    // For a saved header, renumbering still answers the date's number, but the saved lines stay
    // where they are.
    EXPECT_EQ(Documents::renumberEntry(u"CJ"_s, u"CJ26121110001"_s, u"2026-12-09"_s),
              u"CJ26120910001"_s);
    EXPECT_EQ(lineAmounts(u"CJ26121110001"_s), u"G2=10"_s);

    // True only when the number was made for a date other than the one given.
    EXPECT_TRUE(Documents::numberBelongsToOtherDay(u"CJ26121010001"_s, u"2026-12-11"_s));
    EXPECT_FALSE(Documents::numberBelongsToOtherDay(u"CJ26121010001"_s, u"2026-12-10"_s));
}

// ---- Lists ---------------------------------------------------------------------------

TEST_F(PurchaseReceiptTest, PendingHeadersFilterByPartyAndByNumberOrNote)
{
    // Headers a and b stay pending, and the reviewed one is left out of every list. a is paid 15
    // of its 20 due.
    makeSupplier(u"200002"_s, u"木材行"_s);
    const QString a = makeDocument({u"CJ"_s, u"2026-12-01"_s, u"200001"_s, {{u"G1"_s, 2, 10}},
                                    unset, 15, 1, u"第一批－急"_s});
    const QString b = makeDocument({u"CJ"_s, u"2026-12-02"_s, u"200002"_s, {{u"G2"_s, 1, 5}}});
    const QString reviewed =
        makeDocument({u"CJ"_s, u"2026-12-03"_s, u"200002"_s, {{u"G2"_s, 1, 5}}});
    reviewReceipt(reviewed);

    const auto numbers = [](const Db::Rows &rows) {
        QStringList out;
        for (const Db::Row &r : rows)
            out << r.text(u"gl_djh"_s);
        return out;
    };
    // The party filter matches a supplier name or a code prefix: 20000 takes both suppliers, and a
    // literal % matches nothing. The key matches the number (here b's date digits) or the note,
    // and an ASCII hyphen in the key still finds the note stored with a full-width dash.
    const struct
    {
        QString party, key;
        QStringList expected;
    } cases[] = {
        {{}, {}, {a, b}},
        {u"木材"_s, {}, {b}},
        {u"200001"_s, {}, {a}},
        {u"20000"_s, {}, {a, b}},
        {{}, u"第一"_s, {a}},
        {{}, u"批-急"_s, {a}}, // typed as the stored note escapes it
        {{}, b.mid(2, 6), {b}},
        {u"%"_s, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.party + u'|' + c.key).toStdString());
        EXPECT_EQ(numbers(DocumentReads::pendingHeaders(u"CJ"_s, c.party, c.key)), c.expected);
    }
    // Rows come in number order with the supplier's name joined in. wfje is a's 20 due less 15
    // paid.
    const Db::Rows rows = DocumentReads::pendingHeaders(u"CJ"_s, {}, {});
    EXPECT_EQ(rows[0].text(u"ghs_name"_s), u"五金厂"_s);
    EXPECT_EQ(rows[0].text(u"wfje"_s), u"5"_s);
    EXPECT_GT(rows[0].integer(u"id"_s), 0);

    // One pending header by id, for the dialogs over the list's row: none
    // for a reviewed one; a gone partner leaves its name empty.
    const qint64 id = rows[0].integer(u"id"_s);
    const Db::Rows one = DocumentReads::pendingHeader(u"CJ"_s, id);
    ASSERT_EQ(one.count(), 1);
    EXPECT_EQ(one[0].text(u"gl_djh"_s), rows[0].text(u"gl_djh"_s));
    EXPECT_EQ(one[0].text(u"ghs_name"_s), u"五金厂"_s);
    const qint64 reviewedId =
        value(u"select id from jxc_jhd where gl_djh=?"_s, {reviewed}).toLongLong();
    EXPECT_EQ(DocumentReads::pendingHeader(u"CJ"_s, reviewedId).count(), 0);
    {
        // Deleting the supplier shows that the header is still returned, with ghs_name empty.
        Db::Tx tx;
        Db::execSql(u"delete from jxc_ghsxx where ghs_sn=?"_s, {one[0].text(u"ghs_sn"_s)});
        tx.commit();
    }
    const Db::Rows orphan = DocumentReads::pendingHeader(u"CJ"_s, id);
    ASSERT_EQ(orphan.count(), 1);
    EXPECT_EQ(orphan[0].text(u"ghs_name"_s), QString());
}

TEST_F(PurchaseReceiptTest, QueryViewsReadReviewedReceiptsOfTheRangeInBaseUnits)
{
    // One box of G1 holds 12 pieces.
    addUnit(u"G1"_s, u"箱"_s, 12);
    makeSupplier(u"200002"_s, u"木材行"_s);
    // 2 箱 × 12 and 3 个 of G1 on the range's last day; a receipt the day
    // after; one of another supplier; one still pending.
    const QString onEnd = makeDocument({u"CJ"_s, u"2026-12-10"_s, u"200001"_s,
                                        {{u"G1"_s, 2, 120, 12, u"箱"_s}, {u"G1"_s, 3, 10}}});
    const QString after = makeDocument({u"CJ"_s, u"2026-12-11"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
    const QString other = makeDocument({u"CJ"_s, u"2026-12-05"_s, u"200002"_s, {{u"G2"_s, 4, 5}}});
    makeDocument({u"CJ"_s, u"2026-12-06"_s, u"200001"_s, {{u"G2"_s, 9, 5}}});
    // Only onEnd, after and other are reviewed. The 12-06 receipt stays pending and so stays out
    // of every view.
    for (const QString &n : {onEnd, after, other})
        reviewReceipt(n);

    const DocumentReads::Range range{u"2026-12-01"_s, u"2026-12-10"_s, {}};
    // From 12-01 to 12-10 this takes onEnd and other, while after falls outside. onEnd's due is 2
    // boxes at 120 plus 3 at 10, which is 270.
    const Db::Rows documents = DocumentReads::reviewedDocuments(u"CJ"_s, range);
    ASSERT_EQ(documents.count(), 2);
    EXPECT_EQ(documents[0].text(u"djh"_s), onEnd); // newest first
    EXPECT_EQ(documents[0].text(u"yfje"_s), u"270"_s);
    EXPECT_EQ(documents[0].text(u"j_checker"_s), u"admin"_s);
    EXPECT_EQ(documents[1].text(u"ghs_name"_s), u"木材行"_s);
    // The third Range field filters by supplier name.
    EXPECT_EQ(DocumentReads::reviewedDocuments(u"CJ"_s, {u"2026-12-01"_s, u"2026-12-10"_s, u"五金"_s})
                  .count(),
              1);

    const Db::Rows summary = DocumentReads::goodsSummary(u"CJ"_s, range);
    ASSERT_EQ(summary.count(), 2);
    EXPECT_EQ(summary[0].text(u"g_sn"_s), u"G1"_s);
    // 27 pieces: 2 boxes of 12 plus 3.
    EXPECT_EQ(summary[0].text(u"sl"_s), u"27"_s);
    EXPECT_EQ(summary[0].text(u"zje"_s), u"270"_s);
    // The goods come in the order they were created, not by code.
    {
        Db::Tx tx;
        // Raising G1's id puts it after G2 without changing any code.
        Db::execSql(u"update jxc_goods set id=id+1000 where g_sn='G1'"_s);
        tx.commit();
    }
    EXPECT_EQ(DocumentReads::goodsSummary(u"CJ"_s, range).at(0).text(u"g_sn"_s), u"G2"_s);
    // The purchase receipts' summary goes by code.
    {
        DocumentReads::Range byCode = range;
        byCode.summaryByCode = true;
        EXPECT_EQ(DocumentReads::goodsSummary(u"CJ"_s, byCode).at(0).text(u"g_sn"_s), u"G1"_s);
    }

    // The summary's lower grid: receipts and returns of the goods.
    const QString returned = makeDocument({u"CT"_s, u"2026-12-09"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
    // A reviewed return of 1 G1 inside the range adds a ct row.
    ASSERT_TRUE(Ledger::review(u"CT"_s, value(u"select id from jxc_thd"_s).toLongLong()).done());
    QStringList flags;
    // ledgerRows takes the flags to include and an optional goods code. The return shows with its
    // quantity negated.
    for (const Db::Row &r : DocumentReads::ledgerRows(u"CJ"_s, {u"cj"_s, u"ct"_s}, range, u"G1"_s))
        flags << r.text(u"gl_flag"_s) + u':' + r.text(u"gl_sl"_s);
    EXPECT_EQ(flags, (QStringList{u"cj:24"_s, u"cj:3"_s, u"ct:-1"_s}));
    // Without a goods code it gives every cj row in range: G1's two and other's G2.
    EXPECT_EQ(DocumentReads::ledgerRows(u"CJ"_s, {u"cj"_s}, range).count(), 3);
    EXPECT_EQ(returned.left(2), u"CT"_s);

    // Ledger rows of one document are in base units, so the 2 boxes are 24 pieces at 240.
    const Db::Rows ledger = DocumentReads::documentLedgerRows(onEnd);
    ASSERT_EQ(ledger.count(), 2);
    EXPECT_EQ(ledger[0].text(u"sl"_s), u"24"_s);
    EXPECT_EQ(ledger[0].text(u"zje"_s), u"240"_s);
}

// The return's reads: pending headers as stored (negated), the query's
// documents, goods summary and ledger rows positive, base units summed, the
// range's last day inside every view.
TEST_F(PurchaseReceiptTest, ReturnReadsListPendingAsStoredAndTheQueryPositive)
{
    addUnit(u"G1"_s, u"箱"_s, 12);
    makeSupplier(u"200002"_s, u"木材行"_s);
    // A reviewed receipt on 11-01 puts 100 of each goods in stock before the returns.
    reviewReceipt(makeDocument({u"CJ"_s, u"2026-11-01"_s, u"200001"_s, {{u"G1"_s, 100, 10}, {u"G2"_s, 100, 5}}}));
    const auto reviewReturn = [&](const QString &n) {
        const Ledger::Outcome o =
            Ledger::review(u"CT"_s, value(u"select id from jxc_thd where gl_djh=?"_s, {n}).toLongLong());
        ASSERT_TRUE(o.done()) << o.refusal.toStdString();
    };
    // onEnd has a due of 270: 2 boxes at 120 plus 3 at 10, with 250 paid.
    Document onEnd{u"CT"_s, u"2026-12-10"_s, u"200001"_s, {{u"G1"_s, 2, 120, 12, u"箱"_s}, {u"G1"_s, 3, 10}}};
    onEnd.paid = 250;
    const QString end = makeDocument(onEnd);
    const QString other = makeDocument({u"CT"_s, u"2026-12-05"_s, u"200002"_s, {{u"G2"_s, 4, 5}}});
    const QString after = makeDocument({u"CT"_s, u"2026-12-11"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
    // The pending return has a due of 5 with 3 paid.
    const QString pending = makeDocument({u"CT"_s, u"2026-12-06"_s, u"200001"_s, {{u"G2"_s, 1, 5}}, unset, 3});
    for (const QString &n : {other, end, after})
        reviewReturn(n);

    const Db::Rows waiting = DocumentReads::pendingHeaders(u"CT"_s, {}, {});
    ASSERT_EQ(waiting.count(), 1);
    EXPECT_EQ(waiting[0].text(u"gl_djh"_s), pending);
    // Pending rows show the stored negatives: -5 and -3, which makes wfje -2.
    EXPECT_EQ(waiting[0].text(u"th_yfje"_s), u"-5"_s);
    EXPECT_EQ(waiting[0].text(u"th_sfje"_s), u"-3"_s);
    EXPECT_EQ(waiting[0].text(u"wfje"_s), u"-2"_s);

    const DocumentReads::Range range{u"2026-12-01"_s, u"2026-12-10"_s, {}};
    QStringList documents;
    for (const Db::Row &r : DocumentReads::reviewedDocuments(u"CT"_s, range))
        documents << QStringList{r.text(u"djh"_s), r.text(u"yfje"_s), r.text(u"sfje"_s), r.text(u"wfje"_s),
                                 r.text(u"th_checker"_s)}
                         .join(u':');
    // Query rows show due and paid positive (270 and 250), while wfje keeps its sign at -20.
    EXPECT_EQ(documents, (QStringList{end + u":270:250:-20:admin"_s, other + u":20:20:0:admin"_s}));
    EXPECT_EQ(DocumentReads::reviewedDocuments(u"CT"_s, {range.from, range.to, u"木材"_s}).count(), 1);

    QStringList summary;
    for (const Db::Row &r : DocumentReads::goodsSummary(u"CT"_s, range))
        summary << r.text(u"g_sn"_s) + u':' + r.text(u"sl"_s) + u':' + r.text(u"zje"_s);
    EXPECT_EQ(summary, (QStringList{u"G1:27:270"_s, u"G2:4:20"_s}));

    QStringList rows;
    for (const Db::Row &r : DocumentReads::ledgerRows(u"CT"_s, {u"ct"_s}, range))
        rows << r.text(u"gl_djh"_s) + u':' + r.text(u"sl"_s) + u':' + r.text(u"zje"_s);
    // The box line counts 24 pieces at 240, beside the 3 single pieces at 30.
    EXPECT_EQ(rows, (QStringList{other + u":4:20"_s, end + u":24:240"_s, end + u":3:30"_s}));
    EXPECT_EQ(DocumentReads::ledgerRows(u"CT"_s, {u"ct"_s}, range, u"G2"_s).count(), 1);
}

TEST_F(PurchaseReceiptTest, ABarcodeFindsItsGoodsInMatchOrderAtThePurchasePrice)
{
    // G1 gets barcode 6901 and two more prices. G2 gets barcode G1, the same text as G1's code.
    // G1's box unit has its own barcode and prices, and G2 an extra barcode in jxc_goodstm.
    Db::Tx tx;
    Db::execSql(u"update jxc_goods set g_sptm='6901', g_scjj=11, g_jj=12 where g_sn='G1'"_s);
    Db::execSql(u"update jxc_goods set g_sptm='G1', g_pjjj=7 where g_sn='G2'"_s);
    Db::execSql(u"insert into jxc_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_pjjj, g_scjj, g_jj) "
                "values ('G1', '箱', '6902', 12, 100, 110, 120)"_s);
    Db::execSql(u"insert into jxc_goodstm (g_sn, g_sptm) values ('G2', '6903')"_s);
    tx.commit();

    const struct
    {
        QString text;
        QString aux;    // paramAuxUnits
        QString source; // paramPurchasePriceSource
        QString expected; // goods unit factor price, or "" for none
    } cases[] = {
        {u"G1"_s, u"0"_s, u"0"_s, u"G1 个 1 10"_s},     // a code before another goods' barcode
        {u"6901"_s, u"0"_s, u"1"_s, u"G1 个 1 11"_s},
        {u"6901"_s, u"0"_s, u"2"_s, u"G1 个 1 12"_s},
        {u"6902"_s, u"1"_s, u"0"_s, u"G1 箱 12 100"_s},
        {u"6902"_s, u"1"_s, u"2"_s, u"G1 箱 12 120"_s},
        {u"6902"_s, u"0"_s, u"0"_s, QString()},        // unit barcodes need auxiliary units
        {u"6903"_s, u"1"_s, u"0"_s, u"G2 个 1 7"_s},
        {u"00000000"_s, u"1"_s, u"0"_s, QString()},    // never the discount goods
        {u"nothing"_s, u"1"_s, u"0"_s, QString()},
    };
    // Source 0 gives G1's 10, the box's 100 and G2's 7. Source 1 takes g_scjj and source 2 g_jj. A
    // unit barcode yields its unit and factor only with auxiliary units on.
    for (const auto &c : cases) {
        SCOPED_TRACE((c.text + u' ' + c.aux + c.source).toStdString());
        Session::state().paramAuxUnits = c.aux;
        Session::state().paramPurchasePriceSource = c.source;
        // Empty when nothing matches. A match comes back as a line of quantity 1 carrying the
        // typed barcode.
        const auto found = DocumentReads::purchaseBarcodeLine(c.text);
        const QString got = found ? u"%1 %2 %3 %4"_s.arg(found->goods, found->unit)
                                        .arg(found->factor)
                                        .arg(found->price)
                                  : QString();
        EXPECT_EQ(got, c.expected);
        if (found) {
            EXPECT_EQ(found->qty, 1);
            EXPECT_EQ(found->barcode, c.text);
        }
    }
}

TEST_F(PurchaseReceiptTest, TheSupplierListLeavesOutForbiddenSuppliers)
{
    makeSupplier(u"200002"_s, u"木材行"_s);
    Db::Tx tx;
    // ghs_forbid=1 drops 200002 from the list, while partner() still finds it by code.
    Db::execSql(u"update jxc_ghsxx set ghs_forbid=1 where ghs_sn='200002'"_s);
    tx.commit();
    QStringList codes;
    for (const Db::Row &r : DocumentReads::partners(u"CJ"_s))
        codes << r.text(u"ghs_sn"_s);
    // 100001 also appears among the CJ partners.
    EXPECT_EQ(codes, (QStringList{u"100001"_s, u"200001"_s}));
    EXPECT_EQ(DocumentReads::partner(u"CJ"_s, u"200002"_s)[0].text(u"ghs_name"_s), u"木材行"_s);
}

} // namespace

// The line add and the save of an entry whose number belongs to another day
// first move it to the date's number, in the same transaction: a failure in
// the second step leaves the entry under its old number.
TEST_F(PurchaseReceiptTest, AddAndSaveOnAnotherDayRenumberInTheirOwnTransaction)
{
    const QString number = enter({line(u"G1"_s, 1, 10)}, u"2026-12-10"_s);

    // The entry first moves to 2026-12-08's number and then takes the new line, so both lines end
    // up on CJ26120810001.
    const Documents::Added added =
        Documents::addEntryLinesOnDate(u"CJ"_s, number, u"2026-12-08"_s, {line(u"G2"_s, 1, 5)});
    EXPECT_EQ(added.number, u"CJ26120810001"_s);
    EXPECT_EQ(lineAmounts(added.number), u"G1=10 G2=5"_s);
    // Already on the date's number, so the same number comes back.
    EXPECT_EQ(Documents::entryNumberForDate(u"CJ"_s, added.number, u"2026-12-08"_s), added.number);

    const QString before = dump();
    // The callback throws after the move to 12-09 has been made in the same transaction, so the
    // move is undone too.
    EXPECT_THROW(Documents::saveEntryOnDate(u"CJ"_s, added.number, u"2026-12-09"_s,
                                            [](const QString &) -> Documents::Saved {
                                                throw std::runtime_error("disk full");
                                            }),
                 std::runtime_error);
    EXPECT_EQ(dump(), before);

    // With a real save, the move sticks and the receipt carries the 12-09 number.
    const Documents::Saved saved =
        Documents::saveEntryOnDate(u"CJ"_s, added.number, u"2026-12-09"_s, [this](const QString &n) {
            return Documents::savePurchaseReceipt(n, receipt(15, 1, u"2026-12-09"_s));
        });
    EXPECT_EQ(saved.number, u"CJ26120910001"_s);
    EXPECT_EQ(lineAmounts(saved.number), u"G1=10 G2=5"_s);
}
