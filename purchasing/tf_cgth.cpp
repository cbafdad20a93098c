/*
 * Describes the purchase return window (kind "CT") as a DocumentDescriptor for the DocumentWindow
 * frame, in parallel with the receipt window but with the return's differences. The supplier locks
 * once lines exist, goods need a supplier first, settlement is a fixed text, and setReturnLines
 * supplies the return lines. The pending tab has no line popup, the query range starts from the
 * previous month, and several frame parts are renamed. Beyond the descriptor, the window overrides
 * the default supplier and entryOpened, which turns a receipt number left in the session hand-over
 * into a prefilled return.
 */
#include "tf_cgth.h"

#include "documentcolumns.h"
#include "returnlines.h"
#include "edits.h"
#include "services/goods.h"
#include "services/session.h"

using namespace Qt::Literals::StringLiterals;
using namespace Frames;
using namespace Frames::Columns;

DocumentDescriptor TF_Cgth::makeDescriptor()
{
    DocumentDescriptor d;
    d.formName = u"TF_Cgth"_s;
    d.kind = u"CT"_s;
    d.caption = u"采购退货"_s;
    d.tabCaptions[0] = u"采购退货"_s;
    d.tabCaptions[1] = u"退货审核"_s;
    d.tabCaptions[2] = u"退货查询"_s;

    // ---- Entry tab ------------------------------------------------------
    // The number is today's whatever the document date parameter says.
    d.numberForDocumentDate = false;
    d.dateCaption = u"退货日期："_s;
    d.partyCaption = u"供货商："_s;
    d.partyHint = u"输入编号,名称,拼音简码,联系电话,联系地址进行查询"_s;
    d.partyPanelTitle = u"供货商"_s;
    d.partyPanelSearch = u"查找供货商(F2)："_s;
    d.partyColumns = {{u"ghs_sn"_s, u"编号"_s, 70},        {u"ghs_name"_s, u"供货商名称"_s, 160},
                      {u"ghs_lxr"_s, u"联系人"_s, 70},     {u"ghs_tele"_s, u"联系电话"_s, 100},
                      {u"ghs_address"_s, u"联系地址"_s, 160}, {u"gt_name"_s, u"供货商类型"_s, 80}};
    d.partyFilterFields = {u"ghs_name"_s, u"ghs_jm"_s, u"ghs_sn"_s, u"ghs_tele"_s, u"ghs_address"_s};
    d.partyCodeField = u"ghs_sn"_s;
    d.partyNameField = u"ghs_name"_s;
    // Together these two flags make choosing a supplier a precondition for adding goods, and keep
    // the supplier fixed while the document has lines.
    d.partyLocksWithLines = true;
    d.addNeedsParty = true;
    // Only the supplier modify form is set, with no add form, and F9 below opens it through
    // "partyModify".
    d.partyModifyForm = u"TF_Ghsgl_Modi"_s;
    d.partyRequired = u"请选择供货商！"_s;
    d.partyPrintPrefix = u"ghs"_s;
    d.dueCaption = u"应收金额："_s;
    d.paidCaption = u"实收金额："_s;
    // A fixed settlement text replaces the receipt's settlement word, the same text that
    // returnReviewMember gives its review dialog.
    d.settlementText = u"余款记入应付帐款"_s;
    // The entry tab's line parts are left to setReturnLines, so no entry grid is listed here.
    setReturnLines(d);
    d.documentTemplate = u"cgth"_s;
    d.documentTemplateWithoutPrice = u"cgth2"_s;

    // ---- Pending tab ----------------------------------------------------
    d.pendingPartyCaption = u"供货商信息："_s;
    d.pendingPartyLabel = u"供货商："_s;
    // Amounts as stored: negative.
    d.pendingGrid = {u"cxGrid21View"_s,
                     {counted(u"gl_djh"_s, u"单据号"_s, 110), date(u"th_thrq"_s, u"开单日期"_s),
                      money(u"th_yfje"_s, u"应付金额"_s), money(u"th_sfje"_s, u"实付金额"_s),
                      money(u"wfje"_s, u"未付金额"_s), text(u"ghs_name"_s, u"供货商名称"_s, 140),
                      text(u"a_name"_s, u"操作员"_s, 60), text(u"th_note"_s, u"备注"_s, 120)},
                     {u"th_yfje"_s, u"th_sfje"_s, u"wfje"_s}};
    // The empty list gives pending lines no right-click actions, unlike the receipt window's add,
    // modify and delete entries.
    d.pendingLinesPopup = {};
    d.pendingTemplate = u"cgthdsh"_s;
    d.pendingDataset = u"cgthdsh"_s;

    // ---- Query tab ----------------------------------------------------------
    d.queryPartyCaption = u"供货商/单据号："_s;
    d.rangeFromPreviousMonth = true;
    QueryView documents;
    documents.source = QueryView::Source::Documents;
    documents.radioName = u"rDjb"_s;
    documents.caption = u"单据表"_s;
    documents.panelName = u"RzPanel_Djb"_s;
    // counted takes an optional fourth argument, a caption, which the receipt's grids leave out.
    documents.grid = {u"cxGrid2View"_s,
                      {counted(u"djh"_s, u"单据号"_s, 110, u"单据合计："_s), date(u"rq"_s, u"开单日期"_s),
                       text(u"ghs_name"_s, u"供货商名称"_s, 140), money(u"yfje"_s, u"应付金额"_s),
                       money(u"sfje"_s, u"实付金额"_s), money(u"wfje"_s, u"欠款金额"_s),
                       text(u"a_name"_s, u"操作员"_s, 60), text(u"dnote"_s, u"备注"_s, 120),
                       text(u"th_checker"_s, u"审核人"_s, 60), date(u"th_chkrq"_s, u"审核日期"_s)},
                      {u"yfje"_s, u"sfje"_s, u"wfje"_s}};
    documents.lowerPanelName = u"RzPanel_Bott2"_s;
    documents.lowerCaption = u"单据的详细信息："_s;
    documents.lowerLabelName = u"gname"_s;
    documents.lowerLabelSeparator = u"  "_s;
    // Only the return's documents view sets lowerShowsLines and a separator for its lower label.
    documents.lowerShowsLines = true;
    documents.lowerGrid = {u"cxGrid3View"_s,
                           {counted(u"gl_djh"_s, u"单据号"_s, 110), text(u"g_sn"_s, u"商品编号"_s),
                            text(u"g_name"_s, u"商品名称"_s, 150), text(u"gg_name"_s, u"规格型号"_s),
                            text(u"color_name"_s, u"颜色"_s, 60), text(u"dw_name"_s, u"单位"_s, 50),
                            money(u"th_dj"_s, u"单价"_s, false), quantity(u"th_sl"_s, u"数量"_s),
                            money(u"th_zje"_s, u"总金额"_s), text(u"t_ph"_s, u"备注"_s, 100),
                            text(u"a_name"_s, u"操作员"_s, 60)},
                           {u"th_dj"_s, u"th_zje"_s}};
    documents.printTemplate = u"cgthdjb"_s;
    documents.printDataset = u"cgthdjb"_s;
    documents.printNeedsRows = true;

    QueryView summary;
    summary.source = QueryView::Source::Summary;
    summary.radioName = u"rHzb"_s;
    summary.caption = u"汇总表"_s;
    summary.panelName = u"RzPanel_Hzb"_s;
    summary.grid = {u"cxGrid4View"_s,
                    {counted(u"g_sn"_s, u"商品编号"_s, 100, u"品种合计："_s),
                     text(u"g_name"_s, u"商品名称"_s, 150), text(u"dw_name"_s, u"单位"_s, 50),
                     quantity(u"sl"_s, u"数量"_s), money(u"zje"_s, u"总金额"_s),
                     quantity(u"g_kc"_s, u"库存数量"_s, false), text(u"gg_name"_s, u"规格型号"_s),
                     text(u"color_name"_s, u"颜色"_s, 60), text(u"g_sccs"_s, u"生产厂商"_s, 100),
                     text(u"g_bz"_s, u"备注"_s, 100)},
                    {u"zje"_s}};
    summary.lowerPanelName = u"RzPanel_Bott3"_s;
    summary.lowerCaption = u"商品退货明细："_s;
    summary.lowerLabelName = u"gname2"_s;
    // The lower summary grid takes its columns from returnedGoodsRows, with "供货商名称" as the party
    // column's caption.
    summary.lowerGrid = {u"cxGrid1View"_s, returnedGoodsRows(u"供货商名称"_s), {u"gl_dj"_s, u"zje"_s}};
    summary.printTemplate = u"cgthhzb"_s;
    summary.printDataset = u"cgthhzb"_s;

    QueryView detail;
    detail.source = QueryView::Source::Detail;
    detail.radioName = u"rMxb"_s;
    detail.caption = u"明细表"_s;
    detail.panelName = u"RzPanel_Mxb"_s;
    detail.grid = {u"cxGrid5View"_s,
                   {counted(u"gl_kdrq"_s, u"开单日期"_s, 86), text(u"gl_djh"_s, u"单据号"_s, 110),
                    text(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 150),
                    money(u"gl_dj"_s, u"单价"_s, false), quantity(u"sl"_s, u"数量"_s),
                    money(u"zje"_s, u"总金额"_s), text(u"dw_name"_s, u"单位"_s, 50),
                    text(u"gg_name"_s, u"规格型号"_s), text(u"color_name"_s, u"颜色"_s, 60),
                    text(u"ghs_name"_s, u"供货商名称"_s, 140), text(u"gl_checker"_s, u"审核人"_s, 60),
                    date(u"gl_chkrq"_s, u"审核日期"_s), text(u"t_ph"_s, u"备注"_s, 100)},
                   {u"gl_dj"_s, u"zje"_s}};
    detail.printTemplate = u"cgthmxb"_s;
    detail.printDataset = u"cgthmxb"_s;
    d.views = {documents, summary, detail};
    d.queryPopup = {{u"btnRView3"_s, u"查看单据(&Y)"_s, u"btn_ChaKan"_s},
                    {u"btnRUnChk"_s, u"取消审核(&Z)"_s, u"btn_UnChk"_s}};
    // Both the summary and the detail list only the return word "ct".
    d.summaryFlags = {u"ct"_s};
    d.detailFlags = {u"ct"_s};

    d.allPartiesText = u"全部供货商"_s;
    d.currentPartiesText = u"当前供货商"_s;
    d.allPartiesButton = u"查询全部供货商"_s;
    d.currentPartiesButton = u"查询当前列表中的供货商"_s;

    // ---- Forms --------------------------------------------------------------
    d.pickerForm = u"TF_Cgth_Add"_s;
    d.lineEditorForm = u"TF_Cgth_Sele"_s;
    d.reviewForm = u"TF_Cgth_Check"_s;
    d.dateForm = u"TF_ModiDateJh"_s;

    // The return's own names of the frame's parts; the pending and query
    // tabs' names differ from the receipt's.
    d.renamed = {{u"tchkKey"_s, u"tSptxt"_s},      {u"btnSearch2"_s, u"btnSearch3"_s},
                 {u"btn_ChaKan"_s, u"btn_ChaKan2"_s}, {u"btn_Exit"_s, u"btn_Exit2"_s},
                 {u"btn_Prin"_s, u"btn_Prin2"_s},   {u"tGhsname3"_s, u"tchkKey"_s},
                 {u"btnSearch1"_s, u"btnSearch2"_s}, {u"btnMenu1"_s, u"btnMenu"_s},
                 {u"btn_Chakan3"_s, u"btn_ChaKan"_s}, {u"btn_Prin3"_s, u"btn_Prin"_s},
                 {u"btn_Exit3"_s, u"btn_Exit"_s}};

    // F5 saves and F2 runs the query on every tab, F9 opens the supplier
    // editor on the focused supplier; the supplier panel takes F9 and Esc
    // first, but F5 saves while it shows too.
    d.partyPanelConfirmKey = false;
    d.keys = {{Qt::Key_F5, -1, u"btnOK"_s},
              {Qt::Key_F2, -1, u"btnSearch2"_s},
              {Qt::Key_F9, -1, u"partyModify"_s}};
    return d;
}

TF_Cgth::TF_Cgth(QWidget *parent) : DocumentWindow(makeDescriptor(), parent) {}

std::pair<QString, QString> TF_Cgth::defaultParty()
{
    return {Goods::getDefaultSupplierSN(), Goods::getDefaultSupplierName()};
}

void TF_Cgth::entryOpened()
{
    // The hand-over number is taken and cleared before any check. A missing number or a failed
    // copy then leaves nothing behind for the next time the entry tab opens.
    Session::HandOver &handOver = Session::handOver();
    const QString receipt = handOver.returnDocNumber;
    handOver.returnDocNumber.clear();
    if (receipt.isEmpty())
        return;
    // Copies the named receipt into a return under the entry's current number and date. If no copy
    // comes back, the entry stays as it was.
    const std::optional<Documents::ReturnCopy> copy =
        Documents::copyReceiptForReturn(receipt, entryNumber(), entryDate());
    if (!copy)
        return;
    // The copy's supplier and note are set first. The grid is then loaded from the copy's number,
    // and only after that are the bottom amounts recomputed from the loaded lines.
    setParty(copy->partner, copy->partnerName);
    // The note edit is found by object name and type, so it must exist as a FilteredLineEdit named
    // "tnote".
    findChild<FilteredLineEdit *>(u"tnote"_s)->setText(copy->note);
    openGridViewData(copy->number);
    updateBottomJe();
    // The amount received back: the receipt's amount paid, unless it follows the total.
    if (Session::state().paramPurchasePaidDefault != u"0"_s)
        paidEdit()->setValue(copy->paid);
}
