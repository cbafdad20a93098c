/*
 * Turns mapped spreadsheet rows into goods, supplier or customer records. columnsOf resolves the
 * mapping to a field-to-column index, RowCells reads one row's cells through it, and stage and
 * importRows both walk the sheet with that view. importRows sends each ticked staged row either to
 * one GoodsImporter, which carries the next proposed goods code from row to row, or to partnerRow;
 * both return a RowResult whose text becomes the row's status. Each stored record also adds any
 * new unit, model, colour, supplier type or zone name from its row to the matching lookup list.
 */
#include "imports/mappingimport.h"

#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/goods.h"
#include "services/goodsrecords.h"
#include "services/numbering.h"
#include "services/partners.h"
#include "services/pinyin.h"
#include "services/session.h"
#include "services/text.h"

#include <QHash>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace MappingImport {

namespace {

// Field id -> sheet column, a later mapping row winning. Every row counts,
// ticked or not (unticking clears the field id).
QHash<QString, int> columnsOf(const Mapping &mapping)
{
    QHash<QString, int> columns;
    for (int c = 0; c < mapping.size(); ++c)
        if (!mapping[c].fieldId.isEmpty())
            columns.insert(mapping[c].fieldId, c);
    return columns;
}

// The cells of one sheet row by field id; an unmapped field reads as empty.
class RowCells
{
public:
    // Keeps references to the table and the column index, so both must outlive the view; stage and
    // importRows build one per row from a hash they hold for the whole loop.
    RowCells(const Sheet::Table &table, const QHash<QString, int> &columns, int row)
        : m_table(table), m_columns(columns), m_row(row)
    {
    }
    bool mapped(const QString &field) const { return m_columns.contains(field); }
    QString raw(const QString &field) const
    {
        const auto it = m_columns.constFind(field);
        // An unmapped field yields an empty string, which trimmed reads as blank and number reads
        // as 0.
        return it == m_columns.cend() ? QString() : m_table.cell(m_row, *it);
    }
    QString trimmed(const QString &field) const { return raw(field).trimmed(); }
    // The trimmed cell as a number, 0 when empty; nullopt when not a number.
    std::optional<double> number(const QString &field) const
    {
        const QString text = trimmed(field);
        if (text.isEmpty())
            return 0.0;
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return value;
    }

private:
    const Sheet::Table &m_table;
    const QHash<QString, int> &m_columns;
    int m_row;
};

// The field id of the target's name column; stage and importRows use it to find and judge each
// row's name.
QString nameField(Target target)
{
    switch (target) {
    case Target::Goods: return u"g_name"_s;
    case Target::Suppliers: return u"ghs_name"_s;
    case Target::Customers: return u"kh_name"_s;
    }
    return {};
}

// Replaces every ASCII apostrophe with U+2018, the form in which goods codes are stored and goods
// codes and names are looked up, so O'Neil becomes O‘Neil.
QString curly(QString text)
{
    return text.replace(u'\'', QChar(0x2018));
}

// Adds `name` to a lookup list (code from getNewSN) when it is missing.
void addLookupIfMissing(const QString &table, const QString &snColumn, const QString &nameColumn,
                        const QString &name)
{
    if (name.isEmpty())
        return;
    // A name already in the list is left alone, so many rows naming one unit add a single entry.
    if (Db::exists(u"select 1 from %1 where %2=?"_s.arg(table, nameColumn), {name}))
        return;
    // Table and column names are spliced into the SQL text rather than bound, so callers pass only
    // fixed literals such as jxc_dw.
    Db::execSql(u"insert into %1 (%2, %3) values (?, ?)"_s.arg(table, snColumn, nameColumn),
                {Numbering::getNewSN(table, snColumn), name});
}

// A row's outcome: ok picks the row's image and counts it as imported, and status becomes the
// row's status text.
struct RowResult
{
    bool ok = false;
    QString status;
};

RowResult refused(const QString &text)
{
    return {false, text};
}

// Stores one goods row per call and carries the next proposed code between calls when
// auto-numbering; one instance serves a whole import run.
class GoodsImporter
{
public:
    explicit GoodsImporter(const Options &options) : m_options(options)
    {
        m_code = Numbering::getNewGoodsSN(options.goodsClass.key);
    }

    RowResult row(const RowCells &cells, const QString &name)
    {
        const QString key = m_options.goodsClass.key;
        QString code;
        if (m_options.autoNumber) {
            // A proposed code someone already holds is passed over.
            code = m_code;
            // A proposal already present in jxc_goods is replaced by a fresh code from the class.
            if (Db::exists(u"select 1 from jxc_goods where g_sn=?"_s, {code}))
                code = Numbering::getNewGoodsSN(key);
        } else {
            // A typed code is trimmed and its apostrophes converted; an empty cell falls back to
            // the class's next code, and only a code already stored refuses the row.
            code = curly(cells.trimmed(u"g_sn"_s));
            if (code.isEmpty())
                code = Numbering::getNewGoodsSN(key);
            if (Db::exists(u"select 1 from jxc_goods where g_sn=?"_s, {code}))
                return refused(Texts::goodsCodeExists);
        }
        const QString storedName = curly(name).left(64);
        if (m_options.uniqueNames
            && Db::exists(u"select 1 from jxc_goods where g_name=?"_s, {curly(name)}))
            return refused(Texts::goodsNameExists);

        const auto k = cells.number(u"g_kc"_s);
        auto v = cells.number(u"g_hyj"_s);
        auto c = cells.number(u"g_pjjj"_s);
        auto p = cells.number(u"g_jj"_s);
        std::array<std::optional<double>, 6> sale{cells.number(u"g_sj"_s),  cells.number(u"g_sj1"_s),
                                                  cells.number(u"g_sj2"_s), cells.number(u"g_sj3"_s),
                                                  cells.number(u"g_sj4"_s), cells.number(u"g_sj5"_s)};
        const auto minStock = cells.number(u"g_zdkc"_s);
        // A single unparsable cell among these refuses the row before anything is written.
        bool numeric = k && v && c && p && minStock;
        for (const auto &s : sale)
            numeric = numeric && s.has_value();
        if (!numeric)
            return refused(Texts::notANumber);

        double stock = *k, value = *v, average = *c, purchase = *p;
        // Stock value divided by stock quantity overrides any average cost given: value 100 and
        // stock 3 with two money decimals give 33.33.
        if (value != 0 && stock != 0)
            average = Db::round(value / stock, Session::state().paramMoneyDecimals);
        // Only when a purchase-price column is mapped do average cost and purchase price stand in
        // for each other when zero, e.g. purchase 5 with no average gives average 5.
        if (cells.mapped(u"g_jj"_s)) {
            if (average == 0)
                average = purchase;
            if (purchase == 0)
                purchase = average;
        }
        // A missing stock value is derived last, from the final average: average 2.5 times stock 4
        // gives 10.
        if (average != 0 && stock != 0 && value == 0)
            value = average * stock;

        const QString unit = cells.trimmed(u"dw_name"_s);
        const QString model = cells.trimmed(u"gg_name"_s);
        const QString colour = cells.trimmed(u"color_name"_s);
        const QString trimmedName = name.trimmed();
        // Purchase price fills g_jj, g_scjj and g_cbj alike; an unmapped minimum stock is stored
        // as NULL rather than 0, and the trailing columns take fixed defaults.
        const qint64 id = Db::insertRow(
            u"insert into jxc_goods (g_sn, g_name, g_jm, g_jj, g_scjj, g_cbj, g_pjjj, g_hyj, g_kc, "
            u"g_sj, g_sj1, g_sj2, g_sj3, g_sj4, g_sj5, g_zdkc, g_sccs, g_bz, g_sptm, dw_name, gg_name, "
            u"color_name, ghs_sn, gc_cid, gc_sn, hj_name, g_dzll, g_tym, g_tjsp, g_cgpl, g_xspl, g_jy, "
            u"g_clxs, g_tjqx, g_dxdz, g_tj, g_yjlx, g_tssp, g_tcje, g_jgpl, g_plpl) values (?, ?, ?, ?, "
            u"?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, '', 0, 0, 0, 0, 0, 0, "
            u"0, 0, 0, 0, '', '', '')"_s,
            {code, storedName, Pinyin::getPinyinInitials(trimmedName).left(32), purchase, purchase,
             purchase, average, value, stock, *sale[0], *sale[1], *sale[2], *sale[3], *sale[4], *sale[5],
             cells.mapped(u"g_zdkc"_s) ? QVariant(*minStock) : QVariant(), cells.trimmed(u"g_sccs"_s),
             cells.trimmed(u"g_bz"_s), cells.trimmed(u"g_sptm"_s), unit, model, colour,
             Goods::getDefaultSupplierSN(), m_options.goodsClass.key, m_options.goodsClass.sn,
             u"默认货架"_s});
        // The row's unit, model and colour names join their lookup lists only after the goods
        // insert has run.
        addLookupIfMissing(u"jxc_dw"_s, u"dw_sn"_s, u"dw_name"_s, unit);
        addLookupIfMissing(u"jxc_ggxh"_s, u"gg_sn"_s, u"gg_name"_s, model);
        addLookupIfMissing(u"jxc_color"_s, u"color_sn"_s, u"color_name"_s, colour);
        GoodsRecords::writeOpeningRow(id);
        // Only a stored row moves the proposal on, so a refused row's code is proposed again for
        // the next row; the successor is numeric, so "00120" is followed by "121".
        if (m_options.autoNumber)
            m_code = QString::number(code.toLongLong() + 1);
        return {true, Texts::imported};
    }

private:
    Options m_options;
    QString m_code;
};

// Stores one supplier or customer; Partners::def supplies the table and the column name for each
// logical field, so one body serves both targets.
RowResult partnerRow(Target target, const RowCells &cells, const QString &name, const QString &defaultTypeName)
{
    const bool supplier = target == Target::Suppliers;
    const Partners::Kind kind = supplier ? Partners::Kind::Supplier : Partners::Kind::Customer;
    const Partners::Def &d = Partners::def(kind);
    const QString trimmedName = name.trimmed();
    // A trimmed name already in the target table refuses the row before anything is written.
    if (Db::exists(u"select 1 from %1 where %2=?"_s.arg(d.table, d.column(u"name"_s)), {trimmedName}))
        return refused(supplier ? Texts::supplierExists : Texts::customerExists);
    const auto balance = cells.number(d.column(u"lwje"_s));
    if (!balance)
        return refused(Texts::notANumber);

    const QString code = Numbering::getNewSN(d.table, d.column(u"sn"_s));
    // columns and values are paired by position, eleven each, with the default and forbid flags
    // set to 0; the type columns appended below keep the pairing.
    QStringList columns{d.column(u"sn"_s),      d.column(u"name"_s), d.column(u"jm"_s),
                        d.column(u"lxr"_s),     d.column(u"tele"_s), d.column(u"address"_s),
                        d.column(u"note"_s),    u"z_name"_s,         d.column(u"default"_s),
                        d.column(u"forbid"_s),  d.column(u"lwje"_s)};
    // Text fields are cut to their stored widths: zone 16, contact 16, phone 32, address 64, note
    // 200.
    const QString zone = cells.trimmed(u"z_name"_s).left(16);
    Db::Params values{code,
                      trimmedName.left(64),
                      Pinyin::getPinyinInitials(trimmedName),
                      cells.trimmed(d.column(u"lxr"_s)).left(16),
                      cells.trimmed(d.column(u"tele"_s)).left(32),
                      cells.trimmed(d.column(u"address"_s)).left(64),
                      cells.trimmed(d.column(u"note"_s)).left(200),
                      zone,
                      0,
                      0,
                      *balance};
    QString supplierType;
    if (supplier) {
        supplierType = cells.trimmed(u"gt_name"_s).left(16);
        columns << u"gt_name"_s;
        values << supplierType;
    } else {
        const QString typeName = cells.trimmed(u"kt_name"_s).left(16);
        QString typeCode;
        // A customer type name resolves to the code of its lowest-id jxc_khtype row; an empty or
        // unknown name falls back to the retail type and the name importRows read for it.
        if (!typeName.isEmpty())
            typeCode = Db::getSqlValue(u"select kt_sn from jxc_khtype where kt_name=? order by id limit 1"_s,
                                       {typeName});
        columns << u"kt_sn"_s << u"kt_name"_s;
        if (typeCode.isEmpty())
            values << Partners::retailType << defaultTypeName;
        else
            values << typeCode << typeName;
    }
    // One placeholder per column, so the statement stays in step with the optional type columns.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << u"?"_s;
    Db::insertRow(u"insert into %1 (%2) values (%3)"_s.arg(d.table, columns.join(u','), marks.join(u',')),
                  values);
    // The balance also becomes the partner's opening entry, noted as payable for suppliers and
    // receivable for customers.
    Partners::writeOpeningEntry(kind, code, *balance,
                                supplier ? Texts::supplierOpeningNote : Texts::customerOpeningNote);
    // A new supplier type name is added to jxc_ghstype as a non-default type; a customer type
    // never creates one.
    if (supplier && !supplierType.isEmpty()
        && !Db::exists(u"select 1 from jxc_ghstype where gt_name=?"_s, {supplierType}))
        Db::execSql(u"insert into jxc_ghstype (gt_sn, gt_name, gt_default) values (?, ?, 0)"_s,
                    {Numbering::getNewSN(u"jxc_ghstype"_s, u"gt_sn"_s), supplierType});
    Text::addZoneIfMissing(zone);
    return {true, Texts::imported};
}

} // namespace

QString Summary::text() const
{
    // The lines are separated by blank CRLF lines; total 10, imported 7 and cancelled 1 report 2
    // failed.
    return u"导入完毕\r\n\r\n共"_s + QString::number(total) + u"条记录"_s + u"\r\n\r\n"_s + u"成功导入"_s
         + QString::number(imported) + u"条"_s + u"\r\n\r\n"_s + u"失败"_s + QString::number(failed())
         + u"条"_s + u"\r\n\r\n"_s + u"取消导入"_s + QString::number(cancelled) + u"条"_s;
}

QString tableName(Target target)
{
    switch (target) {
    case Target::Goods: return u"jxc_goods"_s;
    case Target::Suppliers: return u"jxc_ghsxx"_s;
    case Target::Customers: return u"jxc_khxx"_s;
    }
    return {};
}

QList<Field> fields(Target target)
{
    QList<Field> out;
    for (const Db::Row &row : Db::openQuerySelect(
             u"select i_fieldid, i_fieldname from jxc_import where i_tablename=? order by id"_s,
             {tableName(target)}))
        out.append({row.text(u"i_fieldid"_s), row.text(u"i_fieldname"_s)});
    return out;
}

Mapping mapTitles(Target target, const QStringList &titles)
{
    Mapping mapping;
    for (const QString &title : titles) {
        // An empty id from the lookup leaves the row both unmapped and unticked.
        const QString id = Goods::getImportFieldId(title, tableName(target));
        mapping.append({title, id, !id.isEmpty()});
    }
    return mapping;
}

Staged stage(Target target, const Sheet::Table &table, const Mapping &mapping, bool tick,
             const Options &options)
{
    const QHash<QString, int> columns = columnsOf(mapping);
    Staged staged;
    QString code;
    const bool goods = target == Target::Goods;
    // The proposal starts at the class's next code and steps once per sheet row, named or not:
    // from 1001, rows named, blank, named show [1001] and [1003].
    if (goods && options.autoNumber)
        code = Numbering::getNewGoodsSN(options.goodsClass.key);
    for (int row = 0; row < table.rowCount(); ++row) {
        const RowCells cells(table, columns, row);
        const QString name = cells.raw(nameField(target));
        if (goods) {
            // A typed code is shown untrimmed; an empty one shows as ------.
            QString shown = options.autoNumber ? code : cells.raw(u"g_sn"_s);
            if (shown.isEmpty())
                shown = u"------"_s;
            // Any non-empty name cell is staged, even one of spaces only; importRows refuses those
            // later.
            if (!name.isEmpty())
                staged.append({row, u"["_s + curly(shown) + u"]"_s + curly(name.trimmed()).left(64), tick});
            if (options.autoNumber)
                code = QString::number(code.toLongLong() + 1);
        } else if (!name.isEmpty()) {
            staged.append({row, name, tick});
        }
    }
    return staged;
}

Summary importRows(Target target, const Sheet::Table &table, const Mapping &mapping, Staged &staged,
                   const Options &options, const std::function<void(int done)> &progress)
{
    const QHash<QString, int> columns = columnsOf(mapping);
    // Results go to a copy that reaches staged only after the commit, so a thrown database error
    // leaves the caller's rows untouched.
    Staged result = staged;
    Summary summary;
    const QString emptyName = target == Target::Goods       ? Texts::goodsNameEmpty
                            : target == Target::Suppliers ? Texts::supplierNameEmpty
                                                          : Texts::customerNameEmpty;
    Db::Tx tx;
    // One GoodsImporter per run keeps the proposed code moving across rows; customers need the
    // retail type's name once, for rows without a known type.
    std::optional<GoodsImporter> goods;
    QString defaultTypeName;
    if (target == Target::Goods)
        goods.emplace(options);
    else if (target == Target::Customers)
        defaultTypeName = Db::getSqlValue(u"select kt_name from jxc_khtype where kt_sn=?"_s,
                                          {Partners::retailType});
    int done = 0;
    for (StagedRow &row : result) {
        ++summary.total;
        // An unticked row counts as cancelled and keeps its earlier status and image.
        if (!row.ticked) {
            ++summary.cancelled;
        } else {
            const RowCells cells(table, columns, row.sheetRow);
            const QString name = cells.raw(nameField(target));
            RowResult r;
            // A name of only spaces is refused here; goods get the trimmed name, partners the raw
            // one, which partnerRow trims itself.
            if (name.trimmed().isEmpty())
                r = refused(emptyName);
            else if (goods)
                r = goods->row(cells, name.trimmed());
            else
                r = partnerRow(target, cells, name, defaultTypeName);
            row.status = r.status;
            row.image = r.ok ? ImageImported : ImageFailed;
            if (r.ok)
                ++summary.imported;
        }
        // progress counts every staged row, ticked or not, from 1 up to the row count.
        if (progress)
            progress(++done);
    }
    tx.commit();
    staged = result;
    return summary;
}

} // namespace MappingImport
