/*
 * Sets up the summary report window: one ReportView describes the grid's columns, footers and
 * header bands, and the shared ReportWindow inputs (dates, class, keyword) plus two check boxes
 * make up the query. query reads those inputs through currentQuery and hands the rows from
 * Reports::movementSummary to the grid. openWindow resets the boxes without running a query and
 * shows the cost box only to logins with the cost right.
 */
#include "tf_jxchz.h"

#include "griddisplay.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

Grid::Column column(const QString &field, const QString &caption, int width,
                    Grid::Format format = Grid::Format::Text, int rights = Grid::NoRight)
{
    Grid::Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.format = format;
    c.rights = rights;
    // Money and quantity columns always get a summed footer, so every amount and quantity in this
    // report is totalled.
    if (format == Grid::Format::Money || format == Grid::Format::Quantity)
        c.footer = {Grid::Footer::Kind::Sum, {}, true};
    return c;
}

ReportView summaryView()
{
    using Grid::Format;
    ReportView view;
    view.panelName = u"RzPanel_Jxchz"_s;
    view.gridName = u"cxGrid1"_s;
    view.templateName = u"jxchzb"_s;
    view.dataset = u"jxchzb"_s;

    Grid::Column code = column(u"g_sn"_s, u"商品编号"_s, 100);
    // The first column's footer is only the label, and the name column's footer counts the rows,
    // so together they read as the record count.
    code.footer = {Grid::Footer::Kind::Text, u"记录数："_s, true};
    Grid::Column name = column(u"g_name"_s, u"商品名称"_s, 160);
    name.footer = {Grid::Footer::Kind::Count, {}, true};
    Grid::Column colour = column(u"color_name"_s, u"颜色"_s, 60);
    colour.visible = false;
    view.columns = {code, name, column(u"dw_name"_s, u"单位"_s, 50),
                    column(u"gg_name"_s, u"规格型号"_s, 90), colour,
                    column(u"gc_name"_s, u"类别名称"_s, 90),
                    column(u"gl_kc"_s, u"数量"_s, 80, Format::Quantity),
                    column(u"gl_kczje"_s, u"金额"_s, 90, Format::Money, Grid::CostRight),
                    column(u"rksl"_s, u"数量"_s, 80, Format::Quantity),
                    column(u"rkzje"_s, u"金额"_s, 90, Format::Money, Grid::CostRight),
                    column(u"cksl"_s, u"数量"_s, 80, Format::Quantity),
                    column(u"ckzje"_s, u"金额"_s, 90, Format::Money, Grid::SalePriceRight),
                    column(u"glkc"_s, u"数量"_s, 80, Format::Quantity),
                    column(u"glkczje"_s, u"金额"_s, 90, Format::Money, Grid::CostRight)};
    // Each band names its fields, so a band heads exactly the columns listed here. All four figure
    // bands hold one quantity and one amount.
    view.bands = {{u"商品信息"_s, {u"g_sn"_s, u"g_name"_s, u"dw_name"_s, u"gg_name"_s, u"color_name"_s,
                                   u"gc_name"_s}},
                  {u"上期结存"_s, {u"gl_kc"_s, u"gl_kczje"_s}},
                  {u"本期入库"_s, {u"rksl"_s, u"rkzje"_s}},
                  {u"本期出库"_s, {u"cksl"_s, u"ckzje"_s}},
                  {u"期末存量"_s, {u"glkc"_s, u"glkczje"_s}}};
    return view;
}

} // namespace

TF_Jxchz::TF_Jxchz(QWidget *parent) : ReportWindow(parent)
{
    setObjectName(u"TF_Jxchz"_s);
    setWindowTitle(u"进销存汇总表"_s);
    addDates(u"查询日期："_s);
    addClassBox(u"商品类别："_s, false);
    addKeywordBox(u"商品相关信息："_s, u"tkey"_s);
    addQueryButton(u"btnSearch2"_s, u"汇总(F2)"_s);
    addView(summaryView());

    m_period = new QCheckBox(u"统计本期"_s);
    m_period->setObjectName(u"chkBq"_s);
    m_atCost = new QCheckBox(u"按成本价统计"_s);
    m_atCost->setObjectName(u"chkCbj"_s);
    for (QCheckBox *box : {m_period, m_atCost}) {
        addToolWidget(box);
        // Ticking or unticking either box reruns the query at once.
        connect(box, &QCheckBox::toggled, this, [this] { runQuery(); });
    }
    // The print shows cost and sale amounts: both rights.
    addAction({u"btn_Prin"_s, u"打印"_s, true, Grid::CostRight | Grid::SalePriceRight},
              [this] { printView(); });
    // The export opens its dialog also for an empty list.
    addAction({u"btn_Export"_s, u"导出"_s}, [this] { shownGrid()->exportWithDialog(); });
    addAction({u"btn_Exit"_s, u"退出"_s}, [this] { reject(); });
}

Reports::MovementSummaryQuery TF_Jxchz::currentQuery() const
{
    Reports::MovementSummaryQuery q;
    q.from = fromText();
    q.to = toText();
    q.classCode = classCode();
    q.keyword = keyword();
    q.periodOnly = m_period->isChecked();
    q.atCost = m_atCost->isChecked();
    return q;
}

void TF_Jxchz::query()
{
    grid()->setRows(Reports::movementSummary(currentQuery()));
}

void TF_Jxchz::openWindow()
{
    keywordBox()->clear();
    {
        // Signals are blocked so the reset does not run two queries while the window opens.
        const QSignalBlocker period(m_period);
        const QSignalBlocker atCost(m_atCost);
        m_period->setChecked(true);
        m_atCost->setChecked(false);
    }
    // Logins without the cost right never see the box, so it keeps the false value set above.
    m_atCost->setVisible(GridDisplay::ofLogin().rights & Grid::CostRight);
}
