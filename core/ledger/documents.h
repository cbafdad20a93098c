#pragma once

#include "db/rows.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// The document store: every write of a document header or line of the nine
// stock-document kinds (CJ CT XS XT LY LT SC ST PD), for the windows that
// enter them. Each routine is one transaction (nested into the caller's when
// one is open), values bound; each reads its tables and columns from the
// kind table (kinds.h).
//
// Life of a document (header status: 0 saved, 1 reviewed):
//   entered  - lines under the entry number, owned by their operator (a_name);
//              no header. Entry routines touch only the operator's own lines.
//   saved    - the save writes the header; pending routines change it by its
//              header id, with the lines of its number (every operator's).
//   reviewed - commands.h posts it; nothing here touches it any more.
//
// Shared numbers. Several operators, or one operator at two workstations,
// may enter under the same proposed number: the number is taken only by a
// saved header. One rule keeps documents apart, inside the command's
// BEGIN IMMEDIATE transaction (whose write lock keeps two processes off one
// number):
//   - adding entry lines: when the number's lines are all another
//     operator's (Numbering::isDjNoTakenByOther), or a header carries it,
//     the new lines go under a fresh number for the entry's date, and the
//     routine returns it;
//   - saving: when another operator's line or any header already carries the
//     number, the operator's lines move to a fresh number before the header
//     is written.
// A fresh number is one that no header and no line carries
// (Numbering::getFreeDjNo). Entry routines never touch a line whose number a
// header carries: such a line belongs to a saved document.
//
// Amounts (line amounts, total costs, header totals) are rounded to the
// money decimals where they enter the books, quantities to the quantity
// decimals; prices, costs per unit and factors are kept as given.
//
// Pending routines act on one unreviewed header by id, never on a reviewed
// document sharing its number: when other headers carry the number, each
// routine first repairs it inside its transaction
// (Numbering::fixDuplicateDjNo); when the header went as a copy of its
// operator's reviewed document the routine does nothing (Pending::Gone).
// A header found reviewed is refused (a review from another workstation):
// Ledger::Refusal "单据：<number>，已审核，不能修改！".
//
// Kinds that share their tables (LY/LT, SC/ST) see only their own headers
// and lines. Every command is one Db::Tx; a refusal or an error rolls it back.
namespace Documents {

// One line as a window enters it. Quantity and price are in the line's unit.
struct LineInput
{
    QString goods;
    double qty = 0;        // PD: the counted quantity (base units)
    double price = 0;      // per line unit; PD: unused
    double factor = 1;     // base units per line unit (g_zhxs)
    QString unit;          // dw_name; "" = the goods' base unit
    // The amount as the window shows it; unset = qty × price × discount at
    // the money decimals. The base quantity is qty × factor.
    std::optional<double> amount;
    // The decimals a given amount is stored at; unset = the money decimals.
    std::optional<int> amountDecimals;
    double discount = 1;   // XS ls_dzl (XT th_dzl is always 1)
    double cost = 0;       // XS, XT: cost per line unit; the total cost is cost × qty
    // XS, XT: the total cost as the command computed it; unset = cost × qty.
    std::optional<double> totalCost;
    QString gift;          // XS t_zp: "(赠品)" on gift lines
    QString barcode;       // g_sptm
    QString note;          // t_ph
    QString serial;        // g_xlh
    double bookQty = 0;    // PD: the book quantity captured with the line (kc_sl)
    qint64 sourceLine = 0; // LT: the requisition line returned (id2)
    QString sourceNumber;  // LT: its requisition's number (gl_djh2)
};

// ---- Entry (unsaved lines of the current operator) ------------------------

struct Added
{
    QString number;        // the entry number afterwards (a fresh one when the rule moved it)
    QList<qint64> lineIds; // in the order of the input
};

// Adds lines to the operator's entry under `number`, dated `date`
// ("yyyy-MM-dd"; the date a fresh number is taken for).
Added addEntryLines(const QString &kind, const QString &number, const QString &date,
                    const QList<LineInput> &lines);
// Rewrites a line of the operator's entry (every column LineInput holds);
// false when it is gone or not the operator's.
bool modifyEntryLine(const QString &kind, qint64 lineId, const LineInput &line);
// Deletes a line of the operator's entry; false when it is gone or not the
// operator's.
bool deleteEntryLine(const QString &kind, qint64 lineId);
// Deletes a line of the operator's entry and the operator's other lines of
// the same goods under its number (another operator's lines stay); the
// number of lines deleted, 0 when the line is gone or not the operator's.
int deleteEntryLinesOfGoods(const QString &kind, qint64 lineId);
// Deletes every line of the operator's entry (closing without saving).
void discardEntry(const QString &kind, const QString &number);

// The operator's lines of the entry, in line order: the line's columns and
// the goods' name g_name (XS: with the gift mark appended), short code g_jm,
// preset purchase price g_jj, model (规格型号) gg_name, colour color_name,
// maker g_sccs, stock g_kc and note g_bz (g_dw, the goods' unit, where the
// line has no unit column); XS adds the discounted price sj = ls_dj × ls_dzl.
// A line whose goods record is missing is listed with these columns empty.
Db::Rows entryLines(const QString &kind, const QString &number);

// Every operator's lines of the kind under `number`, whatever the header's
// status, in line order, with the goods' columns as entryLines gives them.
Db::Rows documentLines(const QString &kind, const QString &number);

struct Totals
{
    int lines = 0;      // every line, the discount goods included
    double qty = 0;     // Σ line quantity
    double due = 0;     // Σ amounts without the discount goods where the kind leaves it out
    double all = 0;     // Σ every amount
    double book = 0;    // PD: Σ book quantity
};
// Totals of the operator's entry lines (amounts as the user sees them).
Totals entryTotals(const QString &kind, const QString &number);

// ---- Whole-document return ------------------------------------------------------

// What the return window takes over from a purchase receipt returned whole.
struct ReturnCopy
{
    QString number;       // the entry number the lines went under
    QString partner;      // the receipt's supplier code
    QString partnerName;  // and name
    double due = 0;       // Σ copied line amounts (the discount goods included)
    double paid = 0;      // the receipt's amount paid, as stored
    QString note;         // the receipt's note
    int lines = 0;
};

// Copies every line of purchase receipt `receipt` (any status), in line
// order, as the current operator's entry lines of a purchase return (CT)
// under `number`, moved first to a fresh number of `date`'s day when
// another operator's lines or a header carry it. nullopt, and nothing
// written, when no receipt of a known supplier has that number. One Tx.
std::optional<ReturnCopy> copyReceiptForReturn(const QString &receipt, const QString &number,
                                               const QString &date);

// Copies every line of sale `sale` (any status; every operator's lines, the
// discount goods "00000000" and gift lines included), in line order, as the
// current operator's entry lines of a sales return (XT) under `number`,
// moved first to a fresh number of `date`'s day when another operator's
// lines or a header carry it. A return line carries rate 1, so its price is
// the sale's price after its rate, ls_dj × ls_dzl at the money decimals;
// quantity, unit, factor, amount (ls_zje, also as th_zhje), cost per unit,
// barcode, note and serial are the sale line's. The copy's partner is the
// sale's customer, paid its amount paid (ls_sfje) as stored, due the sum of
// the copied amounts. nullopt, and nothing written, when no sale of a known
// customer has that number. One Tx.
std::optional<ReturnCopy> copySaleForReturn(const QString &sale, const QString &number,
                                            const QString &date);

// ---- Save ---------------------------------------------------------------------

// The header as the window shows it. Amounts are positive for returns too;
// the store writes them with the kind's stored sign.
struct HeaderInput
{
    QString date;      // "yyyy-MM-dd" (XS may carry " HH:mm:ss")
    QString partner;   // supplier, customer or department code; "" for PD
    double due = 0;    // CJ CT XS XT LY SC ST
    double paid = 0;   // CJ CT XS XT SC ST (SC, ST: the due again)
    int settlement = 1; // CJ CT XS XT
    QString note;
    // Further header columns of the kind that its window fills (XS:
    // ls_zftype, ls_transactionid); a value here replaces the kind's header
    // default of that column. A key that is no column of the header, or one
    // the store writes from the fields above, is a DbError (Usage).
    QVariantMap extra;
};

struct Saved
{
    QString number;    // the number the header was written under
    qint64 headerId = 0;
    int lines = 0;     // the operator's lines saved
};

// Writes the header of the operator's entry under `number` (moved to a fresh
// number by the rule above) with status 0 and no reviewer. PD headers get
// the sums of counted and book quantity. Unless `reviewFollows` (the window
// reviews at once, and the review logs), writes the kind's save log.
// Refuses an entry without lines: "单据中没有业务发生，不能保存！".
Saved saveDocument(const QString &kind, const QString &number, const HeaderInput &header,
                   bool reviewFollows = false);

// The purchase receipt's save (CJ). The amount due is the operator's lines
// without the discount goods; the header is written by saveDocument with
//   j_yfje = the amount paid when the settlement is 0 (at the amount paid)
//            and paramDiscountBalance is "0" (spread over the lines), else
//            the amount due;
//   j_sfje = the amount paid (header.paid; header.due is not read);
// then, in the same transaction, when the settlement is 0 and the amount
// paid differs from the amount due at the money decimals,
// Ledger::settlePurchaseByPaid makes the lines add up to the amount paid.
Saved savePurchaseReceipt(const QString &number, const HeaderInput &header,
                          bool reviewFollows = false);

// The sale's save (XS), as the purchase receipt's: ls_yfje the amount paid
// for the settlement 0 with paramDiscountBalance "0", else the amount due
// (the operator's lines without the discount goods); ls_sfje the amount
// paid; ls_jsfs the settlement; then, in the same transaction, for the
// settlement 0 with paid and due different at the money decimals,
// Ledger::settleSaleByPaid.
Saved saveSale(const QString &number, const HeaderInput &header, bool reviewFollows = false);

// The entry's number for `date` ("yyyy-MM-dd"; a sale's time is ignored):
// the next after the saved headers of that day, or a fresh number when
// another operator's lines or a header carry that one. The operator's
// unsaved lines under `number` move to it. Returns the entry number
// afterwards, `number` itself when it already is the date's next number.
// Windows run it when the entry's date is left, and before a save or a line
// add whose number belongs to another day than the date shown.
QString renumberEntry(const QString &kind, const QString &number, const QString &date);

// True when `number` ("CJ19040610001") was taken for another day than
// `date` ("yyyy-MM-dd"): its yymmdd differs from the date's.
bool numberBelongsToOtherDay(const QString &number, const QString &date);

// `number`, or, when it belongs to another day than `date`, the number the
// entry moves to by renumberEntry. Inside the caller's transaction when one
// is open.
QString entryNumberForDate(const QString &kind, const QString &number, const QString &date);

// One command: the entry moved to its date's number when its number belongs
// to another day, then addEntryLines under it.
Added addEntryLinesOnDate(const QString &kind, const QString &number, const QString &date,
                          const QList<LineInput> &lines);

// One command: the entry moved to its date's number when its number belongs
// to another day, then `save` (the member's save: saveDocument or its own)
// under it. Nothing is written when `save` throws.
Saved saveEntryOnDate(const QString &kind, const QString &number, const QString &date,
                      const std::function<Saved(const QString &number)> &save);

// ---- Pending documents (saved, not reviewed) --------------------------------

struct Pending
{
    enum class Status {
        Done,
        Gone // the header is gone (deleted as a copy of its operator's reviewed
             // document, or by another workstation): nothing done
    };
    Status status = Status::Done;
    QString number;          // the header's number afterwards
    bool headerDeleted = false; // the last line went, and the header with it
    bool documentKept = false;  // deletePendingLine with KeepDocument met the last line: nothing done
};

// Every operator's lines of the pending document, in line order, with the
// goods' columns as entryLines gives them.
Db::Rows pendingLines(const QString &kind, qint64 headerId);

// Re-totals the header from its lines (kinds.h: the kind's re-total rule).
Pending retotal(const QString &kind, qint64 headerId);
// Whether the line is the last line of the pending document (of any
// operator): deleting it deletes the document. False when the document or
// the line is gone.
bool isLastPendingLine(const QString &kind, qint64 headerId, qint64 lineId);
// Deleting the document's last line deletes the document: with
// DeleteDocument the header goes too and the kind's delete text is logged,
// as deletePendingDocument does; with KeepDocument (the caller asked about
// a line only, and the document has lost its other lines since) nothing is
// deleted and the result says documentKept.
enum class LastLine { KeepDocument, DeleteDocument };
// Deletes a line of the document; the header is re-totalled, or goes with
// the last line (see LastLine).
Pending deletePendingLine(const QString &kind, qint64 headerId, qint64 lineId,
                          LastLine lastLine = LastLine::DeleteDocument);
// Rewrites a line; the editing operator becomes its owner; re-totals.
Pending modifyPendingLine(const QString &kind, qint64 headerId, qint64 lineId,
                          const LineInput &line);
// Adds lines under the header's number; re-totals.
Pending addPendingLines(const QString &kind, qint64 headerId, const QList<LineInput> &lines);
// Deletes the header and every line of its number, and logs the kind's
// delete text.
Pending deletePendingDocument(const QString &kind, qint64 headerId);

// What the date change dialog hands over.
struct HeaderChange
{
    QString date;                // "yyyy-MM-dd"
    QString partner;             // "" keeps the partner (PD has none)
    std::optional<QString> note; // unset keeps the note
};

// The date change dialog's command: the header gets the date (and partner,
// note). On another day it gets the number for the new date, the next after
// the saved headers of that day (Numbering::getNewDjNoForDate), or a fresh
// one when any line or another header carries that number; the lines of
// every operator move with it. On the same day the number and the stored
// date text (a time of day included) stay.
// A partner for PD (which has none) is a DbError (Usage).
Pending changePendingHeader(const QString &kind, qint64 headerId, const HeaderChange &change);

// ---- Row writers ------------------------------------------------------------
// The rows the commands above write, without their rules (number ownership,
// duplicate repair, re-totals, logs): lines, and a header with the sums a
// save writes, under `number` as the current operator. A Tx must be open.
// Windows use the commands; these build the states the rules exist for
// (two operators' lines under one number, two headers carrying it).
QList<qint64> writeLines(const QString &kind, const QString &number,
                         const QList<LineInput> &lines);
qint64 writeHeader(const QString &kind, const QString &number, const HeaderInput &header);

} // namespace Documents
