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

// The refusal of a document whose line cannot be posted for its goods.
Refusal missingGoods(const QString &goods)
{
    return Refusal(u"单据中的商品："_s + goods + u"，在商品资料中不存在，不能审核！"_s);
}

// One column of a stock-ledger row and the expression that fills it.
struct LedgerValue
{
    QString column;
    QString expression;
};

// The discount rate a ledger row shows beside its price: a sale line's own
// rate, so that price × quantity × rate reads as the row's amount. A gift was
// given away, not discounted, and every other kind moves at its full price:
// their rows carry 1 (no discount).
QString discountRate(const Kind &k)
{
    if (k.movement != Movement::Issue || k.lineDiscountColumn.isEmpty())
        return u"1"_s;
    const QString rate = u"coalesce(b.%1,1)"_s.arg(k.lineDiscountColumn);
    if (k.lineGiftColumn.isEmpty())
        return rate;
    return u"case when coalesce(b.%1,'')='' then %2 else 1 end"_s.arg(k.lineGiftColumn, rate);
}

// The ledger row of a line moved at the line's own price and quantity (every
// kind but the stock taking). Quantities and amounts take the kind's ledger
// sign; prices are per base unit. The sales kinds also carry the line's cost,
// the profit (an issue earns amount − cost, a return loses it), the serial
// number and the customer's address.
QList<LedgerValue> lineValues(const Kind &k)
{
    const QString sign = k.ledgerSign < 0 ? u"-"_s : QString();
    const QString factor = u"coalesce(nullif(b.%1,0),1)"_s.arg(k.lineFactorColumn);
    const auto line = [](const QString &column) { return u"coalesce(b.%1,0)"_s.arg(column); };
    const auto perBaseUnit = [&](const QString &column) {
        return u"round(%1/%2,6)"_s.arg(line(column), factor);
    };

    QList<LedgerValue> values{
        {u"g_name"_s, k.lineGiftColumn.isEmpty()
                          ? u"d.g_name"_s
                          : u"coalesce(d.g_name,'')||coalesce(b.%1,'')"_s.arg(k.lineGiftColumn)},
        {u"gl_dj"_s, perBaseUnit(k.linePriceColumn)},
        {u"gl_sl"_s, sign + line(k.lineBaseQtyColumn)},
        {u"gl_zje"_s, sign + line(k.lineAmountColumn)},
        {u"gl_sysl"_s, line(k.ledgerUsedQtyColumn)},
        {u"ghs_sn"_s, u"c."_s + k.partnerColumn},
        {u"ghs_name"_s, u"coalesce(g.%1,'')"_s.arg(k.partnerNameColumn)},
        {u"gl_note"_s, u"c."_s + k.noteColumn},
        {u"gl_pjjj"_s, u"coalesce(d.g_pjjj,0)"_s},
        {u"t_ph"_s, u"b."_s + k.lineNoteColumn},
        {u"id2"_s, u"b.id2"_s},
    };
    values << LedgerValue{u"gl_dzl"_s, discountRate(k)};
    if (k.lineCostColumn.isEmpty()) {
        values << LedgerValue{u"gl_lr"_s, u"0"_s};
    } else {
        const QString amount = line(k.lineAmountColumn);
        const QString cost = line(k.lineTotalCostColumn);
        values << LedgerValue{u"gl_lr"_s, k.ledgerSign < 0 ? cost + u'-' + amount
                                                           : amount + u'-' + cost}
               << LedgerValue{u"gl_cbj"_s, perBaseUnit(k.lineCostColumn)}
               << LedgerValue{u"gl_zcb"_s, sign + cost}
               << LedgerValue{u"g_xlh"_s, u"b."_s + k.lineSerialColumn};
    }
    if (!k.partnerAddressColumn.isEmpty())
        values << LedgerValue{u"ck_name"_s, u"coalesce(g.%1,'')"_s.arg(k.partnerAddressColumn)};
    return values;
}

// The ledger row of a stock-taking line: the stock moves by counted minus
// book at the goods' average cost, under the party name and note
// "库存盘点" and the goods' own supplier. Its lines have no id2: the row
// carries the line's id.
QList<LedgerValue> countValues(const Kind &k)
{
    const QString moved =
        u"coalesce(b.%1,0)-coalesce(b.%2,0)"_s.arg(k.lineQtyColumn, k.lineBookQtyColumn);
    return {
        {u"g_name"_s, u"d.g_name"_s},
        {u"gl_dj"_s, u"coalesce(d.g_pjjj,0)"_s},
        {u"gl_sl"_s, moved},
        {u"gl_zje"_s, u"round(coalesce(d.g_pjjj,0)*(%1),p.money)"_s.arg(moved)},
        {u"gl_dzl"_s, u"1"_s},
        {u"gl_lr"_s, u"0"_s},
        {u"gl_sysl"_s, moved},
        {u"ghs_sn"_s, u"d.ghs_sn"_s},
        {u"ghs_name"_s, u"'库存盘点'"_s},
        {u"gl_note"_s, u"'库存盘点'"_s},
        {u"gl_pjjj"_s, u"0"_s},
        {u"t_ph"_s, u"''"_s},
        {u"id2"_s, u"b.id"_s},
    };
}

// The statement that writes the stock-ledger row of one line: an INSERT …
// SELECT over the line (b, bound by id), the reviewed header (c, by id), the
// goods (d) and the partner record (g, left joined so that a missing record
// only leaves the name empty; the header names its partner by the record's
// own key column), with p carrying the bound reviewer, review date and money
// decimals, and the row's running values, worked out before the insert. The
// discount goods' row has no running values: they stay 0, its average is
// the goods' own, and on a sale its whole amount is profit (or loss).
QString ledgerInsert(const Kind &k, const char *routine, bool discount)
{
    if (k.movement == Movement::None || k.ledgerFlag.isEmpty())
        usage(routine, u"no posting for kind "_s + k.code);

    QList<LedgerValue> values{
        {u"gl_flag"_s, u"'%1'"_s.arg(k.ledgerFlag)},
        {u"gl_djh"_s, u"b.gl_djh"_s},
        {u"gl_kdrq"_s, u"c."_s + k.dateColumn},
        {u"g_sn"_s, u"b.g_sn"_s},
        {u"g_jm"_s, u"d.g_jm"_s},
        {u"dw_name"_s, u"d.dw_name"_s},
        {u"gg_name"_s, u"d.gg_name"_s},
        {u"color_name"_s, u"d.color_name"_s},
        {u"a_name"_s, u"b."_s + k.operatorColumn},
        {u"gl_checker"_s, u"p.checker"_s},
        {u"gl_chkrq"_s, u"p.today"_s},
        {u"gl_fdmc"_s, u"''"_s},
        {u"gl_dqkc"_s, u"0"_s},
    };
    if (discount) {
        values << LedgerValue{u"gl_kc"_s, u"0"_s} << LedgerValue{u"gl_kczje"_s, u"0"_s}
               << LedgerValue{u"gl_sqsl"_s, u"0"_s} << LedgerValue{u"gl_sqje"_s, u"0"_s};
    } else {
        values << LedgerValue{u"gl_kc"_s, u"p.kc"_s} << LedgerValue{u"gl_kczje"_s, u"p.kczje"_s}
               << LedgerValue{u"gl_sqsl"_s, u"p.sqsl"_s} << LedgerValue{u"gl_sqje"_s, u"p.sqje"_s};
    }
    QList<LedgerValue> moved = k.movement == Movement::Count ? countValues(k) : lineValues(k);
    QString amount;
    for (const LedgerValue &v : std::as_const(moved)) {
        if (v.column == u"gl_zje"_s)
            amount = v.expression;
    }
    for (LedgerValue &v : moved) {
        if (v.column == u"gl_pjjj"_s && !discount)
            v.expression = u"p.pjjj"_s;
        else if (v.column == u"gl_lr"_s && discount && k.movement == Movement::Issue)
            v.expression = amount;
    }
    values << moved;

    QStringList columns;
    QStringList expressions;
    for (const LedgerValue &v : values) {
        columns << v.column;
        expressions << v.expression;
    }
    const QString partnerJoin =
        k.partnerTable.isEmpty()
            ? QString()
            : u" left join %1 g on g.%2=c.%2"_s.arg(k.partnerTable, k.partnerColumn);
    const QString running = discount ? QString()
                                     : u", ? as sqsl, ? as sqje, ? as kc, ? as pjjj, ? as kczje"_s;
    return u"insert into jxc_goodslist (%1) select %2 from "
           u"(select ? as checker, ? as today, ? as money%3) p "
           u"join %4 b on b.id=? join %5 c on c.id=? join jxc_goods d on d.g_sn=b.g_sn%6 "
           u"limit 1"_s.arg(columns.join(u','), expressions.join(u','), running, k.lines, k.header,
                            partnerJoin);
}

// What posting reads of every line before it writes: the goods, the
// quantity and price its ledger row will carry (by the same expressions as
// the insert), and whether the goods has rows dated after the document.
QString lineSelect(const Kind &k)
{
    const QList<LedgerValue> moved = k.movement == Movement::Count ? countValues(k) : lineValues(k);
    QString quantity;
    QString price;
    for (const LedgerValue &v : moved) {
        if (v.column == u"gl_sl"_s)
            quantity = v.expression;
        else if (v.column == u"gl_dj"_s)
            price = v.expression;
    }
    QString columns = u"b.id, b.g_sn, d.g_sn is not null as found, %1 as sl, %2 as dj, "
                      u"c.%3 as rq, exists(select 1 from jxc_goodslist l where l.g_sn=b.g_sn "
                      u"and l.gl_kdrq>c.%3) as later"_s.arg(quantity, price, k.dateColumn);
    columns += k.lineFactorColumn.isEmpty() ? u", 1 as f"_s : u", b.%1 as f"_s.arg(k.lineFactorColumn);
    if (!k.lineGiftColumn.isEmpty())
        columns += u", b.%1 as gift"_s.arg(k.lineGiftColumn);
    if (k.returnsToSource)
        columns += u", b.id2"_s;
    return u"select %1 from %2 b join %3 c on c.id=? left join jxc_goods d on d.g_sn=b.g_sn "
           u"where b.gl_djh=? order by b.id"_s.arg(columns, k.lines, k.header);
}

const QString quoteNote = u"最近交易价"_s;

// A new ledger row and the line it was written for.
struct PostedRow
{
    qint64 rowId = 0;
    QString goods;
    QString date;
    double quantity = 0;     // gl_sl
    double price = 0;        // gl_dj
    RunningValues values;    // as written
    bool discount = false;   // the discount goods: copied, never walked
    bool walkLater = false;  // the goods has rows dated after the document
    qint64 sourceLineId = 0; // a return to source: the line given back
    double factor = 1;       // base units per line unit
    bool gift = false;       // a gift line never sets the customer's price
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

// What posting reads of the document's lines, in line order (see
// lineSelect).
Db::Rows readLines(const Kind &k, qint64 headerId, const QString &number, const char *routine)
{
    if (k.movement == Movement::None || k.ledgerFlag.isEmpty())
        usage(routine, u"no posting for kind "_s + k.code);
    return Db::openQuerySelect(lineSelect(k), {headerId, number});
}

// Posting never drops a line silently: a line whose goods is missing from
// the goods records refuses the whole review, before anything is written.
void refuseMissingGoods(const Db::Rows &lines)
{
    const int found = lines.requireColumn(u"found"_s);
    for (int i = 0; i < lines.count(); ++i) {
        if (lines.cell(i, found).toInt() == 0)
            throw missingGoods(lines[i].text(u"g_sn"_s));
    }
}

// Writes the stock-ledger rows of a document, one per line in line order,
// each once and complete, and returns them with what the goods updates need
// of their lines. A line whose row is not written refuses the review: its
// goods could not be joined (gone since the check), and the caller's
// transaction rolls back.
QList<PostedRow> insertLedgerRows(const Kind &k, const Db::Rows &lines, qint64 headerId,
                                  const char *routine)
{
    const Session::State &s = Session::state();
    const QString insert = ledgerInsert(k, routine, false);
    const QString insertDiscount = ledgerInsert(k, routine, true);
    const QString today = Clock::todayText();

    QList<PostedRow> rows;
    rows.reserve(lines.count());
    qint64 previousLine = 0;
    for (const Db::Row &line : lines) {
        // One row per line even if a goods code were stored twice.
        const qint64 lineId = line.integer(u"id"_s);
        if (!rows.isEmpty() && lineId == previousLine)
            continue;
        previousLine = lineId;

        PostedRow row;
        row.goods = line.text(u"g_sn"_s);
        row.date = line.text(u"rq"_s);
        row.quantity = line.number(u"sl"_s);
        row.price = line.number(u"dj"_s);
        row.discount = row.goods == discountGoods;
        row.walkLater = line.integer(u"later"_s) != 0;
        const double factor = line.number(u"f"_s);
        row.factor = factor == 0 ? 1 : factor;
        if (!k.lineGiftColumn.isEmpty())
            row.gift = !line.text(u"gift"_s).isEmpty();
        if (k.returnsToSource)
            row.sourceLineId = line.integer(u"id2"_s);

        if (row.discount) {
            row.rowId = Db::insertRow(insertDiscount, {s.curOperatorName, today,
                                                       s.paramMoneyDecimals, lineId, headerId});
        } else {
            // The rows of the document before this one are in the ledger
            // already, so a second line of a goods follows the first.
            row.values = newRowValues(row.goods, row.date, k.ledgerFlag, row.quantity, row.price);
            const RunningValues &v = row.values;
            row.rowId = Db::insertRow(insert, {s.curOperatorName, today, s.paramMoneyDecimals,
                                               v.stockBefore, v.valueBefore, v.stock, v.average,
                                               v.value, lineId, headerId});
        }
        if (row.rowId == 0)
            throw missingGoods(row.goods);
        rows << row;
    }
    return rows;
}

// Goods codes are equal as the books compare them: letters of the ASCII
// range without case (COLLATE NOCASE), everything else as it is.
bool sameGoods(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (fold(x) != fold(y))
            return false;
    }
    return true;
}

// The one update of the goods per posted row: the state of its last ledger
// row, and what the kind moves besides: the counter of its documents, a
// receipt's last purchase price, a purchase's supplier.
QString goodsUpdate(const Kind &k, bool supplierOnGoods)
{
    QString sql = u"update jxc_goods set g_kc=?,g_pjjj=?,g_hyj=?"_s;
    int counter = 0;
    switch (k.movement) {
    case Movement::Receipt:
    case Movement::Issue:
        counter = 1;
        break;
    case Movement::ReceiptReturn:
    case Movement::IssueReturn:
        counter = -1;
        break;
    case Movement::Requisition:
    case Movement::Count:
    case Movement::None:
        break;
    }
    if (counter != 0 && !k.counterColumn.isEmpty())
        sql += u",%1=coalesce(%1,0)%2"_s.arg(k.counterColumn, counter > 0 ? u"+1"_s : u"-1"_s);
    if (k.movement == Movement::Receipt)
        sql += u",g_scjj=?"_s;
    if (supplierOnGoods)
        sql += u",ghs_sn=?"_s;
    return sql + u" where g_sn=?"_s;
}

// Steps 2 to 4 of the posting for every kind: ledger rows, goods updates with
// the recomputation of each goods' later rows, and the log line.
void postLines(const Kind &k, const Db::Rows &lines, qint64 headerId, const QString &number,
               const QString &partner, const char *routine)
{
    const Session::State &s = Session::state();

    // Lines remember their own id, which returns point at; a return's line
    // already points at its source, and a stock taking's lines have no id2.
    if (!k.returnsToSource && k.movement != Movement::Count) {
        Db::execSql(u"update %1 set id2=id where gl_djh=?"_s.arg(k.lines), {number});
        if (k.code == u"LY"_s) {
            // The requisition's own rule: it starts with nothing given back
            // or written off.
            Db::execSql(u"update jxc_bmlysp set ly_qxsl=0,ly_hhsl=0 where gl_djh=?"_s, {number});
        }
    }

    const QList<PostedRow> rows = insertLedgerRows(k, lines, headerId, routine);

    // A purchase makes the document's supplier the goods' supplier.
    const bool supplierOnGoods = k.family == Family::Trade && k.partnerKind == u"ghs"_s;
    const QString updateGoods = goodsUpdate(k, supplierOnGoods);
    const QString updateQuote = u"update jxc_khbj set kb_dj=?,kb_date=?,kb_note=? "
                                u"where kh_sn=? and g_sn=?"_s;
    const QString insertQuote = u"insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) "
                                u"values (?,?,?,?,?,?)"_s;
    const QString giveBack = u"update jxc_bmlysp set ly_hhsl=coalesce(ly_hhsl,0)+? where id=?"_s;
    const QString today = Clock::todayText();

    int walked = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PostedRow &posted = rows[i];
        if (posted.discount)
            continue;
        ++walked;

        // The later days of the goods are walked once, from its last row of
        // the document; an earlier row of the same goods leaves them to it.
        bool lastOfGoods = true;
        for (qsizetype j = i + 1; j < rows.size() && lastOfGoods; ++j)
            lastOfGoods = !sameGoods(rows[j].goods, posted.goods);
        const RunningValues last = posted.walkLater && lastOfGoods
                                       ? recalcAfterNewRow(posted.goods, posted.date, posted.values)
                                       : posted.values;

        Db::Params params{last.stock, last.average, last.stock * last.average};
        if (k.movement == Movement::Receipt)
            params << posted.price;
        if (supplierOnGoods)
            params << partner;
        params << posted.goods;
        Db::execSql(updateGoods, params);

        if (k.movement == Movement::Requisition && k.returnsToSource && posted.sourceLineId != 0) {
            // The requisition line gets back what this row returns, in its
            // own unit; each ledger row gives back once.
            Db::execSql(giveBack,
                        {Db::round(-posted.quantity / posted.factor, 6), posted.sourceLineId});
        }

        if (k.movement == Movement::Issue && !posted.gift) {
            // The customer's last price of the goods, per base unit; gifts
            // were given away and say nothing about the price.
            if (Db::execSql(updateQuote, {posted.price, today, quoteNote, partner, posted.goods}) == 0)
                Db::execSql(insertQuote, {posted.goods, partner, posted.price, quoteNote, today,
                                          s.curOperatorName});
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
    const Db::Rows headerRows = readReviewedHeader(k, number, routine);
    const Db::Row header = headerRows[0];
    const qint64 headerId = header.integer(u"id"_s);
    const Db::Rows lines = readLines(k, headerId, number, routine);
    refuseMissingGoods(lines);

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

    postLines(k, lines, headerId, number, partner, routine);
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
    const Db::Rows headerRows = readReviewedHeader(k, number, routine);
    const qint64 headerId = headerRows[0].integer(u"id"_s);
    const Db::Rows lines = readLines(k, headerId, number, routine);
    refuseMissingGoods(lines);
    postLines(k, lines, headerId, number, QString(), routine);
}

} // namespace Ledger
