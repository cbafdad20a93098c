// The stock reports' list prints: the movement summary (jxchzb) and the
// movement detail (jxcmxb) with the range dates date1 and date2, and the
// stock query (kccx) with its class in goodsclass.

#include "templates_build.h"

using namespace Qt::StringLiterals;

namespace Report::Templates {

namespace {

// This page's money and quantity columns are narrower than the others'.
ListColumn money(const QString &caption, const QString &field, bool total = true)
{
    // Forwards to moneyColumn with 20 as the fourth argument, the narrower size the comment above
    // refers to; total defaults to true.
    return moneyColumn(caption, field, total, 20);
}

// The quantity counterpart: it forwards to qtyColumn with 15, and total also defaults to true.
ListColumn qty(const QString &caption, const QString &field, bool total = true)
{
    return qtyColumn(caption, field, total, 15);
}

} // namespace

// Returns three specs in the order summary, detail, stock. The first two use the date range
// subtitle; the stock query's subtitle shows the goodsclass variable instead.
QList<ListSpec> stockReportListSpecs()
{
    ListSpec summary;
    summary.name = u"jxchzb"_s;
    summary.title = u"进销存汇总表"_s;
    summary.subtitle = rangeSubtitle;
    summary.dataset = u"jxchzb"_s;
    // Four text columns are followed by four quantity/money pairs: opening, in, out and closing.
    // Every pair keeps the default total of true.
    summary.columns = {textColumn(u"商品编号"_s, u"g_sn"_s, 22),
                       textColumn(u"商品名称"_s, u"g_name"_s, 34),
                       textColumn(u"单位"_s, u"dw_name"_s, 10),
                       textColumn(u"规格型号"_s, u"gg_name"_s, 18),
                       qty(u"上期数量"_s, u"gl_kc"_s),
                       money(u"上期金额"_s, u"gl_kczje"_s),
                       qty(u"入库数量"_s, u"rksl"_s),
                       money(u"入库金额"_s, u"rkzje"_s),
                       qty(u"出库数量"_s, u"cksl"_s),
                       money(u"出库金额"_s, u"ckzje"_s),
                       qty(u"期末数量"_s, u"glkc"_s),
                       money(u"期末金额"_s, u"glkczje"_s)};

    ListSpec detail;
    detail.name = u"jxcmxb"_s;
    detail.title = u"进销存明细表"_s;
    detail.subtitle = rangeSubtitle;
    detail.dataset = u"jxcmxb"_s;
    // Only the closing pair (结存) passes total false here; the in and out pairs keep the default.
    detail.columns = {textColumn(u"单据号"_s, u"gl_djh"_s, 28),
                      textColumn(u"开单日期"_s, u"gl_kdrq"_s, 20),
                      textColumn(u"商品编号"_s, u"g_sn"_s, 20),
                      textColumn(u"商品名称"_s, u"g_name"_s, 30),
                      textColumn(u"单据类型"_s, u"dnote"_s, 18),
                      qty(u"入库数量"_s, u"rksl"_s),
                      money(u"入库金额"_s, u"rkje"_s),
                      qty(u"出库数量"_s, u"cksl"_s),
                      money(u"出库金额"_s, u"ckje"_s),
                      qty(u"结存数量"_s, u"gl_kc"_s, false),
                      money(u"结存金额"_s, u"gl_kczje"_s, false)};

    // Unlike the other two specs, this one binds "frxDB_Goods" rather than a dataset named after
    // the spec.
    ListSpec stock;
    stock.name = u"kccx"_s;
    stock.title = u"库存查询"_s;
    stock.subtitle = u"商品类别：[goodsclass]"_s;
    stock.dataset = u"frxDB_Goods"_s;
    // Cost price and minimum stock pass total false; current stock and stock amount keep the
    // default.
    stock.columns = {textColumn(u"商品编号"_s, u"g_sn"_s, 24),
                     textColumn(u"商品名称"_s, u"g_name"_s, 40),
                     textColumn(u"商品类别"_s, u"gc_name"_s, 20),
                     textColumn(u"单位"_s, u"dw_name"_s, 10),
                     textColumn(u"产品规格"_s, u"gg_name"_s, 20),
                     qty(u"当前库存"_s, u"g_kc"_s),
                     money(u"成本价"_s, u"g_pjjj"_s, false),
                     money(u"库存金额"_s, u"kcpjje"_s),
                     qty(u"最低库存"_s, u"g_zdkc"_s, false)};
    return {summary, detail, stock};
}

} // namespace Report::Templates
