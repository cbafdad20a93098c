/*
 * Checks the ledger's pre-review rules against a scratch database built by the LedgerTest fixture.
 * The rules covered are refusal by a stock taking, stock-shortage messages and settling a document
 * at the amount paid. Each test creates goods and documents through the fixture, calls one Ledger
 * function and compares its returned text or the rows it rewrote. Settling must run inside a
 * Db::Tx, and the Session parameters set before each call choose the branch under test. The
 * helpers read results back as text, so amounts compare by their printed form, such as "6.67" or
 * "50".
 */
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/checks.h"
#include "ledger/kinds.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

using LedgerTexts::unreviewedStocktake;

// Builds the refusal expected when a reviewed stock taking dated after the document touches its
// goods; the document number is embedded between fixed text and a blank line made of two CRLF
// pairs.
QString laterStocktake(const QString &number)
{
    return u"在单据‘"_s + number + u"’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！"_s;
}

class ChecksTest : public LedgerTest
{
protected:
    // Runs one statement in its own committed transaction, so the cleanup below is visible to the
    // next case's reads.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }

    // A stock taking counting 5 of `goods`, reviewed or not.
    QString stocktake(const QString &date, const QString &goods, int status)
    {
        // The stock taking is created unreviewed; only status 1 reviews it, so any other status
        // leaves it pending.
        const QString number = makeDocument({u"PD"_s, date, {}, {{goods, 5}}});
        if (status == 1)
            setStatus(u"PD"_s, number, 1);
        return number;
    }

    // Clears stock-taking headers and lines between table cases so each case sees only the stock
    // taking it made; earlier documents stay and get fresh numbers.
    void dropStocktakes()
    {
        exec(u"delete from jxc_kcpd"_s);
        exec(u"delete from jxc_kcpdsp"_s);
    }

    // The line amounts (or another column) of a document, in line order.
    QStringList column(const QString &table, const QString &name, const QString &number)
    {
        QStringList out;
        // Ordering by id keeps the lines in insertion order, which the expected lists rely on, for
        // example the remainder landing on a particular line.
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select "_s + name + u" as v from "_s + table + u" where gl_djh=? order by id"_s,
                 {number}))
            out << r.text(u"v"_s);
        return out;
    }

    // Reads only the first row of the result and joins every column's text with single spaces,
    // e.g. due 30 and paid 25 give "30 25".
    QString header(const QString &sql, const QString &number)
    {
        const Db::Rows rows = Db::openQuerySelect(sql, {number});
        QStringList values;
        for (int c = 0; c < rows.columns().size(); ++c)
            values << Db::valueText(rows.cell(0, c));
        return values.join(u' ');
    }
};

// ---- Stock taking before a review ----------------------------------------------

TEST_F(ChecksTest, StocktakeOfTheDocumentsGoodsRefusesEveryStockKind)
{
    makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 10, 100);
    makeGoods(u"G2"_s, u"垫片"_s, u"个"_s, 10, 100);
    // One reviewed stock taking of G1, dated the day after the documents, is the only possible
    // blocker in this test.
    stocktake(u"2019-04-06"_s, u"G1"_s, 1);

    // Every stock-moving kind is checked; "counted" carries G1 and is refused, while "other" holds
    // only G2 and passes, so the refusal depends on shared goods rather than on the document kind.
    for (const char *code : {"CJ", "CT", "XS", "XT", "LY", "LT", "SC", "ST"}) {
        const QString kind = QString::fromLatin1(code);
        const QString counted = makeDocument({kind, u"2019-04-05"_s, {}, {{u"G2"_s, 1, 1}, {u"G1"_s, 1, 1}}});
        const QString other = makeDocument({kind, u"2019-04-05"_s, {}, {{u"G2"_s, 1, 1}}});
        EXPECT_EQ(Ledger::checkStocktakeBeforeReview(counted, u"2019-04-05"_s), laterStocktake(counted))
            << code;
        EXPECT_EQ(Ledger::checkStocktakeBeforeReview(other, u"2019-04-05"_s), u"ok"_s) << code;
    }
}

TEST_F(ChecksTest, StocktakeRefusesByStatusAndDate)
{
    makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 10, 100);
    makeGoods(u"G2"_s, u"垫片"_s, u"个"_s, 10, 100);

    struct Case
    {
        const char *name;
        const char *kind;
        const char *docDate;
        const char *pdDate;
        int pdStatus;
        const char *pdGoods;
        const char *expect; // "ok", "unreviewed" or "later"
    };
    // Taken together the cases show three outcomes. A reviewed stock taking refuses only when it
    // is dated strictly after the document. An unreviewed one refuses when dated on or before the
    // document date. A stock taking of other goods never refuses.
    const Case cases[] = {
        {"reviewed the day after, same goods", "CJ", "2019-04-05", "2019-04-06", 1, "G1", "later"},
        {"reviewed the day after, other goods", "CJ", "2019-04-05", "2019-04-06", 1, "G2", "ok"},
        {"reviewed the same day", "CJ", "2019-04-05", "2019-04-05", 1, "G1", "ok"},
        {"reviewed the day before", "CJ", "2019-04-05", "2019-04-04", 1, "G1", "ok"},
        {"unreviewed the same day", "CJ", "2019-04-05", "2019-04-05", 0, "G1", "unreviewed"},
        {"unreviewed earlier", "CJ", "2019-04-05", "2019-04-01", 0, "G1", "unreviewed"},
        {"unreviewed later", "CJ", "2019-04-05", "2019-04-06", 0, "G1", "ok"},
        {"unreviewed, other goods", "CJ", "2019-04-05", "2019-04-05", 0, "G2", "ok"},
        {"sale with a time, unreviewed that day", "XS", "2019-04-05 10:30:00", "2019-04-05", 0, "G1",
         "unreviewed"},
        {"sale with a time, reviewed that day", "XS", "2019-04-05 10:30:00", "2019-04-05", 1, "G1",
         "ok"},
    };
    for (const Case &c : cases) {
        const QString docDate = QString::fromLatin1(c.docDate);
        const QString number =
            makeDocument({QString::fromLatin1(c.kind), docDate, {}, {{u"G1"_s, 1, 1}}});
        stocktake(QString::fromLatin1(c.pdDate), QString::fromLatin1(c.pdGoods), c.pdStatus);
        // Maps the case's tag to the full expected text; "later" needs the document number, so it
        // is built only after the document exists.
        const QString expected = QByteArray(c.expect) == "ok" ? u"ok"_s
            : QByteArray(c.expect) == "later"                ? laterStocktake(number)
                                                              : unreviewedStocktake;
        EXPECT_EQ(Ledger::checkStocktakeBeforeReview(number, docDate), expected) << c.name;
        dropStocktakes();
    }
}

// An unreviewed stock taking on its own date would refuse any other document of G1, but checking
// the stock taking itself returns "ok".
TEST_F(ChecksTest, StocktakeNeverStandsInItsOwnWay)
{
    makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 10, 100);
    const QString pd = stocktake(u"2019-04-05"_s, u"G1"_s, 0);
    EXPECT_EQ(Ledger::checkStocktakeBeforeReview(pd, u"2019-04-05"_s), u"ok"_s);
}

// ---- Stock shortage ------------------------------------------------------------

TEST_F(ChecksTest, ShortageTextEndsByKindAndPermission)
{
    // The last argument serves as the stock, 2 here, against a line quantity of 3, so every kind
    // below is short.
    makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 10, 2);
    struct Case
    {
        const char *kind;
        QString question;
        QString refusal;
    };
    // The message's ending depends on the kind. CJ, XT, LT and SC share one wording, CT and ST
    // share another, and XS and LY each have their own.
    const Case cases[] = {
        {"CJ", u"”：出库将会出现负库存，是否继续？"_s, u"”：不能出库！"_s},
        {"XT", u"”：出库将会出现负库存，是否继续？"_s, u"”：不能出库！"_s},
        {"LT", u"”：出库将会出现负库存，是否继续？"_s, u"”：不能出库！"_s},
        {"SC", u"”：出库将会出现负库存，是否继续？"_s, u"”：不能出库！"_s},
        {"CT", u"”：退货将会出现负库存，是否继续？"_s, u"”：不能退货！"_s},
        {"ST", u"”：退货将会出现负库存，是否继续？"_s, u"”：不能退货！"_s},
        {"XS", u"”：销售将会出现负库存，是否继续？"_s, u"”：不能销售！"_s},
        {"LY", u"”：领用将会出现负库存，是否继续？"_s, u"”：不能领用！"_s},
    };
    const QString opening = u"该单据中至少一种商品库存不足，\r\n\r\n“G1"_s;
    for (const Case &c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        const QString number = makeDocument({kind, u"2026-12-01"_s, {}, {{u"G1"_s, 3, 1}}});
        // With the allow parameter at "1" the text ends in a question; at "0" the same shortage
        // ends in a refusal.
        Session::state().paramAllowZeroStockIssue = u"1"_s;
        EXPECT_EQ(Ledger::checkStockShortage(number, kind), opening + c.question) << c.kind;
        Session::state().paramAllowZeroStockIssue = u"0"_s;
        EXPECT_EQ(Ledger::checkStockShortage(number, kind), opening + c.refusal) << c.kind;
    }
    // A stock taking has no shortage check, and asking for one raises DbError instead of returning
    // text.
    EXPECT_THROW(Ledger::checkStockShortage(u"PD26120110001"_s, u"PD"_s), DbError);
}

TEST_F(ChecksTest, ShortageNamesTheSmallestCodeAfterRounding)
{
    Session::state().paramAllowZeroStockIssue = u"0"_s;
    makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 10, 5);
    makeGoods(u"G2"_s, u"垫片"_s, u"个"_s, 10, 1);
    makeGoods(u"G3"_s, u"铁丝"_s, u"米"_s, 10, 0.3);
    makeGoods(u"G4"_s, u"钉子"_s, u"盒"_s, 10, 24);

    struct Case
    {
        const char *name;
        QList<LedgerTest::Line> lines;
        const char *shortGoods; // "" when nothing is short
    };
    // Quantities are summed per goods and scaled by the line's conversion factor before comparing
    // to stock. G1 twice at 3 gives 6 against 5, so it is short, and 3 boxes of 12 give 36 against
    // 24. 0.1 + 0.2 against 0.3 must not count as short. When several goods are short, the
    // smallest code is named even if it is listed last.
    const Case cases[] = {
        {"both short, the smaller code", {{u"G2"_s, 3, 1}, {u"G1"_s, 9, 1}}, "G1"},
        {"one short", {{u"G1"_s, 4, 1}, {u"G2"_s, 3, 1}}, "G2"},
        {"lines of one goods are summed", {{u"G1"_s, 3, 1}, {u"G1"_s, 3, 1}}, "G1"},
        {"all of the stock is not short", {{u"G1"_s, 5, 1}}, ""},
        {"0.1 + 0.2 of 0.3 is not short", {{u"G3"_s, 0.1, 1}, {u"G3"_s, 0.2, 1}}, ""},
        {"boxes count in base units", {{u"G4"_s, 3, 1, 12, u"箱"_s}}, "G4"},
        {"two boxes of 12 fit", {{u"G4"_s, 2, 1, 12, u"箱"_s}}, ""},
    };
    for (const Case &c : cases) {
        const QString number = makeDocument({u"XS"_s, u"2026-12-01"_s, {}, c.lines});
        const QString goods = QString::fromLatin1(c.shortGoods);
        // An empty QString, not "ok", means nothing is short.
        const QString expected = goods.isEmpty()
            ? QString()
            : u"该单据中至少一种商品库存不足，\r\n\r\n“"_s + goods + u"”：不能销售！"_s;
        EXPECT_EQ(Ledger::checkStockShortage(number, u"XS"_s), expected) << c.name;
    }
}

// ---- Settlement at the amount paid ---------------------------------------------

TEST_F(ChecksTest, SpreadingPutsTheRemainderOnTheLargestLine)
{
    Session::state().paramDiscountBalance = u"0"_s;
    makeGoods(u"G1"_s, u"螺丝"_s);
    makeGoods(u"G2"_s, u"垫片"_s);
    makeGoods(u"G3"_s, u"铁丝"_s);

    struct Case
    {
        const char *name;
        const char *kind;
        QList<LedgerTest::Line> lines;
        double paid;
        QStringList amounts;
        QStringList prices;
        const char *header; // due and paid after settling
    };
    const QString gift = u"(赠品)"_s;
    // Each line receives an equal share of the difference, and the rounding remainder goes to the
    // largest line. In the first case, 60 due and 50 paid give -3.33 each, so the lines become
    // 6.67, 16.67 and 26.67. They then sum to 50.01, and the extra -0.01 goes to the 30 line,
    // giving 26.66. Unit prices are recomputed from the amounts: 16.67 / 2 = 8.335.
    const Case cases[] = {
        {"10 off over three lines",
         "CJ",
         {{u"G1"_s, 1, 10}, {u"G2"_s, 2, 10}, {u"G3"_s, 3, 10}},
         50,
         {u"6.67"_s, u"16.67"_s, u"26.66"_s},
         {u"6.67"_s, u"8.335"_s, u"8.887"_s},
         "50 50"},
        {"a line smaller than its share keeps its amount",
         "CJ",
         {{u"G1"_s, 1, 1}, {u"G2"_s, 1, 50}, {u"G3"_s, 1, 49}},
         70,
         {u"1"_s, u"30"_s, u"39"_s},
         {u"1"_s, u"30"_s, u"39"_s},
         "70 70"},
        {"paid more than due",
         "CJ",
         {{u"G1"_s, 1, 10}, {u"G2"_s, 1, 20}},
         31,
         {u"10.5"_s, u"20.5"_s},
         {u"10.5"_s, u"20.5"_s},
         "31 31"},
        {"equal lines: the first takes the remainder",
         "XS",
         {{u"G1"_s, 1, 10}, {u"G2"_s, 1, 10}, {u"G3"_s, 1, 10}},
         20,
         {u"6.66"_s, u"6.67"_s, u"6.67"_s},
         {u"6.66"_s, u"6.67"_s, u"6.67"_s},
         "20 20"},
        {"sale: gift lines keep theirs, prices over quantity and discount",
         "XS",
         {{u"G1"_s, 2, 10, 1, {}, 0.9}, {u"G2"_s, 1, 12}, {u"G3"_s, 1, 5, 1, {}, 1, unset, gift}},
         30,
         {u"15.5"_s, u"9.5"_s, u"5"_s},
         {u"8.611"_s, u"9.5"_s, u"5"_s},
         "30 30"},
    };
    for (const Case &c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        const bool sale = kind == u"XS"_s;
        const QString number = makeDocument({kind, u"2026-12-01"_s, {}, c.lines});
        const QString lines = sale ? u"jxc_lsxssp"_s : u"jxc_jhsp"_s;
        const QString sum = u"select sum("_s + (sale ? u"ls_zje"_s : u"jh_zje"_s) + u") from "_s
            + lines + u" where gl_djh=?"_s;
        // Due is read from the saved line amounts before settling, so it matches what the settle
        // functions will spread against.
        const double due = this->number(sum, {number});
        {
            Db::Tx tx;
            if (sale)
                Ledger::settleSaleByPaid(number, c.paid, due);
            else
                Ledger::settlePurchaseByPaid(number, c.paid, due);
            tx.commit();
        }
        EXPECT_EQ(column(lines, sale ? u"ls_zje"_s : u"jh_zje"_s, number), c.amounts) << c.name;
        EXPECT_EQ(column(lines, sale ? u"ls_dj"_s : u"jh_dj"_s, number), c.prices) << c.name;
        // After settling, the line amounts must add back up to exactly the paid amount at two
        // decimals.
        EXPECT_TRUE(Db::sameAmount(this->number(sum, {number}), c.paid, 2)) << c.name;
        EXPECT_EQ(header(sale ? u"select ls_yfje, ls_sfje from jxc_lsxsd where gl_djh=?"_s
                              : u"select j_yfje, j_sfje from jxc_jhd where gl_djh=?"_s,
                         number),
                  QString::fromLatin1(c.header))
            << c.name;
    }
}

TEST_F(ChecksTest, RemainderIsRoundedToTheMoneyDecimals)
{
    Session::state().paramDiscountBalance = u"0"_s;
    makeGoods(u"G1"_s, u"螺丝"_s);
    makeGoods(u"G2"_s, u"垫片"_s);
    makeGoods(u"G3"_s, u"铁丝"_s);

    struct Case
    {
        const char *name;
        const char *kind;
        int money;
        QList<LedgerTest::Line> lines;
        double paid;
        QStringList amounts;
        const char *settled; // the lines' sum, and the header's due and paid
    };
    // Paid is first rounded to the money decimals. 99.995 becomes 100, equal to due, so nothing
    // moves. 99.994 becomes 99.99, and the single cent lands on the first of the equal lines. With
    // 0 decimals, 20.4 becomes 20, so shares of -3.33 round to -3, giving 21 in total. The
    // remaining -1 goes on the first line: 6, 7, 7.
    const Case cases[] = {
        {"half a cent less rounds back to the due", "CJ", 2,
         {{u"G1"_s, 1, 50}, {u"G2"_s, 1, 50}}, 99.995, {u"50"_s, u"50"_s}, "100"},
        {"six tenths of a cent less is one cent", "XS", 2,
         {{u"G1"_s, 1, 50}, {u"G2"_s, 1, 50}}, 99.994, {u"49.99"_s, u"50"_s}, "99.99"},
        {"whole units: the share takes it all", "XS", 0,
         {{u"G1"_s, 1, 30}, {u"G2"_s, 1, 30}, {u"G3"_s, 1, 40}}, 90.5,
         {u"27"_s, u"27"_s, u"37"_s}, "91"},
        {"whole units: a remainder of one", "CJ", 0,
         {{u"G1"_s, 1, 10}, {u"G2"_s, 1, 10}, {u"G3"_s, 1, 10}}, 20.4,
         {u"6"_s, u"7"_s, u"7"_s}, "20"},
    };
    for (const Case &c : cases) {
        // Money decimals is a session setting read during settling, so it must be set before each
        // case's call.
        Session::state().paramMoneyDecimals = c.money;
        const Ledger::Kind &k = Ledger::kind(QString::fromLatin1(c.kind));
        const QString number = makeDocument({k.code, u"2026-12-01"_s, {}, c.lines});
        const QString sum = u"select sum(%1) from %2 where gl_djh=?"_s.arg(k.lineAmountColumn, k.lines);
        const double due = this->number(sum, {number});
        {
            Db::Tx tx;
            if (k.code == u"XS"_s)
                Ledger::settleSaleByPaid(number, c.paid, due);
            else
                Ledger::settlePurchaseByPaid(number, c.paid, due);
            tx.commit();
        }
        const QString settled = QString::fromLatin1(c.settled);
        EXPECT_EQ(column(k.lines, k.lineAmountColumn, number), c.amounts) << c.name;
        EXPECT_EQ(Db::numberText(this->number(sum, {number})), settled) << c.name;
        EXPECT_EQ(header(u"select %1, %2 from %3 where gl_djh=?"_s.arg(k.dueColumn, k.paidColumn,
                                                                      k.header),
                         number),
                  settled + u' ' + settled)
            << c.name;
    }
}

TEST_F(ChecksTest, DiscountLineCarriesTheDifferenceOnce)
{
    // In mode "1" the difference is written as a separate discount line instead of being spread
    // over the goods lines.
    Session::state().paramDiscountBalance = u"1"_s;
    makeGoods(u"G1"_s, u"螺丝"_s);
    makeGoods(u"G2"_s, u"垫片"_s);

    struct Case
    {
        const char *kind;
        const char *lines;
        const char *amount;
        const char *header;
    };
    const Case cases[] = {
        {"CJ", "jxc_jhsp", "jh_zje", "select j_yfje, j_sfje from jxc_jhd where gl_djh=?"},
        {"XS", "jxc_lsxssp", "ls_zje", "select ls_yfje, ls_sfje from jxc_lsxsd where gl_djh=?"},
    };
    for (const Case &c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        const QString lines = QString::fromLatin1(c.lines);
        const QString amount = QString::fromLatin1(c.amount);
        const QString number = makeDocument(
            {kind, u"2026-12-01"_s, {}, {{u"G1"_s, 1, 10}, {u"G2"_s, 1, 20}}, 30, 25});
        // Settling runs twice on the same document; the second call must rewrite the discount line
        // (-5 then -3), not add a second one.
        const auto settle = [&](double paid) {
            Db::Tx tx;
            if (kind == u"XS"_s)
                Ledger::settleSaleByPaid(number, paid, 30);
            else
                Ledger::settlePurchaseByPaid(number, paid, 30);
            tx.commit();
        };
        settle(25);
        EXPECT_EQ(column(lines, amount, number), (QStringList{u"10"_s, u"20"_s, u"-5"_s})) << c.kind;
        settle(27);
        EXPECT_EQ(column(lines, amount, number), (QStringList{u"10"_s, u"20"_s, u"-3"_s})) << c.kind;
        EXPECT_EQ(column(lines, u"g_sn"_s, number),
                  (QStringList{u"G1"_s, u"G2"_s, Ledger::discountGoods}))
            << c.kind;
        EXPECT_EQ(column(lines, u"a_name"_s, number).last(), u"admin"_s) << c.kind;
        // The header keeps what was saved; posting settles it at the paid amount.
        EXPECT_EQ(header(QString::fromLatin1(c.header), number), u"30 25"_s) << c.kind;
    }
    // The sale's discount-goods line is expected to carry factors of 1 and a zero quantity and
    // price, so only its amount holds the difference.
    EXPECT_EQ(header(u"select ls_dzl, g_zhxs, ls_sl, ls_dj from jxc_lsxssp where g_sn='00000000' "
                     "and gl_djh=?"_s,
                     value(u"select gl_djh from jxc_lsxsd"_s)),
              u"1 1 0 0"_s);
}

TEST_F(ChecksTest, SettlingNeedsATransactionAndAKnownMode)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    const QString number = makeDocument({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 1, 10}}});
    Session::state().paramDiscountBalance = u"0"_s;
    // Without an open Db::Tx both settle functions raise DbError, even though mode "0" would
    // otherwise spread the difference.
    EXPECT_THROW(Ledger::settlePurchaseByPaid(number, 8, 10), DbError);
    EXPECT_THROW(Ledger::settleSaleByPaid(number, 8, 10), DbError);

    // A mode other than "0" or "1" must leave every table as it was; the dump taken before and
    // after the committed call is compared in full.
    Session::state().paramDiscountBalance = u"2"_s;
    const QString before = TestDb::dump(Db::accountSet());
    {
        Db::Tx tx;
        Ledger::settlePurchaseByPaid(number, 8, 10);
        tx.commit();
    }
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
}

} // namespace
