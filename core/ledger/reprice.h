#pragma once

#include <QString>
#include <functional>

// Issue cost re-pricing (出库成本价同步). Issues take their cost when they
// are reviewed; a receipt entered later but dated earlier changes the
// average cost of their dates without touching them. The re-pricing gives
// every sale, sales return, requisition and requisition return row dated on
// or after a start date the average cost its goods now has at the row's
// date (getCostAtDate), and carries it into the reviewed document's lines.
//
// Only the issue rows and their documents change: the ledger's running
// stock, average and value are not recomputed (an issue never moves the
// average) and the goods records are untouched. The discount goods
// "00000000" is never re-priced.
namespace Ledger {

// Called after each goods: how many goods are done of how many.
using RepriceProgress = std::function<void(int done, int total)>;

// One transaction. The goods with xs, xt, ly or lt rows from `from`
// ("yyyy-MM-dd") in code order, each goods' rows in ledger order; c is the
// cost at the row's date (rounded to the money decimals), and a row changes
// only when its cost, rounded so, differs from c:
//   ly, lt  gl_dj = c, gl_zje = gl_sl × c; the document's lines of the goods
//           ly_dj = c × g_zhxs, ly_zje = ly_zsl × c; the header's ly_zje =
//           ly_flag × the sum of its lines;
//   xs, xt  gl_cbj = c, gl_zcb = gl_sl × c, gl_lr = gl_zje − gl_sl × c; the
//           lines ls_cbj / th_cbj = c × g_zhxs, ls_zcb / th_zcb = base
//           quantity × c.
// The document is the number's reviewed header (by id) with the lines of
// its operator: an unreviewed copy under the same number is left alone.
// Returns the number of ledger rows changed.
int repriceIssues(const QString &from, const RepriceProgress &progress = {});

} // namespace Ledger
