/*
 * Builds the sales window's descriptor and supplies the sale-specific hooks that the
 * DocumentWindow frame calls. The descriptor covers the captions, grids, popups, forms and keys of
 * the entry, pending and query tabs. The hooks read the customer code, the entry date, and the due
 * and paid boxes back from the frame. The stock, discount and scan-pay decisions consult
 * Session::state() at each call, so a changed parameter applies the next time a line is scanned or
 * the entry opens. The settlement combo comJsfs at index 1 means the rest of the sale goes on the
 * customer's account; the prepayment question and the printed debt both depend on it.
 */
#include "tf_spxs.h"

#include "datagrid.h"
#include "dialogs.h"
#include "documentcolumns.h"
#include "edits.h"
#include "kitpicker.h"
#include "db/numbers.h"
#include "ledger/balances.h"
#include "ledger/checks.h"
#include "ledger/documentreads.h"
#include "ledger/staging.h"
#include "services/goods.h"
#include "services/partners.h"
#include "services/session.h"
#include "tf_wxfk.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;
using namespace Frames;
using namespace Frames::Columns;

// acceptBarcodeLine shows stockShort when negative stock is not allowed, and stockShortQuestion
// when it is.
const QString TF_Spxs::stockShort = u"库存数量小于销售数量，不能出库！"_s;
const QString TF_Spxs::stockShortQuestion =
    u"库存数量小于销售数量，销售后将产生负库存，继续销售吗?"_s;
// btnWxskClick shows this and opens no payment window when the entry has no lines.
const QString TF_Spxs::noLinesToCollect = u"单据中没有业务发生，不能收款！"_s;

// A fresh value is built on every call, both for the constructor and for lookups from outside, so
// the two always see the same names.
DocumentDescriptor TF_Spxs::makeDescriptor()
{
    DocumentDescriptor d;
    d.formName = u"TF_Spxs"_s;
    d.kind = u"XS"_s;
    d.caption = u"商品销售"_s;
    d.tabCaptions[0] = u"商品销售"_s;
    d.tabCaptions[1] = u"待审核销售单"_s;
    d.tabCaptions[2] = u"商品销售查询"_s;

    // ---- Entry tab ------------------------------------------------------
    d.numberLabel = u"gldjh"_s;
    d.dateCaption = u"出货日期："_s;
    d.partyCaption = u"客户："_s;
    d.partyBox = u"tkh"_s;
    d.partyHint = u"输入编号,名称,拼音简码,联系电话,联系地址进行查询"_s;
    d.partyButton = u"btnSeleGhs"_s;
    d.partyPanel = u"RzPanelKh"_s;
    d.partyPanelTitle = u"客户"_s;
    d.partyPanelSearch = u"查找客户(F2)："_s;
    // Each triple is a field, its caption and its column width; partyCodeField and partyNameField
    // pick kh_sn and kh_name out of these rows.
    d.partyColumns = {{u"kh_sn"_s, u"编号"_s, 70},          {u"kh_name"_s, u"客户名称"_s, 160},
                      {u"kh_lxr"_s, u"联系人"_s, 70},       {u"kh_tele"_s, u"联系电话"_s, 100},
                      {u"kh_address"_s, u"联系地址"_s, 160}, {u"ktname"_s, u"客户类型"_s, 80},
                      {u"z_name"_s, u"所属地区"_s, 80}};
    // The panel's search box matches these fields. The pending and query tabs' customer list, set
    // further down, searches the same fields except kh_lxr.
    d.partyFilterFields = {u"kh_name"_s, u"kh_jm"_s, u"kh_sn"_s, u"kh_tele"_s, u"kh_lxr"_s,
                           u"kh_address"_s};
    d.partyCodeField = u"kh_sn"_s;
    d.partyNameField = u"kh_name"_s;
    d.partyAddForm = u"TF_Khgl_Add"_s;
    d.partyModifyForm = u"TF_Khgl_Modi"_s;
    d.partyAddCaption = u"添加客户(F8)"_s;
    d.partyRequired = u"请选择客户！"_s;
    d.partyPrintPrefix = u"kh"_s;
    d.dueCaption = u"应付金额："_s;
    d.paidCaption = u"实付金额："_s;
    d.settlementWord = u"xs"_s;
    d.dateWithTime = true;
    d.partyAddOrigin = u"xs"_s;
    d.partyPanelF2Filters = true;
    d.renamed = {{u"tsfje"_s, u"tssje"_s},
                 {u"btnImport"_s, u"btnInOut"_s},
                 {u"btnGhsAdd"_s, u"btnKhAdd"_s},
                 {u"btnGhsModi"_s, u"btnKhModi"_s},
                 {u"btnGhsOK"_s, u"btnKhOK"_s},
                 {u"btnGhsExit"_s, u"btnKhExit"_s},
                 {u"tdate1"_s, u"tdate11"_s},
                 {u"tdate2"_s, u"tdate12"_s},
                 {u"tGhsname3"_s, u"tKhName1"_s},
                 {u"RzPanel_Ghs2"_s, u"RzPanel_Kh2"_s},
                 {u"btnSeleGhs2"_s, u"btnSearchGhs"_s},
                 {u"btnSeleGhs3"_s, u"btnGhsSele"_s},
                 {u"btnGhs2OK"_s, u"btnOK2"_s},
                 {u"btnGhs2Exit"_s, u"btnExit2"_s}};
    d.costRight = false;

    // The discount rate is a quantity column shown in fixed format with four decimals, so a rate
    // such as 0.8500 keeps its precision. entryOpened shows or hides it together with sj.
    Grid::Column rate = quantity(u"ls_dzl"_s, u"折扣"_s, false);
    rate.format = Grid::Format::Fixed;
    rate.decimals = 4;
    d.entryGrid = {u"cxGridView"_s,
                   {counted(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 160),
                    text(u"dw_name"_s, u"单位"_s, 50), text(u"gg_name"_s, u"规格型号"_s),
                    text(u"color_name"_s, u"颜色"_s, 60), money(u"ls_dj"_s, u"单价"_s, false), rate,
                    money(u"sj"_s, u"折后价"_s, false), quantity(u"ls_sl"_s, u"数量"_s),
                    money(u"ls_zje"_s, u"总金额"_s), text(u"t_ph"_s, u"备注"_s, 100)},
                   {u"ls_dj"_s, u"sj"_s, u"ls_zje"_s}};
    d.entryPopup = {{u"btnRAddOld"_s, u"增加商品(&T)"_s, u"btnAddOld"_s},
                    {u"btnRModi"_s, u"修改商品(&U)"_s, u"btnModi"_s},
                    {u"btnRDel"_s, u"删除商品(&V)"_s, u"btnDel"_s}};
    d.addOldCaption = u"商品添加(F2)"_s;
    d.importCaption = u"单据导入"_s;
    d.importHint = u"模板中标题为红色的列,要求必须输入！"_s;
    d.barcodePanel = true;
    // btnAddNew never reaches the frame's generic handling, because runExtraCommand catches it and
    // issues a kit. Both gift commands open TF_Spxs_Add2, one on the entry tab and one on the
    // pending tab.
    d.extraCommands = {
        {u"btnAddNew"_s, u"材料套料出库(F3)"_s, u"TF_Spxs_Clsele"_s, EntryTab, {}, {}},
        {u"btnZpAdd"_s, u"添加赠品"_s, u"TF_Spxs_Add2"_s, EntryTab, d.importHint, {}},
        {u"btnZpAdd2"_s, u"添加赠品"_s, u"TF_Spxs_Add2"_s, PendingTab, {}, {}}};
    d.reviewOnSaveQuestion = u"单据保存后将直接审核，是否确认保存？\r\n\r\n"
                             u"保存后如果有问题可以在“商品销售查询”中取消审核！"_s;
    d.pendingSaveQuestion = u"单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n"
                            u"处于“未审核”状态的单据，可以在“待审核\r\n\r\n"
                            u"单据”面板中，进行修改及审核操作！"_s;
    d.documentTemplate = u"spxs"_s;
    d.documentTemplateWithoutPrice = u"spxs4"_s;

    // ---- Pending tab ----------------------------------------------------
    d.pendingPartyCaption = u"客户名称："_s;
    d.pendingPartyLabel = u"客户名称："_s;
    // The pending tab shows these lines in order as its explanation text.
    d.explanation = {u"说明："_s, u"“待审核”的销售单不会使库存减少，"_s,
                     u"不影响帐务，且允许修改。“已审核”的单据会影响"_s, u"帐务，且不允许修改。"_s};
    d.pendingGrid = {u"cxGrid2View"_s,
                     {counted(u"gl_djh"_s, u"单据号"_s, 110), date(u"ls_xsrq"_s, u"开单日期"_s),
                      money(u"ls_yfje"_s, u"应收金额"_s), money(u"ls_sfje"_s, u"实收金额"_s),
                      money(u"wfje"_s, u"未付金额"_s), text(u"kh_name"_s, u"客户名称"_s, 140),
                      text(u"a_name"_s, u"操作员"_s, 60), text(u"ls_note"_s, u"备注"_s, 120)},
                     {u"ls_yfje"_s, u"ls_sfje"_s, u"wfje"_s}};
    d.pendingLinesGrid = {u"cxGrid3View"_s,
                          {counted(u"gl_djh"_s, u"单据号"_s, 110), text(u"g_sn"_s, u"商品编号"_s),
                           text(u"g_name"_s, u"商品名称"_s, 150), text(u"gg_name"_s, u"规格型号"_s),
                           text(u"color_name"_s, u"颜色"_s, 60), text(u"dw_name"_s, u"单位"_s, 50),
                           money(u"ls_dj"_s, u"单价"_s, false), quantity(u"ls_sl"_s, u"数量"_s),
                           money(u"ls_zje"_s, u"总金额"_s), text(u"t_ph"_s, u"备注"_s, 100),
                           text(u"a_name"_s, u"操作员"_s, 60)},
                          {u"ls_dj"_s, u"ls_zje"_s}};
    d.pendingPopup = {{u"btnRCheck"_s, u"单据审核(&W)"_s, u"reviewOne"_s},
                      {u"btnRView"_s, u"查看单据(&X)"_s, u"btn_ChaKan"_s},
                      {u"btnRDele"_s, u"删除单据(&Y)"_s, u"btn_Dele"_s},
                      {u"btnRExport"_s, u"导出Excel表(&E)"_s, u"btn_Export"_s},
                      {u"btnRPrin"_s, u"打印(&Z)"_s, u"btn_Prin"_s}};
    d.pendingLinesPopup = {{u"btnRAdd"_s, u"增加商品(&X)"_s, u"btnAdd"_s},
                           {u"btnRTab2Modi"_s, u"修改商品(&Y)"_s, u"btnTab2Modi"_s},
                           {u"btnRDele2"_s, u"删除商品(&Z)"_s, u"btnDele"_s}};
    d.addGoodsRight = {u"xsgl"_s, 16};
    d.deleteRight = {u"xsgl"_s, 17};
    d.pendingTemplate = u"spxsdsh"_s;
    d.pendingDataset = u"spxsdsh"_s;

    // ---- Query tab ----------------------------------------------------------
    d.queryPartyCaption = u"客户名称："_s;
    // The query tab's three views are listed in d.views in this order: documents (rDjb), summary
    // (rHzb) and detail (rMxb). Each view has its own grid, a lower grid for the focused row, and
    // its own print template.
    QueryView documents;
    documents.source = QueryView::Source::Documents;
    documents.radioName = u"rDjb"_s;
    documents.caption = u"单据表"_s;
    documents.panelName = u"RzPanel_Djb"_s;
    documents.grid = {u"cxGrid11View"_s,
                      {counted(u"kh_name"_s, u"客户名称"_s, 140), date(u"rq"_s, u"日期"_s),
                       text(u"djh"_s, u"单据号"_s, 110), money(u"yfje"_s, u"应收金额"_s),
                       money(u"sfje"_s, u"实收金额"_s), money(u"yhje"_s, u"优惠金额"_s),
                       money(u"wfje"_s, u"欠款金额"_s), text(u"a_name"_s, u"操作员"_s, 60),
                       text(u"dnote"_s, u"备注"_s, 120), text(u"ls_checker"_s, u"审核人"_s, 60),
                       date(u"ls_chkrq"_s, u"审核日期"_s)},
                      {u"yfje"_s, u"sfje"_s, u"yhje"_s, u"wfje"_s}};
    documents.lowerPanelName = u"RzPanel_Bott2"_s;
    documents.lowerCaption = u"单据的详细信息："_s;
    documents.lowerLabelName = u"khmsg"_s;
    documents.lowerGrid = {u"cxGrid12View"_s,
                           {counted(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 150),
                            text(u"dw_name"_s, u"单位"_s, 50), money(u"gl_dj"_s, u"单价"_s, false),
                            quantity(u"sl"_s, u"数量"_s), money(u"zje"_s, u"总金额"_s),
                            text(u"gg_name"_s, u"商品规格"_s), text(u"t_ph"_s, u"备注"_s, 100),
                            text(u"a_name"_s, u"操作员"_s, 60)},
                           {u"gl_dj"_s, u"zje"_s}};
    documents.printTemplate = u"spxsdjb"_s;
    documents.printDataset = u"spxsdjb"_s;
    documents.printTitle = u"销售单据"_s;
    documents.printTitlePartyDefault = u"所有客户"_s;
    // Only the documents view sets printNeedsRows.
    documents.printNeedsRows = true;

    QueryView summary;
    summary.source = QueryView::Source::Summary;
    summary.radioName = u"rHzb"_s;
    summary.caption = u"汇总表"_s;
    summary.panelName = u"RzPanel_Hzb"_s;
    summary.grid = {u"cxGrid33View"_s,
                    {counted(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 150),
                     text(u"dw_name"_s, u"单位"_s, 50), quantity(u"sl"_s, u"数量"_s),
                     money(u"zje"_s, u"总金额"_s), quantity(u"g_kc"_s, u"库存数量"_s, false),
                     text(u"gg_name"_s, u"规格型号"_s), text(u"color_name"_s, u"颜色"_s, 60),
                     text(u"g_bz"_s, u"备注"_s, 100)},
                    {u"zje"_s}};
    summary.lowerPanelName = u"RzPanel_Bott3"_s;
    summary.lowerCaption = u"单据详细信息："_s;
    summary.lowerLabelName = u"gname"_s;
    summary.lowerGrid = {u"cxGrid34View"_s,
                         {counted(u"ghs_name"_s, u"客户名称"_s, 140), text(u"gl_djh"_s, u"单据号"_s, 110),
                          date(u"gl_kdrq"_s, u"开单日期"_s), money(u"gl_dj"_s, u"单价"_s, false),
                          quantity(u"gl_sl"_s, u"数量"_s), money(u"gl_zje"_s, u"总金额"_s),
                          text(u"dw_name"_s, u"单位"_s, 50), text(u"gg_name"_s, u"规格型号"_s),
                          text(u"color_name"_s, u"颜色"_s, 60), text(u"gl_checker"_s, u"审核人"_s, 60),
                          date(u"gl_chkrq"_s, u"审核日期"_s), text(u"t_ph"_s, u"备注"_s, 100)},
                         {u"gl_dj"_s, u"gl_zje"_s}};
    summary.printTemplate = u"spxshzb"_s;
    summary.printDataset = u"spxshzb"_s;

    QueryView detail;
    detail.source = QueryView::Source::Detail;
    detail.radioName = u"rMxb"_s;
    detail.caption = u"明细表"_s;
    detail.panelName = u"RzPanel_Mxb"_s;
    // The detail view's count cell carries its caption without a count.
    detail.grid = {u"cxGrid5View"_s,
                   {countCaption(u"gl_kdrq"_s, u"开单日期"_s, 86), text(u"gl_djh"_s, u"单据号"_s, 110),
                    text(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 150),
                    money(u"gl_dj"_s, u"单价"_s, false), quantity(u"gl_sl"_s, u"数量"_s),
                    money(u"gl_zje"_s, u"总金额"_s), money(u"lr"_s, u"毛利"_s),
                    text(u"dw_name"_s, u"单位"_s, 50), text(u"gg_name"_s, u"规格型号"_s),
                    text(u"color_name"_s, u"颜色"_s, 60), text(u"ghs_name"_s, u"客户名称"_s, 140),
                    text(u"gl_checker"_s, u"审核人"_s, 60), date(u"gl_chkrq"_s, u"审核日期"_s),
                    text(u"t_ph"_s, u"备注"_s, 100)},
                   {u"gl_dj"_s, u"gl_zje"_s, u"lr"_s}};
    detail.printTemplate = u"spxsmxb"_s;
    detail.printDataset = u"spxsmxb"_s;
    // The order here is the order of the views in the query tab.
    d.views = {documents, summary, detail};
    d.queryPopup = {{u"btnRView3"_s, u"查看单据(&Y)"_s, u"btn_Chakan3"_s},
                    {u"btnRUnChk"_s, u"取消审核(&Z)"_s, u"btn_UnChk"_s}};
    d.summaryFlags = {u"xs"_s};
    d.detailFlags = {u"xs"_s};
    d.detailByDate = true;
    d.wholeReturnCaption = u"整单退货"_s;
    d.wholeReturnRights = {{u"xsgl"_s, 3}, {u"xsgl"_s, 4}, {u"xsgl"_s, 13}};

    // The customer list of the pending and query tabs.
    d.allPartiesText = u"全部客户"_s;
    d.currentPartiesText = u"当前客户"_s;
    d.secondPartyFilterFields = {u"kh_name"_s, u"kh_jm"_s, u"kh_sn"_s, u"kh_tele"_s, u"kh_address"_s};
    d.queryChooserKeepsFilter = true;
    d.secondPanelAllButtons = false;

    // ---- Forms --------------------------------------------------------------
    d.pickerForm = u"TF_Spxs_Add"_s;
    d.lineEditorForm = u"TF_Spxs_Sele"_s;
    d.importForm = u"TF_Spxs_Import"_s;
    d.reviewForm = u"TF_Spxs_Check"_s;
    d.dateForm = u"TF_ModiDateXs"_s;

    // F5 saves, F2 adds goods and F3 issues a kit on every tab; the panels
    // take theirs first.
    d.keys = {{Qt::Key_F5, -1, u"btnOK"_s},
              {Qt::Key_F2, -1, u"btnAddOld"_s},
              {Qt::Key_F3, -1, u"btnAddNew"_s}};
    // 微信收款 while its button is shown.
    d.keys.append({Qt::Key_F6, -1, u"btnWxsk"_s});
    return d;
}

// The descriptor is built before the base class is constructed. The 微信收款 button starts hidden, and
// entryOpened decides whether it shows.
TF_Spxs::TF_Spxs(QWidget *parent) : DocumentWindow(makeDescriptor(), parent)
{
    addEntryButton(u"btnWxsk"_s, u"微信收款(F6)"_s, [this] { btnWxskClick(); })->hide();
}

std::pair<QString, QString> TF_Spxs::defaultParty()
{
    // A new entry starts with the default customer's code and name, which come from the Goods
    // service.
    return {Goods::getDefaultCustomerSN(), Goods::getDefaultCustomerName()};
}

Db::Rows TF_Spxs::partyRows()
{
    // These rows fill the customer panel and list, and are filtered by partyFilterFields.
    return Partners::saleCustomers();
}

// The prepayment warning for a sale whose rest goes on the customer's account.
QString TF_Spxs::partyQuestion()
{
    // An empty text means there is no question. That is the result when comJsfs is missing or is
    // not at index 1. Otherwise the amount left on account (due minus paid) is passed with the
    // customer code, so due 500 with paid 200 passes 300.
    auto *settlement = findChild<QComboBox *>(u"comJsfs"_s);
    if (!settlement || settlement->currentIndex() != 1)
        return {};
    return Ledger::prepaymentShortQuestion(partyCode(), dueEdit()->value() - paidEdit()->value());
}

Documents::Saved TF_Spxs::saveEntry(const QString &number, const Documents::HeaderInput &header,
                                    bool reviewFollows)
{
    // Saving passes the frame's number, header and review flag straight to Documents::saveSale.
    return Documents::saveSale(number, header, reviewFollows);
}

std::optional<Documents::LineInput> TF_Spxs::barcodeLine(const QString &text)
{
    // The line is resolved with the current customer and entry date, so the same barcode can give
    // a different price under another customer or date.
    return DocumentReads::saleBarcodeLine(text, partyCode(), entryDate());
}

// The stock must cover the base quantity the line takes.
bool TF_Spxs::acceptBarcodeLine(const Documents::LineInput &line)
{
    // The check compares the stock with the base quantity: 2 units of a package with factor 12
    // need 24 in stock. When stock is short and negative stock is not allowed, the line is refused
    // after a message. When it is allowed, the line is kept only on a Yes.
    if (Staging::goodsStock(line.goods) >= line.qty * line.factor)
        return true;
    Dialogs::MessageService &messages = Dialogs::messages();
    if (!Session::isTrue(Session::state().paramAllowZeroStockIssue)) {
        messages.information(stockShort);
        return false;
    }
    return messages.question(stockShortQuestion) == Dialogs::Answer::Yes;
}

// The discount columns show with paramDiscounts and the sale price right.
void TF_Spxs::entryOpened()
{
    // The discount columns show only when both the discounts parameter and the right to see sale
    // prices are on.
    const Session::State &s = Session::state();
    const bool shown = Session::isTrue(s.paramDiscounts) && Session::isTrue(s.rightShowSalePrice);
    DataGrid *g = grid(u"cxGridView"_s);
    g->setColumnVisible(u"ls_dzl"_s, shown);
    g->setColumnVisible(u"sj"_s, shown);
    // 微信收款 shows only when scan pay is on and both the merchant id and the merchant key are filled
    // in.
    button(u"btnWxsk"_s)->setVisible(Session::isTrue(s.paramScanPay) && !s.paramMerchantId.isEmpty()
                                      && !s.paramMerchantKey.isEmpty());
}

void TF_Spxs::btnWxskClick()
{
    if (!hasEntryLines()) {
        Dialogs::messages().information(noLinesToCollect);
        return;
    }
    // The paid box takes the amount that TF_Wxfk::collect hands back. It stays unchanged when the
    // payment form is not opened or the form hands back nothing.
    if (const std::optional<double> paid = TF_Wxfk::collect(entryNumber(), paidEdit()->value(),
                                                            u"spxs"_s))
        paidEdit()->setValue(*paid);
}

QString TF_Spxs::lineEditorFor(const DataGrid &lines)
{
    // Lines whose t_zp cell reads (赠品) get the gift line editor; every other line gets the frame's
    // choice.
    if (lines.currentText(u"t_zp"_s) == u"(赠品)"_s)
        return u"TF_Spxs_Sele2"_s;
    return DocumentWindow::lineEditorFor(lines);
}

void TF_Spxs::runExtraCommand(const Frames::ExtraCommand &command)
{
    // 材料套料出库 issues the kit priced by the sale price column; every other command goes to the
    // frame.
    if (command.objectName == u"btnAddNew"_s)
        KitPicker::runKitIssue(*this, TF_Spxs_Clsele::PriceColumn::SalePrice);
    else
        DocumentWindow::runExtraCommand(command);
}

QMap<QString, QString> TF_Spxs::entryPrintVariables()
{
    QMap<QString, QString> v = DocumentWindow::entryPrintVariables();
    // khNote is empty when no partner row is found for the customer code.
    const Db::Rows customer = DocumentReads::partner(descriptor().kind, partyCode());
    v[u"khNote"_s] = customer.isEmpty() ? QString() : customer[0].text(u"kh_note"_s);
    const int money = Session::state().paramMoneyDecimals;
    // The debt starts from the customer's ledger balance. Only when comJsfs is at index 1 are the
    // due and paid amounts each rounded to the money decimals and their difference added. With 2
    // decimals, a balance of 100, due 350.456 and paid 200 give 100 + 350.46 - 200 = 250.46.
    double debt = Ledger::getPartyBalance(partyCode(), u"kh"_s).toDouble();
    auto *settlement = findChild<QComboBox *>(u"comJsfs"_s);
    if (settlement && settlement->currentIndex() == 1)
        debt += Db::round(dueEdit()->value(), money) - Db::round(paidEdit()->value(), money);
    v[u"ljqkje"_s] = Db::numberText(Db::round(debt, money));
    return v;
}
