/*
 * Tests the stock ledger recomputation. Posting movements, removing a row, and rebuilding from the
 * first row must all give the same running stock, average and value on every row and on the goods
 * record. The fixture wraps three operations: posting (opening rows go through addOpeningRow plus
 * a FromRow recalc), removal (a WithoutRow recalc), and a rebuild that can clear the running
 * columns first. Table-driven cases compare ledgerText and goodsState after each of these. Further
 * tests cover the cost at a date and its rounding, the number of writes a recalc issues, the index
 * use of every ledger read, the preconditions of a recalc, a rollback after a failure at any
 * write, and the price produced when a sale is settled by spreading what was paid over its lines.
 */
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/checks.h"
#include "ledger/stockledger.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// One movement of a goods: a ledger row posted as posting would post it
// (inserted, then recomputed from that row on). A `qc` step writes an opening
// row of `qty` at `price` instead.
struct Step
{
    // Ledger kind written as the row's flag and printed first in ledgerText. Only "qc" changes the
    // path post() takes.
    const char *flag;
    // Either a plain day or a day with a time. A timed row sorts after the plain-date rows of its
    // day, so a timed sale posted first still follows that day's plain receipt.
    const char *date;
    // Quantity as the row carries it. Returns (ct, st, lt, xt) and stock-taking losses are entered
    // negative; lt and xt still raise the stock.
    double qty;
    double price;
};

// Final stock, average and value of the goods record, compared by expectGoods.
struct Expected
{
    double stock, average, value;
};

class StockLedgerTest : public LedgerTest
{
protected:
    // Returns the id of the posted row, so that a case can later remove exactly that row. Every
    // path except qc goes through the fixture's postLedgerRow.
    qint64 post(const QString &goods, const Step &s)
    {
        const QString flag = QString::fromLatin1(s.flag);
        const QString date = QString::fromLatin1(s.date);
        if (flag != u"qc")
            return postLedgerRow(flag, date, goods, s.qty, s.price);
        // The recalc needs an open transaction; RecalcNeedsATransactionAndAnExistingRow shows it
        // throws DbError without one. The commit makes the row visible to later steps.
        Db::Tx tx;
        const qint64 id = addOpeningRow(goods, date, s.qty, s.price);
        Ledger::recalcStockLedger(id, Ledger::RecalcMode::FromRow);
        tx.commit();
        return id;
    }

    // Ids come back in step order, so Case::removed, an index into the steps, also indexes this
    // list.
    QList<qint64> postAll(const QString &goods, const QList<Step> &steps)
    {
        QList<qint64> ids;
        for (const Step &s : steps)
            ids << post(goods, s);
        return ids;
    }

    // WithoutRow deletes the row and recomputes its goods as if the row had never been posted;
    // RemovingARowEqualsNeverPostingIt checks both.
    void removeRow(qint64 id)
    {
        Db::Tx tx;
        Ledger::recalcStockLedger(id, Ledger::RecalcMode::WithoutRow);
        tx.commit();
    }

    // EXPECT_DOUBLE_EQ allows only a few ULPs, so expected figures must be the stored rounded
    // values. For example, the goods value is 56.65, which is 5 × 11.33, while the row shows
    // 56.67.
    void expectGoods(const QString &goods, const Expected &e)
    {
        const GoodsState s = goodsState(goods);
        EXPECT_DOUBLE_EQ(s.stock, e.stock);
        EXPECT_DOUBLE_EQ(s.average, e.average);
        EXPECT_DOUBLE_EQ(s.value, e.value);
    }

    // Recomputes the goods' ledger from its first row. With `zeroed`, every
    // running value of its rows and of its record is cleared first, so that
    // only the movements, the preset cost and what opening rows' writers
    // entered (a `qc` row's stock, and its average when it is the first
    // row) are left to rebuild from. A goods without rows has nothing to
    // rebuild.
    void rebuild(const QString &goods, bool zeroed)
    {
        Db::Tx tx;
        // The first row in ledger order. An empty result converts to 0, which stands for a goods
        // without rows.
        const qint64 first =
            value(u"select id from jxc_goodslist where g_sn=? order by "_s + Ledger::ledgerOrder
                      + u" limit 1"_s,
                  {goods})
                .toLongLong();
        // Nothing has been written at this point, so leaving without a commit loses nothing.
        if (first == 0)
            return;
        if (zeroed) {
            // The id=? binds first, so a qc row that is not the first loses its gl_pjjj and must
            // take the average carried from the rows before it. In the "opening row in the middle"
            // case, qc 20@99 rebuilds at 12, not 99.
            Db::execSql(u"update jxc_goodslist set gl_sqsl=0, gl_sqje=0, gl_kczje=0, "
                        "gl_kc=case when gl_flag='qc' then gl_kc else 0 end, "
                        "gl_pjjj=case when gl_flag='qc' and id=? then gl_pjjj else 0 end "
                        "where g_sn=?"_s,
                        {first, goods});
            // g_cbj and g_jj are not cleared, so a walk that starts from nothing still finds the
            // preset cost. A goods made with average 8 therefore rebuilds its first sale at 8
            // after g_pjjj is zeroed.
            Db::execSql(u"update jxc_goods set g_kc=0, g_pjjj=0, g_hyj=0 where g_sn=?"_s, {goods});
        }
        // FromRow on the first row makes the walk cover the whole ledger of the goods.
        Ledger::recalcStockLedger(first, Ledger::RecalcMode::FromRow);
        tx.commit();
    }

    // The books a walk kept are the ones a rebuild from the first row
    // gives, with and without the running values to start from.
    void expectRebuildsTheSame(const QString &goods)
    {
        // Captured before either rebuild. The zeroed pass runs over the result of the unzeroed
        // one, and both are compared with what posting left.
        const QString ledger = ledgerText(goods);
        const GoodsState kept = goodsState(goods);
        for (const bool zeroed : {false, true}) {
            SCOPED_TRACE(zeroed ? "rebuilt from zeroed running values" : "rebuilt from the first row");
            rebuild(goods, zeroed);
            EXPECT_EQ(ledgerText(goods), ledger);
            expectGoods(goods, {kept.stock, kept.average, kept.value});
        }
    }
};

// Each case runs on a goods of its own; the steps are posted in the order
// given (a back-dated step comes after the rows it precedes), and the whole
// ledger of the goods is compared in ledger order.
TEST_F(StockLedgerTest, MovementsGiveRunningStockAverageAndValue)
{
    // ledger lines read "flag qty@price: stock/value before -> stock x average = value", one per
    // row in ledger order.
    struct Case
    {
        const char *name;
        double goodsAverage; // g_pjjj before the first movement
        QList<Step> steps;
        QString ledger;
        Expected goods;
    };
    // A receipt averages in its value: 10/120 plus 10@14 gives 260 / 20 = 13. A return leaves at
    // its own price: 120 − 2 × 15 = 90, then 90 / 8 = 11.25. A receipt into negative stock is
    // expected to give (value in − value before) / (qty − stock before); -5/-50 plus 10@12 gives
    // 170 / 15 = 11.33. The average is rounded and carried: 74 / 7 = 10.57, so selling 1 gives 6 ×
    // 10.57 = 63.42.
    const QList<Case> cases = {
        {"purchase, purchase, sale", 0,
         {{"cj", "2026-12-01", 10, 12}, {"cj", "2026-12-02", 10, 14}, {"xs", "2026-12-03", 5, 20}},
         u"cj 10@12: 0/0 -> 10 x 12 = 120\n"
         "cj 10@14: 10/120 -> 20 x 13 = 260\n"
         "xs 5@20: 20/260 -> 15 x 13 = 195"_s,
         {15, 13, 195}},
        {"two receipts and a sale on one day", 0,
         {{"cj", "2026-12-01", 10, 12}, {"cj", "2026-12-01", 10, 14}, {"xs", "2026-12-01", 4, 20}},
         u"cj 10@12: 0/0 -> 10 x 12 = 120\n"
         "cj 10@14: 10/120 -> 20 x 13 = 260\n"
         "xs 4@20: 20/260 -> 16 x 13 = 208"_s,
         {16, 13, 208}},
        {"back-dated receipt before a receipt and a sale", 0,
         {{"cj", "2026-12-05", 10, 12}, {"xs", "2026-12-06", 5, 20}, {"cj", "2026-12-01", 10, 10}},
         u"cj 10@10: 0/0 -> 10 x 10 = 100\n"
         "cj 10@12: 10/100 -> 20 x 11 = 220\n"
         "xs 5@20: 20/220 -> 15 x 11 = 165"_s,
         {15, 11, 165}},
        {"back-dated receipt on the day of later rows", 0,
         {{"cj", "2026-12-05", 10, 12}, {"xs", "2026-12-06", 5, 20}, {"cj", "2026-12-05", 10, 10}},
         u"cj 10@12: 0/0 -> 10 x 12 = 120\n"
         "cj 10@10: 10/120 -> 20 x 11 = 220\n"
         "xs 5@20: 20/220 -> 15 x 11 = 165"_s,
         {15, 11, 165}},
        {"sale into negative stock, then a purchase", 0,
         {{"cj", "2026-12-01", 10, 10}, {"xs", "2026-12-02", 15, 20}, {"cj", "2026-12-03", 10, 12}},
         u"cj 10@10: 0/0 -> 10 x 10 = 100\n"
         "xs 15@20: 10/100 -> -5 x 10 = -50\n"
         "cj 10@12: -5/-50 -> 5 x 11.33 = 56.67"_s,
         {5, 11.33, 56.65}},
        {"purchase return at its own price", 0,
         {{"cj", "2026-12-01", 10, 12}, {"ct", "2026-12-02", -2, 15}},
         u"cj 10@12: 0/0 -> 10 x 12 = 120\n"
         "ct -2@15: 10/120 -> 8 x 11.25 = 90"_s,
         {8, 11.25, 90}},
        {"production return at its own price", 0,
         {{"sc", "2026-12-01", 10, 12}, {"st", "2026-12-02", -2, 15}},
         u"sc 10@12: 0/0 -> 10 x 12 = 120\n"
         "st -2@15: 10/120 -> 8 x 11.25 = 90"_s,
         {8, 11.25, 90}},
        {"return of more than the stock takes its own price", 0,
         {{"cj", "2026-12-01", 2, 12}, {"ct", "2026-12-02", -3, 15}},
         u"cj 2@12: 0/0 -> 2 x 12 = 24\n"
         "ct -3@15: 2/24 -> -1 x 15 = -15"_s,
         {-1, 15, -15}},
        {"return of the whole stock", 0,
         {{"cj", "2026-12-01", 10, 12}, {"ct", "2026-12-02", -10, 15}},
         u"cj 10@12: 0/0 -> 10 x 12 = 120\n"
         "ct -10@15: 10/120 -> 0 x 15 = 0"_s,
         {0, 15, 0}},
        {"return worth more than the stock takes its own price", 0,
         {{"cj", "2026-12-01", 10, 1}, {"ct", "2026-12-02", -5, 3}},
         u"cj 10@1: 0/0 -> 10 x 1 = 10\n"
         "ct -5@3: 10/10 -> 5 x 3 = 15"_s,
         {5, 3, 15}},
        {"return into negative stock averages like a receipt", 9,
         {{"xs", "2026-12-01", 2, 20}, {"ct", "2026-12-02", -1, 15}},
         u"xs 2@20: 0/0 -> -2 x 9 = -18\n"
         "ct -1@15: -2/-18 -> -3 x 11 = -33"_s,
         {-3, 11, -33}},
        {"opening row in the middle resets the stock", 0,
         {{"cj", "2026-12-01", 10, 12},
          {"xs", "2026-12-02", 3, 20},
          {"qc", "2026-12-03", 20, 99},
          {"xs", "2026-12-04", 5, 20}},
         u"cj 10@12: 0/0 -> 10 x 12 = 120\n"
         "xs 3@20: 10/120 -> 7 x 12 = 84\n"
         "qc 20@99: 7/84 -> 20 x 12 = 240\n"
         "xs 5@20: 20/240 -> 15 x 12 = 180"_s,
         {15, 12, 180}},
        {"back-dated receipt before an opening row changes only its stock before", 0,
         {{"cj", "2026-12-01", 10, 12},
          {"xs", "2026-12-02", 3, 20},
          {"qc", "2026-12-03", 20, 99},
          {"cj", "2026-11-30", 5, 12}},
         u"cj 5@12: 0/0 -> 5 x 12 = 60\n"
         "cj 10@12: 5/60 -> 15 x 12 = 180\n"
         "xs 3@20: 15/180 -> 12 x 12 = 144\n"
         "qc 20@99: 12/144 -> 20 x 12 = 240"_s,
         {20, 12, 240}},
        {"stock-taking loss keeps the average", 0,
         {{"cj", "2026-12-01", 10, 12}, {"pd", "2026-12-02", -2, 12}},
         u"cj 10@12: 0/0 -> 10 x 12 = 120\n"
         "pd -2@12: 10/120 -> 8 x 12 = 96"_s,
         {8, 12, 96}},
        {"stock-taking gain enters at its price", 0,
         {{"cj", "2026-12-01", 10, 12}, {"pd", "2026-12-02", 2, 15}},
         u"cj 10@12: 0/0 -> 10 x 12 = 120\n"
         "pd 2@15: 10/120 -> 12 x 12.5 = 150"_s,
         {12, 12.5, 150}},
        {"requisition and its return move stock at the average", 0,
         {{"cj", "2026-12-01", 10, 12}, {"ly", "2026-12-02", 4, 7}, {"lt", "2026-12-03", -1, 7}},
         u"cj 10@12: 0/0 -> 10 x 12 = 120\n"
         "ly 4@7: 10/120 -> 6 x 12 = 72\n"
         "lt -1@7: 6/72 -> 7 x 12 = 84"_s,
         {7, 12, 84}},
        {"sales return raises stock at the average", 0,
         {{"cj", "2026-12-01", 10, 12}, {"xs", "2026-12-02", 5, 20}, {"xt", "2026-12-03", -2, 20}},
         u"cj 10@12: 0/0 -> 10 x 12 = 120\n"
         "xs 5@20: 10/120 -> 5 x 12 = 60\n"
         "xt -2@20: 5/60 -> 7 x 12 = 84"_s,
         {7, 12, 84}},
        {"rounded average carries on", 0,
         {{"cj", "2026-12-01", 3, 10}, {"cj", "2026-12-02", 4, 11}, {"xs", "2026-12-03", 1, 20}},
         u"cj 3@10: 0/0 -> 3 x 10 = 30\n"
         "cj 4@11: 3/30 -> 7 x 10.57 = 74\n"
         "xs 1@20: 7/74 -> 6 x 10.57 = 63.42"_s,
         {6, 10.57, 63.42}},
        {"first movement an issue takes the goods' average", 8,
         {{"xs", "2026-12-01", 2, 20}},
         u"xs 2@20: 0/0 -> -2 x 8 = -16"_s,
         {-2, 8, -16}},
        {"a sale stamped with a time sorts after the day's plain date", 0,
         {{"xs", "2026-12-01 09:00:00", 2, 20}, {"cj", "2026-12-01", 10, 12}},
         u"cj 10@12: 0/0 -> 10 x 12 = 120\n"
         "xs 2@20: 10/120 -> 8 x 12 = 96"_s,
         {8, 12, 96}},
    };
    // Each case gets its own goods code (G1, G2, …), so no case sees another case's rows.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString goods = u"G%1"_s.arg(++n);
        // goodsAverage is passed as the preset cost. It is used only where a walk starts from
        // nothing, such as the first-issue and negative-return cases.
        makeGoods(goods, u"商品"_s + goods, u"个"_s, c.goodsAverage);
        postAll(goods, c.steps);
        EXPECT_EQ(ledgerText(goods), c.ledger);
        expectGoods(goods, c.goods);
        // After comparing the expected books, checks that both rebuild variants reproduce them
        // exactly.
        expectRebuildsTheSame(goods);
    }
}

// Removing a row (cancel review) leaves the ledger the goods would have had
// if the row had never been posted.
TEST_F(StockLedgerTest, RemovingARowEqualsNeverPostingIt)
{
    struct Case
    {
        const char *name;
        QList<Step> steps;
        int removed; // index into steps
        double preset = 0; // the goods' preset cost
    };
    // "the receipt after a free one" removes step 2. The later sale must then be costed from the
    // free receipt's average of 0, not from the preset cost of 9.
    const QList<Case> cases = {
        {"a receipt in the middle",
         {{"cj", "2026-12-01", 10, 12}, {"cj", "2026-12-02", 10, 14}, {"xs", "2026-12-03", 5, 20}},
         1},
        {"the first receipt",
         {{"cj", "2026-12-01", 10, 10}, {"cj", "2026-12-02", 10, 12}, {"xs", "2026-12-03", 5, 20}},
         0},
        {"the last row",
         {{"cj", "2026-12-01", 10, 12}, {"cj", "2026-12-02", 10, 14}, {"xs", "2026-12-03", 5, 20}},
         2},
        {"the first of two rows of one day",
         {{"cj", "2026-12-01", 10, 12}, {"cj", "2026-12-01", 10, 14}, {"xs", "2026-12-01", 4, 20}},
         0},
        {"a purchase return",
         {{"cj", "2026-12-01", 10, 12}, {"ct", "2026-12-02", -2, 15}, {"xs", "2026-12-03", 3, 20}},
         1},
        {"a sale that drove the stock negative",
         {{"cj", "2026-12-01", 10, 10}, {"xs", "2026-12-02", 15, 20}, {"cj", "2026-12-03", 10, 12}},
         1},
        {"the first receipt of a goods with a preset cost, its sales standing",
         {{"cj", "2026-12-01", 10, 12}, {"xs", "2026-12-02", 2, 20}, {"xs", "2026-12-03", 3, 20}},
         0, 9},
        {"the receipt after a free one",
         {{"cj", "2026-12-01", 10, 0}, {"xs", "2026-12-02", 12, 20}, {"cj", "2026-12-03", 4, 10},
          {"xs", "2026-12-04", 1, 20}},
         2, 9},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A pair of goods per case: W gets every step and then loses one; N never gets that step.
        const QString with = u"W%1"_s.arg(++n);
        const QString without = u"N%1"_s.arg(n);
        // Both goods get the same preset cost, so that a walk starting from nothing costs the same
        // on both.
        makeGoods(with, with, u"个"_s, c.preset);
        makeGoods(without, without, u"个"_s, c.preset);
        const QList<qint64> ids = postAll(with, c.steps);
        // The copy drops the removed step while keeping the order of the others, so N is posted
        // exactly as W would look after the removal.
        QList<Step> kept = c.steps;
        kept.removeAt(c.removed);
        postAll(without, kept);

        // The id comes from W's own posting, so only W's ledger is touched.
        removeRow(ids[c.removed]);

        EXPECT_EQ(ledgerText(with), ledgerText(without));
        // The row itself must be deleted, not just zeroed.
        EXPECT_EQ(value(u"select count(*) from jxc_goodslist where id=?"_s, {ids[c.removed]}), u"0");
        const GoodsState a = goodsState(with);
        const GoodsState b = goodsState(without);
        EXPECT_DOUBLE_EQ(a.stock, b.stock);
        EXPECT_DOUBLE_EQ(a.average, b.average);
        EXPECT_DOUBLE_EQ(a.value, b.value);
        // The removal walk must leave books that a full rebuild of W also gives.
        expectRebuildsTheSame(with);
    }
}

// Where a walk starts: from the row before it, whatever its values, or,
// with none, from nothing and the goods' preset cost; an opening row that
// begins a ledger brings its own stock and cost. The incremental walks of
// posting give the books a rebuild from the first row gives.
TEST_F(StockLedgerTest, WalksStartFromThePreviousRowOrFromThePresetCost)
{
    struct Case
    {
        const char *name;
        double preset; // g_cbj empty, g_jj and g_pjjj this
        QList<Step> steps;
        int removed; // index of a step removed afterwards (cancel review), -1 none
        QString ledger;
        Expected goods;
        double costPrice = 0; // g_cbj
    };
    const QList<Case> cases = {
        {"a free receipt leaves an average of 0 that the next sale keeps", 9,
         {{"cj", "2026-12-01", 10, 0}, {"xs", "2026-12-02", 2, 20}}, -1,
         u"cj 10@0: 0/0 -> 10 x 0 = 0\n"
         "xs 2@20: 10/0 -> 8 x 0 = 0"_s,
         {8, 0, 0}},
        {"a sale into empty stock without a preset cost, then a receipt", 0,
         {{"xs", "2026-12-01", 5, 20}, {"cj", "2026-12-02", 10, 12}}, -1,
         u"xs 5@20: 0/0 -> -5 x 0 = 0\n"
         "cj 10@12: -5/0 -> 5 x 8 = 40"_s,
         {5, 8, 40}},
        {"a sale into empty stock at the preset cost, then a receipt", 8,
         {{"xs", "2026-12-01", 5, 20}, {"cj", "2026-12-02", 10, 12}}, -1,
         u"xs 5@20: 0/0 -> -5 x 8 = -40\n"
         "cj 10@12: -5/-40 -> 5 x 10.67 = 53.33"_s,
         {5, 10.67, 53.35}},
        {"the only row removed: nothing in stock, the average kept", 9,
         {{"cj", "2026-12-01", 10, 12}}, 0,
         QString(),
         {0, 12, 0}},
        {"a ledger beginning with an opening row starts from its stock and cost", 9,
         {{"qc", "2026-12-01", 5, 7}, {"xs", "2026-12-02", 2, 20}}, -1,
         u"qc 5@7: 0/0 -> 5 x 7 = 35\n"
         "xs 2@20: 5/35 -> 3 x 7 = 21"_s,
         {3, 7, 21}},
        {"an opening row at cost 0 is not replaced by the preset cost", 9,
         {{"qc", "2026-12-01", 5, 0}, {"xs", "2026-12-02", 2, 20}}, -1,
         u"qc 5@0: 0/0 -> 5 x 0 = 0\n"
         "xs 2@20: 5/0 -> 3 x 0 = 0"_s,
         {3, 0, 0}},
        {"an opening row keeps the stock and cost it was entered with", 9,
         {{"qc", "2026-12-01", 5.125, 7.125}, {"xs", "2026-12-02", 2, 20}}, -1,
         u"qc 5.125@7.125: 0/0 -> 5.125 x 7.125 = 36.52\n"
         "xs 2@20: 5.125/36.52 -> 3.13 x 7.13 = 22.27"_s,
         {3.13, 7.13, 22.3169}},
        {"the cost price comes before the preset purchase price", 8,
         {{"xs", "2026-12-01", 2, 20}}, -1,
         u"xs 2@20: 0/0 -> -2 x 6 = -12"_s,
         {-2, 6, -12}, 6},
        {"the first receipt removed, its sale standing, goes back to the preset cost", 9,
         {{"cj", "2026-12-01", 10, 0}, {"xs", "2026-12-02", 2, 20}}, 0,
         u"xs 2@20: 0/0 -> -2 x 9 = -18"_s,
         {-2, 9, -18}},
    };
    // Same per-case goods naming as the movements test, so the codes restart at G1 within this
    // test.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString goods = u"G%1"_s.arg(++n);
        makeGoods(goods, u"商品"_s + goods, u"个"_s, c.preset);
        // Written and committed before any posting, so that every walk of the goods sees g_cbj.
        // The "cost price" case expects 6 to win over the preset 8.
        if (c.costPrice != 0) {
            Db::Tx tx;
            Db::execSql(u"update jxc_goods set g_cbj=? where g_sn=?"_s, {c.costPrice, goods});
            tx.commit();
        }
        const QList<qint64> ids = postAll(goods, c.steps);
        // Removal runs after all steps are posted. It covers the case where a removed first row
        // sends a standing sale back to the preset cost.
        if (c.removed >= 0)
            removeRow(ids[c.removed]);
        EXPECT_EQ(ledgerText(goods), c.ledger);
        expectGoods(goods, c.goods);
        expectRebuildsTheSame(goods);
    }
}

TEST_F(StockLedgerTest, BoxesOfTwelveEnterTheLedgerInBaseUnits)
{
    makeGoods(u"G1"_s, u"矿泉水"_s, u"瓶"_s);
    addUnit(u"G1"_s, u"箱"_s, 12);
    // Two boxes of twelve at 120 a box, entered in the box unit.
    const QString number = makeDocument(
        {u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 2, 120, 12, u"箱"_s}}});
    // Line quantity in base units: 2 boxes × 12 = 24 bottles. The amount is 2 × 120 = 240, and the
    // header's payable matches it.
    EXPECT_EQ(value(u"select jh_zsl from jxc_jhsp where gl_djh=?"_s, {number}), u"24");
    EXPECT_EQ(value(u"select jh_zje from jxc_jhsp where gl_djh=?"_s, {number}), u"240");
    EXPECT_EQ(value(u"select j_yfje from jxc_jhd where gl_djh=?"_s, {number}), u"240");

    // Posting writes the base quantity at the price per base unit.
    postLedgerRow(u"cj"_s, u"2026-12-01"_s, u"G1"_s, 24, 120.0 / 12, number);
    EXPECT_EQ(ledgerText(u"G1"_s), u"cj 24@10: 0/0 -> 24 x 10 = 240"_s);
    expectGoods(u"G1"_s, {24, 10, 240});

    // A sale of one box is costed at the average of twelve bottles.
    const QString sale = makeDocument(
        {u"XS"_s, u"2026-12-02"_s, {}, {{u"G1"_s, 1, 150, 12, u"箱"_s}}});
    // One box sells as 12 base units. The cost is the box price, 12 × 10 = 120, and the line total
    // is also 120.
    EXPECT_EQ(value(u"select ls_zsl from jxc_lsxssp where gl_djh=?"_s, {sale}), u"12");
    EXPECT_EQ(value(u"select ls_cbj from jxc_lsxssp where gl_djh=?"_s, {sale}), u"120");
    EXPECT_EQ(value(u"select ls_zcb from jxc_lsxssp where gl_djh=?"_s, {sale}), u"120");
}

TEST_F(StockLedgerTest, CostAtDate)
{
    makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 9);
    makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 4.5);
    postLedgerRow(u"cj"_s, u"2026-12-01"_s, u"G1"_s, 10, 12);
    postLedgerRow(u"cj"_s, u"2026-12-05"_s, u"G1"_s, 10, 14);
    postLedgerRow(u"cj"_s, u"2026-12-07 09:00:00"_s, u"G1"_s, 10, 16);
    makeGoods(u"G3"_s, u"垫片"_s);
    postLedgerRow(u"cj"_s, u"2024-03-01"_s, u"G3"_s, 10, 10);
    postLedgerRow(u"cj"_s, u"2024-03-02 09:00:00"_s, u"G3"_s, 10, 14);

    struct Case
    {
        const char *goods;
        const char *date;
        double cost;
    };
    // G1's average moves 12 → 13 → 14: (120 + 140) / 20 = 13, then (260 + 160) / 30 = 14. The
    // plain date 12-07 takes the 09:00 row into account, but 12-07 08:00:00 is earlier than that
    // row and stays at 13. G3 on 03-02 gives (100 + 140) / 20 = 12.
    const Case cases[] = {
        {"G1", "2026-11-30", 12},  // before every row: the first later row's average
        {"G1", "2026-12-01", 12},
        {"G1", "2026-12-04", 12},
        {"G1", "2026-12-05", 13},
        {"G1", "2026-12-06", 13},
        {"G1", "2026-12-07", 14},  // the day's rows with a time count for the day
        {"G1", "2026-12-07 08:00:00", 13},
        {"G1", "2027-01-01", 14},
        {"G3", "2024-03-01", 10},
        {"G3", "2024-03-02", 12},  // the day holds a timed receipt that moved the average
        {"G2", "2026-12-01", 4.5}, // no rows: the goods' own average
        {"G9", "2026-12-01", 0},   // no such goods
    };
    // The trace names goods and date, so a failure points to the exact row of the table.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.goods) + " " + c.date);
        EXPECT_DOUBLE_EQ(Ledger::getCostAtDate(QString::fromLatin1(c.goods), QString::fromLatin1(c.date)),
                         c.cost);
    }
}

TEST_F(StockLedgerTest, CostAtDateRoundsToTheMoneyDecimals)
{
    // The goods' own average of 2.3456 is the cost used when the goods has no rows.
    makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2.3456);
    // With the session's default money decimals, 2.3456 is expected to round to 2.35.
    EXPECT_DOUBLE_EQ(Ledger::getCostAtDate(u"G1"_s, u"2026-12-01"_s), 2.35);
    // Three money decimals round the same average to 2.346.
    Session::state().paramMoneyDecimals = 3;
    EXPECT_DOUBLE_EQ(Ledger::getCostAtDate(u"G1"_s, u"2026-12-01"_s), 2.346);
}

// A recomputation costs what it changes: a row appended at the end writes
// itself and the goods, a back-dated row every later row once.
TEST_F(StockLedgerTest, RecalcWritesOnlyTheRowsItChanges)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    makeGoods(u"G2"_s, u"螺母"_s);
    // Thirty days give G1 a receipt a day at 10, 11 or 12 (from day % 3), and give G2 one sale a
    // day.
    for (int day = 1; day <= 30; ++day) {
        const QString date = u"2026-11-%1"_s.arg(day, 2, 10, QLatin1Char('0'));
        postLedgerRow(u"cj"_s, date, u"G1"_s, 10, 10 + day % 3);
        postLedgerRow(u"xs"_s, date, u"G2"_s, 1, 20);
    }
    // G2 gets a late receipt, so G1's walks run beside another goods with rows on the same days.
    postLedgerRow(u"cj"_s, u"2026-11-30"_s, u"G2"_s, 100, 5);
    const QString before = ledgerText(u"G1"_s);

    // The hook records every write statement issued while the action runs inside its own
    // transaction, and is cleared afterwards so that later steps are not counted.
    const auto writesOf = [&](const std::function<void()> &action) {
        QStringList writes;
        Db::setWriteHook([&](const QString &sql) { writes << sql; });
        Db::Tx tx;
        action();
        tx.commit();
        Db::setWriteHook({});
        return writes;
    };

    qint64 appended = 0;
    {
        Db::Tx tx;
        // Inserted and committed without a recalc, so the counted writes belong to the recalc
        // alone.
        appended = addLedgerRow(u"xs"_s, u"2026-12-12"_s, u"G1"_s, 5, 20);
        tx.commit();
    }
    QStringList writes = writesOf([&] {
        Ledger::recalcStockLedger(appended, Ledger::RecalcMode::FromRow);
    });
    // Appended at the end: the new row itself and the goods record.
    EXPECT_EQ(writes.size(), 2) << writes.join(u'\n').toStdString();
    // Every earlier row of the ledger text is unchanged.
    EXPECT_TRUE(ledgerText(u"G1"_s).startsWith(before));

    qint64 backDated = 0;
    {
        Db::Tx tx;
        // Dated before all 30 November rows, so each of them plus the 12-12 sale must be
        // rewritten: 31 rows.
        backDated = addLedgerRow(u"cj"_s, u"2026-10-01"_s, u"G1"_s, 10, 10);
        tx.commit();
    }
    writes = writesOf([&] { Ledger::recalcStockLedger(backDated, Ledger::RecalcMode::FromRow); });
    // The new row, the 31 rows after it, the goods.
    EXPECT_EQ(writes.size(), 33) << writes.join(u'\n').toStdString();

    // Recomputing a ledger that is already right writes only the goods.
    writes = writesOf([&] { Ledger::recalcStockLedger(backDated, Ledger::RecalcMode::FromRow); });
    // The second run finds every row already right and writes the goods record only.
    EXPECT_EQ(writes.size(), 1) << writes.join(u'\n').toStdString();
}

// Every read of the recomputation and of the cost at a date goes through
// an index of the ledger: no scan, no sort.
TEST_F(StockLedgerTest, EveryLedgerReadUsesAnIndex)
{
    makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 5);
    makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 5);
    // Odd days post cj and even days post xs, each for 3 at 10, over nine days.
    for (int day = 1; day <= 9; ++day)
        postLedgerRow(day % 2 ? u"cj"_s : u"xs"_s, u"2026-12-0%1"_s.arg(day), u"G1"_s, 3, 10);
    qint64 backDated = 0;
    {
        Db::Tx tx;
        // Dated before every other row, so the FromRow walk visits all nine later rows.
        backDated = addLedgerRow(u"xs"_s, u"2026-11-01"_s, u"G1"_s, 1, 10);
        tx.commit();
    }

    // Collects every statement run: a walk with the row, the walk that removes it, and three cost
    // lookups (before every row, among the rows, and a goods with no rows).
    const QStringList statements = statementsRun([&] {
        Db::Tx tx;
        Ledger::recalcStockLedger(backDated, Ledger::RecalcMode::FromRow);
        Ledger::recalcStockLedger(backDated, Ledger::RecalcMode::WithoutRow);
        tx.commit();
        Ledger::getCostAtDate(u"G1"_s, u"2026-10-01"_s);
        Ledger::getCostAtDate(u"G1"_s, u"2026-12-04"_s);
        Ledger::getCostAtDate(u"G2"_s, u"2026-12-04"_s);
    });

    int ledgerReads = 0;
    bool walkSeen = false;
    for (const QString &sql : statements) {
        // Only selects are planned; writes are not checked here.
        if (!sql.trimmed().startsWith(u"select"_s, Qt::CaseInsensitive))
            continue;
        // Each select's query plan, joined into one text so the substring checks below can search
        // it.
        const QString plan = queryPlan(sql).join(u'\n');
        // Setting this variable prints every select with its plan, which helps when a plan check
        // fails.
        if (qEnvironmentVariableIsSet("PALVEX_SHOW_PLANS"))
            qInfo().noquote() << sql << "\n  " << plan;
        SCOPED_TRACE((sql + u"\n"_s + plan).toStdString());
        EXPECT_FALSE(plan.contains(u"SCAN"_s));
        EXPECT_FALSE(plan.contains(u"TEMP B-TREE"_s));
        if (sql.contains(u"jxc_goodslist"_s)) {
            ++ledgerReads;
            EXPECT_TRUE(plan.contains(u"USING INDEX"_s) || plan.contains(u"PRIMARY KEY"_s));
            // gl_sqsl appears in the walk's select of the rows after the start. That select must
            // use one of the two index ranges: the same day by id, or the later days.
            if (sql.contains(u"gl_sqsl"_s)) {
                walkSeen = true;
                // The day's own rows by id, then the later days: both ranges.
                EXPECT_TRUE(plan.contains(u"(g_sn=? AND gl_kdrq>"_s)
                            || plan.contains(u"(g_sn=? AND gl_kdrq=? AND id>"_s));
            }
        }
    }
    // At least six ledger reads between the two walks and the three lookups.
    EXPECT_GE(ledgerReads, 6);
    EXPECT_TRUE(walkSeen);
}

TEST_F(StockLedgerTest, RecalcNeedsATransactionAndAnExistingRow)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    qint64 id = 0;
    {
        Db::Tx tx;
        id = addLedgerRow(u"cj"_s, u"2026-12-01"_s, u"G1"_s, 10, 12);
        tx.commit();
    }
    // No transaction is open, so the recalc must throw before it writes anything.
    EXPECT_THROW(Ledger::recalcStockLedger(id, Ledger::RecalcMode::FromRow), DbError);
    Db::Tx tx;
    // The transaction is open, but no row has this id.
    EXPECT_THROW(Ledger::recalcStockLedger(id + 100, Ledger::RecalcMode::FromRow), DbError);
}

// A write that fails anywhere in a recomputation leaves nothing behind once
// the command's transaction rolls back: fail the first write, then the
// second, and so on until the command gets through.
TEST_F(StockLedgerTest, FailureMidRecalcLeavesNoTrace)
{
    makeGoods(u"G1"_s, u"螺丝"_s);
    makeGoods(u"G2"_s, u"螺母"_s);
    // Six G1 rows: days 3 and 6 are sales, the rest receipts, each for 4 at 10 + day.
    const QList<qint64> ids = [&] {
        QList<qint64> posted;
        for (int day = 1; day <= 6; ++day) {
            posted << postLedgerRow(day % 3 ? u"cj"_s : u"xs"_s, u"2026-12-0%1"_s.arg(day), u"G1"_s, 4,
                                    10 + day);
        }
        return posted;
    }();
    // A second goods with a row, so the dump also shows that a goods the command does not touch
    // stays untouched.
    postLedgerRow(u"cj"_s, u"2026-12-01"_s, u"G2"_s, 3, 3);

    struct Command
    {
        const char *name;
        std::function<void()> run;
    };
    const QList<Command> commands = {
        {"back-dated receipt",
         [&] {
             const qint64 id = addLedgerRow(u"cj"_s, u"2026-11-15"_s, u"G1"_s, 10, 9);
             Ledger::recalcStockLedger(id, Ledger::RecalcMode::FromRow);
         }},
        {"removal of an early row",
         [&] { Ledger::recalcStockLedger(ids[1], Ledger::RecalcMode::WithoutRow); }},
    };
    // Each command starts from the same state: a failed run is rolled back, and the final
    // successful run is never committed.
    for (const Command &command : commands) {
        SCOPED_TRACE(command.name);
        // A dump of the whole account set is the reference every failed run must restore.
        const QString snapshot = TestDb::dump(Db::accountSet());
        int failAt = 1;
        for (;; ++failAt) {
            int writes = 0;
            // Throws on write number failAt, so run n fails exactly at its n-th write.
            Db::setWriteHook([&](const QString &) {
                if (++writes == failAt)
                    throw std::runtime_error("injected failure");
            });
            bool failed = false;
            try {
                Db::Tx tx;
                command.run();
                // Cleared before the count check, so nothing after the command can trip the hook.
                Db::setWriteHook({});
                // Fewer writes than failAt means the command finished without reaching the failing
                // write. Every earlier write position has then been failed once, and the loop
                // ends.
                if (writes < failAt)
                    break; // got through: every write was failed once
                tx.commit();
            } catch (const std::runtime_error &) {
                failed = true;
            }
            Db::setWriteHook({});
            ASSERT_TRUE(failed);
            // The transaction's scope has ended by now, so the dump shows what the failed run left
            // behind.
            ASSERT_EQ(TestDb::dump(Db::accountSet()), snapshot) << "failing write " << failAt;
            ASSERT_TRUE(TestDb::integrityOk(Db::accountSet()));
        }
        Db::setWriteHook({});
        // More than three write positions were tried, so the rollback is checked well inside the
        // walk.
        EXPECT_GT(failAt, 3);
        EXPECT_EQ(TestDb::dump(Db::accountSet()), snapshot); // the last run was rolled back too
    }
}

// Settling a sale by spreading what was not paid over its lines keeps each
// line's quantity × price × discount rate equal to its amount: the price is
// the amount over quantity and rate, not over quantity alone.
class SpreadSettlementTest : public LedgerTest
{
};

TEST_F(SpreadSettlementTest, PriceKeepsQuantityTimesPriceTimesRateEqualToTheAmount)
{
    // "0" selects spreading over the lines rather than a discount goods line, as the review test's
    // cases also pair them.
    Session::state().paramDiscountBalance = u"0"_s;
    makeGoods(u"G1"_s, u"螺丝"_s);
    // One line of 2 at 50 with a rate of 0.9, which gives 90 due, as the header check below
    // confirms.
    const QString sale =
        makeDocument({u"XS"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 2, 50, 1, {}, 0.9}}});
    ASSERT_DOUBLE_EQ(number(u"select ls_yfje from jxc_lsxsd where gl_djh=?"_s, {sale}), 90);
    {
        Db::Tx tx;
        // Settles the sale at 80 paid against its 90.
        Ledger::settleSaleByPaid(sale, 80, 90);
        tx.commit();
    }
    const double price = number(u"select ls_dj from jxc_lsxssp where gl_djh=?"_s, {sale});
    const double amount = number(u"select ls_zje from jxc_lsxssp where gl_djh=?"_s, {sale});
    // The price must be 80 / (2 × 0.9) = 44.444…, kept to three decimals. Dividing by quantity
    // alone would give 40.
    EXPECT_DOUBLE_EQ(price, 44.444);
    EXPECT_DOUBLE_EQ(amount, 80);
    // 2 × 44.444 × 0.9 = 79.9992, which rounds to 80.00, the line amount.
    EXPECT_DOUBLE_EQ(Db::round(2 * price * 0.9, 2), amount);
    EXPECT_DOUBLE_EQ(number(u"select ls_yfje from jxc_lsxsd where gl_djh=?"_s, {sale}), 80);
    EXPECT_DOUBLE_EQ(number(u"select ls_sfje from jxc_lsxsd where gl_djh=?"_s, {sale}), 80);
}

} // namespace
