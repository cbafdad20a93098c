#pragma once

#include "db/rows.h"
#include "ledger/documents.h"
#include "ledger/stockreads.h"

#include <QString>
#include <optional>

// What the requisition return window (kind LT) reads and writes of the
// requisitions (kind LY) it returns: the reviewed requisitions with goods
// still outstanding, their lines, the write-off of what stays with the
// department, the whole-requisition returns, and the chooser's lists,
// staging and copy.
//
// A requisition line is outstanding while ly_sl > ly_hhsl + ly_qxsl. Its
// remaining quantity (in the line's unit) is ly_sl - ly_hhsl - ly_qxsl
// everywhere here: after a write-off and the un-review of a return that was
// reviewed before it, only the un-reviewed quantity is offered again, never
// the written-off one. Pending returns and staged rows are not subtracted:
// the review refuses an over-return.
//
// Every write is one transaction (nested into the caller's when one is open).
namespace RequisitionReturns {

// Reviewed requisitions dated in the range whose number or note contains the
// key, of the department, that have an outstanding line, newest header
// first: every header column, de_name, and over the outstanding lines only,
// in base units, zsl = Σ ly_zsl, hhsl = Σ ly_hhsl × factor and
// dtsl = Σ remaining × factor; zje the header's amount.
Db::Rows outstandingRequisitions(const StockReads::Range &range);

// The return window's 单据表: the reviewed returns dated in the range whose
// number contains the key, of the department, number descending: every
// header column, djh, de_name, zsl = Σ the lines' base quantity ly_zsl and
// zje = the amount as the user sees it (positive).
Db::Rows reviewedReturns(const StockReads::Range &range);

// The outstanding lines of requisition `number` in line order: every line
// column, the goods' g_name, g_jm, gg_name, color_name, and remaining (line
// unit).
Db::Rows outstandingLines(const QString &number);

// The chooser's list: the outstanding lines of the reviewed requisitions of
// `department` (enabled goods only, never the discount goods), of goods of
// class `classCode` when given, by requisition number and goods code; the
// columns of outstandingLines.
Db::Rows chooserLines(const QString &department, const QString &classCode = {});

// One requisition line by id with the columns of outstandingLines (also
// when it is no longer outstanding); empty when gone or not a requisition
// line.
Db::Rows sourceLine(qint64 lineId);

// 取消退回: the outstanding lines of requisition `number` are written off
// (ly_qxsl := ly_sl - ly_hhsl, never below 0). Stock and the ledger are not
// touched and nothing is logged. Returns the lines written off.
int writeOff(const QString &number);

// The return line of `qty` (line unit) of source line `sourceLineId` at
// `price`: its goods, factor, unit and barcode, the source line and number,
// the note; the amount by Staging::lineAmount. nullopt when the source line
// is gone.
std::optional<Documents::LineInput> returnLine(qint64 sourceLineId, double qty, double price,
                                               const QString &note = {});

// The editor's quantity test: "数量不能为0，重新输入！" for 0,
// "退回数量不能大于剩余数量！" above the source line's remaining quantity,
// else "" (no stock test).
QString checkQuantity(qint64 sourceLineId, double qty);

// ---- Whole-requisition returns ---------------------------------------------------

struct WholeReturn
{
    QString number;     // the entry number the lines went under
    QString department; // the requisition's department
    int lines = 0;
};

// 整单退回 of the outstanding tab: the operator's entry lines under `number`
// are replaced by one return line per outstanding line of requisition
// `requisition` (remaining at the source price, the amount rounded to 2
// decimals), under `number` or, when the ownership rule takes it, a fresh
// number of `date`. nullopt, nothing written, when the requisition is not a
// reviewed one with an outstanding line.
std::optional<WholeReturn> returnWholeToEntry(const QString &requisition, const QString &number,
                                              const QString &date);

// 整单退回 of the chooser: every outstanding line of `requisition`
// (amounts as remaining × price, not rounded to 2) added to the operator's
// entry under `number` (ownership rule with `date`), or to the pending return
// `headerId`, then re-totalled. nullopt when nothing is outstanding.
std::optional<Documents::Added> addWholeToEntry(const QString &requisition, const QString &number,
                                                const QString &date);
std::optional<Documents::Pending> addWholeToPending(const QString &requisition, qint64 headerId);

// ---- The chooser's staging ------------------------------------------------------

// Stages `qty` of source line `sourceLineId` at `price` for the operator
// (ghs_sn the source line, t_zp its requisition); the amount by
// Staging::lineAmount. 0 when the source line is gone.
qint64 stage(qint64 sourceLineId, double qty, double price, const QString &note = {});
// The quick stage step: the remaining quantity at the source price.
qint64 stageRemaining(qint64 sourceLineId);
// Rewrites a staged row of the operator; false when gone.
bool modifyStaged(qint64 stagedId, double qty, double price, const QString &note);
// The source line a staged row of the operator returns; 0 when none.
qint64 stagedSource(qint64 stagedId);

// OK: the operator's staged return rows (those with a source line) into the
// entry under `number` (ownership rule with `date`, no renumbering by date)
// or into pending return `headerId` (re-totalled); the staging is cleared.
Documents::Added copyStagedToEntry(const QString &number, const QString &date);
Documents::Pending copyStagedToPending(qint64 headerId);

} // namespace RequisitionReturns
