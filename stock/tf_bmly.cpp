/*
 * The department requisition window for kind LY. makeDescriptor describes the entry, pending and
 * query tabs for the shared DocumentWindow. The class adds a hand-built 综合查询 tab, cost-priced
 * barcode lines with a stock check, the kit requisition command and the department add. Every list
 * reads through StockReads with kind LY and a Range built from a tab's filter. The combined tab
 * keeps its widgets in members: entryOpened resets them, btnSearch4Click fills m_combined, and the
 * view, print and export commands read from it.
 */
#include "tf_bmly.h"

#include "clock.h"
#include "combos.h"
#include "datagrid.h"
#include "datepreset.h"
#include "dialogs.h"
#include "documentcolumns.h"
#include "edits.h"
#include "errors.h"
#include "formregistry.h"
#include "kitpicker.h"
#include "ledger/staging.h"
#include "ledger/stockreads.h"
#include "listprint.h"
#include "lookuppickers.h"
#include "services/session.h"
#include "stocktexts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace Frames;
using namespace Frames::Columns;

namespace {

const QString kindCode = u"LY"_s;

// Aggregate initialisation, so the order from, to, key, department must match StockReads::Range.
// btnSearch4Click builds the same shape.
StockReads::Range rangeOf(const DocumentWindow::QueryFilter &f)
{
    return {f.from, f.to, f.key, f.department};
}

} // namespace

DocumentDescriptor TF_Bmly::makeDescriptor()
{
    DocumentDescriptor d;
    d.formName = u"TF_Bmly"_s;
    d.kind = kindCode;
    d.caption = u"部门领用"_s;
    d.tabCaptions[0] = u"部门领用单"_s;
    d.tabCaptions[1] = u"待审核领用单"_s;
    d.tabCaptions[2] = u"部门领用查询"_s;

    // ---- Entry tab ------------------------------------------------------
    d.numberLabel = u"gldjh"_s;
    d.numberForDocumentDate = false;
    d.dateQuestion = false;
    d.renumberForDate = false;
    d.dateCaption = u"领用日期："_s;
    d.partyCaption = u"领用部门："_s;
    d.departmentCombo = u"comDept"_s;
    d.departmentAddText = u"添加新部门..."_s;
    d.partyRequired = StockTexts::noDepartment;
    d.paidCaption = u"总金额："_s;
    d.singleTotal = true;
    d.roundPaidOnSave = false;
    d.printOnSave = false;
    d.barcodePanel = true;

    // The trailing list names ly_dj and ly_zje. In the combined grid, entryOpened gates these same
    // fields on the cost right.
    d.entryGrid = {u"cxGridView"_s,
                   {counted(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 160),
                    text(u"dw_name"_s, u"单位"_s, 50), text(u"gg_name"_s, u"规格型号"_s),
                    text(u"color_name"_s, u"颜色"_s, 60), money(u"ly_dj"_s, u"成本价"_s, false),
                    quantity(u"ly_sl"_s, u"数量"_s), money(u"ly_zje"_s, u"金额"_s),
                    text(u"t_ph"_s, u"备注"_s, 100)},
                   {u"ly_dj"_s, u"ly_zje"_s}};
    d.addOldCaption = u"领用商品添加(F2)"_s;
    // The kit requisition: the kit picker's choice as the entry's lines.
    d.extraCommands = {{.objectName = u"btnAddNew"_s,
                        .caption = u"材料套料领用(F3)"_s,
                        .form = KitPicker::formKey,
                        .tab = EntryTab}};
    d.deleteLineQuestion = StockTexts::deleteProductLine;
    d.deleteLinesOfGoods = true;
    // One question is for saving with review and one for saving as pending.
    d.reviewOnSaveQuestion = u"单据保存后将直接审核，是否确认保存？\r\n\r\n"
                             u"保存后如果有问题可以在“部门领用查询”中取消审核！"_s;
    d.pendingSaveQuestion = u"单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n"
                            u"处于“未审核”状态的单据，可以在“待审核\r\n\r\n"
                            u"单据”面板中，进行修改及审核操作！"_s;
    // The same template serves with and without price.
    d.documentTemplate = u"bmlyd"_s;
    d.documentTemplateWithoutPrice = u"bmlyd"_s;

    // ---- Pending tab ----------------------------------------------------
    d.pendingPartyBox = false;
    d.memberPendingRows = true;
    d.pendingPartyLabel = u"领用部门："_s;
    d.explanation = {u"说明："_s, u"“待审核”的领用单只有变成“已审核”状态后，"_s,
                     u"才能使库存量等信息发生变化。“已审核”状态"_s,
                     u"的单据不允许再修改，“待审核”的允许修改。"_s};
    d.pendingGrid = {u"cxGrid2View"_s,
                     {counted(u"gl_djh"_s, u"单据号"_s, 110), date(u"ly_rq"_s, u"领用日期"_s),
                      text(u"de_name"_s, u"领用部门"_s, 120), quantity(u"zsl"_s, u"数量"_s),
                      money(u"zje"_s, u"总金额"_s), text(u"a_name"_s, u"操作员"_s, 60),
                      text(u"ly_note"_s, u"备注"_s, 160)},
                     {u"zje"_s}};
    d.pendingLinesGrid = {u"cxGrid4View"_s,
                          {counted(u"gl_djh"_s, u"单据号"_s, 110), text(u"g_sn"_s, u"商品编号"_s),
                           text(u"g_name"_s, u"商品名称"_s, 150), text(u"dw_name"_s, u"单位"_s, 50),
                           text(u"gg_name"_s, u"规格型号"_s), text(u"color_name"_s, u"颜色"_s, 60),
                           money(u"ly_dj"_s, u"成本价"_s, false), quantity(u"ly_sl"_s, u"数量"_s),
                           money(u"ly_zje"_s, u"金额"_s), text(u"t_ph"_s, u"备注"_s, 100),
                           text(u"a_name"_s, u"操作员"_s, 60)},
                          {u"ly_dj"_s, u"ly_zje"_s}};
    d.pendingPopup = {{u"btnRView"_s, u"查看单据(&Y)"_s, u"btn_ChaKan3"_s},
                      {u"btnRCheck"_s, u"单据审核(&Z)"_s, u"reviewOne"_s}};
    d.reviewOneQuestion = StockTexts::reviewOne;
    d.pendingTemplate = u"bmlydsh"_s;
    d.pendingDataset = u"bmlydsh"_s;

    // ---- Query tab ----------------------------------------------------------
    d.queryPartyCaption = u"单据编号信息："_s;
    d.queryDepartmentCombo = u"comDeptcx"_s;
    d.allDepartmentsText = u"所有部门"_s;
    QueryView documents;
    documents.source = QueryView::Source::Documents;
    documents.radioName = u"rDjb"_s;
    documents.caption = u"单据表"_s;
    documents.panelName = u"RzPanel_Djb"_s;
    documents.grid = {u"cxGrid11View"_s,
                      {counted(u"djh"_s, u"单据号"_s, 110), date(u"ly_rq"_s, u"领用日期"_s),
                       text(u"de_name"_s, u"领用部门"_s, 120), quantity(u"zsl"_s, u"数量"_s),
                       money(u"zje"_s, u"总金额"_s), text(u"a_name"_s, u"操作员"_s, 60),
                       text(u"ly_note"_s, u"备注"_s, 140), text(u"ly_checker"_s, u"审核人"_s, 60),
                       date(u"ly_chkrq"_s, u"审核日期"_s)},
                      {u"zje"_s}};
    documents.lowerPanelName = u"RzPanel_Bott2"_s;
    documents.lowerCaption = u"单据的详细信息："_s;
    documents.lowerLabelName = u"gname"_s;
    documents.lowerShowsLines = true;
    documents.lowerGrid = {u"cxGrid12View"_s,
                           {counted(u"gl_djh"_s, u"单据号"_s, 110), text(u"g_sn"_s, u"商品编号"_s),
                            text(u"g_name"_s, u"商品名称"_s, 150), text(u"gg_name"_s, u"规格型号"_s),
                            text(u"color_name"_s, u"颜色"_s, 60), text(u"dw_name"_s, u"单位"_s, 50),
                            money(u"ly_dj"_s, u"成本价"_s, false), quantity(u"ly_sl"_s, u"数量"_s),
                            money(u"ly_zje"_s, u"金额"_s), text(u"t_ph"_s, u"备注"_s, 100),
                            text(u"a_name"_s, u"操作员"_s, 60)},
                           {u"ly_dj"_s, u"ly_zje"_s}};
    documents.printTemplate = u"bmlydjb"_s;
    documents.printDataset = u"bmlydjb"_s;

    QueryView summary;
    summary.source = QueryView::Source::Summary;
    summary.radioName = u"rHzb"_s;
    summary.caption = u"汇总表"_s;
    summary.panelName = u"RzPanel_Hzb"_s;
    summary.grid = {u"cxGrid21View"_s,
                    {counted(u"de_name"_s, u"领用部门"_s, 120),
                     text(u"g_sn"_s, u"商品编号"_s, 100), text(u"g_name"_s, u"商品名称"_s, 150),
                     text(u"dw_name"_s, u"单位"_s, 50), quantity(u"zsl"_s, u"数量"_s),
                     money(u"zje"_s, u"总金额"_s), text(u"gg_name"_s, u"规格型号"_s),
                     text(u"color_name"_s, u"颜色"_s, 60), text(u"g_sccs"_s, u"生产厂商"_s, 100)},
                    {u"zje"_s}};
    summary.lowerPanelName = u"RzPanel_Bott3"_s;
    summary.lowerCaption = u"商品领用明细："_s;
    summary.lowerLabelName = u"lName"_s;
    summary.lowerGrid = {u"cxGrid22View"_s,
                         {counted(u"gl_djh"_s, u"单据号"_s, 110), date(u"rq"_s, u"领用日期"_s),
                          text(u"de_name"_s, u"领用部门"_s, 120), money(u"ly_dj"_s, u"成本价"_s, false),
                          quantity(u"ly_sl"_s, u"数量"_s), money(u"ly_zje"_s, u"金额"_s),
                          text(u"dw_name"_s, u"单位"_s, 50), text(u"dnote"_s, u"备注"_s, 120),
                          text(u"checker"_s, u"审核人"_s, 60), date(u"chkrq"_s, u"审核日期"_s),
                          text(u"t_ph"_s, u"商品备注"_s, 100)},
                         {u"ly_dj"_s, u"ly_zje"_s}};
    summary.printTemplate = u"bmlyhzb"_s;
    summary.printDataset = u"bmlyhzb"_s;

    QueryView detail;
    detail.source = QueryView::Source::Detail;
    detail.radioName = u"rMxb"_s;
    detail.caption = u"明细表"_s;
    detail.panelName = u"RzPanel_Mxb"_s;
    detail.grid = {u"cxGrid3View"_s,
                   {counted(u"gl_kdrq"_s, u"领用日期"_s, 86), text(u"gl_djh"_s, u"单据号"_s, 110),
                    text(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 150),
                    money(u"gl_dj"_s, u"成本价"_s, false), quantity(u"gl_sl"_s, u"数量"_s),
                    money(u"gl_zje"_s, u"金额"_s), text(u"dw_name"_s, u"单位"_s, 50),
                    text(u"gg_name"_s, u"规格型号"_s), text(u"color_name"_s, u"颜色"_s, 60),
                    text(u"ghs_name"_s, u"领用部门"_s, 120), text(u"gl_checker"_s, u"审核人"_s, 60),
                    date(u"gl_chkrq"_s, u"审核日期"_s), text(u"t_ph"_s, u"备注"_s, 100)},
                   {u"gl_dj"_s, u"gl_zje"_s}};
    detail.printTemplate = u"bmlymxb"_s;
    detail.printDataset = u"bmlymxb"_s;
    // queryRows switches on each view's source, not its position in this list.
    d.views = {documents, summary, detail};
    d.queryPopup = {{u"btnRView3"_s, u"查看单据(&Y)"_s, u"btn_ChaKan"_s},
                    {u"btnRUnChk"_s, u"取消审核(&Z)"_s, u"btn_UnChk"_s}};
    d.summaryFlags = {u"ly"_s};
    d.detailFlags = {u"ly"_s};

    // ---- Forms --------------------------------------------------------------
    d.pickerForm = u"TF_Bmly_Add"_s;
    d.lineEditorForm = u"TF_Bmly_Sele"_s;
    d.dateForm = u"TF_ModiDateLy"_s;

    // The requisition's own names of the frame's parts.
    d.renamed = {{u"btnSearch2"_s, u"btnSearch3"_s},   {u"btn_ChaKan"_s, u"btn_ChaKan3"_s},
                 {u"btn_Dele"_s, u"btn_Dele3"_s},      {u"btn_Prin"_s, u"btn_Prin3"_s},
                 {u"btn_Export"_s, u"btn_Export3"_s},  {u"btn_Exit"_s, u"btn_Exit3"_s},
                 {u"btnSearch1"_s, u"btnSearch2"_s},   {u"btn_Chakan3"_s, u"btn_ChaKan"_s},
                 {u"btn_Prin3"_s, u"btn_Prin"_s},      {u"btn_Export3"_s, u"btn_Export"_s},
                 {u"btn_Exit3"_s, u"btn_Exit"_s},      {u"btnMenu1"_s, u"btnMenu"_s},
                 {u"tGhsname3"_s, u"tKey"_s}};

    // F5 saves on every tab; F2 adds goods on the entry tab and searches on
    // the others; F3 is the kit requisition.
    d.keys = {{Qt::Key_F5, -1, u"btnOK"_s},         {Qt::Key_F2, 0, u"btnAddOld"_s},
              {Qt::Key_F2, 1, u"btnSearch3"_s},     {Qt::Key_F2, 2, u"btnSearch2"_s},
              {Qt::Key_F3, 0, u"btnAddNew"_s}};
    return d;
}

TF_Bmly::TF_Bmly(QWidget *parent) : DocumentWindow(makeDescriptor(), parent)
{
    // The extra tab is added after the base has built its three tabs from the descriptor.
    addExtraTab(buildCombinedTab(), u"综合查询"_s);
}

QWidget *TF_Bmly::buildCombinedTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(u"cxTab4"_s);
    m_key4 = new FilteredLineEdit;
    m_key4->setObjectName(u"tKey4"_s);
    m_from4 = new DateEdit;
    m_from4->setObjectName(u"tdate41"_s);
    m_to4 = new DateEdit;
    m_to4->setObjectName(u"tdate42"_s);
    m_presets4 = new DatePresetButton;
    m_presets4->setObjectName(u"btnMenu4"_s);
    // Presets fill the two date edits, and choosing one reruns the combined search.
    m_presets4->setDateEdits(m_from4, m_to4);
    connect(m_presets4, &DatePresetButton::presetChosen, this,
            [this] { Errors::guard([this] { btnSearch4Click(); }); });
    m_dept4 = new QComboBox;
    m_dept4->setObjectName(u"comDept4"_s);
    m_dept4->setMinimumWidth(120);

    // Each button's slot runs inside Errors::guard, so an exception is handled instead of leaving
    // the click handler.
    const auto button = [this](const QString &name, const QString &caption, void (TF_Bmly::*slot)()) {
        auto *b = new QPushButton(caption);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, slot] { Errors::guard([&] { (this->*slot)(); }); });
        return b;
    };
    auto *selection = new QHBoxLayout;
    selection->addWidget(new QLabel(DocumentTexts::dateRange));
    selection->addWidget(m_from4);
    selection->addWidget(new QLabel(DocumentTexts::rangeTo));
    selection->addWidget(m_to4);
    selection->addWidget(m_presets4);
    selection->addSpacing(12);
    selection->addWidget(new QLabel(u"单据/商品信息："_s));
    selection->addWidget(m_key4);
    selection->addWidget(new QLabel(u"部门："_s));
    selection->addWidget(m_dept4);
    selection->addWidget(button(u"btnSearch4"_s, u"查询(F2)"_s, &TF_Bmly::btnSearch4Click));
    selection->addStretch();

    auto *commands = new QHBoxLayout;
    commands->addWidget(button(u"btn_ChaKan4"_s, u"查看单据"_s, &TF_Bmly::btn_ChaKan4Click));
    commands->addWidget(button(u"btn_Prin4"_s, u"打印"_s, &TF_Bmly::btn_Prin4Click));
    commands->addWidget(button(u"btn_Export4"_s, u"导出"_s, &TF_Bmly::btn_Export4Click));
    auto *exit = new QPushButton(u"退出"_s);
    exit->setObjectName(u"btn_Exit4"_s);
    exit->setAutoDefault(false);
    // Exit closes the window directly, without a guard.
    connect(exit, &QPushButton::clicked, this, &TF_Bmly::close);
    commands->addWidget(exit);
    commands->addStretch();

    m_combined = new DataGrid;
    m_combined->setObjectName(u"cxGrid42View"_s);
    m_combined->setColumns(
        {counted(u"rq"_s, u"领用日期"_s, 86), text(u"gl_djh"_s, u"单据号"_s, 110),
         text(u"de_name"_s, u"领用部门"_s, 110), text(u"g_sn"_s, u"商品编号"_s),
         text(u"g_name"_s, u"商品名称"_s, 140), text(u"dw_name"_s, u"单位"_s, 50),
         quantity(u"ly_sl"_s, u"领用数量"_s), quantity(u"ly_hhsl"_s, u"退回数量"_s),
         quantity(u"ly_qxsl"_s, u"消耗数量"_s), money(u"ly_dj"_s, u"成本价"_s, false),
         money(u"ly_zje"_s, u"金额"_s), text(u"gg_name"_s, u"规格型号"_s),
         text(u"color_name"_s, u"颜色"_s, 60), text(u"dnote"_s, u"备注"_s, 120),
         text(u"checker"_s, u"审核人"_s, 60), date(u"chkrq"_s, u"审核日期"_s),
         text(u"a_name"_s, u"操作员"_s, 60), text(u"t_ph"_s, u"商品备注"_s, 100)});
    // A double-click opens the same document view as 查看单据.
    connect(m_combined, &DataGrid::rowDoubleClicked, this,
            [this] { Errors::guard([this] { btn_ChaKan4Click(); }); });

    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(selection);
    layout->addLayout(commands);
    layout->addWidget(m_combined, 1);
    return tab;
}

void TF_Bmly::entryOpened()
{
    const QDate today = Clock::today();
    m_key4->clear();
    // The range runs from the first of the current month to today. For example, the 17th gives the
    // 1st to the 17th.
    m_from4->setValue(QDate(today.year(), today.month(), 1));
    m_to4->setValue(today);
    // The all-departments entry comes first and is selected. btnSearch4Click treats the code -1 as
    // no department filter.
    Combos::fillCodeCombo(m_dept4, u"jxc_dept"_s, u"de_name"_s, u"de_sn"_s, u"id"_s,
                          u"所有部门"_s);
    m_dept4->setCurrentIndex(0);
    const Session::State &s = Session::state();
    const bool cost = Session::isTrue(s.rightShowCost);
    // The money columns are allowed only with the cost right. Colour and goods notes follow their
    // session switches.
    for (const QString &field : {u"ly_dj"_s, u"ly_zje"_s})
        m_combined->setColumnAllowed(field, cost);
    m_combined->setColumnVisible(u"color_name"_s, Session::isTrue(s.paramUseColour));
    m_combined->setColumnVisible(u"t_ph"_s, Session::isTrue(s.paramShowGoodsNote));
}

bool TF_Bmly::formKeyDown(QKeyEvent *event)
{
    // F2 on the combined tab runs its search and is consumed. Every other key and tab goes to the
    // base.
    if (page()->currentIndex() == CombinedTab && event->key() == Qt::Key_F2) {
        Errors::guard([this] { btnSearch4Click(); });
        return true;
    }
    return DocumentWindow::formKeyDown(event);
}

QMap<QString, QString> TF_Bmly::entryPrintVariables()
{
    // The entry's date, department text and note are added to the base's variables.
    QMap<QString, QString> v = DocumentWindow::entryPrintVariables();
    v[u"jhDate"_s] = entryDate();
    v[u"deName"_s] = findChild<QComboBox *>(u"comDept"_s)->currentText();
    v[u"Note"_s] = findChild<FilteredLineEdit *>(u"tnote"_s)->text();
    return v;
}

// ---- Barcode ---------------------------------------------------------------

std::optional<Documents::LineInput> TF_Bmly::barcodeLine(const QString &text)
{
    // A text that does not resolve gives no line. A resolved one is priced at cost at the entry's
    // date.
    const std::optional<StockReads::ScannedLine> scanned = StockReads::costBarcodeLine(text, entryDate());
    if (!scanned)
        return std::nullopt;
    return scanned->line;
}

bool TF_Bmly::acceptBarcodeLine(const Documents::LineInput &line)
{
    // A scan passes when stock covers the line's factor. For example, a stock of 5 against a
    // factor of 6 is short and falls through to the checks below.
    if (Staging::goodsStock(line.goods) >= line.factor)
        return true;
    Dialogs::MessageService &messages = Dialogs::messages();
    // Without permission to issue at zero stock, a short scan is refused. With it, the operator
    // chooses.
    if (!Session::isTrue(Session::state().paramAllowZeroStockIssue)) {
        messages.information(StockTexts::scanShort);
        return false;
    }
    return messages.question(StockTexts::scanShortQuestion) == Dialogs::Answer::Yes;
}

void TF_Bmly::runExtraCommand(const Frames::ExtraCommand &command)
{
    // The kit picker fills the entry with cost as its price column. Other commands go to the base.
    if (command.objectName == u"btnAddNew"_s)
        KitPicker::runKitIssue(*this, TF_Spxs_Clsele::PriceColumn::Cost);
    else
        DocumentWindow::runExtraCommand(command);
}

// ---- Department ------------------------------------------------------------

// The department list writes the name it closes on back into comDept (its
// opener word "bmly"), which refills it.
void TF_Bmly::departmentAdd()
{
    // Only a built TF_Dept form that is a LookupPicker gets the caller word.
    FormRegistry::instance().openIfBuilt(u"TF_Dept"_s, [](FormDialog &form) {
        if (auto *picker = qobject_cast<LookupPicker *>(&form))
            picker->setCallerWord(u"bmly"_s);
    });
}

// ---- Lists -----------------------------------------------------------------

Db::Rows TF_Bmly::pendingRows(const QString &key)
{
    // Pending LY documents matching the key.
    return StockReads::pendingDocuments(kindCode, key);
}

Db::Rows TF_Bmly::queryRows(const QueryView &view, const QueryFilter &filter)
{
    switch (view.source) {
    case QueryView::Source::Documents:
        // Each view source maps to one StockReads query over the same range.
        return StockReads::reviewedDocuments(kindCode, rangeOf(filter));
    case QueryView::Source::Summary:
        return StockReads::goodsSummary(kindCode, rangeOf(filter));
    case QueryView::Source::Detail:
        return StockReads::ledgerRows(kindCode, rangeOf(filter));
    }
    // Reached only for a source value outside the three handled.
    return {};
}

Db::Rows TF_Bmly::summaryLowerRows(const QueryFilter &filter, const DataGrid &upper)
{
    // The lower grid follows the upper row's goods code and department code.
    return StockReads::summaryLines(kindCode, rangeOf(filter), upper.currentText(u"g_sn"_s),
                                    upper.currentText(u"de_sn"_s));
}

// ---- 综合查询 ----------------------------------------------------------------

void TF_Bmly::extraTabShown(int tab)
{
    // Showing the combined tab refreshes it each time.
    if (tab == CombinedTab)
        btnSearch4Click();
}

void TF_Bmly::btnSearch4Click()
{
    // The key is trimmed. The department stays blank unless a real department is chosen.
    StockReads::Range range{m_from4->dateText(), m_to4->dateText(), m_key4->text().trimmed(), {}};
    if (m_dept4->currentIndex() >= 0) {
        const QString code = Combos::getComboCode(m_dept4, m_dept4->currentIndex());
        if (code != u"-1"_s)
            range.department = code;
    }
    // The filter is cleared first so the new rows are not shown through a filter left from an
    // earlier search.
    m_combined->clearFilter();
    m_combined->setRows(StockReads::combinedLines(kindCode, range));
    // Focus moves only when the tab is visible, because this search also runs from presets and
    // when the tab is shown.
    if (page()->currentIndex() == CombinedTab)
        m_combined->view()->setFocus();
}

void TF_Bmly::btn_ChaKan4Click()
{
    // Viewing needs a current row. Its gl_djh opens the stored document in preview.
    if (m_combined->currentRow() < 0)
        return;
    setPrinPara(m_combined->currentText(u"gl_djh"_s), PrintSource::Stored, Report::Mode::Preview);
}

void TF_Bmly::btn_Prin4Click()
{
    // Printing needs shown rows and passes the range as date1 and date2.
    if (m_combined->shownRowCount() == 0)
        return;
    ListPrint::preview(u"bmlyzhb"_s, *m_combined, u"bmlyzhb"_s,
                       {{u"date1"_s, m_from4->dateText()}, {u"date2"_s, m_to4->dateText()}}, this);
}

void TF_Bmly::btn_Export4Click()
{
    // Export checks all rows, not just the shown ones.
    if (m_combined->rowCount() > 0)
        m_combined->exportWithDialog();
}
