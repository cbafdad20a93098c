/*
 * Runs the payment-record report window. The date range, the keyword box and the wallet combo make
 * a Gateway::RecordQuery, and query() fills the single grid from Gateway::paymentRecords. Delete,
 * print and export all act on that grid. The print template is built in code as a list spec, and
 * its dataset name must match the dataset that printInputs adds, which is why both use
 * printDataset. Opening resets the wallet to 全部, and closing clears the grid.
 */
#include "tf_wxcx.h"

#include "datagrid.h"
#include "db/tx.h"
#include "dialogs.h"
#include "errors.h"
#include "listprint.h"
#include "preview.h"
#include "services/session.h"
#include "templates.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

namespace Texts {
const QString caption = u"微信支付宝业务查询"_s;
const QString keyHint = u"单据号、单据类型、往来单位、备注信息进行查询"_s;
const QString confirmDelete = u"您确定要删除该信息吗！"_s;
const QString printTitle = u"微信支付宝付款信息表"_s;
} // namespace Texts

// shown makes a visible column of the given width, in text format unless told otherwise.
Grid::Column shown(const QString &field, const QString &caption, int width,
                   Grid::Format format = Grid::Format::Text)
{
    return {.field = field, .caption = caption, .width = width, .format = format};
}

// When no caption is given, the field name is used as the caption, so hidden(u"id"_s) is captioned
// id.
Grid::Column hidden(const QString &field, const QString &caption = {})
{
    return {.field = field, .caption = caption.isEmpty() ? field : caption, .visible = false};
}

} // namespace

const QString TF_Wxcx::printDataset = u"wxfk"_s;

TF_Wxcx::TF_Wxcx(QWidget *parent) : ReportWindow(parent)
{
    setObjectName(u"TF_Wxcx"_s);
    setWindowTitle(Texts::caption);
    addDates(u"查询日期："_s, {u"tdate11"_s, u"tdate12"_s, u"btnMenu1"_s});
    addKeywordBox(u"单号/操作员："_s, u"tKey1"_s);
    keywordBox()->setToolTip(Texts::keyHint);
    comZffs = new QComboBox;
    comZffs->setObjectName(u"comZffs"_s);
    comZffs->addItems({u"全部"_s, u"微信支付"_s, u"支付宝支付"_s});
    addBarWidget(u"支付方式："_s, comZffs);
    addQueryButton(u"btnSearch1"_s);

    ReportView records;
    records.panelName = u"RzPanel1"_s;
    records.gridName = u"cxGrid1View"_s;
    Grid::Column number = shown(u"gl_djh"_s, u"单据号"_s, 110);
    // The count of records sits under the number column and the sum of the amounts under the
    // amount column.
    number.footer = {Grid::Footer::Kind::Count, u"记录数："_s, true};
    Grid::Column amount = shown(u"xsje"_s, u"交易额"_s, 80, Grid::Format::Money);
    amount.footer = {Grid::Footer::Kind::Sum, {}, true};
    records.columns = {number,
                       shown(u"auth_code"_s, u"授权码"_s, 150),
                       amount,
                       shown(u"trade_type"_s, u"交易类型"_s, 130),
                       shown(u"wx_flag"_s, u"业务类型"_s, 60),
                       shown(u"mch_create_ip"_s, u"操作员IP"_s, 100),
                       shown(u"wx_time"_s, u"时间"_s, 145),
                       shown(u"a_name"_s, u"操作员"_s, 70),
                       shown(u"err_msg"_s, u"提示信息"_s, 110),
                       shown(u"transaction_id"_s, u"机器订单号"_s, 160),
                       shown(u"out_transaction_id"_s, u"第三方订单号"_s, 160),
                       hidden(u"id"_s),
                       hidden(u"out_trade_no"_s),
                       hidden(u"refund_fee"_s),
                       hidden(u"service"_s),
                       hidden(u"out_refund_no"_s),
                       hidden(u"err_code"_s, u"错误代码"_s),
                       hidden(u"refund_id"_s),
                       hidden(u"mch_id"_s),
                       hidden(u"time_end"_s)};
    addView(records);

    // 退出 closes the window by rejecting it; the other actions call this window's handlers.
    addAction({u"btn_Dele"_s, u"删除"_s, true}, [this] { btn_DeleClick(); });
    addAction({u"btn_Prin"_s, u"打印"_s, true}, [this] { btn_PrinClick(); });
    addAction({u"btn_Export0"_s, u"导出"_s, true}, [this] { btn_Export0Click(); });
    addAction({u"btn_Exit"_s, u"退出"_s}, [this] { reject(); });
}

Gateway::PayKind TF_Wxcx::payKind(int comboIndex)
{
    // Index 0, and any index outside 1 and 2 (including -1 from an empty combo), give All.
    switch (comboIndex) {
    case 1:
        return Gateway::PayKind::WeChat;
    case 2:
        return Gateway::PayKind::Alipay;
    default:
        return Gateway::PayKind::All;
    }
}

Gateway::RecordQuery TF_Wxcx::currentQuery() const
{
    // The query is read fresh from the widgets on each call.
    return {fromText(), toText(), keyword(), payKind(comZffs->currentIndex())};
}

void TF_Wxcx::openWindow()
{
    comZffs->setCurrentIndex(0);
}

void TF_Wxcx::query()
{
    grid()->setRows(Gateway::paymentRecords(currentQuery()));
}

void TF_Wxcx::formClose()
{
    grid()->clear();
}

void TF_Wxcx::btn_DeleClick()
{
    DataGrid *records = grid();
    const int row = records->currentRow();
    // Nothing happens when the list is empty or no row is focused. The id is read before the
    // question, while the focused row is still the one asked about.
    if (records->rowCount() == 0 || row < 0)
        return;
    const qint64 id = records->currentValue(u"id"_s).toLongLong();
    if (Dialogs::messages().question(Texts::confirmDelete) != Dialogs::Answer::Yes)
        return;
    // The deletion is committed before runQuery, so the reloaded list no longer holds the record.
    Db::Tx tx;
    Gateway::deletePaymentRecord(id);
    tx.commit();
    runQuery();
    // The cursor stays where the record was, on its neighbour.
    if (records->rowCount() > 0)
        records->setCurrentRow(qMin(row, records->rowCount() - 1));
}

Report::Template TF_Wxcx::printTemplate()
{
    using Report::Templates::ListColumn;
    Report::Templates::ListSpec spec;
    spec.name = u"wxfkxx"_s;
    spec.title = Texts::printTitle;
    // printInputs fills the [date1] and [date2] placeholders from the query range.
    spec.subtitle = u"日期：[date1] 至 [date2]    打印日期：[DATE] [TIME]"_s;
    spec.dataset = printDataset;
    spec.columns = {ListColumn{.caption = u"单据号"_s, .field = u"gl_djh"_s, .widthMm = 30},
                    ListColumn{.caption = u"发生金额"_s, .field = u"xsje"_s, .widthMm = 20,
                               .format = u"money"_s, .total = true},
                    ListColumn{.caption = u"交易类型"_s, .field = u"trade_type"_s, .widthMm = 30},
                    ListColumn{.caption = u"发生时间"_s, .field = u"wx_time"_s, .widthMm = 34},
                    ListColumn{.caption = u"操作员"_s, .field = u"a_name"_s, .widthMm = 16},
                    ListColumn{.caption = u"机器订单号"_s, .field = u"transaction_id"_s,
                               .widthMm = 40},
                    ListColumn{.caption = u"授权码"_s, .field = u"auth_code"_s, .widthMm = 34}};
    spec.totalsLabel = u"金额合计："_s;
    return Report::Templates::makeListTemplate(spec);
}

Report::Inputs TF_Wxcx::printInputs() const
{
    const Session::State &s = Session::state();
    Report::Inputs inputs;
    inputs.variables.insert(u"date1"_s, fromText());
    inputs.variables.insert(u"date2"_s, toText());
    // Every row of the grid goes into the dataset named printDataset, which is the dataset the
    // template reads.
    inputs.datasets << ListPrint::allRowsDataset(*grid(), printDataset);
    inputs.moneyDecimals = s.paramMoneyDecimals;
    inputs.qtyDecimals = s.paramQtyDecimals;
    return inputs;
}

void TF_Wxcx::btn_PrinClick()
{
    // An empty list prints nothing.
    if (grid()->rowCount() == 0)
        return;
    Report::showDocument(Report::render(printTemplate(), printInputs()), Texts::printTitle,
                         Report::Mode::Preview, this);
}

void TF_Wxcx::btn_Export0Click()
{
    exportView();
}
