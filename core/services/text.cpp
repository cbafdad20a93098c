/*
 * Supplies the text helpers of the program: escapers that swap ASCII punctuation for full-width
 * forms, LIKE conditions for searches, amounts in Chinese capital words, and the display patterns
 * for money and quantities with a small formatter of their own. A pattern holds up to three
 * ';'-separated sections (positive, negative, zero); splitSections cuts it, parseSection reads one
 * section, and applySection renders a magnitude that formatFloat has already rounded. The
 * overloads without a decimals argument read the decimals and the hide-sign flag from
 * Session::state() at each call.
 */
#include "text.h"

#include "db/datamodule.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/numbering.h"
#include "services/pinyin.h"
#include "services/session.h"

#include <QStringList>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// ---- Escapers ---------------------------------------------------------------

struct Replacement
{
    char16_t ascii;
    const char16_t *replacement; // empty: the character is removed
    bool light;                  // also replaced by the light escaper
};

// The replacements are not ASCII, so the order of the rows does not change
// the result.
constexpr Replacement replacements[] = {
    {u'\'', u"‘", true},
    {u'?', u"？", true},
    {u'.', u"．", false},
    {u'%', u"％", true},
    {u'!', u"！", true},
    {u'$', u"￥", true},
    {u'&', u"＆", true},
    {u',', u"，", true},
    {u'(', u"（", false},
    {u')', u"）", false},
    {u'+', u"＋", false},
    {u'-', u"－", false},
    {u'/', u"／", false},
    {u'@', u"＠", true},
    {u'^', u"", true},
    {u'~', u"～", true},
    {u'`', u"", true},
    {u'"', u"“", true},
};

// Scans each character against the table and applies the first matching row; the light escaper
// uses only rows marked light. For "a.b'c" the full escaper gives "a．b‘c" and the light one gives
// "a.b‘c".
QString sanitize(const QString &text, bool light)
{
    QString result;
    // Every replacement is one character or none, so the result never grows past the input's
    // length.
    result.reserve(text.size());
    for (const QChar c : text) {
        const Replacement *hit = nullptr;
        for (const Replacement &r : replacements) {
            // Light rows apply in both modes; the other rows apply only when light is false.
            if (c.unicode() == r.ascii && (r.light || !light)) {
                hit = &r;
                break;
            }
        }
        if (hit)
            result.append(QString::fromUtf16(hit->replacement));
        else
            result.append(c);
    }
    return result;
}

// ---- Capitals -----------------------------------------------------------------

constexpr int maxCapitalPositions = 30;

const QString capitalNegative = u"负"_s;
const QString capitalZero = u"零"_s;
const QString capitalYuan = u"元"_s;
const QString capitalWhole = u"整"_s;
const QString capitalNothing = u"零元整"_s;

// 万 at 7, 亿 at 11, 万亿 at 15 ...: every fourth position from 7.
bool isGroupPosition(int position)
{
    // Positions count digits from the right: 1 分, 2 角, 3 元. Position 3 also satisfies % 4 == 3, so
    // the > 4 test excludes it.
    return position > 4 && position % 4 == 3;
}

// ---- Display formats ----------------------------------------------------------

const QString currencySign = u"￥"_s;

// One section of a pattern such as "-￥,0.00".
struct Section
{
    QString prefix;        // literals before the first digit placeholder
    QString suffix;        // literals after it
    int minInteger = 0;    // integer digits always shown (placeholders from the first '0')
    int maxDecimals = 0;   // placeholders after the point
    int minDecimals = 0;   // up to the last '0' after the point
    bool thousands = false;
};

// Example: ",0.00" gives thousands, minInteger 1, maxDecimals 2 and minDecimals 2. A '#' in the
// integer part counts toward minInteger only after a '0'. A second '.' is kept as a literal.
Section parseSection(const QString &text)
{
    Section s;
    bool placeholderSeen = false;
    bool pointSeen = false;
    bool zeroSeen = false;
    int decimals = 0;
    auto literal = [&](const QString &t) {
        if (placeholderSeen)
            s.suffix += t;
        else
            s.prefix += t;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"') {
            const int end = text.indexOf(c, i + 1);
            const int stop = end < 0 ? text.size() : end;
            // An unterminated quote runs to the end of the text. Setting i to the closing quote
            // lets the loop's ++i step past it.
            literal(text.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'0' || c == u'#') {
            placeholderSeen = true;
            if (pointSeen) {
                ++decimals;
                if (c == u'0')
                    s.minDecimals = decimals;
            } else if (c == u'0' || zeroSeen) {
                zeroSeen = true;
                ++s.minInteger;
            }
        } else if (c == u'.' && !pointSeen) {
            pointSeen = true;
        } else if (c == u',') {
            s.thousands = true;
        } else {
            literal(QString(c));
        }
    }
    s.maxDecimals = decimals;
    return s;
}

// Splits at ';' outside quoted literals.
QStringList splitSections(const QString &pattern)
{
    // The quotes stay in each section's text so parseSection can still see its literals. "a;"
    // gives two sections, the second empty, and formatFloat treats an empty section as absent.
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    sections.append(current);
    return sections;
}

// "1234567": n is 7, so commas go before i = 1 and i = 4, giving "1,234,567".
QString groupThousands(const QString &digits)
{
    QString result;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            result.append(u',');
        result.append(digits.at(i));
    }
    return result;
}

// Example with "￥,0.00" and magnitude 1234.5: "1234.50" splits into "1234" and "50", is grouped to
// "1,234" and gives "￥1,234.50". The minus, when asked for, goes before the prefix.
QString applySection(const Section &s, double magnitude, bool minus)
{
    QString number = QString::number(magnitude, 'f', s.maxDecimals);
    QString integer = number;
    QString fraction;
    const int point = number.indexOf(u'.');
    if (point >= 0) {
        integer = number.left(point);
        fraction = number.mid(point + 1);
    }
    // With no forced integer digit, a zero integer part disappears, so 0.5 under "#.00" shows
    // ".50".
    if (integer == u"0"_s && s.minInteger == 0)
        integer.clear();
    while (integer.size() < s.minInteger)
        integer.prepend(u'0');
    if (s.thousands)
        integer = groupThousands(integer);
    // Trims only the optional '#' decimals beyond the last '0' placeholder.
    while (fraction.size() > s.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);

    QString result = minus ? u"-"_s : QString();
    result += s.prefix + integer;
    if (!fraction.isEmpty())
        result += u'.' + fraction;
    return result + s.suffix;
}

QString moneyPattern(const QString &sign, int decimals)
{
    // For two decimals and "￥", the pattern is "￥,0.00;-￥,0.00".
    const QString body = decimals == 0 ? u",0"_s : u",0."_s + QString(decimals, u'0');
    return sign + body + u";-"_s + sign + body;
}

bool hideSignFromSession()
{
    return Session::isTrue(Session::state().paramHideCurrencySign);
}

} // namespace

// ---- Escapers -------------------------------------------------------------------

QString Text::sanitizeText(const QString &text)
{
    return sanitize(text, false);
}

QString Text::sanitizeTextLight(const QString &text)
{
    return sanitize(text, true);
}

// ---- Searches -------------------------------------------------------------------

QString Text::containsPattern(const QString &text)
{
    QString escaped = text;
    // Backslashes are doubled first, so the escapes added for % and _ are not doubled again. The
    // result matches the escape '\' clause that containsCondition writes.
    escaped.replace(u"\\"_s, u"\\\\"_s).replace(u"%"_s, u"\\%"_s).replace(u"_"_s, u"\\_"_s);
    return u'%' + escaped + u'%';
}

// Returns " and (…)" with one "like ?" test for each column and form, and appends each test's
// pattern to params in the same order. Both the typed text and its escaped form are searched. For
// columns a and b and typed "x.y", there are four tests and four params. Empty input adds nothing
// and returns "".
QString Text::containsCondition(const QStringList &columns, const QString &typed, QVariantList &params)
{
    const QString text = typed.trimmed();
    if (text.isEmpty() || columns.isEmpty())
        return {};
    QStringList forms{text};
    if (const QString escaped = sanitizeText(text); escaped != text)
        forms << escaped;
    QStringList tests;
    for (const QString &column : columns) {
        for (const QString &form : std::as_const(forms)) {
            tests << column + u" like ? escape '\\'"_s;
            params << containsPattern(form);
        }
    }
    return u" and ("_s + tests.join(u" or "_s) + u')';
}

// ---- Capitals -------------------------------------------------------------------

QString Text::getCapitalDigit(QChar digit)
{
    static const char16_t *const words[] = {u"零", u"壹", u"贰", u"叁", u"肆",
                                            u"伍", u"陆", u"柒", u"捌", u"玖"};
    // A character outside '0'..'9' gives an empty string.
    if (digit < u'0' || digit > u'9')
        return {};
    return QString::fromUtf16(words[digit.unicode() - u'0']);
}

QString Text::getCapitalUnit(int position)
{
    if (position < 1 || position > maxCapitalPositions)
        return {};
    switch (position) {
    case 1: return u"分"_s;
    case 2: return u"角"_s;
    case 3: return capitalYuan;
    case 7: return u"万"_s;
    case 11: return u"亿"_s;
    case 15: return u"万亿"_s;
    case 19: return u"亿亿"_s;
    case 23: return u"万亿亿"_s;
    case 27: return u"亿亿亿"_s;
    default: break;
    }
    static const char16_t *const cycle[] = {u"拾", u"佰", u"仟"};
    // Positions without a named unit cycle from 4: 4 拾, 5 佰, 6 仟, 8 拾 again.
    return QString::fromUtf16(cycle[(position - 4) % 4]);
}

// Returns "" for a second point or any character other than digits, '.' and one leading '-'.
// Decimals past the second are dropped, not rounded.
QString Text::getAmountInCapitals(const QString &amountText)
{
    QString body = amountText;
    QString prefix;
    if (body.startsWith(u'-')) {
        prefix = capitalNegative;
        body.remove(0, 1);
    }

    int points = 0;
    for (const QChar c : body) {
        if (c == u'.')
            ++points;
        else if (c < u'0' || c > u'9')
            return {};
    }
    if (points > 1)
        return {};

    // Whole cents as a digit string, always from the text itself: going
    // through a double would turn ".29" into 28.999... cents.
    const int point = body.indexOf(u'.');
    QString whole = point < 0 ? body : body.left(point);
    const QString fraction = point < 0 ? QString() : body.mid(point + 1);
    // Leading zeros are stripped so they take no position.
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    // Example: "1005.20" gives digits "100520", which becomes 壹仟零伍元贰角. "100000" becomes 壹拾万元整,
    // with 万 written once at position 7 even though that digit is 0.
    const QString digits = whole + (fraction + u"00"_s).left(2);
    // 30 positions leave room for 28 integer digits.
    if (digits.size() > maxCapitalPositions)
        return {};

    QString result;
    bool zeroPending = false;
    bool groupOpen = true;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        const int position = n - i;
        const QChar digit = digits.at(i);
        if (digit != u'0') {
            if (zeroPending)
                result += capitalZero;
            result += getCapitalDigit(digit) + getCapitalUnit(position);
            zeroPending = false;
            groupOpen = !isGroupPosition(position);
        } else {
            zeroPending = true;
            // A group unit is written for a zero digit only when the group held a non-zero digit.
            // groupOpen is false right after a group unit, so the unit is not repeated.
            if (isGroupPosition(position) && groupOpen) {
                result += getCapitalUnit(position);
                zeroPending = false;
                groupOpen = false;
            }
            // A non-zero units digit already wrote 元 as its unit.
            if (position == 3)
                result += capitalYuan;
        }
        if (position == 3)
            zeroPending = false;
    }
    // 整 is added when both 角 and 分 are 0. "0.5" ends in 伍角, with no 元, because position 3 never
    // carries a non-zero digit or the 元 written for a zero digit.
    if (digits.endsWith(u"00"_s))
        result += capitalWhole;

    // Empty text and all-zero amounts end up here.
    if (result.isEmpty() || result == capitalWhole)
        return capitalNothing; // also for "-0": no 负 before zero
    return prefix + result;
}

// ---- Display formats ------------------------------------------------------------

bool Text::isDisplayDecimals(int decimals)
{
    // Outside 0..6 the format functions return an empty pattern, and formatFloat then falls back
    // to Db::numberText.
    return decimals >= 0 && decimals <= 6;
}

QString Text::moneyFormat(int decimals, bool hideCurrencySign)
{
    if (!isDisplayDecimals(decimals))
        return {};
    // "#" is an optional digit that never shows before the first digit, so
    // hiding the sign keeps the pattern's shape.
    return moneyPattern(hideCurrencySign ? u"#"_s : currencySign, decimals);
}

QString Text::moneySummaryFormat(int decimals)
{
    if (!isDisplayDecimals(decimals))
        return {};
    return moneyPattern(u"#"_s, decimals);
}

QString Text::qtyFormat(int decimals)
{
    if (!isDisplayDecimals(decimals))
        return {};
    // With no forced digit in either section, a quantity that rounds to 0 shows as an empty
    // string. With decimals, the positive section's "0" shows "0.00".
    if (decimals == 0)
        return u"#;-#"_s;
    // No forced integer digit in the negative half: -0.5 shows "-.50".
    const QString zeros(decimals, u'0');
    return u"#0."_s + zeros + u";-#."_s + zeros;
}

// The section is chosen by the value's sign, and the magnitude is rounded to that section's
// decimals. Example: -1234.5 with "￥,0.00;-￥,0.00" takes the negative section, whose literal
// prefix "-￥" gives "-￥1,234.50".
QString Text::formatFloat(const QString &pattern, double value)
{
    if (pattern.isEmpty())
        return Db::numberText(value);
    if (!std::isfinite(value)) // defensive: no stored amount is infinite or NaN
        return Db::numberText(value);

    const QStringList sections = splitSections(pattern);
    const bool hasNegative = sections.size() > 1 && !sections.at(1).isEmpty();
    const bool hasZero = sections.size() > 2 && !sections.at(2).isEmpty();

    const bool negative = value < 0;
    Section s = parseSection(negative && hasNegative ? sections.at(1) : sections.at(0));
    double magnitude = Db::round(std::fabs(value), s.maxDecimals);
    // Example: -0.004 at two decimals rounds to 0 and is rendered from the zero section, or else
    // the positive one, without a minus.
    if (magnitude == 0) {
        // A value that rounds to zero is shown as zero, never "-0" or "-.00".
        s = parseSection(hasZero ? sections.at(2) : sections.at(0));
        return applySection(s, 0.0, false);
    }
    // Without a negative section the positive one is used behind a minus.
    return applySection(s, magnitude, negative && !hasNegative);
}

// Chooses the section as formatFloat does and returns the signed rounded value. A result that
// rounds to zero comes back as 0.0, never -0.0.
double Text::roundAsShown(const QString &pattern, double value)
{
    if (pattern.isEmpty() || !std::isfinite(value))
        return value;
    const QStringList sections = splitSections(pattern);
    const bool negative = value < 0;
    const bool hasNegative = sections.size() > 1 && !sections.at(1).isEmpty();
    const Section s = parseSection(negative && hasNegative ? sections.at(1) : sections.at(0));
    const double magnitude = Db::round(std::fabs(value), s.maxDecimals);
    if (magnitude == 0)
        return 0.0;
    return negative ? -magnitude : magnitude;
}

QString Text::formatMoney(double value, int decimals, bool hideCurrencySign)
{
    return formatFloat(moneyFormat(decimals, hideCurrencySign), value);
}

QString Text::formatMoneySummary(double value, int decimals)
{
    return formatFloat(moneySummaryFormat(decimals), value);
}

QString Text::formatQty(double value, int decimals)
{
    return formatFloat(qtyFormat(decimals), value);
}

QString Text::moneyFormat()
{
    return moneyFormat(Session::state().paramMoneyDecimals, hideSignFromSession());
}

QString Text::moneySummaryFormat()
{
    return moneySummaryFormat(Session::state().paramMoneyDecimals);
}

QString Text::qtyFormat()
{
    return qtyFormat(Session::state().paramQtyDecimals);
}

QString Text::formatMoney(double value)
{
    return formatMoney(value, Session::state().paramMoneyDecimals, hideSignFromSession());
}

QString Text::formatMoneySummary(double value)
{
    return formatMoneySummary(value, Session::state().paramMoneyDecimals);
}

QString Text::formatQty(double value)
{
    return formatQty(value, Session::state().paramQtyDecimals);
}

Text::EditFormat Text::editFormat(int decimals)
{
    // The second value is decimals + 13, for example 15 for two decimals.
    return EditFormat{decimals, decimals + 13};
}

Text::EditFormat Text::moneyEditFormat()
{
    return editFormat(Session::state().paramMoneyDecimals);
}

Text::EditFormat Text::qtyEditFormat()
{
    return editFormat(Session::state().paramQtyDecimals);
}

// ---- Other helpers --------------------------------------------------------------

void Text::addZoneIfMissing(const QString &name)
{
    // The transaction check comes before every other step, even for an empty name. A name already
    // stored adds nothing. A new zone takes a new serial from Numbering, its pinyin initials and
    // z_default 0.
    Db::requireTx(Db::accountSet(), "addZoneIfMissing");
    if (name.isEmpty())
        return;
    if (Db::exists(u"select 1 from jxc_zone where z_name=?"_s, {name}))
        return;
    Db::execSql(u"insert into jxc_zone (z_sn, z_name, z_jm, z_default) values (?, ?, ?, 0)"_s,
                {Numbering::getNewSN(u"jxc_zone"_s, u"z_sn"_s), name,
                 Pinyin::getPinyinInitials(name)});
}

// Returns the 1-based position of the n-th occurrence, with overlapping matches counted:
// getNthPos("a", "banana", 2) gives 4. With fewer than n occurrences it gives the last one found,
// and 0 when there is none, when n ≤ 0 or when sub is empty.
int Text::getNthPos(const QString &sub, const QString &text, int n)
{
    if (sub.isEmpty())
        return 0;
    int found = 0;
    for (int i = 0; i < n; ++i) {
        const int at = int(text.indexOf(sub, found)); // from just after the last start
        if (at < 0)
            break;
        found = at + 1;
    }
    return found;
}
