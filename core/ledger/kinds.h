#pragma once

#include <QList>
#include <QString>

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
