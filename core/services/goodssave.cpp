// The goods editors' saves of GoodsRecords: checks, add, modify, the
// opening ledger row and the ingredient copy.

#include "goodsrecords.h"

#include "apppaths.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledger/stockledger.h"
#include "services/goods.h"
#include "services/goodsparts.h"
#include "services/pinyin.h"
#include "services/session.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace GoodsRecords {

namespace {

// Pending ingredient lines, staged units and barcodes, and the a_name of opening ledger rows are
// all keyed by this name, so one operator's staging never touches another's.
QString operatorName()
{
    return Session::state().curOperatorName;
}

// Used to round an entered average, and to decide in modifyGoods whether the average changed
// enough to touch the ledger.
int moneyDecimals()
{
    return Session::state().paramMoneyDecimals;
}

// Stored prices and quantities keep six places (as every stored number).
double stored(double value)
{
    // For example, 1.23456789 is kept as 1.234568.
    return Db::round(value, 6);
}

// A modify passes the goods' own id, so keeping the current code is not a clash; an add passes 0.
bool codeTaken(const QString &sn, qint64 exceptId)
{
    return !Db::getSqlValue(u"select id from jxc_goods where g_sn=? and id<>? limit 1"_s, {sn, exceptId})
                .isEmpty();
}

// Matches the name exactly as the caller passes it, which is the trimmed name; exceptId works as
// in codeTaken.
bool nameTaken(const QString &name, qint64 exceptId)
{
    return !Db::getSqlValue(u"select id from jxc_goods where g_name=? and id<>? limit 1"_s, {name, exceptId})
                .isEmpty();
}

// The first failing check wins, and the order follows each editor's fields. An add with neither
// class nor code gets classEmpty, while a modify gets codeEmpty. The code is judged trimmed, as it
// will be stored.
QString refusalOf(EditorKind kind, const GoodsEntry &e, qint64 id)
{
    const QString sn = e.sn.trimmed();
    const bool noClass = e.className.trimmed().isEmpty();
    if (kind == EditorKind::Modify) {
        if (sn.isEmpty())
            return Texts::codeEmpty;
        if (noClass)
            return Texts::classEmpty;
    } else {
        if (noClass)
            return Texts::classEmpty;
        if (sn.isEmpty())
            return Texts::codeEmpty;
    }
    if (e.name.trimmed().isEmpty())
        return Texts::nameEmpty;
    // The picker prompts are the combos' first items; left selected, they would be stored as the
    // unit or colour text. The quick-add form has no such pickers.
    if (kind != EditorKind::QuickAdd) {
        if (e.unit == Texts::newUnitItem)
            return Texts::unitWrong;
        if (e.colour == Texts::newColourItem)
            return Texts::colourWrong;
    }
    // The only check that reads the database, so it runs last.
    if (codeTaken(sn, kind == EditorKind::Modify ? id : 0))
        return kind == EditorKind::Modify ? Texts::codeTakenOnModify : Texts::codeTakenOnAdd;
    return {};
}

// Runs inside the save's transaction before anything is written. A code taken by someone else
// between checkSave and the save still stops it, this time as a thrown Ledger::Refusal.
void refuseIfChanged(EditorKind kind, const GoodsEntry &e, qint64 id)
{
    const QString refusal = refusalOf(kind, e, id);
    if (!refusal.isEmpty())
        throw Ledger::Refusal(refusal);
}

// The average stored for the entry: the average as entered, else 预设进价.
double storedAverage(const GoodsEntry &e)
{
    // An average of 0 means none was entered. With 2 money decimals, 3.14159 is stored as 3.14;
    // with 0 entered and 预设进价 12.3456789, it is 12.345679.
    return e.avgCost != 0 ? Db::round(e.avgCost, moneyDecimals()) : stored(e.purchasePrice);
}

// The staged rows of the operator still under the pending code.
Db::Rows stagedRows(const QString &table)
{
    // The table name is concatenated into the SQL, so only the two staging table names are passed.
    // Ordering by id keeps the copies in staging order.
    return Db::openQuerySelect(u"select * from "_s + table + u" where g_sn=? and a_name=? order by id"_s,
                               {pendingSN, operatorName()});
}

// Copies the operator's staged units and extra barcodes to the goods `sn`,
// leaving out the ones that would repeat a barcode or the base unit. Every
// row is judged against the books as they stand before the copy.
void copyStagedParts(const QString &sn, const QString &barcode, const QString &unit)
{
    // All ids are chosen before any insert, so rows copied here never make a later staged row look
    // taken.
    QList<qint64> extras;
    for (const Db::Row &row : stagedRows(u"jxc_goodstmp"_s)) {
        const QString code = row.text(u"g_sptm"_s).trimmed();
        GoodsParts::BarcodeScope scope;
        // Extra barcodes are also checked against every operator's staged units. Units are not,
        // since that search would include the unit's own staged row.
        scope.goods = scope.units = scope.extras = scope.stagedUnits = true;
        if (code.isEmpty() || code == barcode || GoodsParts::barcodeInUse(code, scope))
            continue;
        extras << row.integer(u"id"_s);
    }
    QList<qint64> units;
    for (const Db::Row &row : stagedRows(u"jxc_goodsdwtmp"_s)) {
        const QString code = row.text(u"g_sptm"_s).trimmed();
        // A unit without barcode is only dropped when it repeats the base unit by exact name: with
        // base unit 个, a staged 个 is dropped and 箱 is kept.
        if (code.isEmpty()) {
            if (row.text(u"dw_name"_s) == unit)
                continue;
        } else {
            GoodsParts::BarcodeScope scope;
            scope.goods = scope.units = scope.extras = true;
            if (code == barcode || GoodsParts::barcodeInUse(code, scope))
                continue;
        }
        units << row.integer(u"id"_s);
    }
    // Each insert copies from the staged row by id. The staged rows stay in place; clearPending
    // removes them.
    for (const qint64 id : extras)
        Db::execSql(u"insert into jxc_goodstm (g_sn, g_sptm) select ?, g_sptm from jxc_goodstmp where id=?"_s,
                    {sn, id});
    for (const qint64 id : units)
        Db::execSql(u"insert into jxc_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_jj, g_sj, g_sj1, g_sj2, "
                    u"g_sj3, g_sj4, g_sj5, g_lsj, g_scjj, g_cbj, g_pjjj) "
                    u"select ?, dw_name, g_sptm, g_zhxs, g_jj, g_sj, g_sj1, g_sj2, g_sj3, g_sj4, g_sj5, "
                    u"g_lsj, g_scjj, g_cbj, g_pjjj from jxc_goodsdwtmp where id=?"_s,
                    {sn, id});
}

// Every table and column holding a goods code that follows a code change.
const char16_t *const codeColumns[][2] = {
    {u"jxc_goodslist", u"g_sn"}, {u"jxc_jhsp", u"g_sn"},     {u"jxc_thsp", u"g_sn"},
    {u"jxc_lsxssp", u"g_sn"},    {u"jxc_xsthsp", u"g_sn"},   {u"jxc_plxx", u"g_sn"},
    {u"jxc_plxx", u"pl_gsn"},    {u"jxc_scrksp", u"g_sn"},   {u"jxc_bmlysp", u"g_sn"},
    {u"jxc_kcpdsp", u"g_sn"},    {u"jxc_khbj", u"g_sn"},     {u"jxc_goodsdw", u"g_sn"},
    {u"jxc_goodstm", u"g_sn"},   {u"jxc_tm", u"g_sn"},       {u"jxc_tempspxf", u"g_sn"},
};

// A code that cannot be a file name has no picture to take along.
void renamePicture(const QString &from, const QString &to)
{
    // An empty path from AppPaths means no picture. An existing target file is never overwritten,
    // and the result of the rename is not checked.
    const QString source = AppPaths::pictureFile(from + u".jpg"_s);
    const QString target = AppPaths::pictureFile(to + u".jpg"_s);
    if (source.isEmpty() || target.isEmpty())
        return;
    if (QFile::exists(source) && !QFile::exists(target))
        QFile::rename(source, target);
}

// The ledger order reversed: the latest row first.
QString latestFirst()
{
    // With a ledgerOrder of "a, b" this gives "a desc, b desc". It needs ledgerOrder's columns
    // separated by exactly ", " and carrying no direction of their own.
    return Ledger::ledgerOrder.split(u", "_s).join(u" desc, "_s) + u" desc"_s;
}

} // namespace

// The duplicate-name question is only asked when there is no refusal, and never for the quick-add.
SaveCheck checkSave(EditorKind kind, const GoodsEntry &entry, bool alertDuplicateName, qint64 id)
{
    SaveCheck check;
    check.refusal = refusalOf(kind, entry, id);
    if (check.refusal.isEmpty() && alertDuplicateName && kind != EditorKind::QuickAdd
        && nameTaken(entry.name.trimmed(), kind == EditorKind::Modify ? id : 0))
        check.question = kind == EditorKind::Modify ? Texts::nameTakenOnModify : Texts::nameTakenOnAdd;
    return check;
}

qint64 addGoods(EditorKind kind, const GoodsEntry &entry)
{
    // The re-check and every write share this one transaction.
    Db::Tx tx;
    refuseIfChanged(kind, entry, 0);
    const bool quick = kind == EditorKind::QuickAdd;
    const QString sn = entry.sn.trimmed();
    const QString name = entry.name.trimmed();
    const QString barcode = entry.barcode.trimmed();
    // Built from the trimmed name; only the quick-add keeps the full length.
    QString shortCode = Pinyin::getPinyinInitials(name);
    if (!quick)
        shortCode = shortCode.left(32);
    // With 预设进价 0 and an average of 5.5 (not quick-add), g_jj, g_scjj and g_cbj all become 5.5.
    double purchase = entry.purchasePrice;
    if (!quick && purchase == 0 && entry.avgCost != 0)
        purchase = entry.avgCost;
    purchase = stored(purchase);
    // In the quick-add an average of 0 is stored as 0. Elsewhere, 预设进价 8 with no average stores 8
    // as g_pjjj.
    const double average = quick ? Db::round(entry.avgCost, moneyDecimals())
                                 : (entry.avgCost != 0 ? Db::round(entry.avgCost, moneyDecimals()) : purchase);
    // In the quick-add the level prices (and below, the barcode) are bound as an unset QVariant
    // rather than a number.
    QVariant levels[5];
    for (int i = 0; i < 5; ++i)
        levels[i] = quick ? QVariant() : QVariant(stored(entry.levelPrices[size_t(i)]));
    // The 27 bound values must stay in the order of the first 27 columns. The last 11 columns take
    // constants: 0 for the flags, 1 for g_dzll.
    const qint64 id = Db::insertRow(
        u"insert into jxc_goods (g_sn, g_name, g_jm, g_jj, g_scjj, g_cbj, g_sj, g_sj1, g_sj2, g_sj3, "
        u"g_sj4, g_sj5, g_zdkc, g_kc, g_pjjj, g_hyj, g_sptm, g_sccs, g_bz, gg_name, dw_name, "
        u"color_name, hj_name, gc_cid, gc_sn, ghs_sn, g_tssp, g_iszp, g_tjsp, g_cgpl, g_xspl, g_jy, "
        u"g_jgpl, g_plpl, g_clxs, g_tjqx, g_dxdz, g_tj, g_dzll) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        u"?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1)"_s,
        {sn, name, shortCode, purchase, purchase, purchase, stored(entry.salePrice), levels[0], levels[1],
         levels[2], levels[3], levels[4], entry.minStock, stored(entry.stock), average,
         stored(entry.costTotal), quick ? QVariant() : QVariant(barcode), entry.origin.trimmed(),
         entry.note.trimmed(), entry.model.trimmed(), entry.unit, entry.colour, entry.shelf, entry.classKey,
         entry.classSN, Goods::getDefaultSupplierSN(), entry.kit ? 1 : 0, entry.gift ? 1 : 0});
    // Only this operator's pending lines move. A non-kit drops them, so they cannot reappear under
    // a later add.
    if (entry.kit)
        Db::execSql(u"update jxc_plxx set g_sn=? where g_sn=? and a_name=?"_s, {sn, pendingSN, operatorName()});
    else
        Db::execSql(u"delete from jxc_plxx where g_sn=? and a_name=?"_s, {pendingSN, operatorName()});
    // Reads back the row just inserted, so the opening row carries the stored, rounded values and
    // the default supplier.
    writeOpeningRow(id);
    // The quick-add copies nothing, and it leaves any staged rows untouched.
    if (!quick)
        copyStagedParts(sn, barcode, entry.unit);
    tx.commit();
    return id;
}

void writeOpeningRow(qint64 goodsId)
{
    // A single insert-select from the goods row, so no row is written when goodsId names no goods.
    // The left join keeps the row when the supplier is gone. With g_jj 2.5, g_pjjj 2.4 and g_kc
    // 10, gl_zje is 25, gl_kczje is 24, and gl_sl, gl_sysl and gl_kc are all 10.
    Db::execSql(
        u"insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, gg_name, "
        u"color_name, gl_dj, gl_sl, gl_sysl, gl_kc, gl_zje, gl_pjjj, gl_kczje, gl_lr, gl_dqkc, gl_sqsl, "
        u"gl_sqje, a_name, ghs_sn, ghs_name, gl_note, u_name, ck_sn, ck_name, gl_fdmc, g_xlh, gl_checker, "
        u"gl_chkrq, t_ph) "
        u"select 'qc', '', ?, d.g_sn, d.g_name, d.g_jm, d.dw_name, d.gg_name, d.color_name, "
        u"coalesce(d.g_jj, 0), coalesce(d.g_kc, 0), coalesce(d.g_kc, 0), coalesce(d.g_kc, 0), "
        u"round(coalesce(d.g_jj, 0)*coalesce(d.g_kc, 0), 6), coalesce(d.g_pjjj, 0), "
        u"round(coalesce(d.g_pjjj, 0)*coalesce(d.g_kc, 0), 6), 0, 0, 0, 0, ?, coalesce(d.ghs_sn, ''), "
        u"coalesce(g.ghs_name, ''), ?, '', '', '', '', '', '', '', '' "
        u"from jxc_goods d left join jxc_ghsxx g on d.ghs_sn=g.ghs_sn where d.id=?"_s,
        {openingDate, operatorName(), Texts::openingNote, goodsId});
}

int copyKitLines(const QString &fromKit, const QString &toCode)
{
    Db::Tx tx;
    // The bound values follow the placeholders: target code, operator, source kit, target code,
    // then the operator again only for pendingSN. For a real kit, a line of any operator under
    // toCode counts as already present.
    const QString own = toCode == pendingSN ? u" and b.a_name=?"_s : QString();
    Db::Params params{toCode, operatorName(), fromKit, toCode};
    if (toCode == pendingSN)
        params << operatorName();
    const int added = Db::execSql(
        u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, pl_note, a_name) "
        u"select ?, a.pl_gsn, a.pl_sl, a.pl_note, ? from jxc_plxx a where a.g_sn=? and not exists "
        u"(select 1 from jxc_plxx b where b.g_sn=? and b.pl_gsn=a.pl_gsn"_s
            + own + u") order by a.id"_s,
        params);
    tx.commit();
    return added;
}

void clearPending()
{
    Db::Tx tx;
    // Ingredient lines are filtered by the pending code too, since jxc_plxx also holds saved kits'
    // lines. The staging tables are cleared by operator alone.
    Db::execSql(u"delete from jxc_plxx where g_sn=? and a_name=?"_s, {pendingSN, operatorName()});
    Db::execSql(u"delete from jxc_goodsdwtmp where a_name=?"_s, {operatorName()});
    Db::execSql(u"delete from jxc_goodstmp where a_name=?"_s, {operatorName()});
    tx.commit();
}

Db::Rows goodsForEdit(qint64 id)
{
    // Unlike the goods list, a goods whose class is gone is still returned, with an empty gc_name.
    return Db::openQuerySelect(u"select a.*, coalesce(b.gc_name, '') as gc_name from jxc_goods a "
                               u"left join jxc_goodsclass b on a.gc_sn=b.gc_sn where a.id=?"_s,
                               {id});
}

bool openingStockEditable(const QString &sn)
{
    // A null document number counts as empty, so the opening row itself never blocks the edit.
    return Db::getSqlValue(
               u"select g_sn from jxc_goodslist where coalesce(gl_djh, '')<>'' and g_sn=? limit 1"_s, {sn})
        .isEmpty();
}

Db::Rows kitLines(const QString &kitSN)
{
    // The inner join leaves out lines whose ingredient goods no longer exists.
    const bool pending = kitSN == pendingSN;
    Db::Params params{kitSN};
    if (pending)
        params << operatorName();
    return Db::openQuerySelect(u"select a.*, b.g_name, b.dw_name, b.gg_name from jxc_plxx a "
                               u"join jxc_goods b on a.pl_gsn=b.g_sn where a.g_sn=?"_s
                                   + (pending ? u" and a.a_name=?"_s : QString()) + u" order by a.id"_s,
                               params);
}

Db::Rows goodsChoices(bool kitsOnly)
{
    // g_jy 0 is the enabled state, and g_tssp non-zero marks a kit.
    return Db::openQuerySelect(u"select * from jxc_goods where g_sn<>? and g_jy=0"_s
                                   + (kitsOnly ? u" and g_tssp<>0"_s : QString()) + u" order by g_sn"_s,
                               {placeholderSN});
}

void modifyGoods(qint64 id, const GoodsEntry &entry)
{
    Db::Tx tx;
    refuseIfChanged(EditorKind::Modify, entry, id);
    // Read inside the transaction, so the kept prices and old code are those the update replaces.
    const Db::Rows before = Db::openQuerySelect(u"select * from jxc_goods where id=?"_s, {id});
    if (before.isEmpty())
        throw Ledger::Refusal(GoodsParts::Texts::rowGone);
    const Db::Row &was = before[0];
    const QString oldSN = was.text(u"g_sn"_s);
    const double oldAverage = was.number(u"g_pjjj"_s);
    const QString sn = entry.sn.trimmed();
    // Judged by the old code, under which the ledger rows still sit at this point.
    const bool stockEditable = openingStockEditable(oldSN);
    const double stock = stockEditable ? stored(entry.stock) : was.number(u"g_kc"_s);
    const bool costs = entry.costsShown;
    const double purchase = costs ? stored(entry.purchasePrice) : was.number(u"g_jj"_s);
    const double lastPurchase = costs ? purchase : was.number(u"g_scjj"_s);
    const double average = costs ? storedAverage(entry) : oldAverage;
    // With costs hidden and an unchanged stock, g_hyj stays. If stock goes from 10 to 12 at a
    // stored average of 3, g_hyj becomes 36.
    const double costTotal = costs                               ? stored(entry.costTotal)
                             : stock == was.number(u"g_kc"_s) ? was.number(u"g_hyj"_s)
                                                                : stored(stock * oldAverage);
    double salePrice = stored(entry.salePrice);
    std::array<double, 5> levels{};
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = stored(entry.levelPrices[i]);
    // Hidden sale prices are read back from g_sj and g_sj1 to g_sj5, so the update writes them
    // unchanged.
    if (!entry.salePricesShown) {
        salePrice = was.number(u"g_sj"_s);
        for (std::size_t i = 0; i < levels.size(); ++i)
            levels[i] = was.number(u"g_sj"_s + QString::number(i + 1));
    }

    // The order must match the update's placeholders. The short code is rebuilt from the name on
    // every save, cut to 32.
    Db::Params params{sn,
                      entry.name.trimmed(),
                      Pinyin::getPinyinInitials(entry.name.trimmed()).left(32),
                      entry.classKey,
                      entry.classSN,
                      entry.barcode.trimmed(),
                      entry.model.trimmed(),
                      entry.unit,
                      entry.colour,
                      entry.shelf,
                      entry.minStock,
                      purchase,
                      lastPurchase,
                      average,
                      salePrice};
    for (const double level : levels)
        params << level;
    params << entry.origin.trimmed() << entry.note.trimmed() << costTotal << (entry.kit ? 1 : 0)
           << (entry.gift ? 1 : 0);
    // g_kc is bound only when editable, and always before the id that closes the where clause.
    QString stockColumn;
    if (stockEditable) {
        stockColumn = u", g_kc=?"_s;
        params << stock;
    }
    params << id;
    Db::execSql(u"update jxc_goods set g_sn=?, g_name=?, g_jm=?, gc_cid=?, gc_sn=?, g_sptm=?, gg_name=?, "
                u"dw_name=?, color_name=?, hj_name=?, g_zdkc=?, g_jj=?, g_scjj=?, g_pjjj=?, g_sj=?, "
                u"g_sj1=?, g_sj2=?, g_sj3=?, g_sj4=?, g_sj5=?, g_sccs=?, g_bz=?, g_hyj=?, g_tssp=?, "
                u"g_iszp=?"_s
                    + stockColumn + u" where id=?"_s,
                params);

    // Uses the old code, because the code change is applied later; that later step carries the
    // kept lines to the new code.
    if (!entry.kit)
        Db::execSql(u"delete from jxc_plxx where g_sn=?"_s, {oldSN});

    // Also under the old code. writeOpeningRow reads the updated goods row, so it gets the new
    // code and values.
    if (stockEditable) {
        const bool hasOpening = !Db::getSqlValue(
                                     u"select id from jxc_goodslist where g_sn=? and gl_flag='qc' limit 1"_s,
                                     {oldSN})
                                     .isEmpty();
        // Rewrites every "qc" row of the goods. With 预设进价 2, stock 5 and average 1.9, gl_zje
        // becomes 10 and gl_kczje 9.5.
        if (hasOpening)
            Db::execSql(u"update jxc_goodslist set gl_sl=?, gl_sysl=?, gl_kc=?, gl_dj=?, gl_zje=?, "
                        u"gl_pjjj=?, gl_kczje=? where g_sn=? and gl_flag='qc'"_s,
                        {stock, stock, stock, purchase, stored(purchase * stock), average, stored(stock * average),
                         oldSN});
        else
            writeOpeningRow(id);
    }

    // Runs after the ledger and ingredient steps, which relied on the old code. Every listed table
    // and column takes the new one.
    if (sn != oldSN) {
        for (const auto &column : codeColumns) {
            const QString table = QString::fromUtf16(column[0]);
            const QString name = QString::fromUtf16(column[1]);
            Db::execSql(u"update "_s + table + u" set "_s + name + u"=? where "_s + name + u"=?"_s, {sn, oldSN});
        }
    }

    // The change is judged at the money decimals: with 2 decimals, 2.004 and 2.001 both give 2.00,
    // and the ledger is left alone.
    const int money = moneyDecimals();
    // The average as the goods row now stores it (预设进价 when none was
    // entered), so that the goods and its latest ledger row agree.
    if (Db::round(average, money) != Db::round(oldAverage, money)) {
        // Looked up by the new code, since the rows have already been renamed. A goods without
        // ledger rows is skipped.
        const QString latest = Db::getSqlValue(
            u"select id from jxc_goodslist where g_sn=? order by "_s + latestFirst() + u" limit 1"_s, {sn});
        if (!latest.isEmpty())
            Db::execSql(u"update jxc_goodslist set gl_pjjj=?, gl_kczje=round(coalesce(gl_kc, 0)*?, 6) where id=?"_s,
                        {average, average, latest.toLongLong()});
    }
    tx.commit();
    // Done only after the commit, so a failed save never moves the picture.
    if (sn != oldSN)
        renamePicture(oldSN, sn);
}

} // namespace GoodsRecords
