/*
 * Lists goods, deletes unused goods, applies bulk edits and builds price-tag rows. Deletion first
 * asks firstDocument whether any document line or ledger row names the goods; unused goods have
 * their rows removed from every dependent table inside a transaction, and their picture file is
 * removed only after commit. A single delete checks once outside and again inside the transaction,
 * while a batch runs all goods in one transaction and reports one line per refused goods.
 * Wholesale updates accept only the columns in the fixed target and base lists, because those
 * names are spliced into SQL.
 */
#include "goodsrecords.h"

#include "apppaths.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/session.h"
#include "services/text.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace GoodsRecords {

namespace Texts {
QString used(const QString &number)
{
    return u"该商品已发生过业务，单据号："_s + number + u" 不能删除！"_s;
}
QString batchBuiltInLine(const QString &sn, const QString &name)
{
    return u"商品编号："_s + sn + u" 商品名称："_s + name + u"  为系统内置商品，不能删除！"_s;
}
QString batchUsedLine(const QString &sn, const QString &name, const QString &number)
{
    return u"商品编号："_s + sn + u" 商品名称："_s + name + u"  已发生过业务，单据号："_s + number
           + u" 不能删除！"_s;
}
QString batchSummary(int deleted)
{
    return u"成功删除："_s + QString::number(deleted) + u"  个商品信息。"_s;
}
} // namespace Texts

namespace {

// Reports a caller mistake as a DbError of kind Usage tagged with the routine name; never returns.
[[noreturn]] void usage(const char *routine, const QString &message)
{
    throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine), message);
}

// The goods list: every goods with the name of its class.
const QString listBase =
    u"select a.*, b.gc_name from jxc_goods a join jxc_goodsclass b on a.gc_sn=b.gc_sn where 1=1"_s;
// Appended after listBase's "where 1=1", which lets it start with "and". It hides goods with a
// nonzero g_jy and the code '00000000'.
const QString enabledOnly = u" and a.g_jy=0 and a.g_sn<>'00000000'"_s;

// Lines of these tables name the goods on a document, reviewed or not, in
// the order they are looked at.
const char16_t *const lineTables[] = {u"jxc_jhsp",   u"jxc_lsxssp", u"jxc_thsp",  u"jxc_xsthsp",
                                      u"jxc_scrksp", u"jxc_bmlysp", u"jxc_kcpdsp"};

// The first document naming the goods; "" when none does.
QString firstDocument(const QString &sn)
{
    // Tables are searched in lineTables order and the first number found wins, so the document
    // reported depends on that order.
    for (const char16_t *table : lineTables) {
        const QString number = Db::getSqlValue(
            u"select gl_djh from "_s + QString::fromUtf16(table)
                + u" where g_sn=? and coalesce(gl_djh, '')<>'' order by id limit 1"_s,
            {sn});
        if (!number.isEmpty())
            return number;
    }
    // A ledger row blocks deletion when it has a number or a flag other than 'qc'; a 'qc' row
    // without a number does not.
    const Db::Rows ledger = Db::openQuerySelect(
        u"select coalesce(gl_djh, '') as number, coalesce(gl_flag, '') as flag from jxc_goodslist "
        u"where g_sn=? and (coalesce(gl_djh, '')<>'' or coalesce(gl_flag, '')<>'qc') "
        u"order by id limit 1"_s,
        {sn});
    if (ledger.isEmpty())
        return {};
    // A ledger row of another kind without a number is still business.
    const QString number = ledger[0].text(u"number"_s);
    // When the first such row has no number, its flag is returned instead, so a row with flag "x"
    // and no number yields "x" as the refusal's document.
    return number.isEmpty() ? ledger[0].text(u"flag"_s) : number;
}

// The goods' rows everywhere a deleted goods must not leave them: a later
// goods of the same code would inherit them, its barcodes would stay taken.
void deleteRows(const QString &sn)
{
    // Removes lines where the goods is either the kit or the ingredient.
    Db::execSql(u"delete from jxc_plxx where g_sn=? or pl_gsn=?"_s, {sn, sn});
    // Each table is cleared by goods code within the caller's transaction, jxc_goods last.
    for (const QString &table : {u"jxc_goodslist"_s, u"jxc_goodsdw"_s, u"jxc_goodstm"_s,
                                 u"jxc_khbj"_s, u"jxc_tm"_s, u"jxc_goods"_s})
        Db::execSql(u"delete from "_s + table + u" where g_sn=?"_s, {sn});
}

void removePicture(const QString &sn)
{
    // A code that cannot be a file name has no picture to remove.
    const QString file = AppPaths::pictureFile(sn + u".jpg"_s);
    // A missing file is skipped, and a failed removal is ignored.
    if (!file.isEmpty() && QFile::exists(file))
        QFile::remove(file);
}

// Appends each id after values already in params and returns matching marks; ids {4, 9} give
// "?,?". Earlier placeholders' values must be in params before the call.
QString idList(const QList<qint64> &ids, Db::Params &params)
{
    QStringList marks;
    for (const qint64 id : ids) {
        marks << u"?"_s;
        params << id;
    }
    return marks.join(u',');
}

// Built once on first use and shared by later calls.
const QList<PriceColumn> &targets()
{
    static const QList<PriceColumn> list = {
        {u"g_sj1"_s, u"一级批发价"_s}, {u"g_sj2"_s, u"二级批发价"_s}, {u"g_sj3"_s, u"三级批发价"_s},
        {u"g_sj4"_s, u"四级批发价"_s}, {u"g_sj5"_s, u"五级批发价"_s}, {u"g_sj"_s, u"预设售价"_s},
    };
    return list;
}

const QList<PriceColumn> &bases()
{
    static const QList<PriceColumn> list = {
        {u"g_sj"_s, u"预设售价"_s},    {u"g_sj1"_s, u"一级批发价"_s}, {u"g_sj2"_s, u"二级批发价"_s},
        {u"g_sj3"_s, u"三级批发价"_s}, {u"g_sj4"_s, u"四级批发价"_s}, {u"g_sj5"_s, u"五级批发价"_s},
        {u"g_jj"_s, u"预设进价"_s, true}, {u"g_scjj"_s, u"上次进价"_s, true},
        {u"g_pjjj"_s, u"成本均价"_s, true},
    };
    return list;
}

bool listed(const QList<PriceColumn> &list, const QString &column)
{
    return std::any_of(list.begin(), list.end(),
                       [&column](const PriceColumn &c) { return c.column == column; });
}

// The company name is the first placeholder, so every caller starts params with it.
const QString priceTagBase = u"select a.*, b.gc_name, ? as company from jxc_goods a "
                             u"join jxc_goodsclass b on a.gc_sn=b.gc_sn"_s;

} // namespace

Db::Rows listGoods(const ListQuery &query)
{
    Db::Params params;
    QString sql = listBase;
    if (!query.showDisabled)
        sql += enabledOnly;
    // The search is uppercased before matching; containsCondition appends its own values to
    // params.
    sql += Text::containsCondition({u"a.g_sn"_s, u"a.g_name"_s, u"a.g_jm"_s, u"a.g_sptm"_s,
                              u"a.gg_name"_s, u"a.color_name"_s},
                             query.search.toUpper(), params);
    QString order = u"a.g_sn"_s;
    if (!query.orderBy.isEmpty()) {
        // orderBy is validated as an identifier before being spliced; gc_name is qualified with
        // the class table, every other column with the goods table.
        Db::requireIdentifier(query.orderBy, "listGoods");
        order = (query.orderBy == u"gc_name"_s ? u"b."_s : u"a."_s) + query.orderBy;
    }
    // a.id breaks ties so equal keys keep a stable order.
    sql += u" order by "_s + order + (query.descending ? u" desc"_s : QString()) + u", a.id"_s;
    return Db::openQuerySelect(sql, params);
}

QString deleteRefusal(const QString &sn)
{
    if (sn == placeholderSN)
        return Texts::builtIn;
    const QString number = firstDocument(sn);
    return number.isEmpty() ? QString() : Texts::used(number);
}

// Returns the refusal text, or an empty string once the goods is deleted.
QString deleteGoods(const QString &sn)
{
    {
        const QString refusal = deleteRefusal(sn);
        if (!refusal.isEmpty())
            return refusal;
    }
    Db::Tx tx;
    // Checked again inside the transaction, since a document naming the goods may have been saved
    // after the first check.
    const QString refusal = deleteRefusal(sn);
    if (!refusal.isEmpty())
        return refusal;
    deleteRows(sn);
    tx.commit();
    // The picture goes only after the rows are committed.
    removePicture(sn);
    return {};
}

BatchDeleted deleteGoodsBatch(const QList<BatchItem> &items)
{
    BatchDeleted result;
    QStringList gone;
    // All goods share one transaction; refused goods are reported and skipped without aborting the
    // rest.
    Db::Tx tx;
    for (const BatchItem &item : items) {
        if (item.sn == placeholderSN) {
            result.lines << Texts::batchBuiltInLine(item.sn, item.name);
            continue;
        }
        const QString number = firstDocument(item.sn);
        if (!number.isEmpty()) {
            result.lines << Texts::batchUsedLine(item.sn, item.name, number);
            continue;
        }
        deleteRows(item.sn);
        gone << item.sn;
    }
    tx.commit();
    for (const QString &sn : gone)
        removePicture(sn);
    // Counts only goods actually deleted, not the refused ones.
    result.deleted = int(gone.size());
    return result;
}

int toggleForbidden(const QList<qint64> &ids)
{
    // An empty list returns 0 without building an empty "in ()" clause.
    if (ids.isEmpty())
        return 0;
    Db::Params params;
    const QString in = idList(ids, params);
    Db::Tx tx;
    // Flips g_jy: null or 0 becomes 1, anything else 0. Returns the number of rows changed;
    // '00000000' is never touched.
    const int changed = Db::execSql(u"update jxc_goods set g_jy=case when coalesce(g_jy, 0)<>0 "
                                    u"then 0 else 1 end where g_sn<>'00000000' and id in ("_s
                                        + in + u')',
                                    params);
    tx.commit();
    return changed;
}

void changeClass(const QList<qint64> &ids, const QString &classCode)
{
    Db::Tx tx;
    // The class must exist; an empty code never matches.
    const Db::Rows cls = Db::openQuerySelect(
        u"select gc_cid from jxc_goodsclass where gc_sn=? and gc_sn<>'' order by id limit 1"_s,
        {classCode});
    if (cls.isEmpty())
        usage("changeClass", u"no goods class with code "_s + classCode);
    // Class values come first, the ids' values follow from idList.
    Db::Params params{classCode, cls[0].value(u"gc_cid"_s)};
    const QString in = idList(ids, params);
    // With no ids the class is still validated, but nothing is updated.
    if (!ids.isEmpty())
        Db::execSql(u"update jxc_goods set gc_sn=?, gc_cid=? where id in ("_s + in + u')', params);
    tx.commit();
}

QString setShortCode(qint64 id, const QString &typed)
{
    // Trimmed, uppercased and sanitized before storing; the stored value is returned so the caller
    // can show what was saved.
    const QString stored = Text::sanitizeTextLight(typed.trimmed().toUpper());
    Db::Tx tx;
    Db::execSql(u"update jxc_goods set g_jm=? where id=?"_s, {stored, id});
    tx.commit();
    return stored;
}

QList<PriceColumn> wholesaleTargets()
{
    return targets();
}

QList<PriceColumn> wholesaleBases()
{
    return bases();
}

int setWholesalePrices(const QString &target, const QString &base, double ratio,
                       const std::optional<QString> &classCode)
{
    // Only listed column names can reach the SQL text.
    if (!listed(targets(), target) || !listed(bases(), base))
        usage("setWholesalePrices", u"not a price column: "_s + target + u", "_s + base);
    Db::Params params{ratio};
    // Example: target g_sj1, base g_jj, ratio 1.2 give g_sj1=round(g_jj*1.2, 6), so a purchase
    // price of 10 becomes 12.
    QString sql = u"update jxc_goods set "_s + target + u"=round("_s + base + u"*?, 6)"_s;
    // Without a class every goods row is updated, disabled ones included.
    if (classCode) {
        sql += u" where gc_sn=?"_s;
        params << *classCode;
    }
    Db::Tx tx;
    const int changed = Db::execSql(sql, params);
    tx.commit();
    return changed;
}

Db::Rows priceTagRow(qint64 id)
{
    return Db::openQuerySelect(priceTagBase + u" where a.id=?"_s,
                               {Session::state().companyShortName, id});
}

Db::Rows priceTagRows(const QString &search, const QString &classCode, bool showDisabled)
{
    Db::Params params{Session::state().companyShortName};
    QString sql = priceTagBase + u" where a.g_sn<>'00000000'"_s;
    // A search takes precedence: the class filter is ignored whenever search text is given.
    if (!search.trimmed().isEmpty()) {
        sql += Text::containsCondition({u"a.g_name"_s, u"a.g_sn"_s, u"a.g_jm"_s, u"a.gg_name"_s},
                                 search, params);
    } else if (!classCode.isEmpty()) {
        sql += u" and a.gc_sn=?"_s;
        params << classCode;
    }
    if (!showDisabled)
        sql += u" and a.g_jy=0"_s;
    sql += u" order by a.g_sn, a.id"_s;
    return Db::openQuerySelect(sql, params);
}

} // namespace GoodsRecords
