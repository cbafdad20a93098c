/*
 * Runs the stocktake kind PD. The picker and the import stage counts per operator in jxc_tempspxf,
 * and these are then copied onto an entry or a pending document (jxc_kcpd headers, jxc_kcpdsp
 * lines) through the Documents commands. Other functions edit single counts, list documents and
 * lines, and save. Each line carries a counted and a book quantity, and the lists derive the
 * difference cysl and its value ykje at the goods' current average. Staged rows and entry lines
 * are scoped to the current operator by a_name, and each write runs in its own Db::Tx, committed
 * at its end.
 */
#include "ledger/stocktake.h"

#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/checks.h"
#include "ledger/commands.h"
#include "ledger/kinds.h"
#include "services/goods.h"
#include "services/session.h"
#include "services/text.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace Stocktake {

namespace {

// Passed to every Documents command so headers and lines are written as stocktake documents.
const QString kindCode = u"PD"_s;

// Matched against a_name in the staging and entry-line queries, so staged rows and entry lines
// stay per operator.
const QString &operatorName()
{
    return Session::state().curOperatorName;
}

QString rangeEnd(const QString &to)
{
    // Keeps only the date, so a to-date of "2024-03-02" takes in every row stamped that day up to
    // 23:59:59.
    return to.trimmed().left(10) + u" 23:59:59"_s;
}

// The line columns with the goods' and the computed ones; the money
// decimals are the first parameter.
QString countColumns()
{
    // The round's ? is the only placeholder here, so callers put moneyDecimals() first in their
    // parameters. Example: counted pd_sl 8, book kc_sl 10 and average 3.5 give cysl -2 and ykje
    // -7.00. Under a left join with no goods record, the average and ykje are 0.
    return u"a.*, b.g_name, b.dw_name, b.gg_name, b.color_name, "
           u"coalesce(a.pd_sl,0)-coalesce(a.kc_sl,0) as cysl, coalesce(b.g_pjjj,0) as g_pjjj, "
           u"round(coalesce(b.g_pjjj,0)*(coalesce(a.pd_sl,0)-coalesce(a.kc_sl,0)),?) as ykje"_s;
}

int moneyDecimals()
{
    return Session::state().paramMoneyDecimals;
}

Documents::LineInput countLine(const QString &goods, double count, double book)
{
    // qty is the counted quantity; bookQty is the stock the count is compared with.
    Documents::LineInput l;
    l.goods = goods;
    l.qty = count;
    l.bookQty = book;
    return l;
}

// The operator's staged counts, in staging order, without the goods in `skip`.
QList<Documents::LineInput> stagedCounts(const QSet<QString> &skip)
{
    // Only rows with ts_dzl>0 are picker stagings, since stageCount writes 1. Their ts_dj holds
    // the book quantity, and rows without a goods code are ignored.
    const Db::Rows rows = Db::openQuerySelect(
        u"select g_sn, ts_sl, ts_dj from jxc_tempspxf where a_name=? and ts_dzl>0 "
        u"and g_sn is not null and g_sn<>'' order by id"_s,
        {operatorName()});
    QList<Documents::LineInput> lines;
    // The first staging of a goods wins, and goods in skip are dropped. For example, staged A, B,
    // A with skip {B} give one line for A, taken from the first row.
    QSet<QString> taken = skip;
    for (const Db::Row row : rows) {
        const QString goods = row.text(u"g_sn"_s);
        if (taken.contains(goods))
            continue;
        taken.insert(goods);
        lines << countLine(goods, row.number(u"ts_sl"_s), row.number(u"ts_dj"_s));
    }
    return lines;
}

QSet<QString> goodsOf(const Db::Rows &rows)
{
    QSet<QString> goods;
    for (const Db::Row row : rows)
        goods.insert(row.text(u"g_sn"_s));
    return goods;
}

QSet<QString> ownGoods(const QString &number)
{
    // Returns the goods already on this operator's lines of the document, so a copy never adds a
    // second count of them.
    return goodsOf(Db::openQuerySelect(
        u"select g_sn from jxc_kcpdsp where gl_djh=? and a_name=? and g_sn is not null"_s,
        {number, operatorName()}));
}

// A cell that reads as a number.
bool isNumber(const QString &cell, double *value = nullptr)
{
    bool ok = false;
    const double v = cell.toDouble(&ok);
    // On failure the value is set to 0, so callers may read it without testing the result.
    if (value)
        *value = ok ? v : 0;
    return ok;
}

// Template cell positions: the count is in the first cell and the goods code in the second.
// CellCount is the number of cells the import expects.
enum Cell { Count, Code, CellCount };

} // namespace

// ---- Lists -----------------------------------------------------------------

Db::Rows pendingDocuments(const QString &key)
{
    Db::Params params;
    const QString condition = Text::containsCondition({u"gl_djh"_s}, key, params);
    // Status 0 means unreviewed. Here cysl is the header's counted total minus its book total.
    return Db::openQuerySelect(u"select *, coalesce(pd_sl,0)-coalesce(kc_sl,0) as cysl from jxc_kcpd "
                               u"where pd_status=0"_s
                                   + condition + u" order by gl_djh, id"_s,
                               params);
}

Db::Rows documentCounts(const QString &number)
{
    // Returns every operator's lines of the document, newest first. The decimals go first for
    // countColumns' round.
    return Db::openQuerySelect(u"select "_s + countColumns()
                                   + u" from jxc_kcpdsp a left outer join jxc_goods b on a.g_sn=b.g_sn "
                                     u"where a.gl_djh=? order by a.id desc"_s,
                               {moneyDecimals(), number});
}

Db::Rows entryCounts(const QString &number)
{
    // Returns only this operator's lines, oldest first.
    return Db::openQuerySelect(u"select "_s + countColumns()
                                   + u" from jxc_kcpdsp a left outer join jxc_goods b on a.g_sn=b.g_sn "
                                     u"where a.gl_djh=? and a.a_name=? order by a.id"_s,
                               {moneyDecimals(), number, operatorName()});
}

Db::Rows reviewedDocuments(const QString &from, const QString &to, const QString &key)
{
    Db::Params params{from.trimmed().left(10), rangeEnd(to)};
    const QString condition = Text::containsCondition({u"gl_djh"_s}, key, params);
    return Db::openQuerySelect(u"select *, gl_djh as djh, coalesce(pd_sl,0)-coalesce(kc_sl,0) as cysl "
                               u"from jxc_kcpd where pd_status=1 and pd_rq>=? and pd_rq<=?"_s
                                   + condition + u" order by gl_djh desc, id desc"_s,
                               params);
}

Db::Rows reviewedCounts(const QString &from, const QString &to, const QString &key)
{
    // The decimals come before the dates because countColumns' placeholder comes first in the
    // select. The inner join with jxc_goods drops lines whose goods is gone, unlike
    // documentCounts.
    Db::Params params{moneyDecimals(), from.trimmed().left(10), rangeEnd(to)};
    const QString condition =
        Text::containsCondition({u"b.g_sn"_s, u"b.g_jm"_s, u"b.g_name"_s}, key, params);
    return Db::openQuerySelect(
        u"select "_s + countColumns()
            + u", c.pd_rq, c.pd_checker, c.pd_chkrq from jxc_kcpdsp a "
              u"join jxc_kcpd c on a.gl_djh=c.gl_djh join jxc_goods b on a.g_sn=b.g_sn "
              u"where c.pd_status=1 and c.pd_rq>=? and c.pd_rq<=?"_s
            + condition + u" order by a.gl_djh desc, a.id"_s,
        params);
}

// ---- The goods picker --------------------------------------------------------

Db::Rows pickerGoods(const QString &classCode)
{
    // Excludes goods with a nonzero g_jy as well as the discount goods. Goods with a higher g_xspl
    // are listed first.
    QString sql = u"select a.*, a.g_kc as kc_sl from jxc_goods a where coalesce(a.g_jy,0)=0 "
                  u"and a.g_sn<>?"_s;
    Db::Params params{Ledger::discountGoods};
    if (!classCode.isEmpty()) {
        sql += u" and a.gc_sn=?"_s;
        params << classCode;
    }
    sql += u" order by coalesce(a.g_xspl,0) desc, a.id"_s;
    return Db::openQuerySelect(sql, params);
}

bool isCounted(const QString &goods, const QString &number, qint64 headerId)
{
    // A goods this operator has staged counts as counted for any document.
    if (Db::exists(u"select 1 from jxc_tempspxf where a_name=? and g_sn=? and ts_dzl>0"_s,
                   {operatorName(), goods}))
        return true;
    // With a saved header, a line from any operator counts; otherwise only this operator's lines
    // of the number do.
    if (headerId > 0)
        return Db::exists(u"select 1 from jxc_kcpdsp a join jxc_kcpd c on a.gl_djh=c.gl_djh "
                          u"where c.id=? and a.g_sn=?"_s,
                          {headerId, goods});
    return Db::exists(u"select 1 from jxc_kcpdsp where gl_djh=? and a_name=? and g_sn=?"_s,
                      {number, operatorName(), goods});
}

qint64 stageCount(const QString &goods)
{
    // Stages the count at the book quantity, so its difference starts at 0. An unknown goods
    // stages nothing and returns 0.
    Db::Tx tx;
    const Db::Rows record = Db::openQuerySelect(u"select g_kc from jxc_goods where g_sn=?"_s, {goods});
    if (record.isEmpty())
        return 0;
    const double book = record[0].number(u"g_kc"_s);
    const qint64 id = stageCount(goods, book, book);
    tx.commit();
    return id;
}

qint64 stageCount(const QString &goods, double book, double count)
{
    Db::Tx tx;
    const Db::Rows record =
        Db::openQuerySelect(u"select dw_name from jxc_goods where g_sn=?"_s, {goods});
    if (record.isEmpty())
        return 0;
    // Both quantities are rounded to 6 decimals. ts_dzl 1 marks the row as a picker staging:
    // stagedCounts picks it up, while the import's duplicate test, which looks at ts_dzl 0, does
    // not.
    const double b = Db::round(book, 6);
    const double c = Db::round(count, 6);
    const qint64 id = Db::insertRow(
        u"insert into jxc_tempspxf (g_sn, ts_dj, ts_sl, ts_zje, ts_zsl, g_zhxs, dw_name, a_name, "
        u"ts_dzl) values (?, ?, ?, 0, ?, 1, ?, ?, 1)"_s,
        {goods, b, c, c, record[0].text(u"dw_name"_s), operatorName()});
    tx.commit();
    return id;
}

bool setStagedCount(qint64 stagedId, double count)
{
    Db::Tx tx;
    const double c = Db::round(count, 6);
    // Only the operator's own staged row changes; the result is false when no such row is found.
    const int changed = Db::execSql(
        u"update jxc_tempspxf set ts_sl=?, ts_zsl=? where id=? and a_name=?"_s,
        {c, c, stagedId, operatorName()});
    tx.commit();
    return changed > 0;
}

Documents::Added copyCountsToEntry(const QString &number, const QString &date)
{
    Db::Tx tx;
    // Goods this operator already has on the document are skipped, so a repeated copy adds no
    // second line.
    const QList<Documents::LineInput> lines = stagedCounts(ownGoods(number));
    Documents::Added added{number, {}};
    // With nothing to add, the result keeps the number and no line ids. Goods::clearTempLines runs
    // either way, before the commit.
    if (!lines.isEmpty())
        added = Documents::addEntryLines(kindCode, number, date, lines);
    Goods::clearTempLines();
    tx.commit();
    return added;
}

Documents::Pending copyCountsToPending(qint64 headerId)
{
    Db::Tx tx;
    // Skips goods on the pending document from any operator, unlike copyCountsToEntry, which looks
    // only at this operator's lines.
    const QSet<QString> on = goodsOf(Db::openQuerySelect(
        u"select a.g_sn from jxc_kcpdsp a join jxc_kcpd c on a.gl_djh=c.gl_djh where c.id=?"_s,
        {headerId}));
    const QList<Documents::LineInput> lines = stagedCounts(on);
    Documents::Pending pending;
    if (lines.isEmpty()) {
        // With nothing to add, the number is read back to tell a vanished header (Gone) from one
        // that still exists.
        pending.number =
            Db::getSqlValue(u"select gl_djh from jxc_kcpd where id=?"_s, {headerId});
        if (pending.number.isEmpty())
            pending.status = Documents::Pending::Status::Gone;
    } else {
        pending = Documents::addPendingLines(kindCode, headerId, lines);
    }
    Goods::clearTempLines();
    tx.commit();
    return pending;
}

// ---- The count editor --------------------------------------------------------

bool setEntryCount(qint64 lineId, double count)
{
    Db::Tx tx;
    const Db::Rows line = Db::openQuerySelect(
        u"select g_sn, kc_sl from jxc_kcpdsp where id=? and a_name=?"_s, {lineId, operatorName()});
    if (line.isEmpty())
        return false;
    const bool done = Documents::modifyEntryLine(
        kindCode, lineId, countLine(line[0].text(u"g_sn"_s), count, line[0].number(u"kc_sl"_s)));
    tx.commit();
    return done;
}

Documents::Pending setPendingCount(qint64 headerId, qint64 lineId, double count)
{
    Db::Tx tx;
    // A line of any operator may be changed here. A missing line reports Gone without touching the
    // document.
    const Db::Rows line =
        Db::openQuerySelect(u"select g_sn, kc_sl from jxc_kcpdsp where id=?"_s, {lineId});
    Documents::Pending pending;
    if (line.isEmpty()) {
        pending.status = Documents::Pending::Status::Gone;
        return pending;
    }
    pending = Documents::modifyPendingLine(
        kindCode, headerId, lineId,
        countLine(line[0].text(u"g_sn"_s), count, line[0].number(u"kc_sl"_s)));
    tx.commit();
    return pending;
}

// ---- Save -------------------------------------------------------------------

Documents::Saved saveStocktake(const QString &number, const Documents::HeaderInput &header,
                               bool reviewFollows)
{
    Db::Tx tx;
    // The date check uses only the yyyy-MM-dd part, and a refusal aborts before anything is
    // written.
    const QString refusal = Ledger::checkStocktakeSave(header.date.left(10));
    if (!refusal.isEmpty())
        throw Ledger::Refusal(refusal);
    Documents::HeaderInput h = header;
    // A stocktake is saved without a partner, whatever the caller passed.
    h.partner.clear();
    const Documents::Saved saved = Documents::saveDocument(kindCode, number, h, reviewFollows);
    tx.commit();
    return saved;
}

// ---- Import -----------------------------------------------------------------

TemplateImport::Descriptor importDescriptor(const QString &number)
{
    using namespace TemplateImport;
    Descriptor d;
    d.cellCount = CellCount;
    d.summaryNote.clear();
    // Empty and discount codes return no rows, so found() is false and the badGoods rule refuses
    // the row.
    d.lookup = [](const QStringList &cells) -> Db::Rows {
        // The discount goods is no goods a count can name.
        const QString code = cells.value(Code);
        if (code.isEmpty() || code == Ledger::discountGoods)
            return {};
        return Db::openQuerySelect(
            u"select g_sj, g_kc, dw_name from jxc_goods where g_sn=?"_s, {code});
    };
    d.rules = {
        {Importable, TemplateImport::Texts::importable, [](const RowView &) { return true; }},
        {Refused, Texts::qtyEmpty, [](const RowView &v) { return v.cell(Count).isEmpty(); }},
        {Refused, Texts::notANumber,
         [](const RowView &v) { return !v.cell(Count).isEmpty() && !isNumber(v.cell(Count)); }},
        {Refused, Texts::qtyNegative,
         [](const RowView &v) {
             double count = 0;
             return isNumber(v.cell(Count), &count) && count < 0;
         }},
        {Refused, Texts::badGoods, [](const RowView &v) { return !v.found(); }},
        // Two counts of one goods would post two differences from one book
        // quantity: an earlier importable row or a line of the entry counts.
        {Refused, Texts::goodsTwice,
         [number](const RowView &v) {
             // Refuses a goods already among this operator's ts_dzl 0 rows, or already on this
             // operator's lines of the document.
             return v.found()
                    && (Db::exists(u"select 1 from jxc_tempspxf where g_sn=? and a_name=? "
                                   u"and ts_dzl=0"_s,
                                   {v.cell(Code), operatorName()})
                        || Db::exists(u"select 1 from jxc_kcpdsp where gl_djh=? and a_name=? "
                                      u"and g_sn=?"_s,
                                      {number, operatorName(), v.cell(Code)}));
         }},
    };
    d.stage = [](const RowView &v) {
        double count = 0;
        isNumber(v.cell(Count), &count);
        // ts_zje carries the goods' book stock g_kc, which importCounts reads back as the book
        // quantity, and ts_dj carries g_sj. A count that is not a number stages as 0.
        return QVariantMap{
            {u"g_sn"_s, v.cell(Code)},
            {u"ts_dj"_s, v.found() ? v.lookup[0].number(u"g_sj"_s) : 0.0},
            {u"ts_sl"_s, count},
            {u"ts_zje"_s, v.found() ? v.lookup[0].number(u"g_kc"_s) : 0.0},
            {u"ts_zsl"_s, count},
            {u"g_zhxs"_s, 1},
            {u"dw_name"_s, v.looked(u"dw_name"_s)},
        };
    };
    d.reviewColumns = {
        {u"ts_dzl"_s, {}},
        {u"g_sn"_s, u"商品编号"_s},
        {u"g_name"_s, u"商品名称"_s},
        {u"dw_name"_s, u"单位"_s},
        {u"gg_name"_s, u"规格型号"_s},
        {u"ts_dj"_s, u"单价"_s},
        {u"ts_sl"_s, u"盘点数量"_s},
        {u"ts_note"_s, u"提示信息"_s},
    };
    d.copiedVerdicts = {Importable};
    return d;
}

TemplateImport::Imported importCounts(const QString &number, const QString &date)
{
    TemplateImport::Imported imported{number, 0};
    TemplateImport::copyAccepted(importDescriptor(number), [&](const Db::Rows &accepted) {
        QList<Documents::LineInput> lines;
        for (const Db::Row row : accepted)
            lines << countLine(row.text(u"g_sn"_s), row.number(u"ts_sl"_s),
                               row.number(u"ts_zje"_s));
        // With no accepted rows nothing is posted, and the result stays the given number with 0
        // lines.
        if (lines.isEmpty())
            return;
        const Documents::Added added = Documents::addEntryLines(kindCode, number, date, lines);
        imported.number = added.number;
        imported.lines = int(added.lineIds.size());
    });
    return imported;
}

} // namespace Stocktake
