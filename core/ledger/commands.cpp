#include "commands.h"

#include "balances.h"
#include "checks.h"
#include "clock.h"
#include "kinds.h"
#include "moneydocs.h"
#include "posting.h"
#include "stockledger.h"

#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/rows.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/numbering.h"
#include "services/session.h"
#include "services/text.h"

#include <QHash>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace Ledger {

Refusal::Refusal(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}

Answers Answers::allOf(const Check &check)
{
    Answers answers;
    for (const Question &q : check.questions)
        answers.accepted << q.kind;
    return answers;
}

namespace {

[[noreturn]] void usage(const char *routine, const QString &message)
{
    throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine), message);
}

namespace Texts {
const QString notReviewed = u"单据：%1，还未审核，不能取消审核！"_s;
const QString otherReviewer = u"单据：%1，的审核人：%2\r\n\r\n不允许其他人取消审核！"_s;
const QString laterStocktake = u"在此单据‘%1’之后已做过库存盘点单，\r\n\r\n单号为：【%2】，\r\n\r\n"
                               u"在库存盘点单之前的单据不能取消审核！"_s;
const QString stocktakeOvertaken = u"在【%1】日期之后盘点商品已发生业务，\r\n\r\n单号为：【%2】，\r\n\r\n"
                                   u"该盘点单 %3 不能撤销！"_s;
const QString confirm = u"您的操作将取消当前选中的已审核单据：%1，确认吗？"_s;
const QString confirmStocktake = u"您的操作将取消当前的单据，确认吗？"_s;
const QString returnSourceGone = u"单据中商品“%1”对应的领用单%2未审核或已删除，不能审核！"_s;
const QString returnExceedsRest = u"单据中商品“%1”的退回数量大于领用单%2的剩余数量，不能审核！"_s;
const QString reviewedReturns = u"单据：%1，已有审核过的部门退回单，\r\n\r\n请先取消审核部门退回单！"_s;
} // namespace Texts

const QString okResult = u"ok"_s;
// The stock-ledger flag of opening rows, which no document review wrote.
const QString openingFlag = u"qc"_s;

// Checks run twice: by the window, before anything is asked (no answers),
// and inside the run's transaction with the answers the user gave. In a run
// a question that arises and was not accepted becomes the refusal.
class Checking
{
public:
    explicit Checking(const Answers *answers) : m_answers(answers) {}

    bool refused() const { return m_check.refused(); }
    void refuse(const QString &text) { m_check.refusal = text; }
    // `refusal` is what the run says when the question was not accepted.
    void ask(Question::Kind kind, const QString &text, const QString &refusal)
    {
        if (m_answers && !m_answers->accepts(kind))
            refuse(refusal);
        else
            m_check.questions << Question{kind, text};
    }
    const Check &result() const { return m_check; }

    // Throws the refusal found in a run.
    void refuseRun() const
    {
        if (refused())
            throw Refusal(m_check.refusal);
    }

private:
    const Answers *m_answers;
    Check m_check;
};

// The shortage of a document whose command takes goods out of stock: a
// question when negative stock is allowed, else the refusal.
void checkShortage(Checking &checking, const Kind &k, const QString &number)
{
    const QString text = checkStockShortage(number, k.code);
    if (text.isEmpty())
        return;
    if (!Session::isTrue(Session::state().paramAllowZeroStockIssue)) {
        checking.refuse(text);
        return;
    }
    QString refusal = text;
    if (refusal.endsWith(k.shortageQuestion))
        refusal = refusal.chopped(k.shortageQuestion.size()) + k.shortageRefusal;
    checking.ask(Question::Kind::Shortage, text, refusal);
}

// ---- Review of purchases and sales ------------------------------------------

// A purchase or sales kind; the review of the other families is their own
// command.
const Kind &tradeKind(const QString &code, const char *routine)
{
    const Kind &k = kind(code);
    if (k.family != Family::Trade) {
        usage(routine, u"the review of kind "_s + code
                           + u" is its own command, not part of this entry yet"_s);
    }
    return k;
}

// The review takes goods out of stock for returns to suppliers and sales.
bool reviewTakesOut(const Kind &k)
{
    return k.movement == Movement::ReceiptReturn || k.movement == Movement::Issue;
}

void checkTradeReview(Checking &checking, const Kind &k, const QString &number,
                      const QString &date)
{
    const QString stocktake = checkStocktakeBeforeReview(number, date);
    if (stocktake != okResult) {
        checking.refuse(stocktake);
        return;
    }
    if (reviewTakesOut(k))
        checkShortage(checking, k, number);
}

// The amount paid as the review dialog stores it: rounded to the total
// decimals when totals are rounded.
double reviewPaid(double paid)
{
    const Session::State &s = Session::state();
    if (Session::isTrue(s.paramRoundTotals))
        return Db::round(paid, s.paramTotalDecimals.toInt());
    return paid;
}

// A sale saved with its rest to the customer's account asks when the
// customer's prepayment does not cover that rest.
// From the review dialog the settlement and the amount paid are the ones
// chosen there, not the stored ones: a sale switched to the account in the
// dialog is asked about, one switched to settlement at the paid amount is not.
void checkSalePrepayment(Checking &checking, qint64 headerId,
                         const ReviewDialogInput *dialog = nullptr)
{
    const Db::Rows rows = Db::openQuerySelect(
        u"select kh_sn, ls_jsfs, coalesce(ls_yfje,0) as due, coalesce(ls_sfje,0) as paid "
        u"from jxc_lsxsd where id=?"_s,
        {headerId});
    if (rows.isEmpty())
        return;
    const bool toAccount =
        dialog ? dialog->settlement == 1 : rows[0].text(u"ls_jsfs"_s) == u"1"_s;
    if (!toAccount)
        return;
    const double paid = dialog ? reviewPaid(dialog->paid) : rows[0].number(u"paid"_s);
    const QString text =
        prepaymentShortQuestion(rows[0].text(u"kh_sn"_s), rows[0].number(u"due"_s) - paid);
    if (!text.isEmpty())
        checking.ask(Question::Kind::Prepayment, text, {});
}

void post(const Kind &k, const QString &number)
{
    if (k.code == u"CJ"_s)
        postPurchaseReceipt(number);
    else if (k.code == u"CT"_s)
        postPurchaseReturn(number);
    else if (k.code == u"XS"_s)
        postSale(number);
    else
        postSalesReturn(number);
}

// The review note keeps what its column holds.
constexpr int reviewNoteLength = 200;


// The writes of the review of a trade document whose header `header` is
// pending under `number`, its checks passed.
void reviewTrade(const Kind &k, const Db::Row &header, const QString &number,
                 const std::optional<ReviewDialogInput> &dialog)
{
    const Session::State &s = Session::state();
    const qint64 headerId = header.integer(u"id"_s);
    const double storedDue = header.number(k.dueColumn);
    const QString &discount = k.headerDiscountColumn;
    QStringList sets{k.statusColumn + u"=1"_s, k.checkerColumn + u"=?"_s,
                     k.checkDateColumn + u"=?"_s};
    Db::Params params{s.curOperatorName, Clock::todayText()};
    bool settle = false;
    bool dropDiscountLine = false;
    if (!dialog) {
        // Saved from the window: the amounts stand as saved; a document
        // settled at the amount paid records what was let off.
        if (!discount.isEmpty() && header.text(k.settlementColumn) == u"0"_s) {
            sets << discount + u"=?"_s;
            params << storedDue - header.number(k.paidColumn);
        }
    } else if (!discount.isEmpty()) {
        const double paid = reviewPaid(dialog->paid);
        double due = storedDue;
        double let = 0;
        if (dialog->settlement == 0) {
            let = storedDue - paid;
            if (s.paramDiscountBalance == u"0"_s) {
                // Spread over the lines: the document becomes what was paid.
                due = paid;
                let = 0;
            }
        }
        sets << k.dueColumn + u"=?"_s << k.paidColumn + u"=?"_s << discount + u"=?"_s
             << k.settlementColumn + u"=?"_s << k.noteColumn + u"=?"_s;
        params << due << paid << let << dialog->settlement
               << Text::sanitizeText(dialog->note.trimmed().left(reviewNoteLength));
        settle = dialog->settlement == 0 && !Db::sameAmount(paid, storedDue, s.paramMoneyDecimals);
        dropDiscountLine = k.code == u"CJ"_s && !settle;
    } else {
        // Returns store what was paid back as a negative amount.
        sets << k.paidColumn + u"=?"_s << k.noteColumn + u"=?"_s;
        params << k.storedSign * reviewPaid(dialog->paid)
               << Text::sanitizeTextLight(dialog->note.trimmed()).left(reviewNoteLength);
    }
    params << headerId;
    Db::execSql(u"update %1 set %2 where id=?"_s.arg(k.header, sets.join(u',')), params);
    if (dropDiscountLine) {
        // The save settled at an amount paid that the dialog no longer
        // settles at: its discount goods line would make the posted lines
        // add up to something else than the header.
        Db::execSql(u"delete from %1 where gl_djh=? and g_sn=?"_s.arg(k.lines),
                    {number, discountGoods});
    }
    Db::execSql(u"delete from %1 where %2=0 and gl_djh=?"_s.arg(k.header, k.statusColumn),
                {number});

    if (settle) {
        if (k.code == u"CJ"_s)
            settlePurchaseByPaid(number, reviewPaid(dialog->paid), storedDue);
        else
            settleSaleByPaid(number, reviewPaid(dialog->paid), storedDue);
    }
    post(k, number);
}

// ---- Review of the stock movements: checks ------------------------------------------

// What a requisition line has had given back by reviewed returns, and what
// was written off as consumed: the outstanding quantity is issued minus
// both, in the line's unit.
const QString returnedColumn = u"ly_hhsl"_s;
const QString writtenOffColumn = u"ly_qxsl"_s;

const Kind &stockKind(const QString &code, const char *routine)
{
    const Kind &k = kind(code);
    if (k.family != Family::Stock)
        usage(routine, u"not a stock movement: "_s + code);
    for (const QString &name : {k.header, k.lines, k.statusColumn, k.dateColumn, k.checkerColumn,
                                k.checkDateColumn, k.lineQtyColumn}) {
        Db::requireIdentifier(name, routine);
    }
    if (!k.kindFlagColumn.isEmpty())
        Db::requireIdentifier(k.kindFlagColumn, routine);
    return k;
}

// " and <flag>=?" for the kinds that share their tables, the value appended
// to `params`.
QString ownRows(const Kind &k, Db::Params &params, const QString &alias = {})
{
    if (k.kindFlagColumn.isEmpty())
        return {};
    params << k.kindFlagValue;
    return u" and "_s + alias + k.kindFlagColumn + u"=?"_s;
}

// The header of a stock movement by id (number gl_djh, date d, status s);
// none when it is gone or is the other kind of a shared table.
Db::Rows stockHeader(const Kind &k, qint64 headerId)
{
    Db::Params params{headerId};
    const QString own = ownRows(k, params);
    return Db::openQuerySelect(u"select gl_djh, %1 as d, %2 as s from %3 where id=?%4"_s.arg(
                                   k.dateColumn, k.statusColumn, k.header, own),
                               params);
}

// The number's unreviewed headers: copies of the document being reviewed.
void deleteUnreviewedCopies(const Kind &k, const QString &number)
{
    Db::Params params{number};
    const QString own = ownRows(k, params);
    Db::execSql(u"delete from %1 where %2=0 and gl_djh=?%3"_s.arg(k.header, k.statusColumn, own),
                params);
}

// The kind whose lines give back to lines of `source` (LT for LY); none for
// a kind nothing is returned to.
const Kind *returnKindOf(const Kind &source)
{
    if (source.returnsToSource || source.kindFlagColumn.isEmpty())
        return nullptr;
    for (const Kind &k : kinds()) {
        if (k.returnsToSource && k.lines == source.lines && k.kindFlagColumn == source.kindFlagColumn)
            return &k;
    }
    return nullptr;
}

// The kind a return gives back to (LY for LT).
const Kind &sourceKindOf(const Kind &returns)
{
    for (const Kind &k : kinds()) {
        if (returnKindOf(k) == &returns)
            return k;
    }
    usage("reviewStockDocument", u"no source kind for returns of kind "_s + returns.code);
}

// The return's lines summed per requisition line they give back to, in the
// order of their first line: each source line must exist on a reviewed
// requisition, and reviewed returns plus this one must not give back more
// than was issued and not written off. "" or the refusal. A return line
// keeps its source line's unit and factor, so the quantities compare in
// that unit.
QString returnSourceRefusal(const Kind &returns, const QString &number)
{
    const Kind &source = sourceKindOf(returns);
    const QString &lines = returns.lines;
    const QString &flag = returns.kindFlagColumn;
    const Db::Rows sources = Db::openQuerySelect(
        u"select r.g_sn as goods, r.gl_djh2 as named, g.returned, s.id as sid, s.gl_djh as sno, "
        u"s.%1 as issued, s.%2 as back, s.%3 as off, "
        u"(select count(*) from %4 h where h.gl_djh=s.gl_djh and h.%5=? and h.%6=1) as reviewed "
        u"from (select id2, min(id) as first, sum(%1) as returned from %7 "
        u"where gl_djh=? and %5=? group by id2) g "
        u"join %7 r on r.id=g.first left join %7 s on s.id=g.id2 and s.%5=? "
        u"order by g.first"_s.arg(returns.lineQtyColumn, returnedColumn, writtenOffColumn,
                                  source.header, flag, source.statusColumn, lines),
        {source.kindFlagValue, number, returns.kindFlagValue, source.kindFlagValue});
    const int qty = Session::state().paramQtyDecimals;
    for (const Db::Row &row : sources) {
        const QString goods = row.text(u"goods"_s);
        if (row.isNull(u"sid"_s) || row.integer(u"reviewed"_s) == 0) {
            const QString requisition =
                row.isNull(u"sid"_s) ? row.text(u"named"_s) : row.text(u"sno"_s);
            return Texts::returnSourceGone.arg(goods, requisition);
        }
        const double given = Db::round(row.number(u"back"_s) + row.number(u"returned"_s), qty);
        const double rest = Db::round(row.number(u"issued"_s) - row.number(u"off"_s), qty);
        if (given > rest)
            return Texts::returnExceedsRest.arg(goods, row.text(u"sno"_s));
    }
    return {};
}

// Issues to departments and production returns take goods out of stock.
bool stockReviewTakesOut(const Kind &k)
{
    return (k.movement == Movement::Requisition && k.ledgerSign > 0)
        || k.movement == Movement::ReceiptReturn;
}

// The checks of a stock movement's review (commands.h, the table), before
// the transaction and again inside it.
void checkStockMovement(Checking &checking, const Kind &k, const QString &number,
                        const QString &date)
{
    if (k.movement == Movement::Count) {
        // A stock taking with business after its count date counted a stock
        // that no longer stands: it is void.
        const QString voided = getPdMsg(number, date);
        if (!voided.isEmpty())
            checking.refuse(voided);
        return;
    }
    const bool takesOut = stockReviewTakesOut(k);
    // A requisition's window asks about the shortage before it looks at the
    // stock takings; a production return's after.
    const bool shortageFirst = k.movement == Movement::Requisition;
    if (takesOut && shortageFirst) {
        checkShortage(checking, k, number);
        if (checking.refused())
            return;
    }
    const QString stocktake = checkStocktakeBeforeReview(number, date);
    if (stocktake != okResult) {
        checking.refuse(stocktake);
        return;
    }
    if (k.returnsToSource) {
        const QString refusal = returnSourceRefusal(k, number);
        if (!refusal.isEmpty()) {
            checking.refuse(refusal);
            return;
        }
    }
    if (takesOut && !shortageFirst)
        checkShortage(checking, k, number);
}

// A requisition that a reviewed return gives back to: cancelling it would
// let its next review count the goods given back as still out.
bool hasReviewedReturn(const Kind &returns, const QString &number)
{
    const QString &flag = returns.kindFlagColumn;
    return Db::exists(u"select 1 from %1 b join %2 h on h.gl_djh=b.gl_djh and h.%3=? and h.%4=1 "
                      u"where b.%3=? and b.gl_djh2=? limit 1"_s.arg(returns.lines, returns.header,
                                                                    flag, returns.statusColumn),
                      {returns.kindFlagValue, returns.kindFlagValue, number});
}

// ---- Cancel review ----------------------------------------------------------
//
// A cancel review, for every kind, in this order:
//   checks, each refusal ending the command:
//     1. the kind's cancel right;
//     2. the document is reviewed (its header has status 1);
//     3. reviewer rule (all but stock taking): an operator of another role
//        than "100001" may cancel someone else's review only when the
//        reviewer's role holds position 12 of the kind's right column;
//     4. no stock taking posted after the document for one of its goods
//        (stock taking: no ledger row of any goods dated after its count);
//     5. shortage (CJ, SC, XT, LT: the cancel takes goods out of stock):
//        a question when issues at zero stock are allowed, else a refusal;
//     6. no reviewed return gives back to the document (LY): the
//        requisition's next review starts its lines with nothing given back,
//        which would let the goods be returned twice;
//     7. the confirmation (Single mode);
//   the run, one transaction:
//     8. the checks again, with the answers;
//     9. drop unreviewed copies of the number (headers only: the lines are
//        the reviewed document's);
//    10. per stock-ledger row in id order, the discount goods excepted: take
//        the movement back from the goods, give a requisition return's
//        quantity back to its source line, recompute the goods' ledger
//        without the row (which deletes it);
//    11. header unreviewed; every remaining ledger row of the number (the
//        discount goods' row) deleted; for trade documents the
//        receivable/payable rows deleted and the partner's balances
//        recomputed from the document date; the log.
//
// The stock and average cost the goods update writes in step 10 are
// provisional: the recomputation sets g_kc, g_pjjj and g_hyj from the goods'
// last remaining ledger row. The counters (g_cgpl, g_xspl) are the update's
// own.

const QString allRightsRole = u"100001"_s; // may cancel anybody's review
// The reviewer rule reads this position of the kind's right column whatever
// the kind's own cancel position: the cancel right of purchase receipts
// (cggl) or of sales (xsgl).
constexpr int reviewerRightPosition = 12;

const Kind &cancelKind(const QString &number)
{
    const Kind *k = kindOfNumber(number);
    if (!k || k->family == Family::Money)
        usage("cancelReview", u"no cancel review for document "_s + number);
    return *k;
}

// The reviewed header as the cancel needs it.
struct ReviewedHeader
{
    bool found = false;
    QString date;
    QString partner;
    QString checker;
};

ReviewedHeader reviewedHeader(const Kind &k, const QString &number)
{
    const char *routine = "cancelReview";
    Db::requireIdentifier(k.header, routine);
    Db::requireIdentifier(k.statusColumn, routine);
    Db::requireIdentifier(k.dateColumn, routine);
    QString partner = u"''"_s;
    if (!k.partnerColumn.isEmpty()) {
        Db::requireIdentifier(k.partnerColumn, routine);
        partner = k.partnerColumn;
    }
    QString checker = u"''"_s;
    if (!k.checkerColumn.isEmpty()) {
        Db::requireIdentifier(k.checkerColumn, routine);
        checker = k.checkerColumn;
    }
    const Db::Rows rows = Db::openQuerySelect(
        u"select "_s + k.dateColumn + u" as d, "_s + partner + u" as p, "_s + checker
            + u" as c from "_s + k.header + u" where "_s + k.statusColumn
            + u"=1 and gl_djh=? order by id limit 1"_s,
        {number});
    ReviewedHeader h;
    if (rows.isEmpty())
        return h;
    h.found = true;
    h.date = rows[0].text(u"d"_s);
    h.partner = rows[0].text(u"p"_s);
    h.checker = rows[0].text(u"c"_s);
    return h;
}

// A stock taking may be cancelled only while no ledger row of any goods is
// dated after its count: "" or the refusal.
QString stocktakeOvertaken(const QString &number, const QString &countDate)
{
    const Db::Rows later = Db::openQuerySelect(
        u"select gl_djh from jxc_goodslist where gl_kdrq>? order by gl_kdrq, id limit 1"_s,
        {countDate});
    if (later.isEmpty())
        return {};
    return Texts::stocktakeOvertaken.arg(countDate, later[0].text(u"gl_djh"_s), number);
}

void checkCancel(Checking &checking, const Kind &k, const QString &number, CancelMode mode)
{
    const Session::State &s = Session::state();
    if (!Session::hasRight(k.cancelRight.column, k.cancelRight.position)) {
        checking.refuse(k.cancelRefusal);
        return;
    }

    const ReviewedHeader header = reviewedHeader(k, number);
    if (!header.found) {
        checking.refuse(Texts::notReviewed.arg(number));
        return;
    }

    if (k.cancelChecksReviewer && s.curRoleSN != allRightsRole
        && header.checker != s.curOperatorName
        && !Session::hasOperatorRight(k.cancelRight.column, reviewerRightPosition,
                                      header.checker)) {
        checking.refuse(Texts::otherReviewer.arg(number, header.checker));
        return;
    }

    const bool stocktake = k.movement == Movement::Count;
    const QString later = stocktake ? stocktakeOvertaken(number, header.date)
                                    : checkStocktakeBeforeCancel(number);
    if (!later.isEmpty() && later != okResult) {
        checking.refuse(later);
        return;
    }

    if (k.cancelTakesOut) {
        checkShortage(checking, k, number);
        if (checking.refused())
            return;
    }

    if (const Kind *returns = returnKindOf(k); returns && hasReviewedReturn(*returns, number)) {
        checking.refuse(Texts::reviewedReturns.arg(number));
        return;
    }

    if (mode == CancelMode::Single) {
        const QString question = stocktake ? Texts::confirmStocktake : Texts::confirm.arg(number);
        checking.ask(Question::Kind::Confirmation, question, question);
    }
}

// Takes the movements of the number's ledger rows back from the goods and
// recomputes each goods' ledger without them. The discount goods is never
// walked: it has no stock and no ledger of its own.
void walkBack(const Kind &k, const QString &number)
{
    Db::Connection &db = Db::accountSet();
    const int moneyDecimals = Session::state().paramMoneyDecimals;
    const int qtyDecimals = Session::state().paramQtyDecimals;

    // Posting moved the stock up by the row's quantity for receipts (and
    // their returns, whose quantity is negative) and counts, down for issues
    // and requisitions (and their returns); the counters the other way.
    bool stockWasAdded = false;
    int counterDelta = 0;
    switch (k.movement) {
    case Movement::Receipt:
        stockWasAdded = true;
        counterDelta = -1;
        break;
    case Movement::ReceiptReturn:
        stockWasAdded = true;
        counterDelta = 1;
        break;
    case Movement::Count:
        stockWasAdded = true;
        break;
    case Movement::Issue:
        counterDelta = -1;
        break;
    case Movement::IssueReturn:
        counterDelta = 1;
        break;
    case Movement::Requisition:
    case Movement::None:
        break;
    }

    QString move = u"g_kc=coalesce(g_kc,0)"_s + (stockWasAdded ? u"-(?)"_s : u"+(?)"_s);
    if (!k.counterColumn.isEmpty() && counterDelta != 0) {
        Db::requireIdentifier(k.counterColumn, "cancelReview");
        move += u","_s + k.counterColumn + u"=coalesce("_s + k.counterColumn + u",0)"_s
              + (counterDelta < 0 ? u"-1"_s : u"+1"_s);
    }
    Db::Statement plain(db, u"update jxc_goods set "_s + move + u" where g_sn=?"_s);
    // The average before the row entered: (value now - row amount) / (stock
    // now - row quantity); only while that stock stays above 0.
    Db::Statement backOut(db, u"update jxc_goods set "_s + move
                                  + u",g_pjjj=round((g_kc*g_pjjj-(?))/(g_kc-(?)),?) where g_sn=?"_s);
    Db::Statement atPrice(db, u"update jxc_goods set "_s + move + u",g_pjjj=? where g_sn=?"_s);
    Db::Statement stockOf(db, u"select g_kc from jxc_goods where g_sn=?"_s);
    Db::Statement giveBack(
        db, u"update jxc_bmlysp set ly_hhsl=coalesce(ly_hhsl,0)+? where id=?"_s);

    // A requisition return's ledger row carries the requisition line it gave
    // back to (id2), not its own line; rows and lines were written in the
    // same order, so the n-th row of a source line is the n-th return line
    // of that source, whose unit factor the give-back was made in.
    QHash<qint64, QList<double>> factors; // source line id -> factors of the return lines
    if (k.returnsToSource) {
        const Db::Rows lines = Db::openQuerySelect(
            u"select id2, g_zhxs from %1 where gl_djh=? and g_sn<>? order by id"_s.arg(k.lines),
            {number, discountGoods});
        for (const Db::Row line : lines) {
            const double factor = line.number(u"g_zhxs"_s);
            factors[line.integer(u"id2"_s)] << (factor == 0 ? 1.0 : factor);
        }
    }

    const Db::Rows rows = Db::openQuerySelect(
        u"select id, g_sn, gl_sl, gl_zje, gl_dj, id2 from jxc_goodslist"
        u" where gl_djh=? and g_sn<>? order by id"_s,
        {number, discountGoods});
    for (const Db::Row row : rows) {
        const QString goods = row.text(u"g_sn"_s);
        const double qty = row.number(u"gl_sl"_s);
        const double amount = row.number(u"gl_zje"_s);

        bool averaged = false;
        if (k.cancelAverage != AverageBackOut::None) {
            const Db::Rows stock = stockOf.select({goods});
            const double before =
                stock.isEmpty() ? 0.0 : stock[0].number(u"g_kc"_s) - qty; // no goods row: 0
            if (Db::round(before, qtyDecimals) > 0) {
                backOut.exec({qty, amount, qty, moneyDecimals, goods});
                averaged = true;
            } else if (k.cancelAverage == AverageBackOut::OrRowPrice) {
                atPrice.exec({qty, row.number(u"gl_dj"_s), goods});
                averaged = true;
            }
        }
        if (!averaged)
            plain.exec({qty, goods});

        if (k.returnsToSource) {
            // The return's quantity is negative: the source line's returned
            // quantity falls by it, in the unit it was given back in.
            const qint64 source = row.integer(u"id2"_s);
            QList<double> &queue = factors[source];
            if (source != 0 && !queue.isEmpty())
                giveBack.exec({Db::round(qty / queue.takeFirst(), 6), source});
        }

        recalcStockLedger(row.integer(u"id"_s), RecalcMode::WithoutRow);
    }
}

// Deletes the number's receivable/payable rows and recomputes the balances
// of every partner they touched, from the earliest of their dates.
void removePartyRows(const Kind &k, const QString &number, const ReviewedHeader &header)
{
    struct Party
    {
        QString kind, code, from;
    };
    QList<Party> parties;
    if (!header.partner.isEmpty())
        parties << Party{k.partnerKind, header.partner, header.date};
    const Db::Rows rows = Db::openQuerySelect(
        u"select k_type, k_ghskh, min(k_rq) as d from jxc_ysyfk where gl_djh=?"
        u" group by k_type, k_ghskh"_s,
        {number});
    for (const Db::Row row : rows) {
        const Party p{row.text(u"k_type"_s), row.text(u"k_ghskh"_s), row.text(u"d"_s)};
        bool merged = false;
        for (Party &q : parties) {
            if (q.kind == p.kind && q.code == p.code) {
                if (p.from < q.from)
                    q.from = p.from;
                merged = true;
            }
        }
        if (!merged && !p.code.isEmpty())
            parties << p;
    }
    Db::execSql(u"delete from jxc_ysyfk where gl_djh=?"_s, {number});
    for (const Party &p : parties)
        recalcPartyBalances(p.code, p.kind, p.from);
}

// The writes of a cancel whose checks passed inside the transaction.
void cancelWrites(const Kind &k, const QString &number)
{
    const ReviewedHeader header = reviewedHeader(k, number);
    Db::execSql(u"delete from "_s + k.header + u" where "_s + k.statusColumn
                    + u"=0 and gl_djh=?"_s,
                {number});
    walkBack(k, number);

    QString reset = k.statusColumn + u"=0"_s;
    for (const QString &column : {k.checkDateColumn, k.checkerColumn}) {
        if (column.isEmpty())
            continue;
        Db::requireIdentifier(column, "cancelReview");
        reset += u","_s + column + u"=''"_s;
    }
    Db::execSql(u"update "_s + k.header + u" set "_s + reset + u" where gl_djh=?"_s, {number});
    Db::execSql(u"delete from jxc_goodslist where gl_djh=?"_s, {number});
    if (k.family == Family::Trade && !k.partnerKind.isEmpty())
        removePartyRows(k, number, header);
    Session::writeLog(k.cancelLog.arg(number));
}

Outcome refusedOutcome(const QString &number, const Refusal &refusal)
{
    return {Outcome::Status::Refused, number, refusal.text()};
}

} // namespace

// ---- Review -----------------------------------------------------------------

namespace {

Check checkReviewWith(const QString &code, qint64 headerId, const ReviewDialogInput *dialog)
{
    // A money document asks nothing: its window asks the review question.
    if (kind(code).family == Family::Money)
        return {};
    if (kind(code).family == Family::Stock)
        return checkStockReview(code, headerId);
    const Kind &k = tradeKind(code, "checkReview");
    const Db::Rows rows = Db::openQuerySelect(
        u"select gl_djh, %1 as d, %2 as s from %3 where id=?"_s.arg(k.dateColumn, k.statusColumn,
                                                                   k.header),
        {headerId});
    Checking checking(nullptr);
    if (!rows.isEmpty() && rows[0].text(u"s"_s) != u"1"_s) {
        checkTradeReview(checking, k, rows[0].text(u"gl_djh"_s), rows[0].text(u"d"_s));
        if (!checking.refused() && k.code == u"XS"_s)
            checkSalePrepayment(checking, headerId, dialog);
    }
    return checking.result();
}

} // namespace

Check checkReview(const QString &code, qint64 headerId)
{
    return checkReviewWith(code, headerId, nullptr);
}

Check checkReview(const QString &code, qint64 headerId, const ReviewDialogInput &dialog)
{
    return checkReviewWith(code, headerId, &dialog);
}

Outcome review(const QString &code, qint64 headerId, const ReviewInput &input)
{
    if (kind(code).family == Family::Money) {
        if (input.dialog)
            usage("review", u"a money document has no review dialog: "_s + code);
        const QString stored =
            Db::getSqlValue(u"select k_djlx from jxc_ysyfk_dj where id=?"_s, {headerId});
        if (!stored.isEmpty() && stored != code)
            usage("review", u"document "_s + QString::number(headerId) + u" is not of kind "_s + code);
        return MoneyDocs::review(headerId);
    }
    if (kind(code).family == Family::Stock) {
        if (input.dialog)
            usage("review", u"a stock movement has no review dialog: "_s + code);
        const Db::Rows header = stockHeader(stockKind(code, "review"), headerId);
        const QString number = header.isEmpty() ? QString() : header[0].text(u"gl_djh"_s);
        return reviewStockDocument(code, number, headerId, input.answers);
    }
    const Kind &k = tradeKind(code, "review");
    const QString number = Db::getSqlValue(
        u"select gl_djh from %1 where id=?"_s.arg(k.header), {headerId});
    try {
        Db::Tx tx;
        const QString current = Numbering::fixDuplicateDjNo(number, code, headerId);
        const Db::Rows headerRows =
            current.isEmpty()
                ? Db::Rows()
                : Db::openQuerySelect(u"select * from %1 where id=?"_s.arg(k.header), {headerId});
        if (headerRows.isEmpty()) {
            // Deleted as a copy of its operator's reviewed document (or by
            // another workstation): nothing to post, but the repair of the
            // others stands.
            tx.commit();
            return {};
        }
        const Db::Row header = headerRows[0];
        if (header.text(k.statusColumn) == u"1"_s) {
            Db::execSql(u"delete from %1 where %2=0 and gl_djh=?"_s.arg(k.header, k.statusColumn),
                        {current});
            tx.commit();
            return {Outcome::Status::Unchanged, current, {}};
        }

        // Another workstation may have posted a stock taking or taken the
        // stock since the window asked.
        Checking checking(&input.answers);
        checkTradeReview(checking, k, current, header.text(k.dateColumn));
        checking.refuseRun();

        reviewTrade(k, header, current, input.dialog);
        tx.commit();
        return {Outcome::Status::Done, current, {}};
    } catch (const Refusal &refusal) {
        return refusedOutcome(number, refusal);
    }
}

// ---- Review of the stock movements ---------------------------------------------

Check checkStockReview(const QString &code, qint64 headerId)
{
    const Kind &k = stockKind(code, "checkStockReview");
    const Db::Rows rows = stockHeader(k, headerId);
    Checking checking(nullptr);
    if (!rows.isEmpty() && rows[0].text(u"s"_s) != u"1"_s)
        checkStockMovement(checking, k, rows[0].text(u"gl_djh"_s), rows[0].text(u"d"_s));
    return checking.result();
}

Outcome reviewStockDocument(const QString &code, const QString &number, qint64 headerId,
                            const Answers &answers)
{
    const Kind &k = stockKind(code, "reviewStockDocument");
    // What the document carries if the review refuses: the repair rolls back
    // with the rest.
    const Db::Rows stored = stockHeader(k, headerId);
    const QString carried = stored.isEmpty() ? number : stored[0].text(u"gl_djh"_s);
    try {
        Db::Tx tx;
        const QString current = Numbering::fixDuplicateDjNo(number, code, headerId);
        const Db::Rows rows = current.isEmpty() ? Db::Rows() : stockHeader(k, headerId);
        if (rows.isEmpty()) {
            // Deleted as a copy of its operator's reviewed document, or by
            // another workstation: nothing to post; the repair stands.
            tx.commit();
            return {};
        }
        if (rows[0].text(u"s"_s) == u"1"_s) {
            deleteUnreviewedCopies(k, current);
            tx.commit();
            return {Outcome::Status::Unchanged, current, {}};
        }

        // Another workstation may have counted, issued, returned or reviewed
        // a return meanwhile.
        Checking checking(&answers);
        checkStockMovement(checking, k, current, rows[0].text(u"d"_s));
        checking.refuseRun();

        Db::execSql(u"update %1 set %2=1, %3=?, %4=? where id=?"_s.arg(
                        k.header, k.statusColumn, k.checkerColumn, k.checkDateColumn),
                    {Session::state().curOperatorName, Clock::todayText(), headerId});
        // Defensive: the repair has left no other unreviewed header under
        // the number; posting reads the reviewed one by number.
        deleteUnreviewedCopies(k, current);
        postStockMovement(code, current);
        tx.commit();
        return {Outcome::Status::Done, current, {}};
    } catch (const Refusal &refusal) {
        return refusedOutcome(carried, refusal);
    }
}

// ---- Cancel review ----------------------------------------------------------

Check checkCancelReview(const QString &number, CancelMode mode)
{
    const Kind &k = cancelKind(number);
    Checking checking(nullptr);
    checkCancel(checking, k, number, mode);
    return checking.result();
}

Outcome cancelReview(const QString &number, const Answers &answers, CancelMode mode)
{
    const Kind &k = cancelKind(number);
    try {
        Db::Tx tx;
        // The questions were asked without a lock: another workstation may
        // have cancelled the document, posted a stock taking or taken the
        // stock meanwhile.
        Checking checking(&answers);
        checkCancel(checking, k, number, mode);
        checking.refuseRun();
        cancelWrites(k, number);
        tx.commit();
    } catch (const Refusal &refusal) {
        return refusedOutcome(number, refusal);
    }
    return {Outcome::Status::Done, number, {}};
}

// ---- Bulk cancel after a stock taking ------------------------------------------

std::optional<Stocktake> latestReviewedStocktake()
{
    const Kind &k = kind(u"PD"_s);
    const Db::Rows rows = Db::openQuerySelect(
        u"select id, gl_djh, %1 as d from %2 where %3=1 order by %1 desc, id desc limit 1"_s.arg(
            k.dateColumn, k.header, k.statusColumn));
    if (rows.isEmpty())
        return std::nullopt;
    return Stocktake{rows[0].integer(u"id"_s), rows[0].text(u"gl_djh"_s), rows[0].text(u"d"_s)};
}

QStringList documentsAfterStocktake(const QString &date)
{
    const Db::Rows rows = Db::openQuerySelect(
        u"select gl_djh, max(gl_kdrq) as d, max(id) as m from jxc_goodslist "
        u"where gl_kdrq>? and gl_flag<>? and gl_flag<>? group by gl_djh order by d desc, m desc"_s,
        {date, kind(u"PD"_s).ledgerFlag, openingFlag});
    QStringList numbers;
    for (const Db::Row &row : rows) {
        const QString number = row.text(u"gl_djh"_s);
        // Stock takings stay; opening rows and money documents have no
        // cancel review here.
        const Kind *k = kindOfNumber(number);
        if (k && k->family != Family::Money && k->movement != Movement::Count)
            numbers << number;
    }
    return numbers;
}

QString checkStocktakeBeforeCancel(const QString &number)
{
    const Db::Rows last = Db::openQuerySelect(
        u"select id, gl_kdrq from jxc_goodslist where gl_djh=? order by id desc limit 1"_s,
        {number});
    if (last.isEmpty())
        return okResult;
    // A stock taking entered later, on or after the document's date, for one
    // of its goods: it counted the stock with this document in it. Asked goods
    // by goods, so each question is a range of the ledger index; the earliest
    // in ledger order is named.
    const QString date = last[0].text(u"gl_kdrq"_s);
    const qint64 lastId = last[0].integer(u"id"_s);
    Db::Statement laterStocktake(
        Db::accountSet(),
        u"select gl_djh, gl_kdrq, id from jxc_goodslist where g_sn=? and gl_kdrq>=? and "
        "gl_flag='pd' and id>? order by gl_kdrq, id limit 1"_s);
    Db::Rows stocktake;
    for (const Db::Row &g : Db::openQuerySelect(
             u"select distinct g_sn from jxc_goodslist where gl_djh=?"_s, {number})) {
        const Db::Rows found = laterStocktake.select({g.text(u"g_sn"_s), date, lastId});
        if (found.isEmpty())
            continue;
        const bool earlier = stocktake.isEmpty()
            || std::make_pair(found[0].text(u"gl_kdrq"_s), found[0].integer(u"id"_s))
                < std::make_pair(stocktake[0].text(u"gl_kdrq"_s), stocktake[0].integer(u"id"_s));
        if (earlier)
            stocktake = found;
    }
    if (stocktake.isEmpty())
        return okResult;
    return Texts::laterStocktake.arg(number, stocktake[0].text(u"gl_djh"_s));
}

} // namespace Ledger
