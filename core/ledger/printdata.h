#pragma once

#include "db/rows.h"

#include <QMap>
#include <QString>

// What a printed or previewed document is made of: its lines, the rows of
// the document dataset ("frxDBDataset1" in the templates), and its variables,
// plain texts by name. No report type appears here: the windows hand both to
// the report engine.
//
// A print request is a command of its own: getPrintDetail writes the print
// log row ("打印采购进货单" ...) in a Db::Tx it opens itself (a savepoint when
// the caller already holds one). Everything else only reads.
namespace Ledger {

// Which lines of the number print.
enum class PrintMode {
    // The entry tab's own document, not yet saved: its lines belong to
    // their operator, so only the current operator's lines print (another
    // operator may be entering lines under the same number).
    Entry,
    // A stored document: every line of the number.
    Stored
};

// The lines of document `number` of kind CJ CT XS XT SC ST LY LT PD (SC and
// ST share one line query, as do LY and LT): every column of the line
// table plus the goods' columns the templates print:
//   XS      g_name (with the gift mark t_zp appended), gg_name, color_name,
//           sj (= ls_dj × ls_dzl), g_sccs, hj_name, g_bz
//   XT, CJ, CT, SC, ST
//           g_name, gg_name, color_name, g_sccs, hj_name, g_bz
//   LY, LT  g_name, gg_name, color_name, hj_name, g_bz, gc_name (the goods'
//           class; empty when the class row is missing, the line still prints)
//   PD      g_name, dw_name, gg_name, color_name, hj_name,
//           cysl (= counted pd_sl − book kc_sl)
// A line whose goods record is missing does not print; CJ and CT skip lines
// without a goods code.
//
// Order: PD newest line first; XS and CJ by Session::state()
// .paramPrintLineOrder ("1" goods code, "2" goods name in pinyin order,
// anything else entry order); all others in entry order. Ties keep entry
// order.
//
// Writes one log row per call (a preview is a request too) with the kind's
// print note. Any other kind gives no rows, no columns and no log row.
Db::Rows getPrintDetail(const QString &number, const QString &kind,
                        PrintMode mode = PrintMode::Stored);

// The variables of stored document `number` for the kind word of its window
// (cgjh, cgth, spxs, xsth, scrk for SC and ST, bmly for LY and LT, kcpd).
// Every word gets the company (comName, comTele, comAddress from the login
// state) and:
//   cgjh    jhDate Note checker chkrq xxyh xxyf xxsf
//           ghsName ghsLxr ghsTele ghsAddress yf sf
//   cgth    jhDate Note checker chkrq ghsName ghsLxr ghsTele ghsAddress yf sf
//   spxs    jhDate Note xxyh xxyf xxsf checker chkrq khqk ljqkje
//           khName khLxr khTele khAddress khNote yf sf
//   xsth    jhDate Note checker chkrq khqk ljqkje
//           khName khLxr khTele khAddress yf sf
//   scrk    jhDate deName Note
//   bmly    jhDate deName Note
//   kcpd    jhDate Note
// Values are the stored texts (dates as stored, numbers as Db::numberText),
// yf and sf the amounts due and paid in Chinese capitals. The customer
// balances (B = the customer's current balance, rounded to 2 decimals) of a
// document whose remainder goes to the account (settlement 1):
//   not yet reviewed: khqk = B,                ljqkje = B + due − paid
//   reviewed:         khqk = B − due + paid,   ljqkje = B
// so both show the balance before the document and the balance it leaves;
// with settlement 0 both are B. A document or partner that is not found
// gives empty texts (capitals "零元整", balances those of no customer: "0");
// a missing department leaves only deName empty. Any other word gives an
// empty map. Read-only.
QMap<QString, QString> getPrintVariables(const QString &number, const QString &word);

} // namespace Ledger
