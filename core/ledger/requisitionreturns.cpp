/*
 * Reads and writes the data a requisition return works from: reviewed requisitions (ly_flag 1)
 * with outstanding lines, their lines, write-offs, whole-requisition returns and the per-operator
 * staging of return lines. The remaining and outstanding helpers build the SQL fragments that
 * every list and the write-off share, and linesWhere is the common join of lines, requisition
 * header and goods. Return lines are built either from a whole requisition (wholeLines) or from
 * the operator's staging rows in jxc_tempspxf (stagedLines), and then handed to the Documents
 * entry or pending writers. A staged row links to its source line through ghs_sn and to its
 * requisition through t_zp. Each write runs in a Db::Tx committed at its end.
 */
#include "requisitionreturns.h"

#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "db/datamodule.h"
#include "ledger/kinds.h"
#include "ledger/staging.h"
#include "services/goods.h"
#include "services/numbering.h"
#include "services/session.h"
#include "services/text.h"

using namespace Qt::Literals::StringLiterals;

namespace RequisitionReturns {

namespace {

// The kind passed to numbering and to every Documents writer here.
const QString returnKind = u"LT"_s;

// The remaining quantity of a line (alias with its dot) in its own unit.
QString remaining(const QString &a)
{
    // The argument is an alias prefix with its dot, or empty for unqualified columns as in
    // writeOff; nulls count as 0. Example: ly_sl 10, ly_hhsl 3, ly_qxsl 2 leave 5.
    return u"(coalesce(%1ly_sl,0)-coalesce(%1ly_hhsl,0)-coalesce(%1ly_qxsl,0))"_s.arg(a);
}

QString outstanding(const QString &a)
{
    // Strictly positive, so a fully returned or written-off line is not outstanding.
    return remaining(a) + u">0"_s;
}

QString currentOperator()
{
    return Session::state().curOperatorName;
}

// The requisition lines (alias b, header c, goods a) the condition selects.
Db::Rows linesWhere(const QString &condition, const Db::Params &params, const QString &order)
{
    // The condition is appended right after "b.ly_flag=1", so it must begin with " and". The
    // header join takes only requisitions, not returns, and does not test review status; callers
    // add that. Goods are left-joined, so the goods columns are null when the record is gone.
    return Db::openQuerySelect(
        u"select b.*, a.g_name, a.g_jm, a.gg_name, a.color_name, %1 as remaining "
        u"from jxc_bmlysp b join jxc_bmlyd c on c.gl_djh=b.gl_djh and c.ly_flag=1 "
        u"left join jxc_goods a on a.g_sn=b.g_sn where b.ly_flag=1%2 order by %3"_s.arg(
            remaining(u"b."_s), condition, order),
        params);
}

// The outstanding lines of a reviewed requisition, as return lines of
// their remaining quantity.
QList<Documents::LineInput> wholeLines(const QString &requisition, bool roundAmounts)
{
    // One return line per outstanding line, at its full remaining quantity and the requisition's
    // price ly_dj; a factor not above 0 becomes 1.
    QList<Documents::LineInput> lines;
    for (const Db::Row &r : linesWhere(u" and c.ly_status=1 and b.gl_djh=? and "_s
                                           + outstanding(u"b."_s),
                                       {requisition}, u"b.id"_s)) {
        Documents::LineInput l;
        l.goods = r.text(u"g_sn"_s);
        l.qty = r.number(u"remaining"_s);
        l.price = r.number(u"ly_dj"_s);
        const double factor = r.number(u"g_zhxs"_s);
        l.factor = factor > 0 ? factor : 1;
        l.unit = r.text(u"dw_name"_s);
        l.barcode = r.text(u"g_sptm"_s);
        l.note = r.text(u"t_ph"_s);
        l.amount = l.qty * l.price;
        // The whole return from the outstanding tab keeps its amounts at
        // cents whatever the money decimals are.
        if (roundAmounts)
            l.amountDecimals = 2;
        // The source line id and number tie each return line to the requisition line it reduces.
        l.sourceLine = r.integer(u"id"_s);
        l.sourceNumber = requisition;
        lines << l;
    }
    return lines;
}

QList<Documents::LineInput> stagedLines()
{
    QList<Documents::LineInput> lines;
    // Only staged rows that have a source line in ghs_sn are taken; rows staged without one are
    // not copied. The amount is the stored ts_zje, not recomputed.
    for (const Db::Row &r : Db::openQuerySelect(
             u"select * from jxc_tempspxf where a_name=? and ts_dzl>0 and g_sn<>'' "
             u"and coalesce(ghs_sn,'')<>'' order by id"_s,
             {currentOperator()})) {
        Documents::LineInput l;
        l.goods = r.text(u"g_sn"_s);
        l.qty = r.number(u"ts_sl"_s);
        l.price = r.number(u"ts_dj"_s);
        const double factor = r.number(u"g_zhxs"_s);
        l.factor = factor > 0 ? factor : 1;
        l.unit = r.text(u"dw_name"_s);
        l.amount = r.number(u"ts_zje"_s);
        l.barcode = r.text(u"g_sptm"_s);
        l.note = r.text(u"t_ph"_s);
        l.sourceLine = r.text(u"ghs_sn"_s).toLongLong();
        l.sourceNumber = r.text(u"t_zp"_s);
        lines << l;
    }
    return lines;
}

} // namespace

Db::Rows outstandingRequisitions(const StockReads::Range &range)
{
    // The upper bound is cut to its first 10 characters and extended to the day's last second, so
    // a bound with a time part still covers its whole day. Parameters are appended in placeholder
    // order: from, to, then whatever containsCondition adds for the key, then the department.
    Db::Params params{range.from.trimmed(), range.to.trimmed().left(10) + u" 23:59:59"_s};
    const QString key = Text::containsCondition({u"a.gl_djh"_s, u"a.ly_note"_s}, range.key, params);
    QString dept;
    if (!range.department.isEmpty()) {
        dept = u" and a.de_sn=?"_s;
        params << range.department;
    }
    // The inner join to the per-requisition sums, which are taken over outstanding lines only,
    // drops requisitions with nothing outstanding. zje is the whole header amount, not the amount
    // outstanding.
    return Db::openQuerySelect(
        u"select a.*, c.de_name, d.zsl, d.hhsl, d.dtsl, a.ly_zje as zje from jxc_bmlyd a "
        u"join (select m.gl_djh, sum(coalesce(m.ly_zsl,0)) as zsl, "
        u"sum(coalesce(m.ly_hhsl,0)*coalesce(m.g_zhxs,1)) as hhsl, "
        u"sum(%1*coalesce(m.g_zhxs,1)) as dtsl from jxc_bmlysp m "
        u"where m.ly_flag=1 and %2 group by m.gl_djh) d on d.gl_djh=a.gl_djh "
        u"left join jxc_dept c on c.de_sn=a.de_sn "
        u"where a.ly_flag=1 and a.ly_status=1 and a.ly_rq>=? and a.ly_rq<=?%3%4 "
        u"order by a.id desc"_s.arg(remaining(u"m."_s), outstanding(u"m."_s), key, dept),
        params);
}

Db::Rows reviewedReturns(const StockReads::Range &range)
{
    // Same bound and parameter order as outstandingRequisitions.
    Db::Params params{range.from.trimmed(), range.to.trimmed().left(10) + u" 23:59:59"_s};
    const QString key = Text::containsCondition({u"a.gl_djh"_s}, range.key, params);
    QString dept;
    if (!range.department.isEmpty()) {
        dept = u" and a.de_sn=?"_s;
        params << range.department;
    }
    // The sums are left-joined, so a return without lines is still listed, with zsl 0; the stored
    // amount is negated for display.
    return Db::openQuerySelect(
        u"select a.*, a.gl_djh as djh, c.de_name, coalesce(d.zsl,0) as zsl, "
        u"-coalesce(a.ly_zje,0) as zje from jxc_bmlyd a "
        u"left join (select m.gl_djh, sum(coalesce(m.ly_zsl,0)) as zsl from jxc_bmlysp m "
        u"where m.ly_flag=-1 group by m.gl_djh) d on d.gl_djh=a.gl_djh "
        u"left join jxc_dept c on c.de_sn=a.de_sn "
        u"where a.ly_flag=-1 and a.ly_status=1 and a.ly_rq>=? and a.ly_rq<=?%1%2 "
        u"order by a.gl_djh desc, a.id desc"_s.arg(key, dept),
        params);
}

Db::Rows outstandingLines(const QString &number)
{
    return linesWhere(u" and c.ly_status=1 and b.gl_djh=? and "_s + outstanding(u"b."_s),
                      {number}, u"b.id"_s);
}

Db::Rows chooserLines(const QString &department, const QString &classCode)
{
    // Parameter order matches the placeholders: department, discount goods, then class when given.
    // The test a.g_jy=0 is false for a null, so lines whose goods record is missing are dropped.
    Db::Params params{department, Ledger::discountGoods};
    QString cls;
    if (!classCode.isEmpty()) {
        cls = u" and a.gc_sn=?"_s;
        params << classCode;
    }
    return linesWhere(u" and c.ly_status=1 and c.de_sn=? and a.g_jy=0 and a.g_sn<>? and "_s
                          + outstanding(u"b."_s) + cls,
                      params, u"b.gl_djh, b.g_sn, b.id"_s);
}

Db::Rows sourceLine(qint64 lineId)
{
    // No review or outstanding test, so a line returned or written off in full is still found;
    // only requisition lines qualify.
    return linesWhere(u" and b.id=?"_s, {lineId}, u"b.id"_s);
}

int writeOff(const QString &number)
{
    Db::Tx tx;
    // Raises ly_qxsl so the remaining quantity falls to 0: ly_sl 10, ly_hhsl 3, ly_qxsl 2 becomes
    // ly_qxsl 7. max keeps it from going below 0, and the exists clause limits the update to
    // reviewed requisitions.
    const int changed = Db::execSql(
        u"update jxc_bmlysp set ly_qxsl=max(coalesce(ly_sl,0)-coalesce(ly_hhsl,0),0) "
        u"where gl_djh=? and ly_flag=1 and %1 and exists (select 1 from jxc_bmlyd c "
        u"where c.gl_djh=jxc_bmlysp.gl_djh and c.ly_flag=1 and c.ly_status=1)"_s.arg(
            outstanding(QString())),
        {number});
    tx.commit();
    return changed;
}

std::optional<Documents::LineInput> returnLine(qint64 sourceLineId, double qty, double price,
                                               const QString &note)
{
    const Db::Rows source = sourceLine(sourceLineId);
    if (source.isEmpty())
        return std::nullopt;
    const Db::Row &r = source[0];
    Documents::LineInput l;
    l.goods = r.text(u"g_sn"_s);
    l.qty = qty;
    l.price = price;
    const double factor = r.number(u"g_zhxs"_s);
    l.factor = factor > 0 ? factor : 1;
    l.unit = r.text(u"dw_name"_s);
    l.barcode = r.text(u"g_sptm"_s);
    l.note = note;
    l.amount = Staging::lineAmount(qty, price);
    l.sourceLine = sourceLineId;
    l.sourceNumber = r.text(u"gl_djh"_s);
    return l;
}

QString checkQuantity(qint64 sourceLineId, double qty)
{
    // Exact zero is refused before the source line is read.
    if (qty == 0)
        return u"数量不能为0，重新输入！"_s;
    const Db::Rows source = sourceLine(sourceLineId);
    // A source line that is gone leaves 0 remaining, so any positive quantity is refused. The 1e-9
    // margin lets a quantity equal to the remaining one pass despite floating rounding.
    const double left = source.isEmpty() ? 0 : source[0].number(u"remaining"_s);
    if (qty > left + 1e-9)
        return u"退回数量不能大于剩余数量！"_s;
    return {};
}

std::optional<WholeReturn> returnWholeToEntry(const QString &requisition, const QString &number,
                                              const QString &date)
{
    // The transaction is opened before the lines are read, so the read, the discard and the write
    // see one state.
    Db::Tx tx;
    const QList<Documents::LineInput> lines = wholeLines(requisition, true);
    if (lines.isEmpty())
        return std::nullopt;
    // The ownership rule decides the number before the operator's lines go:
    // lines of other operators under it keep it the operator's as well.
    QString target = number;
    // A fresh number of the date's day is taken when another operator's lines hold the number, or
    // when a return header (ly_flag −1, reviewed or not) already uses it.
    if (Numbering::isDjNoTakenByOther(u"jxc_bmlysp"_s, u"gl_djh"_s, number)
        || Db::exists(u"select 1 from jxc_bmlyd where gl_djh=? and ly_flag=-1"_s, {number}))
        target = Numbering::getFreeDjNo(returnKind, date.left(10));
    Documents::discardEntry(returnKind, number);
    Documents::writeLines(returnKind, target, lines);
    // The department comes from the requisition's lowest-id header row.
    const QString department = Db::getSqlValue(
        u"select de_sn from jxc_bmlyd where gl_djh=? and ly_flag=1 order by id limit 1"_s,
        {requisition});
    tx.commit();
    return WholeReturn{target, department, int(lines.size())};
}

std::optional<Documents::Added> addWholeToEntry(const QString &requisition, const QString &number,
                                                const QString &date)
{
    Db::Tx tx;
    const QList<Documents::LineInput> lines = wholeLines(requisition, false);
    if (lines.isEmpty())
        return std::nullopt;
    // Unlike returnWholeToEntry, addEntryLines applies the ownership rule itself, and amounts keep
    // their unrounded remaining × price.
    Documents::Added added = Documents::addEntryLines(returnKind, number, date, lines);
    tx.commit();
    return added;
}

std::optional<Documents::Pending> addWholeToPending(const QString &requisition, qint64 headerId)
{
    Db::Tx tx;
    const QList<Documents::LineInput> lines = wholeLines(requisition, false);
    if (lines.isEmpty())
        return std::nullopt;
    Documents::Pending pending = Documents::addPendingLines(returnKind, headerId, lines);
    tx.commit();
    return pending;
}

// The return line is built before the transaction opens; when its source line is gone, nothing is
// written.
qint64 stage(qint64 sourceLineId, double qty, double price, const QString &note)
{
    const std::optional<Documents::LineInput> l = returnLine(sourceLineId, qty, price, note);
    if (!l)
        return 0;
    Db::Tx tx;
    Db::Statement insert(
        Db::accountSet(),
        u"insert into jxc_tempspxf (g_sn, ts_dj, ts_sl, ts_zje, g_zhxs, ts_zsl, dw_name, g_sptm, "
        u"t_ph, ghs_sn, t_zp, a_name, ts_dzl, g_xlh) "
        u"values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, '')"_s);
    // ts_dzl is fixed at 1, so every query here that requires ts_dzl>0 sees the row; ts_zsl is the
    // base quantity, e.g. qty 2 and factor 12 store 24. The source line id is stored as text in
    // ghs_sn, and the note goes into t_ph.
    insert.exec({l->goods, Db::round(price, 6), Db::round(qty, 6), Db::round(*l->amount, 6),
                 l->factor, Db::round(qty * l->factor, 6), l->unit, l->barcode, note,
                 QString::number(sourceLineId), l->sourceNumber, currentOperator()});
    const qint64 id = insert.lastInsertId();
    tx.commit();
    return id;
}

qint64 stageRemaining(qint64 sourceLineId)
{
    const Db::Rows source = sourceLine(sourceLineId);
    if (source.isEmpty())
        return 0;
    // Stages the full remaining quantity at the source line's own price.
    return stage(sourceLineId, source[0].number(u"remaining"_s), source[0].number(u"ly_dj"_s));
}

qint64 stagedSource(qint64 stagedId)
{
    // Limited to the current operator; an id of another operator's row, or no row, gives 0.
    return Db::getSqlValue(u"select ghs_sn from jxc_tempspxf where id=? and a_name=?"_s,
                           {stagedId, currentOperator()})
        .toLongLong();
}

// The source line is re-read so factor, unit and barcode follow it; ghs_sn and t_zp are not
// rewritten. Returns false when returnLine finds no source or the update matches no row of the
// operator.
bool modifyStaged(qint64 stagedId, double qty, double price, const QString &note)
{
    Db::Tx tx;
    const std::optional<Documents::LineInput> l =
        returnLine(stagedSource(stagedId), qty, price, note);
    if (!l)
        return false;
    const int changed = Db::execSql(
        u"update jxc_tempspxf set ts_dj=?, ts_sl=?, ts_zje=?, g_zhxs=?, ts_zsl=?, dw_name=?, "
        u"g_sptm=?, t_ph=? where id=? and a_name=?"_s,
        {Db::round(price, 6), Db::round(qty, 6), Db::round(*l->amount, 6), l->factor,
         Db::round(qty * l->factor, 6), l->unit, l->barcode, note, stagedId, currentOperator()});
    tx.commit();
    return changed > 0;
}

Documents::Added copyStagedToEntry(const QString &number, const QString &date)
{
    Db::Tx tx;
    const Documents::Added added =
        Documents::addEntryLines(returnKind, number, date, stagedLines());
    // The staging is cleared inside the same transaction as the copy.
    Goods::clearTempLines();
    tx.commit();
    return added;
}

Documents::Pending copyStagedToPending(qint64 headerId)
{
    Db::Tx tx;
    const QList<Documents::LineInput> lines = stagedLines();
    Documents::Pending pending;
    // With nothing staged, the pending header is only looked up: no line is added and no re-total
    // runs, and a missing header is reported as gone. The staging is cleared either way.
    if (lines.isEmpty()) {
        pending.number = Staging::pendingNumber(returnKind, headerId);
        if (pending.number.isEmpty())
            pending.status = Documents::Pending::Status::Gone;
    } else {
        pending = Documents::addPendingLines(returnKind, headerId, lines);
    }
    Goods::clearTempLines();
    tx.commit();
    return pending;
}

} // namespace RequisitionReturns
