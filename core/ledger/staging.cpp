/*
 * Keeps each operator's staged document lines in jxc_tempspxf (rows keyed by a_name, active while
 * ts_dzl>0), and provides the price, cost and goods lookups that fill those rows. pickedRow,
 * saleRow, giftRow and costRow build a Row. addStagedRow and modifyStagedRow store it at six
 * decimals. copyToEntry and copyToPending turn the staged rows into Documents line inputs and
 * clear the staging in the same transaction. The GoodsFilter builders turn session settings into
 * the conditions goodsList adds to its SQL. Table and column names taken from Ledger::kind pass
 * Db::requireIdentifier before they are spliced into SQL.
 */
#include "staging.h"

#include "db/datamodule.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/kinds.h"
#include "ledger/stockledger.h"
#include "services/goods.h"
#include "services/session.h"

using namespace Qt::Literals::StringLiterals;

namespace Staging {

// Stored in t_zp of gift rows by giftRow.
const QString giftMark = u"(赠品)"_s;

namespace {

// Excluded from goodsList.
const QString discountGoods = u"00000000"_s;

QString currentOperator()
{
    return Session::state().curOperatorName;
}

// Rounds to the session's money decimals.
double money(double value)
{
    return Db::round(value, Session::state().paramMoneyDecimals);
}

// Staged values keep six decimals, as every stored number does.
double stored(double value)
{
    return Db::round(value, 6);
}

Db::Params rowValues(const Row &r)
{
    const QVariant cost = r.cost ? QVariant(stored(*r.cost)) : QVariant();
    const QVariant totalCost = r.cost ? QVariant(stored(lineAmount(r.qty, *r.cost))) : QVariant();
    // The order matches the first thirteen placeholders of both the insert and the update: ts_dj,
    // ts_sl, ts_zje, g_zhxs, ts_zsl, dw_name, g_sptm, t_ph, ts_dzl, ts_cbj, ts_zcb, t_zp, ts_note;
    // the note fills both t_ph and ts_note. Without a cost, ts_cbj and ts_zcb are null. Example:
    // qty 2 and factor 6 store ts_zsl 12.
    return {stored(r.price), stored(r.qty), stored(r.amount), stored(r.factor),
            stored(r.qty * r.factor), r.unit, r.barcode, r.note, stored(r.discount), cost,
            totalCost, r.gift, r.note};
}

// The price column of the purchase price source.
QString priceColumn()
{
    // Setting "1" picks g_scjj, "2" picks g_jj, and any other value, empty included, picks g_pjjj.
    const QString source = Session::state().paramPurchasePriceSource;
    if (source == u"1"_s)
        return u"g_scjj"_s;
    if (source == u"2"_s)
        return u"g_jj"_s;
    return u"g_pjjj"_s;
}

// The filter is applied row by row after the query. A null factor or discount becomes 1, and
// staged rows need not have a source line.
QList<Documents::LineInput> stagedLines(const RowFilter &filter)
{
    const Db::Rows rows = Db::openQuerySelect(
        u"select * from jxc_tempspxf where a_name=? and ts_dzl>0 and g_sn is not null "
        u"and g_sn<>'' order by id"_s,
        {currentOperator()});
    QList<Documents::LineInput> lines;
    for (const Db::Row row : rows) {
        if (filter && !filter(row))
            continue;
        Documents::LineInput l;
        l.goods = row.text(u"g_sn"_s);
        l.qty = row.number(u"ts_sl"_s);
        l.price = row.number(u"ts_dj"_s);
        l.factor = row.isNull(u"g_zhxs"_s) ? 1.0 : row.number(u"g_zhxs"_s);
        l.unit = row.text(u"dw_name"_s);
        l.amount = row.number(u"ts_zje"_s);
        l.barcode = row.text(u"g_sptm"_s);
        l.note = row.text(u"t_ph"_s);
        l.serial = row.text(u"g_xlh"_s);
        l.discount = row.isNull(u"ts_dzl"_s) ? 1.0 : row.number(u"ts_dzl"_s);
        l.cost = row.number(u"ts_cbj"_s);
        l.gift = row.text(u"t_zp"_s);
        lines << l;
    }
    return lines;
}

} // namespace

Db::Rows stagedRows()
{
    // Newest first; g_sj is the staged price after its discount. Goods are left-joined, so a row
    // whose goods record is gone is still listed.
    return Db::openQuerySelect(
        u"select b.g_name, b.gg_name, b.color_name, a.*, a.ts_dj*a.ts_dzl as g_sj "
        u"from jxc_tempspxf a left join jxc_goods b on a.g_sn=b.g_sn "
        u"where a.a_name=? and a.ts_dzl>0 order by a.id desc"_s,
        {currentOperator()});
}

// Limited to the current operator, so another operator's id gives no row.
Db::Rows stagedRow(qint64 id)
{
    return Db::openQuerySelect(u"select * from jxc_tempspxf where id=? and a_name=?"_s,
                               {id, currentOperator()});
}

Db::Rows documentLine(const QString &kind, qint64 lineId)
{
    const Ledger::Kind &k = Ledger::kind(kind);
    Db::requireIdentifier(k.lines, "documentLine");
    return Db::openQuerySelect(u"select * from %1 where id=?"_s.arg(k.lines), {lineId});
}

bool hasStagedRows()
{
    return Db::exists(u"select 1 from jxc_tempspxf where a_name=? and ts_dzl>0"_s,
                      {currentOperator()});
}

// The values follow rowValues, then goods, operator and ts_cbj2, which is null without cost2;
// g_xlh is set empty.
qint64 addStagedRow(const Row &row)
{
    Db::Tx tx;
    Db::Statement insert(Db::accountSet(),
                         u"insert into jxc_tempspxf (ts_dj, ts_sl, ts_zje, g_zhxs, ts_zsl, dw_name, "
                         u"g_sptm, t_ph, ts_dzl, ts_cbj, ts_zcb, t_zp, ts_note, g_sn, a_name, ts_cbj2, "
                         u"g_xlh) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')"_s);
    const QVariant cost2 = row.cost2 ? QVariant(stored(*row.cost2)) : QVariant();
    insert.exec(rowValues(row) << row.goods << currentOperator() << cost2);
    const qint64 id = insert.lastInsertId();
    tx.commit();
    return id;
}

// Goods, operator and ts_cbj2 stay as staged; false when no row of the operator has the id.
bool modifyStagedRow(qint64 id, const Row &row)
{
    Db::Tx tx;
    const int changed = Db::execSql(
        u"update jxc_tempspxf set ts_dj=?, ts_sl=?, ts_zje=?, g_zhxs=?, ts_zsl=?, dw_name=?, "
        u"g_sptm=?, t_ph=?, ts_dzl=?, ts_cbj=?, ts_zcb=?, t_zp=?, ts_note=? "
        u"where id=? and a_name=?"_s,
        rowValues(row) << id << currentOperator());
    tx.commit();
    return changed > 0;
}

bool deleteStagedRow(qint64 id)
{
    Db::Tx tx;
    const int changed = Db::execSql(u"delete from jxc_tempspxf where id=? and a_name=?"_s,
                                    {id, currentOperator()});
    tx.commit();
    return changed > 0;
}

void clearStaged()
{
    Db::Tx tx;
    Goods::clearTempLines();
    tx.commit();
}

// Rounds only when paramRoundTotals is on, to paramTotalDecimals, or to 2 when that is not a
// number: qty 3 at price 1.2345 gives 3.7035, stored as 3.70 at 2 decimals.
double lineAmount(double qty, double price)
{
    const double amount = qty * price;
    if (!Session::isTrue(Session::state().paramRoundTotals))
        return amount;
    bool ok = false;
    int decimals = Session::state().paramTotalDecimals.toInt(&ok);
    if (!ok)
        decimals = 2;
    return Db::round(amount, decimals);
}

// An empty unit or the goods' base unit (compared case-insensitively) reads the goods record; any
// other unit reads that unit's row in jxc_goodsdw. A missing row gives 0.
double purchasePrice(const QString &goods, const QString &unit)
{
    const QString column = priceColumn();
    const QString base = Db::getSqlValue(u"select dw_name from jxc_goods where g_sn=?"_s, {goods});
    if (unit.isEmpty() || unit.compare(base, Qt::CaseInsensitive) == 0)
        return Db::getSqlValue(u"select %1 from jxc_goods where g_sn=?"_s.arg(column), {goods})
            .toDouble();
    return Db::getSqlValue(u"select %1 from jxc_goodsdw where g_sn=? and dw_name=?"_s.arg(column),
                           {goods, unit})
        .toDouble();
}

Row pickedRow(const QString &goods, double qty)
{
    const Db::Rows g = goodsRecord(goods);
    Row r;
    r.goods = goods;
    // The purchase price is rounded to money decimals; unit and barcode come from the goods record
    // and stay empty when it is missing.
    r.price = money(purchasePrice(goods));
    r.qty = qty;
    r.amount = lineAmount(qty, r.price);
    if (!g.isEmpty()) {
        r.unit = g[0].text(u"dw_name"_s);
        r.barcode = g[0].text(u"g_sptm"_s);
    }
    return r;
}

// Reads g_pjjj whatever the purchase price source setting is; unit handling is as in
// purchasePrice.
double averageCost(const QString &goods, const QString &unit)
{
    const QString base = Db::getSqlValue(u"select dw_name from jxc_goods where g_sn=?"_s, {goods});
    if (unit.isEmpty() || unit.compare(base, Qt::CaseInsensitive) == 0)
        return Db::getSqlValue(u"select g_pjjj from jxc_goods where g_sn=?"_s, {goods}).toDouble();
    return Db::getSqlValue(u"select g_pjjj from jxc_goodsdw where g_sn=? and dw_name=?"_s,
                           {goods, unit})
        .toDouble();
}

Row costRow(const QString &goods, const QString &date)
{
    // A single unit priced at the cost at the date, rounded to money decimals, with its amount
    // recomputed at qty 1.
    Row r = pickedRow(goods, 1);
    r.price = money(Ledger::getCostAtDate(goods, date));
    r.amount = lineAmount(1, r.price);
    return r;
}

bool isDuplicate(const QString &kind, const QString &goods, const QString &number)
{
    const Ledger::Kind &k = Ledger::kind(kind);
    Db::requireIdentifier(k.lines, "isDuplicate");
    // The operator's staging is checked first and decides alone; only with a number is the kind's
    // line table checked too, for lines of any operator.
    if (Db::exists(u"select 1 from jxc_tempspxf where a_name=? and g_sn=? and ts_dzl>0"_s,
                   {currentOperator(), goods}))
        return true;
    if (number.isEmpty())
        return false;
    return Db::exists(u"select 1 from %1 where g_sn=? and gl_djh=?"_s.arg(k.lines),
                      {goods, number});
}

bool isStaged(const QString &goods)
{
    return Db::exists(u"select 1 from jxc_tempspxf where a_name=? and g_sn=? and ts_dzl>0"_s,
                      {currentOperator(), goods});
}

QString pendingNumber(const QString &kind, qint64 headerId)
{
    const Ledger::Kind &k = Ledger::kind(kind);
    Db::requireIdentifier(k.header, "pendingNumber");
    // An empty result means the header is gone, which copyToPending reports as Gone.
    return Db::getSqlValue(u"select gl_djh from %1 where id=?"_s.arg(k.header), {headerId});
}

Db::Rows goodsRecord(const QString &goods)
{
    return Db::openQuerySelect(u"select * from jxc_goods where g_sn=?"_s, {goods});
}

double goodsStock(const QString &goods)
{
    return Db::getSqlValue(u"select g_kc from jxc_goods where g_sn=?"_s, {goods}).toDouble();
}

Db::Rows goodsList(const GoodsFilter &filter)
{
    // Disabled goods (a null g_jy counts as enabled) and the discount goods are always left out.
    QString sql = u"select a.*, a.g_kc as kc_sl from jxc_goods a where coalesce(a.g_jy,0)=0 "
                  u"and a.g_sn<>?"_s;
    Db::Params params{discountGoods};
    // Sale sources test the sales tables with the partner value, a customer here; every other
    // source except All tests the receipt tables. Only the Reviewed variants require status 1.
    // Parameters follow placeholder order: discount goods, partner, class.
    if (filter.source == GoodsFilter::Source::ReviewedSales
        || filter.source == GoodsFilter::Source::AnySale) {
        const Ledger::Kind &xs = Ledger::kind(u"XS"_s);
        Db::requireIdentifier(xs.header, "goodsList");
        Db::requireIdentifier(xs.lines, "goodsList");
        Db::requireIdentifier(xs.partnerColumn, "goodsList");
        Db::requireIdentifier(xs.statusColumn, "goodsList");
        const QString reviewed = filter.source == GoodsFilter::Source::ReviewedSales
                                     ? u" and c.%1=1"_s.arg(xs.statusColumn)
                                     : QString();
        sql += u" and exists (select 1 from %1 b join %2 c on b.gl_djh=c.gl_djh "
               u"where b.g_sn=a.g_sn and c.%3=?%4)"_s.arg(xs.lines, xs.header, xs.partnerColumn,
                                                          reviewed);
        params << filter.supplier;
    } else if (filter.source != GoodsFilter::Source::All) {
        const Ledger::Kind &cj = Ledger::kind(u"CJ"_s);
        Db::requireIdentifier(cj.header, "goodsList");
        Db::requireIdentifier(cj.lines, "goodsList");
        Db::requireIdentifier(cj.partnerColumn, "goodsList");
        Db::requireIdentifier(cj.statusColumn, "goodsList");
        const QString reviewed = filter.source == GoodsFilter::Source::ReviewedReceipts
                                     ? u" and c.%1=1"_s.arg(cj.statusColumn)
                                     : QString();
        sql += u" and exists (select 1 from %1 b join %2 c on b.gl_djh=c.gl_djh "
               u"where b.g_sn=a.g_sn and c.%3=?%4)"_s.arg(cj.lines, cj.header, cj.partnerColumn,
                                                          reviewed);
        params << filter.supplier;
    }
    if (!filter.classCode.isEmpty()) {
        sql += u" and a.gc_sn=?"_s;
        params << filter.classCode;
    }
    if (filter.inStockOnly)
        sql += u" and a.g_kc>0"_s;
    if (filter.giftsOnly)
        sql += u" and coalesce(a.g_iszp,0)<>0"_s;
    switch (filter.order) {
    case GoodsFilter::Order::Purchases:
        sql += u" order by a.g_cgpl desc, a.id"_s;
        break;
    case GoodsFilter::Order::Sales:
        sql += u" order by a.g_xspl desc, a.id"_s;
        break;
    case GoodsFilter::Order::Id:
        sql += u" order by a.id"_s;
        break;
    }
    return Db::openQuerySelect(sql, params);
}

GoodsFilter receiptGoodsFilter(const QString &supplier, bool supplierOnly, const QString &classCode)
{
    GoodsFilter f;
    // Unless supplierOnly, every goods qualifies; otherwise only goods on a reviewed receipt of
    // the supplier do.
    f.source = supplierOnly ? GoodsFilter::Source::ReviewedReceipts : GoodsFilter::Source::All;
    f.supplier = supplier;
    f.classCode = classCode;
    return f;
}

GoodsFilter returnGoodsFilter(const QString &supplier, const QString &classCode)
{
    const Session::State &s = Session::state();
    GoodsFilter f;
    // Goods received from the supplier in any receipt, reviewed or not, when the setting is on; in
    // stock only unless zero-stock issues are allowed.
    f.source = Session::isTrue(s.paramReturnSupplierGoodsOnly) ? GoodsFilter::Source::AnyReceipt
                                                               : GoodsFilter::Source::All;
    f.supplier = supplier;
    f.classCode = classCode;
    f.inStockOnly = !Session::isTrue(s.paramAllowZeroStockIssue);
    return f;
}

GoodsFilter issueGoodsFilter(const QString &classCode)
{
    GoodsFilter f;
    f.classCode = classCode;
    f.inStockOnly = !Session::isTrue(Session::state().paramAllowZeroStockIssue);
    return f;
}

GoodsFilter saleGoodsFilter(const QString &customer, bool customerOnly, const QString &classCode)
{
    GoodsFilter f;
    f.source = customerOnly ? GoodsFilter::Source::ReviewedSales : GoodsFilter::Source::All;
    f.order = GoodsFilter::Order::Sales;
    // The customer goes into the supplier field, which goodsList uses as the partner of the sales
    // header.
    f.supplier = customer;
    f.classCode = classCode;
    f.inStockOnly = !Session::isTrue(Session::state().paramAllowZeroStockIssue);
    return f;
}

GoodsFilter giftGoodsFilter(const QString &classCode)
{
    // A gift list has no customer restriction and shows only gift goods, keeping the sale list's
    // order and stock rule.
    GoodsFilter f = saleGoodsFilter({}, false, classCode);
    f.giftsOnly = true;
    return f;
}

GoodsFilter saleReturnGoodsFilter(const QString &customer, const QString &classCode)
{
    // On unless switched off: a missing setting keeps returns to the goods sold.
    const QString onlySold = Session::state().paramReturnCustomerGoodsOnly;
    GoodsFilter f;
    // Only the exact values "0" and "False" switch it off; "false" or any other value keeps it on.
    f.source = onlySold == u"0"_s || onlySold == u"False"_s ? GoodsFilter::Source::All
                                                            : GoodsFilter::Source::AnySale;
    f.order = GoodsFilter::Order::Id;
    f.supplier = customer;
    f.classCode = classCode;
    return f;
}

double salePrice(const QString &goods, const QString &unit, const QString &customer)
{
    const QString type = Goods::getCustomerTypeSN(customer);
    QString column = u"g_sj"_s;
    // The level of a type "100n" is its last character; a type naming no
    // level keeps the preset price.
    if (type != u"1000"_s && !type.isEmpty() && type.back() >= u'1' && type.back() <= u'5')
        column += type.back();
    const QString base = Db::getSqlValue(u"select dw_name from jxc_goods where g_sn=?"_s, {goods});
    if (unit.isEmpty() || unit.compare(base, Qt::CaseInsensitive) == 0)
        return Db::getSqlValue(u"select %1 from jxc_goods where g_sn=?"_s.arg(column), {goods})
            .toDouble();
    // For a non-base unit, the lowest-id row of that unit in jxc_goodsdw is used.
    return Db::getSqlValue(
               u"select %1 from jxc_goodsdw where g_sn=? and dw_name=? order by id limit 1"_s.arg(column),
               {goods, unit})
        .toDouble();
}

Row saleRow(const QString &goods, double qty, const QString &customer, const QString &date)
{
    Row r = pickedRow(goods, qty);
    // The price comes from getCustomerPrice rather than salePrice, and the amount is recomputed
    // with it.
    r.price = Goods::getCustomerPrice(customer, goods).toDouble();
    r.amount = lineAmount(qty, r.price);
    // The cost is taken at the date's first 10 characters.
    r.cost = Ledger::getCostAtDate(goods, date.left(10));
    return r;
}

Row giftRow(const QString &goods, double qty, const QString &date)
{
    Row r = pickedRow(goods, qty);
    r.price = 0;
    r.amount = 0;
    // The discount stays 1 so the row still counts as staged (ts_dzl>0) despite price and amount
    // 0.
    r.discount = 1;
    r.gift = giftMark;
    r.cost = Ledger::getCostAtDate(goods, date.left(10));
    return r;
}

Db::Rows saleHistory(const QString &goods, const QString &customer)
{
    const Ledger::Kind &xs = Ledger::kind(u"XS"_s);
    Db::requireIdentifier(xs.header, "saleHistory");
    Db::requireIdentifier(xs.lines, "saleHistory");
    Db::requireIdentifier(xs.dateColumn, "saleHistory");
    Db::requireIdentifier(xs.partnerColumn, "saleHistory");
    // The ten newest sale lines of the goods by line id, with the header date under ls_xsrq. They
    // are limited to the customer only when the setting is on.
    QString sql = u"select b.%1 as ls_xsrq, a.* from %2 a join %3 b on a.gl_djh=b.gl_djh "
                  u"where a.g_sn=?"_s.arg(xs.dateColumn, xs.lines, xs.header);
    Db::Params params{goods};
    if (Session::isTrue(Session::state().paramShowCustomerHistory)) {
        sql += u" and b.%1=?"_s.arg(xs.partnerColumn);
        params << customer;
    }
    sql += u" order by a.id desc limit 10"_s;
    return Db::openQuerySelect(sql, params);
}

Db::Rows purchaseHistory(const QString &goods, const QString &supplier)
{
    const Ledger::Kind &cj = Ledger::kind(u"CJ"_s);
    Db::requireIdentifier(cj.header, "purchaseHistory");
    Db::requireIdentifier(cj.lines, "purchaseHistory");
    Db::requireIdentifier(cj.dateColumn, "purchaseHistory");
    Db::requireIdentifier(cj.partnerColumn, "purchaseHistory");
    // As saleHistory, for receipt lines with the header date under j_jhrq and the supplier filter
    // under its own setting.
    QString sql = u"select b.%1 as j_jhrq, a.* from %2 a join %3 b on a.gl_djh=b.gl_djh "
                  u"where a.g_sn=?"_s.arg(cj.dateColumn, cj.lines, cj.header);
    Db::Params params{goods};
    if (Session::isTrue(Session::state().paramShowSupplierHistory)) {
        sql += u" and b.%1=?"_s.arg(cj.partnerColumn);
        params << supplier;
    }
    sql += u" order by a.id desc limit 10"_s;
    return Db::openQuerySelect(sql, params);
}

Documents::Added copyToEntry(const QString &kind, const QString &number, const QString &date,
                             const RowFilter &filter, bool followDate)
{
    Db::Tx tx;
    const QList<Documents::LineInput> lines = stagedLines(filter);
    // An entry number taken on another day than the entry's date moves to
    // the date's number first, as before any line add.
    QString target = number;
    if (followDate && !lines.isEmpty() && Documents::numberBelongsToOtherDay(number, date))
        target = Documents::renumberEntry(kind, number, date);
    // Lines go under the renumbered number when the move happened, else under the given one; with
    // nothing staged, the number is never moved.
    Documents::Added added = Documents::addEntryLines(kind, target, date, lines);
    Goods::clearTempLines();
    tx.commit();
    return added;
}

Documents::Pending copyToPending(const QString &kind, qint64 headerId, const RowFilter &filter)
{
    Db::Tx tx;
    const QList<Documents::LineInput> lines = stagedLines(filter);
    Documents::Pending pending;
    if (lines.isEmpty()) {
        // Nothing to add: the header is left as it is, re-total included.
        pending.number = pendingNumber(kind, headerId);
        if (pending.number.isEmpty())
            pending.status = Documents::Pending::Status::Gone;
    } else {
        pending = Documents::addPendingLines(kind, headerId, lines);
    }
    Goods::clearTempLines();
    tx.commit();
    return pending;
}

} // namespace Staging
