// The store's whole-document return of a sale and the sales return's query
// reads: a sale copied into the return being entered, and the query that
// finds returns by number and shows their rest as entered.
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledger/documentreads.h"
#include "ledger/documents.h"
#include "ledgerfixture.h"
#include "services/session.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Customer C1; G1 (个, average 2) with a box of 12, G2 (average 8).
class SaleReturnTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        makeGoods(u"G1"_s, u"杯子"_s, u"个"_s, 2, 100);
        makeGoods(u"G2"_s, u"茶叶"_s, u"个"_s, 8, 10);
        // The box of 12 gives a box line a total quantity of 12 and a cost of 2 × 12 = 24.
        addUnit(u"G1"_s, u"箱"_s, 12);
        makeCustomer(u"C1"_s, u"零售甲"_s);
        // Operator B owns the lines that come from another operator in the tests below.
        makeOperator(u"B"_s, u"100001"_s);
    }

    QString dump() { return TestDb::dump(Db::accountSet()); }

    // "gl_djh g_sn th_dj th_dzl th_sl th_zje th_zhje th_zsl dw_name th_cbj a_name g_xlh" of every return line.
    QStringList returnLines()
    {
        QStringList out;
        const Db::Rows rows = Db::openQuerySelect(
            u"select gl_djh, g_sn, th_dj, th_dzl, th_sl, th_zje, th_zhje, th_zsl, dw_name, th_cbj, "
            u"a_name, g_xlh from jxc_xsthsp order by id"_s);
        for (const Db::Row &r : rows) {
            QStringList f;
            // The columns come from the result, so each text follows the select list. The empty
            // g_xlh leaves a trailing space.
            for (const QString &c : rows.columns())
                f << r.text(c);
            out << f.join(u' ');
        }
        return out;
    }
};

TEST_F(SaleReturnTest, AWholeSaleComesOverAsTheOperatorsLinesAtItsPriceAfterTheRate)
{
    // Lines of two operators, a box line at rate 0.9, a gift and the
    // discount line the settlement at the paid amount leaves.
    const QString sale = makeDocument(
        {.kind = u"XS"_s,
         .date = u"2026-12-10"_s,
         .partner = u"C1"_s,
         .lines = {{.goods = u"G1"_s, .qty = 2, .price = 100, .discount = 0.9, .cost = 2},
                   {.goods = u"G1"_s, .qty = 1, .price = 40, .factor = 12, .unit = u"箱"_s, .cost = 2},
                   {.goods = u"G2"_s, .qty = 1, .price = 0, .cost = 8, .gift = u"(赠品)"_s},
                   {.goods = u"00000000"_s, .qty = 1, .price = -10, .cost = 0}},
         .due = 210,
         .paid = 200,
         .note = u"坏了"_s});
    {
        Db::Tx tx;
        // G2's line is moved to operator B with serial SN1. The copy still shows admin on it and
        // keeps SN1.
        Db::execSql(u"update jxc_lsxssp set a_name='B', g_xlh='SN1' where g_sn='G2'"_s);
        tx.commit();
    }

    // The sale is copied into the return entry XT26121210001, dated 2026-12-12.
    const std::optional<Documents::ReturnCopy> copy =
        Documents::copySaleForReturn(sale, u"XT26121210001"_s, u"2026-12-12"_s);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->number, u"XT26121210001"_s);
    EXPECT_EQ(copy->partner, u"C1"_s);
    EXPECT_EQ(copy->partnerName, u"零售甲"_s);
    EXPECT_EQ(copy->note, u"坏了"_s);
    EXPECT_DOUBLE_EQ(copy->paid, 200);
    // The due counts the discount line: 180 + 40 + 0 - 10.
    EXPECT_DOUBLE_EQ(copy->due, 210);
    // The expected rows fold the 0.9 rate into the price: 100 × 0.9 = 90, so 2 × 90 = 180 at rate
    // 1. The box line keeps factor 12 with cost 24. The gift keeps price 0, and the discount line
    // keeps -10 with no unit and cost 0.
    EXPECT_EQ(copy->lines, 4);
    EXPECT_EQ(returnLines(),
              (QStringList{u"XT26121210001 G1 90 1 2 180 180 2 个 2 admin "_s,
                           u"XT26121210001 G1 40 1 1 40 40 12 箱 24 admin "_s,
                           u"XT26121210001 G2 0 1 1 0 0 1 个 8 admin SN1"_s,
                           u"XT26121210001 00000000 -10 1 1 -10 -10 1  0 admin "_s}));
    // The entry's totals are the operator's lines, the discount line included.
    EXPECT_DOUBLE_EQ(Documents::entryTotals(u"XT"_s, copy->number).due, 210);
}

TEST_F(SaleReturnTest, TheCopyTakesAFreshNumberWhenTheEntryNumberIsAnothersAndNothingForAnUnknownSale)
{
    const QString sale = makeDocument(
        {.kind = u"XS"_s, .date = u"2026-12-10"_s, .partner = u"C1"_s, .lines = {{u"G2"_s, 1, 10}}});
    // arrange sets up whatever holds the entry number before the copy. number is the number the
    // copy is expected to use.
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        QString number;
    };
    const Case cases[] = {
        {"free number", [] {}, u"XT26121210001"_s},
        {"another operator's lines",
         [this] { addLines(u"XT"_s, u"XT26121210001"_s, {{u"G1"_s, 1, 3}}, u"B"_s); },
         u"XT26121210002"_s},
        {"a saved return",
         [this] {
             makeDocument({.kind = u"XT"_s, .date = u"2026-12-12"_s, .partner = u"C1"_s,
                           .lines = {{u"G1"_s, 1, 3}}, .number = u"XT26121210001"_s});
         },
         u"XT26121210002"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh database.
        TearDown();
        SetUp();
        const QString again = makeDocument(
            {.kind = u"XS"_s, .date = u"2026-12-10"_s, .partner = u"C1"_s, .lines = {{u"G2"_s, 1, 10}}});
        // The rebuilt sale must get the same number, because the copies below use `sale`, which
        // was taken before the first reset.
        ASSERT_EQ(again, sale);
        c.arrange();
        const auto copy = Documents::copySaleForReturn(sale, u"XT26121210001"_s, u"2026-12-12"_s);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->number, c.number);
        // Exactly one line, the copied G2 line, is written under the number used, and it carries
        // admin.
        EXPECT_EQ(value(u"select count(*) from jxc_xsthsp where gl_djh=? and a_name='admin'"_s, {c.number}),
                  u"1"_s);
    }

    // An unknown sale number and an empty one both yield no copy and write nothing.
    const QString before = dump();
    EXPECT_FALSE(Documents::copySaleForReturn(u"XS26121099999"_s, u"XT26121210001"_s, u"2026-12-12"_s));
    EXPECT_FALSE(Documents::copySaleForReturn(QString(), u"XT26121210001"_s, u"2026-12-12"_s));
    EXPECT_EQ(dump(), before);
}

TEST_F(SaleReturnTest, AFailedWriteInTheCopyLeavesTheBooksAsTheyWere)
{
    const QString sale = makeDocument({.kind = u"XS"_s,
                                       .date = u"2026-12-10"_s,
                                       .partner = u"C1"_s,
                                       .lines = {{u"G1"_s, 2, 3}, {u"G2"_s, 1, 10}}});
    // Another operator's line holds the entry number, so the copy also takes a fresh number and
    // writes more.
    addLines(u"XT"_s, u"XT26121210001"_s, {{u"G1"_s, 1, 3}}, u"B"_s);
    const QString before = dump();
    bool copied = false;
    // failAt moves one write later per pass until a pass ends before the hook throws. That pass's
    // copy succeeds and ends the loop. 20 only bounds the search.
    for (int failAt = 1; failAt < 20 && !copied; ++failAt) {
        SCOPED_TRACE(failAt);
        int writes = 0;
        bool failed = false;
        Db::setWriteHook([&](const QString &) {
            if (++writes == failAt) {
                failed = true;
                throw std::runtime_error("disk full");
            }
        });
        try {
            copied = Documents::copySaleForReturn(sale, u"XT26121210001"_s, u"2026-12-12"_s).has_value();
        } catch (const std::runtime_error &) {
        }
        Db::setWriteHook({});
        // Whenever the hook threw, the dump must equal the state before the copy.
        if (failed) {
            copied = false;
            EXPECT_EQ(dump(), before);
        }
    }
    // Some pass must complete; otherwise the copy needs more writes than the bound allows.
    EXPECT_TRUE(copied);
}

TEST_F(SaleReturnTest, ThePendingReturnsRunByDateWhenAskedElseByNumber)
{
    const QString today = makeDocument({.kind = u"XT"_s, .date = u"2026-12-12"_s, .partner = u"C1"_s,
                                        .lines = {{u"G1"_s, 1, 3}}});
    // Dated before its number's day, as a return whose date changed after
    // its number was given.
    const QString earlier = makeDocument({.kind = u"XT"_s, .date = u"2026-12-10"_s, .partner = u"C1"_s,
                                          .lines = {{u"G2"_s, 1, 10}}, .number = u"XT26121210002"_s});
    const auto numbers = [](const Db::Rows &rows) {
        QStringList out;
        for (const Db::Row &r : rows)
            out << r.text(u"gl_djh"_s);
        return out;
    };
    // Asked to order by date, the return dated 12-10 comes first even though its number is later.
    // Without asking, the order follows the number.
    EXPECT_EQ(numbers(DocumentReads::pendingHeaders(u"XT"_s, {}, {}, true)), (QStringList{earlier, today}));
    EXPECT_EQ(numbers(DocumentReads::pendingHeaders(u"XT"_s, {}, {})), (QStringList{today, earlier}));
}

TEST_F(SaleReturnTest, TheReturnQueryFindsNumbersAndShowsTheRestAsEntered)
{
    const QString n = makeDocument({.kind = u"XT"_s,
                                    .date = u"2026-12-12"_s,
                                    .partner = u"C1"_s,
                                    .lines = {{.goods = u"G1"_s, .qty = 3, .price = 3.3}},
                                    .paid = 5});
    // The return is reviewed so that the reviewed-document queries below can find it.
    const Ledger::Outcome o = Ledger::review(
        u"XT"_s, value(u"select id from jxc_xsthd where gl_djh=?"_s, {n}).toLongLong());
    ASSERT_TRUE(o.done()) << o.refusal.toStdString();

    struct Case
    {
        const char *name;
        QString party;
        bool byNumber;
        int found;
    };
    // The party text matches the customer name. The number's last five digits match only when
    // partyMatchesNumber is set, and "XS" matches neither.
    const Case cases[] = {
        {"customer name", u"零售"_s, false, 1},
        {"number, not asked for", n.right(5), false, 0},
        {"number", n.right(5), true, 1},
        {"neither", u"XS"_s, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentReads::Range range{u"2026-12-01"_s, u"2026-12-12"_s, c.party};
        range.partyMatchesNumber = c.byNumber;
        // All three queries must agree, since there is one document with one goods line.
        EXPECT_EQ(DocumentReads::reviewedDocuments(u"XT"_s, range).count(), c.found);
        EXPECT_EQ(DocumentReads::goodsSummary(u"XT"_s, range).count(), c.found);
        EXPECT_EQ(DocumentReads::ledgerRows(u"XT"_s, {u"xt"_s}, range).count(), c.found);
    }

    DocumentReads::Range range{u"2026-12-01"_s, u"2026-12-12"_s, {}};
    // By default the unpaid amount of the return reads 5 - 9.9 = -4.9, where 9.9 = 3 × 3.3.
    EXPECT_EQ(DocumentReads::reviewedDocuments(u"XT"_s, range)[0].text(u"wfje"_s), u"-4.9"_s);
    // As entered, due 9.9 and paid 5 leave 4.9 unpaid.
    range.unpaidAsEntered = true;
    const Db::Rows shown = DocumentReads::reviewedDocuments(u"XT"_s, range);
    EXPECT_EQ(shown[0].text(u"yfje"_s), u"9.9"_s);
    EXPECT_EQ(shown[0].text(u"sfje"_s), u"5"_s);
    EXPECT_EQ(shown[0].text(u"wfje"_s), u"4.9"_s);
}

} // namespace
