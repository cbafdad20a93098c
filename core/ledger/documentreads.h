#pragma once

#include "db/rows.h"
#include "ledger/documents.h"

#include <QString>
#include <QStringList>
#include <optional>

// The lists the document windows show, beside the store that writes them:
// the partner list of a window's party panel, the pending headers, the
// three views of the query tab and the line a scanned barcode adds. Every
// read takes the kind's tables and columns from the kind table (kinds.h);
// none writes.
//
// Searches. A window's party box filters by "contains" over the partner's
// code, name and short code (ghs_sn, ghs_name, ghs_jm for suppliers), its
// key box over the number and the note, ignoring case. The text is looked
// for as typed ("%" and "_" are plain characters) and as stored texts
// escape it (Text::sanitizeText); an empty text matches everything. The
// windows put the texts "全部供货商" and "当前供货商" into their box to mean
// "every supplier"; they hand over "" for them.
namespace DocumentReads {

// ---- Partners -----------------------------------------------------------------

// The kind's partners that are not forbidden, in id order, every column
// (CJ: the suppliers, jxc_ghsxx). Empty for a kind without a partner (PD).
Db::Rows partners(const QString &kind);
// The partner record of that code (one row, or none).
Db::Rows partner(const QString &kind, const QString &code);

// ---- Pending tab ------------------------------------------------------------------

// The unreviewed headers of the kind whose partner matches `party` and
// whose number or note contains `key`, ordered by number (`byDate`: by
// document date, then number), then id: every column of the header (its id
// included), the partner's name (CJ: ghs_name) and wfje = due - paid -
// discount (the discount where the kind records one).
Db::Rows pendingHeaders(const QString &kind, const QString &party, const QString &key,
                        bool byDate = false);

// The unreviewed header with id `headerId` as pendingHeaders lists it,
// without wfje; its partner's name empty when the partner is gone (a kind
// without a party: the header alone). None when the header is gone or
// reviewed.
Db::Rows pendingHeader(const QString &kind, qint64 headerId);

// ---- Query tab -------------------------------------------------------------------

struct Range
{
    QString from;   // "yyyy-MM-dd"
    QString to;     // "yyyy-MM-dd": the whole day is inside
    QString party;  // as for pendingHeaders
    // The party text also finds the document number (the sales return's
    // "客户/单据号" box): reviewedDocuments and goodsSummary match the
    // header's number, ledgerRows the row's gl_djh.
    bool partyMatchesNumber = false;
    // reviewedDocuments shows wfje as entered too (a return refunded short
    // of its due: > 0), not as stored.
    bool unpaidAsEntered = false;
    // ledgerRows lists by the row's date, then id (the sales detail view),
    // else by id.
    bool ledgerByDate = false;
    // goodsSummary lists by goods code (the purchase receipts' summary),
    // else in the order the goods were created.
    bool summaryByCode = false;
};

// 单据表: the reviewed headers in the range whose partner matches, newest
// date first, then number descending, as djh, rq, yfje, sfje, wfje
// (= due - paid - discount), yhje (the discount; 0 where the kind records
// none), dnote, a_name, the partner's code, name and short code, and the
// kind's checker and check-date columns (CJ: j_checker, j_chkrq). The
// amounts due and paid of returns (stored negated) are listed as entered,
// positive; wfje stays as stored (a return received short of its due: < 0).
Db::Rows reviewedDocuments(const QString &kind, const Range &range);

// The stock-ledger rows of a document, in id order, with sl = gl_sl and
// zje = gl_zje (the document view's lower grid).
Db::Rows documentLedgerRows(const QString &number);

// 汇总表: per goods of the reviewed documents in the range whose partner
// matches, the goods' columns (g_sn, g_name, dw_name, g_kc, gg_name,
// color_name, g_sccs, g_bz) with sl = Σ base quantity (CJ jh_zsl) and
// zje = Σ line amount, in the order the goods were created (by code with
// range.summaryByCode).
Db::Rows goodsSummary(const QString &kind, const Range &range);

// Stock-ledger rows of the flags (CJ: "cj", and "ct" for the summary's
// lower grid) in the range whose partner matches (ghs_sn of the row against
// the kind's partners), of one goods when `goods` is given, with a document
// number, in id order (range.ledgerByDate: date, then id). Every column of
// the ledger row, and sl, zje: its quantity and amount with the kind's ledger
// sign (a return's rows positive), lr: the row's profit (gl_lr), lrl: that
// profit in percent of the amount (0 for an amount of 0).
Db::Rows ledgerRows(const QString &kind, const QStringList &flags, const Range &range,
                    const QString &goods = {});

// ---- Barcode entry ---------------------------------------------------------------

// The line a scanned barcode adds to a purchase document: quantity 1 in the
// unit the barcode names, at the purchase price of paramPurchasePriceSource
// ("1" last purchase price g_scjj, "2" preset purchase price g_jj, else the
// average cost g_pjjj) of that unit, rounded to the money decimals; the
// amount is the price, rounded to paramTotalDecimals when paramRoundTotals
// is on. The text is matched, in this order, as a goods code, as a goods
// barcode, and with paramAuxUnits on as an auxiliary unit's barcode (the
// line is then in that unit, its factor the base quantity) or an extra
// barcode. The discount goods "00000000" is never matched. nullopt when
// nothing matches.
std::optional<Documents::LineInput> purchaseBarcodeLine(const QString &text);

// The goods a scanned or typed text names, matched in the order above (goods
// code, goods barcode, then with paramAuxUnits an auxiliary unit's barcode or
// an extra barcode); never the discount goods; "" when nothing matches.
QString goodsForBarcode(const QString &text);

// The line a scanned barcode adds to a sale for `customer` dated `date`
// ("yyyy-MM-dd", a time after it ignored), matched as purchaseBarcodeLine
// matches: quantity 1 in the unit the barcode names. The price of the base
// unit is Goods::getCustomerPrice; an auxiliary unit's barcode takes the
// unit row's g_sj, or for a customer type other than retail its level
// column g_sj1..g_sj5 even when 0. The price is rounded to the money
// decimals, the amount is the price (rounded to paramTotalDecimals with
// paramRoundTotals). The cost per line unit is the goods' cost at the date
// (Ledger::getCostAtDate) times the unit factor. nullopt when nothing
// matches.
std::optional<Documents::LineInput> saleBarcodeLine(const QString &text, const QString &customer,
                                                    const QString &date);

} // namespace DocumentReads
