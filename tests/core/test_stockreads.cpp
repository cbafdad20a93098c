/*
 * Checks the stock documents' reads: pricing a scanned code at cost, the pending and reviewed
 * lists of department documents, their summaries and ledger rows, the operator-scoped delete of
 * entry lines, and the staging picker's costs. SetUp turns auxiliary units on, refuses issues from
 * zero stock and leaves totals unrounded. It then gives every 箱 unit a barcode of its goods code
 * plus BOX and a stored average of 24. post finds a document's newest header by number and reviews
 * it, and TearDown fails any test that leaves messages behind.
 */
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledger/documents.h"
#include "ledger/kinds.h"
#include "ledger/staging.h"
#include "ledger/stockreads.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stock from opening rows: G1 120 at 2.00 (箱 ×12, barcode "G1BOX", unit
// cost 24.00), G2 10 at 5.00, G3 10 at 2.50 (箱 ×12, barcode "G3BOX").
// Department 100002 is 生产部.
class StockReadsTest : public LedgerTest
{
protected:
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
        addUnit(u"G3"_s, u"箱"_s, 12);
        addOpeningRow(u"G3"_s, u"2026-01-01"_s, 10, 2.5);
        Db::Tx tx;
        // Both the G1 and G3 boxes get the stored average 24; the scanned price instead comes from
        // cost at the date, which is why G3BOX expects 30.
        Db::execSql(u"update jxc_goodsdw set g_sptm=g_sn||'BOX', g_pjjj=24 where dw_name='箱'"_s);
        Db::execSql(u"update jxc_dept set de_name='生产部' where de_sn='100002'"_s);
        tx.commit();
    }

    void TearDown() override
    {
        // No read in these tests may leave a message for the user.
        EXPECT_EQ(m_messages.texts(), QStringList());
        LedgerTest::TearDown();
    }

    // The highest id wins if a number repeats.
    qint64 headerId(const QString &kind, const QString &number)
    {
        return value(u"select id from "_s + Ledger::kind(kind).header
                         + u" where gl_djh=? order by id desc limit 1"_s,
                     {number})
            .toLongLong();
    }

    void post(const QString &kind, const QString &number)
    {
        const Ledger::Outcome o = Ledger::reviewStockDocument(kind, number, headerId(kind, number));
        ASSERT_TRUE(o.done()) << o.refusal.toStdString();
    }

    static QStringList column(const Db::Rows &rows, const QString &name)
    {
        QStringList out;
        for (int i = 0; i < rows.count(); ++i)
            out << rows[i].text(name);
        return out;
    }
};

TEST_F(StockReadsTest, ScannedLineIsPricedAtTheCostOfItsUnit)
{
    struct Case
    {
        const char *name;
        QString code;
        QString unit;
        double factor;
        double price;
        bool isShort;
    };
    // Prices are cost per base unit times the factor: G1 is 2 × 1, G1BOX is 2 × 12 = 24 and G3BOX
    // is 2.5 × 12 = 30; one G3 box needs 12 but only 10 are in stock, hence short.
    const QList<Case> cases{
        {"goods code", u"G1"_s, u"个"_s, 1, 2.00, false},
        {"box barcode costs twelve", u"G1BOX"_s, u"箱"_s, 12, 24.00, false},
        {"box beyond stock", u"G3BOX"_s, u"箱"_s, 12, 30.00, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto scanned = StockReads::costBarcodeLine(c.code, u"2026-12-12"_s);
        ASSERT_TRUE(scanned.has_value());
        EXPECT_EQ(scanned->line.unit, c.unit);
        EXPECT_EQ(scanned->line.factor, c.factor);
        EXPECT_DOUBLE_EQ(scanned->line.price, c.price);
        // Quantity is 1, so the amount equals the price; a missing amount compares as -1 and
        // fails.
        EXPECT_DOUBLE_EQ(scanned->line.amount.value_or(-1), c.price);
        EXPECT_EQ(scanned->line.qty, 1);
        EXPECT_EQ(scanned->line.barcode, c.code);
        EXPECT_EQ(scanned->short_, c.isShort);
    }
    EXPECT_FALSE(StockReads::costBarcodeLine(u"NOPE"_s, u"2026-12-12"_s));
    // Neither an unknown code nor this goods code yields a line.
    EXPECT_FALSE(StockReads::costBarcodeLine(u"00000000"_s, u"2026-12-12"_s));
    // Without auxiliary units a box barcode names nothing.
    Session::state().paramAuxUnits = u"0"_s;
    EXPECT_FALSE(StockReads::costBarcodeLine(u"G1BOX"_s, u"2026-12-12"_s));
}

TEST_F(StockReadsTest, ScannedLineTakesTheCostAtTheDocumentDateRoundedAsTotals)
{
    // A receipt on 2026-06-01 moves the average to (240 + 120×3) / 240 = 2.5.
    postLedgerRow(u"cj"_s, u"2026-06-01"_s, u"G1"_s, 120, 3);
    // A date before the receipt still prices at the opening average of 2.0.
    EXPECT_DOUBLE_EQ(StockReads::costBarcodeLine(u"G1"_s, u"2026-03-01"_s)->line.price, 2.0);
    EXPECT_DOUBLE_EQ(StockReads::costBarcodeLine(u"G1"_s, u"2026-06-01"_s)->line.price, 2.5);
    Session::state().paramRoundTotals = u"1"_s;
    Session::state().paramTotalDecimals = u"0"_s;
    // With totals rounded to 0 decimals, the amount 2.5 is expected as 3.
    EXPECT_DOUBLE_EQ(StockReads::costBarcodeLine(u"G1"_s, u"2026-06-01"_s)->line.amount.value(), 3);
}

TEST_F(StockReadsTest, PendingListShowsTheKindsDocumentsWithLines)
{
    // a holds one box of G1 at 24 and two G2 at 5, with the note 急用.
    const QString a = makeDocument({u"LY"_s, u"2026-12-01"_s, u"100002"_s,
                                    {{u"G1"_s, 1, 24, 12, u"箱"_s}, {u"G2"_s, 2, 5}}, unset, unset,
                                    1, u"急用"_s});
    const QString b = makeDocument({u"LY"_s, u"2026-12-02"_s, u"100001"_s, {{u"G2"_s, 1, 5}}});
    makeDocument({u"LT"_s, u"2026-12-02"_s, u"100002"_s, {{u"G2"_s, 1, 5}}});
    const QString reviewed = makeDocument({u"LY"_s, u"2026-12-03"_s, u"100002"_s, {{u"G2"_s, 1, 5}}});
    post(u"LY"_s, reviewed);
    // A header whose lines went is no pending document.
    makeDocument({u"LY"_s, u"2026-12-04"_s, u"100002"_s, {}, 0, 0, 1, {}, u"LY26120400001"_s});

    const Db::Rows rows = StockReads::pendingDocuments(u"LY"_s, {});
    // Only a and b remain: the LT document is another kind, the reviewed one is no longer pending,
    // and the empty header has no lines.
    EXPECT_EQ(column(rows, u"gl_djh"_s), (QStringList{a, b}));
    EXPECT_EQ(rows[0].text(u"de_name"_s), u"生产部"_s);
    EXPECT_DOUBLE_EQ(rows[0].number(u"zsl"_s), 14); // 12 + 2 base units
    // Amount 24 + 2 × 5 = 34.
    EXPECT_DOUBLE_EQ(rows[0].number(u"zje"_s), 34);
    // The keyword finds a by its note.
    EXPECT_EQ(column(StockReads::pendingDocuments(u"LY"_s, u"急"_s), u"gl_djh"_s), QStringList{a});
    // A fragment of b's number, dated 2026-12-02, finds b alone.
    EXPECT_EQ(column(StockReads::pendingDocuments(u"LY"_s, u"Y261202"_s), u"gl_djh"_s), QStringList{b});
}

TEST_F(StockReadsTest, QueryViewsTakeTheWholeLastDayAndTheDepartment)
{
    const QString a = makeDocument({u"LY"_s, u"2026-12-01"_s, u"100002"_s,
                                    {{u"G1"_s, 1, 24, 12, u"箱"_s}, {u"G2"_s, 2, 5}}});
    const QString b = makeDocument({u"LY"_s, u"2026-12-05"_s, u"100001"_s, {{u"G1"_s, 3, 2}}});
    const QString outside = makeDocument({u"LY"_s, u"2026-12-06"_s, u"100002"_s, {{u"G1"_s, 1, 2}}});
    const QString pending = makeDocument({u"LY"_s, u"2026-12-02"_s, u"100002"_s, {{u"G1"_s, 5, 2}}});
    for (const QString &n : {a, b, outside})
        post(u"LY"_s, n);

    // The fields after the dates are a keyword and a department code; left empty, they take every
    // department.
    const StockReads::Range all{u"2026-12-01"_s, u"2026-12-05"_s, {}, {}};
    const StockReads::Range dept{u"2026-12-01"_s, u"2026-12-05"_s, {}, u"100002"_s};

    // 单据表: the line units' quantity; number descending.
    const Db::Rows docs = StockReads::reviewedDocuments(u"LY"_s, all);
    // pending is unreviewed and outside is dated after the range, so neither appears.
    EXPECT_EQ(column(docs, u"djh"_s), (QStringList{b, a}));
    EXPECT_DOUBLE_EQ(docs[1].number(u"zsl"_s), 3); // 1 箱 + 2 个
    EXPECT_EQ(column(StockReads::reviewedDocuments(u"LY"_s, dept), u"djh"_s), QStringList{a});

    // 汇总表: base units per goods and department.
    const Db::Rows summary = StockReads::goodsSummary(u"LY"_s, all);
    QStringList shown;
    for (int i = 0; i < summary.count(); ++i)
        shown << summary[i].text(u"de_sn"_s) + u' ' + summary[i].text(u"g_sn"_s) + u' '
                     + Db::numberText(summary[i].number(u"zsl"_s)) + u' '
                     + Db::numberText(summary[i].number(u"zje"_s));
    // The box converts to 12 base units at 24; b gives 3 × 2 = 6 and G2 gives 2 × 5 = 10.
    EXPECT_EQ(shown, (QStringList{u"100001 G1 3 6"_s, u"100002 G1 12 24"_s, u"100002 G2 2 10"_s}));
    // The keyword 螺母 keeps only the G2 row.
    EXPECT_EQ(StockReads::goodsSummary(u"LY"_s, {u"2026-12-01"_s, u"2026-12-05"_s, u"螺母"_s, {}}).count(), 1);

    // The summary row's movements include the pending requisition.
    const Db::Rows moves = StockReads::summaryLines(u"LY"_s, all, u"G1"_s, u"100002"_s);
    // Both a and the still-pending requisition carry G1 for 100002 in range; outside does not,
    // being dated 12-06.
    EXPECT_EQ(column(moves, u"gl_djh"_s), (QStringList{a, pending}));

    // 明细表: the ledger rows, newest first, of the department.
    EXPECT_EQ(column(StockReads::ledgerRows(u"LY"_s, all), u"gl_djh"_s), (QStringList{b, a, a}));
    // Department 100002 keeps only a's two lines.
    EXPECT_EQ(column(StockReads::ledgerRows(u"LY"_s, dept), u"g_sn"_s), (QStringList{u"G2"_s, u"G1"_s}));

    // 综合查询: the reviewed lines with what was issued, returned and consumed.
    const Db::Rows lines = StockReads::combinedLines(u"LY"_s, all);
    EXPECT_EQ(column(lines, u"gl_djh"_s), (QStringList{b, a, a}));
    // Nothing has been returned or consumed, so each line shows 0.
    EXPECT_EQ(column(lines, u"ly_hhsl"_s), (QStringList{u"0"_s, u"0"_s, u"0"_s}));
    // Widening to 12-06 brings outside in, but its only goods, G1, fails the keyword 螺母.
    EXPECT_EQ(column(StockReads::combinedLines(u"LY"_s, {u"2026-12-01"_s, u"2026-12-06"_s, u"螺母"_s,
                                                         u"100002"_s}),
                     u"g_sn"_s),
              QStringList{u"G2"_s});
}

TEST_F(StockReadsTest, ListsRefuseAKindWithoutDepartment)
{
    // Receipts and stock taking have no department, so both reads throw.
    EXPECT_THROW(StockReads::pendingDocuments(u"CJ"_s, {}), DbError);
    EXPECT_THROW(StockReads::combinedLines(u"PD"_s, {}), DbError);
}

TEST_F(StockReadsTest, EntryDeleteOfGoodsTakesOnlyTheOperatorsLinesOfThatGoods)
{
    // Operator B, in department 100001, adds one G1 line to the same number after admin's three.
    makeOperator(u"B"_s, u"100001"_s);
    const QString number = u"LY26121200001"_s;
    addLines(u"LY"_s, number, {{u"G1"_s, 1, 2}, {u"G2"_s, 1, 5}, {u"G1"_s, 2, 2}});
    addLines(u"LY"_s, number, {{u"G1"_s, 4, 2}}, u"B"_s);
    // Ids run in insertion order here: 0 to 2 are admin's lines and 3 is B's, which the later
    // delete, run as admin, must leave alone.
    const QList<qint64> ids = lineIds(u"LY"_s, number);

    EXPECT_EQ(Documents::deleteEntryLinesOfGoods(u"LY"_s, ids.at(0)), 2);
    EXPECT_EQ(value(u"select group_concat(g_sn||':'||a_name, ',') from jxc_bmlysp where gl_djh=?"_s,
                    {number}),
              u"G2:admin,G1:B"_s);
    // Another operator's line is not the operator's to delete.
    EXPECT_EQ(Documents::deleteEntryLinesOfGoods(u"LY"_s, ids.at(3)), 0);
}

TEST_F(StockReadsTest, PickerRowsAreCostedAndUnitsTakeTheirStoredAverage)
{
    postLedgerRow(u"cj"_s, u"2026-06-01"_s, u"G1"_s, 120, 3);
    // Before the June receipt, the cost row for one base unit is priced at the opening 2.
    const Staging::Row early = Staging::costRow(u"G1"_s, u"2026-03-01"_s);
    EXPECT_EQ(early.qty, 1);
    EXPECT_EQ(early.factor, 1);
    EXPECT_EQ(early.unit, u"个"_s);
    EXPECT_DOUBLE_EQ(early.price, 2);
    EXPECT_DOUBLE_EQ(Staging::costRow(u"G1"_s, u"2026-12-12"_s).price, 2.5);

    // A named unit reads its stored average of 24, unchanged by the receipt; no unit or the base
    // unit reads the goods' own average.
    EXPECT_DOUBLE_EQ(Staging::averageCost(u"G1"_s, u"箱"_s), 24);
    EXPECT_DOUBLE_EQ(Staging::averageCost(u"G1"_s), goodsState(u"G1"_s).average);
    EXPECT_DOUBLE_EQ(Staging::averageCost(u"G1"_s, u"个"_s), goodsState(u"G1"_s).average);

    // Goods out of stock are offered only when negative stock is allowed.
    Db::Tx tx;
    Db::execSql(u"update jxc_goods set g_kc=0 where g_sn='G2'"_s);
    tx.commit();
    // SetUp refuses zero-stock issues, so G2 at stock 0 is left out until the setting turns to 1.
    EXPECT_FALSE(column(Staging::goodsList(Staging::issueGoodsFilter()), u"g_sn"_s).contains(u"G2"_s));
    Session::state().paramAllowZeroStockIssue = u"1"_s;
    EXPECT_TRUE(column(Staging::goodsList(Staging::issueGoodsFilter()), u"g_sn"_s).contains(u"G2"_s));
}

} // namespace
