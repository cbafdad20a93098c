/*
 * Tests sales: entering lines under a proposed number, saving the header with a settlement kind
 * and a paid amount, review, the prepayment shortfall question, changing a pending header's date,
 * ledger profit rows, barcode lookups and the sale customer list. The fixture adds goods, two
 * customers, a box unit for G1 with its own barcode and prices, and a customer quote. It also sets
 * the session parameters for auxiliary units and the sale price source. Table-driven tests call
 * TearDown and SetUp per case to start fresh. The failure test counts writes in an uncommitted
 * transaction, then throws at each one and compares dumps.
 */
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/checks.h"
#include "ledger/commands.h"
#include "ledger/documentreads.h"
#include "ledger/documents.h"
#include "ledgerfixture.h"
#include "services/numbering.h"
#include "services/partners.h"
#include "services/session.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// The question expected when C1's prepayment of 50 does not cover the rest of a sale.
const QString prepaymentText =
    u"该客户当前的预付款余额为：50，\r\n\r\n不足以支付本单的金额。\r\n\r\n继续保存吗？"_s;

// Sets only goods, quantity and price; the other LineInput fields keep their defaults.
Documents::LineInput line(const QString &goods, double qty, double price)
{
    Documents::LineInput l;
    l.goods = goods;
    l.qty = qty;
    l.price = price;
    return l;
}

// Customers C1 (retail, quote 3.3 for G1) and C2 (type 1002); G1 with a box
// of 12; G4/G5/G6 at 50/30/20.
class SaleTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        makeGoods(u"G1"_s, u"杯子"_s, u"个"_s, 2, 100);
        makeGoods(u"G4"_s, u"茶壶"_s, u"个"_s, 20, 10);
        makeGoods(u"G5"_s, u"茶盘"_s, u"个"_s, 10, 10);
        makeGoods(u"G6"_s, u"茶巾"_s, u"个"_s, 5, 10);
        makeCustomer(u"C1"_s, u"零售甲"_s);
        makeCustomer(u"C2"_s, u"批发乙"_s);
        Db::Tx tx;
        // G1's two price levels, 3.5 and 3.2, and the barcode the scan tests look up.
        Db::execSql(u"update jxc_goods set g_sj=3.5, g_sj2=3.2, g_sptm='6901000000011' where g_sn='G1'"_s);
        // The box unit of 12 has its own barcode and levels 40 and 38.
        Db::execSql(u"insert into jxc_goodsdw (g_sn,dw_name,g_zhxs,g_sptm,g_sj,g_sj2) "
                    u"values ('G1','箱',12,'6901000000128',40,38)"_s);
        // C2's customer type is what gives it the second price level, 3.2 or 38, in the barcode
        // tests.
        Db::execSql(u"update jxc_khxx set kt_sn='1002' where kh_sn='C2'"_s);
        // A quote for C1 on G1. The retail scan of the base unit must return it in place of the
        // level price.
        Db::execSql(u"insert into jxc_khbj (kh_sn,g_sn,kb_dj) values ('C1','G1',3.3)"_s);
        tx.commit();
        Session::State &s = Session::state();
        s.paramAuxUnits = u"1"_s;
        s.paramSalePriceSource = u"1"_s;
    }

    QString dump() { return TestDb::dump(Db::accountSet()); }

    // Asks numbering for a number on the date, then enters the lines. It returns the number
    // addEntryLines actually used, which the callers then save.
    QString enter(const QList<Documents::LineInput> &lines, const QString &date = u"2026-12-10"_s)
    {
        const QString proposal = Numbering::getNewDjNoForDate(u"jxc_lsxsd"_s, u"gl_djh"_s, u"XS"_s, date);
        return Documents::addEntryLines(u"XS"_s, proposal, date, lines).number;
    }

    // Three lines that add up to a due of 50 + 30 + 20 = 100.
    QString enterThree() { return enter({line(u"G4"_s, 1, 50), line(u"G5"_s, 1, 30), line(u"G6"_s, 1, 20)}); }

    // The cases use settlement 0 to settle at the paid amount and 1 to leave the rest on the
    // customer's account.
    Documents::HeaderInput sale(double paid, int settlement, const QString &customer = u"C1"_s)
    {
        Documents::HeaderInput h;
        h.date = u"2026-12-10"_s;
        h.partner = customer;
        h.paid = paid;
        h.settlement = settlement;
        return h;
    }

    QString lineAmounts(const QString &number)
    {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select g_sn, ls_zje from jxc_lsxssp where gl_djh=? order by id"_s, {number}))
            out << r.text(u"g_sn"_s) + u'=' + r.text(u"ls_zje"_s);
        return out.join(u' ');
    }

    // A receivable row leaving the customer's balance at `balance`.
    void setBalance(const QString &customer, double balance)
    {
        Db::Tx tx;
        // Opening and running amounts both equal the balance, with nothing due or paid. A balance
        // of -50 is read as a prepayment of 50.
        Db::execSql(u"insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_qcje,k_yfje,k_sfje,k_ljje) "
                    u"values ('kh',?,'2026-12-01',?,0,0,?)"_s,
                    {customer, balance, balance});
        tx.commit();
    }
};

// ---- Save ----------------------------------------------------------------------

TEST_F(SaleTest, SaveWritesTheHeaderBySettlementAndSettlesAtThePaidAmount)
{
    // Settling 100 at 90 with paramDiscountBalance 1 adds a discount line of -10 and keeps the due
    // at 100. With 0, the 10 is spread equally, 3.33 per line, with the spare cent taken from the
    // first: 46.66 + 26.67 + 16.67 = 90. Settlement 1 changes no line.
    const struct
    {
        const char *name;
        int settlement;
        QString balance;
        double paid;
        QString header; // ls_yfje ls_sfje ls_jsfs
        QString lines;
    } cases[] = {
        {"discount line", 0, u"1"_s, 90, u"100 90 0"_s, u"G4=50 G5=30 G6=20 00000000=-10"_s},
        {"spread", 0, u"0"_s, 90, u"90 90 0"_s, u"G4=46.66 G5=26.67 G6=16.67"_s},
        {"paid equals due", 0, u"1"_s, 100, u"100 100 0"_s, u"G4=50 G5=30 G6=20"_s},
        {"paid equals due, spread", 0, u"0"_s, 100, u"100 100 0"_s, u"G4=50 G5=30 G6=20"_s},
        {"rest to the account", 1, u"0"_s, 60, u"100 60 1"_s, u"G4=50 G5=30 G6=20"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database per case, so exactly one header is found.
        TearDown();
        SetUp();
        Session::state().paramDiscountBalance = c.balance;
        const QString number = enterThree();
        const Documents::Saved saved = Documents::saveSale(number, sale(c.paid, c.settlement));
        EXPECT_EQ(saved.number, number);
        const Db::Rows h = Db::openQuerySelect(
            u"select ls_yfje, ls_sfje, ls_jsfs, ls_status, kh_sn from jxc_lsxsd"_s);
        ASSERT_EQ(h.count(), 1);
        EXPECT_EQ(h[0].text(u"ls_yfje"_s) + u' ' + h[0].text(u"ls_sfje"_s) + u' '
                      + h[0].text(u"ls_jsfs"_s),
                  c.header);
        EXPECT_EQ(h[0].text(u"ls_status"_s), u"0"_s);
        EXPECT_EQ(h[0].text(u"kh_sn"_s), u"C1"_s);
        EXPECT_EQ(lineAmounts(number), c.lines);
    }
}

TEST_F(SaleTest, ReviewAfterASaveSettledByADiscountLineRecordsTheDiscount)
{
    Session::state().paramDiscountBalance = u"1"_s;
    const QString number = enterThree();
    const Documents::Saved saved = Documents::saveSale(number, sale(90, 0), true);
    // Saving writes no log note; only the review adds one.
    EXPECT_EQ(logNotes(), QStringList());
    const Ledger::Outcome o = Ledger::review(u"XS"_s, saved.headerId);
    ASSERT_TRUE(o.done()) << o.refusal.toStdString();
    // Review records the 10 given up as the discount, and the receivable row shows 90 due and 90
    // paid.
    EXPECT_EQ(value(u"select ls_yhje from jxc_lsxsd"_s), u"10"_s);
    EXPECT_EQ(value(u"select k_yfje from jxc_ysyfk where k_ghskh='C1'"_s), u"90"_s);
    EXPECT_EQ(value(u"select k_sfje from jxc_ysyfk where k_ghskh='C1'"_s), u"90"_s);
    EXPECT_EQ(logNotes(), QStringList{u"审核销售单%1，共3种商品"_s.arg(number)});
}

TEST_F(SaleTest, AFailedWriteOfASettlingSaveLeavesTheBooksAsTheyWere)
{
    Session::state().paramDiscountBalance = u"1"_s;
    const QString number = enterThree();
    const QString before = dump();
    int writes = 0;
    Db::setWriteHook([&](const QString &) { ++writes; });
    {
        Db::Tx probe;
        Documents::saveSale(number, sale(90, 0));
    }
    Db::setWriteHook({});
    // The counted writes include more than the header alone, so the failures below also reach the
    // writes made after it.
    ASSERT_GT(writes, 2);
    for (int failAt = 1; failAt <= writes; ++failAt) {
        SCOPED_TRACE(failAt);
        int n = 0;
        Db::setWriteHook([&](const QString &) {
            if (++n == failAt)
                throw std::runtime_error("disk full");
        });
        // Each run throws at a later write, and the books must match the dump taken before any
        // save.
        EXPECT_THROW(Documents::saveSale(number, sale(90, 0)), std::runtime_error);
        Db::setWriteHook({});
        EXPECT_EQ(dump(), before);
    }
}

// ---- Prepayment ------------------------------------------------------------------

TEST_F(SaleTest, PrepaymentQuestionAsksWhenTheCustomersPrepaymentFallsShort)
{
    setBalance(u"C1"_s, -50);
    Session::state().paramWarnPrepayShort = u"1"_s;
    // A rest of 80 is more than the 50 prepaid, so the question is asked. A rest of 50 is exactly
    // covered.
    EXPECT_EQ(Ledger::prepaymentShortQuestion(u"C1"_s, 80), prepaymentText);
    EXPECT_EQ(Ledger::prepaymentShortQuestion(u"C1"_s, 50), QString());
    // 50.001 rounds to 50 at the money decimals, so it is not short.
    EXPECT_EQ(Ledger::prepaymentShortQuestion(u"C1"_s, 50.001), QString()) << "compared at the money decimals";
    // C2 has no receivable row, so its prepayment shows 0 and any rest is short.
    EXPECT_EQ(Ledger::prepaymentShortQuestion(u"C2"_s, 1),
              u"该客户当前的预付款余额为：0，\r\n\r\n不足以支付本单的金额。\r\n\r\n继续保存吗？"_s);
    Session::state().paramWarnPrepayShort = u"0"_s;
    // With the warning off, no question is asked.
    EXPECT_EQ(Ledger::prepaymentShortQuestion(u"C1"_s, 80), QString());
}

TEST_F(SaleTest, ReviewCheckAsksThePrepaymentQuestionOnlyForARestOnTheAccount)
{
    setBalance(u"C1"_s, -50);
    Session::state().paramWarnPrepayShort = u"1"_s;
    // Paid 20 with the rest on the account leaves 80 against a prepayment of 50.
    const Documents::Saved onAccount = Documents::saveSale(enterThree(), sale(20, 1));
    const Ledger::Check check = Ledger::checkReview(u"XS"_s, onAccount.headerId);
    ASSERT_EQ(check.questions.count(), 1);
    EXPECT_EQ(check.questions[0].kind, Ledger::Question::Kind::Prepayment);
    EXPECT_EQ(check.questions[0].text, prepaymentText);

    // A rest of 50 is covered, and settling at the paid amount leaves no rest to ask about.
    const Documents::Saved covered = Documents::saveSale(enterThree(), sale(50, 1));
    EXPECT_TRUE(Ledger::checkReview(u"XS"_s, covered.headerId).questions.isEmpty());
    const Documents::Saved atPaid = Documents::saveSale(enterThree(), sale(20, 0));
    EXPECT_TRUE(Ledger::checkReview(u"XS"_s, atPaid.headerId).questions.isEmpty());
}

TEST_F(SaleTest, TheReviewDialogsCheckAsksByTheSettlementAndPaidAmountChosenThere)
{
    setBalance(u"C1"_s, -50);
    Session::state().paramWarnPrepayShort = u"1"_s;
    const Documents::Saved atPaid = Documents::saveSale(enterThree(), sale(100, 0));
    const Documents::Saved onAccount = Documents::saveSale(enterThree(), sale(20, 1));
    const struct
    {
        const char *name;
        qint64 headerId;
        double paid;
        int settlement;
        bool asked;
    } cases[] = {
        {"saved at the paid amount, switched to the account with a rest of 80", atPaid.headerId, 20, 1, true},
        {"switched to the account with a rest of 50", atPaid.headerId, 50, 1, false},
        {"saved to the account, switched to the paid amount", onAccount.headerId, 20, 0, false},
        {"kept on the account, the rest typed down to 30", onAccount.headerId, 70, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ledger::ReviewDialogInput dialog;
        dialog.paid = c.paid;
        dialog.settlement = c.settlement;
        // The dialog's paid amount and settlement replace the saved ones. The rest is 100 minus
        // the paid amount, and only a rest above 50 on the account asks.
        const Ledger::Check check = Ledger::checkReview(u"XS"_s, c.headerId, dialog);
        EXPECT_EQ(check.questions.isEmpty(), !c.asked);
    }
}

TEST_F(SaleTest, TheDateChangeKeepsTheStoredTimeOnTheSameDayOnly)
{
    const Documents::Saved saved = Documents::saveSale(enterThree(), sale(100, 1));
    Db::Tx tx;
    Db::execSql(u"update jxc_lsxsd set ls_xsrq='2026-12-10 09:30:00'"_s);
    tx.commit();
    Documents::HeaderChange change;
    change.date = u"2026-12-10"_s;
    change.partner = u"C2"_s;
    Documents::changePendingHeader(u"XS"_s, saved.headerId, change);
    // On the same day, the stored time 09:30 and the number stay as they are, and only the
    // customer changes.
    EXPECT_EQ(value(u"select ls_xsrq || ' ' || kh_sn || ' ' || gl_djh from jxc_lsxsd"_s),
              u"2026-12-10 09:30:00 C2 "_s + saved.number);
    change.date = u"2026-12-09"_s;
    // A new day stores the bare date and renumbers the sale under that day's prefix.
    const Documents::Pending moved = Documents::changePendingHeader(u"XS"_s, saved.headerId, change);
    EXPECT_EQ(value(u"select ls_xsrq || ' ' || gl_djh from jxc_lsxsd"_s), u"2026-12-09 "_s + moved.number);
    EXPECT_TRUE(moved.number.startsWith(u"XS261209"_s));
}

TEST_F(SaleTest, LedgerRowsCarryTheProfitAndItsShareOfTheAmount)
{
    QList<Documents::LineInput> lines{line(u"G4"_s, 1, 50), line(u"G5"_s, 1, 30), line(u"G6"_s, 1, 20)};
    lines[0].cost = 20;
    lines[1].cost = 10;
    lines[2].cost = 5;
    const Documents::Saved saved = Documents::saveSale(enter(lines), sale(100, 1));
    ASSERT_TRUE(Ledger::review(u"XS"_s, saved.headerId).done());
    QStringList got;
    for (const Db::Row &r : DocumentReads::ledgerRows(u"XS"_s, {u"xs"_s}, {u"2026-12-01"_s, u"2026-12-31"_s, {}}))
        got << r.text(u"g_sn"_s) + u'=' + r.text(u"lr"_s) + u'/'
                   + QString::number(r.number(u"lrl"_s), 'f', 2);
    // Profit is amount minus cost, and lrl is profit as a percentage of the amount: 30/50 = 60,
    // 20/30 = 66.67, 15/20 = 75.
    EXPECT_EQ(got, (QStringList{u"G4=30/60.00"_s, u"G5=20/66.67"_s, u"G6=15/75.00"_s}));

    // The detail view lists by the rows' date before their id; the summary's
    // goods rows stay in id order.
    {
        Db::Tx tx;
        // Only G4's ledger row is moved ten days later, so the two orderings below tell apart.
        Db::execSql(u"update jxc_goodslist set gl_kdrq='2026-12-20 08:00:00' where g_sn='G4'"_s);
        tx.commit();
    }
    const auto goodsOf = [](const Db::Rows &rows) {
        QStringList codes;
        for (const Db::Row &r : rows)
            codes << r.text(u"g_sn"_s);
        return codes;
    };
    DocumentReads::Range range{u"2026-12-01"_s, u"2026-12-31"_s, {}};
    EXPECT_EQ(goodsOf(DocumentReads::ledgerRows(u"XS"_s, {u"xs"_s}, range)),
              (QStringList{u"G4"_s, u"G5"_s, u"G6"_s}));
    range.ledgerByDate = true;
    // Ordered by date, G4's later row goes last, while the default keeps id order.
    EXPECT_EQ(goodsOf(DocumentReads::ledgerRows(u"XS"_s, {u"xs"_s}, range)),
              (QStringList{u"G5"_s, u"G6"_s, u"G4"_s}));
}

// ---- Barcode -----------------------------------------------------------------------

TEST_F(SaleTest, BarcodeLinePricesByCustomerAndUnitAndCostsPerLineUnit)
{
    // C2 gets the second level (3.2, or 38 for the box). C1 gets its quote 3.3 for the base unit
    // but the first level, 40, for the box. Cost follows the line's unit: 2 × 12 = 24 for the box.
    // The goods code finds the goods like a barcode does.
    const struct
    {
        const char *name;
        QString customer;
        QString code;
        QString unit;
        double price, factor, cost;
    } cases[] = {
        {"level price", u"C2"_s, u"6901000000011"_s, u"个"_s, 3.2, 1, 2},
        {"goods code", u"C2"_s, u"G1"_s, u"个"_s, 3.2, 1, 2},
        {"box at its level price", u"C2"_s, u"6901000000128"_s, u"箱"_s, 38, 12, 24},
        {"retail quote", u"C1"_s, u"6901000000011"_s, u"个"_s, 3.3, 1, 2},
        {"box for retail", u"C1"_s, u"6901000000128"_s, u"箱"_s, 40, 12, 24},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto l = DocumentReads::saleBarcodeLine(c.code, c.customer, u"2026-12-10 10:00:00"_s);
        ASSERT_TRUE(l.has_value());
        EXPECT_EQ(l->goods, u"G1"_s);
        EXPECT_EQ(l->unit, c.unit);
        EXPECT_EQ(l->qty, 1);
        EXPECT_DOUBLE_EQ(l->price, c.price);
        EXPECT_DOUBLE_EQ(l->amount.value_or(-1), c.price);
        EXPECT_DOUBLE_EQ(l->factor, c.factor);
        EXPECT_DOUBLE_EQ(l->cost, c.cost);
        EXPECT_EQ(l->barcode, c.code);
    }
    // The discount goods code and an unknown code both give no line.
    EXPECT_FALSE(DocumentReads::saleBarcodeLine(u"00000000"_s, u"C1"_s, u"2026-12-10"_s));
    EXPECT_FALSE(DocumentReads::saleBarcodeLine(u"nothing"_s, u"C1"_s, u"2026-12-10"_s));
}

TEST_F(SaleTest, AScannedBoxIsStoredWithItsCostPerBoxAndTheBaseQuantity)
{
    const auto l = DocumentReads::saleBarcodeLine(u"6901000000128"_s, u"C2"_s, u"2026-12-10"_s);
    ASSERT_TRUE(l);
    const QString number = enter({*l});
    const Db::Rows r = Db::openQuerySelect(
        u"select ls_dj, g_zhxs, ls_zsl, ls_cbj, ls_zcb, dw_name from jxc_lsxssp where gl_djh=?"_s, {number});
    ASSERT_EQ(r.count(), 1);
    QStringList got;
    for (const QString &c : {u"ls_dj"_s, u"g_zhxs"_s, u"ls_zsl"_s, u"ls_cbj"_s, u"ls_zcb"_s, u"dw_name"_s})
        got << r[0].text(c);
    // The box is stored at price 38 and factor 12, with a base quantity of 1 × 12 = 12, a cost of
    // 24 per box and a total cost of 24.
    EXPECT_EQ(got.join(u' '), u"38 12 12 24 24 箱"_s);
}

} // namespace

namespace {

TEST_F(SaleTest, SaleCustomersLeaveOutTheForbiddenAndCarryTheTypeName)
{
    Db::Tx tx;
    Db::execSql(u"update jxc_khxx set kh_forbid=1 where kh_sn='C1'"_s);
    tx.commit();
    QStringList listed;
    for (const Db::Row &r : Partners::saleCustomers())
        listed << r.text(u"kh_sn"_s) + u':' + (r.text(u"ktname"_s).isEmpty() ? u"-"_s : u"t"_s);
    EXPECT_EQ(listed, (QStringList{u"100001:t"_s, u"C2:t"_s}));
}

} // namespace
