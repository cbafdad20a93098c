#pragma once

#include <QList>
#include <QString>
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
// Review has one entry, review(kind, headerId, input), which chooses the
// command by the kind's family. The purchase and sales kinds (CJ CT XS XT)
// are reviewed here. The stock movements (LY LT SC ST PD) and the money
// documents (YS SK YF FK) add their own review command behind the same
// entry, with their check beside checkReview; until then both entries
// refuse those kinds as a usage error.
//
// Cancel review has one entry for the nine stock kinds; the number tells
// the kind. Money documents are un-reviewed by their own command.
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
        Confirmation  // "您的操作将取消当前选中的已审核单据：…，确认吗？" (PD: "您的操作将取消当前的单据，确认吗？")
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
    QString note;        // the note as typed; escaped and cut to 100 characters here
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
// shortage (a question when negative stock is allowed, else a refusal).
// Nothing to say (an empty check) when the header is reviewed already or no
// longer exists: the run then does nothing. A kind of another family than
// purchases and sales is a DbError (Usage).
Check checkReview(const QString &kind, qint64 headerId);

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
//     differs from the stored amount due and the settlement is 0;
//   - posts (posting.h); a goods missing from the goods records refuses.
// Any other family is a DbError (Usage).
Outcome review(const QString &kind, qint64 headerId, const ReviewInput &input = {});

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
// SC, XT, LT (a question when negative stock is allowed, else a refusal);
// then the confirmation (Single only). `number` of a kind that has no
// cancel review (money documents, opening rows) is a DbError (Usage).
Check checkCancelReview(const QString &number, CancelMode mode = CancelMode::Single);

// One transaction: re-checks all that checkCancelReview checks, drops the
// number's unreviewed copies, walks the ledger rows back, marks the header
// unreviewed, removes the remaining ledger and receivable/payable rows with
// the partners' balances recomputed, and logs. Refused when the state
// changed or a question arises that `answers` did not accept (the
// confirmation must be accepted in Single mode).
Outcome cancelReview(const QString &number, const Answers &answers,
                     CancelMode mode = CancelMode::Single);

// "ok", or the refusal to show when a stock taking of one of the document's
// goods was posted after the document's last ledger row (on or after its
// date): the document may then no longer be cancelled. Read-only.
QString checkStocktakeBeforeCancel(const QString &number);

} // namespace Ledger
