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
// decimals. The running columns are 0 until the recomputation fills them.
QString ledgerInsert(const Kind &k, const char *routine)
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
        {u"gl_kc"_s, u"0"_s},
        {u"gl_kczje"_s, u"0"_s},
        {u"gl_sqsl"_s, u"0"_s},
        {u"gl_sqje"_s, u"0"_s},
    };
    values << (k.movement == Movement::Count ? countValues(k) : lineValues(k));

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
    return u"insert into jxc_goodslist (%1) select %2 from "
           u"(select ? as checker, ? as today, ? as money) p "
           u"join %3 b on b.id=? join %4 c on c.id=? join jxc_goods d on d.g_sn=b.g_sn%5 "
           u"limit 1"_s.arg(columns.join(u','), expressions.join(u','), k.lines, k.header,
                            partnerJoin);
}

const QString quoteNote = u"最近交易价"_s;

// A new ledger row and the line it was written for.
struct PostedRow
{
    qint64 rowId = 0;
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

// Posting never drops a line silently: a line whose goods is missing from
// the goods records refuses the whole review, before anything is written.
void refuseMissingGoods(const Kind &k, const QString &number)
{
    const Db::Rows missing = Db::openQuerySelect(
        u"select b.g_sn from %1 b where b.gl_djh=? and not exists "
        u"(select 1 from jxc_goods d where d.g_sn=b.g_sn) order by b.id limit 1"_s.arg(k.lines),
        {number});
    if (!missing.isEmpty())
        throw missingGoods(missing[0].text(u"g_sn"_s));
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
// and returns them with what the goods updates need of their lines. A line
// whose row is not written refuses the review: its goods could not be joined
// (gone since the check), and the caller's transaction rolls back.
QList<PostedRow> insertLedgerRows(const Kind &k, qint64 headerId, const QString &number,
                                  const char *routine)
{
    Db::Connection &db = Db::accountSet();
    const Session::State &s = Session::state();

    QString lineColumns = u"id,g_sn"_s
                          + (k.lineFactorColumn.isEmpty() ? u",1 as f"_s
                                                          : u",%1 as f"_s.arg(k.lineFactorColumn));
    if (!k.lineGiftColumn.isEmpty())
        lineColumns += u",%1 as gift"_s.arg(k.lineGiftColumn);
    if (k.returnsToSource)
        lineColumns += u",id2"_s;
    const Db::Rows lines = Db::openQuerySelect(
        u"select %1 from %2 where gl_djh=? order by id"_s.arg(lineColumns, k.lines), {number});

    // One statement per line, so every line gets exactly one row even if a
    // partner code were stored twice.
    Db::Statement insert(db, ledgerInsert(k, routine));

    QList<PostedRow> rows;
    rows.reserve(lines.count());
    const QString today = Clock::todayText();
    for (const Db::Row &line : lines) {
        const int written = insert.exec(
            {s.curOperatorName, today, s.paramMoneyDecimals, line.integer(u"id"_s), headerId});
        if (written == 0)
            throw missingGoods(line.text(u"g_sn"_s));
        PostedRow row;
        row.rowId = Db::getSqlValue(db, u"select last_insert_rowid()"_s).toLongLong();
        const double factor = line.number(u"f"_s);
        row.factor = factor == 0 ? 1 : factor;
        if (!k.lineGiftColumn.isEmpty())
            row.gift = !line.text(u"gift"_s).isEmpty();
        if (k.returnsToSource)
            row.sourceLineId = line.integer(u"id2"_s);
        rows << row;
    }
    return rows;
}

// Steps 2 to 4 of the posting for every kind: ledger rows, goods updates with
// the recomputation of each goods' ledger, and the log line.
void postLines(const Kind &k, const Db::Row &header, const QString &number,
               const QString &partner, const char *routine)
{
    Db::Connection &db = Db::accountSet();
    const Session::State &s = Session::state();
    const qint64 headerId = header.integer(u"id"_s);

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

    const QList<PostedRow> rows = insertLedgerRows(k, headerId, number, routine);

    // A purchase makes the document's supplier the goods' supplier.
    const bool supplierOnGoods = k.family == Family::Trade && k.partnerKind == u"ghs"_s;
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
        if (found.isEmpty()) {
            // Defensive: the row was written a moment ago in this transaction.
            throw DbError(DbError::Kind::Statement, QString::fromLatin1(routine),
                          u"ledger row %1 of document %2 not found"_s.arg(posted.rowId)
                              .arg(number));
        }
        const Db::Row row = found[0];
        const QString goods = row.text(u"g_sn"_s);
        if (goods == discountGoods) {
            // The discount carried on a sale is all profit (or loss).
            if (k.movement == Movement::Issue)
                discountProfit.exec({posted.rowId});
            continue;
        }
        ++walked;
        const double quantity = row.number(u"gl_sl"_s);
        const double price = row.number(u"gl_dj"_s);
        const double amount = row.number(u"gl_zje"_s);

        switch (k.movement) {
        case Movement::Receipt:
        case Movement::ReceiptReturn: {
            const Db::Rows g = readGoods.select({goods});
            const double stock = g.isEmpty() ? 0 : g[0].number(u"g_kc"_s);
            const double average = g.isEmpty() ? 0 : g[0].number(u"g_pjjj"_s);
            const bool receipt = k.movement == Movement::Receipt;
            QString sql = u"update jxc_goods set g_pjjj=?,g_kc=coalesce(g_kc,0)+?,"
                          u"%1=coalesce(%1,0)%2"_s.arg(k.counterColumn,
                                                       receipt ? u"+1"_s : u"-1"_s);
            Db::Params params{movedAverage(stock, average, quantity, amount, price), quantity};
            if (receipt) {
                sql += u",g_scjj=?"_s;
                params << price;
            }
            if (supplierOnGoods) {
                sql += u",ghs_sn=?"_s;
                params << partner;
            }
            params << goods;
            Db::execSql(sql + u" where g_sn=?"_s, params);
            break;
        }
        case Movement::Issue:
        case Movement::IssueReturn:
            Db::execSql(u"update jxc_goods set g_kc=coalesce(g_kc,0)-?,%1=coalesce(%1,0)%2 "
                        u"where g_sn=?"_s.arg(k.counterColumn, k.movement == Movement::Issue
                                                                   ? u"+1"_s
                                                                   : u"-1"_s),
                        {quantity, goods});
            break;
        case Movement::Requisition:
            Db::execSql(u"update jxc_goods set g_kc=coalesce(g_kc,0)-? where g_sn=?"_s,
                        {quantity, goods});
            if (k.returnsToSource && posted.sourceLineId != 0) {
                // The requisition line gets back what this row returns, in
                // its own unit; each ledger row gives back once.
                giveBack.exec({Db::round(-quantity / posted.factor, 6), posted.sourceLineId});
            }
            break;
        case Movement::Count:
            Db::execSql(u"update jxc_goods set g_kc=coalesce(g_kc,0)+? where g_sn=?"_s,
                        {quantity, goods});
            break;
        case Movement::None:
            break; // refused by ledgerInsert
        }

        recalcStockLedger(posted.rowId, RecalcMode::FromRow);

        if (k.movement == Movement::Issue && !posted.gift) {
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

    postLines(k, header, number, partner, routine);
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
    const Db::Row header = headerRows[0];
    refuseMissingGoods(k, number);
    postLines(k, header, number, QString(), routine);
}

} // namespace Ledger
