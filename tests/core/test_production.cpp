// The production reads: lines at the average cost (scan and staging), the
// signed copy of staged rows into receipts and returns, and the query views
// with the movement's sign; receipts and returns saved and reviewed through
// the store and the review command.

#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledger/documents.h"
#include "ledger/production.h"
#include "ledger/staging.h"
#include "ledger/stockreads.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stock from opening rows: G1 螺丝 120 at 2.00 (barcode 6901, 箱 ×12 with
// barcode G1BOX and the unit row's g_pjjj 24.00), G2 螺母 10 at 5.00, G3 垫片
// 10 at 2.50. Department 100002 is 生产部.
class ProductionTest : public LedgerTest
{
protected:
    // With auxiliary units on, the box barcode scans, as the scan test shows by turning them off.
    // Zero-stock issue is refused, as the return test relies on, and totals are not rounded.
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
        // Sets the goods barcode, the box unit's barcode and average cost 24, and the department
        // name in one committed transaction.
        Db::Tx tx;
        Db::execSql(u"update jxc_goods set g_sptm='6901' where g_sn='G1'"_s);
        Db::execSql(u"update jxc_goodsdw set g_sptm='G1BOX', g_pjjj=24 where dw_name='箱'"_s);
        Db::execSql(u"update jxc_dept set de_name='生产部' where de_sn='100002'"_s);
        tx.commit();
    }

    // Saves the operator's entry of the kind with the total as the window
    // shows it (positive) and returns the header id.
    qint64 save(const QString &kind, const QString &number, double total,
                const QString &date = u"2026-12-05"_s)
    {
        Documents::HeaderInput h;
        h.date = date;
        h.partner = u"100002"_s;
        h.due = total;
        h.paid = total;
        return Documents::saveDocument(kind, number, h).headerId;
    }

    Ledger::Outcome review(const QString &kind, qint64 headerId, bool yes = true)
    {
        // When checkReview refuses, review is called without input so the outcome carries the
        // refusal. Otherwise yes answers every question and no answers none, which leaves the
        // review undone.
        const Ledger::Check check = Ledger::checkReview(kind, headerId);
        if (!check.refusal.isEmpty())
            return Ledger::review(kind, headerId);
        Ledger::ReviewInput input;
        if (yes)
            input.answers = Ledger::Answers::allOf(check);
        return Ledger::review(kind, headerId, input);
    }

    // Turns each jxc_scrksp row of the number, in id order, into "goods unit qty baseqty price
    // amount flag" and joins the rows with ", ", so the copy tests compare a single string.
    // numberText prints 2 rather than 2.0.
    QString lineText(const QString &number)
    {
        QStringList out;
        for (const Db::Row r : Db::openQuerySelect(
                 u"select * from jxc_scrksp where gl_djh=? order by id"_s, {number}))
            out << QStringList{r.text(u"g_sn"_s), r.text(u"dw_name"_s),
                               Db::numberText(r.number(u"sc_sl"_s)), Db::numberText(r.number(u"sc_zsl"_s)),
                               Db::numberText(r.number(u"sc_dj"_s)), Db::numberText(r.number(u"sc_zje"_s)),
                               r.text(u"sc_flag"_s)}
                       .join(u' ');
        return out.join(u", "_s);
    }

    // The whole of December, with no key and no department filter.
    const StockReads::Range december{u"2026-12-01"_s, u"2026-12-31"_s, {}, {}};
};

TEST_F(ProductionTest, ScannedCodesTakeTheUnitsAverageCost)
{
    struct Case
    {
        const char *name;
        QString code;
        QString unit;
        double factor;
        double price;
    };
    // The goods code and goods barcode give the base unit at factor 1 and the goods' average cost
    // 2. The box barcode gives 箱 at factor 12 and the unit row's cost 24. Quantity is 1, so the
    // amount equals the price.
    const Case cases[] = {
        {"goods code", u"G1"_s, u"个"_s, 1, 2},
        {"goods barcode", u"6901"_s, u"个"_s, 1, 2},
        {"box barcode", u"G1BOX"_s, u"箱"_s, 12, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Documents::LineInput> line = Production::scanLine(c.code);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->goods, u"G1"_s);
        EXPECT_EQ(line->unit, c.unit);
        EXPECT_EQ(line->factor, c.factor);
        EXPECT_EQ(line->price, c.price);
        EXPECT_EQ(line->amount.value_or(-1), c.price);
        EXPECT_EQ(line->barcode, c.code);
    }
    // Codes that match no goods or unit barcode give no line.
    EXPECT_FALSE(Production::scanLine(u"NOPE"_s));
    EXPECT_FALSE(Production::scanLine(u"00000000"_s));

    // Without auxiliary units the box barcode is unknown; the price is
    // rounded to the money decimals and the amount to the total decimals.
    Session::State &s = Session::state();
    s.paramAuxUnits = u"0"_s;
    EXPECT_FALSE(Production::scanLine(u"G1BOX"_s));
    {
        Db::Tx tx;
        Db::execSql(u"update jxc_goods set g_pjjj=2.456 where g_sn='G1'"_s);
        tx.commit();
    }
    s.paramRoundTotals = u"1"_s;
    s.paramTotalDecimals = u"0"_s;
    const std::optional<Documents::LineInput> rounded = Production::scanLine(u"G1"_s);
    ASSERT_TRUE(rounded);
    // 2.456 rounds to 2.46 and, at 0 total decimals, the amount 2.456 rounds to 2.
    EXPECT_EQ(rounded->price, 2.46);
    EXPECT_EQ(rounded->amount.value_or(-1), 2);
}

TEST_F(ProductionTest, StagedRowsCopyWithTheKindsSign)
{
    Session::state().paramRoundTotals = u"1"_s;
    Session::state().paramTotalDecimals = u"0"_s;
    const Staging::Row row = Production::stagedRow(u"G3"_s);
    EXPECT_EQ(row.price, 2.5);
    EXPECT_EQ(row.qty, 1);
    // 2.5 at 0 total decimals rounds up to 3.
    EXPECT_EQ(row.amount, 3);
    EXPECT_EQ(row.unit, u"个"_s);
    // Rounding is turned off again so the copied lines below keep amounts like 2.5.
    Session::state().paramRoundTotals = u"0"_s;

    // Into an entry: under the number of its kind, the sign of its kind.
    struct Case
    {
        QString kind;
        QString number;
        QString flag;
    };
    const Case cases[] = {{u"SC"_s, u"SC26121200001"_s, u"1"_s}, {u"ST"_s, u"ST26121200001"_s, u"-1"_s}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        // G1 is staged twice and copied as two separate lines, not merged.
        for (const QString &goods : {u"G1"_s, u"G2"_s, u"G1"_s})
            Staging::addStagedRow(Production::stagedRow(goods));
        const Documents::Added added =
            Staging::copyToEntry(c.kind, c.number, u"2026-12-12"_s, {}, true);
        EXPECT_EQ(added.number, c.number);
        EXPECT_EQ(lineText(c.number), u"G1 个 1 1 2 2 %1, G2 个 1 1 5 5 %1, G1 个 1 1 2 2 %1"_s.arg(c.flag));
        // copyToEntry empties staging, so the next case starts with no rows.
        EXPECT_FALSE(Staging::hasStagedRows());
    }

    // Into a pending return: under its number, with -1, re-totalled negative.
    const qint64 st = save(u"ST"_s, u"ST26121200001"_s, 9);
    // The window total 9 is stored negative for a return.
    EXPECT_EQ(number(u"select sc_yfje from jxc_scrkd where id=?"_s, {st}), -9);
    Staging::addStagedRow(Production::stagedRow(u"G3"_s));
    ASSERT_EQ(Staging::copyToPending(u"ST"_s, st).status, Documents::Pending::Status::Done);
    EXPECT_TRUE(lineText(u"ST26121200001"_s).endsWith(u"G3 个 1 1 2.5 2.5 -1"_s));
    // The copied line adds 2.5 to the stored magnitude: −9 − 2.5 = −11.5, applied to both due and
    // paid.
    EXPECT_EQ(number(u"select sc_yfje from jxc_scrkd where id=?"_s, {st}), -11.5);
    EXPECT_EQ(number(u"select sc_sfje from jxc_scrkd where id=?"_s, {st}), -11.5);
}

TEST_F(ProductionTest, ReceiptInABoxRaisesStockAndTheAverage)
{
    Documents::LineInput box;
    box.goods = u"G1"_s;
    box.qty = 2;
    box.price = 30;
    box.factor = 12;
    box.unit = u"箱"_s;
    const QString doc = Documents::addEntryLines(u"SC"_s, u"SC26120500001"_s, u"2026-12-05"_s, {box}).number;
    // Two boxes at 30 give a due of 60.
    EXPECT_EQ(Documents::entryTotals(u"SC"_s, doc).due, 60);
    const qint64 id = save(u"SC"_s, doc, 60);
    // A receipt stores its totals positive with flag 1.
    EXPECT_EQ(value(u"select sc_yfje||'/'||sc_sfje||'/'||sc_flag from jxc_scrkd where id=?"_s, {id}),
              u"60.0/60.0/1"_s);
    const double counter = number(u"select g_cgpl from jxc_goods where g_sn='G1'"_s);

    const Ledger::Outcome o = review(u"SC"_s, id);
    ASSERT_TRUE(o.done()) << o.refusal.toStdString();
    // 120 + 2 × 12 = 144 in base units.
    EXPECT_EQ(number(u"select g_kc from jxc_goods where g_sn='G1'"_s), 144);
    // (120 × 2 + 60) / 144 = 300 / 144 ≈ 2.0833, stored as 2.08.
    EXPECT_EQ(number(u"select g_pjjj from jxc_goods where g_sn='G1'"_s), 2.08);
    // 60 / 24 = 2.5 per base unit.
    EXPECT_EQ(number(u"select g_scjj from jxc_goods where g_sn='G1'"_s), 2.5);
    EXPECT_EQ(number(u"select g_cgpl from jxc_goods where g_sn='G1'"_s), counter + 1);
    // The movement row holds 24 base units and the department name in ghs_name.
    EXPECT_EQ(value(u"select gl_flag||' '||gl_sl||' '||gl_zje||' '||ghs_name from jxc_goodslist "
                    u"where gl_djh=?"_s,
                    {doc}),
              u"sc 24.0 60.0 生产部"_s);

    // The views, unsigned for a receipt: its own units in the document view,
    // base units in the summary.
    const Db::Rows docs = Production::documents(u"SC"_s, december);
    ASSERT_EQ(docs.count(), 1);
    EXPECT_EQ(docs[0].number(u"zsl"_s), 2);
    EXPECT_EQ(docs[0].number(u"zje"_s), 60);
    EXPECT_EQ(docs[0].text(u"scnote"_s), u"入库单"_s);
    const Db::Rows sum = Production::summary(u"SC"_s, december);
    ASSERT_EQ(sum.count(), 1);
    EXPECT_EQ(sum[0].number(u"zsl"_s), 24);
    EXPECT_EQ(sum[0].text(u"de_name"_s), u"生产部"_s);
    EXPECT_EQ(Production::detail(u"SC"_s, december)[0].text(u"scnote"_s), u"入库单"_s);
    // A receipt does not show up in the return view.
    EXPECT_EQ(Production::documents(u"ST"_s, december).count(), 0);
}

TEST_F(ProductionTest, ReturnShortOfStockIsRefusedOrAskedAndShowsNegative)
{
    Documents::LineInput line;
    line.goods = u"G2"_s;
    line.qty = 12;
    line.price = 5;
    const QString doc = Documents::addEntryLines(u"ST"_s, u"ST26120500001"_s, u"2026-12-05"_s, {line}).number;
    // The return asks for 12 while G2 has only 10 in stock.
    const qint64 id = save(u"ST"_s, doc, 60);
    const Db::Rows pending = StockReads::pendingDocuments(u"ST"_s, {});
    ASSERT_EQ(pending.count(), 1);
    EXPECT_EQ(pending[0].number(u"sc_yfje"_s), -60);
    // The department goes elsewhere; ghs_sn on the header stays empty.
    EXPECT_EQ(value(u"select ghs_sn from jxc_scrkd where id=?"_s, {id}), u""_s);

    const QString shortage = LedgerTexts::shortage(u"G2"_s, u"”：不能退货！"_s);
    Ledger::Check check = Ledger::checkReview(u"ST"_s, id);
    EXPECT_EQ(check.refusal, shortage);
    EXPECT_FALSE(review(u"ST"_s, id).done());
    // A refused review leaves the document pending.
    EXPECT_EQ(StockReads::pendingDocuments(u"ST"_s, {}).count(), 1);

    Session::state().paramAllowZeroStockIssue = u"1"_s;
    check = Ledger::checkReview(u"ST"_s, id);
    ASSERT_EQ(check.questions.size(), 1);
    EXPECT_EQ(check.questions[0].text, LedgerTexts::shortage(u"G2"_s, u"”：退货将会出现负库存，是否继续？"_s));
    // Declining the question leaves the document unposted; accepting it posts and takes stock to
    // 10 − 12 = −2.
    EXPECT_FALSE(review(u"ST"_s, id, false).done());
    ASSERT_TRUE(review(u"ST"_s, id).done());
    EXPECT_EQ(number(u"select g_kc from jxc_goods where g_sn='G2'"_s), -2);

    struct Case
    {
        const char *name;
        Db::Rows rows;
        QString qty;
        QString amount;
    };
    // All four views sign a return negative: −12 for quantity and −60 for amount.
    const Case cases[] = {
        {"documents", Production::documents(u"ST"_s, december), u"zsl"_s, u"zje"_s},
        {"summary", Production::summary(u"ST"_s, december), u"zsl"_s, u"zje"_s},
        {"summary lines", Production::summaryLines(u"ST"_s, december, u"G2"_s, u"100002"_s), u"scsl"_s,
         u"sczje"_s},
        {"detail", Production::detail(u"ST"_s, december), u"gl_sl"_s, u"gl_zje"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.rows.count(), 1);
        EXPECT_EQ(c.rows[0].number(c.qty), -12);
        EXPECT_EQ(c.rows[0].number(c.amount), -60);
    }
    EXPECT_EQ(Production::documents(u"ST"_s, december)[0].text(u"scnote"_s), u"退库单"_s);
    EXPECT_EQ(Production::detail(u"ST"_s, december)[0].text(u"scnote"_s), u"退库单"_s);
    EXPECT_EQ(Production::documents(u"SC"_s, december).count(), 0);
}

TEST_F(ProductionTest, QueryViewsFilterByRangeKeyAndDepartment)
{
    makeDepartment(u"100009"_s, u"装配部"_s);
    // a and b are in December in two departments; c is on 30 November and falls outside the
    // December range.
    const QString a = makeDocument({u"SC"_s, u"2026-12-03"_s, u"100002"_s, {{u"G1"_s, 2, 2}}});
    const QString b = makeDocument({u"SC"_s, u"2026-12-20"_s, u"100009"_s, {{u"G2"_s, 1, 5}}});
    const QString c = makeDocument({u"SC"_s, u"2026-11-30"_s, u"100002"_s, {{u"G1"_s, 1, 2}}});
    for (const QString &n : {a, b, c})
        ASSERT_TRUE(Ledger::reviewStockDocument(
                        u"SC"_s, n, value(u"select id from jxc_scrkd where gl_djh=?"_s, {n}).toLongLong())
                        .done());

    const auto numbers = [](const Db::Rows &rows, const QString &column) {
        QStringList out;
        for (int i = 0; i < rows.count(); ++i)
            out << rows[i].text(column);
        return out;
    };
    struct Case
    {
        const char *name;
        StockReads::Range range;
        QStringList documents;
        QStringList goods;
    };
    const Case cases[] = {
        {"december", december, {b, a}, {u"G1"_s, u"G2"_s}},
        {"one department", {u"2026-12-01"_s, u"2026-12-31"_s, {}, u"100009"_s}, {b}, {u"G2"_s}},
        {"the last day whole", {u"2026-12-01"_s, u"2026-12-20"_s, {}, {}}, {b, a}, {u"G1"_s, u"G2"_s}},
        {"key", {u"2026-11-01"_s, u"2026-12-31"_s, c.mid(2, 6), {}}, {c}, {}},
        {"goods key", {u"2026-12-01"_s, u"2026-12-31"_s, u"螺母"_s, {}}, {}, {u"G2"_s}},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        if (!t.documents.isEmpty()) {
            EXPECT_EQ(numbers(Production::documents(u"SC"_s, t.range), u"djh"_s), t.documents);
        }
        if (!t.goods.isEmpty()) {
            EXPECT_EQ(numbers(Production::summary(u"SC"_s, t.range), u"g_sn"_s), t.goods);
            QStringList detailGoods = numbers(Production::detail(u"SC"_s, t.range), u"g_sn"_s);
            detailGoods.sort();
            EXPECT_EQ(detailGoods, t.goods);
        }
    }
    // LY is not a production kind, so the view throws DbError.
    EXPECT_THROW(Production::documents(u"LY"_s, december), DbError);

    // A department whose row went still shows its documents and goods.
    {
        Db::Tx tx;
        Db::execSql(u"delete from jxc_dept where de_sn='100009'"_s);
        tx.commit();
    }
    const Db::Rows gone = Production::documents(u"SC"_s, {u"2026-12-01"_s, u"2026-12-31"_s, {}, u"100009"_s});
    ASSERT_EQ(gone.count(), 1);
    // The document still shows, with a null de_name.
    EXPECT_EQ(gone[0].text(u"de_name"_s), QString());
    EXPECT_EQ(Production::summary(u"SC"_s, {u"2026-12-01"_s, u"2026-12-31"_s, {}, u"100009"_s}).count(), 1);
}

} // namespace
