// The stock reports' list prints: the movement summary (jxchzb) with the
// range dates date1 and date2.

#include "templates_build.h"

using namespace Qt::StringLiterals;

namespace Report::Templates {

namespace {

ListColumn textColumn(const QString &caption, const QString &field, double width)
{
    return {caption, field, width, QString(), false};
}

ListColumn moneyColumn(const QString &caption, const QString &field, bool total = true)
{
    return {caption, field, 20, u"money"_s, total};
}

ListColumn qtyColumn(const QString &caption, const QString &field, bool total = true)
{
    return {caption, field, 15, u"qty"_s, total};
}

} // namespace

QList<ListSpec> stockReportListSpecs()
{
    ListSpec summary;
    summary.name = u"jxchzb"_s;
    summary.title = u"进销存汇总表"_s;
    summary.subtitle = u"日期：[date1] 至 [date2]"_s;
    summary.dataset = u"jxchzb"_s;
    summary.columns = {textColumn(u"商品编号"_s, u"g_sn"_s, 22),
                       textColumn(u"商品名称"_s, u"g_name"_s, 34),
                       textColumn(u"单位"_s, u"dw_name"_s, 10),
                       textColumn(u"规格型号"_s, u"gg_name"_s, 18),
                       qtyColumn(u"上期数量"_s, u"gl_kc"_s),
                       moneyColumn(u"上期金额"_s, u"gl_kczje"_s),
                       qtyColumn(u"入库数量"_s, u"rksl"_s),
                       moneyColumn(u"入库金额"_s, u"rkzje"_s),
                       qtyColumn(u"出库数量"_s, u"cksl"_s),
                       moneyColumn(u"出库金额"_s, u"ckzje"_s),
                       qtyColumn(u"期末数量"_s, u"glkc"_s),
                       moneyColumn(u"期末金额"_s, u"glkczje"_s)};

    return {summary};
}

} // namespace Report::Templates
