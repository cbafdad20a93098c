/*
 * Builds the 库存查询 report window on ReportWindow: a class box, a keyword box, an optional stock
 * range, the stock grid described by stockView, and actions for detail, print, export and exit.
 * query reads the three filters into Reports::stockQuery. openWindow resets them, then loads the
 * saved column layout before the session parameters decide three columns. A row colour hook paints
 * rows below their minimum stock red, and a popup menu runs the grid layout command under
 * layoutName. Viewing the detail hands the current goods to a TF_Jxcmx opened through
 * FormRegistry.
 */
#include "tf_kccx.h"

#include "db/numbers.h"
#include "errors.h"
#include "formregistry.h"
#include "gridlayout.h"
#include "services/session.h"
#include "tf_jxcmx.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

const QString TF_Kccx::layoutName = u"kccx"_s;

namespace {

// Same rule as the reminders dialog: a trimmed "0", or "False" in any case, turns a column off.
bool switchedOff(const QString &parameter)
{
    const QString v = parameter.trimmed();
    return v == u"0"_s || v.compare(u"False"_s, Qt::CaseInsensitive) == 0;
}

// rights is a mask of Grid rights such as CostRight; visible false adds the column hidden.
Grid::Column column(const QString &field, const QString &caption, int width,
                    Grid::Format format = Grid::Format::Text, int rights = Grid::NoRight,
                    bool visible = true)
{
    Grid::Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.format = format;
    c.rights = rights;
    c.visible = visible;
    return c;
}

ReportView stockView()
{
    using Grid::Format;
    ReportView view;
    view.panelName = u"RzPanel_Kccx"_s;
    view.gridName = u"cxGridView"_s;
    view.templateName = u"kccx"_s;
    view.dataset = u"frxDB_Goods"_s;
    // The print reads the rows the grid shows.
    view.printsAllRows = false;

    // The cost and accounting prices carry CostRight; the two amount columns carry both CostRight
    // and SalePriceRight.
    const int cost = Grid::CostRight;
    const int both = Grid::CostRight | Grid::SalePriceRight;
    Grid::Column code = column(u"g_sn"_s, u"商品编号"_s, 100);
    // The footer label sits under the code column, and the count sits beside it under the name
    // column.
    code.footer = {Grid::Footer::Kind::Text, u"记录数："_s, true};
    Grid::Column name = column(u"g_name"_s, u"商品名称"_s, 160);
    name.footer = {Grid::Footer::Kind::Count, {}, true};
    Grid::Column stock = column(u"g_kc"_s, u"当前库存"_s, 80, Format::Quantity);
    stock.footer = {Grid::Footer::Kind::Sum, {}, true};
    Grid::Column stockValue = column(u"kcpjje"_s, u"库存金额"_s, 90, Format::Money, both);
    stockValue.footer = {Grid::Footer::Kind::Sum, {}, true};
    Grid::Column bookValue = column(u"hsje"_s, u"核算金额"_s, 90, Format::Money, both);
    bookValue.footer = {Grid::Footer::Kind::Sum, {}, true};
    // Every column from 预设售价 to the end starts hidden.
    view.columns = {code, name,
                    column(u"gc_name"_s, u"商品类别"_s, 90),
                    column(u"dw_name"_s, u"单位"_s, 50),
                    column(u"gg_name"_s, u"产品规格"_s, 90),
                    stock,
                    column(u"g_pjjj"_s, u"成本价"_s, 80, Format::Money, cost),
                    stockValue,
                    column(u"g_jj"_s, u"核算价"_s, 80, Format::Money, cost),
                    bookValue,
                    column(u"g_zdkc"_s, u"最低库存"_s, 80, Format::Quantity),
                    column(u"color_name"_s, u"颜色"_s, 60),
                    column(u"hj_name"_s, u"所在货架"_s, 80),
                    column(u"g_sccs"_s, u"产品产地"_s, 90),
                    column(u"g_bz"_s, u"备注"_s, 140),
                    column(u"g_sj"_s, u"预设售价"_s, 80, Format::Money, Grid::NoRight, false),
                    column(u"g_jm"_s, u"名称简码"_s, 80, Format::Text, Grid::NoRight, false),
                    column(u"g_sptm"_s, u"商品条码"_s, 100, Format::Text, Grid::NoRight, false),
                    column(u"g_jy"_s, u"禁用"_s, 50, Format::Tick, Grid::NoRight, false),
                    column(u"g_tjsp"_s, u"特价商品"_s, 60, Format::Tick, Grid::NoRight, false),
                    column(u"g_clxs"_s, u"拆零系数"_s, 70, Format::Auto, Grid::NoRight, false),
                    column(u"g_dzll"_s, u"打折率"_s, 70, Format::Auto, Grid::NoRight, false),
                    column(u"g_tcje"_s, u"提成金额"_s, 70, Format::Money, Grid::NoRight, false),
                    column(u"g_bzq"_s, u"保质期"_s, 60, Format::Auto, Grid::NoRight, false),
                    column(u"g_tym"_s, u"通用名"_s, 90, Format::Text, Grid::NoRight, false),
                    column(u"g_yjlx"_s, u"药剂类型"_s, 80, Format::Text, Grid::NoRight, false)};
    return view;
}

QSpinBox *wholeNumberEdit(const QString &objectName)
{
    auto *edit = new QSpinBox;
    edit->setObjectName(objectName);
    // The range is nine digits each way, with no arrows. Only whole numbers can be entered, and
    // they are widened to double for the stock range.
    edit->setRange(-999999999, 999999999);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return edit;
}

} // namespace

TF_Kccx::TF_Kccx(QWidget *parent) : ReportWindow(parent)
{
    setObjectName(u"TF_Kccx"_s);
    setWindowTitle(u"库存查询"_s);
    addClassBox(u"商品类别："_s, false);
    addKeywordBox(u"商品相关信息："_s, u"tkey"_s);

    auto *range = new QWidget;
    auto *rangeLayout = new QHBoxLayout(range);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    m_ranged = new QCheckBox(u"当前库存"_s);
    m_ranged->setObjectName(u"chkKc"_s);
    m_low = wholeNumberEdit(u"tkc1"_s);
    m_high = wholeNumberEdit(u"tkc2"_s);
    rangeLayout->addWidget(m_ranged);
    rangeLayout->addWidget(m_low);
    rangeLayout->addWidget(new QLabel(u"至"_s));
    rangeLayout->addWidget(m_high);
    addToolWidget(range);
    // The box enables the range; it runs no query.
    connect(m_ranged, &QCheckBox::toggled, this, [this](bool on) {
        m_low->setEnabled(on);
        m_high->setEnabled(on);
    });

    addQueryButton(u"btnSearch2"_s, u"查询(F2)"_s);
    addView(stockView());
    addAction({u"btn_ChaKan"_s, u"查看明细"_s, true}, [this] { viewDetail(); });
    addAction({u"btn_Prin"_s, u"打印"_s, true, Grid::CostRight | Grid::SalePriceRight},
              [this] { printView(); });
    addAction({u"btn_Export"_s, u"导出"_s, true}, [this] { exportView(); });
    addAction({u"btn_Exit"_s, u"退出"_s}, [this] { reject(); });

    // Rows that are not low get an invalid QColor, that is, no colour set.
    grid()->setRowColourHook([this](int row) { return isLow(row) ? QColor(Qt::red) : QColor(); });

    m_layoutMenu = new QMenu(this);
    m_layoutMenu->setObjectName(u"PopupMenu1"_s);
    // The caption is read again at each popup request, so the item always shows what
    // layoutCommandCaption returns at that moment.
    m_layoutItem = m_layoutMenu->addAction(GridLayout::layoutCommandCaption());
    connect(m_layoutItem, &QAction::triggered, this,
            [this] { Errors::guard([this] { GridLayout::runLayoutCommand(layoutName, *grid()); }); });
    grid()->setPopupMenu(m_layoutMenu);
    connect(grid(), &DataGrid::popupRequested, this,
            [this] { m_layoutItem->setText(GridLayout::layoutCommandCaption()); });
}

std::optional<Reports::StockRange> TF_Kccx::stockRange() const
{
    if (!m_ranged->isChecked())
        return std::nullopt;
    // The range is passed only when ticked; while unticked, the edits keep their values but are
    // ignored.
    return Reports::StockRange{double(m_low->value()), double(m_high->value())};
}

bool TF_Kccx::isLow(int row) const
{
    // Both sides are rounded to the grid's quantity decimals first. With 2 decimals, a stock of
    // 4.996 against a minimum of 5 rounds to 5.00 and is not low, while 4.994 rounds to 4.99 and
    // is.
    const int decimals = grid()->display().qtyDecimals;
    const DataGrid *g = grid();
    return Db::round(g->value(row, u"g_kc"_s).toDouble(), decimals)
        < Db::round(g->value(row, u"g_zdkc"_s).toDouble(), decimals);
}

void TF_Kccx::query()
{
    // The grid's filter is cleared before the new rows arrive.
    grid()->clearFilter();
    grid()->setRows(Reports::stockQuery(classCode(), keyword(), stockRange()));
}

void TF_Kccx::openWindow()
{
    // Each opening empties the keyword and sets the range to 0 to 0, unticked and disabled. The
    // class box keeps its text.
    keywordBox()->clear();
    m_low->setValue(0);
    m_high->setValue(0);
    m_ranged->setChecked(false);
    m_low->setEnabled(false);
    m_high->setEnabled(false);
    // The stored layout first: the rights the grid holds still hide what
    // this login may not see, and the parameters decide three columns.
    GridLayout::loadGridLayout(layoutName, *grid());
    const Session::State &s = Session::state();
    grid()->setColumnVisible(u"color_name"_s, !switchedOff(s.paramUseColour));
    grid()->setColumnVisible(u"hj_name"_s, !switchedOff(s.paramUseShelf));
    grid()->setColumnVisible(u"g_sccs"_s, !switchedOff(s.paramUseOrigin));
}

QMap<QString, QString> TF_Kccx::printVariables() const
{
    // An empty class box prints as 所有类别.
    const QString shown = classBox()->text().trimmed();
    return {{u"goodsclass"_s, shown.isEmpty() ? u"所有类别"_s : shown}};
}

void TF_Kccx::viewDetail()
{
    DataGrid *list = grid();
    // Nothing opens when the grid is empty or has no current row.
    if (list->rowCount() == 0 || list->currentRow() < 0)
        return;
    const QString code = list->currentText(u"g_sn"_s);
    // For goods named X, the caption reads 商品库存明细表(X).
    const QString caption = u"商品库存明细表("_s + list->currentText(u"g_name"_s) + u")"_s;
    // The code and caption reach the form only inside this callback, and only when the opened form
    // is a TF_Jxcmx.
    FormRegistry::instance().open(u"TF_Jxcmx"_s, [&](FormDialog &form) {
        if (auto *detail = qobject_cast<TF_Jxcmx *>(&form))
            detail->showGoods(code, caption);
    });
}
