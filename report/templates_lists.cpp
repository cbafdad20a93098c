// The list prints of the purchase receipt and return windows, declared by
// their columns. Each binds the dataset name and the variables the window
// sets: the pending lists ("cgjhaaa", "cgthdsh") have none; the three query
// views have the range dates date1 and date2, and the receipt's document
// view also its title bTitle. The return's pending list prints its amounts
// as stored (negated), as its grid shows them; its query views print them
// positive, as their reads give them.

#include "templates_build.h"

using namespace Qt::StringLiterals;

namespace Report::Templates {

// Subtitle shared by every range-bound list. [date1] and [date2] are the variables the querying
// window sets.
const QString rangeSubtitle = u"日期：[date1] 至 [date2]"_s;

// Plain column: no format and never totalled.
ListColumn textColumn(const QString &caption, const QString &field, double width)
{
    return {caption, field, width, QString(), false};
}

// Money-formatted column. Callers that pass only caption and field get the total flag and width
// from the declaration's defaults.
ListColumn moneyColumn(const QString &caption, const QString &field, bool total, double width)
{
    return {caption, field, width, u"money"_s, total};
}

// Quantity-formatted column, with the same optional total flag and width as moneyColumn.
ListColumn qtyColumn(const QString &caption, const QString &field, bool total, double width)
{
    return {caption, field, width, u"qty"_s, total};
}

// Lists the documents still waiting for review. It has no subtitle, since no date range applies.
// Only the date, due, paid, note and party fields and their captions vary between callers; the
// document number, unpaid amount wfje and operator columns are fixed.
ListSpec pendingDocumentsList(const QString &name, const QString &title, const QString &dataset,
                              const PendingColumns &c)
{
    ListSpec spec;
    spec.name = name;
    spec.title = title;
    spec.dataset = dataset;
    // Column order is document, date, the three amounts, party, operator, then note.
    spec.columns = {textColumn(u"单据号"_s, u"gl_djh"_s, 30),
                    textColumn(u"开单日期"_s, c.date, 22),
                    moneyColumn(c.dueCaption, c.due),
                    moneyColumn(c.paidCaption, c.paid),
                    moneyColumn(u"未付金额"_s, u"wfje"_s),
                    textColumn(c.partyCaption, c.party, 36),
                    textColumn(u"操作员"_s, u"a_name"_s, 15),
                    textColumn(u"备注"_s, c.note, 30)};
    return spec;
}

// Goods summary over a date range. The dataset has the same name as the report.
ListSpec goodsSummaryList(const QString &name, const QString &title, bool withMaker)
{
    ListSpec spec;
    spec.name = name;
    spec.title = title;
    spec.subtitle = rangeSubtitle;
    spec.dataset = name;
    // The stock column passes total = false, so no sum prints under it, while sl and zje use the
    // column helpers' default flag.
    spec.columns = {textColumn(u"商品编号"_s, u"g_sn"_s, 24),
                    textColumn(u"商品名称"_s, u"g_name"_s, 42),
                    textColumn(u"单位"_s, u"dw_name"_s, 11),
                    qtyColumn(u"数量"_s, u"sl"_s),
                    moneyColumn(u"总金额"_s, u"zje"_s),
                    qtyColumn(u"库存数量"_s, u"g_kc"_s, false),
                    textColumn(u"规格型号"_s, u"gg_name"_s, 22),
                    textColumn(u"颜色"_s, u"color_name"_s, 13)};
    // The maker column goes in only when asked for; cgthhzb asks, cgjhhzb does not. It is appended
    // before the note, so the note stays last either way.
    if (withMaker)
        spec.columns << textColumn(u"生产厂商"_s, u"g_sccs"_s, 22);
    spec.columns << textColumn(u"备注"_s, u"g_bz"_s, 20);
    return spec;
}

namespace {

// The statistics and statement windows' lists of stock-ledger rows: the
// caption as title (or the window's [title]), the range under it.
ListSpec movementList(const QString &name, const QString &title, const QString &dateCaption,
                      bool withClass)
{
    ListSpec spec;
    spec.name = name;
    spec.title = title;
    spec.subtitle = rangeSubtitle;
    // Dataset named the same as the report, as in goodsSummaryList.
    spec.dataset = name;
    spec.columns = {textColumn(u"单据号"_s, u"gl_djh"_s, 29),
                    textColumn(dateCaption, u"gl_kdrq"_s, 20),
                    textColumn(u"相关单位"_s, u"ghs_name"_s, 30),
                    textColumn(u"商品编号"_s, u"g_sn"_s, 22),
                    textColumn(u"商品名称"_s, u"g_name"_s, 36)};
    // Only fhdzd passes withClass; it gets a class column after the goods name.
    if (withClass)
        spec.columns << textColumn(u"类别名称"_s, u"gc_name"_s, 20);
    // Unit price prints without a total, while quantity and amount are totalled. Unit, spec and
    // note follow.
    spec.columns << moneyColumn(u"单价"_s, u"gl_dj"_s, false) << qtyColumn(u"数量"_s, u"gl_sl"_s)
                 << moneyColumn(u"总金额"_s, u"gl_zje"_s) << textColumn(u"单位"_s, u"dw_name"_s, 11)
                 << textColumn(u"规格型号"_s, u"gg_name"_s, 18)
                 << textColumn(u"备注"_s, u"t_ph"_s, 18);
    return spec;
}

QList<ListSpec> statisticsListSpecs()
{
    // Six ledger lists that differ only in name, title, date caption and the class column. fhdzd
    // takes its title from the window's [title] variable rather than a fixed caption.
    return {movementList(u"rktjb"_s, u"入库统计表"_s, u"入库日期"_s, false),
            movementList(u"thtjb"_s, u"退货统计表"_s, u"退货日期"_s, false),
            movementList(u"cktjb"_s, u"出库统计表"_s, u"出库日期"_s, false),
            movementList(u"tktjb"_s, u"退库统计表"_s, u"退库日期"_s, false),
            movementList(u"shdzd"_s, u"收货对帐单"_s, u"开单日期"_s, false),
            movementList(u"fhdzd"_s, u"[title]"_s, u"出库日期"_s, true)};
}

// The gross profit and issue cost statistics: each a document list and a
// summary per goods and party; and the reminders' low-stock list.
QList<ListSpec> costListSpecs()
{
    // Builds a list whose dataset shares its name. range chooses between the date-range subtitle
    // and none; all four lists below pass true.
    const auto spec = [](const QString &name, const QString &title, bool range,
                         const QList<ListColumn> &columns) {
        ListSpec s;
        s.name = name;
        s.title = title;
        s.subtitle = range ? rangeSubtitle : QString();
        s.dataset = name;
        s.columns = columns;
        return s;
    };
    // Unit prices (cost, sale, price) pass false so they print no total. Quantities, amounts,
    // costs and profit are totalled.
    return {
        spec(u"xsmldjb"_s, u"销售毛利统计表"_s, true,
             {textColumn(u"单据号"_s, u"gl_djh"_s, 28), textColumn(u"客户名称"_s, u"ghs_name"_s, 28),
              textColumn(u"商品编号"_s, u"g_sn"_s, 20), textColumn(u"商品名称"_s, u"g_name"_s, 32),
              qtyColumn(u"数量"_s, u"gl_sl"_s), moneyColumn(u"成本价"_s, u"gl_cbj"_s, false),
              moneyColumn(u"成本额"_s, u"gl_zcb"_s), moneyColumn(u"销售价"_s, u"gl_dj"_s, false),
              moneyColumn(u"销售额"_s, u"gl_zje"_s), moneyColumn(u"毛利"_s, u"gl_lr"_s),
              textColumn(u"销售日期"_s, u"gl_kdrq"_s, 20)}),
        spec(u"xsmlhzb"_s, u"销售毛利汇总表"_s, true,
             {textColumn(u"客户名称"_s, u"kh_name"_s, 30), textColumn(u"商品编号"_s, u"g_sn"_s, 20),
              textColumn(u"商品名称"_s, u"g_name"_s, 34), textColumn(u"单位"_s, u"dw_name"_s, 11),
              moneyColumn(u"销售成本"_s, u"glzcb"_s), qtyColumn(u"销售数量"_s, u"zsl"_s),
              moneyColumn(u"销售额"_s, u"zje"_s), moneyColumn(u"毛利"_s, u"zlr"_s)}),
        spec(u"fhcbdjb"_s, u"[title]"_s, true,
             {textColumn(u"单据号"_s, u"gl_djh"_s, 28), textColumn(u"出库日期"_s, u"gl_kdrq"_s, 20),
              textColumn(u"相关单位"_s, u"ghs_name"_s, 28), textColumn(u"商品编号"_s, u"g_sn"_s, 20),
              textColumn(u"商品名称"_s, u"g_name"_s, 32), moneyColumn(u"单价"_s, u"gl_dj"_s, false),
              moneyColumn(u"成本价"_s, u"gl_cbj"_s, false), qtyColumn(u"数量"_s, u"gl_sl"_s),
              moneyColumn(u"总金额"_s, u"gl_zje"_s), moneyColumn(u"总成本"_s, u"gl_zcb"_s)}),
        spec(u"fhcbhzb"_s, u"发货成本汇总表"_s, true,
             {textColumn(u"相关单位"_s, u"ghs_name"_s, 30), textColumn(u"商品编号"_s, u"g_sn"_s, 20),
              textColumn(u"商品名称"_s, u"g_name"_s, 34), textColumn(u"类别名称"_s, u"gc_name"_s, 20),
              textColumn(u"单位"_s, u"dw_name"_s, 11), qtyColumn(u"数量"_s, u"zsl"_s),
              moneyColumn(u"成本"_s, u"zje"_s)}),
    };
}

// No subtitle, since no date range applies. Its dataset, frxDBDataset3, is not named after the
// report. Neither stock column is totalled.
ListSpec lowStockListSpec()
{
    ListSpec s;
    s.name = u"kcbjb"_s;
    s.title = u"商品库存量报警"_s;
    s.dataset = u"frxDBDataset3"_s;
    s.columns = {textColumn(u"商品编号"_s, u"g_sn"_s, 22), textColumn(u"商品名称"_s, u"g_name"_s, 40),
                 textColumn(u"单位"_s, u"dw_name"_s, 11), textColumn(u"规格型号"_s, u"gg_name"_s, 20),
                 textColumn(u"颜色"_s, u"color_name"_s, 12), qtyColumn(u"当前库存"_s, u"kc"_s, false),
                 qtyColumn(u"最低库存"_s, u"g_zdkc"_s, false)};
    return s;
}

// The account ledgers' prints: the detail with its running balance and the
// summary per party, captions by side.
QList<ListSpec> partyLedgerListSpecs()
{
    // The party word prefixes the number and name captions; the side word suffixes the opening,
    // period and closing captions. The paid caption is chosen by comparing side with 应收: passing
    // 应付 gives 本期已付. The running-balance column k_ljje prints without a total.
    const auto detail = [](const QString &name, const QString &title, const QString &party,
                           const QString &side) {
        ListSpec spec;
        spec.name = name;
        spec.title = title;
        spec.subtitle = rangeSubtitle;
        spec.dataset = name;
        spec.columns = {textColumn(party + u"编号"_s, u"k_ghskh"_s, 18),
                        textColumn(party + u"名称"_s, u"party_name"_s, 32),
                        textColumn(u"单据号"_s, u"gl_djh"_s, 28),
                        textColumn(u"开单日期"_s, u"k_rq"_s, 20),
                        textColumn(u"单据类型"_s, u"k_djtxt"_s, 18),
                        moneyColumn(u"期初"_s + side, u"k_qcje"_s),
                        moneyColumn(u"本期"_s + side, u"k_yfje"_s),
                        moneyColumn(side == u"应收" ? u"本期已收"_s : u"本期已付"_s, u"k_sfje"_s),
                        moneyColumn(u"期末"_s + side, u"k_ljje"_s, false),
                        textColumn(u"备注"_s, u"k_note"_s, 26)};
        return spec;
    };
    // Same captions as detail, but every summary reads frxDBDataset2 whatever its name. Here the
    // closing amount wfje is totalled.
    const auto summary = [](const QString &name, const QString &title, const QString &party,
                            const QString &side) {
        ListSpec spec;
        spec.name = name;
        spec.title = title;
        spec.subtitle = rangeSubtitle;
        spec.dataset = u"frxDBDataset2"_s;
        spec.columns = {textColumn(party + u"编号"_s, u"k_ghskh"_s, 20),
                        textColumn(party + u"名称"_s, u"party_name"_s, 40),
                        moneyColumn(u"期初"_s + side, u"qcje"_s),
                        moneyColumn(u"本期"_s + side, u"yfje"_s),
                        moneyColumn(side == u"应收" ? u"本期已收"_s : u"本期已付"_s, u"sfje"_s),
                        moneyColumn(u"期末"_s + side, u"wfje"_s)};
        return spec;
    };
    // Customers pair with the receivable side, suppliers with the payable side. Order: both
    // details, then both summaries.
    return {detail(u"yskmxb"_s, u"应收款明细表"_s, u"客户"_s, u"应收"_s),
            detail(u"yfkmxb"_s, u"应付款明细表"_s, u"供货商"_s, u"应付"_s),
            summary(u"yshzb"_s, u"应收款汇总表"_s, u"客户"_s, u"应收"_s),
            summary(u"yfkhzb"_s, u"应付款汇总表"_s, u"供货商"_s, u"应付"_s)};
}

} // namespace

// The production windows' lists, receipts (scrk) and returns (sctk), over the
// rows their grids show: quantities and costs as signed as the grids show them.
static QList<ListSpec> productionListSpecs()
{
    // Two passes, receipt first. Each pass appends pending, documents, summary and detail, so the
    // result runs scrkdsh, scrkdjb, scrkhzb, scrkmxb, sctkdsh, sctkdjb, sctkhzb, sctkmxb.
    QList<ListSpec> out;
    for (const bool receipt : {true, false}) {
        // Each pass picks its name prefix, title stem and column words from the receipt flag; the
        // rest of the layout is shared.
        const QString prefix = receipt ? u"scrk"_s : u"sctk"_s;
        const QString name = receipt ? u"生产入库"_s : u"次品返工"_s;
        const QString dateWord = receipt ? u"生产日期"_s : u"返工日期"_s;
        const QString qtyWord = receipt ? u"生产数量"_s : u"返工数量"_s;
        const QString deptWord = receipt ? u"生产部门"_s : u"返工部门"_s;

        ListSpec pending;
        pending.name = prefix + u"dsh"_s;
        pending.title = receipt ? u"待审核入库单"_s : u"待审核返工单"_s;
        // Datasets are fixed per list kind (2, 8, 9, 10) and are the same in both passes; only
        // names, titles and captions change.
        pending.dataset = u"frxDBDataset2"_s;
        pending.columns = {textColumn(u"单据号"_s, u"gl_djh"_s, 30), textColumn(dateWord, u"sc_rq"_s, 22),
                           moneyColumn(u"生产成本"_s, u"sc_yfje"_s), textColumn(deptWord, u"de_name"_s, 30),
                           textColumn(u"操作员"_s, u"a_name"_s, 15), textColumn(u"备注"_s, u"sc_note"_s, 40)};

        ListSpec documents;
        documents.name = prefix + u"djb"_s;
        documents.title = name + u"单据表"_s;
        documents.subtitle = rangeSubtitle;
        documents.dataset = u"frxDBDataset8"_s;
        documents.columns = {textColumn(u"单据号"_s, u"djh"_s, 29), textColumn(dateWord, u"sc_rq"_s, 20),
                             qtyColumn(qtyWord, u"zsl"_s), moneyColumn(u"生产成本"_s, u"zje"_s),
                             textColumn(deptWord, u"de_name"_s, 30), textColumn(u"操作员"_s, u"a_name"_s, 15),
                             textColumn(u"备注"_s, u"sc_note"_s, 30),
                             textColumn(u"审核人"_s, u"sc_checker"_s, 15),
                             textColumn(u"审核日期"_s, u"sc_chkrq"_s, 20)};

        ListSpec summary;
        summary.name = prefix + u"hzb"_s;
        summary.title = name + u"汇总表"_s;
        summary.subtitle = rangeSubtitle;
        summary.dataset = u"frxDBDataset9"_s;
        // The department caption here is the fixed 生产部门 in both passes, not deptWord.
        summary.columns = {textColumn(u"生产部门"_s, u"de_name"_s, 30), textColumn(u"商品编号"_s, u"g_sn"_s, 24),
                           textColumn(u"商品名称"_s, u"g_name"_s, 42), textColumn(u"单位"_s, u"dw_name"_s, 11),
                           textColumn(u"规格型号"_s, u"gg_name"_s, 22), qtyColumn(qtyWord, u"zsl"_s),
                           moneyColumn(u"总成本"_s, u"zje"_s)};

        ListSpec detail;
        detail.name = prefix + u"mxb"_s;
        detail.title = name + u"明细表"_s;
        detail.subtitle = rangeSubtitle;
        detail.dataset = u"frxDBDataset10"_s;
        detail.columns = {textColumn(u"单据号"_s, u"gl_djh"_s, 29), textColumn(u"开单日期"_s, u"gl_kdrq"_s, 20),
                          textColumn(u"商品编号"_s, u"g_sn"_s, 22), textColumn(u"商品名称"_s, u"g_name"_s, 36),
                          textColumn(u"单位"_s, u"dw_name"_s, 11), moneyColumn(u"单价"_s, u"gl_dj"_s, false),
                          qtyColumn(u"数量"_s, u"gl_sl"_s), moneyColumn(u"总成本"_s, u"gl_zje"_s),
                          textColumn(deptWord, u"ghs_name"_s, 30), textColumn(u"审核人"_s, u"gl_checker"_s, 15),
                          textColumn(u"审核日期"_s, u"gl_chkrq"_s, 20)};
        // Appending in this order fixes each list's place in the output.
        out << pending << documents << summary << detail;
    }
    return out;
}

QList<ListSpec> listSpecs()
{
    // The pending purchase list reads dataset cgjhaaa, not one named after the report.
    const ListSpec pending = pendingDocumentsList(
        u"cgjhdsh"_s, u"待审核采购单"_s, u"cgjhaaa"_s,
        {.date = u"j_jhrq"_s,
         .due = u"j_yfje"_s,
         .paid = u"j_sfje"_s,
         .note = u"j_note"_s,
         .partyCaption = u"供货商"_s,
         .party = u"ghs_name"_s});

    ListSpec documents;
    documents.name = u"cgjhdjb"_s;
    // Title comes from the window's [bTitle] variable, so one layout can print under different
    // headings.
    documents.title = u"[bTitle]"_s;
    documents.subtitle = rangeSubtitle;
    documents.dataset = u"cgjhdjb"_s;
    documents.columns = {textColumn(u"供货商名称"_s, u"ghs_name"_s, 36),
                         textColumn(u"日期"_s, u"rq"_s, 20),
                         textColumn(u"单据号"_s, u"djh"_s, 29),
                         moneyColumn(u"应付金额"_s, u"yfje"_s),
                         moneyColumn(u"实付金额"_s, u"sfje"_s),
                         moneyColumn(u"欠款金额"_s, u"wfje"_s),
                         moneyColumn(u"优惠金额"_s, u"yhje"_s),
                         textColumn(u"操作员"_s, u"a_name"_s, 15),
                         textColumn(u"备注"_s, u"dnote"_s, 26),
                         textColumn(u"审核人"_s, u"j_checker"_s, 15),
                         textColumn(u"审核日期"_s, u"j_chkrq"_s, 20)};

    // Called without withMaker, so this summary has no maker column.
    ListSpec summary = goodsSummaryList(u"cgjhhzb"_s, u"采购入库汇总表"_s);

    ListSpec detail;
    detail.name = u"cgjhmxb"_s;
    detail.title = u"采购入库明细表"_s;
    detail.subtitle = rangeSubtitle;
    detail.dataset = u"cgjhmxb"_s;
    detail.columns = {textColumn(u"开单日期"_s, u"gl_kdrq"_s, 20),
                      textColumn(u"单据号"_s, u"gl_djh"_s, 29),
                      textColumn(u"商品编号"_s, u"g_sn"_s, 22),
                      textColumn(u"商品名称"_s, u"g_name"_s, 36),
                      moneyColumn(u"单价"_s, u"gl_dj"_s, false),
                      qtyColumn(u"数量"_s, u"gl_sl"_s),
                      moneyColumn(u"总金额"_s, u"gl_zje"_s),
                      textColumn(u"单位"_s, u"dw_name"_s, 11),
                      textColumn(u"规格型号"_s, u"gg_name"_s, 18),
                      textColumn(u"供货商名称"_s, u"ghs_name"_s, 30),
                      textColumn(u"审核人"_s, u"gl_checker"_s, 15),
                      textColumn(u"审核日期"_s, u"gl_chkrq"_s, 20),
                      textColumn(u"备注"_s, u"t_ph"_s, 18)};

    // The goods window's list over the goods it shows.
    ListSpec goods;
    goods.name = u"spxx"_s;
    goods.title = u"商品信息"_s;
    // Subtitle shows the selected goods class from the [goodsclass] variable instead of a date
    // range.
    goods.subtitle = u"商品类别：[goodsclass]"_s;
    goods.dataset = u"frxDB_Goods"_s;
    // Current stock g_kc keeps the default total flag here, whereas goodsSummaryList turns it off.
    // The preset price is not totalled.
    goods.columns = {textColumn(u"商品编号"_s, u"g_sn"_s, 24),
                     textColumn(u"商品名称"_s, u"g_name"_s, 42),
                     textColumn(u"商品类别"_s, u"gc_name"_s, 22),
                     textColumn(u"单位"_s, u"dw_name"_s, 11),
                     textColumn(u"产品规格"_s, u"gg_name"_s, 22),
                     qtyColumn(u"当前库存"_s, u"g_kc"_s),
                     moneyColumn(u"预设售价"_s, u"g_sj"_s, false),
                     textColumn(u"商品条码"_s, u"g_sptm"_s, 28),
                     textColumn(u"备注"_s, u"g_bz"_s, 20)};

    // The supplier and customer windows' lists over the partners they show
    // (the dataset carries every column of the partner).
    const auto partnerList = [](const QString &name, const QString &title, const QString &prefix,
                                const QString &partner, const QString &typeField, const QString &balance) {
        // Field names are the prefix plus a fixed suffix, e.g. "ghs" gives ghs_sn, ghs_name and
        // ghs_lwje. The type field is passed whole, since gt_name and ktname do not follow that
        // pattern. The region z_name is shared by both lists.
        ListSpec list;
        list.name = name;
        list.title = title;
        list.dataset = u"frxDBDataset1"_s;
        list.columns = {textColumn(u"编号"_s, prefix + u"_sn"_s, 16),
                        textColumn(partner + u"名称"_s, prefix + u"_name"_s, 40),
                        textColumn(u"联系人"_s, prefix + u"_lxr"_s, 16),
                        textColumn(u"联系电话"_s, prefix + u"_tele"_s, 26),
                        textColumn(partner + u"类型"_s, typeField, 18),
                        textColumn(u"所属地区"_s, u"z_name"_s, 16),
                        moneyColumn(balance, prefix + u"_lwje"_s),
                        textColumn(u"联系地址"_s, prefix + u"_address"_s, 40),
                        textColumn(u"备注"_s, prefix + u"_note"_s, 30)};
        return list;
    };
    const ListSpec suppliers =
        partnerList(u"ghsxx"_s, u"供货商信息"_s, u"ghs"_s, u"供货商"_s, u"gt_name"_s, u"我方应付金额"_s);
    const ListSpec customers =
        partnerList(u"khxx"_s, u"客户信息"_s, u"kh"_s, u"客户"_s, u"ktname"_s, u"我方应收金额"_s);


    // The purchase return window's lists.
    const ListSpec returnsPending = pendingDocumentsList(
        u"cgthdsh"_s, u"待审核采购退货单"_s, u"cgthdsh"_s,
        {.date = u"th_thrq"_s,
         .due = u"th_yfje"_s,
         .paid = u"th_sfje"_s,
         .note = u"th_note"_s,
         .partyCaption = u"供货商"_s,
         .party = u"ghs_name"_s});

    ListSpec returnsDocuments;
    returnsDocuments.name = u"cgthdjb"_s;
    returnsDocuments.title = u"采购退货单据表"_s;
    returnsDocuments.subtitle = rangeSubtitle;
    returnsDocuments.dataset = u"cgthdjb"_s;
    returnsDocuments.columns = {textColumn(u"单据号"_s, u"djh"_s, 29),
                                textColumn(u"开单日期"_s, u"rq"_s, 20),
                                textColumn(u"供货商名称"_s, u"ghs_name"_s, 36),
                                moneyColumn(u"应付金额"_s, u"yfje"_s),
                                moneyColumn(u"实付金额"_s, u"sfje"_s),
                                moneyColumn(u"欠款金额"_s, u"wfje"_s),
                                textColumn(u"操作员"_s, u"a_name"_s, 15),
                                textColumn(u"备注"_s, u"dnote"_s, 26),
                                textColumn(u"审核人"_s, u"th_checker"_s, 15),
                                textColumn(u"审核日期"_s, u"th_chkrq"_s, 20)};

    // Passes true, so the return summary gains the maker column that the purchase summary lacks.
    ListSpec returnsSummary = goodsSummaryList(u"cgthhzb"_s, u"采购退货汇总表"_s, true);

    // The ledger rows of a return are stored negative; sl and zje are them
    // turned positive.
    ListSpec returnsDetail;
    returnsDetail.name = u"cgthmxb"_s;
    returnsDetail.title = u"采购退货明细表"_s;
    returnsDetail.subtitle = rangeSubtitle;
    returnsDetail.dataset = u"cgthmxb"_s;
    returnsDetail.columns = {textColumn(u"开单日期"_s, u"gl_kdrq"_s, 20),
                             textColumn(u"单据号"_s, u"gl_djh"_s, 29),
                             textColumn(u"商品编号"_s, u"g_sn"_s, 22),
                             textColumn(u"商品名称"_s, u"g_name"_s, 36),
                             moneyColumn(u"单价"_s, u"gl_dj"_s, false),
                             qtyColumn(u"数量"_s, u"sl"_s),
                             moneyColumn(u"总金额"_s, u"zje"_s),
                             textColumn(u"单位"_s, u"dw_name"_s, 11),
                             textColumn(u"规格型号"_s, u"gg_name"_s, 18),
                             textColumn(u"供货商名称"_s, u"ghs_name"_s, 30),
                             textColumn(u"审核人"_s, u"gl_checker"_s, 15),
                             textColumn(u"审核日期"_s, u"gl_chkrq"_s, 20),
                             textColumn(u"备注"_s, u"t_ph"_s, 18)};

    // The requisition window's lists.
    ListSpec lyPending;
    // No subtitle, like the other pending lists.
    lyPending.name = u"bmlydsh"_s;
    lyPending.title = u"待审核领用单"_s;
    lyPending.dataset = u"bmlydsh"_s;
    // Unlike the purchase pending list, this one totals the quantity zsl and the amount zje.
    lyPending.columns = {textColumn(u"单据号"_s, u"gl_djh"_s, 30),
                         textColumn(u"领用日期"_s, u"ly_rq"_s, 22),
                         textColumn(u"领用部门"_s, u"de_name"_s, 30),
                         qtyColumn(u"数量"_s, u"zsl"_s),
                         moneyColumn(u"总金额"_s, u"zje"_s),
                         textColumn(u"操作员"_s, u"a_name"_s, 15),
                         textColumn(u"备注"_s, u"ly_note"_s, 40)};

    ListSpec lyDocuments;
    lyDocuments.name = u"bmlydjb"_s;
    lyDocuments.title = u"部门领用单据表"_s;
    lyDocuments.subtitle = rangeSubtitle;
    lyDocuments.dataset = u"bmlydjb"_s;
    // Document list of requisitions; quantity and amount are totalled, while operator, note and
    // reviewer stay plain.
    lyDocuments.columns = {textColumn(u"单据号"_s, u"djh"_s, 29),
                           textColumn(u"领用日期"_s, u"ly_rq"_s, 20),
                           textColumn(u"领用部门"_s, u"de_name"_s, 30),
                           qtyColumn(u"数量"_s, u"zsl"_s),
                           moneyColumn(u"总金额"_s, u"zje"_s),
                           textColumn(u"操作员"_s, u"a_name"_s, 15),
                           textColumn(u"备注"_s, u"ly_note"_s, 30),
                           textColumn(u"审核人"_s, u"ly_checker"_s, 15),
                           textColumn(u"审核日期"_s, u"ly_chkrq"_s, 20)};

    ListSpec lySummary;
    lySummary.name = u"bmlyhzb"_s;
    lySummary.title = u"部门领用汇总表"_s;
    lySummary.subtitle = rangeSubtitle;
    lySummary.dataset = u"bmlyhzb"_s;
    // Summary per department and goods; the maker column is always present, not chosen by a flag.
    lySummary.columns = {textColumn(u"领用部门"_s, u"de_name"_s, 30),
                         textColumn(u"商品编号"_s, u"g_sn"_s, 24),
                         textColumn(u"商品名称"_s, u"g_name"_s, 42),
                         textColumn(u"单位"_s, u"dw_name"_s, 11),
                         qtyColumn(u"数量"_s, u"zsl"_s),
                         moneyColumn(u"总金额"_s, u"zje"_s),
                         textColumn(u"规格型号"_s, u"gg_name"_s, 22),
                         textColumn(u"生产厂商"_s, u"g_sccs"_s, 24)};

    ListSpec lyDetail;
    lyDetail.name = u"bmlymxb"_s;
    lyDetail.title = u"部门领用明细表"_s;
    lyDetail.subtitle = rangeSubtitle;
    lyDetail.dataset = u"bmlymxb"_s;
    // The department column reads ghs_name, as in the production detail lists. Cost price is left
    // without a total.
    lyDetail.columns = {textColumn(u"领用日期"_s, u"gl_kdrq"_s, 20),
                        textColumn(u"单据号"_s, u"gl_djh"_s, 29),
                        textColumn(u"商品编号"_s, u"g_sn"_s, 22),
                        textColumn(u"商品名称"_s, u"g_name"_s, 36),
                        moneyColumn(u"成本价"_s, u"gl_dj"_s, false),
                        qtyColumn(u"数量"_s, u"gl_sl"_s),
                        moneyColumn(u"金额"_s, u"gl_zje"_s),
                        textColumn(u"单位"_s, u"dw_name"_s, 11),
                        textColumn(u"领用部门"_s, u"ghs_name"_s, 30),
                        textColumn(u"审核人"_s, u"gl_checker"_s, 15),
                        textColumn(u"审核日期"_s, u"gl_chkrq"_s, 20)};

    ListSpec lyCombined;
    lyCombined.name = u"bmlyzhb"_s;
    lyCombined.title = u"部门领用综合查询"_s;
    lyCombined.subtitle = rangeSubtitle;
    lyCombined.dataset = u"bmlyzhb"_s;
    // Three totalled quantities (taken, returned, consumed) side by side, then cost price without
    // a total and the totalled amount.
    lyCombined.columns = {textColumn(u"领用日期"_s, u"rq"_s, 20),
                          textColumn(u"单据号"_s, u"gl_djh"_s, 29),
                          textColumn(u"领用部门"_s, u"de_name"_s, 26),
                          textColumn(u"商品编号"_s, u"g_sn"_s, 22),
                          textColumn(u"商品名称"_s, u"g_name"_s, 36),
                          qtyColumn(u"领用数量"_s, u"ly_sl"_s),
                          qtyColumn(u"退回数量"_s, u"ly_hhsl"_s),
                          qtyColumn(u"消耗数量"_s, u"ly_qxsl"_s),
                          moneyColumn(u"成本价"_s, u"ly_dj"_s, false),
                          moneyColumn(u"金额"_s, u"ly_zje"_s)};

    // The requisition return window's lists, over the rows its grids show.
    ListSpec ltPending;
    ltPending.name = u"bmthdsh"_s;
    ltPending.title = u"待审核退回单"_s;
    ltPending.dataset = u"bmthdsh"_s;
    // The quantity column reads zsl but the amount column reads ly_zje, unlike the requisition
    // pending list's zje.
    ltPending.columns = {textColumn(u"单据号"_s, u"gl_djh"_s, 30),
                         textColumn(u"退回日期"_s, u"ly_rq"_s, 22),
                         textColumn(u"部门名称"_s, u"de_name"_s, 30),
                         qtyColumn(u"退回数量"_s, u"zsl"_s),
                         moneyColumn(u"总金额"_s, u"ly_zje"_s),
                         textColumn(u"操作员"_s, u"a_name"_s, 15),
                         textColumn(u"备注"_s, u"ly_note"_s, 40)};

    ListSpec ltDocuments;
    ltDocuments.name = u"bmthdjb"_s;
    ltDocuments.title = u"部门退回单据表"_s;
    ltDocuments.subtitle = rangeSubtitle;
    ltDocuments.dataset = u"bmthdjb"_s;
    ltDocuments.columns = {textColumn(u"单据号"_s, u"djh"_s, 29),
                           textColumn(u"退回日期"_s, u"ly_rq"_s, 20),
                           textColumn(u"生产部门"_s, u"de_name"_s, 30),
                           qtyColumn(u"退回总数量"_s, u"zsl"_s),
                           moneyColumn(u"总成本"_s, u"zje"_s),
                           textColumn(u"操作员"_s, u"a_name"_s, 15),
                           textColumn(u"备注"_s, u"ly_note"_s, 30),
                           textColumn(u"审核人"_s, u"ly_checker"_s, 15),
                           textColumn(u"审核日期"_s, u"ly_chkrq"_s, 20)};

    ListSpec ltSummary;
    ltSummary.name = u"bmthhzb"_s;
    ltSummary.title = u"部门退回汇总表"_s;
    ltSummary.subtitle = rangeSubtitle;
    ltSummary.dataset = u"bmthhzb"_s;
    ltSummary.columns = {textColumn(u"退回部门"_s, u"de_name"_s, 30),
                         textColumn(u"商品编号"_s, u"g_sn"_s, 24),
                         textColumn(u"商品名称"_s, u"g_name"_s, 42),
                         textColumn(u"单位"_s, u"dw_name"_s, 11),
                         qtyColumn(u"数量"_s, u"zsl"_s),
                         moneyColumn(u"总金额"_s, u"zje"_s),
                         textColumn(u"规格型号"_s, u"gg_name"_s, 22),
                         textColumn(u"生产厂商"_s, u"g_sccs"_s, 24)};

    ListSpec ltDetail;
    ltDetail.name = u"bmthmxb"_s;
    ltDetail.title = u"部门退回明细表"_s;
    ltDetail.subtitle = rangeSubtitle;
    ltDetail.dataset = u"bmthmxb"_s;
    // Same layout as lyDetail, with return captions.
    ltDetail.columns = {textColumn(u"退回日期"_s, u"gl_kdrq"_s, 20),
                        textColumn(u"单据号"_s, u"gl_djh"_s, 29),
                        textColumn(u"商品编号"_s, u"g_sn"_s, 22),
                        textColumn(u"商品名称"_s, u"g_name"_s, 36),
                        moneyColumn(u"成本价"_s, u"gl_dj"_s, false),
                        qtyColumn(u"数量"_s, u"gl_sl"_s),
                        moneyColumn(u"金额"_s, u"gl_zje"_s),
                        textColumn(u"单位"_s, u"dw_name"_s, 11),
                        textColumn(u"退回部门"_s, u"ghs_name"_s, 30),
                        textColumn(u"审核人"_s, u"gl_checker"_s, 15),
                        textColumn(u"审核日期"_s, u"gl_chkrq"_s, 20)};

    // The 20 window lists come first, in this order, followed by the helper lists.
    // lowStockListSpec returns a single spec, so it is wrapped in a list for the + chain.
    return QList<ListSpec>{pending,        documents,        summary,        detail,        goods,
                           suppliers,      customers,        returnsPending, returnsDocuments,
                           returnsSummary, returnsDetail,    lyPending,      lyDocuments,
                           lySummary,      lyDetail,         lyCombined,     ltPending,
                           ltDocuments,    ltSummary,        ltDetail}
           + statisticsListSpecs() + moneyListSpecs() + partyLedgerListSpecs() + costListSpecs()
           + QList<ListSpec>{lowStockListSpec()} + stockReportListSpecs() + productionListSpecs()
           + salesListSpecs() + salesReturnListSpecs() + stocktakeListSpecs();
}

} // namespace Report::Templates
