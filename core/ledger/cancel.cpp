#include "cancel.h"

#include "balances.h"
#include "checks.h"
#include "dialogs.h"
#include "kinds.h"
#include "stockledger.h"

#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/rows.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/session.h"

#include <QHash>
#include <QList>

using namespace Qt::StringLiterals;

// A cancel review, for every kind, in this order:
//   checks, nothing written yet, each refusal ends the command:
//     1. the kind's cancel right;
//     2. the document is reviewed (its header has status 1);
//     3. reviewer rule (all but stock taking): an operator of another role
//        than "100001" may cancel someone else's review only when the
//        reviewer's role holds position 12 of the kind's right column;
//     4. no stock taking posted after the document for one of its goods
//        (stock taking: no ledger row of any goods dated after its count);
//     5. shortage (CJ, SC, XT, LT: the cancel takes goods out of stock):
//        asked when issues at zero stock are allowed, else refused;
//     6. the confirmation, unless the stock taking's bulk cancel runs;
//   then one transaction:
//     7. re-check 2 and 4 (another workstation may have moved on);
//     8. drop unreviewed copies of the number (headers only: the lines are
//        the reviewed document's);
//     9. per stock-ledger row in id order, the discount goods excepted: take
//        the movement back from the goods, give a requisition return's
//        quantity back to its source line, recompute the goods' ledger
//        without the row (which deletes it);
//    10. header unreviewed; every remaining ledger row of the number (the
//        discount goods' row) deleted; for trade documents the
//        receivable/payable rows deleted and the partner's balances
//        recomputed from the document date; the log;
//   and only after the commit cancelReviewResult := "ok".
//
// The stock and average cost the goods update writes in step 9 are
// provisional: the recomputation sets g_kc, g_pjjj and g_hyj from the goods'
// last remaining ledger row. The counters (g_cgpl, g_xspl) are the update's
// own.
namespace {

namespace Texts {
const QString notReviewed = u"单据：%1，还未审核，不能取消审核！"_s;
const QString otherReviewer = u"单据：%1，的审核人：%2\r\n\r\n不允许其他人取消审核！"_s;
const QString laterStocktake = u"在此单据‘%1’之后已做过库存盘点单，\r\n\r\n单号为：【%2】，\r\n\r\n"
                               u"在库存盘点单之前的单据不能取消审核！"_s;
const QString stocktakeOvertaken = u"在【%1】日期之后盘点商品已发生业务，\r\n\r\n单号为：【%2】，\r\n\r\n"
                                   u"该盘点单 %3 不能撤销！"_s;
const QString confirm = u"您的操作将取消当前选中的已审核单据：%1，确认吗？"_s;
const QString confirmStocktake = u"您的操作将取消当前的单据，确认吗？"_s;
} // namespace Texts

const QString okResult = u"ok"_s;
const QString bulkCancelTag = u"kcpd"_s;  // callerTag of the stock taking's bulk cancel
const QString allRightsRole = u"100001"_s; // may cancel anybody's review
// The reviewer rule reads this position of the kind's right column whatever
// the kind's own cancel position: the cancel right of purchase receipts
// (cggl) or of sales (xsgl).
constexpr int reviewerRightPosition = 12;

enum class AverageUndo {
    None,          // issues and stock taking leave the average to the recomputation
    BackOut,       // remove the row's amount while the stock stays above 0
    BackOutOrPrice // the same, else the row's price (production receipt)
};

// What differs from kind to kind when a ledger row is taken back.
struct Undo
{
    QString code;
    int stockSign;        // g_kc := g_kc + stockSign × gl_sl
    QString counter;      // g_cgpl / g_xspl, "" for none
    int counterDelta;
    AverageUndo average;
    bool shortageCheck;   // the cancel takes goods out of stock
    bool giveBack;        // a requisition return gives back to its source line
    bool reviewerRule;
};

const QList<Undo> &undos()
{
    static const QList<Undo> table = {
        {u"CJ"_s, -1, u"g_cgpl"_s, -1, AverageUndo::BackOut, true, false, true},
        {u"CT"_s, -1, u"g_cgpl"_s, +1, AverageUndo::BackOut, false, false, true},
        {u"SC"_s, -1, u"g_cgpl"_s, -1, AverageUndo::BackOutOrPrice, true, false, true},
        {u"ST"_s, -1, u"g_cgpl"_s, +1, AverageUndo::BackOut, false, false, true},
        {u"XS"_s, +1, u"g_xspl"_s, -1, AverageUndo::None, false, false, true},
        {u"XT"_s, +1, u"g_xspl"_s, +1, AverageUndo::None, true, false, true},
        {u"LY"_s, +1, QString(), 0, AverageUndo::None, false, false, true},
        {u"LT"_s, +1, QString(), 0, AverageUndo::None, true, true, true},
        {u"PD"_s, -1, QString(), 0, AverageUndo::None, false, false, false},
    };
    return table;
}

const Undo &undoOf(const QString &code)
{
    for (const Undo &u : undos())
        if (u.code == code)
            return u;
    throw DbError(DbError::Kind::Usage, u"cancelReview"_s,
                  u"no cancel review for kind "_s + code);
}

void information(const QString &text)
{
    Dialogs::messages().information(text, Dialogs::noticeTitle);
}

bool askYes(const QString &text)
{
    return Dialogs::messages().question(text, Dialogs::questionTitle) == Dialogs::Answer::Yes;
}

// The reviewed header as the cancel needs it.
struct Header
{
    bool found = false;
    QString date;
    QString partner;
    QString checker;
};

Header reviewedHeader(const Ledger::Kind &k, const QString &number)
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
    Header h;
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

// The refusal of the stock-taking check of the kind, "" when it passes.
QString stocktakeRefusal(const Undo &undo, const QString &number, const Header &header)
{
    if (undo.code == u"PD"_s)
        return stocktakeOvertaken(number, header.date);
    const QString answer = Ledger::checkStocktakeBeforeCancel(number);
    return answer == okResult ? QString() : answer;
}

// Takes the movements of the number's ledger rows back from the goods and
// recomputes each goods' ledger without them. The discount goods is never
// walked: it has no stock and no ledger of its own.
void walkBack(const Undo &undo, const QString &number)
{
    Db::Connection &db = Db::accountSet();
    const int moneyDecimals = Session::state().paramMoneyDecimals;
    const int qtyDecimals = Session::state().paramQtyDecimals;

    QString move = u"g_kc=coalesce(g_kc,0)"_s + (undo.stockSign < 0 ? u"-(?)"_s : u"+(?)"_s);
    if (!undo.counter.isEmpty()) {
        Db::requireIdentifier(undo.counter, "cancelReview");
        move += u","_s + undo.counter + u"=coalesce("_s + undo.counter + u",0)"_s
              + (undo.counterDelta < 0 ? u"-1"_s : u"+1"_s);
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
    if (undo.giveBack) {
        const Db::Rows lines = Db::openQuerySelect(
            u"select id2, g_zhxs from jxc_bmlysp where gl_djh=? and g_sn<>? order by id"_s,
            {number, Ledger::discountGoods});
        for (const Db::Row line : lines) {
            const double factor = line.number(u"g_zhxs"_s);
            factors[line.integer(u"id2"_s)] << (factor == 0 ? 1.0 : factor);
        }
    }

    const Db::Rows rows = Db::openQuerySelect(
        u"select id, g_sn, gl_sl, gl_zje, gl_dj, id2 from jxc_goodslist"
        u" where gl_djh=? and g_sn<>? order by id"_s,
        {number, Ledger::discountGoods});
    for (const Db::Row row : rows) {
        const QString goods = row.text(u"g_sn"_s);
        const double qty = row.number(u"gl_sl"_s);
        const double amount = row.number(u"gl_zje"_s);

        bool averaged = false;
        if (undo.average != AverageUndo::None) {
            const Db::Rows stock = stockOf.select({goods});
            const double before =
                stock.isEmpty() ? 0.0 : stock[0].number(u"g_kc"_s) - qty; // no goods row: 0
            if (Db::round(before, qtyDecimals) > 0) {
                backOut.exec({qty, amount, qty, moneyDecimals, goods});
                averaged = true;
            } else if (undo.average == AverageUndo::BackOutOrPrice) {
                atPrice.exec({qty, row.number(u"gl_dj"_s), goods});
                averaged = true;
            }
        }
        if (!averaged)
            plain.exec({qty, goods});

        if (undo.giveBack) {
            // The return's quantity is negative: the source line's returned
            // quantity falls by it, in the unit it was given back in.
            const qint64 source = row.integer(u"id2"_s);
            QList<double> &queue = factors[source];
            if (source != 0 && !queue.isEmpty())
                giveBack.exec({Db::round(qty / queue.takeFirst(), 6), source});
        }

        Ledger::recalcStockLedger(row.integer(u"id"_s), Ledger::RecalcMode::WithoutRow);
    }
}

// Deletes the number's receivable/payable rows and recomputes the balances
// of every partner they touched, from the earliest of their dates.
void removePartyRows(const Ledger::Kind &k, const QString &number, const Header &header)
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
        Ledger::recalcPartyBalances(p.code, p.kind, p.from);
}

bool cancelDocument(const QString &code, const QString &number)
{
    const Ledger::Kind &k = Ledger::kind(code);
    const Undo &undo = undoOf(code);
    const Session::State &s = Session::state();

    if (!Session::hasRight(k.cancelRight.column, k.cancelRight.position)) {
        information(k.cancelRefusal);
        return false;
    }

    const Header header = reviewedHeader(k, number);
    if (!header.found) {
        information(Texts::notReviewed.arg(number));
        return false;
    }

    if (undo.reviewerRule && s.curRoleSN != allRightsRole && header.checker != s.curOperatorName
        && !Session::hasOperatorRight(k.cancelRight.column, reviewerRightPosition,
                                      header.checker)) {
        information(Texts::otherReviewer.arg(number, header.checker));
        return false;
    }

    if (const QString refusal = stocktakeRefusal(undo, number, header); !refusal.isEmpty()) {
        information(refusal);
        return false;
    }

    if (undo.shortageCheck) {
        const QString shortage = Ledger::checkStockShortage(number, code);
        if (!shortage.isEmpty()) {
            if (Session::isTrue(s.paramAllowZeroStockIssue)) {
                if (!askYes(shortage))
                    return false;
            } else {
                information(shortage);
                return false;
            }
        }
    }

    if (Session::handOver().callerTag != bulkCancelTag) {
        const QString question = code == u"PD"_s ? Texts::confirmStocktake
                                                 : Texts::confirm.arg(number);
        if (!askYes(question))
            return false;
    }

    QString refusal;
    {
        Db::Tx tx;
        // The questions were asked without a lock: another workstation may
        // have cancelled the document or posted a stock taking meanwhile.
        const Header current = reviewedHeader(k, number);
        if (!current.found)
            refusal = Texts::notReviewed.arg(number);
        else
            refusal = stocktakeRefusal(undo, number, current);

        if (refusal.isEmpty()) {
            Db::execSql(u"delete from "_s + k.header + u" where "_s + k.statusColumn
                            + u"=0 and gl_djh=?"_s,
                        {number});
            walkBack(undo, number);

            QString reset = k.statusColumn + u"=0"_s;
            for (const QString &column : {k.checkDateColumn, k.checkerColumn}) {
                if (column.isEmpty())
                    continue;
                Db::requireIdentifier(column, "cancelReview");
                reset += u","_s + column + u"=''"_s;
            }
            Db::execSql(u"update "_s + k.header + u" set "_s + reset + u" where gl_djh=?"_s,
                        {number});
            Db::execSql(u"delete from jxc_goodslist where gl_djh=?"_s, {number});
            if (k.family == Ledger::Family::Trade && !k.partnerKind.isEmpty())
                removePartyRows(k, number, current);
            Session::writeLog(k.cancelLog.arg(number));
            tx.commit();
        }
    }
    if (!refusal.isEmpty()) {
        information(refusal);
        return false;
    }
    Session::handOver().cancelReviewResult = okResult;
    return true;
}

} // namespace

namespace Ledger {

bool cancelReviewPurchaseReceipt(const QString &number)
{
    return cancelDocument(u"CJ"_s, number);
}

bool cancelReviewPurchaseReturn(const QString &number)
{
    return cancelDocument(u"CT"_s, number);
}

bool cancelReviewProductionReceipt(const QString &number)
{
    return cancelDocument(u"SC"_s, number);
}

bool cancelReviewProductionReturn(const QString &number)
{
    return cancelDocument(u"ST"_s, number);
}

bool cancelReviewSale(const QString &number)
{
    return cancelDocument(u"XS"_s, number);
}

bool cancelReviewSalesReturn(const QString &number)
{
    return cancelDocument(u"XT"_s, number);
}

bool cancelReviewRequisition(const QString &number)
{
    return cancelDocument(u"LY"_s, number);
}

bool cancelReviewRequisitionReturn(const QString &number)
{
    return cancelDocument(u"LT"_s, number);
}

bool cancelReviewStocktake(const QString &number)
{
    return cancelDocument(u"PD"_s, number);
}

CancelRoutine cancelRoutine(const QString &kind)
{
    static const QList<std::pair<QString, CancelRoutine>> routines = {
        {u"CJ"_s, cancelReviewPurchaseReceipt},   {u"CT"_s, cancelReviewPurchaseReturn},
        {u"SC"_s, cancelReviewProductionReceipt}, {u"ST"_s, cancelReviewProductionReturn},
        {u"XS"_s, cancelReviewSale},              {u"XT"_s, cancelReviewSalesReturn},
        {u"LY"_s, cancelReviewRequisition},       {u"LT"_s, cancelReviewRequisitionReturn},
        {u"PD"_s, cancelReviewStocktake},
    };
    const QString code = kind.toUpper();
    for (const auto &[k, routine] : routines)
        if (k == code)
            return routine;
    return nullptr;
}

bool cancelReview(const QString &number)
{
    const CancelRoutine routine = cancelRoutine(number.left(2));
    return routine ? routine(number) : false;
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
