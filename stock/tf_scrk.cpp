/*
 * Builds one descriptor for both the production receipt and the defect rework windows from a
 * single kind code, and answers the frame's data hooks for both. makeDescriptor picks every
 * caption, grid, print template and key binding that differs by comparing the kind with "SC", so
 * any other kind gets the rework texts. The constructor passes that descriptor to DocumentWindow
 * and then adjusts two edits that the frame has built by name. The read hooks pass the
 * descriptor's kind, and the query filter reshaped by rangeOf, to the Production and StockReads
 * reads. Barcode scans become lines through Production::scanLine.
 */
#include "tf_scrk.h"

#include "datagrid.h"
#include "documentcolumns.h"
#include "edits.h"
#include "formregistry.h"
#include "ledger/production.h"
#include "ledger/stockreads.h"
#include "lookuppickers.h"
#include "stocktexts.h"

#include <QComboBox>

using namespace Qt::Literals::StringLiterals;
using namespace Frames;
using namespace Frames::Columns;

namespace {

// Copies the four filter fields that the stock reads use into a StockReads range, in the order
// from, to, key, department; every query read in this file goes through it, so the three views
// filter alike.
StockReads::Range rangeOf(const DocumentWindow::QueryFilter &f)
{
    return {f.from, f.to, f.key, f.department};
}

} // namespace

// Everything that differs between the two kinds comes from the one flag receipt, so an unknown
// kind yields the rework layout rather than a failure.
DocumentDescriptor ProductionWindow::makeDescriptor(const QString &kind)
{
    // Only the exact text "SC" counts as a receipt; "ST" and anything else take the second branch
    // of every choice below.
    const bool receipt = kind == u"SC"_s;
    // The return names its date, quantity and department after the rework.
    const QString dateWord = receipt ? u"生产日期"_s : u"返工日期"_s;
    const QString qtyWord = receipt ? u"生产数量"_s : u"返工数量"_s;
    const QString deptWord = receipt ? u"生产部门"_s : u"返工部门"_s;
    // The prefix is joined with fixed suffixes for the print templates, e.g. "ST" gives "sctkdsh"
    // for the pending list and "sctkhzb" for the summary.
    const QString prefix = receipt ? u"scrk"_s : u"sctk"_s;

    DocumentDescriptor d;
    d.formName = receipt ? u"TF_Scrk"_s : u"TF_Sctk"_s;
    d.kind = kind;
    d.caption = receipt ? u"生产入库"_s : u"次品返工"_s;
    d.tabCaptions[0] = receipt ? u"生产入库单"_s : u"次品返工"_s;
    d.tabCaptions[1] = receipt ? u"待审核入库单"_s : u"待审核单据"_s;
    d.tabCaptions[2] = receipt ? u"生产入库查询"_s : u"次品返工查询"_s;

    // ---- Entry tab ------------------------------------------------------
    // The return names its entry in a title label; the receipt has none.
    if (!receipt)
        d.entryTitle = u"次品返工"_s;
    d.numberLabel = u"gldjh"_s;
    d.numberForDocumentDate = false;
    d.dateCaption = u"开单日期："_s;
    d.partyCaption = u"生产部门："_s;
    d.departmentCombo = u"comDept"_s;
    d.departmentAddText = u"添加新部门..."_s;
    d.partyRequired = StockTexts::noProductionDepartment;
    d.paidCaption = u"总金额："_s;
    d.singleTotal = true;
    d.roundPaidOnSave = false;
    d.printOnSave = false;
    // The two flags are complements: only the receipt gets the barcode panel, and only the rework
    // gets the plain entry grid.
    d.barcodePanel = receipt;
    d.entryGridPlain = !receipt;

    // The entry grid is the same for both kinds; only the pending and query grids below change
    // their captions with dateWord, qtyWord and deptWord.
    d.entryGrid = {u"cxGridView"_s,
                   {counted(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 160),
                    text(u"dw_name"_s, u"单位"_s, 50), text(u"gg_name"_s, u"规格型号"_s),
                    text(u"color_name"_s, u"颜色"_s, 60), money(u"sc_dj"_s, u"单价"_s, false),
                    quantity(u"sc_sl"_s, u"数量"_s), money(u"sc_zje"_s, u"总成本"_s),
                    text(u"t_ph"_s, u"备注"_s, 100)},
                   {u"sc_dj"_s, u"sc_zje"_s}};
    d.addOldCaption = u"产品添加(F2)"_s;
    d.deleteLineQuestion = StockTexts::deleteProductLine;
    d.deleteLinesOfGoods = true;
    // Both windows send the reader to the receipts' query.
    d.reviewOnSaveQuestion = u"单据保存后将直接审核，是否确认保存？\r\n\r\n"
                             u"保存后如果有问题可以在“生产入库查询”中取消审核！"_s;
    d.pendingSaveQuestion = u"单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n"
                            u"处于“未审核”状态的单据，可以在“待审核\r\n\r\n"
                            u"单据”面板中，进行修改及审核操作！"_s;
    d.documentTemplate = receipt ? u"scrkd"_s : u"sctkd"_s;
    // Both templates are the same name, so printing without prices uses the priced layout too.
    d.documentTemplateWithoutPrice = d.documentTemplate;
    // Returns print with the receipts' line query and print log; a stored
    // document prints by its number's prefix.
    d.printLineKind = u"SC"_s;
    d.storedPreviewByPrefix = true;
    d.dialogsTakeKind = true;

    // ---- Pending tab ----------------------------------------------------
    d.pendingPartyBox = false;
    d.memberPendingRows = true;
    d.pendingPartyLabel = u"单据详细信息："_s;
    d.explanation = {u"说明："_s, u"“待审核”的入库单只有变成“已审核”状态后，"_s,
                     u"才会使库存量、帐务等信息发生变化。“已审核”状态的单据"_s,
                     u"不允许再修改，“待审核”的单据允许修改"_s};
    // The pending list shows the document's cost sc_yfje and is the only grid that totals that
    // field.
    d.pendingGrid = {u"cxGrid2View"_s,
                     {counted(u"gl_djh"_s, u"单据号"_s, 110), date(u"sc_rq"_s, dateWord),
                      money(u"sc_yfje"_s, u"生产成本"_s), text(u"de_name"_s, deptWord, 120),
                      text(u"a_name"_s, u"操作员"_s, 60), text(u"sc_note"_s, u"备注"_s, 160)},
                     {u"sc_yfje"_s}};
    d.pendingLinesGrid = {u"cxGrid3View"_s,
                          {counted(u"gl_djh"_s, u"单据号"_s, 110), text(u"g_sn"_s, u"商品编号"_s),
                           text(u"g_name"_s, u"商品名称"_s, 150), text(u"gg_name"_s, u"规格型号"_s),
                           text(u"color_name"_s, u"颜色"_s, 60), text(u"dw_name"_s, u"单位"_s, 50),
                           money(u"sc_dj"_s, u"单价"_s, false), quantity(u"sc_sl"_s, qtyWord),
                           money(u"sc_zje"_s, u"总成本"_s), text(u"t_ph"_s, u"备注"_s, 100)},
                          {u"sc_dj"_s, u"sc_zje"_s}};
    d.pendingPopup = {{u"btnRView"_s, u"查看单据(&Y)"_s, u"btn_ChaKan"_s},
                      {u"btnRCheck"_s, u"审核单据(&Z)"_s, u"reviewOne"_s}};
    d.reviewOneQuestion = StockTexts::reviewOne;
    d.dateButtonCaption = u"更改"_s;
    // E.g. "SC" gives "scrkdsh"; the dataset name stays the same for both kinds.
    d.pendingTemplate = prefix + u"dsh"_s;
    d.pendingDataset = u"frxDBDataset2"_s;

    // ---- Query tab ----------------------------------------------------------
    d.queryPartyCaption = u"单据编号信息："_s;
    d.queryKeyLabel = u"lDisp"_s;
    d.queryDepartmentCombo = u"comDeptcx"_s;
    d.queryDepartmentCaption = u"部门："_s;
    d.allDepartmentsText = u"所有部门"_s;

    QueryView documents;
    documents.source = QueryView::Source::Documents;
    documents.radioName = u"rDjb3"_s;
    documents.caption = u"单据表"_s;
    documents.panelName = u"RzPanel_Djb"_s;
    documents.keyCaption = u"单据编号信息："_s;
    // The rework inserts its 单据类型 column right after the date, so the later columns keep their
    // relative order and the receipt's grid has one column fewer.
    QList<Grid::Column> documentColumns{counted(u"djh"_s, u"单据号"_s, 110),
                                        date(u"sc_rq"_s, dateWord)};
    if (!receipt)
        documentColumns << text(u"scnote"_s, u"单据类型"_s, 60);
    documentColumns << quantity(u"zsl"_s, qtyWord) << money(u"zje"_s, u"生产成本"_s)
                    << text(u"de_name"_s, deptWord, 120) << text(u"a_name"_s, u"操作员"_s, 60)
                    << text(u"sc_note"_s, u"备注"_s, 140) << text(u"sc_checker"_s, u"审核人"_s, 60)
                    << date(u"sc_chkrq"_s, u"审核日期"_s);
    documents.grid = {u"cxGrid31View"_s, documentColumns, {u"zje"_s}};
    documents.lowerPanelName = u"RzPanel_Bott2"_s;
    documents.lowerCaption = u"单据详细信息："_s;
    documents.lowerLabelName = u"gname"_s;
    documents.lowerShowsLines = true;
    // Only the total column's caption follows the kind here; the quantity caption follows it
    // through qtyWord.
    documents.lowerGrid = {u"cxGrid32View"_s,
                           {counted(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 150),
                            text(u"gg_name"_s, u"规格型号"_s), text(u"dw_name"_s, u"单位"_s, 50),
                            money(u"sc_dj"_s, u"单价"_s, false), quantity(u"sc_sl"_s, qtyWord),
                            money(u"sc_zje"_s, receipt ? u"生产成本"_s : u"返工成本"_s),
                            text(u"t_ph"_s, u"备注"_s, 100)},
                           {u"sc_dj"_s, u"sc_zje"_s}};
    // The three query views print with prefix plus "djb", "hzb" or "mxb", each with its own
    // dataset.
    documents.printTemplate = prefix + u"djb"_s;
    documents.printDataset = u"frxDBDataset8"_s;

    QueryView summary;
    summary.source = QueryView::Source::Summary;
    summary.radioName = u"rHzb3"_s;
    summary.caption = u"汇总表"_s;
    summary.panelName = u"RzPanel_Hzb"_s;
    summary.keyCaption = u"商品名称编号："_s;
    // summaryLowerRows takes g_sn and de_sn from the current summary row, so the summary read must
    // supply de_sn even though no column here shows it.
    summary.grid = {u"cxGrid33View"_s,
                    {counted(u"de_name"_s, u"生产部门"_s, 120),
                     text(u"g_sn"_s, u"商品编号"_s, 100), text(u"g_name"_s, u"商品名称"_s, 150),
                     text(u"dw_name"_s, u"单位"_s, 50), text(u"gg_name"_s, u"规格型号"_s),
                     text(u"color_name"_s, u"颜色"_s, 60), quantity(u"zsl"_s, qtyWord),
                     money(u"zje"_s, u"总成本"_s)},
                    {u"zje"_s}};
    summary.lowerPanelName = u"RzPanel_Bott3"_s;
    summary.lowerCaption = u"单据详细信息："_s;
    summary.lowerLabelName = u"lName"_s;
    // The lower summary grid reads scsl and sczje, not the sc_sl and sc_zje names the other line
    // grids use, and its totals follow those names.
    summary.lowerGrid = {u"cxGrid34View"_s,
                         {counted(u"gl_djh"_s, u"单据号"_s, 110), date(u"sc_rq"_s, dateWord),
                          money(u"sc_dj"_s, u"单价"_s, false), quantity(u"scsl"_s, qtyWord),
                          money(u"sczje"_s, u"生产成本"_s), text(u"de_name"_s, u"部门名称"_s, 120),
                          text(u"a_name"_s, u"操作员"_s, 60), text(u"sc_checker"_s, u"审核人"_s, 60),
                          date(u"sc_chkrq"_s, u"审核日期"_s), text(u"sc_note"_s, u"备注"_s, 120)},
                         {u"sc_dj"_s, u"sczje"_s}};
    summary.printTemplate = prefix + u"hzb"_s;
    summary.printDataset = u"frxDBDataset9"_s;

    QueryView detail;
    detail.source = QueryView::Source::Detail;
    detail.radioName = u"rMxb3"_s;
    detail.caption = u"明细表"_s;
    detail.panelName = u"RzPanel_Mxb"_s;
    detail.keyCaption = u"商品名称编号："_s;
    // The detail view's count cell carries its caption without a count.
    Grid::Column detailNumber = text(u"gl_djh"_s, u"单据号"_s, 110);
    // A Text footer shows DocumentTexts::countPrefix as a fixed caption where a counted column
    // would show a count.
    detailNumber.footer = {Grid::Footer::Kind::Text, DocumentTexts::countPrefix};
    // The detail rows carry the department under ghs_name and the line fields under gl_ names, so
    // this grid shares no field names with the other line grids apart from the goods columns.
    detail.grid = {u"cxGrid35View"_s,
                   {detailNumber, date(u"gl_kdrq"_s, u"开单日期"_s),
                    text(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 150),
                    text(u"dw_name"_s, u"单位"_s, 50), text(u"gg_name"_s, u"规格型号"_s),
                    money(u"gl_dj"_s, u"单价"_s, false), quantity(u"gl_sl"_s, u"数量"_s),
                    money(u"gl_zje"_s, u"总成本"_s), text(u"ghs_name"_s, deptWord, 120),
                    text(u"a_name"_s, u"操作员"_s, 60), text(u"gl_checker"_s, u"审核人"_s, 60),
                    date(u"gl_chkrq"_s, u"审核日期"_s), text(u"t_ph"_s, u"备注"_s, 100)},
                   {u"gl_dj"_s, u"gl_zje"_s}};
    detail.printTemplate = prefix + u"mxb"_s;
    detail.printDataset = u"frxDBDataset10"_s;
    // The views are stored in the order documents, summary, detail, one per radio button named
    // above.
    d.views = {documents, summary, detail};
    d.queryPopup = {{u"btnRView3"_s, u"查看单据(&Y)"_s, u"btn_ChaKan4"_s},
                    {u"btnRUnChk"_s, u"取消审核(&Z)"_s, u"btn_UnChk"_s}};

    // ---- Forms --------------------------------------------------------------
    d.pickerForm = u"TF_Scrk_Add"_s;
    d.lineEditorForm = u"TF_Scrk_Sele"_s;
    d.dateForm = u"TF_ModiDateLy"_s;

    d.renamed = {{u"tdate1"_s, u"tdate31"_s},        {u"tdate2"_s, u"tdate32"_s},
                 {u"btnMenu1"_s, u"btnMenu3"_s},      {u"tGhsname3"_s, u"tkey3"_s},
                 {u"btnSearch1"_s, u"btnSearch3"_s},  {u"btn_Chakan3"_s, u"btn_ChaKan4"_s},
                 {u"btn_Prin3"_s, u"btn_Prin4"_s},    {u"btn_Export3"_s, u"btn_Export4"_s},
                 {u"btn_Exit3"_s, u"btn_Exit4"_s}};

    // F5 saves from every tab. The receipt's F2 adds products on the entry
    // tab, searches on the pending tab and does nothing on the query tab;
    // the return's adds products from every tab.
    d.keys = {{Qt::Key_F5, -1, u"btnOK"_s}};
    // The receipt binds F2 per tab index 0 to 2, and the empty button name on tab 2 leaves F2 idle
    // there; the rework's single binding uses -1, which covers every tab.
    if (receipt)
        d.keys << KeyBinding{Qt::Key_F2, 0, u"btnAddOld"_s} << KeyBinding{Qt::Key_F2, 1, u"btnSearch2"_s}
               << KeyBinding{Qt::Key_F2, 2, QString()};
    else
        d.keys << KeyBinding{Qt::Key_F2, -1, u"btnAddOld"_s};
    return d;
}

// makeDescriptor runs inside the initializer list, so DocumentWindow receives the finished
// descriptor; the two findChild results are used unchecked, so the frame must already have built
// tchkKey and tnote when the base constructor returns.
ProductionWindow::ProductionWindow(const QString &kind, QWidget *parent)
    : DocumentWindow(makeDescriptor(kind), parent)
{
    // The pending search takes every character typed; the note holds 100.
    findChild<FilteredLineEdit *>(u"tchkKey"_s)->setFilterEnabled(false);
    findChild<FilteredLineEdit *>(u"tnote"_s)->setMaxLength(100);
}

// Starts from the frame's variables and then sets jhDate, deName and Note; QMap's operator[]
// replaces any value the frame already put under those keys.
QMap<QString, QString> ProductionWindow::entryPrintVariables()
{
    QMap<QString, QString> v = DocumentWindow::entryPrintVariables();
    v[u"jhDate"_s] = entryDate();
    // Reads whatever text the entry's department combo shows at print time.
    v[u"deName"_s] = findChild<QComboBox *>(u"comDept"_s)->currentText();
    v[u"Note"_s] = findChild<FilteredLineEdit *>(u"tnote"_s)->text();
    return v;
}

// Both kinds read a scan the same way, because the kind is not passed on to Production::scanLine.
std::optional<Documents::LineInput> ProductionWindow::barcodeLine(const QString &text)
{
    return Production::scanLine(text);
}

// The department list writes the name it closes on back into this window's
// comDept (its opener word "scrk" or "sctk"), which refills it.
void ProductionWindow::departmentAdd()
{
    // Gives the same word as the prefix in makeDescriptor, "scrk" for SC and "sctk" otherwise, so
    // the department list refills the right window's comDept.
    const QString word = descriptor().kind == u"SC"_s ? u"scrk"_s : u"sctk"_s;
    FormRegistry::instance().openIfBuilt(u"TF_Dept"_s, [&word](FormDialog &form) {
        // The caller word is set only when the opened form is a LookupPicker; any other form opens
        // without it.
        if (auto *picker = qobject_cast<LookupPicker *>(&form))
            picker->setCallerWord(word);
    });
}

Db::Rows ProductionWindow::pendingRows(const QString &key)
{
    // The pending list is limited to this window's kind and filtered by the typed key.
    return StockReads::pendingDocuments(descriptor().kind, key);
}

Db::Rows ProductionWindow::queryRows(const QueryView &view, const QueryFilter &filter)
{
    const QString &kind = descriptor().kind;
    // Each QueryView source maps to one Production read over the same range; return {} covers a
    // value outside the three enumerators.
    switch (view.source) {
    case QueryView::Source::Documents:
        return Production::documents(kind, rangeOf(filter));
    case QueryView::Source::Summary:
        return Production::summary(kind, rangeOf(filter));
    case QueryView::Source::Detail:
        return Production::detail(kind, rangeOf(filter));
    }
    return {};
}

Db::Rows ProductionWindow::summaryLowerRows(const QueryFilter &filter, const DataGrid &upper)
{
    // Fetches the lines behind the selected summary row: same kind and date range, narrowed to
    // that row's goods number and department number.
    return Production::summaryLines(descriptor().kind, rangeOf(filter), upper.currentText(u"g_sn"_s),
                                    upper.currentText(u"de_sn"_s));
}
