/*
 * Sets up the detail report window: its ReportView lists every ledger row with opening, in, out
 * and closing figures, and currentQuery builds a MovementDetailQuery from the inputs for
 * Reports::movementDetail. showGoods must be called before an opening; openWindow then loads that
 * goods code into the keyword box with exact matching and clears it, so it applies to one opening
 * only. cancelReview asks Ledger whether the current row's document may be un-reviewed, asks each
 * confirmation question and reruns the query on success. checkPrices opens the TF_Jxctj_Tb window
 * through the registry and refreshes only when that window is accepted.
 */
#include "tf_jxcmx.h"

#include "dialogs.h"
#include "errors.h"
#include "formregistry.h"
#include "griddisplay.h"
#include "ledger/commands.h"
#include "services/session.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

// The kinds whose documents a ledger row can be un-reviewed from; any other
// number (an opening row) does nothing.
const QStringList stockKinds = {u"CJ"_s, u"CT"_s, u"XS"_s, u"XT"_s, u"PD"_s,
                                u"SC"_s, u"ST"_s, u"LY"_s, u"LT"_s};

bool switchedOff(const QString &parameter)
{
    // Only "0" or "False" in any case, after trimming, count as off. Anything else, including an
    // empty value, is on: " false " is off, while "" shows the column.
    const QString v = parameter.trimmed();
    return v == u"0"_s || v.compare(u"False"_s, Qt::CaseInsensitive) == 0;
}

Grid::Column column(const QString &field, const QString &caption, int width,
                    Grid::Format format = Grid::Format::Text, int rights = Grid::NoRight,
                    bool summed = false)
{
    Grid::Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.format = format;
    c.rights = rights;
    // Unlike the summary window's helper, a footer is added only on request, so unit prices and
    // the opening and closing figures are not totalled.
    if (summed)
        c.footer = {Grid::Footer::Kind::Sum, {}, true};
    return c;
}

ReportView detailView()
{
    using Grid::Format;
    ReportView view;
    view.panelName = u"RzPanel_Jxcmx"_s;
    view.gridName = u"cxGrid1View"_s;
    view.templateName = u"jxcmxb"_s;
    view.dataset = u"jxcmxb"_s;

    Grid::Column number = column(u"gl_djh"_s, u"单据号"_s, 120);
    // A Count footer with its label in one column gives the row count.
    number.footer = {Grid::Footer::Kind::Count, u"记录数："_s, true};
    Grid::Column colour = column(u"color_name"_s, u"颜色"_s, 60);
    colour.visible = false;
    // Hidden columns that keep each row's id and flag in the grid's data.
    Grid::Column id = column(u"id"_s, u"id"_s, 40);
    id.visible = false;
    Grid::Column flag = column(u"gl_flag"_s, u"gl_flag"_s, 40);
    flag.visible = false;
    const int cost = Grid::CostRight;
    const int sale = Grid::SalePriceRight;
    view.columns = {number,
                    column(u"gl_kdrq"_s, u"开单日期"_s, 130),
                    column(u"ghs_name"_s, u"相关单位"_s, 120),
                    column(u"g_sn"_s, u"商品编号"_s, 90),
                    column(u"g_name"_s, u"商品名称"_s, 140),
                    column(u"gc_name"_s, u"商品类别"_s, 80),
                    column(u"dw_name"_s, u"单位"_s, 50),
                    column(u"gg_name"_s, u"规格型号"_s, 80),
                    colour,
                    column(u"dnote"_s, u"单据类型"_s, 80),
                    column(u"gl_sqsl"_s, u"数量"_s, 70, Format::Quantity),
                    column(u"gl_sqje"_s, u"金额"_s, 80, Format::Money, cost),
                    column(u"rksl"_s, u"数量"_s, 70, Format::Quantity, Grid::NoRight, true),
                    column(u"rkdj"_s, u"单价"_s, 70, Format::Money, cost),
                    column(u"rkje"_s, u"金额"_s, 80, Format::Money, cost, true),
                    column(u"cksl"_s, u"数量"_s, 70, Format::Quantity, Grid::NoRight, true),
                    column(u"ckdj"_s, u"单价"_s, 70, Format::Money, sale),
                    column(u"ckje"_s, u"金额"_s, 80, Format::Money, sale, true),
                    column(u"gl_kc"_s, u"数量"_s, 70, Format::Quantity),
                    column(u"gl_pjjj"_s, u"单价"_s, 70, Format::Money, cost),
                    column(u"gl_kczje"_s, u"金额"_s, 80, Format::Money, cost),
                    column(u"a_name"_s, u"操作员"_s, 70),
                    column(u"gl_checker"_s, u"审核人"_s, 70),
                    column(u"gl_chkrq"_s, u"审核日期"_s, 90),
                    column(u"t_ph"_s, u"备注"_s, 120),
                    id,
                    flag};
    view.bands = {{u"商品信息"_s, {u"gl_djh"_s, u"gl_kdrq"_s, u"ghs_name"_s, u"g_sn"_s, u"g_name"_s,
                                   u"gc_name"_s, u"dw_name"_s, u"gg_name"_s, u"color_name"_s,
                                   u"dnote"_s}},
                  {u"上期"_s, {u"gl_sqsl"_s, u"gl_sqje"_s}},
                  {u"入库"_s, {u"rksl"_s, u"rkdj"_s, u"rkje"_s}},
                  {u"出库"_s, {u"cksl"_s, u"ckdj"_s, u"ckje"_s}},
                  {u"结存"_s, {u"gl_kc"_s, u"gl_pjjj"_s, u"gl_kczje"_s}},
                  {u"其他信息"_s, {u"a_name"_s, u"gl_checker"_s, u"gl_chkrq"_s, u"t_ph"_s}}};
    return view;
}

} // namespace

TF_Jxcmx::TF_Jxcmx(QWidget *parent) : ReportWindow(parent)
{
    setObjectName(u"TF_Jxcmx"_s);
    setWindowTitle(u"进销存明细表"_s);
    addDates(u"查询日期："_s);
    addClassBox(u"商品类别："_s, false);
    addKeywordBox(u"商品相关信息："_s, u"tkey"_s);
    addQueryButton(u"btnSearch2"_s, u"查询(F2)"_s);
    addView(detailView());
    addNumberPopup();

    m_exact = new QCheckBox(u"精确查询"_s);
    m_exact->setObjectName(u"chkJq"_s);
    m_atCost = new QCheckBox(u"按成本价统计"_s);
    m_atCost->setObjectName(u"chkCbj"_s);
    // Only the cost box reruns the query; a change to exact matching takes effect at the next
    // query.
    connect(m_atCost, &QCheckBox::toggled, this, [this] { runQuery(); });
    // Kept ticked: the detail always lists the range's rows.
    m_period = new QCheckBox(u"统计本期"_s);
    m_period->setObjectName(u"chkBq"_s);
    m_period->setChecked(true);
    m_period->hide();
    for (QCheckBox *box : {m_exact, m_atCost, m_period})
        addToolWidget(box);

    addAction({u"btn_Qxsh"_s, u"取消审核"_s, true}, [this] { cancelReview(); });
    addAction({u"btn_Jghd"_s, u"价格核对"_s, true}, [this] { checkPrices(); });
    addAction({u"btn_Prin"_s, u"打印"_s, true, Grid::CostRight | Grid::SalePriceRight},
              [this] { printView(); });
    // The export opens its dialog also for an empty list.
    addAction({u"btn_Export"_s, u"导出"_s}, [this] { shownGrid()->exportWithDialog(); });
    addAction({u"btn_Exit"_s, u"退出"_s}, [this] { reject(); });
}

// Only stores the values; nothing shows until openWindow applies them at the next opening.
void TF_Jxcmx::showGoods(const QString &goodsCode, const QString &caption)
{
    m_handedGoods = goodsCode;
    m_handedCaption = caption;
}

Reports::MovementDetailQuery TF_Jxcmx::currentQuery() const
{
    Reports::MovementDetailQuery q;
    q.from = fromText();
    q.to = toText();
    q.classCode = classCode();
    q.keyword = keyword();
    q.exact = m_exact->isChecked();
    q.atCost = m_atCost->isChecked();
    return q;
}

void TF_Jxcmx::query()
{
    grid()->setRows(Reports::movementDetail(currentQuery()));
}

void TF_Jxcmx::openWindow()
{
    keywordBox()->clear();
    // Exact matching is off unless a goods code was handed over.
    m_exact->setChecked(false);
    if (!m_handedGoods.isEmpty()) {
        keywordBox()->setText(m_handedGoods);
        m_exact->setChecked(true);
        setWindowTitle(m_handedCaption);
    } else {
        setWindowTitle(u"进销存明细表"_s);
    }
    // The hand-over lasts one opening.
    m_handedGoods.clear();
    m_handedCaption.clear();
    {
        // Blocked so the reset does not run a query; the exact and period boxes have no connected
        // slot.
        const QSignalBlocker blocker(m_atCost);
        m_atCost->setChecked(false);
    }
    m_period->setChecked(true);
    m_atCost->setVisible(GridDisplay::ofLogin().rights & Grid::CostRight);
    // The remark column shows unless the session parameter is switched off.
    grid()->setColumnVisible(u"t_ph"_s, !switchedOff(Session::state().paramShowGoodsNote));
}

void TF_Jxcmx::cancelReview()
{
    DataGrid *list = grid();
    if (list->rowCount() == 0 || list->currentRow() < 0)
        return;
    const QString number = list->currentText(u"gl_djh"_s).trimmed();
    // The first two characters, uppercased, pick the kind: "xs0012" gives "XS", which qualifies,
    // while opening rows with other numbers are ignored.
    if (!stockKinds.contains(number.left(2).toUpper()))
        return;
    Ledger::Check check;
    // The call runs inside Errors::guard; if that reports a failure, the method stops.
    if (!Errors::guard([&] { check = Ledger::checkCancelReview(number); }))
        return;
    if (check.refused()) {
        Dialogs::messages().information(check.refusal);
        return;
    }
    Ledger::Answers answers;
    // Every question must be answered Yes. The first other answer abandons the whole cancel with
    // nothing done, and the kinds accepted so far go to the ledger.
    for (const Ledger::Question &question : std::as_const(check.questions)) {
        if (Dialogs::messages().question(question.text) != Dialogs::Answer::Yes)
            return;
        answers.accepted << question.kind;
    }
    Ledger::Outcome outcome;
    if (!Errors::guard([&] { outcome = Ledger::cancelReview(number, answers); }))
        return;
    if (outcome.refused()) {
        Dialogs::messages().information(outcome.refusal);
        return;
    }
    if (!outcome.done())
        return;
    // The document's rows go; the current row stays near where it was.
    const int position = list->shownRows().indexOf(list->currentRow());
    runQuery();
    const QList<int> shown = list->shownRows();
    if (!shown.isEmpty())
        list->setCurrentRow(shown.at(qBound(0, position, int(shown.size()) - 1)));
}

void TF_Jxcmx::checkPrices()
{
    if (grid()->rowCount() == 0)
        return;
    // Nothing is refreshed unless the price window closes as accepted.
    if (FormRegistry::instance().open(u"TF_Jxctj_Tb"_s) == QDialog::Accepted)
        runQuery();
}
