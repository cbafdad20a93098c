/*
 * Builds, once, the fixed list of the thirteen document kinds (CJ CT XS XT LY LT SC ST PD and the
 * money kinds YS SK YF FK) that the stores read their tables, columns, rights, log texts and
 * posting rules from. Small helpers fill the parts kinds share: trade() starts a trade kind, the
 * party helpers set the partner columns, and the shortage helpers set the stock-shortage texts.
 * Lambdas build the pairs that share one header and one line table and differ only by a flag.
 * kinds() holds the list in a function-local static; kind() finds a kind by code and throws on an
 * unknown one, and kindOfNumber() finds it from a number's first two letters.
 */
#include "kinds.h"

#include "db/dberror.h"

using namespace Qt::Literals::StringLiterals;

namespace Ledger {

namespace {

// Starts a trade-family kind with only its code, name and the line conversion-factor column
// g_zhxs; every other field keeps Kind's default until the block that uses it fills it in.
Kind trade(const QString &code, const QString &name)
{
    Kind k;
    k.code = code;
    k.family = Family::Trade;
    k.name = name;
    k.lineFactorColumn = u"g_zhxs"_s;
    return k;
}

// The purchase side keeps suppliers, the sales side customers; both in the
// receivable/payable ledger.
void supplierParty(Kind &k)
{
    // Unlike departmentParty, this sets partnerKind, which the department kinds leave at Kind's
    // default.
    k.partnerColumn = u"ghs_sn"_s;
    k.partnerKind = u"ghs"_s;
    k.partnerTable = u"jxc_ghsxx"_s;
    k.partnerNameColumn = u"ghs_name"_s;
}

void customerParty(Kind &k)
{
    k.partnerColumn = u"kh_sn"_s;
    k.partnerKind = u"kh"_s;
    k.partnerTable = u"jxc_khxx"_s;
    k.partnerNameColumn = u"kh_name"_s;
}

// Requisitions and production documents concern a department, which has no
// account: the ledger rows carry it in their party columns only.
void departmentParty(Kind &k)
{
    // partnerKind is not set here, so department kinds keep Kind's default for it.
    k.partnerColumn = u"de_sn"_s;
    k.partnerTable = u"jxc_dept"_s;
    k.partnerNameColumn = u"de_name"_s;
}

// The shortage text's endings: receipts and returns from customers or
// departments are cancelled by taking goods out ("出库"); returns to
// suppliers and departments' production returns take goods back ("退货").
void takeOutShortage(Kind &k)
{
    // Each text begins with a closing quotation mark, so it completes a quoted part written in
    // front of it.
    k.shortageQuestion = u"”：出库将会出现负库存，是否继续？"_s;
    k.shortageRefusal = u"”：不能出库！"_s;
}

void returnShortage(Kind &k)
{
    k.shortageQuestion = u"”：退货将会出现负库存，是否继续？"_s;
    k.shortageRefusal = u"”：不能退货！"_s;
}

// The order of the list is the search order of kind() and kindOfNumber(); all thirteen codes are
// distinct, so the first match is the only match.
QList<Kind> buildKinds()
{
    QList<Kind> all;

    {
        Kind k = trade(u"CJ"_s, u"采购进货单"_s);
        k.header = u"jxc_jhd"_s;
        k.lines = u"jxc_jhsp"_s;
        k.dateColumn = u"j_jhrq"_s;
        k.statusColumn = u"j_status"_s;
        k.checkerColumn = u"j_checker"_s;
        k.checkDateColumn = u"j_chkrq"_s;
        k.noteColumn = u"j_note"_s;
        k.dueColumn = u"j_yfje"_s;
        k.paidColumn = u"j_sfje"_s;
        k.settlementColumn = u"j_jsfs"_s;
        supplierParty(k);
        k.lineQtyColumn = u"jh_sl"_s;
        k.lineBaseQtyColumn = u"jh_zsl"_s;
        k.linePriceColumn = u"jh_dj"_s;
        k.lineAmountColumn = u"jh_zje"_s;
        k.ledgerFlag = u"cj"_s;
        // CJ leaves storedSign at Kind's default, while its return CT sets it to -1 below, so that
        // return headers are written with a negative sign although the window passes positive
        // amounts.
        k.ledgerSign = 1;
        k.entryRight = {u"cggl"_s, 1};
        k.reviewRight = {u"cggl"_s, 2};
        k.cancelRight = {u"cggl"_s, 12};
        k.postLog = u"进货单%1通过审核，共%2种商品"_s;
        k.cancelLog = u"取消审核采购入库单：%1"_s;
        k.cancelRefusal = u"您没有取消审核采购进货单的权限！"_s;
        k.printLog = u"打印采购进货单"_s;
        k.printWord = u"cgjh"_s;
        // These header columns are written with these values at a save unless HeaderInput::extra
        // supplies a value for one of them; j_yhje is also the header discount column set below.
        k.headerDefaults = {{u"ck_sn"_s, u""_s}, {u"u_sn"_s, u""_s}, {u"j_yhje"_s, 0},
                            {u"j_hkje"_s, 0}, {u"j_th"_s, 0}};
        k.lineSerialColumn = u"g_xlh"_s;
        // The amount due leaves out the discount goods ("00000000") and the amount paid counts
        // them; of the trade kinds only CJ and XS exclude them from the due, while CT and XT set
        // only the paid flag.
        k.dueExcludesDiscountGoods = true;
        k.paidIncludesDiscountGoods = true;
        k.paidDefault = PaidDefault::Purchase;
        k.saveLog = u"增加未审核进货单%1，共%2种商品"_s;
        k.deleteLog = u"删除采购进货单：%1"_s;
        k.movement = Movement::Receipt;
        k.counterColumn = u"g_cgpl"_s;
        k.headerDiscountColumn = u"j_yhje"_s;
        k.ledgerUsedQtyColumn = u"jh_zsl"_s;
        k.cancelTakesOut = true;
        // A cancelled CJ review backs the average cost out only while the goods are in stock; SC,
        // built below, uses OrRowPrice instead.
        k.cancelAverage = AverageBackOut::WhileInStock;
        takeOutShortage(k);
        all << k;
    }
    {
        Kind k = trade(u"CT"_s, u"采购退货单"_s);
        k.header = u"jxc_thd"_s;
        k.lines = u"jxc_thsp"_s;
        k.dateColumn = u"th_thrq"_s;
        k.statusColumn = u"th_status"_s;
        k.checkerColumn = u"th_checker"_s;
        k.checkDateColumn = u"th_chkrq"_s;
        k.noteColumn = u"th_note"_s;
        k.dueColumn = u"th_yfje"_s;
        k.paidColumn = u"th_sfje"_s;
        k.settlementColumn = u"th_jsfs"_s;
        supplierParty(k);
        k.lineQtyColumn = u"th_sl"_s;
        k.lineBaseQtyColumn = u"th_zsl"_s;
        k.linePriceColumn = u"th_dj"_s;
        k.lineAmountColumn = u"th_zje"_s;
        k.ledgerFlag = u"ct"_s;
        // ledgerSign -1 makes a purchase return move the ledger the opposite way to a receipt (CJ,
        // +1).
        k.ledgerSign = -1;
        k.entryRight = {u"cggl"_s, 3};
        k.reviewRight = {u"cggl"_s, 4};
        k.cancelRight = {u"cggl"_s, 13};
        k.postLog = u"采购退货单%1通过审核，共%2种商品"_s;
        k.cancelLog = u"取消审核采购退货单：%1"_s;
        k.cancelRefusal = u"您没有取消审核采购退货单的权限！"_s;
        k.printLog = u"打印采购退货单"_s;
        k.printWord = u"cgth"_s;
        // With storedSign -1, a return's header amounts are stored negative; for example a due of
        // 120 from the window is written as -120.
        k.storedSign = -1;
        k.headerDefaults = {{u"ck_sn"_s, u""_s}, {u"u_sn"_s, u""_s}, {u"th_hkje"_s, 0},
                            {u"th_qk"_s, 0}};
        k.lineSerialColumn = u"g_xlh"_s;
        k.paidIncludesDiscountGoods = true;
        k.paidDefault = PaidDefault::Purchase;
        k.saveLog = u"增加未审核退货单%1，共%2种商品"_s;
        k.deleteLog = u"删除采购退货单：%1"_s;
        k.movement = Movement::ReceiptReturn;
        k.counterColumn = u"g_cgpl"_s;
        k.ledgerUsedQtyColumn = u"th_sl"_s; // the line quantity, as the return posts it
        k.cancelAverage = AverageBackOut::WhileInStock;
        returnShortage(k);
        all << k;
    }
    {
        Kind k = trade(u"XS"_s, u"商品销售单"_s);
        k.header = u"jxc_lsxsd"_s;
        k.lines = u"jxc_lsxssp"_s;
        k.dateColumn = u"ls_xsrq"_s;
        k.statusColumn = u"ls_status"_s;
        k.checkerColumn = u"ls_checker"_s;
        k.checkDateColumn = u"ls_chkrq"_s;
        k.noteColumn = u"ls_note"_s;
        k.dueColumn = u"ls_yfje"_s;
        k.paidColumn = u"ls_sfje"_s;
        k.settlementColumn = u"ls_jsfs"_s;
        customerParty(k);
        k.lineQtyColumn = u"ls_sl"_s;
        k.lineBaseQtyColumn = u"ls_zsl"_s;
        k.linePriceColumn = u"ls_dj"_s;
        k.lineAmountColumn = u"ls_zje"_s;
        k.lineCostColumn = u"ls_cbj"_s;
        k.lineTotalCostColumn = u"ls_zcb"_s;
        k.ledgerFlag = u"xs"_s;
        k.ledgerSign = 1;
        k.entryRight = {u"xsgl"_s, 1};
        k.reviewRight = {u"xsgl"_s, 2};
        k.cancelRight = {u"xsgl"_s, 12};
        k.postLog = u"审核销售单%1，共%2种商品"_s;
        k.cancelLog = u"取消审核商品销售单：%1"_s;
        k.cancelRefusal = u"您没有取消审核商品销售单的权限！"_s;
        k.printLog = u"打印商品销售单"_s;
        k.printWord = u"spxs"_s;
        k.headerDefaults = {{u"ck_sn"_s, u""_s}, {u"u_sn"_s, u""_s}, {u"ls_yhje"_s, 0},
                            {u"ls_hkje"_s, 0}, {u"ls_th"_s, 0}, {u"ls_qk"_s, 0}};
        // The XS rate column; entryLines derives the discounted price sj as ls_dj × ls_dzl, so a
        // price of 10 at rate 0.9 shows 9.
        k.lineDiscountColumn = u"ls_dzl"_s;
        k.lineDiscountedAmountColumn = u"ls_zhje"_s;
        // Only XS has a gift column; entryLines appends the gift mark to the goods' name for these
        // lines.
        k.lineGiftColumn = u"t_zp"_s;
        k.lineSerialColumn = u"g_xlh"_s;
        k.dueExcludesDiscountGoods = true;
        k.paidIncludesDiscountGoods = true;
        k.paidDefault = PaidDefault::Sale;
        k.saveLog = u"增加未审核销售单%1，共%2种商品"_s;
        k.deleteLog = u"删除商品销售单：%1"_s;
        k.movement = Movement::Issue;
        k.counterColumn = u"g_xspl"_s;
        k.headerDiscountColumn = u"ls_yhje"_s;
        k.ledgerUsedQtyColumn = u"ls_zsl"_s;
        k.partnerAddressColumn = u"kh_address"_s;
        // XS sets its shortage texts directly instead of through takeOutShortage or
        // returnShortage.
        k.shortageQuestion = u"”：销售将会出现负库存，是否继续？"_s;
        k.shortageRefusal = u"”：不能销售！"_s;
        all << k;
    }
    {
        Kind k = trade(u"XT"_s, u"顾客退货单"_s);
        k.header = u"jxc_xsthd"_s;
        k.lines = u"jxc_xsthsp"_s;
        k.dateColumn = u"th_xsrq"_s;
        k.statusColumn = u"th_status"_s;
        k.checkerColumn = u"th_checker"_s;
        k.checkDateColumn = u"th_chkrq"_s;
        k.noteColumn = u"th_note"_s;
        k.dueColumn = u"th_yfje"_s;
        k.paidColumn = u"th_sfje"_s;
        k.settlementColumn = u"th_jsfs"_s;
        customerParty(k);
        k.lineQtyColumn = u"th_sl"_s;
        k.lineBaseQtyColumn = u"th_zsl"_s;
        k.linePriceColumn = u"th_dj"_s;
        k.lineAmountColumn = u"th_zje"_s;
        k.lineCostColumn = u"th_cbj"_s;
        k.lineTotalCostColumn = u"th_zcb"_s;
        k.ledgerFlag = u"xt"_s;
        k.ledgerSign = -1;
        k.entryRight = {u"xsgl"_s, 3};
        k.reviewRight = {u"xsgl"_s, 4};
        k.cancelRight = {u"xsgl"_s, 13};
        k.postLog = u"顾客退货单%1通过审核，共%2种商品"_s;
        k.cancelLog = u"取消审核顾客退货单：%1"_s;
        k.cancelRefusal = u"您没有取消审核顾客退货单的权限！"_s;
        k.printLog = u"打印顾客退货单"_s;
        k.printWord = u"xsth"_s;
        k.storedSign = -1;
        k.headerDefaults = {{u"ck_sn"_s, u""_s}, {u"u_sn"_s, u""_s}, {u"th_hkje"_s, 0},
                            {u"th_qk"_s, 0}};
        // XT has a rate column like XS, but a sale returned whole is copied at rate 1 with its
        // price already multiplied by the sale's rate.
        k.lineDiscountColumn = u"th_dzl"_s;
        k.lineDiscountedAmountColumn = u"th_zhje"_s;
        k.lineSerialColumn = u"g_xlh"_s;
        k.paidIncludesDiscountGoods = true;
        k.paidDefault = PaidDefault::Sale;
        k.saveLog = u"增加未审核顾客退货单%1，共%2种商品"_s;
        k.deleteLog = u"删除顾客退货单：%1"_s;
        k.movement = Movement::IssueReturn;
        k.counterColumn = u"g_xspl"_s;
        k.ledgerUsedQtyColumn = u"th_zsl"_s;
        k.partnerAddressColumn = u"kh_address"_s;
        // As with CJ, cancelling an XT review takes goods out again, so it uses the take-out
        // shortage texts.
        k.cancelTakesOut = true;
        takeOutShortage(k);
        all << k;
    }

    // Requisitions and their returns share one header and one line table;
    // ly_flag tells them apart. Line quantities stay positive on returns.
    const auto requisition = [](const QString &code, const QString &name, int flag) {
        Kind k;
        k.code = code;
        k.family = Family::Stock;
        k.name = name;
        k.header = u"jxc_bmlyd"_s;
        k.lines = u"jxc_bmlysp"_s;
        k.dateColumn = u"ly_rq"_s;
        k.statusColumn = u"ly_status"_s;
        k.checkerColumn = u"ly_checker"_s;
        k.checkDateColumn = u"ly_chkrq"_s;
        k.noteColumn = u"ly_note"_s;
        k.kindFlagColumn = u"ly_flag"_s;
        k.kindFlagValue = flag;
        departmentParty(k);
        k.lineQtyColumn = u"ly_sl"_s;
        k.lineBaseQtyColumn = u"ly_zsl"_s;
        k.linePriceColumn = u"ly_dj"_s;
        k.lineAmountColumn = u"ly_zje"_s;
        // Set explicitly because this lambda does not start from trade().
        k.lineFactorColumn = u"g_zhxs"_s;
        k.ledgerSign = flag;
        k.printWord = u"bmly"_s;
        k.storedSign = flag;
        // The requisition header's total goes into ly_zje; no paid column is set, matching
        // HeaderInput, where LY is not among the kinds with a paid amount.
        k.dueColumn = u"ly_zje"_s;
        k.headerDefaults = {{u"ck_sn"_s, u""_s}, {u"u_sn"_s, u""_s}};
        // These line columns are written as 0 on every requisition and requisition-return line.
        k.lineDefaults = {{u"ly_hhsl"_s, 0}, {u"ly_qxsl"_s, 0}};
        k.lineSerialColumn = u"g_xlh"_s;
        k.movement = Movement::Requisition;
        k.ledgerUsedQtyColumn = u"ly_zsl"_s;
        return k;
    };
    {
        Kind k = requisition(u"LY"_s, u"部门领用单"_s, 1);
        // Only LY writes an empty gl_djh2; on LT lines that column carries the returned
        // requisition's number (LineInput::sourceNumber).
        k.lineDefaults.append({u"gl_djh2"_s, u""_s});
        k.ledgerFlag = u"ly"_s;
        k.entryRight = {u"xsgl"_s, 5};
        k.reviewRight = {u"xsgl"_s, 6};
        k.cancelRight = {u"xsgl"_s, 14};
        k.postLog = u"部门领用单%1通过审核，共%2种商品"_s;
        k.cancelLog = u"取消审核部门领用单：%1"_s;
        k.cancelRefusal = u"您没有取消审核部门领用单的权限！"_s;
        k.printLog = u"打印部门领用单"_s;
        k.saveLog = u"增加未审核部门领用单%1，共%2种商品"_s;
        k.deleteLog = u"删除部门领用单：%1"_s;
        k.shortageQuestion = u"”：领用将会出现负库存，是否继续？"_s;
        k.shortageRefusal = u"”：不能领用！"_s;
        all << k;
    }
    {
        Kind k = requisition(u"LT"_s, u"部门退回单"_s, -1);
        k.ledgerFlag = u"lt"_s;
        k.entryRight = {u"xsgl"_s, 7};
        k.reviewRight = {u"xsgl"_s, 8};
        k.cancelRight = {u"xsgl"_s, 15};
        k.postLog = u"部门退回单%1通过审核，共%2种商品"_s;
        k.cancelLog = u"取消审核部门退回单：%1"_s;
        k.cancelRefusal = u"您没有取消审核部门退回单的权限！"_s;
        k.printLog = u"打印部门退回单"_s;
        k.saveLog = u"增加未审核部门退回单%1，共%2种商品"_s;
        k.deleteLog = u"删除部门退回单：%1"_s;
        // LT lines point back to the requisition line they return (LineInput::sourceLine) and its
        // number.
        k.returnsToSource = true;
        k.cancelTakesOut = true;
        takeOutShortage(k);
        all << k;
    }

    // Production receipts and returns, likewise in one pair of tables
    // (sc_flag 1 / -1). The return is called 生产退库单 in its own texts and
    // 次品返工单 where a review is cancelled.
    const auto production = [](const QString &code, const QString &name, int flag) {
        Kind k;
        k.code = code;
        k.family = Family::Stock;
        k.name = name;
        k.header = u"jxc_scrkd"_s;
        k.lines = u"jxc_scrksp"_s;
        k.dateColumn = u"sc_rq"_s;
        k.statusColumn = u"sc_status"_s;
        k.checkerColumn = u"sc_checker"_s;
        k.checkDateColumn = u"sc_chkrq"_s;
        k.noteColumn = u"sc_note"_s;
        k.kindFlagColumn = u"sc_flag"_s;
        k.kindFlagValue = flag;
        departmentParty(k);
        k.lineQtyColumn = u"sc_sl"_s;
        k.lineBaseQtyColumn = u"sc_zsl"_s;
        k.linePriceColumn = u"sc_dj"_s;
        k.lineAmountColumn = u"sc_zje"_s;
        k.lineFactorColumn = u"g_zhxs"_s;
        k.ledgerSign = flag;
        k.printWord = u"scrk"_s;
        k.storedSign = flag;
        k.dueColumn = u"sc_yfje"_s;
        k.paidColumn = u"sc_sfje"_s;
        // ghs_sn defaults to empty here, since the partner of a production document is the
        // department in de_sn.
        k.headerDefaults = {{u"ghs_sn"_s, u""_s}, {u"ck_sn"_s, u""_s}, {u"u_sn"_s, u""_s}};
        k.lineSerialColumn = u"g_xlh"_s;
        // Like CJ and XS, the production due leaves out the discount goods; SC and ST also get
        // paid columns, which the save fills with the due again.
        k.dueExcludesDiscountGoods = true;
        // The direction follows the flag: SC (1) is a receipt and ST (-1) a receipt return.
        k.movement = flag > 0 ? Movement::Receipt : Movement::ReceiptReturn;
        k.counterColumn = u"g_cgpl"_s;
        k.ledgerUsedQtyColumn = u"sc_zsl"_s;
        // A cancelled SC review backs out the average cost with OrRowPrice; ST, like CJ and CT,
        // uses WhileInStock.
        k.cancelAverage = flag > 0 ? AverageBackOut::OrRowPrice : AverageBackOut::WhileInStock;
        return k;
    };
    {
        Kind k = production(u"SC"_s, u"生产入库单"_s, 1);
        k.ledgerFlag = u"sc"_s;
        k.entryRight = {u"cggl"_s, 5};
        k.reviewRight = {u"cggl"_s, 6};
        k.cancelRight = {u"cggl"_s, 14};
        k.postLog = u"生产入库单%1通过审核，共%2种商品"_s;
        k.cancelLog = u"取消审核生产入库单：%1"_s;
        k.cancelRefusal = u"您没有取消审核生产入库单的权限！"_s;
        k.printLog = u"打印生产入库单"_s;
        k.saveLog = u"增加未审核生产入库单%1，共%2种商品"_s;
        k.deleteLog = u"删除生产入库单：%1"_s;
        k.cancelTakesOut = true;
        takeOutShortage(k);
        all << k;
    }
    {
        Kind k = production(u"ST"_s, u"生产退库单"_s, -1);
        k.ledgerFlag = u"st"_s;
        k.entryRight = {u"cggl"_s, 7};
        k.reviewRight = {u"cggl"_s, 8};
        k.cancelRight = {u"cggl"_s, 15};
        k.postLog = u"生产退库单%1通过审核，共%2种商品"_s;
        k.cancelLog = u"取消审核次品返工单：%1"_s;
        k.cancelRefusal = u"您没有取消审核生产退库单的权限！"_s;
        k.printLog = u"打印生产退回单"_s;
        k.saveLog = u"增加次品返工商品%1，共%2种商品"_s;
        k.deleteLog = u"删除生产退库单：%1"_s;
        returnShortage(k);
        all << k;
    }

    // Stock taking: a line holds the counted and the book quantity; its
    // ledger row moves the stock by the difference at the average cost.
    {
        Kind k;
        k.code = u"PD"_s;
        k.family = Family::Stock;
        k.name = u"库存盘点单"_s;
        k.header = u"jxc_kcpd"_s;
        k.lines = u"jxc_kcpdsp"_s;
        k.dateColumn = u"pd_rq"_s;
        k.statusColumn = u"pd_status"_s;
        k.checkerColumn = u"pd_checker"_s;
        k.checkDateColumn = u"pd_chkrq"_s;
        k.noteColumn = u"pd_note"_s;
        k.lineQtyColumn = u"pd_sl"_s;
        // The counted quantity is already in base units, so the base quantity column is pd_sl
        // itself; PD is not built by trade() and sets no factor column.
        k.lineBaseQtyColumn = u"pd_sl"_s;
        k.lineBookQtyColumn = u"kc_sl"_s;
        k.ledgerFlag = u"pd"_s;
        k.ledgerSign = 1;
        k.entryRight = {u"kcgl"_s, 1};
        k.reviewRight = {u"kcgl"_s, 2};
        k.cancelRight = {u"kcgl"_s, 5};
        k.postLog = u"库存盘点单通过%1审核，共%2个商品"_s;
        k.cancelLog = u"取消审核库存盘点单：%1"_s;
        k.cancelRefusal = u"您没有取消审核库存盘点单的权限！"_s;
        k.printLog = u"打印库存盘点单"_s;
        k.printWord = u"kcpd"_s;
        // Emptied so that a stock-taking line has no unit, barcode or note column.
        k.lineUnitColumn.clear();
        k.lineBarcodeColumn.clear();
        k.lineNoteColumn.clear();
        // The PD header's quantity columns receive the sums of the lines' counted and book
        // quantities at a save.
        k.headerQtyColumn = u"pd_sl"_s;
        k.headerBookQtyColumn = u"kc_sl"_s;
        k.saveLog = u"增加库存盘点单%1，共%2种商品"_s;
        k.deleteLog = u"删除库存盘点单：%1"_s;
        k.movement = Movement::Count;
        // PD is the only kind that sets cancelChecksReviewer to false.
        k.cancelChecksReviewer = false;
        all << k;
    }

    // Money documents: one table, reviewed into the receivable/payable
    // ledger by their windows. The ledger sign is the entry sign k_flag;
    // review and cancel share one right.
    const auto money = [](const QString &code, const QString &name, bool customer, int sign,
                          int entry, int review, const QString &partyWord, const QString &what) {
        // Money kinds set no lines table, since they have no goods lines; their status column is
        // k_check instead of a *_status column.
        Kind k;
        k.code = code;
        k.family = Family::Money;
        k.name = name;
        k.header = u"jxc_ysyfk_dj"_s;
        k.dateColumn = u"k_rq"_s;
        k.statusColumn = u"k_check"_s;
        k.checkerColumn = u"k_checker"_s;
        k.checkDateColumn = u"k_chkrq"_s;
        k.noteColumn = u"k_note"_s;
        k.dueColumn = u"k_yfje"_s;
        k.paidColumn = u"k_sfje"_s;
        k.partnerColumn = u"k_ghskh"_s;
        if (customer) {
            k.partnerKind = u"kh"_s;
            k.partnerTable = u"jxc_khxx"_s;
            k.partnerNameColumn = u"kh_name"_s;
        } else {
            k.partnerKind = u"ghs"_s;
            k.partnerTable = u"jxc_ghsxx"_s;
            k.partnerNameColumn = u"ghs_name"_s;
        }
        k.ledgerSign = sign;
        k.entryRight = {u"wlzk"_s, entry};
        k.reviewRight = {u"wlzk"_s, review};
        // Review and cancel use the same right number.
        k.cancelRight = {u"wlzk"_s, review};
        // Built by concatenation: for YS this gives "审核应收款，客户：%1，金额：%2", and %1 and %2 are filled
        // in later.
        k.postLog = u"审核"_s + what + u"，"_s + partyWord + u"：%1，金额：%2"_s;
        k.cancelLog = u"取消审核"_s + what + u"，"_s + partyWord + u"：%1，金额：%2"_s;
        return k;
    };
    // Arguments after the name: customer or supplier side, ledger sign, entry right, review right,
    // party word and what is logged; YS and YF add (+1), while SK and FK settle (-1).
    all << money(u"YS"_s, u"增加应收款"_s, true, 1, 1, 7, u"客户"_s, u"应收款"_s);
    all << money(u"SK"_s, u"收款"_s, true, -1, 2, 8, u"客户"_s, u"收款"_s);
    all << money(u"YF"_s, u"增加应付款"_s, false, 1, 4, 9, u"供货商"_s, u"应付款"_s);
    all << money(u"FK"_s, u"付款"_s, false, -1, 5, 10, u"供货商"_s, u"付款"_s);

    return all;
}

} // namespace

const QList<Kind> &kinds()
{
    // Built on the first call only; C++ makes this static's initialisation thread-safe, and it
    // lives until exit, so the references and pointers handed out stay valid.
    static const QList<Kind> all = buildKinds();
    return all;
}

const Kind &kind(const QString &code)
{
    // A linear search over thirteen entries; the code must match exactly, in upper case.
    for (const Kind &k : kinds()) {
        if (k.code == code)
            return k;
    }
    // An unknown code is a usage error that names the code, never a null result.
    throw DbError(DbError::Kind::Usage, u"Ledger::kind"_s, u"unknown document kind: "_s + code);
}

const Kind *kindOfNumber(const QString &number)
{
    // Numbers are compared without case everywhere in the books.
    const QString prefix = number.left(2).toUpper();
    // A number shorter than two characters returns nullptr at once, for example "C".
    if (prefix.size() < 2)
        return nullptr;
    // A number of any case matches its kind, since "cj19040610001" gives the prefix "CJ"; the
    // result points into the static list, and nullptr means the prefix is no kind's code.
    for (const Kind &k : kinds()) {
        if (k.code == prefix)
            return &k;
    }
    return nullptr;
}

} // namespace Ledger
