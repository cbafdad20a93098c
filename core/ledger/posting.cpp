#include "posting.h"

#include "balances.h"
#include "checks.h"
#include "clock.h"
#include "kinds.h"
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

#include <QList>

using namespace Qt::Literals::StringLiterals;

namespace Ledger {

namespace {

[[noreturn]] void usage(const char *routine, const QString &message)
{
    throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine), message);
}

// How a goods record follows one of its new ledger rows before the ledger of
// the goods is recomputed. The stock and average written here are
// provisional (the recomputation sets both from the goods' last row); the
// counters, the last purchase price and the supplier are the update's own.
enum class GoodsMove {
    Receipt,       // CJ, SC: stock up, average moved, g_cgpl + 1, g_scjj := price
    ReceiptReturn, // CT, ST: stock down at the row's price, g_cgpl - 1
    Issue,         // XS: stock down, g_xspl + 1
    IssueReturn,   // XT: stock up, g_xspl - 1
    Requisition,   // LY, LT: stock moves against the row's quantity
    Count          // PD: stock moves by counted minus book
};

// One kind's posting: the stock-ledger row written for a line, as one
// INSERT … SELECT over the line (b), the reviewed header (c), the goods (d)
// and the partner or department (g, joined so that a missing record only
// leaves the name empty), with p carrying the bound reviewer, review date
// and money decimals.
struct Posting
{
    const char16_t *code;
    const char16_t *ledgerColumns;
    const char16_t *ledgerValues;
    const char16_t *partnerJoin;
    GoodsMove move;
    bool supplierOnGoods; // CJ, CT: the goods' supplier becomes the document's
    bool setsId2;         // lines remember their own id (returns point at it)
};

// The base-unit factor of a line; a line without one is in the base unit.
#define FACTOR u"coalesce(nullif(b.g_zhxs,0),1)"

// The column lists of the stock ledger rows: purchases and stock movements,
// and sales with their cost, serial text and customer address.
#define COLUMNS                                                                                  \
    u"gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,a_name,ghs_sn,"    \
    u"ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,"        \
    u"gl_checker,gl_chkrq,gl_sqsl,gl_sqje,t_ph,id2"
#define SALE_COLUMNS                                                                             \
    u"gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,a_name,ghs_sn,"    \
    u"ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,g_xlh,t_ph,gl_note,gl_kc,gl_pjjj,"      \
    u"gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,ck_name,id2,gl_cbj,gl_zcb"

constexpr Posting postings[] = {
    {u"CJ", COLUMNS,
     u"'cj',b.gl_djh,c.j_jhrq,b.g_sn,d.g_name,d.g_jm,d.dw_name,"
     u"round(coalesce(b.jh_dj,0)/" FACTOR u",6),coalesce(b.jh_zsl,0),coalesce(b.jh_zje,0),0,"
     u"b.a_name,c.ghs_sn,coalesce(g.ghs_name,''),d.gg_name,d.color_name,coalesce(b.jh_zsl,0),"
     u"'',0,c.j_note,0,coalesce(d.g_pjjj,0),0,p.checker,p.today,0,0,b.t_ph,b.id2",
     u"left join jxc_ghsxx g on g.ghs_sn=c.ghs_sn", GoodsMove::Receipt, true, true},
    {u"CT", COLUMNS,
     u"'ct',b.gl_djh,c.th_thrq,b.g_sn,d.g_name,d.g_jm,d.dw_name,"
     u"round(coalesce(b.th_dj,0)/" FACTOR u",6),-coalesce(b.th_zsl,0),-coalesce(b.th_zje,0),0,"
     u"b.a_name,c.ghs_sn,coalesce(g.ghs_name,''),d.gg_name,d.color_name,coalesce(b.th_sl,0),"
     u"'',0,c.th_note,0,coalesce(d.g_pjjj,0),0,p.checker,p.today,0,0,b.t_ph,b.id2",
     u"left join jxc_ghsxx g on g.ghs_sn=c.ghs_sn", GoodsMove::ReceiptReturn, true, true},
    {u"XS", SALE_COLUMNS,
     u"'xs',b.gl_djh,c.ls_xsrq,b.g_sn,coalesce(d.g_name,'')||coalesce(b.t_zp,''),d.g_jm,"
     u"d.dw_name,round(coalesce(b.ls_dj,0)/" FACTOR u",6),coalesce(b.ls_zsl,0),"
     u"coalesce(b.ls_zje,0),coalesce(b.ls_zje,0)-coalesce(b.ls_zcb,0),b.a_name,c.kh_sn,"
     u"coalesce(g.kh_name,''),d.gg_name,d.color_name,coalesce(b.ls_zsl,0),'',0,b.g_xlh,b.t_ph,"
     u"c.ls_note,0,coalesce(d.g_pjjj,0),0,p.checker,p.today,0,0,coalesce(g.kh_address,''),"
     u"b.id2,round(coalesce(b.ls_cbj,0)/" FACTOR u",6),coalesce(b.ls_zcb,0)",
     u"left join jxc_khxx g on g.kh_sn=c.kh_sn", GoodsMove::Issue, false, true},
    {u"XT", SALE_COLUMNS,
     u"'xt',b.gl_djh,c.th_xsrq,b.g_sn,d.g_name,d.g_jm,d.dw_name,"
     u"round(coalesce(b.th_dj,0)/" FACTOR u",6),-coalesce(b.th_zsl,0),-coalesce(b.th_zje,0),"
     u"coalesce(b.th_zcb,0)-coalesce(b.th_zje,0),b.a_name,c.kh_sn,coalesce(g.kh_name,''),"
     u"d.gg_name,d.color_name,coalesce(b.th_zsl,0),'',0,b.g_xlh,b.t_ph,c.th_note,0,"
     u"coalesce(d.g_pjjj,0),0,p.checker,p.today,0,0,coalesce(g.kh_address,''),b.id2,"
     u"round(coalesce(b.th_cbj,0)/" FACTOR u",6),-coalesce(b.th_zcb,0)",
     u"left join jxc_khxx g on g.kh_sn=c.kh_sn", GoodsMove::IssueReturn, false, true},
    {u"LY", COLUMNS,
     u"'ly',b.gl_djh,c.ly_rq,b.g_sn,d.g_name,d.g_jm,d.dw_name,"
     u"round(coalesce(b.ly_dj,0)/" FACTOR u",6),coalesce(b.ly_zsl,0),coalesce(b.ly_zje,0),0,"
     u"b.a_name,c.de_sn,coalesce(g.de_name,''),d.gg_name,d.color_name,coalesce(b.ly_zsl,0),"
     u"'',0,c.ly_note,0,coalesce(d.g_pjjj,0),0,p.checker,p.today,0,0,b.t_ph,b.id2",
     u"left join jxc_dept g on g.de_sn=c.de_sn", GoodsMove::Requisition, false, true},
    // A return line's id2 already points at the requisition line it gives
    // back; it is carried, not overwritten.
    {u"LT", COLUMNS,
     u"'lt',b.gl_djh,c.ly_rq,b.g_sn,d.g_name,d.g_jm,d.dw_name,"
     u"round(coalesce(b.ly_dj,0)/" FACTOR u",6),-coalesce(b.ly_zsl,0),-coalesce(b.ly_zje,0),0,"
     u"b.a_name,c.de_sn,coalesce(g.de_name,''),d.gg_name,d.color_name,coalesce(b.ly_zsl,0),"
     u"'',0,c.ly_note,0,coalesce(d.g_pjjj,0),0,p.checker,p.today,0,0,b.t_ph,b.id2",
     u"left join jxc_dept g on g.de_sn=c.de_sn", GoodsMove::Requisition, false, false},
    {u"SC", COLUMNS,
     u"'sc',b.gl_djh,c.sc_rq,b.g_sn,d.g_name,d.g_jm,d.dw_name,"
     u"round(coalesce(b.sc_dj,0)/" FACTOR u",6),coalesce(b.sc_zsl,0),coalesce(b.sc_zje,0),0,"
     u"b.a_name,c.de_sn,coalesce(g.de_name,''),d.gg_name,d.color_name,coalesce(b.sc_zsl,0),"
     u"'',0,c.sc_note,0,coalesce(d.g_pjjj,0),0,p.checker,p.today,0,0,b.t_ph,b.id2",
     u"left join jxc_dept g on g.de_sn=c.de_sn", GoodsMove::Receipt, false, true},
    {u"ST", COLUMNS,
     u"'st',b.gl_djh,c.sc_rq,b.g_sn,d.g_name,d.g_jm,d.dw_name,"
     u"round(coalesce(b.sc_dj,0)/" FACTOR u",6),-coalesce(b.sc_zsl,0),-coalesce(b.sc_zje,0),0,"
     u"b.a_name,c.de_sn,coalesce(g.de_name,''),d.gg_name,d.color_name,coalesce(b.sc_zsl,0),"
     u"'',0,c.sc_note,0,coalesce(d.g_pjjj,0),0,p.checker,p.today,0,0,b.t_ph,b.id2",
     u"left join jxc_dept g on g.de_sn=c.de_sn", GoodsMove::ReceiptReturn, false, true},
    // A stock taking moves the stock by counted minus book at the average
    // cost; it has no party, and its lines no id2 column (id2 := line id).
    {u"PD", COLUMNS,
     u"'pd',b.gl_djh,c.pd_rq,b.g_sn,d.g_name,d.g_jm,d.dw_name,coalesce(d.g_pjjj,0),"
     u"coalesce(b.pd_sl,0)-coalesce(b.kc_sl,0),"
     u"round(coalesce(d.g_pjjj,0)*(coalesce(b.pd_sl,0)-coalesce(b.kc_sl,0)),p.money),0,"
     u"b.a_name,d.ghs_sn,'库存盘点',d.gg_name,d.color_name,"
     u"coalesce(b.pd_sl,0)-coalesce(b.kc_sl,0),'',0,'库存盘点',0,0,0,p.checker,p.today,0,0,'',"
     u"b.id",
     u"", GoodsMove::Count, false, false},
};

#undef FACTOR
#undef COLUMNS
#undef SALE_COLUMNS

const Posting &postingOf(const QString &code, const char *routine)
{
    for (const Posting &p : postings) {
        if (code == QStringView(p.code))
            return p;
    }
    usage(routine, u"no posting for kind "_s + code);
}

const QString quoteNote = u"最近交易价"_s;

// A new ledger row and the line it was written for.
struct PostedRow
{
    qint64 rowId = 0;
    qint64 sourceLineId = 0; // LT: the requisition line given back
    double factor = 1;       // base units per line unit
    bool gift = false;       // XS: a gift line never sets the customer's price
};

// The reviewed header the posting reads (the newest when copies share the
// number). Throws when the document was never marked reviewed: posting it
// would put a pending document into the ledgers.
Db::Rows readReviewedHeader(const Kind &k, const QString &number, const char *routine)
{
    const Db::Rows rows = Db::openQuerySelect(
        u"select * from %1 where gl_djh=? and %2=1 order by id desc limit 1"_s.arg(
            k.header, k.statusColumn),
        {number});
    if (rows.isEmpty())
        usage(routine, u"no reviewed header for document "_s + number);
    return rows;
}

// Posting never drops a line silently: a line whose goods is missing from
// the goods records refuses the whole review, before anything is written.
void refuseMissingGoods(const Kind &k, const QString &number)
{
    const Db::Rows missing = Db::openQuerySelect(
        u"select b.g_sn from %1 b where b.gl_djh=? and not exists "
        u"(select 1 from jxc_goods d where d.g_sn=b.g_sn) order by b.id limit 1"_s.arg(k.lines),
        {number});
    if (!missing.isEmpty()) {
        throw Refusal(u"单据中的商品："_s + missing[0].text(u"g_sn"_s)
                      + u"，在商品资料中不存在，不能审核！"_s);
    }
}

// The provisional average of a receipt or a receipt return: the stock value
// plus the row's amount over the stock after it (0.0000005 added, rounded to
// the money decimals, for production receipts too); the row's own price when
// no stock would be left.
double movedAverage(double stock, double average, double quantity, double amount, double price)
{
    const Session::State &s = Session::state();
    const double after = stock + quantity;
    if (Db::round(after, s.paramQtyDecimals) <= 0)
        return price;
    return Db::round((stock * average + amount) / after + 0.0000005, s.paramMoneyDecimals);
}

// Writes the stock-ledger rows of a document, one per line in line order,
// and returns them with what the goods updates need of their lines.
QList<PostedRow> insertLedgerRows(const Posting &posting, const Kind &k, qint64 headerId,
                                  const QString &number)
{
    Db::Connection &db = Db::accountSet();
    const Session::State &s = Session::state();
    const bool sale = k.code == u"XS"_s;
    const bool returnsToSource = k.code == u"LT"_s;

    const QString lineColumns = u"id"_s
                                + (k.lineFactorColumn.isEmpty() ? u",1 as f"_s
                                                                : u",g_zhxs as f"_s)
                                + (sale ? u",t_zp"_s : QString())
                                + (returnsToSource ? u",id2"_s : QString());
    const Db::Rows lines = Db::openQuerySelect(
        u"select %1 from %2 where gl_djh=? order by id"_s.arg(lineColumns, k.lines), {number});

    // One statement per line, so every line gets exactly one row even if a
    // partner code were stored twice.
    const QString join = QString::fromUtf16(posting.partnerJoin);
    Db::Statement insert(
        db, u"insert into jxc_goodslist (%1) select %2 from "
            u"(select ? as checker, ? as today, ? as money) p "
            u"join %3 b on b.id=? join %4 c on c.id=? join jxc_goods d on d.g_sn=b.g_sn %5 "
            u"limit 1"_s.arg(QString::fromUtf16(posting.ledgerColumns),
                             QString::fromUtf16(posting.ledgerValues), k.lines, k.header, join));

    QList<PostedRow> rows;
    rows.reserve(lines.count());
    const QString today = Clock::todayText();
    for (const Db::Row &line : lines) {
        const int written = insert.exec(
            {s.curOperatorName, today, s.paramMoneyDecimals, line.integer(u"id"_s), headerId});
        if (written == 0)
            continue; // defensive: goods and header were checked before
        PostedRow row;
        row.rowId = Db::getSqlValue(db, u"select last_insert_rowid()"_s).toLongLong();
        const double factor = line.number(u"f"_s);
        row.factor = factor == 0 ? 1 : factor;
        if (sale)
            row.gift = !line.text(u"t_zp"_s).isEmpty();
        if (returnsToSource)
            row.sourceLineId = line.integer(u"id2"_s);
        rows << row;
    }
    return rows;
}

// Steps 2 to 4 of the posting for every kind: ledger rows, goods updates with
// the recomputation of each goods' ledger, and the log line.
void postLines(const Kind &k, const Posting &posting, const Db::Row &header,
               const QString &number, const QString &partner)
{
    Db::Connection &db = Db::accountSet();
    const Session::State &s = Session::state();
    const qint64 headerId = header.integer(u"id"_s);

    if (posting.setsId2) {
        Db::execSql(u"update %1 set id2=id where gl_djh=?"_s.arg(k.lines), {number});
        if (k.code == u"LY"_s) {
            // A requisition starts with nothing given back or written off.
            Db::execSql(u"update jxc_bmlysp set ly_qxsl=0,ly_hhsl=0 where gl_djh=?"_s, {number});
        }
    }

    const QList<PostedRow> rows = insertLedgerRows(posting, k, headerId, number);

    Db::Statement readRow(db, u"select g_sn,gl_sl,gl_dj,gl_zje from jxc_goodslist where id=?"_s);
    Db::Statement readGoods(db, u"select g_kc,g_pjjj from jxc_goods where g_sn=?"_s);
    Db::Statement discountProfit(db, u"update jxc_goodslist set gl_lr=gl_zje where id=?"_s);
    Db::Statement updateQuote(db, u"update jxc_khbj set kb_dj=?,kb_date=?,kb_note=? "
                                  u"where kh_sn=? and g_sn=?"_s);
    Db::Statement insertQuote(db, u"insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) "
                                  u"values (?,?,?,?,?,?)"_s);
    Db::Statement giveBack(db, u"update jxc_bmlysp set ly_hhsl=coalesce(ly_hhsl,0)+? where id=?"_s);
    const QString today = Clock::todayText();

    int walked = 0;
    for (const PostedRow &posted : rows) {
        const Db::Rows found = readRow.select({posted.rowId});
        if (found.isEmpty())
            continue; // defensive: the statement wrote nothing for the line
        const Db::Row row = found[0];
        const QString goods = row.text(u"g_sn"_s);
        if (goods == discountGoods) {
            // The discount carried on a sale is all profit (or loss).
            if (k.code == u"XS"_s)
                discountProfit.exec({posted.rowId});
            continue;
        }
        ++walked;
        const double quantity = row.number(u"gl_sl"_s);
        const double price = row.number(u"gl_dj"_s);
        const double amount = row.number(u"gl_zje"_s);

        switch (posting.move) {
        case GoodsMove::Receipt:
        case GoodsMove::ReceiptReturn: {
            const Db::Rows g = readGoods.select({goods});
            const double stock = g.isEmpty() ? 0 : g[0].number(u"g_kc"_s);
            const double average = g.isEmpty() ? 0 : g[0].number(u"g_pjjj"_s);
            const bool receipt = posting.move == GoodsMove::Receipt;
            QString sql = u"update jxc_goods set g_pjjj=?,g_kc=coalesce(g_kc,0)+?,"
                          u"g_cgpl=coalesce(g_cgpl,0)%1"_s.arg(receipt ? u"+1"_s : u"-1"_s);
            Db::Params params{movedAverage(stock, average, quantity, amount, price), quantity};
            if (receipt) {
                sql += u",g_scjj=?"_s;
                params << price;
            }
            if (posting.supplierOnGoods) {
                sql += u",ghs_sn=?"_s;
                params << partner;
            }
            params << goods;
            Db::execSql(sql + u" where g_sn=?"_s, params);
            break;
        }
        case GoodsMove::Issue:
            Db::execSql(u"update jxc_goods set g_kc=coalesce(g_kc,0)-?,g_xspl=coalesce(g_xspl,0)+1 "
                        u"where g_sn=?"_s,
                        {quantity, goods});
            break;
        case GoodsMove::IssueReturn:
            Db::execSql(u"update jxc_goods set g_kc=coalesce(g_kc,0)-?,g_xspl=coalesce(g_xspl,0)-1 "
                        u"where g_sn=?"_s,
                        {quantity, goods});
            break;
        case GoodsMove::Requisition:
            Db::execSql(u"update jxc_goods set g_kc=coalesce(g_kc,0)-? where g_sn=?"_s,
                        {quantity, goods});
            if (k.code == u"LT"_s && posted.sourceLineId != 0) {
                // The requisition line gets back what this row returns, in
                // its own unit; each ledger row gives back once.
                giveBack.exec({Db::round(-quantity / posted.factor, 6), posted.sourceLineId});
            }
            break;
        case GoodsMove::Count:
            Db::execSql(u"update jxc_goods set g_kc=coalesce(g_kc,0)+? where g_sn=?"_s,
                        {quantity, goods});
            break;
        }

        recalcStockLedger(posted.rowId, RecalcMode::FromRow);

        if (posting.move == GoodsMove::Issue && !posted.gift) {
            // The customer's last price of the goods, per base unit; gifts
            // were given away and say nothing about the price.
            if (updateQuote.exec({price, today, quoteNote, partner, goods}) == 0)
                insertQuote.exec({goods, partner, price, quoteNote, today, s.curOperatorName});
        }
    }

    Session::writeLog(k.postLog.arg(number, QString::number(walked)));
}

// Purchases and sales: the receivable/payable row, the partner's balances,
// then the lines.
void postTrade(const QString &code, const QString &number, const char *routine)
{
    Db::requireTx(Db::accountSet(), routine);
    const Kind &k = kind(code);
    const Posting &posting = postingOf(code, routine);
    const Db::Rows headerRows = readReviewedHeader(k, number, routine);
    const Db::Row header = headerRows[0];
    refuseMissingGoods(k, number);

    const QString partner = header.text(k.partnerColumn);
    const QString date = header.text(k.dateColumn);
    const double due = header.number(k.dueColumn);
    const double paid = header.number(k.paidColumn);
    // Settled at the amount paid, the document leaves the balance as it was.
    const bool settledAtPaid = header.text(k.settlementColumn) == u"0"_s;

    double balance = getPartyBalanceBefore(partner, k.partnerKind, 0, date).toDouble();
    if (!settledAtPaid)
        balance += due - paid;
    Db::execSql(
        u"insert into jxc_ysyfk (gl_djh,k_rq,k_ghskh,k_type,k_djlx,k_djtxt,k_yfje,k_sfje,k_yhje,"
        u"k_qcje,k_ljje,k_flag,k_note,a_name,u_sn,k_fkfs) "
        u"values (?,?,?,?,?,?,?,?,0,0,?,1,?,?,'','')"_s,
        {number, date, partner, k.partnerKind, k.code, k.name, settledAtPaid ? paid : due, paid,
         balance, header.text(k.noteColumn), header.text(u"a_name"_s)});
    recalcPartyBalances(partner, k.partnerKind, date);

    postLines(k, posting, header, number, partner);
}

} // namespace

void postPurchaseReceipt(const QString &number)
{
    postTrade(u"CJ"_s, number, "postPurchaseReceipt");
}

void postPurchaseReturn(const QString &number)
{
    postTrade(u"CT"_s, number, "postPurchaseReturn");
}

void postSale(const QString &number)
{
    postTrade(u"XS"_s, number, "postSale");
}

void postSalesReturn(const QString &number)
{
    postTrade(u"XT"_s, number, "postSalesReturn");
}

void postStockMovement(const QString &code, const QString &number)
{
    const char *routine = "postStockMovement";
    Db::requireTx(Db::accountSet(), routine);
    const Kind &k = kind(code);
    if (k.family != Family::Stock)
        usage(routine, u"not a stock movement: "_s + code);
    const Posting &posting = postingOf(code, routine);
    const Db::Rows headerRows = readReviewedHeader(k, number, routine);
    const Db::Row header = headerRows[0];
    refuseMissingGoods(k, number);
    postLines(k, posting, header, number, QString());
}

} // namespace Ledger
