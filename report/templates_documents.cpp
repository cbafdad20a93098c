// The printed documents: purchase receipts and returns, sales and sales
// returns (each also without prices), production receipts and returns,
// requisitions and their returns, and stock takings.
//
// Every document has the same shape, so that a shop's papers look alike:
//   title        company name, its telephone and address, the document's
//                name, the party or department with the number and the date,
//                the note
//   page header  the column titles, on every page
//   data         one framed row per line of "frxDBDataset1"
//   summary      the totals row, the amounts, the amounts in capitals and
//                the signature line, once after the last line
//   page footer  print time and "第 n 页 / 共 m 页"
// The header comes from the print variables; the document number is not
// among them, so it is read from the lines, which all carry it.

#include "templates_build.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Report::Templates::Build {

namespace {

QString numberField()
{
    return u"["_s + lineDataset + u".gl_djh]"_s;
}

// "label：value" with the value given as an expression.
struct HeaderField
{
    QString label;
    QString expression;
};

struct Amount
{
    QString label;
    QString expression;
    QString format;
};

struct DocumentSpec
{
    QString name;
    QString title;
    QList<HeaderField> party;      // left column under the title
    QList<HeaderField> reference;  // right column: number, date
    QList<ListColumn> columns;
    QList<Amount> amounts;         // three to a row
    QList<Amount> capitals;        // two to a row
    QStringList signatures;        // spread over one row
};

constexpr double lineStep = 5.5;
constexpr double infoFontPt = 9.5;

QString joined(const HeaderField &f)
{
    return f.label + u"："_s + f.expression;
}

Band titleBand(const DocumentSpec &spec, double width)
{
    Band band;
    band.type = BandType::ReportTitle;
    band.objects.append(boldText(0, 0, width, 8.5, u"[comName]"_s, 16, alignCenter));
    band.objects.append(
        text(0, 8.5, width, 5, u"电话：[comTele]　　地址：[comAddress]"_s, 8.5, alignCenter));
    band.objects.append(boldText(0, 14.5, width, 8, spec.title, 14, alignCenter));
    band.objects.append(hLine(width / 2 - 22, 23, 44, 0.4));
    band.objects.append(hLine(width / 2 - 22, 23.8, 44, 0.2));

    const double top = 26;
    const double leftWidth = std::round(width * 0.64);
    const qsizetype rows = std::max(spec.party.size(), spec.reference.size());
    for (qsizetype i = 0; i < spec.party.size(); ++i)
        band.objects.append(text(0, top + i * lineStep, leftWidth, lineStep, joined(spec.party[i]),
                                 infoFontPt));
    for (qsizetype i = 0; i < spec.reference.size(); ++i)
        band.objects.append(text(leftWidth, top + i * lineStep, width - leftWidth, lineStep,
                                 joined(spec.reference[i]), infoFontPt));
    const double noteTop = top + rows * lineStep;
    band.objects.append(text(0, noteTop, width, lineStep, u"备注：[Note]"_s, infoFontPt));
    band.heightMm = noteTop + lineStep + 1.5;
    return band;
}

Band summaryBand(const DocumentSpec &spec, const QList<ListColumn> &columns, double width)
{
    Band band;
    band.type = BandType::Summary;
    band.objects = totalsRow(columns, lineDataset, u"合计"_s, 0);
    double y = rowHeightMm + 2;

    // Amounts, three to a row: the label on the left of its third, the value
    // right-aligned in the rest of it.
    const double third = width / 3;
    for (qsizetype i = 0; i < spec.amounts.size(); ++i) {
        const Amount &a = spec.amounts[i];
        const double x = (i % 3) * third;
        const double rowY = y + (i / 3) * lineStep;
        band.objects.append(boldText(x, rowY, 24, lineStep, a.label + u"："_s, infoFontPt));
        Object value = text(x + 24, rowY, third - 30, lineStep, a.expression, infoFontPt, alignRight);
        value.format = a.format;
        band.objects.append(value);
    }
    if (!spec.amounts.isEmpty())
        y += ((spec.amounts.size() + 2) / 3) * lineStep + 0.5;

    const double half = width / 2;
    for (qsizetype i = 0; i < spec.capitals.size(); ++i) {
        const Amount &a = spec.capitals[i];
        Object o = text((i % 2) * half, y + (i / 2) * lineStep, half, lineStep,
                        a.label + u"："_s + a.expression, infoFontPt);
        o.format = a.format;
        band.objects.append(o);
    }
    if (!spec.capitals.isEmpty())
        y += ((spec.capitals.size() + 1) / 2) * lineStep + 0.5;

    y += 3;
    const double share = spec.signatures.isEmpty() ? width : width / spec.signatures.size();
    for (qsizetype i = 0; i < spec.signatures.size(); ++i)
        band.objects.append(text(i * share, y, share, lineStep + 1, spec.signatures[i], infoFontPt));
    band.heightMm = y + lineStep + 2;
    return band;
}

Template build(const DocumentSpec &spec)
{
    Template report;
    report.name = spec.name;
    report.page = a4Portrait();
    const double width = printableWidth(report.page);
    const QList<ListColumn> columns = fitColumns(spec.columns, width, true);
    report.bands.append(titleBand(spec, width));
    report.bands.append(columnTitles(columns));
    report.bands.append(dataRow(columns, lineDataset));
    report.bands.append(summaryBand(spec, columns, width));
    report.bands.append(pageFooter(width, u"单号："_s + numberField() + u"　　打印时间：[DATE] [TIME]"_s));
    return report;
}

// ---- Column sets ----------------------------------------------------------------

ListColumn goodsCode() { return {u"商品编号"_s, u"g_sn"_s, 24}; }
ListColumn goodsName(double w = 46) { return {u"商品名称"_s, u"g_name"_s, w}; }
ListColumn goodsModel(double w = 22) { return {u"规格型号"_s, u"gg_name"_s, w}; }
ListColumn colour() { return {u"颜色"_s, u"color_name"_s, 14}; }
ListColumn unit() { return {u"单位"_s, u"dw_name"_s, 11}; }
ListColumn note(double w = 18) { return {u"备注"_s, u"t_ph"_s, w}; }
ListColumn quantity(const QString &field, const QString &caption = u"数量"_s)
{
    return {caption, field, 17, u"qty"_s, true};
}
ListColumn price(const QString &field, const QString &caption = u"单价"_s)
{
    return {caption, field, 19, u"money"_s, false};
}
ListColumn amount(const QString &field, const QString &caption = u"金额"_s)
{
    return {caption, field, 23, u"money"_s, true};
}

// The lines with prices and amounts.
QList<ListColumn> pricedColumns(const QString &qty, const QString &unitPrice, const QString &total)
{
    return {goodsCode(), goodsName(), goodsModel(), unit(), quantity(qty), price(unitPrice), amount(total),
            note()};
}

// The same lines with no price or amount: colour and a wider note instead.
QList<ListColumn> quantityColumns(const QString &qty)
{
    return {goodsCode(), goodsName(56), goodsModel(26), colour(), unit(), quantity(qty), note(28)};
}

// ---- The party blocks -------------------------------------------------------------

QList<HeaderField> supplier()
{
    return {{u"供货商"_s, u"[ghsName]"_s},
            {u"联系人"_s, u"[ghsLxr]　　电话：[ghsTele]"_s},
            {u"地址"_s, u"[ghsAddress]"_s}};
}

QList<HeaderField> customer()
{
    return {{u"客户"_s, u"[khName]"_s},
            {u"联系人"_s, u"[khLxr]　　电话：[khTele]"_s},
            {u"地址"_s, u"[khAddress]"_s}};
}

QList<HeaderField> numberAndDate(const QString &dateLabel = u"日期"_s)
{
    return {{u"单号"_s, numberField()}, {dateLabel, u"[jhDate]"_s}};
}

Amount money(const QString &label, const QString &variable)
{
    return {label, u"["_s + variable + u']', u"money"_s};
}

Amount capitalsOf(const QString &label, const QString &variable)
{
    return {label, u"["_s + variable + u']', QString()};
}

// The total of the lines' amounts in capitals, for documents whose print data
// carries no capitals of its own.
Amount capitalsOfTotal(const QString &label, const QString &field)
{
    return {label, u"[SUM("_s + lineDataset + u'.' + field + u")]"_s, u"capitals"_s};
}

// ---- The documents ------------------------------------------------------------------

DocumentSpec purchaseReceipt(bool withPrices)
{
    DocumentSpec d;
    d.name = withPrices ? u"cgjh"_s : u"cgjh2"_s;
    d.title = u"采购入库单"_s;
    d.party = supplier();
    d.reference = numberAndDate();
    d.signatures = {u"经手人："_s, u"审核人：[checker]"_s, u"审核日期：[chkrq]"_s, u"供货商签字："_s};
    if (withPrices) {
        d.columns = pricedColumns(u"jh_sl"_s, u"jh_dj"_s, u"jh_zje"_s);
        d.amounts = {money(u"应付金额"_s, u"xxyf"_s), money(u"优惠金额"_s, u"xxyh"_s),
                     money(u"实付金额"_s, u"xxsf"_s)};
        d.capitals = {capitalsOf(u"应付金额（大写）"_s, u"yf"_s),
                      capitalsOf(u"实付金额（大写）"_s, u"sf"_s)};
    } else {
        d.columns = quantityColumns(u"jh_sl"_s);
    }
    return d;
}

DocumentSpec purchaseReturn(bool withPrices)
{
    DocumentSpec d;
    d.name = withPrices ? u"cgth"_s : u"cgth2"_s;
    d.title = u"采购退货单"_s;
    d.party = supplier();
    d.reference = numberAndDate();
    d.signatures = {u"经手人："_s, u"审核人：[checker]"_s, u"审核日期：[chkrq]"_s, u"供货商签字："_s};
    if (withPrices) {
        d.columns = pricedColumns(u"th_sl"_s, u"th_dj"_s, u"th_zje"_s);
        d.capitals = {capitalsOf(u"应付金额（大写）"_s, u"yf"_s),
                      capitalsOf(u"实付金额（大写）"_s, u"sf"_s)};
    } else {
        d.columns = quantityColumns(u"th_sl"_s);
    }
    return d;
}

DocumentSpec sale(bool withPrices)
{
    DocumentSpec d;
    d.name = withPrices ? u"spxs"_s : u"spxs4"_s;
    d.title = u"商品销售单"_s;
    d.party = customer();
    d.reference = numberAndDate();
    d.signatures = {u"经手人："_s, u"审核人：[checker]"_s, u"审核日期：[chkrq]"_s, u"客户签收："_s};
    if (withPrices) {
        // The price before and after the line's discount: a customer sees
        // what the discount gave.
        d.columns = {goodsCode(), goodsName(40), goodsModel(24), unit(), quantity(u"ls_sl"_s),
                     price(u"ls_dj"_s), price(u"sj"_s, u"折后价"_s), amount(u"ls_zje"_s), note(14)};
        d.amounts = {money(u"本单应收"_s, u"xxyf"_s), money(u"优惠金额"_s, u"xxyh"_s),
                     money(u"实收金额"_s, u"xxsf"_s), money(u"上次欠款"_s, u"khqk"_s),
                     money(u"累计欠款"_s, u"ljqkje"_s)};
        d.capitals = {capitalsOf(u"应收金额（大写）"_s, u"yf"_s),
                      capitalsOf(u"实收金额（大写）"_s, u"sf"_s)};
    } else {
        d.columns = quantityColumns(u"ls_sl"_s);
    }
    return d;
}

DocumentSpec salesReturn(bool withPrices)
{
    DocumentSpec d;
    d.name = withPrices ? u"xsth"_s : u"xsth4"_s;
    d.title = u"顾客退货单"_s;
    d.party = customer();
    d.reference = numberAndDate();
    d.signatures = {u"经手人："_s, u"审核人：[checker]"_s, u"审核日期：[chkrq]"_s, u"客户签收："_s};
    if (withPrices) {
        d.columns = pricedColumns(u"th_sl"_s, u"th_dj"_s, u"th_zje"_s);
        d.amounts = {money(u"上次欠款"_s, u"khqk"_s), money(u"累计欠款"_s, u"ljqkje"_s)};
        d.capitals = {capitalsOf(u"应收金额（大写）"_s, u"yf"_s),
                      capitalsOf(u"实收金额（大写）"_s, u"sf"_s)};
    } else {
        d.columns = quantityColumns(u"th_sl"_s);
    }
    return d;
}

DocumentSpec production(bool receipt)
{
    DocumentSpec d;
    d.name = receipt ? u"scrkd"_s : u"sctkd"_s;
    d.title = receipt ? u"生产入库单"_s : u"次品返工单"_s;
    d.party = {{u"生产部门"_s, u"[deName]"_s}};
    d.reference = numberAndDate();
    d.columns = pricedColumns(u"sc_sl"_s, u"sc_dj"_s, u"sc_zje"_s);
    d.columns[5].caption = u"成本价"_s;
    d.capitals = {capitalsOfTotal(u"金额合计（大写）"_s, u"sc_zje"_s)};
    d.signatures = {u"经手人："_s, u"仓管员："_s, u"部门负责人："_s};
    return d;
}

DocumentSpec requisition(bool issue)
{
    DocumentSpec d;
    d.name = issue ? u"bmlyd"_s : u"bmthd"_s;
    d.title = issue ? u"部门领用单"_s : u"部门退回单"_s;
    d.party = {{issue ? u"领用部门"_s : u"退回部门"_s, u"[deName]"_s}};
    d.reference = numberAndDate();
    d.columns = {goodsCode(),
                 goodsName(36),
                 goodsModel(24),
                 {u"类别"_s, u"gc_name"_s, 16},
                 unit(),
                 quantity(u"ly_sl"_s),
                 price(u"ly_dj"_s, u"成本价"_s),
                 amount(u"ly_zje"_s),
                 note(14)};
    d.capitals = {capitalsOfTotal(u"金额合计（大写）"_s, u"ly_zje"_s)};
    d.signatures = {issue ? u"领用人："_s : u"退回人："_s, u"仓管员："_s, u"部门负责人："_s};
    return d;
}

DocumentSpec stocktake()
{
    DocumentSpec d;
    d.name = u"kcpdd"_s;
    d.title = u"库存盘点单"_s;
    d.reference = numberAndDate(u"盘点日期"_s);
    d.columns = {goodsCode(),
                 goodsName(40),
                 goodsModel(25),
                 unit(),
                 {u"货架"_s, u"hj_name"_s, 15},
                 quantity(u"kc_sl"_s, u"账面数量"_s),
                 quantity(u"pd_sl"_s, u"实盘数量"_s),
                 quantity(u"cysl"_s, u"盈亏数量"_s)};
    d.signatures = {u"盘点人："_s, u"复核人："_s, u"仓库负责人："_s};
    return d;
}

QList<DocumentSpec> documents()
{
    return {purchaseReceipt(true), purchaseReturn(true), sale(true),        salesReturn(true),
            purchaseReceipt(false), purchaseReturn(false), sale(false),     salesReturn(false),
            production(true),       production(false),    requisition(true), requisition(false),
            stocktake()};
}

} // namespace

QStringList documentNames()
{
    QStringList result;
    for (const DocumentSpec &d : documents())
        result << d.name;
    return result;
}

Template documentTemplate(const QString &name)
{
    for (const DocumentSpec &d : documents()) {
        if (d.name == name)
            return build(d);
    }
    throw ReportError(u"没有名为“"_s + name + u"”的单据模板"_s);
}

} // namespace Report::Templates::Build
