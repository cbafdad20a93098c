/*
 * Describes the purchase receipt window as data. makeDescriptor fills a DocumentDescriptor with
 * the entry, pending and query tabs' captions, grids, popups, rights, print templates, form keys
 * and shortcut keys, which the DocumentWindow frame reads. The three overrides add the receipt's
 * own steps: the default supplier, the save and the barcode lookup. The form fields must match the
 * keys registered in purchasing.cpp. Grid, button and label names are object names, and the return
 * window renames some of them.
 */
#include "tf_cgjh.h"

#include "documentcolumns.h"
#include "ledger/documentreads.h"
#include "services/goods.h"

using namespace Qt::Literals::StringLiterals;
using namespace Frames;
using namespace Frames::Columns;

DocumentDescriptor TF_Cgjh::makeDescriptor()
{
    DocumentDescriptor d;
    d.formName = u"TF_Cgjh"_s;
    // The kind "CJ" is also the kind of the receipt's picker, line editor, review member and date
    // member, so all of them work on the same document kind.
    d.kind = u"CJ"_s;
    d.caption = u"采购入库"_s;
    d.tabCaptions[0] = u"采购入库"_s;
    d.tabCaptions[1] = u"待审核采购单"_s;
    d.tabCaptions[2] = u"采购入库查询"_s;

    // ---- Entry tab ------------------------------------------------------
    d.numberLabel = u"jsn"_s;
    d.dateCaption = u"进货日期："_s;
    d.partyCaption = u"供货商："_s;
    d.partyHint = u"输入编号,名称,拼音简码,联系电话,联系地址进行查询"_s;
    d.partyPanelTitle = u"供货商"_s;
    d.partyPanelSearch = u"查找供货商(F2)："_s;
    // Each supplier panel column is given as field, caption and width. The typed search is matched
    // against the filter fields listed next.
    d.partyColumns = {{u"ghs_sn"_s, u"编号"_s, 70},        {u"ghs_name"_s, u"供货商名称"_s, 160},
                      {u"ghs_lxr"_s, u"联系人"_s, 70},     {u"ghs_tele"_s, u"联系电话"_s, 100},
                      {u"ghs_address"_s, u"联系地址"_s, 160}, {u"gt_name"_s, u"供货商类型"_s, 80}};
    d.partyFilterFields = {u"ghs_name"_s, u"ghs_jm"_s, u"ghs_sn"_s, u"ghs_tele"_s, u"ghs_address"_s};
    // The code and name fields give the supplier pair, which defaultParty also returns as number
    // and name.
    d.partyCodeField = u"ghs_sn"_s;
    d.partyNameField = u"ghs_name"_s;
    d.partyAddForm = u"TF_Ghsgl_Add"_s;
    d.partyModifyForm = u"TF_Ghsgl_Modi"_s;
    d.partyAddCaption = u"添加供货商(F8)"_s;
    d.partyRequired = u"请选择供货商！"_s;
    d.partyPrintPrefix = u"ghs"_s;
    d.dueCaption = u"应付金额："_s;
    d.paidCaption = u"实付金额："_s;
    // This is the same settlement word that receiptReviewMember gives the review dialog, so entry
    // and review settle from one list.
    d.settlementWord = u"cg"_s;

    // A grid is built from the view's object name, its columns from the Columns helpers, and a
    // last list of field names, here the unit price and total amount.
    d.entryGrid = {u"cxGridView"_s,
                   {counted(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 160),
                    text(u"dw_name"_s, u"单位"_s, 50), text(u"gg_name"_s, u"规格型号"_s),
                    text(u"color_name"_s, u"颜色"_s, 60), money(u"jh_dj"_s, u"单价"_s, false),
                    quantity(u"jh_sl"_s, u"数量"_s), money(u"jh_zje"_s, u"总金额"_s),
                    text(u"t_ph"_s, u"备注"_s, 100)},
                   {u"jh_dj"_s, u"jh_zje"_s}};
    // Each popup entry pairs a menu item's object name and caption with the object name of the
    // button it belongs to.
    d.entryPopup = {{u"btnRAddOld"_s, u"新增商品(&U)"_s, u"btnAddOld"_s},
                    {u"btnRModi"_s, u"修改商品(&V)"_s, u"btnModi"_s},
                    {u"btnRDel"_s, u"删除商品(&W)"_s, u"btnDel"_s}};
    d.addOldCaption = u"老商品添加(F2)"_s;
    d.addNewCaption = u"新商品添加(F9)"_s;
    d.importCaption = u"单据导入"_s;
    d.importHint = u"模板中标题为红色的列,要求必须输入！"_s;
    d.barcodePanel = true;
    // There are two save questions because the save can go either way: saveEntry's reviewFollows
    // flag decides whether the document is reviewed at once or left pending.
    d.reviewOnSaveQuestion = u"单据保存后将直接审核，是否确认保存？\r\n\r\n"
                             u"保存后如果有问题可以在“采购入库查询”中取消审核！"_s;
    d.pendingSaveQuestion = u"单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n"
                            u"处于“未审核”状态的采购单，可以在“待审核采\r\n\r\n"
                            u"购单”面板中，进行修改及审核操作！"_s;
    // The second template is the print without prices.
    d.documentTemplate = u"cgjh"_s;
    d.documentTemplateWithoutPrice = u"cgjh2"_s;

    // ---- Pending tab ----------------------------------------------------
    d.pendingPartyCaption = u"供货商名称："_s;
    d.pendingPartyLabel = u"供货商："_s;
    d.explanation = {u"说明："_s, u"“待审核”的采购单只有变成“已审核”状态后，"_s,
                     u"才能使库存量、账务等信息发生变化。“已审核”状态"_s,
                     u"的单据不允许再修改，“待审核”的允许修改。"_s};
    d.pendingGrid = {u"cxGrid2View"_s,
                     {counted(u"gl_djh"_s, u"单据号"_s, 110), date(u"j_jhrq"_s, u"开单日期"_s),
                      money(u"j_yfje"_s, u"应付金额"_s), money(u"j_sfje"_s, u"实付金额"_s),
                      money(u"wfje"_s, u"未付金额"_s), text(u"ghs_name"_s, u"供货商"_s, 140),
                      text(u"a_name"_s, u"操作员"_s, 60), text(u"j_note"_s, u"备注"_s, 120)},
                     {u"j_yfje"_s, u"j_sfje"_s, u"wfje"_s}};
    // The pending tab shows the unreviewed documents above and their lines here. The first column
    // of the lines grid, gl_djh, is the document number that ties each line to its document.
    d.pendingLinesGrid = {u"cxGrid3View"_s,
                          {counted(u"gl_djh"_s, u"单据号"_s, 110), text(u"g_sn"_s, u"商品编号"_s),
                           text(u"g_name"_s, u"商品名称"_s, 150), text(u"gg_name"_s, u"规格型号"_s),
                           text(u"color_name"_s, u"颜色"_s, 60), text(u"dw_name"_s, u"单位"_s, 50),
                           money(u"jh_dj"_s, u"单价"_s, false), quantity(u"jh_sl"_s, u"数量"_s),
                           money(u"jh_zje"_s, u"总金额"_s), text(u"t_ph"_s, u"备注"_s, 100),
                           text(u"a_name"_s, u"操作员"_s, 60)},
                          {u"jh_dj"_s, u"jh_zje"_s}};
    d.pendingPopup = {{u"btnRCheck"_s, u"单据审核(&W)"_s, u"reviewOne"_s},
                      {u"btnRView"_s, u"查看单据(&X)"_s, u"btn_ChaKan"_s},
                      {u"btnRDele"_s, u"删除单据(&Y)"_s, u"btn_Dele"_s},
                      {u"btnRExport"_s, u"导出Excel表(&E)"_s, u"btn_Export"_s},
                      {u"btnRPrin"_s, u"打印(&Z)"_s, u"btn_Prin"_s}};
    d.pendingLinesPopup = {{u"btnRAdd"_s, u"增加商品(&X)"_s, u"btnAdd"_s},
                           {u"btnRTab2Modi"_s, u"修改商品(&Y)"_s, u"btnTab2Modi"_s},
                           {u"btnRDele2"_s, u"删除商品 (&Z)"_s, u"btnDele"_s}};
    // Rights are given as a module word and a number. Both pending-tab rights, and the
    // whole-return rights below, are under "cggl".
    d.addGoodsRight = {u"cggl"_s, 16};
    d.deleteRight = {u"cggl"_s, 17};
    d.pendingTemplate = u"cgjhdsh"_s;
    d.pendingDataset = u"cgjhaaa"_s;

    // ---- Query tab ----------------------------------------------------------
    d.queryPartyCaption = u"供货商名称："_s;
    // The query tab offers three views, chosen by the radio buttons rDjb, rHzb and rMxb. The
    // documents and summary views each add a lower grid and label for the selected row, and every
    // view has its own print template and dataset.
    QueryView documents;
    documents.source = QueryView::Source::Documents;
    documents.radioName = u"rDjb"_s;
    documents.caption = u"单据表"_s;
    documents.panelName = u"RzPanel_Djb"_s;
    documents.grid = {u"cxGrid1View"_s,
                      {counted(u"ghs_name"_s, u"供货商名称"_s, 140), date(u"rq"_s, u"日期"_s),
                       text(u"djh"_s, u"单据号"_s, 110), money(u"yfje"_s, u"应付金额"_s),
                       money(u"sfje"_s, u"实付金额"_s), money(u"wfje"_s, u"欠款金额"_s),
                       money(u"yhje"_s, u"优惠金额"_s), text(u"a_name"_s, u"操作员"_s, 60),
                       text(u"dnote"_s, u"备注"_s, 120), text(u"j_checker"_s, u"审核人"_s, 60),
                       date(u"j_chkrq"_s, u"审核日期"_s)},
                      {u"yfje"_s, u"sfje"_s, u"wfje"_s, u"yhje"_s}};
    documents.lowerPanelName = u"RzPanel_Bott2"_s;
    documents.lowerCaption = u"单据的详细信息："_s;
    documents.lowerLabelName = u"djmsg"_s;
    documents.lowerGrid = {u"cxGrid11View"_s,
                           {counted(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 150),
                            text(u"dw_name"_s, u"单位"_s, 50), money(u"gl_dj"_s, u"单价"_s, false),
                            quantity(u"sl"_s, u"数量"_s), money(u"zje"_s, u"总金额"_s),
                            text(u"gg_name"_s, u"产品规格"_s), text(u"t_ph"_s, u"备注"_s, 100),
                            text(u"a_name"_s, u"操作员"_s, 60)},
                           {u"gl_dj"_s, u"zje"_s}};
    documents.printTemplate = u"cgjhdjb"_s;
    documents.printDataset = u"cgjhdjb"_s;
    documents.printTitle = u"供货商采购业务单据表"_s;
    // Only the documents view sets printNeedsRows.
    documents.printNeedsRows = true;

    QueryView summary;
    summary.source = QueryView::Source::Summary;
    summary.radioName = u"rHzb"_s;
    summary.caption = u"汇总表"_s;
    summary.panelName = u"RzPanel_Hzb"_s;
    summary.grid = {u"cxGrid21View"_s,
                    {counted(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 150),
                     text(u"dw_name"_s, u"单位"_s, 50), quantity(u"sl"_s, u"数量"_s),
                     money(u"zje"_s, u"总金额"_s), quantity(u"g_kc"_s, u"库存数量"_s, false),
                     text(u"gg_name"_s, u"规格型号"_s), text(u"color_name"_s, u"颜色"_s, 60),
                     text(u"g_bz"_s, u"备注"_s, 100)},
                    {u"zje"_s}};
    summary.lowerPanelName = u"RzPanel_Bott3"_s;
    summary.lowerCaption = u"单据详细信息："_s;
    summary.lowerLabelName = u"gname"_s;
    summary.lowerGrid = {u"cxGrid22View"_s,
                         {counted(u"ghs_name"_s, u"供货商名称"_s, 140), date(u"gl_kdrq"_s, u"开单日期"_s),
                          text(u"gl_djh"_s, u"单据号"_s, 110), money(u"gl_dj"_s, u"单价"_s, false),
                          quantity(u"gl_sl"_s, u"数量"_s), money(u"gl_zje"_s, u"总金额"_s),
                          text(u"dw_name"_s, u"单位"_s, 50), text(u"gg_name"_s, u"规格型号"_s),
                          text(u"color_name"_s, u"颜色"_s, 60), text(u"gl_checker"_s, u"审核人"_s, 60),
                          date(u"gl_chkrq"_s, u"审核日期"_s), text(u"t_ph"_s, u"备注"_s, 100)},
                         {u"gl_dj"_s, u"gl_zje"_s}};
    summary.printTemplate = u"cgjhhzb"_s;
    summary.printDataset = u"cgjhhzb"_s;

    QueryView detail;
    detail.source = QueryView::Source::Detail;
    detail.radioName = u"rMxb"_s;
    detail.caption = u"明细表"_s;
    detail.panelName = u"RzPanel_Mxb"_s;
    detail.grid = {u"cxGrid35View"_s,
                   {counted(u"gl_kdrq"_s, u"开单日期"_s, 86), text(u"gl_djh"_s, u"单据号"_s, 110),
                    text(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 150),
                    money(u"gl_dj"_s, u"单价"_s, false), quantity(u"gl_sl"_s, u"数量"_s),
                    money(u"gl_zje"_s, u"总金额"_s), text(u"dw_name"_s, u"单位"_s, 50),
                    text(u"gg_name"_s, u"规格型号"_s), text(u"ghs_name"_s, u"供货商名称"_s, 140),
                    text(u"gl_checker"_s, u"审核人"_s, 60), date(u"gl_chkrq"_s, u"审核日期"_s),
                    text(u"t_ph"_s, u"备注"_s, 100)},
                   {u"gl_dj"_s, u"gl_zje"_s}};
    detail.printTemplate = u"cgjhmxb"_s;
    detail.printDataset = u"cgjhmxb"_s;
    // The views are stored in the order documents, summary, detail.
    d.views = {documents, summary, detail};
    d.queryPopup = {{u"btnRView3"_s, u"查看单据(&Y)"_s, u"btn_Chakan3"_s},
                    {u"btnRUnChk"_s, u"取消审核(&Z)"_s, u"btn_UnChk"_s}};
    // The summary lists both the receipt word "cj" and the return word "ct", while the detail
    // lists only "cj". The return window lists only "ct" for both.
    d.summaryFlags = {u"cj"_s, u"ct"_s};
    d.detailFlags = {u"cj"_s};
    // summaryByCode is set here and not by the return window.
    d.summaryByCode = true;
    d.wholeReturnCaption = u"整单退货"_s;
    d.wholeReturnRights = {{u"cggl"_s, 3}, {u"cggl"_s, 4}, {u"cggl"_s, 13}};

    d.allPartiesText = u"全部供货商"_s;
    d.currentPartiesText = u"当前供货商"_s;
    d.allPartiesButton = u"查询全部供货商"_s;
    d.currentPartiesButton = u"查询当前列表中的供货商"_s;

    // ---- Forms --------------------------------------------------------------
    d.pickerForm = u"TF_Cgjh_Add"_s;
    d.lineEditorForm = u"TF_Cgjh_Sele"_s;
    d.newGoodsForm = u"TF_Spxxgl_Add"_s;
    d.importForm = u"TF_Cgjh_Import"_s;
    d.reviewForm = u"TF_Cgjh_Check"_s;
    d.dateForm = u"TF_ModiDateJh"_s;

    // F9 and F5 on every tab, F2 on the first two; the panels take theirs first.
    d.keys = {{Qt::Key_F9, -1, u"btnAddNew"_s},
              {Qt::Key_F5, -1, u"btnOK"_s},
              {Qt::Key_F2, DocumentWindow::EntryTab, u"btnAddOld"_s},
              {Qt::Key_F2, DocumentWindow::PendingTab, u"btnSearch2"_s}};
    return d;
}

TF_Cgjh::TF_Cgjh(QWidget *parent) : DocumentWindow(makeDescriptor(), parent) {}

std::pair<QString, QString> TF_Cgjh::defaultParty()
{
    // Returns the goods service's default supplier as a (number, name) pair.
    return {Goods::getDefaultSupplierSN(), Goods::getDefaultSupplierName()};
}

Documents::Saved TF_Cgjh::saveEntry(const QString &number, const Documents::HeaderInput &header,
                                    bool reviewFollows)
{
    // Forwards the number, the header and the review flag unchanged to
    // Documents::savePurchaseReceipt and returns its Saved result.
    return Documents::savePurchaseReceipt(number, header, reviewFollows);
}

std::optional<Documents::LineInput> TF_Cgjh::barcodeLine(const QString &text)
{
    // Looks up the scanned text through DocumentReads::purchaseBarcodeLine. An empty optional
    // means no line is added.
    return DocumentReads::purchaseBarcodeLine(text);
}
