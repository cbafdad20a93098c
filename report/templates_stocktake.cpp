// The list prints of the stock-taking window: its pending documents and the
// two views of its query tab, with the columns of the grids they print.
// Each binds the dataset of its name; the query views have the range dates
// date1 and date2. The counted, book and difference quantities are summed;
// the valuation price and the gain or loss come only with the detail view,
// and only as far as the cost right lets them into the dataset.

#include "templates_build.h"

using namespace Qt::StringLiterals;

namespace Report::Templates {

namespace {

// 盘点数量, 库存数量, 差异数量: the counts of every stock-taking grid.
QList<ListColumn> countColumns()
{
    return {qtyColumn(u"盘点数量"_s, u"pd_sl"_s), qtyColumn(u"库存数量"_s, u"kc_sl"_s),
            qtyColumn(u"差异数量"_s, u"cysl"_s)};
}

} // namespace

QList<ListSpec> stocktakeListSpecs()
{
    ListSpec pending;
    pending.name = u"kcpddsh"_s;
    pending.title = u"待审核盘点单"_s;
    pending.dataset = u"kcpddsh"_s;
    pending.columns = QList<ListColumn>{textColumn(u"单据号"_s, u"gl_djh"_s, 30),
                                        textColumn(u"盘点日期"_s, u"pd_rq"_s, 22)}
                      + countColumns()
                      + QList<ListColumn>{textColumn(u"操作员"_s, u"a_name"_s, 15),
                                          textColumn(u"备注"_s, u"pd_note"_s, 40)};

    ListSpec documents;
    documents.name = u"kcpddjb"_s;
    documents.title = u"库存盘点单据表"_s;
    documents.subtitle = rangeSubtitle;
    documents.dataset = u"kcpddjb"_s;
    documents.columns = QList<ListColumn>{textColumn(u"单据号"_s, u"djh"_s, 29),
                                          textColumn(u"盘点日期"_s, u"pd_rq"_s, 20)}
                        + countColumns()
                        + QList<ListColumn>{textColumn(u"操作员"_s, u"a_name"_s, 15),
                                            textColumn(u"审核人"_s, u"pd_checker"_s, 15),
                                            textColumn(u"审核日期"_s, u"pd_chkrq"_s, 20),
                                            textColumn(u"备注"_s, u"pd_note"_s, 30)};

    ListSpec detail;
    detail.name = u"kcpdmxb"_s;
    detail.title = u"库存盘点明细表"_s;
    detail.subtitle = rangeSubtitle;
    detail.dataset = u"kcpdmxb"_s;
    detail.columns = QList<ListColumn>{textColumn(u"单据号"_s, u"gl_djh"_s, 29),
                                       textColumn(u"盘点日期"_s, u"pd_rq"_s, 20),
                                       textColumn(u"商品编号"_s, u"g_sn"_s, 22),
                                       textColumn(u"商品名称"_s, u"g_name"_s, 36),
                                       textColumn(u"单位"_s, u"dw_name"_s, 11),
                                       textColumn(u"规格型号"_s, u"gg_name"_s, 18)}
                     + countColumns()
                     + QList<ListColumn>{moneyColumn(u"核算单价"_s, u"g_pjjj"_s, false),
                                         moneyColumn(u"盈亏金额"_s, u"ykje"_s),
                                         textColumn(u"颜色"_s, u"color_name"_s, 13),
                                         textColumn(u"操作员"_s, u"a_name"_s, 15),
                                         textColumn(u"审核人"_s, u"pd_checker"_s, 15),
                                         textColumn(u"审核日期"_s, u"pd_chkrq"_s, 20)};

    return {pending, documents, detail};
}

} // namespace Report::Templates
