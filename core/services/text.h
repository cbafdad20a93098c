#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Text services shared by every form: the two escapers typed text passes
// through before it is stored or searched, amounts in Chinese financial
// capitals for printed documents, the money and quantity display formats,
// the region helper and a substring position helper.
namespace Text {

// ---- Escapers -------------------------------------------------------------
// Typed text is stored in its escaped form (duplicate tests and searches
// compare with it), so the same text must always escape the same way.

// Replaces ' ? . % ! $ & , ( ) + - / @ ~ " by ‘ ？ ． ％ ！ ￥ ＆ ， （ ） ＋ － ／ ＠ ～ “
// and deletes ^ and `. Every other character (* # [ ] \ included) stays.
QString sanitizeText(const QString &text);
// The same, except that . ( ) + - / stay as typed (telephone numbers,
// addresses, passwords).
QString sanitizeTextLight(const QString &text);

// ---- Searches over stored texts -------------------------------------------

// "%text%" for LIKE ... ESCAPE '\', with %, _ and \ of the text taken
// literally.
QString containsPattern(const QString &text);
// " and (<column> like ? escape '\' or ...)" over the columns, matching the
// trimmed text as typed and, when that differs, as stored texts escape it
// (sanitizeText), so a code imported as "A-01" and one typed and stored as
// "A－01" are both found. Appends the patterns to `params`; "" for an empty
// text or no columns.
QString containsCondition(const QStringList &columns, const QString &typed, QVariantList &params);

// ---- Amounts in Chinese capitals ------------------------------------------

// "1205" gives "壹仟贰佰零伍元整", "-300" gives "负叁佰元整", ".29" (the "#.00"
// text callers pass) gives "贰角玖分"; fraction digits past the cents are
// dropped, not rounded; zero, "" and "-0" give "零元整". A text with any
// character other than digits and one "." after an optional leading "-", or
// with more than 28 integer digits, gives "".
QString getAmountInCapitals(const QString &amountText);
// "零".."玖" for '0'..'9'; "" for any other character ('.' included).
QString getCapitalDigit(QChar digit);
// The unit word of a digit counted from the right, 1 = cents: 分, 角, 元,
// then 拾 佰 仟 万 拾 佰 仟 亿 ... up to position 30; "" outside 1..30.
QString getCapitalUnit(int position);

// ---- Display formats ------------------------------------------------------
// The formats follow the configured decimal places (0 to 6) and the
// currency-sign parameter, never the locale. Patterns are in the section
// notation the report templates also use: "positive;negative", where 0 is
// a forced digit, # an optional digit, "," turns on thousands separators and
// any other character is written as it stands.
//
// Money (edits and grid columns): "￥,0.00;-￥,0.00" (or "#,0.00;-#,0.00"
//   without the sign), so 1234.5 shows "￥1,234.50" and -1234.5 "-￥1,234.50".
// Money footer summaries: "#,0.00;-#,0.00", never a currency sign.
// Quantities (edits, columns and footers): "#0.00;-#.00", so -0.5 shows
//   "-.50" and 0.5 "0.50"; with 0 decimals "#;-#", so 0 shows "".
//
// The pattern functions return "" for decimals outside 0..6 (a widget then
// keeps its own format); the formatting functions then fall back to the
// plain number text (Db::numberText).

bool isDisplayDecimals(int decimals);

QString moneyFormat(int decimals, bool hideCurrencySign);
QString moneySummaryFormat(int decimals);
QString qtyFormat(int decimals);

// A value in a pattern as above; the value is rounded to the pattern's
// decimal places first (Db::round), and a value that rounds to zero uses the
// positive section. An empty pattern gives Db::numberText(value).
QString formatFloat(const QString &pattern, double value);
// The number formatFloat shows: the value rounded to the decimal places of
// the pattern's section that applies to it (a value that rounds to zero is
// 0). An empty pattern leaves the value as it is.
double roundAsShown(const QString &pattern, double value);

QString formatMoney(double value, int decimals, bool hideCurrencySign);
QString formatMoneySummary(double value, int decimals);
QString formatQty(double value, int decimals);

// The same from the login state: Session::state().paramMoneyDecimals,
// paramQtyDecimals and paramHideCurrencySign (read with Session::isTrue).
QString moneyFormat();
QString moneySummaryFormat();
QString qtyFormat();
QString formatMoney(double value);
QString formatMoneySummary(double value);
QString formatQty(double value);

// Decimal places and maximum length (decimals + 13) of a money or quantity
// edit; set even when the decimals are outside 0..6.
struct EditFormat
{
    int decimals = 0;
    int maxLength = 0;
};
EditFormat editFormat(int decimals);
EditFormat moneyEditFormat();  // from paramMoneyDecimals
EditFormat qtyEditFormat();    // from paramQtyDecimals

// ---- Other helpers --------------------------------------------------------

// Adds the region (jxc_zone) with a new code and its pinyin initials when
// no region of that name exists; nothing for an empty name. The name is
// stored as given (callers escape it). Needs an open Db::Tx.
void addZoneIfMissing(const QString &name);

// The 1-based position in `text` of the n-th occurrence of `sub`
// (occurrences may overlap); of the last one found when there are fewer
// than n; 0 when there is none, when `sub` is empty or n < 1.
int getNthPos(const QString &sub, const QString &text, int n);

} // namespace Text
