/*
 * Tests the posting engine that reviews documents and writes stock, ledger and receivable/payable
 * rows. It covers the four trade kinds, the stock movement kinds and the settlement dialog, and
 * checks that a refusal or a failure at any write leaves the database unchanged. PostingTest
 * builds on the ledger fixture: makeDocument saves a pending document, and review or reviewStock
 * then posts it the way its window would. Most tests read results back as blank- or bar-joined
 * text, so an expected value is one string per row. Whole-database dumps taken before and after a
 * call show whether anything was written.
 */
#include "clock.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/checks.h"
#include "ledger/commands.h"
#include "ledger/kinds.h"
#include "ledger/posting.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <QStringList>
#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixture shared by every posting test; each helper opens its own queries, so the helpers can be
// called between reviews in any order.
class PostingTest : public LedgerTest
{
protected:
    // Sales may go below zero unless a test says otherwise: the window has
    // asked its question before the review.
    void SetUp() override
    {
        LedgerTest::SetUp();
        Session::state().paramAllowZeroStockIssue = u"1"_s;
    }

    // Runs one statement in a transaction of its own and commits it, so fixture edits are not left
    // pending when the next review opens its transaction.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }

    // The newest header of a number: the one a window's list shows.
    qint64 headerId(const QString &kind, const QString &number)
    {
        return value(u"select id from "_s + Ledger::kind(kind).header
                         + u" where gl_djh=? order by id desc limit 1"_s,
                     {number})
            .toLongLong();
    }

    // Reviews as the window does: every question of the check answered Yes.
    Ledger::Outcome review(const QString &kind, const QString &number,
                           const std::optional<Ledger::ReviewDialogInput> &dialog = {})
    {
        const qint64 id = headerId(kind, number);
        // Answering every question of checkReview up front stands in for the window's Yes clicks.
        // Ledger::review still runs its own checks inside its transaction, as
        // ReviewRechecksStocktakeAndShortageInsideItsTransaction shows when it is called with no
        // answers.
        return Ledger::review(kind, id, {dialog, Ledger::Answers::allOf(Ledger::checkReview(kind, id))});
    }

    // Enters and reviews a trade document from its window.
    QString posted(const Document &document)
    {
        // makeDocument returns the saved number; the review outcome is dropped, so callers that
        // need the document posted rely on the later assertions to notice a refusal.
        const QString number = makeDocument(document);
        review(document.kind, number);
        return number;
    }

    // A stock window's review: its header edit, then the engine, in one Tx.
    void reviewStock(const QString &kind, const QString &number)
    {
        const Ledger::Kind &k = Ledger::kind(kind);
        Db::Tx tx;
        // The status=0 guard leaves an already reviewed header untouched, and the review writes
        // the checker's name and the clock's date. Because the edit and postStockMovement share
        // one Tx, a Refusal thrown by the engine rolls back the header edit as well.
        Db::execSql(u"update "_s + k.header + u" set "_s + k.statusColumn + u"=1,"_s
                        + k.checkerColumn + u"=?,"_s + k.checkDateColumn
                        + u"=? where gl_djh=? and "_s + k.statusColumn + u"=0"_s,
                    {Session::state().curOperatorName, Clock::todayText(), number});
        Ledger::postStockMovement(kind, number);
        tx.commit();
    }

    // The values of one row as text, blank-separated.
    QString row(const QString &sql, const QVariantList &params)
    {
        // Only the first row is read; an empty result gives "(none)" rather than an empty string,
        // so a missing row cannot pass for a row of blank values.
        const Db::Rows rows = Db::openQuerySelect(sql, params);
        if (rows.isEmpty())
            return u"(none)"_s;
        QStringList values;
        for (int c = 0; c < rows.columns().size(); ++c)
            values << Db::valueText(rows.cell(0, c));
        return values.join(u' ');
    }

    // Collects the first column of every row in query order, as text.
    QStringList column(const QString &sql, const QVariantList &params)
    {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(sql, params))
            out << Db::valueText(r.value(0));
        return out;
    }

    // Reads the document's row in jxc_ysyfk: partner type, partner, kind, kind text, due, paid,
    // remainder, flag and date.
    QString partyRow(const QString &number)
    {
        return row(u"select k_type, k_ghskh, k_djlx, k_djtxt, k_yfje, k_sfje, k_ljje, k_flag, k_rq "
                   "from jxc_ysyfk where gl_djh=?"_s,
                   {number});
    }

    // Serializes the whole account set; equal dumps before and after a call mean the call left no
    // write behind.
    QString dump() { return TestDb::dump(Db::accountSet()); }
};

// ---- The four trade kinds -------------------------------------------------------

TEST_F(PostingTest, EachTradeKindWritesBothLedgersAndTheGoods)
{
    // One trade kind per case. before prepares stock or earlier documents, document builds the
    // document under test, and the QStrings hold the expected rows, with %P standing for the
    // partner.
    struct Case
    {
        const char *name;
        std::function<void(const QString &goods, const QString &partner)> before;
        std::function<Document(const QString &goods, const QString &partner)> document;
        QString ledger;       // the first goods' stock ledger
        QString goods;        // g_kc g_pjjj g_hyj g_cgpl g_xspl g_scjj ghs_sn
        QString party;        // the document's receivable/payable row
        double balance;       // the partner's balance field
        QString quote;        // the customer's price of the goods
        QString log;          // %1 = number
    };
    // The gift suffix marks a line as a gift; the same text reappears appended to the goods name
    // in the ledger rows.
    const QString gift = u"(赠品)"_s;
    // Worked averages: the return takes 2@15 off 10 units worth 120, leaving 8 units worth 90, and
    // 90/8 = 11.25. The receipt owes 120 + 2 boxes at 24 = 168; with 100 paid, 68 remains and
    // becomes the supplier's balance. The sale owes 4@20 = 80 and is paid 50, so the customer's
    // balance is 30.
    const Case cases[] = {
        {"purchase receipt, one line in boxes of 12",
         nullptr,
         [&](const QString &g, const QString &p) {
             return Document{u"CJ"_s, u"2026-12-05"_s, p,
                             {{g, 10, 12}, {g + u"B"_s, 2, 24, 12, u"盒"_s}}, unset, 100};
         },
         u"cj 10@12: 0/0 -> 10 x 12 = 120"_s,
         u"10 12 120 1 0 12 %P"_s,
         u"ghs %P CJ 采购进货单 168 100 68 1 2026-12-05"_s,
         68,
         u"(none)"_s,
         u"进货单%1通过审核，共2种商品"_s},
        {"purchase return at its own price",
         [&](const QString &g, const QString &p) {
             posted({u"CJ"_s, u"2026-12-01"_s, p, {{g, 10, 12}}});
         },
         [&](const QString &g, const QString &p) {
             return Document{u"CT"_s, u"2026-12-06"_s, p, {{g, 2, 15}}, unset, 0};
         },
         u"cj 10@12: 0/0 -> 10 x 12 = 120\nct -2@15: 10/120 -> 8 x 11.25 = 90"_s,
         u"8 11.25 90 0 0 12 %P"_s,
         u"ghs %P CT 采购退货单 -30 0 -30 1 2026-12-06"_s,
         -30,
         u"(none)"_s,
         u"采购退货单%1通过审核，共1种商品"_s},
        {"sale with a gift line",
         [&](const QString &g, const QString &) {
             posted({u"CJ"_s, u"2026-12-01"_s, {}, {{g, 10, 12}}});
         },
         [&](const QString &g, const QString &p) {
             return Document{u"XS"_s, u"2026-12-07"_s, p,
                             {{g, 4, 20}, {g, 1, 0, 1, {}, 1, unset, gift}}, unset, 50};
         },
         u"cj 10@12: 0/0 -> 10 x 12 = 120\nxs 4@20: 10/120 -> 6 x 12 = 72\n"
         u"xs 1@0: 6/72 -> 5 x 12 = 60"_s,
         u"5 12 60 1 2 12 100001"_s,
         u"kh %P XS 商品销售单 80 50 30 1 2026-12-07"_s,
         30,
         u"20 最近交易价 2026-12-12 admin"_s,
         u"审核销售单%1，共2种商品"_s},
        {"sales return",
         [&](const QString &g, const QString &p) {
             posted({u"CJ"_s, u"2026-12-01"_s, {}, {{g, 10, 12}}});
             posted({u"XS"_s, u"2026-12-02"_s, p, {{g, 4, 20}}});
         },
         [&](const QString &g, const QString &p) {
             return Document{u"XT"_s, u"2026-12-08"_s, p, {{g, 1, 20}}, unset, 0};
         },
         u"cj 10@12: 0/0 -> 10 x 12 = 120\nxs 4@20: 10/120 -> 6 x 12 = 72\n"
         u"xt -1@20: 6/72 -> 7 x 12 = 84"_s,
         u"7 12 84 1 0 12 100001"_s,
         u"kh %P XT 顾客退货单 -20 0 -20 1 2026-12-08"_s,
         -20,
         u"20 最近交易价 2026-12-12 admin"_s,
         u"顾客退货单%1通过审核，共1种商品"_s},
    };

    int index = 0;
    for (const Case &c : cases) {
        // Each case gets fresh goods T1..T4, and partners 900001..900004, so ledgers and balances
        // from earlier cases cannot leak into later ones.
        const QString goods = u"T"_s + QString::number(++index);
        const QString partner = u"90000"_s + QString::number(index);
        makeGoods(goods, u"螺丝"_s);
        makeGoods(goods + u"B"_s, u"垫片"_s);
        const Document document = c.document(goods, partner);
        // Purchase kinds (CJ, CT) start with C and take a supplier; the sale kinds take a
        // customer, who also needs an address.
        const bool supplier = document.kind.startsWith(u'C');
        if (supplier)
            makeSupplier(partner, u"供货商"_s + partner);
        else
            makeCustomer(partner, u"客户"_s + partner, u"北京路1号"_s);
        // before runs after the partner exists so that its earlier documents can name that
        // partner.
        if (c.before)
            c.before(goods, partner);

        const QString number = makeDocument(document);
        const Ledger::Outcome outcome = review(document.kind, number);
        EXPECT_TRUE(outcome.done()) << c.name;
        EXPECT_EQ(outcome.number, number) << c.name;

        // ledgerText lines read "kind qty@price: old stock/old value -> new stock x average = new
        // value", with returns shown as negative quantities.
        EXPECT_EQ(ledgerText(goods), c.ledger) << c.name;
        // The receipt case sets ghs_sn to its supplier. The sale cases keep 100001, left by an
        // earlier receipt saved with no partner.
        EXPECT_EQ(row(u"select g_kc, g_pjjj, g_hyj, g_cgpl, g_xspl, g_scjj, ghs_sn from jxc_goods "
                      "where g_sn=?"_s,
                      {goods}),
                  QString(c.goods).replace(u"%P"_s, partner))
            << c.name;
        // The sign of the due amount follows the document's direction: both return kinds store
        // negative due and remainder.
        EXPECT_EQ(partyRow(number), QString(c.party).replace(u"%P"_s, partner)) << c.name;
        EXPECT_EQ(partyBalanceField(supplier ? u"ghs"_s : u"kh"_s, partner), c.balance) << c.name;
        // Only sales and sales returns leave a customer price in jxc_khbj; the purchase cases
        // expect no row.
        EXPECT_EQ(row(u"select kb_dj, kb_note, kb_date, a_name from jxc_khbj where kh_sn=? and g_sn=?"_s,
                      {partner, goods}),
                  c.quote)
            << c.name;
        // Each kind writes its own log wording; %1 is filled with the posted number.
        EXPECT_EQ(logNotes().last(), c.log.arg(number)) << c.name;
        const Ledger::Kind &k = Ledger::kind(document.kind);
        // Kind supplies the header table and the names of its status, checker and check-date
        // columns; a review sets status 1, the reviewer and the fixture clock's date.
        EXPECT_EQ(row(u"select "_s + k.statusColumn + u", "_s + k.checkerColumn + u", "_s
                          + k.checkDateColumn + u" from "_s + k.header + u" where gl_djh=?"_s,
                      {number}),
                  u"1 admin 2026-12-12"_s)
            << c.name;
    }
    // Boxes of 12 enter the ledger in base units at the base price.
    EXPECT_EQ(ledgerText(u"T1B"_s), u"cj 24@2: 0/0 -> 24 x 2 = 48"_s);
}

TEST_F(PostingTest, SaleRowsCarryCustomerCostProfitAndGiftMark)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    makeCustomer(u"300001"_s, u"客户甲"_s, u"北京路1号"_s);
    posted({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 10, 12}}});
    const QString number = posted({u"XS"_s, u"2026-12-07 09:30:00"_s, u"300001"_s,
                                   {{u"G1"_s, 4, 20, 1, {}, 1, unset, {}, u"急件"_s},
                                    {u"G1"_s, 1, 0, 1, {}, 1, unset, u"(赠品)"_s}},
                                   unset, unset, 1, u"备注一"_s});
    // Ledger rows must point back through id2 to the sale line they came from, so the line ids are
    // read first.
    const QStringList lineIds =
        column(u"select id from jxc_lsxssp where gl_djh=? order by id"_s, {number});
    // The ledger row joins the customer's name and address, the header's date with time and note,
    // the line's own text in t_ph, and the reviewer. The gift line's goods name gets the gift
    // suffix.
    EXPECT_EQ(column(u"select g_name || '|' || ghs_sn || '|' || ghs_name || '|' || ck_name || '|' "
                     "|| gl_kdrq || '|' || gl_note || '|' || t_ph || '|' || gl_checker || '|' "
                     "|| gl_chkrq || '|' || id2 from jxc_goodslist where gl_djh=? order by id"_s,
                     {number}),
              (QStringList{u"螺丝|300001|客户甲|北京路1号|2026-12-07 09:30:00|备注一|急件|admin|"
                           u"2026-12-12|"_s
                               + lineIds[0],
                           u"螺丝(赠品)|300001|客户甲|北京路1号|2026-12-07 09:30:00|备注一||admin|"
                           u"2026-12-12|"_s
                               + lineIds[1]}));
    EXPECT_EQ(column(u"select gl_cbj from jxc_goodslist where gl_djh=? order by id"_s, {number}),
              (QStringList{u"12"_s, u"12"_s}));
    EXPECT_EQ(column(u"select gl_zcb from jxc_goodslist where gl_djh=? order by id"_s, {number}),
              (QStringList{u"48"_s, u"12"_s}));
    EXPECT_EQ(column(u"select gl_lr from jxc_goodslist where gl_djh=? order by id"_s, {number}),
              (QStringList{u"32"_s, u"-12"_s}));
    // The sale lines themselves are stamped with id2 equal to their own id.
    EXPECT_EQ(column(u"select id2 from jxc_lsxssp where gl_djh=? order by id"_s, {number}), lineIds);
}

TEST_F(PostingTest, GiftLinesNeverSetTheCustomersPrice)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    makeCustomer(u"300001"_s, u"客户甲"_s);
    posted({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 10, 12}}});
    const QString quote =
        u"select kb_dj || ' ' || kb_note from jxc_khbj where kh_sn='300001' and g_sn='G1'"_s;

    // A sale made only of a gift line writes no customer price at all.
    posted({u"XS"_s, u"2026-12-02"_s, u"300001"_s, {{u"G1"_s, 1, 0, 1, {}, 1, unset, u"(赠品)"_s}}});
    EXPECT_EQ(column(quote, {}), QStringList{});

    // Boxes of 12 at 240 quote 20 per base unit; a later gift leaves it.
    addUnit(u"G1"_s, u"盒"_s, 12);
    // Half a box of 12 at 240 per box is 6 base units for 120, so the quote is 240/12 = 20 per
    // base unit.
    posted({u"XS"_s, u"2026-12-03"_s, u"300001"_s, {{u"G1"_s, 0.5, 240, 12, u"盒"_s}}});
    // The later gift leaves the quote at 20; only the paid sale that follows replaces it with 21.
    posted({u"XS"_s, u"2026-12-04"_s, u"300001"_s, {{u"G1"_s, 1, 0, 1, {}, 1, unset, u"(赠品)"_s}}});
    EXPECT_EQ(column(quote, {}), QStringList{u"20.0 最近交易价"_s});

    posted({u"XS"_s, u"2026-12-05"_s, u"300001"_s, {{u"G1"_s, 1, 21}}});
    EXPECT_EQ(column(quote, {}), QStringList{u"21.0 最近交易价"_s});
}

TEST_F(PostingTest, DiscountGoodsIsCopiedButNeverWalked)
{
    // paramDiscountBalance 1 is set, but the dialog input below passes mode 0 with paid 15 on a
    // due of 20.
    Session::state().paramDiscountBalance = u"1"_s;
    makeGoods(u"G1"_s, u"螺丝"_s);
    posted({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 10, 12}}});
    const QString number = makeDocument({u"XS"_s, u"2026-12-02"_s, {}, {{u"G1"_s, 2, 10}}});
    const auto outcome = review(u"XS"_s, number, Ledger::ReviewDialogInput{15, 0, {}});
    EXPECT_TRUE(outcome.done());

    // The let-off 5 is copied as an extra ledger row on goods 00000000 with quantity 0 and amount
    // −5. The sale line's profit is 20 − 2×12 = −4.
    EXPECT_EQ(column(u"select g_sn || ' ' || gl_sl || ' ' || gl_zje || ' ' || gl_lr from jxc_goodslist "
                     "where gl_djh=? order by id"_s,
                     {number}),
              (QStringList{u"G1 2.0 20.0 -4.0"_s, u"00000000 0.0 -5.0 -5.0"_s}));
    // The discount goods row stays at zero stock, price and count: no stock walk runs over it.
    EXPECT_EQ(row(u"select g_kc, g_pjjj, g_xspl from jxc_goods where g_sn='00000000'"_s, {}),
              u"0 0 0"_s);
    EXPECT_EQ(logNotes().last(), u"审核销售单"_s + number + u"，共1种商品"_s);
    // Settled at the amount paid: what was let off is recorded, the balance stays.
    EXPECT_EQ(row(u"select ls_yfje, ls_sfje, ls_yhje, ls_jsfs from jxc_lsxsd where gl_djh=?"_s,
                  {number}),
              u"20 15 5 0"_s);
    // The party row records the 15 paid as both due and paid, so the customer's remainder is 0.
    EXPECT_EQ(partyRow(number), u"kh 100001 XS 商品销售单 15 15 0 1 2026-12-02"_s);
}

TEST_F(PostingTest, LedgerRowsCarryTheSaleLinesDiscountRateAndOneElsewhere)
{
    // Rows read "g_sn gl_dj gl_sl gl_zje gl_dzl", in line order.
    struct Case
    {
        const char *name;
        Document document;
        QStringList rows;
    };
    // A bottle goods sold in boxes of 24.
    makeGoods(u"G1"_s, u"可乐"_s, u"瓶"_s);
    addUnit(u"G1"_s, u"箱"_s, 24);
    posted({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 100, 1.5}}});
    // Worked: 2 boxes at 48 with rate 0.9 becomes 48 base units at 2 each, 96 × 0.9 = 86.4. 24
    // boxes at 36 becomes 576 units at 1.5, amount 864. Only sale lines keep their rate; gifts,
    // returns, receipts and requisitions store 1.
    const Case cases[] = {
        {"sale of boxes at a rate",
         {u"XS"_s, u"2026-12-02"_s, {}, {{u"G1"_s, 2, 48, 24, u"箱"_s, 0.9}}},
         {u"G1 2 48 86.4 0.9"_s}},
        {"sale lines keep their own rates",
         {u"XS"_s, u"2026-12-02"_s, {}, {{u"G1"_s, 1, 3, 1, {}, 0.85}, {u"G1"_s, 2, 3}}},
         {u"G1 3 1 2.55 0.85"_s, u"G1 3 2 6 1"_s}},
        {"a gift is not a discount",
         {u"XS"_s, u"2026-12-02"_s, {}, {{u"G1"_s, 1, 0, 1, {}, 0.5, unset, u"(赠品)"_s}}},
         {u"G1 0 1 0 1"_s}},
        {"sales return", {u"XT"_s, u"2026-12-02"_s, {}, {{u"G1"_s, 1, 3}}}, {u"G1 3 -1 -3 1"_s}},
        {"purchase receipt", {u"CJ"_s, u"2026-12-02"_s, {}, {{u"G1"_s, 24, 36, 24, u"箱"_s}}},
         {u"G1 1.5 576 864 1"_s}},
        {"purchase return", {u"CT"_s, u"2026-12-02"_s, {}, {{u"G1"_s, 1, 1.5}}},
         {u"G1 1.5 -1 -1.5 1"_s}},
        {"requisition", {u"LY"_s, u"2026-12-02"_s, u"100002"_s, {{u"G1"_s, 1, 1.5}}},
         {u"G1 1.5 1 1.5 1"_s}},
    };
    for (const Case &c : cases) {
        const QString number = makeDocument(c.document);
        // LY is a stock kind and goes through the header-edit-then-engine path; the others are
        // trade kinds reviewed through Ledger::review.
        if (c.document.kind == u"LY"_s)
            reviewStock(c.document.kind, number);
        else
            review(c.document.kind, number);
        QStringList rows;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select g_sn, gl_dj, gl_sl, gl_zje, gl_dzl from jxc_goodslist where gl_djh=? "
                 "order by id"_s,
                 {number})) {
            QStringList values;
            for (int i = 0; i < 5; ++i)
                values << Db::valueText(r.value(i));
            rows << values.join(u' ');
        }
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

TEST_F(PostingTest, BackDatedPostingLeavesTheRatesOfLaterRows)
{
    makeGoods(u"G1"_s, u"可乐"_s);
    posted({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 10, 2}}});
    // A later sale at rate 0.9, which the back-dated sale below will walk over.
    const QString later = posted({u"XS"_s, u"2026-12-05"_s, {}, {{u"G1"_s, 1, 3, 1, {}, 0.9}}});
    // A row written before sales carried their rate has none; a walk over
    // it to recompute the stock must not make one up.
    exec(u"update jxc_goodslist set gl_dzl=null where gl_djh=?"_s, {later});

    // Posting on an earlier date than the existing sale recomputes the later row: 10 − 2 = 8 and 8
    // − 1 = 7, at average 2 throughout.
    posted({u"XS"_s, u"2026-12-03"_s, {}, {{u"G1"_s, 2, 3, 1, {}, 0.8}}});
    EXPECT_EQ(ledgerText(u"G1"_s),
              u"cj 10@2: 0/0 -> 10 x 2 = 20\nxs 2@3: 10/20 -> 8 x 2 = 16\n"
              u"xs 1@3: 8/16 -> 7 x 2 = 14"_s);
    // The walk keeps the nulled rate null instead of writing 1 or the new sale's 0.8.
    EXPECT_EQ(value(u"select coalesce(gl_dzl,'none') from jxc_goodslist where gl_djh=?"_s, {later}),
              u"none"_s);
}

TEST_F(PostingTest, MissingPartnerIsJoinedAsEmpty)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    makeGoods(u"G2"_s, u"垫片"_s);
    // Partner 999999 exists in no partner table: the lines keep its code with an empty name, and
    // the party row is still written for 10×12 + 5×4 = 140.
    const QString cj =
        posted({u"CJ"_s, u"2026-12-01"_s, u"999999"_s, {{u"G1"_s, 10, 12}, {u"G2"_s, 5, 4}}});
    EXPECT_EQ(column(u"select g_sn || '|' || ghs_sn || '|' || ghs_name from jxc_goodslist "
                     "where gl_djh=? order by id"_s,
                     {cj}),
              (QStringList{u"G1|999999|"_s, u"G2|999999|"_s}));
    EXPECT_EQ(partyRow(cj), u"ghs 999999 CJ 采购进货单 140 140 0 1 2026-12-01"_s);

    // The same holds for an unknown customer, whose name and address are empty; the stock still
    // drops from 10 to 9.
    const QString xs = posted({u"XS"_s, u"2026-12-02"_s, u"888888"_s, {{u"G1"_s, 1, 20}}});
    EXPECT_EQ(row(u"select ghs_sn || '|' || ghs_name || '|' || ck_name from jxc_goodslist "
                  "where gl_djh=?"_s,
                  {xs}),
              u"888888||"_s);
    EXPECT_EQ(goodsState(u"G1"_s).stock, 9);
}

// ---- Refusals --------------------------------------------------------------------

TEST_F(PostingTest, MissingGoodsRefusesBeforeAnyWrite)
{
    makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 12, 100);
    makeGoods(u"GX"_s, u"已删除"_s, u"个"_s, 12, 100);
    const QString refusal = u"单据中的商品：GX，在商品资料中不存在，不能审核！"_s;

    // Every kind, trade and stock, must refuse a document whose goods was deleted after saving. GX
    // sits between two G1 lines, so refusing only at its line would mean the first G1 line had
    // already been posted.
    for (const char *code : {"CJ", "CT", "XS", "XT", "LY", "LT", "SC", "ST", "PD"}) {
        const QString kind = QString::fromLatin1(code);
        const QString number = makeDocument(
            {kind, u"2026-12-01"_s, {}, {{u"G1"_s, 1, 12}, {u"GX"_s, 1, 12}, {u"G1"_s, 2, 12}}});
        // GX is deleted after the save, so the document still lists it.
        exec(u"delete from jxc_goods where g_sn='GX'"_s);
        const QString before = dump();

        // Trade kinds refuse through the outcome; the stock kinds are reached directly, where the
        // engine throws Ledger::Refusal.
        if (Ledger::kind(kind).family == Ledger::Family::Trade) {
            const Ledger::Outcome outcome = review(kind, number);
            EXPECT_TRUE(outcome.refused()) << code;
            EXPECT_EQ(outcome.refusal, refusal) << code;
        } else {
            Db::Tx tx;
            const Ledger::Kind &k = Ledger::kind(kind);
            Db::execSql(u"update "_s + k.header + u" set "_s + k.statusColumn
                            + u"=1 where gl_djh=?"_s,
                        {number});
            // This dump holds the header edit, so it isolates what postStockMovement itself wrote
            // before refusing.
            const QString edited = dump();
            try {
                Ledger::postStockMovement(kind, number);
                ADD_FAILURE() << code << ": posted";
            } catch (const Ledger::Refusal &r) {
                EXPECT_EQ(r.text(), refusal) << code;
            }
            EXPECT_EQ(dump(), edited) << code << ": wrote before refusing";
        }
        // The Tx was never committed, so leaving its scope undoes the header edit too.
        EXPECT_EQ(dump(), before) << code;
        // GX is recreated for the next kind, whose makeDocument needs it to exist.
        makeGoods(u"GX"_s, u"已删除"_s, u"个"_s, 12, 100);
    }
}

TEST_F(PostingTest, LineWhoseLedgerRowIsNotWrittenRefusesTheWholeReview)
{
    makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 12, 100);
    makeGoods(u"G2"_s, u"垫片"_s, u"个"_s, 12, 100);
    // The goods passes the check before posting, but its ledger row is
    // silently not written: the review must not go on without it.
    exec(u"create temp trigger skip_g1 before insert on jxc_goodslist when new.g_sn='G1' "
         "begin select raise(ignore); end"_s);
    // The trigger drops G1's ledger insert without an error; the engine must notice the missing
    // row and refuse with the same text as for missing goods.
    const QString refusal = u"单据中的商品：G1，在商品资料中不存在，不能审核！"_s;

    for (const char *code : {"CJ", "CT", "XS", "XT", "LY", "LT", "SC", "ST", "PD"}) {
        const QString kind = QString::fromLatin1(code);
        const Ledger::Kind &k = Ledger::kind(kind);
        // The first line posts before the second is refused.
        const QString number =
            makeDocument({kind, u"2026-12-01"_s, {}, {{u"G2"_s, 1, 12}, {u"G1"_s, 2, 12}}});
        const QString before = dump();
        // The trade refusal must also undo G2's ledger row, which was written before G1's line.
        if (k.family == Ledger::Family::Trade) {
            const Ledger::Outcome outcome = review(kind, number);
            EXPECT_TRUE(outcome.refused()) << code << ": posted";
            EXPECT_EQ(outcome.refusal, refusal) << code;
            EXPECT_EQ(dump(), before) << code;
            continue;
        }
        // The exception leaves the inner scope before commit, so the Tx rolls back the header edit
        // and G2's row.
        try {
            {
                Db::Tx tx;
                Db::execSql(u"update "_s + k.header + u" set "_s + k.statusColumn
                                + u"=1 where gl_djh=?"_s,
                            {number});
                Ledger::postStockMovement(kind, number);
                tx.commit();
            }
            ADD_FAILURE() << code << ": posted";
        } catch (const Ledger::Refusal &r) {
            EXPECT_EQ(r.text(), refusal) << code;
        }
        EXPECT_EQ(dump(), before) << code;
    }
    // The temp trigger is dropped at the end so it cannot affect later tests on the same
    // connection.
    exec(u"drop trigger temp.skip_g1"_s);
}

TEST_F(PostingTest, ReviewRechecksStocktakeAndShortageInsideItsTransaction)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    // Zero or negative stock issues are refused in this test until the end.
    Session::state().paramAllowZeroStockIssue = u"0"_s;

    // Another workstation posted a stock taking after the window's check.
    const QString cj = makeDocument({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 1, 12}}});
    // setStatus marks the stock taking reviewed without posting it, as if another workstation had
    // posted it after this window's check. That makes the CJ dated before it unreviewable.
    const QString pd = makeDocument({u"PD"_s, u"2026-12-05"_s, {}, {{u"G1"_s, 0}}});
    setStatus(u"PD"_s, pd, 1);
    // Only this receipt is posted, so G1's stock is 3, fewer than the 4 sold or returned below.
    posted({u"CJ"_s, u"2026-12-06"_s, {}, {{u"G1"_s, 3, 12}}});
    const QString xs = makeDocument({u"XS"_s, u"2026-12-06"_s, {}, {{u"G1"_s, 4, 20}}});
    const QString ct = makeDocument({u"CT"_s, u"2026-12-06"_s, {}, {{u"G1"_s, 4, 12}}});

    struct Case
    {
        const char *kind;
        QString number;
        QString refusal;
    };
    const Case cases[] = {
        {"CJ", cj, u"在单据‘"_s + cj + u"’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！"_s},
        {"XS", xs, u"该单据中至少一种商品库存不足，\r\n\r\n“G1”：不能销售！"_s},
        {"CT", ct, u"该单据中至少一种商品库存不足，\r\n\r\n“G1”：不能退货！"_s},
    };
    for (const Case &c : cases) {
        const QString before = dump();
        const QString kind = QString::fromLatin1(c.kind);
        // The review is called with no answers, so these refusals come from checks run inside the
        // review's own transaction, and each dump must stay unchanged.
        const Ledger::Outcome outcome = Ledger::review(kind, headerId(kind, c.number));
        EXPECT_TRUE(outcome.refused()) << c.kind;
        EXPECT_EQ(outcome.refusal, c.refusal) << c.kind;
        EXPECT_EQ(dump(), before) << c.kind;
    }

    // With negative stock allowed the window asked, and the review goes on.
    Session::state().paramAllowZeroStockIssue = u"1"_s;
    // With negative stock allowed, 3 − 4 leaves −1.
    EXPECT_TRUE(review(u"XS"_s, xs).done());
    EXPECT_EQ(goodsState(u"G1"_s).stock, -1);
}

TEST_F(PostingTest, RoutinesNeedATransactionAndAReviewedHeader)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    const QString cj = makeDocument({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 1, 12}}});
    const QString ly = makeDocument({u"LY"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 1, 12}}});
    // Outside any transaction both routines throw DbError instead of opening one themselves.
    EXPECT_THROW(Ledger::postPurchaseReceipt(cj), DbError);
    EXPECT_THROW(Ledger::postStockMovement(u"LY"_s, ly), DbError);

    const QString before = dump();
    {
        // This Tx is never committed; everything in it is rolled back when it ends.
        Db::Tx tx;
        // Still entered: posting it would put a pending document in the books.
        EXPECT_THROW(Ledger::postPurchaseReceipt(cj), DbError);
        EXPECT_THROW(Ledger::postStockMovement(u"LY"_s, ly), DbError);
        // CJ is a trade kind; the stock movement routine does not accept it.
        EXPECT_THROW(Ledger::postStockMovement(u"CJ"_s, cj), DbError);
        // YS is not given any fixture document here; review with this kind throws DbError as well.
        EXPECT_THROW(Ledger::review(u"YS"_s, 1, {Ledger::ReviewDialogInput{}, {}}), DbError);
    }
    EXPECT_EQ(dump(), before);
}

// ---- Stock movements ---------------------------------------------------------------

TEST_F(PostingTest, StockMovementsWriteTheirRowsAndMoveTheGoods)
{
    struct Case
    {
        const char *kind;
        QList<Line> lines;
        bool afterRequisition; // LT: the requisition LY 3@12 is posted first
        QString ledgerTail;    // rows after "cj 10@12: 0/0 -> 10 x 12 = 120"
        QString goods;         // g_kc g_pjjj g_hyj g_cgpl g_scjj
        QString row;           // ghs_sn ghs_name gl_note gl_zje of the document's row
        QString log;
    };
    // Averages: SC adds 5@15 to 10@12, giving 15 units worth 195 at 13. ST takes 2@15 off, giving
    // 90/8 = 11.25. PD counts 7 against 10 and writes −3 at the average 12. Returns and stock
    // decreases store negative gl_zje.
    const Case cases[] = {
        {"LY", {{u"%G"_s, 3, 12}}, false, u"ly 3@12: 10/120 -> 7 x 12 = 84"_s, u"7 12 84 1 12"_s,
         u"100002 生产部 领用 36"_s, u"部门领用单%1通过审核，共1种商品"_s},
        {"LT", {{u"%G"_s, 2, 12}}, true,
         u"ly 3@12: 10/120 -> 7 x 12 = 84\nlt -2@12: 7/84 -> 9 x 12 = 108"_s, u"9 12 108 1 12"_s,
         u"100002 生产部 领用 -24"_s, u"部门退回单%1通过审核，共1种商品"_s},
        {"SC", {{u"%G"_s, 5, 15}}, false, u"sc 5@15: 10/120 -> 15 x 13 = 195"_s,
         u"15 13 195 2 15"_s, u"100002 生产部 领用 75"_s, u"生产入库单%1通过审核，共1种商品"_s},
        {"ST", {{u"%G"_s, 2, 15}}, false, u"st -2@15: 10/120 -> 8 x 11.25 = 90"_s,
         u"8 11.25 90 0 12"_s, u"100002 生产部 领用 -30"_s, u"生产退库单%1通过审核，共1种商品"_s},
        {"PD", {{u"%G"_s, 7}}, false, u"pd -3@12: 10/120 -> 7 x 12 = 84"_s, u"7 12 84 1 12"_s,
         u"100001 库存盘点 库存盘点 -36"_s, u"库存盘点单通过%1审核，共1个商品"_s},
    };
    for (const Case &c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        const QString goods = u"M"_s + kind;
        makeGoods(goods, u"产品"_s + kind);
        // Each kind gets its own goods holding 10@12 before its movement.
        posted({u"CJ"_s, u"2026-12-01"_s, {}, {{goods, 10, 12}}});
        QList<Line> lines = c.lines;
        for (Line &l : lines)
            l.goods = goods;
        QString requisition;
        // An LT line must name a reviewed requisition line through sourceLine and sourceNumber,
        // and it is dated a day after it.
        if (c.afterRequisition) {
            requisition = makeDocument({u"LY"_s, u"2026-12-02"_s, u"100002"_s, {{goods, 3, 12}}});
            reviewStock(u"LY"_s, requisition);
            lines[0].sourceLine =
                value(u"select id from jxc_bmlysp where gl_djh=?"_s, {requisition}).toLongLong();
            lines[0].sourceNumber = requisition;
        }
        // A stock taking has no partner; its row gets 100001 and its own name and note.
        const QString partner = kind == u"PD"_s ? QString() : u"100002"_s;
        const QString number =
            makeDocument({kind, c.afterRequisition ? u"2026-12-03"_s : u"2026-12-02"_s, partner,
                          lines, unset, unset, 1, u"领用"_s});
        reviewStock(kind, number);

        EXPECT_EQ(ledgerText(goods), u"cj 10@12: 0/0 -> 10 x 12 = 120\n"_s + c.ledgerTail) << c.kind;
        EXPECT_EQ(row(u"select g_kc, g_pjjj, g_hyj, g_cgpl, g_scjj from jxc_goods where g_sn=?"_s,
                      {goods}),
                  c.goods)
            << c.kind;
        EXPECT_EQ(row(u"select ghs_sn, ghs_name, gl_note, gl_zje from jxc_goodslist "
                      "where gl_djh=?"_s,
                      {number}),
                  c.row)
            << c.kind;
        EXPECT_EQ(logNotes().last(), c.log.arg(number)) << c.kind;

        // A return's id2 points at the requisition line it gives back; the other kinds point at
        // their own line.
        if (kind != u"PD"_s) {
            const Ledger::Kind &k = Ledger::kind(kind);
            // id2 names the line (a return's line: the requisition line it gives back).
            const QString expectedId2 = kind == u"LT"_s
                ? QString::number(lines[0].sourceLine)
                : value(u"select id from "_s + k.lines + u" where gl_djh=?"_s, {number});
            EXPECT_EQ(value(u"select id2 from jxc_goodslist where gl_djh=?"_s, {number}), expectedId2)
                << c.kind;
            EXPECT_EQ(value(u"select id2 from "_s + k.lines + u" where gl_djh=?"_s, {number}),
                      expectedId2)
                << c.kind;
        }
        // Returning 2 of the 3 requisitioned records 2 in the source line's ly_hhsl.
        if (c.afterRequisition) {
            EXPECT_EQ(value(u"select ly_hhsl from jxc_bmlysp where gl_djh=?"_s, {requisition}),
                      u"2"_s);
        }
    }
}

TEST_F(PostingTest, RequisitionReturnGivesBackEachRowOnce)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    addUnit(u"G1"_s, u"盒"_s, 12);
    posted({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 100, 12}}});
    // The second requisition line is 3 boxes of 12 at 144, which is 36 base units.
    const QString ly = makeDocument({u"LY"_s, u"2026-12-02"_s, u"100002"_s,
                                     {{u"G1"_s, 5, 12}, {u"G1"_s, 3, 144, 12, u"盒"_s}}});
    reviewStock(u"LY"_s, ly);
    const QStringList source = column(u"select id from jxc_bmlysp where gl_djh=? order by id"_s, {ly});
    // Freshly reviewed requisition lines start with nothing returned and nothing cancelled.
    EXPECT_EQ(column(u"select ly_hhsl || '/' || ly_qxsl from jxc_bmlysp where gl_djh=? order by id"_s,
                     {ly}),
              (QStringList{u"0.0/0.0"_s, u"0.0/0.0"_s}));

    // Two return lines against the first requisition line, one box against the second.
    Line one{u"G1"_s, 1, 12};
    one.sourceLine = source[0].toLongLong();
    one.sourceNumber = ly;
    Line box{u"G1"_s, 1, 144, 12, u"盒"_s};
    box.sourceLine = source[1].toLongLong();
    box.sourceNumber = ly;
    // Two return lines point at the same first source line; each adds its own quantity there
    // rather than one replacing the other.
    const QString lt = makeDocument({u"LT"_s, u"2026-12-03"_s, u"100002"_s, {one, one, box}});
    reviewStock(u"LT"_s, lt);

    // The first source line shows 1 + 1 = 2; the box line shows 1, counted in its own unit, while
    // its ledger row below carries 12 base units.
    EXPECT_EQ(column(u"select ly_hhsl from jxc_bmlysp where gl_djh=? order by id"_s, {ly}),
              (QStringList{u"2"_s, u"1"_s}));
    EXPECT_EQ(column(u"select gl_sl || '@' || gl_dj from jxc_goodslist where gl_djh=? order by id"_s,
                     {lt}),
              (QStringList{u"-1.0@12.0"_s, u"-1.0@12.0"_s, u"-12.0@12.0"_s}));
    // 100 received, 5 and 36 issued, 2 and 12 returned: 73.
    EXPECT_EQ(goodsState(u"G1"_s).stock, 100 - 5 - 36 + 2 + 12);
    EXPECT_EQ(logNotes().last(), u"部门退回单"_s + lt + u"通过审核，共3种商品"_s);
}

// ---- The review of a purchase or sales document -------------------------------------

TEST_F(PostingTest, WindowReviewRecordsWhatASettledDocumentLetOff)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    // The trailing arguments are due, paid and settlement mode. The receipt uses mode 0, settled
    // at the amount paid; the sale uses mode 1, with the rest going to the account.
    const QString cj = makeDocument({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 6, 10}}, 60, 50, 0});
    const QString xs = makeDocument({u"XS"_s, u"2026-12-02"_s, {}, {{u"G1"_s, 1, 20}}, 20, 15, 1});
    EXPECT_TRUE(review(u"CJ"_s, cj).done());
    EXPECT_TRUE(review(u"XS"_s, xs).done());
    // Settling at the paid amount records 60 − 50 = 10 as let off; the reviewer and the clock's
    // date are stored too.
    EXPECT_EQ(row(u"select j_yfje, j_sfje, j_yhje, j_jsfs, j_status, j_checker, j_chkrq from jxc_jhd "
                  "where gl_djh=?"_s,
                  {cj}),
              u"60 50 10 0 1 admin 2026-12-12"_s);
    // In the party row the receipt then owes only the 50 paid, with nothing left over.
    EXPECT_EQ(partyRow(cj), u"ghs 100001 CJ 采购进货单 50 50 0 1 2026-12-01"_s);
    // Rest to the account: nothing let off, the balance grows.
    EXPECT_EQ(row(u"select ls_yhje, ls_status from jxc_lsxsd where gl_djh=?"_s, {xs}), u"0 1"_s);
    // Resting on the account keeps the due at 20 and leaves a remainder of 5, which becomes the
    // customer's balance.
    EXPECT_EQ(partyRow(xs), u"kh 100001 XS 商品销售单 20 15 5 1 2026-12-02"_s);
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"100001"_s), 5);
}

TEST_F(PostingTest, DialogReviewSettlesAtThePaidAmountInBothModes)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    makeGoods(u"G2"_s, u"垫片"_s);
    makeGoods(u"G3"_s, u"铁丝"_s);
    struct Case
    {
        const char *kind;
        const char *mode;
        QStringList amounts; // the document's ledger amounts in line order
        QString header;      // due paid let-off settlement
    };
    // Lines are 10, 20 and 30, due 60, paid 50. In mode 0 the 10 let off is spread as 3.33 per
    // line and the last line takes 3.34, so 6.67 + 16.67 + 26.66 = 50 and the header shows 50 due.
    // In mode 1 the lines stay and a −10 discount line is added, with 10 recorded as let off.
    const Case cases[] = {
        {"CJ", "0", {u"6.67"_s, u"16.67"_s, u"26.66"_s}, u"50 50 0 0"_s},
        {"CJ", "1", {u"10"_s, u"20"_s, u"30"_s, u"-10"_s}, u"60 50 10 0"_s},
        {"XS", "0", {u"6.67"_s, u"16.67"_s, u"26.66"_s}, u"50 50 0 0"_s},
        {"XS", "1", {u"10"_s, u"20"_s, u"30"_s, u"-10"_s}, u"60 50 10 0"_s},
    };
    for (const Case &c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        // The mode comes from the session parameter; the dialog's own mode field is 0 in every
        // case.
        Session::state().paramDiscountBalance = QString::fromLatin1(c.mode);
        const QString number = makeDocument(
            {kind, u"2026-12-01"_s, {}, {{u"G1"_s, 1, 10}, {u"G2"_s, 2, 10}, {u"G3"_s, 3, 10}}});
        const auto outcome = review(kind, number, Ledger::ReviewDialogInput{50, 0, u"按实付"_s});
        EXPECT_TRUE(outcome.done()) << c.kind << c.mode;

        EXPECT_EQ(column(u"select gl_zje from jxc_goodslist where gl_djh=? order by id"_s, {number}),
                  c.amounts)
            << c.kind << c.mode;
        // Whichever mode is used, the posted amounts sum to the paid 50 within two decimals.
        EXPECT_TRUE(Db::sameAmount(
            this->number(u"select sum(gl_zje) from jxc_goodslist where gl_djh=?"_s, {number}), 50, 2))
            << c.kind << c.mode;
        const QString header = kind == u"CJ"_s
            ? u"select j_yfje, j_sfje, j_yhje, j_jsfs from jxc_jhd where gl_djh=?"_s
            : u"select ls_yfje, ls_sfje, ls_yhje, ls_jsfs from jxc_lsxsd where gl_djh=?"_s;
        EXPECT_EQ(row(header, {number}), c.header) << c.kind << c.mode;
        EXPECT_EQ(row(u"select k_yfje, k_sfje, k_ljje from jxc_ysyfk where gl_djh=?"_s, {number}),
                  u"50 50 0"_s)
            << c.kind << c.mode;
    }
    // Every case settled exactly what it paid, so neither partner's balance moved.
    EXPECT_EQ(partyBalanceField(u"ghs"_s, u"100001"_s), 0);
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"100001"_s), 0);
}

TEST_F(PostingTest, DialogReviewStoresPaidSettlementAndEscapedNote)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    posted({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 100, 10}}});
    // Longer than the note column's 200 characters.
    const QString longNote = u"  a'b(c)"_s + QString(250, u'x') + u"  "_s;

    struct Case
    {
        const char *kind;
        Ledger::ReviewDialogInput input;
        QString header; // due paid note-length note-start
        QString party;  // k_yfje k_sfje
    };
    // The note is trimmed, capped at 200 characters and escaped. Sale and receipt turn the quote
    // and both parentheses into full-width forms; returns turn only the quote, and store due and
    // paid negated, so 4@20 gives −80 and a refund of 30 gives −30.
    const Case cases[] = {
        // Rest to the account: lines and due stay, the balance grows.
        {"XS", {50, 1, longNote}, u"80 50 200 a‘b（c）xxx"_s, u"80 50"_s},
        {"CJ", {50, 1, longNote}, u"80 50 200 a‘b（c）xxx"_s, u"80 50"_s},
        // Returns keep their light escaping and store the refund negated.
        {"XT", {30, 1, longNote}, u"-80 -30 200 a‘b(c)xxx"_s, u"-80 -30"_s},
        {"CT", {30, 1, longNote}, u"-80 -30 200 a‘b(c)xxx"_s, u"-80 -30"_s},
    };
    for (const Case &c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        const Ledger::Kind &k = Ledger::kind(kind);
        const QString number = makeDocument({kind, u"2026-12-02"_s, {}, {{u"G1"_s, 4, 20}}});
        // Mode 1 rests the rest on the account, so the line amount stays at the full 80 in every
        // case.
        EXPECT_TRUE(review(kind, number, c.input).done()) << c.kind;
        EXPECT_EQ(row(u"select "_s + k.dueColumn + u", "_s + k.paidColumn + u", length("_s
                          + k.noteColumn + u"), substr("_s + k.noteColumn + u", 1, 9) from "_s
                          + k.header + u" where gl_djh=?"_s,
                      {number}),
                  c.header)
            << c.kind;
        EXPECT_EQ(row(u"select k_yfje, k_sfje from jxc_ysyfk where gl_djh=?"_s, {number}), c.party)
            << c.kind;
        EXPECT_EQ(column(u"select "_s + k.lineAmountColumn + u" from "_s + k.lines
                             + u" where gl_djh=?"_s,
                         {number}),
                  QStringList{u"80"_s})
            << c.kind;
    }
}

TEST_F(PostingTest, ReceiptReviewThatSettlesNothingDropsTheSavedDiscountLine)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    // With the discount balance on, the settle routine below can leave a discount line on the
    // saved receipt.
    Session::state().paramDiscountBalance = u"1"_s;
    struct Case
    {
        const char *name;
        Ledger::ReviewDialogInput input;
        QStringList amounts; // the posted ledger amounts in line order
        QString header;      // due paid let-off settlement
    };
    // Resting on the account or paying the full due removes the saved −10 line. Paying 55 replaces
    // it with −5 and records 5 let off.
    const Case cases[] = {
        {"rest to the account", {45, 1, {}}, {u"60"_s}, u"60 45 0 1"_s},
        {"at the amount paid, paid = due", {60, 0, {}}, {u"60"_s}, u"60 60 0 0"_s},
        {"at the amount paid, another amount", {55, 0, {}}, {u"60"_s, u"-5"_s}, u"60 55 5 0"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Saved at the amount paid 50: the save left a discount line of -10.
        const QString number =
            makeDocument({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 6, 10}}, 60, 50, 0});
        {
            Db::Tx tx;
            // settlePurchaseByPaid is given paid 50 and due 60; it needs a committed Tx, as the
            // other routines do.
            Ledger::settlePurchaseByPaid(number, 50, 60);
            tx.commit();
        }
        ASSERT_EQ(column(u"select jh_zje from jxc_jhsp where gl_djh=? order by id"_s, {number}),
                  (QStringList{u"60"_s, u"-10"_s}));
        // Each case saves a fresh receipt, so one case's rewritten lines cannot feed the next.
        EXPECT_TRUE(review(u"CJ"_s, number, c.input).done());
        EXPECT_EQ(column(u"select gl_zje from jxc_goodslist where gl_djh=? order by id"_s, {number}),
                  c.amounts);
        EXPECT_EQ(row(u"select j_yfje, j_sfje, j_yhje, j_jsfs from jxc_jhd where gl_djh=?"_s,
                      {number}),
                  c.header);
    }
}

TEST_F(PostingTest, DialogAmountPaidIsRoundedToTheTotalDecimals)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    posted({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 100, 10}}});
    // Totals are rounded to 0 decimals, so a paid amount of 12.5 is stored as 13.
    Session::state().paramRoundTotals = u"1"_s;
    Session::state().paramTotalDecimals = u"0"_s;
    const QString cj = makeDocument({u"CJ"_s, u"2026-12-02"_s, {}, {{u"G1"_s, 2, 10}}});
    const QString ct = makeDocument({u"CT"_s, u"2026-12-02"_s, {}, {{u"G1"_s, 2, 10}}});
    EXPECT_TRUE(review(u"CJ"_s, cj, Ledger::ReviewDialogInput{12.5, 1, {}}).done());
    EXPECT_TRUE(review(u"CT"_s, ct, Ledger::ReviewDialogInput{12.5, 1, {}}).done());
    EXPECT_EQ(row(u"select j_sfje from jxc_jhd where gl_djh=?"_s, {cj}), u"13"_s);
    // The return stores the rounded refund negated.
    EXPECT_EQ(row(u"select th_sfje from jxc_thd where gl_djh=?"_s, {ct}), u"-13"_s);
}

TEST_F(PostingTest, AlreadyReviewedDocumentOnlyLosesItsCopies)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    for (const char *code : {"CJ", "XS"}) {
        const QString kind = QString::fromLatin1(code);
        const Ledger::Kind &k = Ledger::kind(kind);
        const QString number = posted({kind, u"2026-12-01"_s, {}, {{u"G1"_s, 1, 12}}});
        const qint64 reviewed = headerId(kind, number);

        // The same document saved again by its operator, and reviewed twice.
        for (bool viaCopy : {false, true}) {
            const QString before = dump();
            // The last argument saves again under an existing number, creating a second header for
            // the already reviewed document.
            makeDocument({kind, u"2026-12-01"_s, {}, {}, unset, unset, 1, {}, number});
            const qint64 copy = headerId(kind, number);
            // Reviewing the reviewed header or its new copy both change nothing in the books; only
            // a review through the original header reports the number back.
            const Ledger::Outcome outcome = Ledger::review(kind, viaCopy ? copy : reviewed);
            EXPECT_EQ(outcome.status, Ledger::Outcome::Status::Unchanged) << code;
            EXPECT_EQ(outcome.number, viaCopy ? QString() : number) << code;
            // The dump is taken before the copy is saved, so equality shows that the review
            // deleted the copy.
            EXPECT_EQ(dump(), before) << code << (viaCopy ? " via the copy" : "");
        }
        // After two copies and two reviews, one header and one party row remain per number.
        EXPECT_EQ(value(u"select count(*) from "_s + k.header + u" where gl_djh=?"_s, {number}),
                  u"1"_s);
        EXPECT_EQ(value(u"select count(*) from jxc_ysyfk where gl_djh=?"_s, {number}), u"1"_s);
    }
}

TEST_F(PostingTest, DuplicatedNumberPostsTheDocumentUnderReview)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    makeGoods(u"G2"_s, u"垫片"_s);
    makeOperator(u"张三"_s, u"100001"_s);

    // Two workstations saved different receipts under one number.
    const QString number = makeDocument(
        {u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 1, 10}}, unset, unset, 1, {}, {}, u"张三"_s});
    // A second receipt is saved under the first one's number, and headerId picks it as the newest.
    makeDocument({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G2"_s, 2, 5}}, unset, unset, 1, {}, number});
    const qint64 mine = headerId(u"CJ"_s, number);

    // Only the header under review, the G2 receipt worth 2×5 = 10, is posted under the number.
    const Ledger::Outcome outcome = Ledger::review(u"CJ"_s, mine);
    EXPECT_TRUE(outcome.done());
    EXPECT_EQ(outcome.number, number);
    EXPECT_EQ(column(u"select g_sn from jxc_goodslist where gl_djh=? order by id"_s, {number}),
              QStringList{u"G2"_s});
    EXPECT_EQ(partyRow(number), u"ghs 100001 CJ 采购进货单 10 10 0 1 2026-12-01"_s);
    // The other operator's receipt went to a new number of its date, still pending.
    const QString other = value(u"select gl_djh from jxc_jhd where a_name='张三'"_s);
    EXPECT_NE(other, number);
    EXPECT_TRUE(other.startsWith(u"CJ261201"_s));
    EXPECT_EQ(row(u"select j_status, j_yfje from jxc_jhd where gl_djh=?"_s, {other}), u"0 10"_s);
    EXPECT_EQ(column(u"select g_sn from jxc_jhsp where gl_djh=?"_s, {other}), QStringList{u"G1"_s});

    // A receipt saved under the number of a reviewed one is posted under a
    // number of its own.
    makeDocument({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 3, 10}}, unset, unset, 1, {}, number,
                  u"张三"_s});
    // A receipt saved under an already reviewed number is posted under a new number. The reviewed
    // number's ledger keeps only G2.
    const Ledger::Outcome late = Ledger::review(u"CJ"_s, headerId(u"CJ"_s, number));
    EXPECT_TRUE(late.done());
    EXPECT_NE(late.number, number);
    EXPECT_EQ(column(u"select g_sn || ' ' || gl_sl from jxc_goodslist where gl_djh=?"_s, {late.number}),
              QStringList{u"G1 3.0"_s});
    EXPECT_EQ(column(u"select g_sn from jxc_goodslist where gl_djh=? order by id"_s, {number}),
              QStringList{u"G2"_s});
    // G1's stock is the 3 posted by the late receipt; the pending receipt of 1 added nothing.
    EXPECT_EQ(goodsState(u"G1"_s).stock, 3);
}

// ---- Nothing half-written ----------------------------------------------------------

TEST_F(PostingTest, FailureAtAnyWriteOfAReviewLeavesNoTrace)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    makeGoods(u"G2"_s, u"垫片"_s);
    makeCustomer(u"300001"_s, u"客户甲"_s);
    posted({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 10, 12}, {u"G2"_s, 10, 5}}});
    posted({u"XS"_s, u"2026-12-03"_s, u"300001"_s, {{u"G1"_s, 1, 18}}});
    const QString ly = makeDocument({u"LY"_s, u"2026-12-02"_s, u"100002"_s, {{u"G1"_s, 3, 12}}});
    reviewStock(u"LY"_s, ly);
    Line back{u"G1"_s, 1, 12};
    back.sourceLine = value(u"select id from jxc_bmlysp where gl_djh=?"_s, {ly}).toLongLong();
    back.sourceNumber = ly;

    // Mode 0: the dialog below settles 2@20 + 1@8 = 48 at the paid 45, spreading the 3 let off
    // over the lines.
    Session::state().paramDiscountBalance = u"0"_s;
    const QString xs = makeDocument({u"XS"_s, u"2026-12-02"_s, u"300001"_s,
                                     {{u"G1"_s, 2, 20}, {u"G2"_s, 1, 8}}});
    const QString lt = makeDocument({u"LT"_s, u"2026-12-02"_s, u"100002"_s, {back}});

    // leastWrites is a floor on the writes a successful run must take, so the loop below must have
    // injected failures at that many points.
    struct Case
    {
        const char *name;
        int leastWrites;
        std::function<void()> command;
    };
    // The sale is dated 12-02, before the sale already posted on 12-03, so its review also walks
    // and rewrites that later ledger row.
    const Case cases[] = {
        {"back-dated sale settled from the dialog", 15,
         [&] { review(u"XS"_s, xs, Ledger::ReviewDialogInput{45, 0, u"note"_s}); }},
        {"requisition return", 5,
         [&] {
             Db::Tx tx;
             Db::execSql(u"update jxc_bmlyd set ly_status=1 where gl_djh=?"_s, {lt});
             Ledger::postStockMovement(u"LT"_s, lt);
             tx.commit();
         }},
    };
    for (const Case &c : cases) {
        const QString snapshot = dump();
        // The hook throws at the n-th write. n rises by one each round until a run finishes, so
        // every write point is failed once in turn.
        for (int n = 1;; ++n) {
            int writes = 0;
            // writes is counted separately for each n; the hook captures writes and n by reference
            // and is cleared before they go out of scope.
            Db::setWriteHook([&](const QString &) {
                if (++writes == n)
                    throw std::runtime_error("injected failure");
            });
            bool failed = false;
            try {
                c.command();
            } catch (const std::runtime_error &) {
                failed = true;
            }
            Db::setWriteHook({});
            // A run that finishes without the injected exception has passed every write point; it
            // must have taken more writes than the floor for the sweep to count.
            if (!failed) {
                EXPECT_GT(n, c.leastWrites) << c.name;
                break;
            }
            // A failed run must leave the database exactly as before the command, and it must
            // still pass the integrity check.
            ASSERT_EQ(dump(), snapshot) << c.name << ": failing at write " << n;
            ASSERT_TRUE(TestDb::integrityOk(Db::accountSet()));
        }
    }
    // Only the final successful runs remain: the sale is reviewed with 45 paid, and the
    // requisition line shows 1 returned.
    EXPECT_EQ(row(u"select ls_status, ls_sfje from jxc_lsxsd where gl_djh=?"_s, {xs}), u"1 45"_s);
    EXPECT_EQ(value(u"select ly_hhsl from jxc_bmlysp where gl_djh=?"_s, {ly}), u"1"_s);
}

} // namespace
