#include "checks.h"

#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "kinds.h"
#include "services/session.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace Ledger {

namespace {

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

// The endings of the shortage text: the question when negative stock is
// allowed, the refusal otherwise. Receipts and returns from customers or
// departments are cancelled by taking goods out, hence "出库".
struct ShortageEnding
{
    const char16_t *code;
    const char16_t *question;
    const char16_t *refusal;
};

constexpr ShortageEnding shortageEndings[] = {
    {u"CJ", u"”：出库将会出现负库存，是否继续？", u"”：不能出库！"},
    {u"XT", u"”：出库将会出现负库存，是否继续？", u"”：不能出库！"},
    {u"LT", u"”：出库将会出现负库存，是否继续？", u"”：不能出库！"},
    {u"SC", u"”：出库将会出现负库存，是否继续？", u"”：不能出库！"},
    {u"CT", u"”：退货将会出现负库存，是否继续？", u"”：不能退货！"},
    {u"ST", u"”：退货将会出现负库存，是否继续？", u"”：不能退货！"},
    {u"XS", u"”：销售将会出现负库存，是否继续？", u"”：不能销售！"},
    {u"LY", u"”：领用将会出现负库存，是否继续？", u"”：不能领用！"},
};

// How a purchase receipt and a sale are balanced to the amount paid: which
// lines take a share of the difference, how their price follows the amount,
// and how a discount line is added.
struct SettleTables
{
    QString lines;
    QString header;
    QString amount;        // line amount
    QString price;         // line price
    QString shareable;     // condition: lines that take a share
    QString priceFromAmount;
    QString due;           // header columns
    QString paid;
    QString insertDiscountLine; // values: number, amount, operator
};

const SettleTables &purchaseTables()
{
    static const SettleTables t{
        u"jxc_jhsp"_s,
        u"jxc_jhd"_s,
        u"jh_zje"_s,
        u"jh_dj"_s,
        u"jh_sl>0"_s,
        u"round(jh_zje/jh_sl,3)"_s,
        u"j_yfje"_s,
        u"j_sfje"_s,
        u"insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph,g_zhxs,jh_zsl,"
        u"dw_name,g_sptm) values (?,0,0,?,'00000000',?,'',1,0,'','')"_s,
    };
    return t;
}

const SettleTables &saleTables()
{
    // Gift lines keep what they carry. A line without a discount rate counts
    // as undiscounted rather than dividing by zero.
    static const SettleTables t{
        u"jxc_lsxssp"_s,
        u"jxc_lsxsd"_s,
        u"ls_zje"_s,
        u"ls_dj"_s,
        u"coalesce(t_zp,'')='' and ls_sl>0"_s,
        u"round(ls_zje/(ls_sl*coalesce(nullif(ls_dzl,0),1)),3)"_s,
        u"ls_yfje"_s,
        u"ls_sfje"_s,
        u"insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,"
        u"t_zp,g_zhxs,ls_zsl,dw_name,g_sptm,ls_cbj,ls_zcb) values "
        u"(?,0,0,?,'00000000',?,1,0,'','',1,0,'','',0,0)"_s,
    };
    return t;
}

void settleByPaid(const SettleTables &t, const QString &number, double paid, double due,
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
            u"update %1 set %2=? where g_sn='00000000' and gl_djh=?"_s.arg(t.lines, t.amount),
            {diff, number});
        if (changed == 0)
            Db::execSql(t.insertDiscountLine, {number, diff, s.curOperatorName});
        return;
    }
    if (s.paramDiscountBalance != u"0"_s)
        return;

    const Db::Params key{number};
    const int n = Db::getSqlValue(
        u"select count(*) from %1 where %2 and gl_djh=?"_s.arg(t.lines, t.shareable), key).toInt();
    if (n == 0)
        return;

    const double share = Db::round((due - paid) / n, money);
    Db::execSql(u"update %1 set %2=%2-? where %3 and %2>=? and gl_djh=?"_s.arg(t.lines, t.amount,
                                                                              t.shareable),
                {share, share, number});

    // Rounding the share, and lines worth less than it, leave a remainder:
    // the largest line takes it, so the document adds up to what was paid.
    const double total =
        Db::getSqlValue(u"select sum(%1) from %2 where gl_djh=?"_s.arg(t.amount, t.lines), key)
            .toDouble();
    const double remainder = paid - total;
    if (std::abs(remainder) >= 1e-9) {
        const QString largest = Db::getSqlValue(
            u"select id from %1 where %2 and gl_djh=? order by %3 desc, id limit 1"_s.arg(
                t.lines, t.shareable, t.amount),
            key);
        Db::execSql(u"update %1 set %2=%2+? where id=?"_s.arg(t.lines, t.amount),
                    {remainder, largest.toLongLong()});
    }

    Db::execSql(u"update %1 set %2=%3 where %4 and gl_djh=?"_s.arg(t.lines, t.price,
                                                                  t.priceFromAmount, t.shareable),
                key);

    const double settled = Db::round(
        Db::getSqlValue(u"select sum(%1) from %2 where gl_djh=?"_s.arg(t.amount, t.lines), key)
            .toDouble(),
        money);
    Db::execSql(u"update %1 set %2=?,%3=? where gl_djh=?"_s.arg(t.header, t.due, t.paid),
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
        return u"还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n"
               u"在库存盘点单未审核之前不能审核任何单据！"_s;
    }
    if (Db::exists(counted.arg(u"a.pd_status=1 and a.pd_rq>?"_s, lines.lines),
                   {date, number, number})) {
        return u"在单据‘"_s + number + u"’之后已做过盘点，"_s + u"\r\n\r\n"_s
               + u"在盘点日期之前不能审核任何单据！"_s;
    }
    return u"ok"_s;
}

QString checkStockShortage(const QString &number, const QString &kindCode)
{
    const ShortageEnding *ending = nullptr;
    for (const ShortageEnding &e : shortageEndings) {
        if (kindCode == QStringView(e.code))
            ending = &e;
    }
    if (!ending)
        usage("checkStockShortage", u"no shortage check for kind "_s + kindCode);
    const Kind &k = stockKind(kindCode, "checkStockShortage");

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
           + QString::fromUtf16(allowed ? ending->question : ending->refusal);
}

void settlePurchaseByPaid(const QString &number, double paid, double due)
{
    settleByPaid(purchaseTables(), number, paid, due, "settlePurchaseByPaid");
}

void settleSaleByPaid(const QString &number, double paid, double due)
{
    settleByPaid(saleTables(), number, paid, due, "settleSaleByPaid");
}

} // namespace Ledger
