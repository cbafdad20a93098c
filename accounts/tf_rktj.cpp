/*
 * Defines the StatisticsParts builders shared with the statement windows, and four movement
 * statistics windows, each a StatisticsWindow built from a StatisticsDescriptor. The movement
 * helper turns one Movement record into a descriptor: the party box by side, the partner and
 * department flags, the keyword columns, three document kinds, print rights and the document list.
 * Each constructor passes a braced Movement of eleven values in field order.
 */
#include "tf_rktj.h"

using namespace Qt::Literals::StringLiterals;

namespace StatisticsParts {

ReportPartyBox supplierBox()
{
    ReportPartyBox box;
    box.label = u"供货商/部门："_s;
    box.side = Reports::PartySide::Suppliers;
    // The supplier box also filters on code; the customer box filters on name and shortcode only.
    box.filterFields = {u"name"_s, u"shortcode"_s, u"code"_s};
    box.panelName = u"RzPanelGhs"_s;
    box.gridName = u"cxGridGhs1View"_s;
    box.okName = u"btnGhs2OK"_s;
    box.exitName = u"btnGhs2Exit"_s;
    return box;
}

ReportPartyBox customerBox()
{
    ReportPartyBox box;
    box.label = u"客户/部门："_s;
    box.side = Reports::PartySide::Customers;
    box.filterFields = {u"name"_s, u"shortcode"_s};
    box.panelName = u"RzPanelKh"_s;
    box.gridName = u"cxGridKh1View"_s;
    box.okName = u"btnKhOK"_s;
    box.exitName = u"btnKhExit"_s;
    return box;
}

QStringList goodsKeywordColumns()
{
    return {u"g_sn"_s, u"g_name"_s, u"g_jm"_s};
}

ReportView listView(const QString &templateName, const QList<Grid::Column> &columns)
{
    ReportView view;
    view.panelName = u"RzPanel_Djb"_s;
    view.gridName = u"cxGrid1"_s;
    view.columns = columns;
    view.templateName = templateName;
    // The dataset takes the template's name, so each template reads a dataset named like itself.
    view.dataset = templateName;
    view.printsAllRows = true;
    return view;
}

} // namespace StatisticsParts

namespace {

using namespace StatisticsParts;

// Filled by aggregate initialisation in field order. partnerFlag with partnerItem forms one
// document kind, and departmentFlag with departmentItem forms the other.
struct Movement
{
    QString caption;
    bool suppliers;
    QString partnerFlag;
    QString departmentFlag;
    QString keywordLabel;
    bool notes; // the keyword also searches the notes, and the document note shows
    QString dateCaption;
    QString partnerItem;
    QString departmentItem;
    QString templateName;
    QStringList prefixes;
};

StatisticsDescriptor movement(const Movement &m)
{
    StatisticsDescriptor d;
    d.caption = m.caption;
    d.party = m.suppliers ? supplierBox() : customerBox();
    // Each window has one partner flag and one department flag. The three kinds are all documents
    // (empty flag), the partner movement and the department movement.
    d.partnerFlags = {m.partnerFlag};
    d.departmentFlags = {m.departmentFlag};
    d.keywordLabel = m.keywordLabel;
    d.keywordColumns = goodsKeywordColumns();
    if (m.notes)
        d.keywordColumns << u"gl_note"_s << u"t_ph"_s;
    d.kinds = {{u"所有单据(&X)"_s, {}},
               {m.partnerItem, m.partnerFlag},
               {m.departmentItem, m.departmentFlag}};
    // The issue side shows sale prices: both rights.
    d.printRights = m.suppliers ? int(Grid::CostRight) : Grid::CostRight | Grid::SalePriceRight;
    d.list = listView(m.templateName,
                      StatisticsColumns::movement(m.dateCaption, d.printRights, m.notes));
    // The upper-case prefixes match the two lower-case flags, for example CJ and SC for cj and sc.
    d.viewedPrefixes = m.prefixes;
    return d;
}

} // namespace

// In field order: caption, suppliers, partner flag, department flag, keyword label, notes, date
// caption, partner item, department item, template and prefixes.
TF_Rktj::TF_Rktj(QWidget *parent)
    : StatisticsWindow(movement({u"入库统计表"_s, true, u"cj"_s, u"sc"_s, u"商品及相关信息："_s, true,
                                 u"入库日期"_s, u"采购入库单(&Y)"_s, u"生产入库单(&Z)"_s,
                                 u"rktjb"_s, {u"CJ"_s, u"SC"_s}}),
                       parent)
{
}

TF_Rkthtj::TF_Rkthtj(QWidget *parent)
    : StatisticsWindow(movement({u"退货统计表"_s, true, u"ct"_s, u"st"_s, u"商品名称或编码："_s, false,
                                 u"退货日期"_s, u"采购退单(&Y)"_s, u"次品返工单(&Z)"_s,
                                 u"thtjb"_s, {u"CT"_s, u"ST"_s}}),
                       parent)
{
}

TF_Cktj::TF_Cktj(QWidget *parent)
    : StatisticsWindow(movement({u"出库统计表"_s, false, u"xs"_s, u"ly"_s, u"商品及相关信息："_s, true,
                                 u"出库日期"_s, u"销售出库单(&Y)"_s, u"部门领用单(&Z)"_s,
                                 u"cktjb"_s, {u"XS"_s, u"LY"_s}}),
                       parent)
{
}

TF_Cktktj::TF_Cktktj(QWidget *parent)
    : StatisticsWindow(movement({u"退库统计表"_s, false, u"xt"_s, u"lt"_s, u"商品名称或编码："_s, false,
                                 u"退库日期"_s, u"顾客退货单(&Y)"_s, u"部门退回单(&Z)"_s,
                                 u"tktjb"_s, {u"XT"_s, u"LT"_s}}),
                       parent)
{
}
