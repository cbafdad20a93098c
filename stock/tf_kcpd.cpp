/*
 * Defines the stock-taking (库存盘点, kind PD) window on the document window frame. The entry lines
 * carry counted and on-hand quantities, and both header totals are reused as quantity totals.
 * makeDescriptor supplies the frame with captions, grids, query views and key bindings. The
 * overrides route entry, pending and query data to the Stocktake and Ledger services. The
 * constructor adds a bulk button beside 取消审核. entryOpened enables that button by the cancel right,
 * and btnUnChkAllClick checks its enabled state before un-reviewing every document after the
 * latest reviewed stock taking.
 */
#include "tf_kcpd.h"

#include "datagrid.h"
#include "dialogs.h"
#include "documentcolumns.h"
#include "edits.h"
#include "errors.h"
#include "ledger/checks.h"
#include "ledger/commands.h"
#include "ledger/staging.h"
#include "ledger/stocktake.h"
#include "services/session.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::Literals::StringLiterals;
using namespace Frames;
using namespace Frames::Columns;

namespace {

// Serves as the descriptor's kind and as the kind passed to Staging::pendingNumber, so both must
// stay the same code.
const QString kindCode = u"PD"_s;

// Shown when the bulk cancel is started from any query view other than the first one, 单据表.
const QString bulkOnlyInDocuments = u"取消审核操作只能在“单据表”进行。"_s;

// Builds the bulk-cancel confirmation from the latest reviewed stock taking's number and document
// date.
QString bulkQuestion(const QString &number, const QString &date)
{
    return u"您的操作将取消审核最后一笔库存盘点单：\r\n\r\n单号："_s + number + u"，开单日期："_s + date
         + u"，"_s + u"\r\n\r\n"_s + u"之后的所有其他业务单据，确认吗？"_s;
}

// total counts every number that was walked, including refused and declined ones, and done counts
// only successful cancels. So five numbers with one refusal and one declined question report 共5个单据
// and 取消审核 3 个单据.
QString bulkSummary(int total, int done)
{
    return u"取消审核完成，共"_s + QString::number(total) + u"个单据，"_s + u"\r\n\r\n"_s
         + u"取消审核 "_s + QString::number(done) + u" 个单据。"_s;
}

// The layout that holds `w` directly, searched from `layout` down.
QBoxLayout *layoutOf(QLayout *layout, QWidget *w)
{
    // A widget item has no layout, so the recursion ends here for leaves.
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // A match in a layout that is not a QBoxLayout yields null, and the search goes on with
        // the next item.
        if (item->widget() == w)
            return qobject_cast<QBoxLayout *>(layout);
        // Depth first: a nested layout is searched before the remaining siblings.
        if (QBoxLayout *inner = layoutOf(item->layout(), w))
            return inner;
    }
    return nullptr;
}

// The grids' count columns: 盘点数量, 库存数量, 差异数量.
QList<Grid::Column> countColumns()
{
    // The pending grid, the pending-lines grid and every query grid splice this same trio in after
    // their leading columns.
    return {quantity(u"pd_sl"_s, u"盘点数量"_s), quantity(u"kc_sl"_s, u"库存数量"_s),
            quantity(u"cysl"_s, u"差异数量"_s)};
}

} // namespace

DocumentDescriptor TF_Kcpd::makeDescriptor()
{
    DocumentDescriptor d;
    d.formName = u"TF_Kcpd"_s;
    d.kind = kindCode;
    d.caption = u"库存盘点"_s;
    d.tabCaptions[0] = u"库存盘点单"_s;
    d.tabCaptions[1] = u"待审核盘点单"_s;
    d.tabCaptions[2] = u"库存盘点查询"_s;

    // ---- Entry tab ------------------------------------------------------
    d.numberLabel = u"gldjh"_s;
    // The entry number is not tied to the document date.
    d.numberForDocumentDate = false;
    d.dateCaption = u"开单日期："_s;
    // The frame's due and paid totals are relabelled, here and in the constructor, to hold the
    // summed 库存数量 and 盘点数量.
    d.dueCaption = u"库存数量："_s;
    d.paidCaption = u"盘点数量："_s;
    d.countTotals = true;
    d.roundPaidOnSave = false;
    d.printOnSave = false;
    d.entryGrid = {u"cxGridView"_s,
                   {counted(u"g_sn"_s, u"商品编号"_s), text(u"g_name"_s, u"商品名称"_s, 160),
                    text(u"dw_name"_s, u"单位"_s, 50), text(u"gg_name"_s, u"规格型号"_s),
                    text(u"color_name"_s, u"颜色"_s, 60), quantity(u"pd_sl"_s, u"盘点数量"_s),
                    quantity(u"kc_sl"_s, u"库存数量"_s)},
                   {}};
    d.addOldCaption = u"产品添加(F2)"_s;
    d.importCaption = u"盘点数据导入"_s;
    d.importHint = u"模板中标题为红色的列,要求必须输入！"_s;
    d.deleteLinesOfGoods = true;
    d.reviewOnSaveQuestion = u"单据保存后将直接审核，是否确认保存？\r\n\r\n"
                             u"保存后如果有问题可以在“库存盘点查询”中取消审核！"_s;
    d.pendingSaveQuestion = u"单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n"
                            u"处于“未审核”状态的单据，可以在“待审核\r\n\r\n"
                            u"单据”面板中，进行修改及审核操作！"_s;
    d.documentTemplate = u"kcpdd"_s;
    d.documentTemplateWithoutPrice = u"kcpdd"_s;

    // ---- Pending tab ----------------------------------------------------
    d.pendingPartyBox = false;
    // The pending rows come from this class's pendingRows override.
    d.memberPendingRows = true;
    d.collectReviewRefusals = true;
    d.explanation = {u"说明："_s, u"“待审核”的盘点单只有变成“已审核”状态后，"_s,
                     u"才会使库存量发生变化。“已审核”状态的单"_s,
                     u"据不允许再修改，“待审核”的单据允许修改"_s};
    d.pendingGrid = {u"cxGrid2View"_s,
                     QList<Grid::Column>{counted(u"gl_djh"_s, u"单据号"_s, 110),
                                         date(u"pd_rq"_s, u"盘点日期"_s)}
                         + countColumns()
                         + QList<Grid::Column>{text(u"a_name"_s, u"操作员"_s, 60),
                                               text(u"pd_note"_s, u"备注"_s, 160)},
                     {}};
    // The trailing list names g_pjjj and ykje, the two columns that entryOpened shows or hides by
    // the cost right. The query grids repeat the same pair.
    d.pendingLinesGrid = {u"cxGrid3View"_s,
                          QList<Grid::Column>{counted(u"gl_djh"_s, u"单据号"_s, 110),
                                              text(u"g_sn"_s, u"商品编号"_s),
                                              text(u"g_name"_s, u"商品名称"_s, 150),
                                              text(u"gg_name"_s, u"规格型号"_s),
                                              text(u"dw_name"_s, u"单位"_s, 50)}
                              + countColumns()
                              + QList<Grid::Column>{money(u"g_pjjj"_s, u"核算单价"_s, false),
                                                    money(u"ykje"_s, u"盈亏金额"_s)},
                          {u"g_pjjj"_s, u"ykje"_s}};
    d.pendingPopup = {{u"btnRView"_s, u"查看单据(&X)"_s, u"btn_ChaKan"_s},
                      {u"btnRDele"_s, u"删除单据(&Y)"_s, u"btn_Dele"_s},
                      {u"btnRCheck"_s, u"审核单据(&Z)"_s, u"reviewOne"_s}};
    d.reviewOneQuestion = u"您确定要审核当前选中的单据吗！"_s;
    d.pendingTemplate = u"kcpddsh"_s;
    d.pendingDataset = u"kcpddsh"_s;

    // ---- Query tab ----------------------------------------------------------
    d.queryPartyCaption = u"单据编号信息："_s;
    // The query rows come from queryRows, which picks a source from QueryView::source.
    d.memberQueryRows = true;
    QueryView documents;
    documents.source = QueryView::Source::Documents;
    documents.radioName = u"rDjb3"_s;
    documents.caption = u"单据表"_s;
    documents.panelName = u"RzPanel_Djb"_s;
    documents.grid = {u"cxGrid31View"_s,
                      QList<Grid::Column>{counted(u"djh"_s, u"单据号"_s, 110),
                                          date(u"pd_rq"_s, u"盘点日期"_s)}
                          + countColumns()
                          + QList<Grid::Column>{text(u"a_name"_s, u"操作员"_s, 60),
                                                text(u"pd_checker"_s, u"审核人"_s, 60),
                                                date(u"pd_chkrq"_s, u"审核日期"_s),
                                                text(u"pd_note"_s, u"备注"_s, 140)},
                      {}};
    documents.lowerPanelName = u"RzPanel_Bott2"_s;
    documents.lowerCaption = u"单据的详细信息："_s;
    documents.lowerLabelName = u"gname"_s;
    documents.lowerShowsLines = true;
    documents.lowerGrid = {u"cxGrid32View"_s,
                           QList<Grid::Column>{counted(u"g_sn"_s, u"商品编号"_s),
                                               text(u"g_name"_s, u"商品名称"_s, 150),
                                               text(u"gg_name"_s, u"规格型号"_s),
                                               text(u"dw_name"_s, u"单位"_s, 50)}
                               + countColumns()
                               + QList<Grid::Column>{money(u"g_pjjj"_s, u"核算单价"_s, false),
                                                     money(u"ykje"_s, u"盈亏金额"_s)},
                           {u"g_pjjj"_s, u"ykje"_s}};
    documents.printTemplate = u"kcpddjb"_s;
    documents.printDataset = u"kcpddjb"_s;

    QueryView detail;
    detail.source = QueryView::Source::Detail;
    detail.radioName = u"rMxb3"_s;
    detail.caption = u"明细表"_s;
    detail.panelName = u"RzPanel_Mxb"_s;
    detail.grid = {u"cxGrid35View"_s,
                   QList<Grid::Column>{counted(u"gl_djh"_s, u"单据号"_s, 110),
                                       date(u"pd_rq"_s, u"盘点日期"_s), text(u"g_sn"_s, u"商品编号"_s),
                                       text(u"g_name"_s, u"商品名称"_s, 150),
                                       text(u"dw_name"_s, u"单位"_s, 50),
                                       text(u"gg_name"_s, u"规格型号"_s)}
                       + countColumns()
                       + QList<Grid::Column>{money(u"g_pjjj"_s, u"核算单价"_s, false),
                                             money(u"ykje"_s, u"盈亏金额"_s),
                                             text(u"color_name"_s, u"颜色"_s, 60),
                                             text(u"a_name"_s, u"操作员"_s, 60),
                                             text(u"pd_checker"_s, u"审核人"_s, 60),
                                             date(u"pd_chkrq"_s, u"审核日期"_s)},
                   {u"g_pjjj"_s, u"ykje"_s}};
    detail.printTemplate = u"kcpdmxb"_s;
    detail.printDataset = u"kcpdmxb"_s;
    // The order matters: btnUnChkAllClick treats view 0 as 单据表 and reads views.at(0)'s grid.
    d.views = {documents, detail};
    d.queryPopup = {{u"btnRView3"_s, u"查看单据(&Y)"_s, u"btn_ChaKan4"_s},
                    {u"btnRUnChk"_s, u"取消审核(&Z)"_s, u"btn_UnChk"_s}};

    // ---- Forms --------------------------------------------------------------
    d.pickerForm = u"TF_Kcpd_Add"_s;
    d.lineEditorForm = u"TF_Kcpd_Sele"_s;
    d.importForm = u"TF_Kcpd_Import"_s;
    d.dateForm = u"TF_ModiDate"_s;

    // The stock taking's own names of the frame's parts.
    d.renamed = {{u"btnImport"_s, u"btnInOut"_s},     {u"btnSearch1"_s, u"btnSearch3"_s},
                 {u"btn_Chakan3"_s, u"btn_ChaKan4"_s}, {u"btn_Prin3"_s, u"btn_Prin4"_s},
                 {u"btn_Export3"_s, u"btn_Export4"_s}, {u"btn_Exit3"_s, u"btn_Exit4"_s},
                 {u"btnMenu1"_s, u"btnMenu3"_s},       {u"tGhsname3"_s, u"tkey3"_s},
                 {u"tdate1"_s, u"tdate31"_s},          {u"tdate2"_s, u"tdate32"_s}};

    // Keys only on the entry tab; the other tabs' 查询(F2) have none.
    d.keys = {{Qt::Key_F5, 0, u"btnOK"_s}, {Qt::Key_F2, 0, u"btnAddOld"_s}};
    return d;
}

TF_Kcpd::TF_Kcpd(QWidget *parent) : DocumentWindow(makeDescriptor(), parent)
{
    // No party.
    for (const QString &name : {u"tghs"_s, u"btnSeleGhs"_s, u"btnSeleGhs3"_s}) {
        // Each lookup is guarded, so a missing party widget is skipped.
        if (auto *w = findChild<QWidget *>(name))
            w->hide();
    }
    // The new object names let these edits be found by tkcsl and tpdsl.
    dueEdit()->setObjectName(u"tkcsl"_s);
    paidEdit()->setObjectName(u"tpdsl"_s);
    // The totals are quantities.
    dueEdit()->setKind(NumberEdit::Kind::Quantity);
    paidEdit()->setKind(NumberEdit::Kind::Quantity);
    if (QAbstractButton *date = button(u"btn_Date"_s))
        date->setText(u"更改日期"_s);
    if (auto *note = findChild<FilteredLineEdit *>(u"tnote"_s))
        note->setMaxLength(100);

    // The bulk cancel beside 取消审核.
    m_unChkAll = new QPushButton(u"取消盘点之后的全部单据"_s);
    m_unChkAll->setObjectName(u"btnUnChkAll"_s);
    m_unChkAll->setAutoDefault(false);
    // The click runs inside Errors::guard, like each per-document step of the bulk walk.
    connect(m_unChkAll, &QPushButton::clicked, this,
            [this] { Errors::guard([this] { btnUnChkAllClick(); }); });
    // 明细表 offers no cancel review: its popup item is disabled each time
    // the popup opens there (after the frame set it by the right).
    if (DataGrid *detail = grid(u"cxGrid35View"_s)) {
        // Qt runs slots in connection order. This handler therefore acts after any earlier
        // connection to the same signal, so the disable takes effect for each popup on 明细表.
        connect(detail, &DataGrid::popupRequested, this, [this] {
            if (auto *menu = findChild<QMenu *>(u"barPopupMenu4_2"_s)) {
                for (QAction *a : menu->actions()) {
                    if (a->objectName() == u"btnRUnChk"_s)
                        a->setEnabled(false);
                }
            }
        });
    }

    QAbstractButton *unChk = button(u"btn_UnChk"_s);
    // Searches from the top layout of btn_UnChk's parent. The bulk button is inserted only when
    // btn_UnChk exists and sits directly in a QBoxLayout, and it then goes immediately to its
    // right.
    if (QBoxLayout *row = unChk ? layoutOf(unChk->parentWidget()->layout(), unChk) : nullptr)
        row->insertWidget(row->indexOf(unChk) + 1, m_unChkAll);
}

void TF_Kcpd::entryOpened()
{
    // The enabled state doubles as the right check, because btnUnChkAllClick returns at once when
    // the button is disabled.
    m_unChkAll->setEnabled(Session::hasRight(kind().cancelRight.column, kind().cancelRight.position));
    // 核算单价 and 盈亏金额 follow the cost right.
    const bool cost = Session::isTrue(Session::state().rightShowCost);
    // These are the pending-lines grid, the 单据表 lower grid and the 明细表 grid, which are every grid
    // that carries g_pjjj and ykje.
    for (const QString &g : {u"cxGrid3View"_s, u"cxGrid32View"_s, u"cxGrid35View"_s}) {
        if (DataGrid *dg = grid(g)) {
            dg->setColumnAllowed(u"g_pjjj"_s, cost);
            dg->setColumnAllowed(u"ykje"_s, cost);
        }
    }
}

QMap<QString, QString> TF_Kcpd::entryPrintVariables()
{
    // Keeps the frame's variables and adds or overrides jhDate with the entry date and Note with
    // the note text.
    QMap<QString, QString> v = DocumentWindow::entryPrintVariables();
    v[u"jhDate"_s] = entryDate();
    v[u"Note"_s] = findChild<FilteredLineEdit *>(u"tnote"_s)->text();
    return v;
}

// The stock-taking rule stands in the party's place before the question.
QString TF_Kcpd::partyCheck()
{
    return Ledger::checkStocktakeSave(entryDate());
}

Documents::Saved TF_Kcpd::saveEntry(const QString &number, const Documents::HeaderInput &header,
                                    bool reviewFollows)
{
    // reviewFollows is passed through unchanged, so whether the stock taking is reviewed on save
    // is decided by the caller.
    return Stocktake::saveStocktake(number, header, reviewFollows);
}

Db::Rows TF_Kcpd::entryLineRows(const QString &number)
{
    return Stocktake::entryCounts(number);
}

Db::Rows TF_Kcpd::pendingLineRows(qint64 headerId)
{
    // A pending header id is first turned into its staged number for kind PD. Its lines then load
    // through the same query as reviewed documents.
    return Stocktake::documentCounts(Staging::pendingNumber(kindCode, headerId));
}

Db::Rows TF_Kcpd::documentLineRows(const QString &number)
{
    return Stocktake::documentCounts(number);
}

Db::Rows TF_Kcpd::pendingRows(const QString &key)
{
    return Stocktake::pendingDocuments(key);
}

Db::Rows TF_Kcpd::queryRows(const QueryView &view, const QueryFilter &filter)
{
    // Only 单据表 reads document headers. Every other view falls through to the per-goods counts.
    if (view.source == QueryView::Source::Documents)
        return Stocktake::reviewedDocuments(filter.from, filter.to, filter.key);
    return Stocktake::reviewedCounts(filter.from, filter.to, filter.key);
}

// Un-reviews every document posted after the latest reviewed stock taking,
// newest first, each in its own transaction: a refusal is shown and the walk
// goes on; a shortage question answered No skips its number.
void TF_Kcpd::btnUnChkAllClick()
{
    // This covers both a missing cancel right and a call made while the button is disabled.
    if (!m_unChkAll->isEnabled())
        return;
    Dialogs::MessageService &messages = Dialogs::messages();
    if (currentView() != 0) {
        messages.information(bulkOnlyInDocuments);
        return;
    }
    // An empty 单据表 grid ends the action silently, as does the absence of any reviewed stock
    // taking.
    if (grid(descriptor().views.at(0).grid.name)->rowCount() == 0)
        return;
    const std::optional<Ledger::Stocktake> latest = Ledger::latestReviewedStocktake();
    if (!latest)
        return;
    if (messages.question(bulkQuestion(latest->number, latest->date)) != Dialogs::Answer::Yes)
        return;
    // The numbers come back in the order Ledger::documentsAfterStocktake gives them, and they are
    // walked in that order.
    const QStringList numbers = Ledger::documentsAfterStocktake(latest->date);
    int done = 0;
    for (const QString &number : numbers) {
        Errors::guard([&] {
            // Each number is checked in Bulk mode before anything changes.
            const Ledger::Check check = Ledger::checkCancelReview(number, Ledger::CancelMode::Bulk);
            if (check.refused()) {
                messages.information(check.refusal);
                return;
            }
            Ledger::Answers answers;
            for (const Ledger::Question &q : check.questions) {
                // The first question answered No leaves the lambda, so that number is neither
                // cancelled nor counted, and the loop moves on.
                if (messages.question(q.text) != Dialogs::Answer::Yes)
                    return;
                // Only the kinds of the questions accepted so far are sent to cancelReview.
                answers.accepted << q.kind;
            }
            const Ledger::Outcome outcome =
                Ledger::cancelReview(number, answers, Ledger::CancelMode::Bulk);
            // An outcome that is neither refused nor done is not counted and shows nothing.
            if (outcome.refused())
                messages.information(outcome.refusal);
            else if (outcome.done())
                ++done;
        });
    }
    // Shown once after the loop, even when no number was cancelled.
    messages.information(bulkSummary(int(numbers.size()), done));
}
