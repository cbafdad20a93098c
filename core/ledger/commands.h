#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// The book commands that take a document into or out of the ledgers:
// review and cancel review. Each is a check and a run.
//
//   check  reads only. It returns, in the order the user meets them, the
//          refusal that ends the command (shown "系统提示") or the questions
//          to ask (shown "信息提醒", Yes/No; a No ends the command).
//   run    one transaction. It re-checks the state the check saw (another
//          workstation may have reviewed, cancelled, counted or issued
//          meanwhile) and refuses when it changed: a new refusal, or a
//          question that now arises and was not answered Yes (the shortage
//          then refuses in its refusal's words, "…：不能出库！"). Otherwise
//          it writes, and returns what it did.
//
// Core never shows a box or asks: the window shows the refusal or asks the
// questions between the check and the run, and hands the answers to the run.
// A run that refuses has rolled its transaction back and returns the
// refusal as its outcome; a database error reaches the caller as DbError
// with everything rolled back.
//
// Review has one entry, review(kind, headerId, input), with its check
// checkReview(kind, headerId), which choose the command by the kind's
// family: the purchase and sales kinds (CJ CT XS XT) and the stock movements
// (LY LT SC ST PD, checkStockReview and reviewStockDocument) are reviewed
// here. The money documents (YS SK YF FK) are reviewed by their own
// command behind the same entry (MoneyDocs::review, moneydocs.h, with
// headerId the jxc_ysyfk_dj id); their check is empty.
//
// Cancel review has one entry for the nine stock kinds; the number tells
// the kind. Money documents are un-reviewed by their own command. The bulk
// cancel after a stock taking is the same command in mode Bulk, run by the
// stock-taking window over documentsAfterStocktake, one document and one
// transaction at a time.
namespace Ledger {

// A refusal the user is shown ("系统提示"): the command stops and its
// transaction rolls back. Thrown inside core (posting throws it for a goods
// missing from the goods records); the runs below return it as their
// outcome.
class Refusal : public std::runtime_error
{
public:
    explicit Refusal(const QString &text);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// What a check asks, in order. The window asks each Yes/No question
// ("信息提醒") and hands the kinds answered Yes to the run.
struct Question
{
    enum class Kind {
        Shortage,     // the document takes goods below their stock; negative stock is allowed
        Confirmation, // "您的操作将取消当前选中的已审核单据：…，确认吗？" (PD: "您的操作将取消当前的单据，确认吗？")
        Prepayment    // XS: the customer's prepayment does not cover the rest left on the account
    };
    Kind kind = Kind::Confirmation;
    QString text;
};

struct Check
{
    QString refusal;           // "" when the command may go on
    QList<Question> questions; // asked only when refusal is ""

    bool refused() const { return !refusal.isEmpty(); }
};

// The questions the user answered Yes.
struct Answers
{
    QList<Question::Kind> accepted;
    bool accepts(Question::Kind kind) const { return accepted.contains(kind); }
    // Every question of the check answered Yes.
    static Answers allOf(const Check &check);
};

struct Outcome
{
    enum class Status {
        Done,      // reviewed / un-reviewed and committed
        Unchanged, // nothing to do: already reviewed, or the header went as a copy
        Refused    // refusal holds the text; nothing was written
    };
    Status status = Status::Unchanged;
    // The number the document carries afterwards (a repair may renumber
    // it); "" when the header went as a copy or no longer exists.
    QString number;
    QString refusal;

    bool done() const { return status == Status::Done; }
    bool refused() const { return status == Status::Refused; }
};

// ---- Review ---------------------------------------------------------------

// What the review dialog of a purchase or sales document hands over.
struct ReviewDialogInput
{
    double paid = 0;     // the amount paid as typed (positive for returns too)
    int settlement = 1;  // CJ, XS: 0 settle at the amount paid, 1 rest to the account
    QString note;        // the note as typed; escaped and cut to 200 characters here
};

struct ReviewInput
{
    // From the review dialog; unset when the window reviews a saved document
    // as it stands (review all, review on save).
    std::optional<ReviewDialogInput> dialog;
    Answers answers;
};

// Refusals and questions of a review of the header with id `headerId`:
// a stock taking standing in the way (refusal), and for CT and XS the
// shortage (a question when negative stock is allowed, else a refusal); for
// XS saved with its rest to the account (ls_jsfs 1) then the prepayment
// question of Ledger::prepaymentShortQuestion over ls_yfje - ls_sfje (the
// run does not ask it again: the review does not change the balance); the
// stock movements answer checkStockReview. Nothing to say (an empty check)
// when the header is reviewed already or no longer exists: the run then
// does nothing. A money kind asks nothing (an empty check).
Check checkReview(const QString &kind, qint64 headerId);
// The check of the review dialog: as above, except that a sale's prepayment
// question follows the settlement and the amount paid chosen in the dialog
// (the amount rounded as the review rounds it), not the stored ones.
Check checkReview(const QString &kind, qint64 headerId, const ReviewDialogInput &dialog);

// Reviews the document of the header with id `headerId`, as one
// transaction. Purchases and sales (CJ CT XS XT):
//   - repairs a number carried by several headers so that this header is
//     the one posted (it may get a new number: Outcome::number);
//   - an already reviewed document only loses its unreviewed copies
//     (Unchanged), as does a header deleted as such a copy;
//   - re-checks as checkReview did;
//   - marks the header reviewed: as saved, or with the dialog's paid
//     amount, settlement and note;
//   - deletes the number's unreviewed copies;
//   - from the dialog, settles CJ and XS at the amount paid when that
//     differs from the stored amount due and the settlement is 0; a CJ
//     review that settles nothing removes the discount goods line a save
//     at the amount paid left, so the posted lines add up to the header;
//   - the dialog's amount paid is rounded to the total decimals when
//     totals are rounded (paramRoundTotals);
//   - posts (posting.h); a goods missing from the goods records refuses.
// Stock movements (LY LT SC ST PD) go to reviewStockDocument with the
// answers; they have no review dialog, and a dialog input for them is a
// DbError (Usage), as it is for a money kind (MoneyDocs::review).
Outcome review(const QString &kind, qint64 headerId, const ReviewInput &input = {});

// ---- Review of the stock movements -----------------------------------------
//
// Requisitions (LY) and their returns (LT), production receipts (SC) and
// returns (ST), and stock takings (PD). What the window shows or asks before
// the transaction, in this order, and what the run checks again inside it:
//
//   kind  check (window)                          re-checked in the run
//   LY    shortage; stock taking                  stock taking; shortage
//   LT    stock taking; return sources            stock taking; return sources
//   SC    stock taking                            stock taking
//   ST    stock taking; shortage                  stock taking; shortage
//   PD    void check (getPdMsg)                   void check
//
// "stock taking" is checkStocktakeBeforeReview at the document date; the
// shortage is checkStockShortage, a question when negative stock is allowed
// (answered through Answers, Question::Kind::Shortage) and a refusal
// otherwise. "return sources" holds per requisition line a return gives
// back to (its lines summed): the line must still exist on a reviewed
// requisition ("单据中商品“<goods>”对应的领用单<requisition>未审核或已删除，
// 不能审核！"), and what reviewed returns gave back (ly_hhsl) plus this
// return must not exceed what was issued less what was written off
// (ly_sl - ly_qxsl, at the quantity decimals; "单据中商品“<goods>”的退回数量
// 大于领用单<requisition>的剩余数量，不能审核！").

// The check of the stock movement whose header has id `headerId`: empty when
// the header is gone or reviewed (the window then does nothing), else the
// refusal to show ("系统提示") or the questions to ask ("信息提醒", Yes/No;
// a No ends the command). A kind of another family is a DbError (Usage).
Check checkStockReview(const QString &kind, qint64 headerId);

// Reviews the stock movement whose header has id `headerId` (the window's
// `number` is the number it showed), as one transaction:
//   a. the number is repaired so that this header is the one posted
//      (Numbering::fixDuplicateDjNo; it may get a new number, or go as a
//      copy of its operator's reviewed document);
//   b. the header is read by id: gone -> nothing posted (Unchanged, number
//      ""); reviewed -> only its number's unreviewed copies go (Unchanged);
//   c. the checks of the table above, with the answers;
//   d. status 1, reviewer the current operator, review date today;
//   e. the number's unreviewed copies deleted;
//   f. posted (postStockMovement, posting.h).
// A refusal (a check, a goods missing from the goods records) rolls
// everything back and is returned as the outcome. Review on save, review
// one and review all call it for each document.
Outcome reviewStockDocument(const QString &kind, const QString &number, qint64 headerId,
                            const Answers &answers = {});

// ---- Cancel review --------------------------------------------------------
// Takes a reviewed stock document (CJ CT XS XT LY LT SC ST PD) back out of
// the books: its stock-ledger rows go with each goods' ledger recomputed
// without them, the goods' stock, average cost and counters follow, the
// header is marked unreviewed, and for purchases and sales the
// receivable/payable row goes with the partner's balance recomputed.
// Customer quotes written by a sale stay.

enum class CancelMode {
    Single, // the query tab's 取消审核: ends with the confirmation
    Bulk    // the stock taking's walk over later documents: no confirmation
};

// In this order, each refusal ending the check: the kind's cancel right; the
// document is reviewed; the reviewer rule (all but PD); no stock taking after
// it (PD: no ledger row of any goods after its count); the shortage of CJ,
// SC, XT, LT (a question when negative stock is allowed, else a refusal); a
// requisition (LY) that a reviewed return gives back to ("单据：<number>，
// 已有审核过的部门退回单，\r\n\r\n请先取消审核部门退回单！": its review
// would count the goods given back as still out); then the confirmation
// (Single only). `number` of a kind that has no cancel review (money
// documents, opening rows) is a DbError (Usage).
Check checkCancelReview(const QString &number, CancelMode mode = CancelMode::Single);

// One transaction: re-checks all that checkCancelReview checks, drops the
// number's unreviewed copies, walks the ledger rows back, marks the header
// unreviewed, removes the remaining ledger and receivable/payable rows with
// the partners' balances recomputed, and logs. Refused when the state
// changed or a question arises that `answers` did not accept (the
// confirmation must be accepted in Single mode).
Outcome cancelReview(const QString &number, const Answers &answers,
                     CancelMode mode = CancelMode::Single);

// ---- Bulk cancel after a stock taking -----------------------------------------
// The stock-taking window un-reviews every document posted after the latest
// reviewed stock taking: it walks documentsAfterStocktake(date) and, for each
// number, shows the refusal or asks the shortage question of
// checkCancelReview(number, Bulk) and runs cancelReview(number, answers,
// Bulk), each document in its own transaction. A number counts as done when
// its run's outcome is done.

struct Stocktake
{
    qint64 headerId = 0;
    QString number;
    QString date; // pd_rq
};

// The latest reviewed stock taking (by count date, then id); none when no
// stock taking is reviewed.
std::optional<Stocktake> latestReviewedStocktake();

// The numbers of the purchase, sales, production and requisition documents
// (CJ CT XS XT SC ST LY LT) with a ledger row dated after `date` (text
// comparison as stored: "2024-03-05 10:15:00" is after "2024-03-05"), stock
// takings and opening rows left out, newest first: by each document's latest
// ledger date, then its largest ledger row id, descending. Cancelled in this
// order, no receipt goes while the issues that consumed it are still posted.
QStringList documentsAfterStocktake(const QString &date);

// "ok", or the refusal to show when a stock taking of one of the document's
// goods was posted after the document's last ledger row (on or after its
// date): the document may then no longer be cancelled. Read-only.
QString checkStocktakeBeforeCancel(const QString &number);

} // namespace Ledger
