#include "tf_spxs.h"

#include "datagrid.h"
#include "dialogs.h"
#include "documentcolumns.h"
#include "edits.h"
#include "db/numbers.h"
#include "ledger/balances.h"
#include "ledger/checks.h"
#include "ledger/documentreads.h"
#include "ledger/staging.h"
#include "services/goods.h"
#include "services/partners.h"
#include "services/session.h"

#include <QComboBox>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;
using namespace Frames;
using namespace Frames::Columns;

const QString TF_Spxs::stockShort = u"库存数量小于销售数量，不能出库！"_s;
const QString TF_Spxs::stockShortQuestion =
    u"库存数量小于销售数量，销售后将产生负库存，继续销售吗?"_s;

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
    d.partyColumns = {{u"kh_sn"_s, u"编号"_s, 70},          {u"kh_name"_s, u"客户名称"_s, 160},
                      {u"kh_lxr"_s, u"联系人"_s, 70},       {u"kh_tele"_s, u"联系电话"_s, 100},
                      {u"kh_address"_s, u"联系地址"_s, 160}, {u"ktname"_s, u"客户类型"_s, 80},
                      {u"z_name"_s, u"所属地区"_s, 80}};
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
    d.renamed = {{u"tsfje"_s, u"tssje"_s}};
    d.costRight = false;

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
    d.barcodePanel = true;
    d.reviewOnSaveQuestion = u"单据保存后将直接审核，是否确认保存？\r\n\r\n"
                             u"保存后如果有问题可以在“商品销售查询”中取消审核！"_s;
    d.pendingSaveQuestion = u"单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n"
                            u"处于“未审核”状态的单据，可以在“待审核\r\n\r\n"
                            u"单据”面板中，进行修改及审核操作！"_s;
    d.documentTemplate = u"spxs"_s;
    d.documentTemplateWithoutPrice = u"spxs4"_s;

    // ---- Rights the frame checks ----------------------------------------------
    d.addGoodsRight = {u"xsgl"_s, 16};
    d.deleteRight = {u"xsgl"_s, 17};

    // ---- Forms --------------------------------------------------------------
    d.pickerForm = u"TF_Spxs_Add"_s;
    d.lineEditorForm = u"TF_Spxs_Sele"_s;

    // F5 saves and F2 adds goods on every tab; the panels take theirs first.
    d.keys = {{Qt::Key_F5, -1, u"btnOK"_s}, {Qt::Key_F2, -1, u"btnAddOld"_s}};
    return d;
}

TF_Spxs::TF_Spxs(QWidget *parent) : DocumentWindow(makeDescriptor(), parent)
{
    // The pending and query tabs are not part of the window yet.
    page()->setTabVisible(PendingTab, false);
    page()->setTabVisible(QueryTab, false);
}

std::pair<QString, QString> TF_Spxs::defaultParty()
{
    return {Goods::getDefaultCustomerSN(), Goods::getDefaultCustomerName()};
}

Db::Rows TF_Spxs::partyRows()
{
    return Partners::saleCustomers();
}

// The prepayment warning for a sale whose rest goes on the customer's account.
QString TF_Spxs::partyQuestion()
{
    auto *settlement = findChild<QComboBox *>(u"comJsfs"_s);
    if (!settlement || settlement->currentIndex() != 1)
        return {};
    return Ledger::prepaymentShortQuestion(partyCode(), dueEdit()->value() - paidEdit()->value());
}

Documents::Saved TF_Spxs::saveEntry(const QString &number, const Documents::HeaderInput &header,
                                    bool reviewFollows)
{
    return Documents::saveSale(number, header, reviewFollows);
}

std::optional<Documents::LineInput> TF_Spxs::barcodeLine(const QString &text)
{
    return DocumentReads::saleBarcodeLine(text, partyCode(), entryDate());
}

// The stock must cover the base quantity the line takes.
bool TF_Spxs::acceptBarcodeLine(const Documents::LineInput &line)
{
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
    const Session::State &s = Session::state();
    const bool shown = Session::isTrue(s.paramDiscounts) && Session::isTrue(s.rightShowSalePrice);
    DataGrid *g = grid(u"cxGridView"_s);
    g->setColumnVisible(u"ls_dzl"_s, shown);
    g->setColumnVisible(u"sj"_s, shown);
}

QString TF_Spxs::lineEditorFor(const DataGrid &lines)
{
    if (lines.currentText(u"t_zp"_s) == u"(赠品)"_s)
        return u"TF_Spxs_Sele2"_s;
    return DocumentWindow::lineEditorFor(lines);
}

QMap<QString, QString> TF_Spxs::entryPrintVariables()
{
    QMap<QString, QString> v = DocumentWindow::entryPrintVariables();
    const Db::Rows customer = DocumentReads::partner(descriptor().kind, partyCode());
    v[u"khNote"_s] = customer.isEmpty() ? QString() : customer[0].text(u"kh_note"_s);
    const int money = Session::state().paramMoneyDecimals;
    double debt = Ledger::getPartyBalance(partyCode(), u"kh"_s).toDouble();
    auto *settlement = findChild<QComboBox *>(u"comJsfs"_s);
    if (settlement && settlement->currentIndex() == 1)
        debt += Db::round(dueEdit()->value(), money) - Db::round(paidEdit()->value(), money);
    v[u"ljqkje"_s] = Db::numberText(Db::round(debt, money));
    return v;
}
