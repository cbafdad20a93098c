/*
 * Tests returns of department requisitions. This covers staging quantities against reviewed
 * requisition lines, copying them into an operator's entry or a pending return, saving, reviewing
 * and unreviewing, writing off what remains, and the lists that offer outstanding lines. A return
 * counts against its source line only once reviewed, through ly_hhsl; a write-off counts through
 * ly_qxsl. Staged rows sit in jxc_tempspxf until copied. TearDown fails any test that leaves
 * messages behind.
 */
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledger/documents.h"
#include "ledger/kinds.h"
#include "ledger/requisitionreturns.h"
#include "ledger/stockreads.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

namespace RR = RequisitionReturns;

// Stock from opening rows: G1 120 at 2.00 (箱 ×12), G2 10 at 5.00, G3 10 at
// 2.50. Department 100002 is 生产部; requisitions are reviewed on
// 2026-12-01 unless a test says otherwise.
class RequisitionReturnsTest : public LedgerTest
{
protected:
    // Auxiliary units are on, issues beyond stock are refused and totals are not rounded. Each
    // goods' stock matches its opening row.
    void SetUp() override
    {
        LedgerTest::SetUp();
        Session::State &s = Session::state();
        s.paramAuxUnits = u"1"_s;
        s.paramAllowZeroStockIssue = u"0"_s;
        s.paramRoundTotals = u"0"_s;
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 120);
        addUnit(u"G1"_s, u"箱"_s, 12);
        addOpeningRow(u"G1"_s, u"2026-01-01"_s, 120, 2);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 5, 10);
        addOpeningRow(u"G2"_s, u"2026-01-01"_s, 10, 5);
        makeGoods(u"G3"_s, u"垫片"_s, u"个"_s, 2.5, 10);
        addOpeningRow(u"G3"_s, u"2026-01-01"_s, 10, 2.5);
        Db::Tx tx;
        Db::execSql(u"update jxc_dept set de_name='生产部' where de_sn='100002'"_s);
        tx.commit();
    }

    void TearDown() override
    {
        // Any message collected by the fixture during the test fails it.
        EXPECT_EQ(m_messages.texts(), QStringList());
        LedgerTest::TearDown();
    }

    qint64 headerId(const QString &kind, const QString &number)
    {
        // order by id desc takes the latest header when several share the number.
        return value(u"select id from "_s + Ledger::kind(kind).header
                         + u" where gl_djh=? order by id desc limit 1"_s,
                     {number})
            .toLongLong();
    }

    Ledger::Outcome post(const QString &kind, const QString &number)
    {
        return Ledger::reviewStockDocument(kind, number, headerId(kind, number));
    }

    QString requisition(const QList<Line> &lines, const QString &dept = u"100002"_s,
                        const QString &date = u"2026-12-01"_s)
    {
        const QString n = makeDocument({u"LY"_s, date, dept, lines});
        const Ledger::Outcome o = post(u"LY"_s, n);
        EXPECT_TRUE(o.done()) << o.refusal.toStdString();
        return n;
    }

    // Saves the operator's entry as a return of the department and returns its number.
    QString saveReturn(const QString &number, const QString &dept = u"100002"_s)
    {
        // The return's due is the entry's full total.
        const Documents::Totals t = Documents::entryTotals(u"LT"_s, number);
        Documents::HeaderInput h;
        h.date = u"2026-12-05"_s;
        h.partner = dept;
        h.due = t.all;
        return Documents::saveDocument(u"LT"_s, number, h).number;
    }

    bool unreview(const QString &number)
    {
        const Ledger::Check check = Ledger::checkCancelReview(number);
        // Cancels with every question raised by the check answered yes.
        return Ledger::cancelReview(number, Ledger::Answers::allOf(check)).done();
    }

    double stock(const QString &goods) { return value(u"select g_kc from jxc_goods where g_sn=?"_s, {goods}).toDouble(); }

    static QStringList column(const Db::Rows &rows, const QString &name)
    {
        QStringList out;
        for (int i = 0; i < rows.count(); ++i)
            out << rows[i].text(name);
        return out;
    }

    static QString outstandingText(const Db::Rows &rows)
    {
        QStringList out;
        for (int i = 0; i < rows.count(); ++i)
            out << rows[i].text(u"gl_djh"_s) + u' ' + QString::number(rows[i].number(u"zsl"_s))
                       + u'/' + QString::number(rows[i].number(u"hhsl"_s)) + u'/'
                       + QString::number(rows[i].number(u"dtsl"_s));
        return out.join(u", "_s);
    }

    const StockReads::Range december{u"2026-12-01"_s, u"2026-12-31"_s, {}, {}};
};

TEST_F(RequisitionReturnsTest, ReturnedQuantityComesBackAtReviewAndGoesAtUnreview)
{
    const QString r = requisition({{u"G2"_s, 10, 5}});
    const qint64 source = lineIds(u"LY"_s, r).at(0);
    // The requisition took all 10 G2 out of stock.
    EXPECT_EQ(stock(u"G2"_s), 0);
    EXPECT_EQ(outstandingText(RR::outstandingRequisitions(december)), r + u" 10/0/10"_s);

    // Staging 4 at 5 gives a nonzero staged id.
    ASSERT_NE(RR::stage(source, 4, 5), 0);
    const QString entry = RR::copyStagedToEntry(u"LT26120500001"_s, u"2026-12-05"_s).number;
    const Db::Rows lines = Documents::entryLines(u"LT"_s, entry);
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines[0].text(u"gl_djh2"_s), r);
    EXPECT_EQ(lines[0].integer(u"id2"_s), source);
    // ly_flag -1 marks the line as a return, and gl_djh2 and id2 link it to its source.
    EXPECT_EQ(lines[0].integer(u"ly_flag"_s), -1);
    // The copy empties the staging table.
    EXPECT_EQ(value(u"select count(*) from jxc_tempspxf"_s), u"0"_s);

    const QString lt = saveReturn(entry);
    // 4 × 5, stored negative: -20.
    EXPECT_EQ(value(u"select ly_zje from jxc_bmlyd where gl_djh=?"_s, {lt}).toDouble(), -20);
    const Db::Rows pending = StockReads::pendingDocuments(u"LT"_s, {});
    ASSERT_EQ(pending.count(), 1);
    EXPECT_EQ(pending[0].number(u"ly_zje"_s), -20);
    EXPECT_EQ(pending[0].number(u"zsl"_s), 4);

    ASSERT_TRUE(post(u"LT"_s, lt).done());
    // Only review writes the returned 4 into the source line and back into stock.
    EXPECT_EQ(value(u"select ly_hhsl from jxc_bmlysp where id=?"_s, {source}).toDouble(), 4);
    EXPECT_EQ(stock(u"G2"_s), 4);
    EXPECT_EQ(outstandingText(RR::outstandingRequisitions(december)), r + u" 10/4/6"_s);
    EXPECT_EQ(RR::outstandingLines(r)[0].number(u"remaining"_s), 6);

    // Cancelling the review takes both back.
    ASSERT_TRUE(unreview(lt));
    EXPECT_EQ(value(u"select ly_hhsl from jxc_bmlysp where id=?"_s, {source}).toDouble(), 0);
    EXPECT_EQ(stock(u"G2"_s), 0);
}

TEST_F(RequisitionReturnsTest, QuantityTestUsesTheSourceUnitAndItsRemainder)
{
    const QString r = requisition({{.goods = u"G1"_s, .qty = 1, .price = 24, .factor = 12,
                                    .unit = u"箱"_s}});
    const qint64 source = lineIds(u"LY"_s, r).at(0);
    // Quantities are in the source's unit, boxes. More than the one box is refused, part of it is
    // allowed, and zero is refused with its own message.
    const struct
    {
        double qty;
        QString refusal;
    } cases[] = {{0, u"数量不能为0，重新输入！"_s},
                 {2, u"退回数量不能大于剩余数量！"_s},
                 {1.5, u"退回数量不能大于剩余数量！"_s},
                 {1, {}},
                 {0.5, {}}};
    for (const auto &c : cases)
        EXPECT_EQ(RR::checkQuantity(source, c.qty), c.refusal) << c.qty;

    const double before = stock(u"G1"_s);
    RR::stageRemaining(source);
    const QString entry = RR::copyStagedToEntry(u"LT26120500001"_s, u"2026-12-05"_s).number;
    const Db::Rows lines = Documents::entryLines(u"LT"_s, entry);
    ASSERT_EQ(lines.count(), 1);
    // The entry stores 12 base pieces while keeping the box unit.
    EXPECT_EQ(lines[0].number(u"ly_zsl"_s), 12);
    EXPECT_EQ(lines[0].text(u"dw_name"_s), u"箱"_s);
    const QString lt = saveReturn(entry);
    ASSERT_TRUE(post(u"LT"_s, lt).done());
    // The document view counts base units.
    const Db::Rows docs = RR::reviewedReturns(december);
    ASSERT_EQ(docs.count(), 1);
    EXPECT_EQ(docs[0].number(u"zsl"_s), 12);
    EXPECT_EQ(docs[0].number(u"zje"_s), 24);
    // A department filter of 100001 drops the return of 100002.
    EXPECT_EQ(RR::reviewedReturns({u"2026-12-01"_s, u"2026-12-31"_s, {}, u"100001"_s}).count(), 0);
    EXPECT_EQ(stock(u"G1"_s), before + 12);
    // ly_hhsl counts in the source's boxes, so the whole box is now returned and even 1 more is
    // refused.
    EXPECT_EQ(value(u"select ly_hhsl from jxc_bmlysp where id=?"_s, {source}).toDouble(), 1);
    EXPECT_EQ(RR::checkQuantity(source, 1), u"退回数量不能大于剩余数量！"_s);
}

TEST_F(RequisitionReturnsTest, WholeReturnReplacesOnlyTheOperatorsEntryLines)
{
    const QString r = requisition({{u"G1"_s, 10, 2}, {u"G2"_s, 5, 5}});
    const QList<qint64> src = lineIds(u"LY"_s, r);
    {
        Db::Tx tx;
        // 4 of G1's 10 already returned leaves 6.
        Db::execSql(u"update jxc_bmlysp set ly_hhsl=4 where id=?"_s, {src[0]});
        tx.commit();
    }
    const QString entry = u"LT26120500001"_s;
    // Lines of the current operator and of operator B on the entry number.
    addLines(u"LT"_s, entry, {{u"G3"_s, 1, 2.5}});
    addLines(u"LT"_s, entry, {{u"G3"_s, 2, 2.5}}, u"B"_s);

    const std::optional<RR::WholeReturn> whole =
        RR::returnWholeToEntry(r, entry, u"2026-12-05"_s);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->number, entry);
    EXPECT_EQ(whole->department, u"100002"_s);
    EXPECT_EQ(whole->lines, 2);
    const Db::Rows mine = Documents::entryLines(u"LT"_s, entry);
    EXPECT_EQ(column(mine, u"g_sn"_s), (QStringList{u"G1"_s, u"G2"_s}));
    EXPECT_EQ(column(mine, u"ly_sl"_s), (QStringList{u"6"_s, u"5"_s}));
    // 6 × 2 = 12 and 5 × 5 = 25. The operator's G3 line is replaced, while B's stays.
    EXPECT_EQ(column(mine, u"ly_zje"_s), (QStringList{u"12"_s, u"25"_s}));
    EXPECT_EQ(column(mine, u"id2"_s), (QStringList{QString::number(src[0]), QString::number(src[1])}));
    EXPECT_EQ(value(u"select count(*) from jxc_bmlysp where gl_djh=? and a_name='B'"_s, {entry}),
              u"1"_s);

    // Nothing outstanding: nothing written.
    const QString done = requisition({{u"G3"_s, 1, 2.5}});
    RR::writeOff(done);
    // A written-off requisition has nothing outstanding, so the result is empty and the entry is
    // untouched.
    EXPECT_FALSE(RR::returnWholeToEntry(done, entry, u"2026-12-05"_s));
    EXPECT_EQ(Documents::entryLines(u"LT"_s, entry).count(), 2);
}

TEST_F(RequisitionReturnsTest, WholeReturnStoresAmountsAtCentsWhateverTheMoneyDecimals)
{
    // 3 × 2.35, and two half cents rounded away from zero: 3 × 1.125 and
    // 2.345, which as a double lies just below the half.
    const QString r = requisition({{u"G2"_s, 3, 2.35}, {u"G1"_s, 3, 1.125}, {u"G3"_s, 1, 2.345}});
    const QString entry = u"LT26120500001"_s;
    // 3 × 2.35 = 7.05, 3 × 1.125 = 3.375 goes to 3.38, and 2.345 goes to 2.35 under every setting.
    const QStringList cents{u"7.05"_s, u"3.38"_s, u"2.35"_s};
    for (const int decimals : {0, 1, 2, 4}) {
        Session::state().paramMoneyDecimals = decimals;
        const std::optional<RR::WholeReturn> whole = RR::returnWholeToEntry(r, entry, u"2026-12-05"_s);
        ASSERT_TRUE(whole) << decimals;
        EXPECT_EQ(whole->number, entry);
        EXPECT_EQ(column(Documents::entryLines(u"LT"_s, entry), u"ly_zje"_s), cents) << decimals;
    }
    // Sets the money decimals back to 2.
    Session::state().paramMoneyDecimals = 2;
}

TEST_F(RequisitionReturnsTest, WholeReturnTakesAFreshNumberWhenAnotherOperatorHoldsIt)
{
    const QString r = requisition({{u"G2"_s, 3, 5}});
    const QString entry = u"LT26120500001"_s;
    addLines(u"LT"_s, entry, {{u"G3"_s, 2, 2.5}}, u"B"_s);
    const std::optional<RR::WholeReturn> whole = RR::returnWholeToEntry(r, entry, u"2026-12-05"_s);
    ASSERT_TRUE(whole);
    // B holds the entry number, so the whole return goes under a fresh number of the same day.
    EXPECT_NE(whole->number, entry);
    EXPECT_TRUE(whole->number.startsWith(u"LT261205"_s));
    EXPECT_EQ(Documents::entryLines(u"LT"_s, whole->number).count(), 1);
}

TEST_F(RequisitionReturnsTest, WriteOffLeavesTheBooksAndAnUnreviewOffersOnlyItsQuantity)
{
    const QString r = requisition({{u"G2"_s, 10, 5}});
    const qint64 source = lineIds(u"LY"_s, r).at(0);
    RR::stage(source, 4, 5);
    const QString lt = saveReturn(RR::copyStagedToEntry(u"LT26120500001"_s, u"2026-12-05"_s).number);
    ASSERT_TRUE(post(u"LT"_s, lt).done());

    const QStringList logsBefore = logNotes();
    const double stockBefore = stock(u"G2"_s);
    const QString ledgerBefore = value(u"select count(*) from jxc_goodslist"_s);
    // One line is written off, putting the remaining 6 in ly_qxsl; a second write-off finds
    // nothing.
    EXPECT_EQ(RR::writeOff(r), 1);
    EXPECT_EQ(value(u"select ly_qxsl from jxc_bmlysp where id=?"_s, {source}).toDouble(), 6);
    EXPECT_EQ(RR::outstandingRequisitions(december).count(), 0);
    EXPECT_EQ(RR::writeOff(r), 0);
    EXPECT_EQ(stock(u"G2"_s), stockBefore);
    EXPECT_EQ(value(u"select count(*) from jxc_goodslist"_s), ledgerBefore);
    // The write-off touches no stock, ledger row or log.
    EXPECT_EQ(logNotes(), logsBefore);

    ASSERT_TRUE(unreview(lt));
    // After the unreview, the 4 are outstanding again while the written-off 6 stay off.
    EXPECT_EQ(outstandingText(RR::outstandingRequisitions(december)), r + u" 10/0/4"_s);
    const qint64 staged = RR::stageRemaining(source);
    EXPECT_EQ(value(u"select ts_sl from jxc_tempspxf where id=?"_s, {staged}).toDouble(), 4);
    EXPECT_EQ(RR::checkQuantity(source, 5), u"退回数量不能大于剩余数量！"_s);
    const std::optional<RR::WholeReturn> whole =
        RR::returnWholeToEntry(r, u"LT26120500002"_s, u"2026-12-05"_s);
    ASSERT_TRUE(whole);
    EXPECT_EQ(column(Documents::entryLines(u"LT"_s, whole->number), u"ly_sl"_s), QStringList{u"4"_s});
}

TEST_F(RequisitionReturnsTest, ListsKeepToReviewedOutstandingLinesOfTheDepartment)
{
    {
        Db::Tx tx;
        Db::execSql(u"update jxc_goods set gc_sn='X1' where g_sn='G2'"_s);
        tx.commit();
    }
    const QString b = requisition({{u"G2"_s, 2, 5}, {u"G1"_s, 3, 2}}, u"100002"_s, u"2026-12-03"_s);
    const QString a = requisition({{u"G1"_s, 1, 2}}, u"100002"_s, u"2026-12-02"_s);
    const QString other = requisition({{u"G1"_s, 1, 2}}, u"100001"_s);
    // A pending requisition, which is never offered.
    makeDocument({u"LY"_s, u"2026-12-04"_s, u"100002"_s, {{u"G1"_s, 7, 2}}}); // pending
    const QString spent = requisition({{u"G3"_s, 1, 2.5}});
    RR::writeOff(spent);
    // An earlier return line of the department is never offered.
    const qint64 src = lineIds(u"LY"_s, a).at(0);
    RR::stage(src, 1, 2);
    saveReturn(RR::copyStagedToEntry(u"LT26120500001"_s, u"2026-12-05"_s).number);

    // Offered lines are reviewed, outstanding and of the department. other, the pending
    // requisition and the written-off spent stay out, and the saved return does not hide a's line.
    const Db::Rows lines = RR::chooserLines(u"100002"_s);
    QStringList shown;
    for (int i = 0; i < lines.count(); ++i)
        shown << lines[i].text(u"gl_djh"_s) + u':' + lines[i].text(u"g_sn"_s) + u':'
                     + lines[i].text(u"g_name"_s);
    EXPECT_EQ(shown, (QStringList{a + u":G1:螺丝"_s, b + u":G1:螺丝"_s, b + u":G2:螺母"_s}));
    // The second argument filters by gc_sn, here G2's X1.
    EXPECT_EQ(column(RR::chooserLines(u"100002"_s, u"X1"_s), u"g_sn"_s), QStringList{u"G2"_s});
    EXPECT_EQ(column(RR::chooserLines(u"100001"_s), u"gl_djh"_s), QStringList{other});

    // The outstanding tab: newest header first, filtered by range, department and key.
    EXPECT_EQ(column(RR::outstandingRequisitions(december), u"gl_djh"_s), (QStringList{other, a, b}));
    EXPECT_EQ(column(RR::outstandingRequisitions({u"2026-12-02"_s, u"2026-12-02"_s, {}, {}}),
                     u"gl_djh"_s),
              QStringList{a});
    EXPECT_EQ(column(RR::outstandingRequisitions({u"2026-12-01"_s, u"2026-12-31"_s, {}, u"100001"_s}),
                     u"gl_djh"_s),
              QStringList{other});
    // The last six characters of b's number pick b alone.
    EXPECT_EQ(column(RR::outstandingRequisitions({u"2026-12-01"_s, u"2026-12-31"_s, b.right(6), {}}),
                     u"gl_djh"_s),
              QStringList{b});
    // Lines come in the order they were entered.
    EXPECT_EQ(column(RR::outstandingLines(b), u"g_sn"_s), (QStringList{u"G2"_s, u"G1"_s}));
    // A return line is no source, so sourceLine gives nothing for the saved return's line.
    EXPECT_TRUE(RR::sourceLine(lineIds(u"LT"_s, value(u"select gl_djh from jxc_bmlyd where ly_flag=-1"_s)).at(0)).isEmpty());
}

TEST_F(RequisitionReturnsTest, ChooserCopiesAndWholeAddsIntoAPendingReturn)
{
    const QString r = requisition({{u"G1"_s, 3, 2.333}, {u"G2"_s, 2, 5}});
    const QList<qint64> src = lineIds(u"LY"_s, r);
    RR::stage(src[1], 1, 5);
    const QString lt = saveReturn(RR::copyStagedToEntry(u"LT26120500001"_s, u"2026-12-05"_s).number);
    const qint64 id = headerId(u"LT"_s, lt);

    // Staged as 2 at 2.333, then changed to 1 at 2 with a new note. stagedSource still points at
    // G1's line.
    const qint64 staged = RR::stage(src[0], 2, 2.333, u"破损"_s);
    ASSERT_TRUE(RR::modifyStaged(staged, 1, 2, u"破"_s));
    EXPECT_EQ(RR::stagedSource(staged), src[0]);
    const Documents::Pending p = RR::copyStagedToPending(id);
    EXPECT_EQ(p.number, lt);
    // The pending return held -5 for G2, and the copied line adds -2, giving -7.
    EXPECT_EQ(value(u"select ly_zje from jxc_bmlyd where id=?"_s, {id}).toDouble(), -7);
    EXPECT_EQ(value(u"select t_ph from jxc_bmlysp where gl_djh=? and g_sn='G1'"_s, {lt}), u"破"_s);

    // The chooser's whole return adds every outstanding line unrounded to
    // two places (the store keeps the money decimals), then re-totals.
    Session::state().paramMoneyDecimals = 4;
    // Adds G1's 3 × 2.333 and G2's full 2 at 5, since the pending 1 is not counted. Four decimals
    // keep 6.999, so the total is -(5 + 2 + 6.999 + 10).
    const std::optional<Documents::Pending> whole = RR::addWholeToPending(r, id);
    ASSERT_TRUE(whole);
    EXPECT_EQ(value(u"select count(*) from jxc_bmlysp where gl_djh=?"_s, {lt}), u"4"_s);
    EXPECT_NEAR(value(u"select ly_zje from jxc_bmlyd where id=?"_s, {id}).toDouble(),
                -(5 + 2 + 3 * 2.333 + 10), 1e-9);
}

TEST_F(RequisitionReturnsTest, PendingReturnsAreNotCountedTheReviewRefusesTheOverReturn)
{
    const QString r = requisition({{u"G2"_s, 10, 5}});
    const qint64 source = lineIds(u"LY"_s, r).at(0);
    RR::stage(source, 6, 5);
    const QString first = saveReturn(RR::copyStagedToEntry(u"LT26120500001"_s, u"2026-12-05"_s).number);
    // The first return is still pending, so the full 10 is still allowed.
    EXPECT_EQ(RR::checkQuantity(source, 10), QString());
    RR::stage(source, 6, 5);
    const QString second = saveReturn(RR::copyStagedToEntry(u"LT26120500002"_s, u"2026-12-05"_s).number);
    ASSERT_NE(first, second);

    EXPECT_TRUE(post(u"LT"_s, first).done());
    const Ledger::Outcome refused = post(u"LT"_s, second);
    // Reviewing the second would take 12 of 10, so it is refused and ly_hhsl keeps the first's 6.
    EXPECT_TRUE(refused.refused());
    EXPECT_FALSE(refused.refusal.isEmpty());
    EXPECT_EQ(value(u"select ly_hhsl from jxc_bmlysp where id=?"_s, {source}).toDouble(), 6);
}

} // namespace
