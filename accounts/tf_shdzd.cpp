/*
 * Builds the two statements, 收货对帐单 on the supplier side and 发货对帐单 on the customer side, as
 * StatisticsWindow descriptors from the StatisticsParts builders. Unlike a movement statistics
 * window, each statement covers a movement and its return for both partner and department, giving
 * five document kinds and four viewed prefixes.
 */
#include "tf_shdzd.h"

#include "tf_rktj.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace StatisticsParts;

StatisticsDescriptor shdzd()
{
    StatisticsDescriptor d;
    d.caption = u"收货对帐单"_s;
    d.party = supplierBox();
    d.partnerFlags = {u"cj"_s, u"ct"_s};
    d.departmentFlags = {u"sc"_s, u"st"_s};
    d.keywordLabel = u"商品名称或编码："_s;
    d.keywordColumns = goodsKeywordColumns();
    d.kinds = {{u"所有单据(&V)"_s, {}},
               {u"采购入库单(&W)"_s, u"cj"_s},
               {u"采购退货单(&X)"_s, u"ct"_s},
               {u"生产入库单(&Y)"_s, u"sc"_s},
               {u"次品返工单(&Z)"_s, u"st"_s}};
    d.printRights = Grid::CostRight;
    d.list = listView(u"shdzd"_s,
                      StatisticsColumns::movement(u"开单日期"_s, d.printRights, false, u"备注"_s));
    d.viewedPrefixes = {u"CJ"_s, u"SC"_s, u"CT"_s, u"ST"_s};
    return d;
}

StatisticsDescriptor fhdzd()
{
    StatisticsDescriptor d;
    d.caption = u"发货对帐单"_s;
    d.party = customerBox();
    d.partnerFlags = {u"xs"_s, u"xt"_s};
    d.departmentFlags = {u"ly"_s, u"lt"_s};
    d.keywordLabel = u"商品名称或编码："_s;
    d.keywordColumns = goodsKeywordColumns();
    // Only the delivery statement adds a class box with classJoin set, and a title variable for
    // the print.
    d.classLabel = u"商品类别："_s;
    d.classJoin = true;
    d.kinds = {{u"所有单据(&V)"_s, {}},
               {u"销售出库单(&W)"_s, u"xs"_s},
               {u"顾客退货单(&X)"_s, u"xt"_s},
               {u"部门领用单(&Y)"_s, u"ly"_s},
               {u"部门退回单(&Z)"_s, u"lt"_s}};
    d.printRights = Grid::CostRight | Grid::SalePriceRight;
    d.titleVariable = true;
    // The delivery statement passes one more argument than the receipt statement, whose call
    // leaves it out.
    d.list = listView(u"fhdzd"_s, StatisticsColumns::movement(u"出库日期"_s, d.printRights, false,
                                                             u"备注"_s, true));
    d.viewedPrefixes = {u"XS"_s, u"LY"_s, u"XT"_s, u"LT"_s};
    return d;
}

} // namespace

TF_Shdzd::TF_Shdzd(QWidget *parent) : StatisticsWindow(shdzd(), parent) {}

TF_Fhdzd::TF_Fhdzd(QWidget *parent) : StatisticsWindow(fhdzd(), parent) {}
