#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

// The document kinds of the books, as data: where each kind keeps its
// header and lines, how its lines enter the stock ledger, which partner it
// concerns, which rights guard it, and the texts it writes and shows. One
// text per use: the posting log, the cancel refusal, the cancel log and the
// print log differ from kind to kind and from each other.
namespace Ledger {

struct Right
{
    QString column; // cggl, xsgl, kcgl, tjgl, wlzk, qtcz
    int position = 0; // 1-based; 0 when the kind has no such right
};

// How a posted line moves its goods record (stock, counters, average).
enum class Movement {
    None,          // money kinds
    Receipt,       // CJ, SC: stock up at the line's price, g_cgpl + 1
    ReceiptReturn, // CT, ST: stock down at the line's price, g_cgpl - 1
    Issue,         // XS: stock down at the average, g_xspl + 1
    IssueReturn,   // XT: stock up at the average, g_xspl - 1
    Requisition,   // LY, LT: stock moves against the row's quantity
    Count          // PD: stock moves by counted minus book
};

// How the cancel of a review moves the goods' average back before their
// ledger is recomputed (the recomputation keeps it only when the goods'
// last ledger row went).
enum class AverageBackOut {
    None,         // issues, requisitions, stock taking: the average stays
    WhileInStock, // CJ CT ST: (value - row amount) / (stock - row quantity),
                  // while that stock stays above 0
    OrRowPrice    // SC: the same, else the row's price
};

// Which paid-amount default may keep a pending document's paid amount when
// its lines change (cs_cgje for purchases, cs_xsje for sales; "1" = the
// paid amount defaults to zero and is left alone when the settlement is 1).
enum class PaidDefault { None, Purchase, Sale };

enum class Family {
    Trade, // CJ, CT, XS, XT: posted into both ledgers by the posting routines
    Stock, // LY, LT, SC, ST, PD: stock-ledger rows written at review
    Money  // YS, SK, YF, FK: receivable/payable ledger only
};

struct Kind
{
    QString code;          // "CJ"
    Family family = Family::Trade;
    QString name;          // the document's name, e.g. "采购进货单" (k_djtxt of trade rows)

    // Tables and header columns ("" where the kind has none).
    QString header;        // jxc_jhd
    QString lines;         // jxc_jhsp
    QString dateColumn;    // j_jhrq
    QString statusColumn;  // j_status: 0 entered, 1 reviewed
    QString checkerColumn; // j_checker
    QString checkDateColumn; // j_chkrq
    QString noteColumn;    // j_note
    QString operatorColumn = QStringLiteral("a_name");
    QString dueColumn;     // j_yfje
    QString paidColumn;    // j_sfje
    QString settlementColumn; // j_jsfs
    // Kinds that share a header table tell themselves apart by a flag
    // column: ly_flag / sc_flag 1 or -1 ("" when the table is the kind's own).
    // Their line table carries the same column with the same value.
    QString kindFlagColumn;
    int kindFlagValue = 0;

    // Partner.
    QString partnerColumn; // ghs_sn, kh_sn, de_sn ("" for PD)
    QString partnerKind;   // "ghs" or "kh" in jxc_ysyfk; "" when no party ledger

    // Lines and the stock ledger.
    QString lineQtyColumn;      // quantity in the line's unit: jh_sl
    QString lineBaseQtyColumn;  // quantity in base units: jh_zsl
    QString linePriceColumn;    // price in the line's unit: jh_dj
    QString lineAmountColumn;   // jh_zje
    QString ledgerFlag;         // gl_flag: "cj"
    int ledgerSign = 1;         // sign of gl_sl against the line's base quantity

    // Rights: entering, reviewing, cancelling a review.
    Right entryRight;
    Right reviewRight;
    Right cancelRight;

    // Texts. Stock kinds: %1 is the document number, %2 the number of
    // goods. Money kinds: %1 is the party's name, %2 the amount.
    QString postLog;       // written at review: "进货单%1通过审核，共%2种商品"
    QString cancelLog;     // written after a cancelled review: "取消审核采购入库单：%1"
    QString cancelRefusal; // shown without the cancel right: "您没有取消审核采购进货单的权限！"
    QString printLog;      // "打印采购进货单"; "" where printing writes no log

    // The partner's record ("" for PD).
    QString partnerTable;      // jxc_ghsxx, jxc_khxx, jxc_dept
    QString partnerNameColumn; // ghs_name, kh_name, de_name
    // Line columns beyond quantity, price and amount ("" where none).
    QString lineFactorColumn;    // g_zhxs: base units per line unit
    QString lineCostColumn;      // XS, XT: cost per line unit (ls_cbj, th_cbj)
    QString lineTotalCostColumn; // XS, XT: ls_zcb, th_zcb
    QString lineBookQtyColumn;   // PD: the book quantity kc_sl (lineQtyColumn is the count)
    // The kind word of the print variables: cgjh, cgth, spxs, xsth, scrk,
    // bmly, kcpd ("" for the money kinds).
    QString printWord;

    // ---- The document store ------------------------------------------------
    // Header amounts of returns are stored negative (CT, XT, LT, ST): -1;
    // else 1. Line amounts stay positive. Windows hand amounts over as the
    // user sees them.
    int storedSign = 1;
    // Header columns written at save beyond the common ones (number, party,
    // date, amounts, note, settlement, operator, status, reviewer), with the
    // value every new header gets: ck_sn '', u_sn '', j_yhje 0, ...
    QList<std::pair<QString, QVariant>> headerDefaults;
    // Line columns written with a fixed value on every new line (LY, LT:
    // nothing returned or written off yet, ly_hhsl 0, ly_qxsl 0; LY: no
    // source, gl_djh2 '').
    QList<std::pair<QString, QVariant>> lineDefaults;
    // Line columns beyond quantity, base quantity, price, amount and factor.
    QString lineUnitColumn = QStringLiteral("dw_name"); // "" for PD
    QString lineBarcodeColumn = QStringLiteral("g_sptm"); // "" for PD
    QString lineNoteColumn = QStringLiteral("t_ph");      // "" for PD
    QString lineDiscountColumn;        // XS ls_dzl, XT th_dzl (always 1)
    QString lineDiscountedAmountColumn; // XS ls_zhje, XT th_zhje: the amount again
    QString lineGiftColumn;            // XS t_zp: "(赠品)" on gift lines
    QString lineSerialColumn;          // g_xlh where the line table has it
    // LT: a return line points at the requisition line it gives back
    // (id2, gl_djh2); posting and cancel give the quantity back through it.
    bool returnsToSource = false;
    // Re-total of a pending header (and the totals a save writes):
    //   due  = storedSign × Σ line amounts, without the discount goods
    //          "00000000" when dueExcludesDiscountGoods;
    //   paid = storedSign × Σ every line amount (paidIncludesDiscountGoods)
    //          or the due (SC, ST), unless the paid default keeps it: the
    //          header's settlement is 1 and the default is on;
    //   PD: headerQtyColumn := Σ counted, headerBookQtyColumn := Σ book.
    bool dueExcludesDiscountGoods = false; // CJ, XS, SC, ST
    bool paidIncludesDiscountGoods = false; // CJ, CT, XS, XT
    PaidDefault paidDefault = PaidDefault::None;
    QString headerQtyColumn;     // PD pd_sl
    QString headerBookQtyColumn; // PD kc_sl
    // Texts of the store's commands: %1 the number, %2 the number of lines.
    QString saveLog;   // without review on save: "增加未审核进货单%1，共%2种商品"
    QString deleteLog; // a pending document deleted: "删除采购进货单：%1"

    // ---- Posting and cancel review -----------------------------------------
    Movement movement = Movement::None;
    QString counterColumn;         // g_cgpl (CJ CT SC ST), g_xspl (XS XT), ""
    QString headerDiscountColumn;  // CJ j_yhje, XS ls_yhje: the review records what was let off
    QString ledgerUsedQtyColumn;   // the line column posted as gl_sysl (CT th_sl, else the base quantity)
    QString partnerAddressColumn;  // XS, XT kh_address: posted as ck_name
    // The cancel of a review takes goods out of stock (CJ, SC, XT, LT) and
    // so asks the shortage question; the reviewer rule holds for all but PD.
    bool cancelTakesOut = false;
    bool cancelChecksReviewer = true;
    AverageBackOut cancelAverage = AverageBackOut::None;
    // The endings of the shortage text after "该单据中至少一种商品库存不足，
    // \r\n\r\n“" + goods: the question when negative stock is allowed, the
    // refusal otherwise ("" for PD and the money kinds).
    QString shortageQuestion; // "”：出库将会出现负库存，是否继续？"
    QString shortageRefusal;  // "”：不能出库！"
};

// Every kind: the nine stock kinds (CJ CT XS XT LY LT SC ST PD), then the
// money kinds (YS SK YF FK).
const QList<Kind> &kinds();
// Throws DbError (kind Usage) for an unknown code.
const Kind &kind(const QString &code);
// The kind a document number belongs to, by its two-letter prefix; nullptr
// for a number of no kind.
const Kind *kindOfNumber(const QString &number);

// The discount placeholder goods: carried as a line, never walked.
inline const QString discountGoods = QStringLiteral("00000000");

} // namespace Ledger
