/*
 * Builds the descriptors of two StatisticsWindow reports, gross profit on sales and the cost of
 * issued goods, and hands each to its window's constructor. Each descriptor carries the party box,
 * the ledger flags it selects, the keyword and class filters, the document kinds offered as radio
 * choices, a list view of ledger rows and a summary view whose rows come from a Reports query.
 * Columns are plain values built by chaining small helpers that set format, footer and the rights
 * a column's figures need, so both reports share the goods, unit and hidden columns.
 */
#include "tf_xsmltj.h"

#include "tf_rktj.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace StatisticsParts;

// Rights flags a column can ask for; both ORs the two, so a column tagged with it carries the cost
// flag and the sale-price flag at once.
constexpr int cost = Grid::CostRight;
constexpr int salePrice = Grid::SalePriceRight;
constexpr int both = Grid::CostRight | Grid::SalePriceRight;

// Every column starts as text with no rights and no footer; the helpers below change format,
// rights or footer by wrapping the value this returns.
Grid::Column column(const QString &field, const QString &caption, int width,
                    Grid::Format format = Grid::Format::Text, int rights = Grid::NoRight)
{
    Grid::Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.format = format;
    c.rights = rights;
    return c;
}

// Takes the column by value and returns the changed copy, so helpers nest: quantity wraps column,
// and the reports wrap money in summed.
Grid::Column summed(Grid::Column c)
{
    c.footer = {Grid::Footer::Kind::Sum, {}, true};
    return c;
}

// The optional label goes in the footer's second field, as the record-count text does under the
// first column of each view.
Grid::Column counted(Grid::Column c, const QString &label = {})
{
    c.footer = {Grid::Footer::Kind::Count, label, true};
    return c;
}

// Money columns are 85 wide and carry the given rights, but unlike quantity they get a sum footer
// only when wrapped in summed.
Grid::Column money(const QString &field, const QString &caption, int rights)
{
    return column(field, caption, 85, Grid::Format::Money, rights);
}

Grid::Column quantity(const QString &field, const QString &caption)
{
    return summed(column(field, caption, 80, Grid::Format::Quantity));
}

// The same three goods columns lead the list and the summary; only the class caption differs
// between the two reports.
QList<Grid::Column> goodsColumns(const QString &classCaption)
{
    return {column(u"g_sn"_s, u"商品编号"_s, 100), column(u"g_name"_s, u"商品名称"_s, 160),
            column(u"gc_name"_s, classCaption, 100)};
}

QList<Grid::Column> unitColumns()
{
    return {column(u"dw_name"_s, u"单位"_s, 50), column(u"gg_name"_s, u"规格型号"_s, 90),
            column(u"color_name"_s, u"颜色"_s, 60)};
}

// Ledger fields kept in every row but never shown; each uses its field name as its caption because
// no caption is displayed.
QList<Grid::Column> hiddenLedgerColumns()
{
    QList<Grid::Column> columns;
    for (const QString &field : {u"id"_s, u"gl_flag"_s, u"ghs_sn"_s, u"g_jm"_s}) {
        Grid::Column c = column(field, field, 60);
        c.visible = false;
        columns << c;
    }
    return columns;
}

// Sets the radio button that selects the view and its caption; the list views use rDjb and the
// summary views rHzb.
ReportView views(ReportView view, const QString &radio, const QString &caption)
{
    view.radioName = radio;
    view.caption = caption;
    return view;
}

// The summary view gets its own panel and grid names on top of the rHzb radio, so it is shown
// apart from the list grid.
ReportView summaryView(const QString &templateName, const QList<Grid::Column> &columns)
{
    ReportView view = views(listView(templateName, columns), u"rHzb"_s, u"汇总表"_s);
    view.panelName = u"RzPanel_Hzb"_s;
    view.gridName = u"cxGrid2"_s;
    return view;
}

StatisticsDescriptor grossProfit()
{
    StatisticsDescriptor d;
    d.caption = u"销售毛利统计表"_s;
    d.party = customerBox();
    // Customers only: the box offers no departments, and this report sets no departmentFlags,
    // unlike issueCost.
    d.party.withDepartments = false;
    d.partnerFlags = {u"xs"_s, u"xt"_s};
    d.keywordLabel = u"商品或客户地址："_s;
    // The keyword also searches ck_name, the column the list shows as the customer address.
    d.keywordColumns = goodsKeywordColumns() << u"ck_name"_s;
    d.classLabel = u"商品类别："_s;
    d.classJoin = true;
    d.kinds = {{u"所有单据(&X)"_s, {}}, {u"销售出库单(&Y)"_s, u"xs"_s}, {u"顾客退货单(&Z)"_s, u"xt"_s}};
    d.printRights = both;

    QList<Grid::Column> list{counted(column(u"gl_djh"_s, u"单据号"_s, 120), u"记录数："_s),
                             column(u"ghs_name"_s, u"客户名称"_s, 140)};
    list << goodsColumns(u"商品类别"_s) << quantity(u"gl_sl"_s, u"数量"_s)
         << money(u"gl_cbj"_s, u"成本价"_s, cost) << summed(money(u"gl_zcb"_s, u"成本额"_s, cost))
         << money(u"gl_dj"_s, u"销售价"_s, salePrice)
         << summed(money(u"gl_zje"_s, u"销售额"_s, salePrice))
         << summed(money(u"gl_lr"_s, u"毛利"_s, both))
         << counted(column(u"gl_kdrq"_s, u"销售日期"_s, 130)) << unitColumns()
         << column(u"ck_name"_s, u"客户地址"_s, 160) << column(u"t_ph"_s, u"备注"_s, 120)
         << hiddenLedgerColumns();
    d.list = views(listView(u"xsmldjb"_s, list), u"rDjb"_s, u"单据表"_s);

    // The summary shows its figures by the rights the document list asks.
    QList<Grid::Column> summary{counted(column(u"kh_name"_s, u"客户名称"_s, 140), u"记录数："_s)};
    summary << goodsColumns(u"商品类别"_s) << unitColumns()
            << summed(money(u"glzcb"_s, u"销售成本"_s, cost)) << quantity(u"zsl"_s, u"销售数量"_s)
            << summed(money(u"zje"_s, u"销售额"_s, salePrice))
            << summed(money(u"zlr"_s, u"毛利"_s, both))
            << column(u"kh_address"_s, u"客户地址"_s, 160);
    // Summary rows come from Reports::grossProfitSummary run on the window's ledger-row query, not
    // from the list's rows; the lambda only forwards the query.
    d.summary = StatisticsSummary{summaryView(u"xsmlhzb"_s, summary),
                                  [](const Reports::LedgerRowQuery &q) {
                                      return Reports::grossProfitSummary(q);
                                  }};
    // One upper-case prefix per flag in partnerFlags.
    d.viewedPrefixes = {u"XS"_s, u"XT"_s};
    return d;
}

StatisticsDescriptor issueCost()
{
    StatisticsDescriptor d;
    d.caption = u"发货成本统计"_s;
    d.party = customerBox();
    d.partnerFlags = {u"xs"_s, u"xt"_s};
    // Unlike the gross-profit report, this one keeps departments in the party box and adds the
    // requisition flags ly and lt to the customer flags.
    d.departmentFlags = {u"ly"_s, u"lt"_s};
    d.keywordLabel = u"商品名称或编码："_s;
    d.keywordColumns = goodsKeywordColumns();
    d.classLabel = u"商品类别："_s;
    d.classSingleClick = true;
    d.classPlain = true;
    d.classJoin = true;
    d.kinds = {{u"所有单据(&V)"_s, {}},
               {u"销售出库单(&W)"_s, u"xs"_s},
               {u"顾客退货单(&X)"_s, u"xt"_s},
               {u"部门领用单(&Y)"_s, u"ly"_s},
               {u"部门退回单(&Z)"_s, u"lt"_s}};
    d.printRights = both;
    d.titleVariable = true;

    // The document number gets a Text footer that shows only the label, while the date column
    // beside it carries the unlabelled count, so the label and the number read side by side.
    Grid::Column number = column(u"gl_djh"_s, u"单据号"_s, 120);
    number.footer = {Grid::Footer::Kind::Text, u"记录数："_s, true};
    QList<Grid::Column> list{number, counted(column(u"gl_kdrq"_s, u"出库日期"_s, 130)),
                             column(u"ghs_name"_s, u"相关单位"_s, 140)};
    list << goodsColumns(u"类别名称"_s) << money(u"gl_dj"_s, u"单价"_s, salePrice)
         << money(u"gl_cbj"_s, u"成本价"_s, both) << quantity(u"gl_sl"_s, u"数量"_s)
         << summed(money(u"gl_zje"_s, u"总金额"_s, salePrice))
         << summed(money(u"gl_zcb"_s, u"总成本"_s, both)) << unitColumns()
         << column(u"t_ph"_s, u"备注"_s, 120) << hiddenLedgerColumns();
    d.list = views(listView(u"fhcbdjb"_s, list), u"rDjb"_s, u"单据表"_s);

    // The summary here has just a quantity and one summed amount, zje, which needs both rights.
    QList<Grid::Column> summary{counted(column(u"ghs_name"_s, u"相关单位"_s, 140), u"记录数："_s)};
    summary << goodsColumns(u"类别名称"_s) << unitColumns() << quantity(u"zsl"_s, u"数量"_s)
            << summed(money(u"zje"_s, u"成本"_s, both));
    d.summary = StatisticsSummary{summaryView(u"fhcbhzb"_s, summary),
                                  [](const Reports::LedgerRowQuery &q) {
                                      return Reports::issueCostSummary(q);
                                  }};
    // Four prefixes, one for each flag in partnerFlags and departmentFlags.
    d.viewedPrefixes = {u"XS"_s, u"LY"_s, u"XT"_s, u"LT"_s};
    return d;
}

} // namespace

TF_Xsmltj::TF_Xsmltj(QWidget *parent) : StatisticsWindow(grossProfit(), parent) {}

TF_Fhcb::TF_Fhcb(QWidget *parent) : StatisticsWindow(issueCost(), parent) {}
