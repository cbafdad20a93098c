#include "checks.h"

#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "balances.h"
#include "kinds.h"
#include "services/session.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace Ledger {

namespace {

namespace Texts {
const QString unreviewedStocktake = u"还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n"
                                    u"在库存盘点单未审核之前不能审核任何单据！"_s;
const QString laterStocktake = u"在单据‘%1’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！"_s;
const QString stocktakeVoid = u"在【%1】日期之后已发生业务，不能盘点，该盘点单 %2 已作废！\r\n\r\n"_s;
const QString stocktakeAfterStocktake = u"在【%1】日期之后已有盘点单，不能再次盘点！"_s;
const QString stocktakeAfterBusiness = u"在【%1】日期之后已发生业务，不能盘点！"_s;
} // namespace Texts

[[noreturn]] void usage(const char *routine, const QString &message)
{
    throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine), message);
}

// The lines table of a stock document kind, checked before it is built into
// a statement.
const Kind &stockKind(const QString &code, const char *routine)
{
    const Kind &k = kind(code);
    if (k.family == Family::Money)
        usage(routine, u"not a stock document kind: "_s + code);
    Db::requireIdentifier(k.lines, routine);
    Db::requireIdentifier(k.lineBaseQtyColumn, routine);
    return k;
}

// Which lines of a purchase receipt or a sale take a share when the
// document is balanced to the amount paid: those with a quantity, and on a
// sale not the gift lines, which keep what they carry.
QString shareable(const Kind &k)
{
    const QString quantity = k.lineQtyColumn + u">0"_s;
    if (k.lineGiftColumn.isEmpty())
        return quantity;
    return u"coalesce(%1,'')='' and "_s.arg(k.lineGiftColumn) + quantity;
}

// A shared line's price follows its amount, to 3 decimals: amount over
// quantity, and on a sale over quantity × discount rate (a line without a
// rate counts as undiscounted rather than dividing by zero).
QString priceFromAmount(const Kind &k)
{
    if (k.lineDiscountColumn.isEmpty())
        return u"round(%1/%2,3)"_s.arg(k.lineAmountColumn, k.lineQtyColumn);
    return u"round(%1/(%2*coalesce(nullif(%3,0),1)),3)"_s.arg(k.lineAmountColumn, k.lineQtyColumn,
                                                             k.lineDiscountColumn);
}

// Adds the discount goods line that carries `amount`: no price, quantity or
// cost, factor 1, empty texts; on a sale discount rate 1 and no gift mark.
void insertDiscountLine(const Kind &k, const QString &number, double amount)
{
    QStringList columns;
    QStringList values;
    Db::Params params;
    const auto bound = [&](const QString &column, const QVariant &value) {
        columns << column;
        values << u"?"_s;
        params << value;
    };
    const auto fixed = [&](const QString &column, const QString &literal) {
        if (column.isEmpty())
            return;
        columns << column;
        values << literal;
    };
    bound(u"gl_djh"_s, number);
    fixed(k.linePriceColumn, u"0"_s);
    fixed(k.lineQtyColumn, u"0"_s);
    bound(k.lineAmountColumn, amount);
    bound(u"g_sn"_s, discountGoods);
    bound(k.operatorColumn, Session::state().curOperatorName);
    fixed(k.lineDiscountColumn, u"1"_s);
    fixed(k.lineDiscountedAmountColumn, u"0"_s);
    fixed(k.lineNoteColumn, u"''"_s);
    fixed(k.lineGiftColumn, u"''"_s);
    fixed(k.lineFactorColumn, u"1"_s);
    fixed(k.lineBaseQtyColumn, u"0"_s);
    fixed(k.lineUnitColumn, u"''"_s);
    fixed(k.lineBarcodeColumn, u"''"_s);
    fixed(k.lineCostColumn, u"0"_s);
    fixed(k.lineTotalCostColumn, u"0"_s);
    Db::execSql(u"insert into %1 (%2) values (%3)"_s.arg(k.lines, columns.join(u','),
                                                         values.join(u',')),
                params);
}

// Balances a purchase receipt or a sale to the amount paid (see checks.h).
void settleByPaid(const Kind &k, const QString &number, double paid, double due,
                  const char *routine)
{
    Db::requireTx(Db::accountSet(), routine);
    const Session::State &s = Session::state();
    const int money = s.paramMoneyDecimals;

    if (s.paramDiscountBalance == u"1"_s) {
        // The discount goods carries the whole difference; settling again
        // replaces its amount instead of adding a second line.
        const double diff = Db::round(paid - due, money);
        const int changed = Db::execSql(
            u"update %1 set %2=? where g_sn=? and gl_djh=?"_s.arg(k.lines, k.lineAmountColumn),
            {diff, discountGoods, number});
        if (changed == 0)
            insertDiscountLine(k, number, diff);
        return;
    }
    if (s.paramDiscountBalance != u"0"_s)
        return;

    const QString shared = shareable(k);
    const QString amount = k.lineAmountColumn;
    const Db::Params key{number};
    const int n = Db::getSqlValue(
        u"select count(*) from %1 where %2 and gl_djh=?"_s.arg(k.lines, shared), key).toInt();
    if (n == 0)
        return;

    const double share = Db::round((due - paid) / n, money);
    Db::execSql(u"update %1 set %2=%2-? where %3 and %2>=? and gl_djh=?"_s.arg(k.lines, amount,
                                                                              shared),
                {share, share, number});

    // Rounding the share, and lines worth less than it, leave a remainder:
    // the largest line takes it, so the document adds up to what was paid,
    // at the money decimals (a remainder below them would leave the lines
    // off the header's rounded sum).
    const double total =
        Db::getSqlValue(u"select sum(%1) from %2 where gl_djh=?"_s.arg(amount, k.lines), key)
            .toDouble();
    const double remainder = Db::round(Db::round(paid, money) - total, money);
    if (remainder != 0) {
        const QString largest = Db::getSqlValue(
            u"select id from %1 where %2 and gl_djh=? order by %3 desc, id limit 1"_s.arg(
                k.lines, shared, amount),
            key);
        Db::execSql(u"update %1 set %2=%2+? where id=?"_s.arg(k.lines, amount),
                    {remainder, largest.toLongLong()});
    }

    Db::execSql(u"update %1 set %2=%3 where %4 and gl_djh=?"_s.arg(
                    k.lines, k.linePriceColumn, priceFromAmount(k), shared),
                key);

    const double settled = Db::round(
        Db::getSqlValue(u"select sum(%1) from %2 where gl_djh=?"_s.arg(amount, k.lines), key)
            .toDouble(),
        money);
    Db::execSql(u"update %1 set %2=?,%3=? where gl_djh=?"_s.arg(k.header, k.dueColumn,
                                                               k.paidColumn),
                {settled, settled, number});
}

} // namespace

QString checkStocktakeBeforeReview(const QString &number, const QString &date)
{
    const Kind *k = kindOfNumber(number);
    if (!k || k->family == Family::Money)
        usage("checkStocktakeBeforeReview", u"not a stock document number: "_s + number);
    const Kind &lines = stockKind(k->code, "checkStocktakeBeforeReview");

    // A stock taking never stands in its own way.
    const QString counted =
        u"select 1 from jxc_kcpd a join jxc_kcpdsp b on a.gl_djh=b.gl_djh "
        u"where %1 and a.gl_djh<>? and b.g_sn in (select g_sn from %2 where gl_djh=?) limit 1"_s;
    if (Db::exists(counted.arg(u"a.pd_status=0 and a.pd_rq<=?"_s, lines.lines),
                   {date, number, number})) {
        return Texts::unreviewedStocktake;
    }
    if (Db::exists(counted.arg(u"a.pd_status=1 and a.pd_rq>?"_s, lines.lines),
                   {date, number, number})) {
        return Texts::laterStocktake.arg(number);
    }
    return u"ok"_s;
}

namespace {

// Is any stock-ledger row dated after `date`? A range of the ledger's date
// index.
bool businessAfter(const QString &date)
{
    return Db::exists(u"select 1 from jxc_goodslist where gl_kdrq>? limit 1"_s, {date});
}

} // namespace

QString getPdMsg(const QString &number, const QString &countDate)
{
    if (!businessAfter(countDate))
        return {};
    return Texts::stocktakeVoid.arg(countDate, number);
}

QString checkStocktakeSave(const QString &date)
{
    if (Db::exists(u"select 1 from jxc_kcpd where pd_rq>? limit 1"_s, {date}))
        return Texts::stocktakeAfterStocktake.arg(date);
    if (businessAfter(date))
        return Texts::stocktakeAfterBusiness.arg(date);
    return {};
}

QString checkStockShortage(const QString &number, const QString &kindCode)
{
    const Kind &k = stockKind(kindCode, "checkStockShortage");
    if (k.shortageQuestion.isEmpty())
        usage("checkStockShortage", u"no shortage check for kind "_s + kindCode);

    // Both sides rounded to the quantity decimals: 0.1+0.2 of a goods with
    // 0.3 in stock is not short.
    const int qty = Session::state().paramQtyDecimals;
    const QString goods = Db::getSqlValue(
        u"select a.g_sn from (select g_sn, sum(%1) as sl from %2 where gl_djh=? group by g_sn) a "
        u"join jxc_goods b on a.g_sn=b.g_sn "
        u"where round(coalesce(a.sl,0),?) > round(coalesce(b.g_kc,0),?) order by a.g_sn limit 1"_s
            .arg(k.lineBaseQtyColumn, k.lines),
        {number, qty, qty});
    if (goods.isEmpty())
        return {};
    const bool allowed = Session::isTrue(Session::state().paramAllowZeroStockIssue);
    return u"该单据中至少一种商品库存不足，\r\n\r\n“"_s + goods
           + (allowed ? k.shortageQuestion : k.shortageRefusal);
}

void settlePurchaseByPaid(const QString &number, double paid, double due)
{
    settleByPaid(kind(u"CJ"_s), number, paid, due, "settlePurchaseByPaid");
}

void settleSaleByPaid(const QString &number, double paid, double due)
{
    settleByPaid(kind(u"XS"_s), number, paid, due, "settleSaleByPaid");
}

QString prepaymentShortQuestion(const QString &customer, double rest)
{
    const Session::State &s = Session::state();
    if (!Session::isTrue(s.paramWarnPrepayShort))
        return {};
    const int decimals = s.paramMoneyDecimals;
    const double prepayment =
        Db::round(-getPartyBalanceBefore(customer, u"kh"_s, 0, u"9999-12-31"_s).toDouble(), decimals)
        + 0.0; // no "-0" printed
    if (prepayment >= Db::round(rest, decimals))
        return {};
    return u"该客户当前的预付款余额为：%1，\r\n\r\n不足以支付本单的金额。\r\n\r\n继续保存吗？"_s.arg(
        Db::numberText(prepayment));
}

} // namespace Ledger
