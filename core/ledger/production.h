#pragma once

#include "db/rows.h"
#include "ledger/documents.h"
#include "ledger/staging.h"
#include "ledger/stockreads.h"

#include <QString>
#include <optional>

// The reads of the production windows, receipts (SC) and returns (ST),
// beside the store that writes their documents. Both kinds live in one pair
// of tables (jxc_scrkd / jxc_scrksp) and tell themselves apart by sc_flag
// (1 / -1); the query views show what a document did to stock, so their
// sums carry that sign: a return's quantities and costs come out negative.
// Production lines are valued at the goods' stored average cost g_pjjj (or
// its unit row's), never at a purchase price or the cost at a date.
//
// Searches and ranges are those of StockReads (contains-match ignoring case,
// as typed and as stored; the range's last day whole; "" every department).
// Only SC and ST are accepted; any other kind is a DbError (Usage). None of
// these routines writes.
namespace Production {

// ---- Lines at the average cost ----------------------------------------------------

// The line a scanned code adds to a production receipt: quantity 1 in the
// unit the code names (matched as goods code, goods barcode, and with
// paramAuxUnits an auxiliary unit's barcode or an extra barcode; the
// discount goods never) at that unit's g_pjjj (the goods' for its own unit,
// the unit row's with its factor for an auxiliary unit's barcode), rounded
// to the money decimals; the amount is that price, rounded to
// paramTotalDecimals when paramRoundTotals is on; the barcode is the code
// as scanned. nullopt when nothing matches.
std::optional<Documents::LineInput> scanLine(const QString &text);

// The row the production picker stages for a goods picked from its list:
// quantity 1 in the base unit at the goods' g_pjjj rounded to the money
// decimals, the amount by Staging::lineAmount, the goods' barcode, no note
// (price 0 and no unit for an unknown code).
Staging::Row stagedRow(const QString &goods);

// ---- Query views (reviewed documents of the kind) ---------------------------------

// 单据表: the kind's reviewed headers dated in the range whose number
// contains the key, of the department, number descending: every header
// column, djh (the number again), de_name (empty when the department is
// gone; the document still shows), zsl = Σ sc_flag × quantity (SC in
// the lines' own units sc_sl, ST in base units sc_zsl, as each window
// counts), zje = the header's sc_sfje as stored (negative for returns) and
// scnote "入库单" / "退库单".
Db::Rows documents(const QString &kind, const StockReads::Range &range);

// 汇总表: per goods and department over the lines of the kind's reviewed
// documents dated in the range, goods code, name or short code containing
// the key: g_sn, g_name, dw_name, gg_name, color_name, g_sccs, de_sn,
// de_name, zsl = Σ sc_flag × sc_zsl, zje = Σ sc_flag × sc_zje; by department
// code, goods code.
Db::Rows summary(const QString &kind, const StockReads::Range &range);

// The summary row's movements: the lines of `goods` on the kind's documents
// of `department` dated in the range, reviewed or not, in line order: every
// line column, sc_rq, sc_note, sc_checker, sc_chkrq of the header, de_name,
// the goods' g_name, gg_name, color_name, and scsl = sc_flag × sc_zsl,
// sczje = sc_flag × sc_zje.
Db::Rows summaryLines(const QString &kind, const StockReads::Range &range, const QString &goods,
                      const QString &department);

// 明细表: the kind's stock-ledger rows (gl_flag "sc" / "st", whose gl_sl and
// gl_zje already carry the sign) dated in the range, goods code, name or
// short code containing the key, of the department (the ledger's ghs_sn),
// newest id first: every ledger column and scnote "入库单" / "退库单".
Db::Rows detail(const QString &kind, const StockReads::Range &range);

} // namespace Production
