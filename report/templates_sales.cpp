// The list prints of the sales window: its pending sales and the three
// views of its query tab. Each binds the dataset of its name; the query
// views have the range dates date1 and date2, the document view also its
// title bTitle (the customer, or "所有客户", followed by "销售单据").

#include "templates_build.h"

using namespace Qt::StringLiterals;

namespace Report::Templates {

QList<ListSpec> salesListSpecs()
{
    const ListSpec pending = pendingDocumentsList(
        u"spxsdsh"_s, u"待审核销售单"_s, u"spxsdsh"_s,
        {.date = u"ls_xsrq"_s,
         .due = u"ls_yfje"_s,
         .paid = u"ls_sfje"_s,
         .note = u"ls_note"_s,
         .partyCaption = u"客户名称"_s,
         .party = u"kh_name"_s,
         .dueCaption = u"应收金额"_s,
         .paidCaption = u"实收金额"_s});

    ListSpec documents;
    documents.name = u"spxsdjb"_s;
    documents.title = u"[bTitle]"_s;
    documents.subtitle = rangeSubtitle;
    documents.dataset = u"spxsdjb"_s;
    documents.columns = {textColumn(u"客户名称"_s, u"kh_name"_s, 36),
                         textColumn(u"日期"_s, u"rq"_s, 20),
                         textColumn(u"单据号"_s, u"djh"_s, 29),
                         moneyColumn(u"应收金额"_s, u"yfje"_s),
                         moneyColumn(u"实收金额"_s, u"sfje"_s),
                         moneyColumn(u"优惠金额"_s, u"yhje"_s),
                         moneyColumn(u"欠款金额"_s, u"wfje"_s),
                         textColumn(u"操作员"_s, u"a_name"_s, 15),
                         textColumn(u"备注"_s, u"dnote"_s, 26),
                         textColumn(u"审核人"_s, u"ls_checker"_s, 15),
                         textColumn(u"审核日期"_s, u"ls_chkrq"_s, 20)};

    ListSpec summary = goodsSummaryList(u"spxshzb"_s, u"商品销售汇总表"_s);

    ListSpec detail;
    detail.name = u"spxsmxb"_s;
    detail.title = u"商品销售明细表"_s;
    detail.subtitle = rangeSubtitle;
    detail.dataset = u"spxsmxb"_s;
    detail.columns = {textColumn(u"开单日期"_s, u"gl_kdrq"_s, 20),
                      textColumn(u"单据号"_s, u"gl_djh"_s, 29),
                      textColumn(u"商品编号"_s, u"g_sn"_s, 22),
                      textColumn(u"商品名称"_s, u"g_name"_s, 36),
                      moneyColumn(u"单价"_s, u"gl_dj"_s, false),
                      qtyColumn(u"数量"_s, u"gl_sl"_s),
                      moneyColumn(u"总金额"_s, u"gl_zje"_s),
                      moneyColumn(u"毛利"_s, u"lr"_s),
                      textColumn(u"单位"_s, u"dw_name"_s, 11),
                      textColumn(u"规格型号"_s, u"gg_name"_s, 18),
                      textColumn(u"客户名称"_s, u"ghs_name"_s, 30),
                      textColumn(u"审核人"_s, u"gl_checker"_s, 15),
                      textColumn(u"审核日期"_s, u"gl_chkrq"_s, 20),
                      textColumn(u"备注"_s, u"t_ph"_s, 18)};

    return {pending, documents, summary, detail};
}

} // namespace Report::Templates
