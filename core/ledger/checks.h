#pragma once

#include <QString>

// What is checked before a stock document is reviewed, and how a purchase
// receipt or a sale is settled at the amount actually paid.
//
// The two checks only read: a window asks them before it opens the review's
// transaction and shows or asks what they answer; the review re-checks
// inside it. The settle routines write and need an open Tx.
namespace Ledger {

// "ok", or the refusal to show ("系统提示") when a stock taking stands in the
// way of the document: an unreviewed one dated on or before `date`, or a
// reviewed one dated after it, that counts one of the document's goods. The
// kind comes from the number's first two characters.
QString checkStocktakeBeforeReview(const QString &number, const QString &date);

// The void check of a pending stock taking counted on `countDate`: "" while
// no ledger row is dated after it, else "在【<date>】日期之后已发生业务，
// 不能盘点，该盘点单 <number> 已作废！\r\n\r\n" (review all collects the
// texts of several stock takings). A void stock taking stays pending; it can
// be deleted or re-dated. Dates compare as stored text.
QString getPdMsg(const QString &number, const QString &countDate);

// Whether a stock taking may be saved for `date`: "", else the refusal of
// the first rule broken: a stock taking of any status dated after it
// ("在【<date>】日期之后已有盘点单，不能再次盘点！"), then a ledger row dated
// after it ("在【<date>】日期之后已发生业务，不能盘点！"). Dates compare as
// stored text: "2024-03-05 10:15:00" is after "2024-03-05".
QString checkStocktakeSave(const QString &date);

// "" when the document takes no goods below its stock, else the text naming
// the goods with the smallest code whose summed base quantity on the
// document exceeds its stock (both rounded to the quantity decimals). The
// text ends in a question when negative stock is allowed
// (paramAllowZeroStockIssue: the window asks it, "信息提醒", Yes/No) and in a
// refusal otherwise (shown, "系统提示"). Kinds: CJ CT XS XT LY LT SC ST.
QString checkStockShortage(const QString &number, const QString &kind);

// Makes a purchase receipt's lines add up to the amount paid, by
// paramDiscountBalance:
//   "1": a line of the discount goods "00000000" carries paid - due (one such
//        line per document, added or updated); the header stays;
//   "0": (due - paid) / n, rounded to the money decimals, is taken off each of
//        the n lines with a positive quantity that is worth at least that
//        much; what rounding and the lines too small to take their share
//        leave over, rounded to the money decimals, goes on the largest such
//        line, so the lines sum exactly to the amount paid at the money
//        decimals. Prices follow the amounts (3 decimals) and the header's
//        due and paid become that sum.
// Any other value changes nothing. Needs an open Tx.
void settlePurchaseByPaid(const QString &number, double paid, double due);

// The same for a sale. Gift lines (a gift mark in t_zp) keep their amount
// and price. Every line the spreading changes keeps quantity × price × rate
// = amount, rate its discount (ls_dzl, 1 when unset):
//     price = round(amount / (quantity × rate), 3)
// rather than the plain amount / quantity, which folds the rate into the
// price and counts the discount twice whenever the line is totalled again:
// 2 × 50 at 0.9 (due 90) settled to 80 gets the price 44.444, not 40.
void settleSaleByPaid(const QString &number, double paid, double due);

// The prepayment warning of a sale whose rest goes to the customer's
// account: the customer's prepayment is minus its balance over every row
// (getPartyBalanceBefore(customer, "kh", 0, "9999-12-31"), 0 when none).
// "" when paramWarnPrepayShort is off or the prepayment covers `rest` (due
// minus paid; both compared at the money decimals), else the question
// "该客户当前的预付款余额为：<prepayment>，…继续保存吗？" (Yes/No), the
// prepayment printed as a plain number.
QString prepaymentShortQuestion(const QString &customer, double rest);

} // namespace Ledger
