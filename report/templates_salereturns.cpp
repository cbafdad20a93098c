// The list prints of the sales returns window: its pending returns and the
// three views of its query tab. Each binds the dataset of its name; the
// query views have the range dates date1 and date2. The pending list shows
// the amounts as stored (negative), the query views as entered.

#include "templates_build.h"

using namespace Qt::StringLiterals;

namespace Report::Templates {

QList<ListSpec> salesReturnListSpecs()
{
    const ListSpec pending = pendingDocumentsList(
        u"xsthdsh"_s, u"待审核顾客退货单"_s, u"xsthdsh"_s,
        {.date = u"th_xsrq"_s,
         .due = u"th_yfje"_s,
         .paid = u"th_sfje"_s,
         .note = u"th_note"_s,
         .partyCaption = u"客户名称"_s,
         .party = u"kh_name"_s});

    ListSpec documents;
    documents.name = u"xsthdjb"_s;
    documents.title = u"顾客退货单据表"_s;
    documents.subtitle = rangeSubtitle;
    documents.dataset = u"xsthdjb"_s;
    documents.columns = {textColumn(u"单据号"_s, u"djh"_s, 29),
                         textColumn(u"开单日期"_s, u"rq"_s, 20),
                         textColumn(u"客户名称"_s, u"kh_name"_s, 36),
                         moneyColumn(u"应付金额"_s, u"yfje"_s),
                         moneyColumn(u"实付金额"_s, u"sfje"_s),
                         moneyColumn(u"欠款金额"_s, u"wfje"_s),
                         textColumn(u"备注"_s, u"dnote"_s, 26),
                         textColumn(u"审核人"_s, u"th_checker"_s, 15),
                         textColumn(u"审核日期"_s, u"th_chkrq"_s, 20)};

    ListSpec summary = goodsSummaryList(u"xsthhzb"_s, u"顾客退货汇总表"_s);

    ListSpec detail;
    detail.name = u"xsthmxb"_s;
    detail.title = u"顾客退货明细表"_s;
    detail.subtitle = rangeSubtitle;
    detail.dataset = u"xsthmxb"_s;
    detail.columns = {textColumn(u"销售日期"_s, u"gl_kdrq"_s, 20),
                      textColumn(u"单据号"_s, u"gl_djh"_s, 29),
                      textColumn(u"商品编号"_s, u"g_sn"_s, 22),
                      textColumn(u"商品名称"_s, u"g_name"_s, 36),
                      textColumn(u"单位"_s, u"dw_name"_s, 11),
                      moneyColumn(u"单价"_s, u"gl_dj"_s, false),
                      qtyColumn(u"数量"_s, u"sl"_s),
                      moneyColumn(u"总金额"_s, u"zje"_s),
                      textColumn(u"规格型号"_s, u"gg_name"_s, 18),
                      textColumn(u"客户名称"_s, u"ghs_name"_s, 30),
                      textColumn(u"审核人"_s, u"gl_checker"_s, 15),
                      textColumn(u"审核日期"_s, u"gl_chkrq"_s, 20),
                      textColumn(u"备注"_s, u"t_ph"_s, 18)};

    return {pending, documents, summary, detail};
}

} // namespace Report::Templates
