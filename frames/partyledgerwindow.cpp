/*
 * Builds an account ledger window with two views: a per-document detail grid and a per-party
 * summary grid. The descriptor supplies the captions, party box, document prefixes and templates,
 * and receivables() and payables() are the two ready-made descriptors. The constructor registers
 * both views, two checkboxes and the actions on ReportWindow, then adds a lines panel under the
 * detail grid. query() fills the current view from Reports, and a row change in the detail grid
 * calls refreshLines(). The recompute dialog is opened through one process-wide opener that can be
 * replaced.
 */
#include "partyledgerwindow.h"

#include "balancerecalcdialog.h"
#include "documentpreview.h"
#include "errors.h"
#include "griddisplay.h"
#include "gridlayout.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sets only field, caption, width and format; footer, visibility, decimals and rights keep
// Grid::Column's defaults, so callers set those afterwards.
Grid::Column column(const QString &field, const QString &caption, int width,
                    Grid::Format format = Grid::Format::Text)
{
    Grid::Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.format = format;
    return c;
}

Grid::Column summed(const QString &field, const QString &caption, int width,
                    Grid::Format format = Grid::Format::Money)
{
    Grid::Column c = column(field, caption, width, format);
    // Money by default, with a Sum footer and an empty footer caption, unlike counted(), which
    // captions its Count footer.
    c.footer = {Grid::Footer::Kind::Sum, {}, true};
    return c;
}

Grid::Column hidden(const QString &field)
{
    // The field doubles as the caption and the width is fixed at 60; such columns, like id and
    // dsort on the detail view, are added but not shown.
    Grid::Column c = column(field, field, 60);
    c.visible = false;
    return c;
}

Grid::Column counted(const QString &field, const QString &caption, int width)
{
    Grid::Column c = column(field, caption, width);
    c.footer = {Grid::Footer::Kind::Count, u"记录数："_s, true};
    return c;
}

// Both descriptors share this setup, and customers and suppliers differ only in label, side,
// filter fields and widget names; suppliers also match on code, so filterFields is name,
// shortcode, code for payables but name, shortcode for receivables.
ReportPartyBox partyBox(bool customers)
{
    ReportPartyBox box;
    box.label = customers ? u"客户名称："_s : u"供货商名称："_s;
    box.side = customers ? Reports::PartySide::Customers : Reports::PartySide::Suppliers;
    box.withDepartments = false;
    box.order = Reports::PartyOrder::ById;
    box.filterFields = customers ? QStringList{u"name"_s, u"shortcode"_s}
                                 : QStringList{u"name"_s, u"shortcode"_s, u"code"_s};
    box.boxName = customers ? u"tKhName1"_s : u"tkey"_s;
    box.chooserName = u"btnGhsSele"_s;
    box.panelName = customers ? u"RzPanel_Kh"_s : u"RzPanel_Ghs1"_s;
    box.gridName = customers ? u"cxGridKhView"_s : u"cxGridGhsView"_s;
    box.okName = u"btnOK"_s;
    box.exitName = u"btnExit"_s;
    box.emptyBoxClears = false;
    box.escHidesPanel = true;
    box.f5Chooses = true;
    return box;
}

PartyLedgerWindow::RecalcOpener &recalcOpener()
{
    // A function-local static, so the default exists on first use and one replacement through
    // setRecalcOpener() affects every window; recompute() calls through this reference.
    static PartyLedgerWindow::RecalcOpener opener = [](const BalanceRecalcInput &input,
                                                       QWidget *parent) {
        return BalanceRecalcDialog::run(input, parent);
    };
    return opener;
}

} // namespace

namespace PartyLedgerParts {

// Sales side: kh, lines and previews for XS and XT documents, the discount column shown, and line
// prices under the sale price right.
PartyLedgerDescriptor receivables()
{
    PartyLedgerDescriptor d;
    d.caption = u"应收款管理"_s;
    d.side = u"kh"_s;
    d.party = partyBox(true);
    d.note = u"说明：期末应收为负数表示该客户在我方存有货品的预付款。"_s;
    d.zeroCaption = u"期末应收为零的客户不显示"_s;
    d.allCaption = u"所有客户"_s;
    d.codeCaption = u"客户编号"_s;
    d.nameCaption = u"客户名称"_s;
    d.amountCaptions = {u"期初应收"_s, u"本期应收"_s, u"本期已收"_s, u"期末应收"_s};
    d.prefixes = {u"XS"_s, u"XT"_s};
    d.discountColumn = true;
    d.linePriceRight = Grid::SalePriceRight;
    d.layoutName = u"yskgl"_s;
    d.detailTemplate = u"yskmxb"_s;
    d.summaryTemplate = u"yshzb"_s;
    return d;
}

PartyLedgerDescriptor payables()
{
    PartyLedgerDescriptor d;
    d.caption = u"应付款管理"_s;
    d.side = u"ghs"_s;
    d.party = partyBox(false);
    d.note = u"说明：期末应付为负数表示我方在该供货商那里有预存款。"_s;
    d.zeroCaption = u"期末应付为零的供货商不显示"_s;
    d.allCaption = u"所有供货商"_s;
    d.codeCaption = u"供货商编号"_s;
    d.nameCaption = u"供货商名称"_s;
    d.amountCaptions = {u"期初应付"_s, u"本期应付"_s, u"本期已付"_s, u"期末应付"_s};
    d.prefixes = {u"CJ"_s, u"CT"_s};
    d.linePriceRight = Grid::CostRight;
    d.layoutName = u"yfkgl"_s;
    d.detailTemplate = u"yfkmxb"_s;
    d.summaryTemplate = u"yfkhzb"_s;
    return d;
}

} // namespace PartyLedgerParts

void PartyLedgerWindow::setRecalcOpener(RecalcOpener opener)
{
    // An empty opener restores the BalanceRecalcDialog default instead of storing a null function,
    // so recompute() always has something to call.
    recalcOpener() = opener ? std::move(opener)
                            : [](const BalanceRecalcInput &input, QWidget *parent) {
                                  return BalanceRecalcDialog::run(input, parent);
                              };
}

int PartyLedgerWindow::linesPanelHeight(int windowHeight)
{
    // Heights up to 650 get a fixed 205; above that the result is half of what is left after 260,
    // less 40. For example, 900 gives (900-260)/2-40 = 280, and 651 gives 391/2-40 = 155, which is
    // below the fixed value.
    return windowHeight <= 650 ? 205 : (windowHeight - 260) / 2 - 40;
}

PartyLedgerWindow::PartyLedgerWindow(PartyLedgerDescriptor descriptor, QWidget *parent)
    : ReportWindow(parent), m_d(std::move(descriptor))
{
    setWindowTitle(m_d.caption);
    addDates(u"查询日期："_s, {u"tdate11"_s, u"tdate12"_s, u"btnMenu1"_s});
    addPartyBox(m_d.party);
    addQueryButton(u"btnSearch1"_s);

    // Indexes a[0] to a[3] in the order opening, period, paid or collected, closing, so the
    // descriptor must carry all four captions.
    const QStringList &a = m_d.amountCaptions;
    ReportView detail;
    detail.radioName = u"rMxb"_s;
    detail.caption = u"明细表"_s;
    detail.panelName = u"RzPanel_Mx"_s;
    detail.gridName = u"cxGrid1View"_s;
    // This code column, with its Count footer, opens both views and is copied into each column
    // list.
    Grid::Column code = column(u"k_ghskh"_s, m_d.codeCaption, 90);
    code.footer = {Grid::Footer::Kind::Count, u"记录数："_s, true};
    // The closing column k_ljje is Money but not summed, because the detail rows carry running
    // balances; the summary's closing column wfje is summed.
    detail.columns = {code,
                      column(u"party_name"_s, m_d.nameCaption, 140),
                      column(u"gl_djh"_s, u"单据号"_s, 120),
                      column(u"k_rq"_s, u"开单日期"_s, 130),
                      column(u"k_djtxt"_s, u"单据类型"_s, 90),
                      summed(u"k_qcje"_s, a[0], 90),
                      summed(u"k_yfje"_s, a[1], 90),
                      summed(u"k_sfje"_s, a[2], 90),
                      column(u"k_ljje"_s, a[3], 90, Grid::Format::Money),
                      column(u"k_note"_s, u"备注"_s, 160),
                      hidden(u"id"_s),
                      hidden(u"dsort"_s)};
    detail.templateName = m_d.detailTemplate;
    // The detail dataset takes the template's name, while the summary is printed over the fixed
    // frxDBDataset2.
    detail.dataset = m_d.detailTemplate;
    addView(detail);

    ReportView summary;
    summary.radioName = u"rHzb"_s;
    summary.caption = u"汇总表"_s;
    summary.panelName = u"RzPanel_Hz"_s;
    summary.gridName = u"cxGrid2View"_s;
    summary.columns = {code,
                       column(u"party_name"_s, m_d.nameCaption, 160),
                       summed(u"qcje"_s, a[0], 100),
                       summed(u"yfje"_s, a[1], 100),
                       summed(u"sfje"_s, a[2], 100),
                       summed(u"wfje"_s, a[3], 100)};
    summary.templateName = m_d.summaryTemplate;
    summary.dataset = u"frxDBDataset2"_s;
    addView(summary);

    // chkAll starts hidden; query() shows it only while the summary view is current, and
    // currentQuery() reads it only there.
    m_all = new QCheckBox(m_d.allCaption);
    m_all->setObjectName(u"chkAll"_s);
    m_all->setVisible(false);
    addViewBarWidget(m_all);

    addAction({u"btn_ChaKan"_s, u"查看单据"_s, true}, [this] { viewDocument(); });
    addAction({u"btn_Cxjs"_s, u"重新计算"_s}, [this] { recompute(); });
    addAction({u"btn_Export"_s, u"导出"_s, true}, [this] { exportView(); });
    addAction({u"btn_Prin"_s, u"打印"_s}, [this] { printView(); });
    addAction({u"btn_Exit"_s, u"退出"_s}, [this] { reject(); });
    auto *note = new QLabel(m_d.note);
    note->setObjectName(u"lblNote"_s);
    addToolWidget(note);
    m_zero = new QCheckBox(m_d.zeroCaption);
    m_zero->setObjectName(u"chkZero"_s);
    addToolWidget(m_zero);
    // Ticking either box re-runs the query at once.
    connect(m_zero, &QCheckBox::clicked, this, [this] { runQuery(); });
    connect(m_all, &QCheckBox::clicked, this, [this] { runQuery(); });

    // The source document's lines under the detail grid.
    m_linesPanel = new QWidget;
    m_linesPanel->setObjectName(u"RzPanel_Bott1"_s);
    auto *linesLayout = new QVBoxLayout(m_linesPanel);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(u"单据详细信息："_s));
    m_linesLabel = new QLabel;
    m_linesLabel->setObjectName(u"lblDjxx"_s);
    head->addWidget(m_linesLabel, 1);
    linesLayout->addLayout(head);
    m_lines = new DataGrid;
    m_lines->setObjectName(u"cxGrid3View"_s);
    Grid::Column discount = column(u"gl_dzl"_s, u"打折率"_s, 70, Grid::Format::Fixed);
    discount.decimals = 4;
    discount.visible = m_d.discountColumn;
    Grid::Column price = column(u"gl_dj"_s, u"单价"_s, 80, Grid::Format::Money);
    price.rights = m_d.linePriceRight;
    Grid::Column amount = summed(u"gl_zje"_s, u"总金额"_s, 90);
    amount.rights = m_d.linePriceRight;
    m_lines->setColumns({counted(u"g_sn"_s, u"商品编号"_s, 100),
                         column(u"g_name"_s, u"商品名称"_s, 160),
                         column(u"dw_name"_s, u"单位"_s, 50),
                         price,
                         discount,
                         summed(u"gl_sl"_s, u"数量"_s, 80, Grid::Format::Quantity),
                         amount,
                         column(u"gg_name"_s, u"规格型号"_s, 90),
                         column(u"a_name"_s, u"操作员"_s, 80)});
    linesLayout->addWidget(m_lines);
    // Gives the panel a height from the window's height at construction, before any resize event
    // arrives.
    placeLines(height());
    // The panel is appended under the detail grid only when that grid's parent layout is a
    // QVBoxLayout; otherwise this code leaves it outside any layout.
    if (auto *panelLayout = qobject_cast<QVBoxLayout *>(grid(0)->parentWidget()->layout()))
        panelLayout->addWidget(m_linesPanel);

    // Each change of the detail grid's current row reloads the lines panel.
    connect(grid(0), &DataGrid::currentRowChanged, this, [this] { refreshLines(); });
    // The detail grid's popup: its one item defines or saves the layout.
    m_layoutMenu = new QMenu(this);
    m_layoutMenu->setObjectName(u"PopupMenu1"_s);
    // The caption is read here and read again by prepareLayoutMenu() before each popup, because it
    // depends on the layout's editing state.
    m_layoutItem = m_layoutMenu->addAction(GridLayout::layoutCommandCaption(), this, [this] {
        Errors::guard([this] { GridLayout::runLayoutCommand(m_d.layoutName, *grid(0)); });
    });
    m_layoutItem->setObjectName(u"btnRDybj"_s);
    connect(grid(0), &DataGrid::popupRequested, this, [this](const QPoint &pos) {
        // Refreshes the caption first, so the item matches the current layout state when it shows.
        prepareLayoutMenu();
        m_layoutMenu->popup(pos);
    });
}

void PartyLedgerWindow::prepareLayoutMenu()
{
    m_layoutItem->setText(GridLayout::layoutCommandCaption());
}

Reports::PartyLedgerQuery PartyLedgerWindow::currentQuery() const
{
    Reports::PartyLedgerQuery q;
    q.side = m_d.side;
    q.from = fromText();
    q.to = toText();
    q.party = partyFilter();
    q.hideZero = m_zero->isChecked();
    // allParties is true only in the summary view (index 1) with chkAll ticked, so a tick left
    // over never reaches a detail query.
    q.allParties = currentView() == 1 && m_all->isChecked();
    return q;
}

void PartyLedgerWindow::openWindow()
{
    // -1 matches no view, so the next query() treats the view as newly chosen and resets chkAll.
    m_queriedView = -1;
    setCurrentView(0);
    m_zero->setChecked(false);
    m_all->setChecked(false);
    m_all->setVisible(false);
    m_lines->setDisplay(GridDisplay::ofLogin());
    // The detail grid's saved layout, named by layoutName, is loaded again on each open.
    GridLayout::loadGridLayout(m_d.layoutName, *grid(0));
}

void PartyLedgerWindow::query()
{
    if (m_queriedView != currentView()) {
        // A view chosen: 所有客户 starts unticked and shows in 汇总表 only.
        m_all->setChecked(false);
        m_all->setVisible(currentView() == 1);
        // Remembering the view lets later queries in the same view keep the user's chkAll tick.
        m_queriedView = currentView();
    }
    const Reports::PartyLedgerQuery q = currentQuery();
    // Detail results also reload the lines for the new current row and take focus; summary results
    // touch only grid(1).
    if (currentView() == 0) {
        grid(0)->setRows(Reports::partyLedgerDetail(q));
        refreshLines();
        grid(0)->setFocus();
    } else {
        grid(1)->setRows(Reports::partyLedgerSummary(q));
    }
}

void PartyLedgerWindow::refreshLines()
{
    m_linesLabel->clear();
    DataGrid *detail = grid(0);
    // With no rows or no current row the number is empty, and the lines are cleared.
    const QString number = detail->rowCount() > 0 && detail->currentRow() >= 0
                               ? detail->currentText(u"gl_djh"_s)
                               : QString();
    // Only numbers that start with a descriptor prefix get lines. With XS and XT, a number
    // beginning with XS loads its lines, while one with any other start clears the grid.
    const bool withLines = !number.isEmpty()
        && std::any_of(m_d.prefixes.cbegin(), m_d.prefixes.cend(),
                       [&](const QString &p) { return number.startsWith(p); });
    if (!withLines) {
        m_lines->clear();
        return;
    }
    // The label reads the number, two spaces, then the party name.
    m_linesLabel->setText(number + u"  "_s + detail->currentText(u"party_name"_s));
    m_lines->setRows(Reports::partyDocumentLines(number));
}

void PartyLedgerWindow::viewDocument()
{
    // Acts only in the detail view with a current row; the prefixes go to the preview along with
    // the number.
    if (currentView() != 0 || grid(0)->rowCount() == 0 || grid(0)->currentRow() < 0)
        return;
    DocumentPreview::previewDocument(grid(0)->currentText(u"gl_djh"_s), m_d.prefixes, this);
}

void PartyLedgerWindow::recompute()
{
    // Passes the name box text, the chosen code and the range start; the range end is not passed.
    const BalanceRecalcInput input{m_d.side, partyText(), partyCode(), fromText()};
    // Re-queries only when the opener reports that it recomputed.
    if (recalcOpener()(input, this))
        runQuery();
}

void PartyLedgerWindow::resizeEvent(QResizeEvent *event)
{
    ReportWindow::resizeEvent(event);
    // Skips placing until m_linesPanel exists.
    if (m_linesPanel)
        placeLines(event->size().height());
}

void PartyLedgerWindow::placeLines(int windowHeight)
{
    const int h = linesPanelHeight(windowHeight);
    m_linesPanel->setFixedHeight(h);
    // The grid is 36 shorter than the panel, leaving room for the label row above it; for example,
    // a 205 panel gets a 169 grid.
    m_lines->setFixedHeight(h - 36);
}
