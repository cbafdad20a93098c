#pragma once

#include <QString>

// The stock ledger jxc_goodslist: one row per goods per posted document line,
// in the order (gl_kdrq, id) — ledgerOrder below, used by every walk.
//
// Invariants, for every row R of a goods after a recomputation, with P the
// row before it in ledger order:
//   1. R.gl_sqsl = P.gl_kc and R.gl_sqje = P.gl_kczje (the stock before);
//   2. R.gl_kc = P.gl_kc + R.gl_sl, except a `qc` row, which sets the stock;
//   3. R.gl_kczje = R.gl_kc × the average before it is rounded to the money
//      decimals (so 5 at 11.333… is worth 56.67, not 5 × 11.33);
//   4. the goods record carries the last row's stock (g_kc) and average
//      (g_pjjj), and as its value (g_hyj) that stock × that average, not
//      the row's gl_kczje (which rounds stock × the average before rounding).
// The first row starts from stock 0, value 0 and the goods' preset cost
// (g_cbj, else g_jj, else 0), never from a value the ledger writes. What a
// `qc` row's writer entered is input, never rewritten: its gl_kc always, and
// its gl_pjjj when it is the first row. Everything else is a running value,
// so recomputing a ledger from its first row, even with every running value
// zeroed, gives the same rows.
namespace Ledger {

inline const QString ledgerOrder = QStringLiteral("gl_kdrq, id");

enum class RecalcMode {
    FromRow = 0,     // recompute the row and every later row of its goods
    WithoutRow = 1   // recompute the later rows as if the row were gone, then delete it
};

// Recomputes the stock ledger of the row's goods from the row on and updates
// the goods record. Needs an open Tx. The cost grows with the rows after the
// changed one, not with the ledger. When WithoutRow removes a goods' last
// row, the goods gets stock 0 and value 0 and keeps its average (g_pjjj).
void recalcStockLedger(qint64 rowId, RecalcMode mode);
// The same for a caller that knows the row's goods and date.
void recalcStockLedger(const QString &goods, const QString &date, qint64 rowId, RecalcMode mode);

// The running values a stock-ledger row stores.
struct RunningValues
{
    double stockBefore = 0; // gl_sqsl
    double valueBefore = 0; // gl_sqje
    double stock = 0;       // gl_kc
    double average = 0;     // gl_pjjj
    double value = 0;       // gl_kczje
};

// Posting writes each new row once, complete. A row posted now gets a larger
// id than every row there is, so it is the last of its day for its goods:
// its running values follow from the goods' last row up to its date (one
// look-up in the ledger index), or from nothing and the preset cost when no
// row precedes it. `flag`, `quantity` and `price` are the row's gl_flag,
// gl_sl and gl_dj (never an opening row).
RunningValues newRowValues(const QString &goods, const QString &date, const QString &flag,
                           double quantity, double price);

// Once that row is written with `values`, walks the goods' rows dated after
// `date` from them, writing the rows that change, and returns the values of
// the goods' last row. The goods record is the caller's to write, with its
// own update of the goods. Needs an open Tx.
RunningValues recalcAfterNewRow(const QString &goods, const QString &date,
                                const RunningValues &values);

// Average cost of the goods at the end of that date, rounded to the money
// decimals. A date without a time stands for the whole day: every row of
// that day counts, rows stamped with a time ("2024-03-02 09:00:00")
// included. A date with a time counts the rows up to that time. Before every row: the first later row's average;
// without rows, or at an average of 0: the goods' g_pjjj.
double getCostAtDate(const QString &goodsSN, const QString &date);

} // namespace Ledger
