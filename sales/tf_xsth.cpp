/*
 * Configures the sales returns window. makeDescriptor fills one DocumentDescriptor with the
 * captions, widget names, grids, query views, forms and keys of the DocumentWindow frame, and the
 * constructor hands it to the base. Once the frame exists, the constructor adjusts a few widgets,
 * looking them up by the names this descriptor gives them. The overrides supply the default
 * customer and the customer list. entryOpened takes a sale number left in the session hand-over
 * and pre-fills a return of that whole sale; formClose clears the number so it cannot reach a
 * later opening.
 */
#include "tf_xsth.h"

#include "documentcolumns.h"
#include "returnlines.h"
#include "edits.h"
#include "lookuppanel.h"
#include "services/goods.h"
#include "services/partners.h"
#include "services/session.h"

#include <QLineEdit>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace Frames;
using namespace Frames::Columns;

DocumentDescriptor TF_Xsth::makeDescriptor()
{
    // Built anew on each call and held by no one; the constructor and the tests each get their own
    // copy.
    DocumentDescriptor d;
    d.formName = u"TF_Xsth"_s;
    d.kind = u"XT"_s;
    d.caption = u"顾客退货"_s;
    d.tabCaptions[0] = u"销售退货"_s;
    d.tabCaptions[1] = u"待审核退货单"_s;
    d.tabCaptions[2] = u"退货查询"_s;

    // ---- Entry tab ------------------------------------------------------
    // Today's number at opening; leaving the date renumbers for it.
    d.numberForDocumentDate = false;
    d.numberLabel = u"gldjh"_s;
    d.dateCaption = u"收货日期："_s;
    d.partyCaption = u"客户名称："_s;
    d.partyBox = u"tkh"_s;
    d.partyHint = u"输入编号,名称,拼音简码,联系电话,联系地址进行查询"_s;
    d.partyButton = u"btnSeleGhs"_s;
    d.partyPanel = u"RzPanelKh"_s;
    d.partyPanelTitle = u"客户"_s;
    d.partyPanelSearch = u"查找客户(F2)："_s;
    // Each entry is field, caption and width. The filter fields below also include kh_jm, which
    // has no column, so a customer can be found by it without it being shown.
    d.partyColumns = {{u"kh_sn"_s, u"编号"_s, 70},          {u"kh_name"_s, u"客户名称"_s, 160},
                      {u"kh_lxr"_s, u"联系人"_s, 70},       {u"kh_tele"_s, u"联系电话"_s, 100},
                      {u"kh_address"_s, u"联系地址"_s, 160}, {u"ktname"_s, u"客户类型"_s, 80},
                      {u"z_name"_s, u"所属地区"_s, 80}};
    d.partyFilterFields = {u"kh_name"_s, u"kh_jm"_s,  u"kh_sn"_s,
                           u"kh_tele"_s, u"kh_lxr"_s, u"kh_address"_s};
    d.partyCodeField = u"kh_sn"_s;
    d.partyNameField = u"kh_name"_s;
    // With addNeedsParty, goods can only be added once a customer is chosen. With the lock, the
    // customer cannot change while lines exist.
    d.partyLocksWithLines = true;
    d.addNeedsParty = true;
    // The panel modifies a customer; it adds none.
    d.partyModifyForm = u"TF_Khgl_Modi"_s;
    d.partyRequired = u"请选择客户！"_s;
    d.partyPrintPrefix = u"kh"_s;
    d.dueCaption = u"应收金额："_s;
    d.paidCaption = u"实收金额："_s;
    d.dueFlag = u"lFlag"_s;
    d.settlementText = u"余款记入应付帐款"_s;
    d.costRight = false;
    // The line settings are not set here but by the shared return helper, so they change with it.
    setReturnLines(d);
    d.documentTemplate = u"xsth"_s;
    // Two document templates; the second is the one named for printing without prices.
    d.documentTemplateWithoutPrice = u"xsth4"_s;

    // ---- Pending tab ----------------------------------------------------
    d.pendingPartyCaption = u"客户信息："_s;
    d.pendingPartyLabel = u"客户名称："_s;
    d.pendingByDate = true;
    // Amounts as stored: negative.
    d.pendingGrid = {u"cxGrid21View"_s,
                     {counted(u"gl_djh"_s, u"单据号"_s, 110), date(u"th_xsrq"_s, u"开单日期"_s),
                      money(u"th_yfje"_s, u"应付金额"_s), money(u"th_sfje"_s, u"实付金额"_s),
                      money(u"wfje"_s, u"未付金额"_s), text(u"kh_name"_s, u"客户名称"_s, 140),
                      text(u"a_name"_s, u"操作员"_s, 60), text(u"th_note"_s, u"备注"_s, 120)},
                     {u"th_yfje"_s, u"th_sfje"_s, u"wfje"_s}};
    d.pendingTemplate = u"xsthdsh"_s;
    d.pendingDataset = u"xsthdsh"_s;
    d.dateButtonCaption = u"更改"_s;

    // ---- Query tab ----------------------------------------------------------
    d.queryRangeCaption = u"开单日期："_s;
    d.queryPartyCaption = u"客户/单据号："_s;
    d.rangeFromPreviousMonth = true;
    d.queryKeepsView = true;
    d.queryMatchesNumber = true;
    d.queryUnpaidAsEntered = true;
    // The three views are built one by one and stored in d.views in this order: documents,
    // summary, detail. Each view has its own radio, panel, grid, lower grid and a print template
    // that shares its dataset's name.
    QueryView documents;
    documents.source = QueryView::Source::Documents;
    documents.radioName = u"rDjb"_s;
    documents.caption = u"单据表"_s;
    documents.panelName = u"RzPanel_Djb"_s;
    // 经办人 is bound to a field the list does not deliver: it stays empty.
    documents.grid = {u"cxGrid2View"_s,
                      {counted(u"djh"_s, u"单据号"_s, 110), date(u"rq"_s, u"开单日期"_s),
                       text(u"kh_name"_s, u"客户名称"_s, 140), money(u"yfje"_s, u"应付金额"_s),
                       money(u"sfje"_s, u"实付金额"_s), money(u"wfje"_s, u"欠款金额"_s),
                       money(u"yhje"_s, u"优惠金额"_s), text(u"u_name"_s, u"经办人"_s, 60),
                       text(u"dnote"_s, u"备注"_s, 120), text(u"th_checker"_s, u"审核人"_s, 60),
                       date(u"th_chkrq"_s, u"审核日期"_s)},
                      {u"yfje"_s, u"sfje"_s, u"wfje"_s, u"yhje"_s}};
    documents.lowerPanelName = u"RzPanel_Bott2"_s;
    documents.lowerCaption = u"单据的详细信息："_s;
    documents.lowerLabelName = u"gname"_s;
    documents.lowerLabelSeparator = u"  "_s;
    documents.lowerShowsLines = true;
    // The lower grid of the documents view lists a return's lines. Its price column is money with
    // the extra false argument, as in the other views' price columns.
    documents.lowerGrid = {u"cxGrid3View"_s,
                           {counted(u"gl_djh"_s, u"单据号"_s, 110), text(u"g_sn"_s, u"商品编号"_s),
                            text(u"g_name"_s, u"商品名称"_s, 150), text(u"gg_name"_s, u"规格型号"_s),
                            text(u"color_name"_s, u"颜色"_s, 60), text(u"dw_name"_s, u"单位"_s, 50),
                            money(u"th_dj"_s, u"单价"_s, false), quantity(u"th_sl"_s, u"数量"_s),
                            money(u"th_zje"_s, u"总金额"_s), text(u"t_ph"_s, u"备注"_s, 100),
                            text(u"a_name"_s, u"操作员"_s, 60)},
                           {u"th_dj"_s, u"th_zje"_s}};
    documents.printTemplate = u"xsthdjb"_s;
    documents.printDataset = u"xsthdjb"_s;

    QueryView summary;
    summary.source = QueryView::Source::Summary;
    summary.radioName = u"rHzb"_s;
    summary.caption = u"汇总表"_s;
    summary.panelName = u"RzPanel_Hzb"_s;
    // Quantities in the base unit, whatever unit each line used.
    summary.grid = {u"cxGrid4View"_s,
                    {counted(u"g_sn"_s, u"商品编号"_s, 100),
                     text(u"g_name"_s, u"商品名称"_s, 150), text(u"dw_name"_s, u"单位"_s, 50),
                     quantity(u"sl"_s, u"数量"_s), money(u"zje"_s, u"总金额"_s),
                     quantity(u"g_kc"_s, u"库存数量"_s, false), text(u"gg_name"_s, u"规格型号"_s),
                     text(u"color_name"_s, u"颜色"_s, 60), text(u"g_bz"_s, u"备注"_s, 100)},
                    {u"zje"_s}};
    // The menu serves the goods' rows below, not the goods.
    summary.upperPopup = false;
    summary.lowerPanelName = u"RzPanel_Bott3"_s;
    summary.lowerCaption = u"商品退货明细："_s;
    summary.lowerLabelName = u"gname2"_s;
    // The summary's lower rows come from returnedGoodsRows, captioned for customers. Its last list
    // names gl_dj and zje, which must be fields of those rows.
    summary.lowerGrid = {u"cxGrid1View"_s, returnedGoodsRows(u"客户名称"_s), {u"gl_dj"_s, u"zje"_s}};
    summary.printTemplate = u"xsthhzb"_s;
    summary.printDataset = u"xsthhzb"_s;

    QueryView detail;
    detail.source = QueryView::Source::Detail;
    detail.radioName = u"rMxb"_s;
    detail.caption = u"明细表"_s;
    detail.panelName = u"RzPanel_Mxb"_s;
    detail.grid = {u"cxGrid5View"_s,
                   {counted(u"gl_kdrq"_s, u"销售日期"_s, 86), text(u"gl_djh"_s, u"单据号"_s, 110),
                    text(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 150),
                    text(u"dw_name"_s, u"单位"_s, 50), money(u"gl_dj"_s, u"单价"_s, false),
                    quantity(u"sl"_s, u"数量"_s), money(u"zje"_s, u"总金额"_s),
                    text(u"gg_name"_s, u"规格型号"_s), text(u"color_name"_s, u"颜色"_s, 60),
                    text(u"ghs_name"_s, u"客户名称"_s, 140), text(u"gl_checker"_s, u"审核人"_s, 60),
                    date(u"gl_chkrq"_s, u"审核日期"_s), text(u"t_ph"_s, u"备注"_s, 100)},
                   {u"gl_dj"_s, u"zje"_s}};
    detail.printTemplate = u"xsthmxb"_s;
    detail.printDataset = u"xsthmxb"_s;
    d.views = {documents, summary, detail};
    // Each entry is a button name, a caption whose & marks the accelerator, and the name it acts
    // as. btn_ChaKan is also a new name in the renamed table below.
    d.queryPopup = {{u"btnRView3"_s, u"查看单据(&Y)"_s, u"btn_ChaKan"_s},
                    {u"btnRUnChk"_s, u"取消审核(&Z)"_s, u"btn_UnChk"_s}};
    d.summaryFlags = {u"xt"_s};
    d.detailFlags = {u"xt"_s};

    d.allPartiesText = u"全部客户"_s;
    d.currentPartiesText = u"当前客户"_s;
    d.allPartiesButton = u"查询全部客户"_s;
    d.currentPartiesButton = u"查询当前列表中的客户"_s;

    // ---- Forms --------------------------------------------------------------
    d.pickerForm = u"TF_Xsth_Add"_s;
    d.lineEditorForm = u"TF_Xsth_Sele"_s;
    d.reviewForm = u"TF_Xsth_Check"_s;
    d.dateForm = u"TF_ModiDateXs"_s;

    // The return's own names of the frame's parts: the customer panel's, the
    // amounts', and the pending and query tabs', which differ from the
    // purchase receipt's.
    d.renamed = {{u"tyfje"_s, u"lysje"_s},         {u"tsfje"_s, u"tssje"_s},
                 {u"btnGhsModi"_s, u"btnKhModi"_s},  {u"btnGhsOK"_s, u"btnKhOK"_s},
                 {u"btnGhsExit"_s, u"btnKhExit"_s},  {u"tchkKey"_s, u"tSptxt"_s},
                 {u"btnSearch2"_s, u"btnSearch3"_s}, {u"btn_ChaKan"_s, u"btn_ChaKan2"_s},
                 {u"btn_Exit"_s, u"btn_Exit2"_s},    {u"btn_Prin"_s, u"btn_Prin2"_s},
                 {u"tGhsname3"_s, u"tchkKey"_s},     {u"btnSearch1"_s, u"btnSearch2"_s},
                 {u"btnMenu1"_s, u"btnMenu"_s},      {u"btn_Chakan3"_s, u"btn_ChaKan"_s},
                 {u"btn_Prin3"_s, u"btn_Search"_s},  {u"btn_Exit3"_s, u"btn_Exit"_s}};

    // On every tab: F5 saves (or takes the customer while the panel shows),
    // F2 adds goods to the return being entered; F9 and Esc belong to the
    // open panel.
    d.keys = {{Qt::Key_F5, -1, u"btnOK"_s}, {Qt::Key_F2, -1, u"btnAddOld"_s}};
    return d;
}

TF_Xsth::TF_Xsth(QWidget *parent) : DocumentWindow(makeDescriptor(), parent)
{
    // The pending and query tabs filter by what is typed into their boxes;
    // they have no customer chooser.
    for (const QString &chooser : {u"btnSeleGhs2"_s, u"btnSeleGhs3"_s})
        findChild<QToolButton *>(chooser)->hide();
    // Only the entry tab's customer panel is meant to open while the user types.
    secondPartyPanel()->setShowOnTyping(false);
    // "回车键开始查询": Enter in the query's key box runs the query.
    auto *key = findChild<QLineEdit *>(u"tchkKey"_s);
    key->setPlaceholderText(u"回车键开始查询"_s);
    key->setToolTip(u"回车键开始查询"_s);
    // btnSearch2 here is the new name from the renamed table, not the frame's own button of that
    // name.
    connect(key, &QLineEdit::returnPressed, this, [this] { runCommand(u"btnSearch2"_s); });
    // Gives the customer panel's grid a name of its own.
    partyPanel()->findChild<QWidget *>(u"grid"_s)->setObjectName(u"cxGridKhView"_s);
}

// The default customer as code and name, in the order the frame asks for.
std::pair<QString, QString> TF_Xsth::defaultParty()
{
    return {Goods::getDefaultCustomerSN(), Goods::getDefaultCustomerName()};
}

Db::Rows TF_Xsth::partyRows()
{
    // The rows offered by the customer panel. They must carry the fields that partyColumns and
    // partyFilterFields name.
    return Partners::saleCustomers();
}

void TF_Xsth::entryOpened()
{
    Session::HandOver &handOver = Session::handOver();
    // The number is copied and cleared before any check, so a failed copy is not tried again at
    // the next opening.
    const QString sale = handOver.returnDocNumber;
    handOver.returnDocNumber.clear();
    if (sale.isEmpty())
        return;
    const std::optional<Documents::ReturnCopy> copy =
        Documents::copySaleForReturn(sale, entryNumber(), entryDate());
    if (!copy)
        return;
    setParty(copy->partner, copy->partnerName);
    findChild<FilteredLineEdit *>(u"tnote"_s)->setText(copy->note);
    // Loads the copied lines under the number the copy reports, then updates the bottom amounts
    // from them.
    openGridViewData(copy->number);
    updateBottomJe();
    // The customer is the sale's, even for a sale without lines.
    findChild<QLineEdit *>(descriptor().partyBox)->setEnabled(false);
    findChild<QToolButton *>(descriptor().partyButton)->hide();
    // What the customer is refunded: what the sale collected.
    paidEdit()->setValue(copy->paid);
}

void TF_Xsth::formClose()
{
    // Cleared before the base closes, so an unused sale number is not taken over by the next
    // opening.
    Session::handOver().returnDocNumber.clear();
    DocumentWindow::formClose();
}
