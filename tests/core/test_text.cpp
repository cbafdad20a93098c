/*
 * Tests the text helpers: two escapers that replace ASCII punctuation marks, amounts written in
 * capitals, display patterns and the formatters built on them, `getNthPos`, and
 * `addZoneIfMissing`. Most tests are tables of cases checked in a loop, with each failure naming
 * its input. The session fixture saves `Session::state()` before a test and restores it
 * afterwards, because the formatters without an explicit count read their decimals and currency
 * sign from it. The zone tests run on an account set, and writing a zone needs an open
 * transaction.
 */
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "services/session.h"
#include "services/text.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// ---- Escapers ---------------------------------------------------------------

struct EscapeCase
{
    // The mark as written in the input.
    char ascii;
    // What `sanitizeText` must turn the mark into.
    const char16_t *full;   // sanitizeText
    // What `sanitizeTextLight` must turn the mark into; it differs from the full form only for
    // some marks, such as the brackets and the minus.
    const char16_t *light;  // sanitizeTextLight
};

// Every ASCII punctuation mark.
const EscapeCase escapeCases[] = {
    {'!', u"！", u"！"}, {'"', u"“", u"“"},   {'#', u"#", u"#"},   {'$', u"￥", u"￥"},
    {'%', u"％", u"％"}, {'&', u"＆", u"＆"}, {'\'', u"‘", u"‘"},  {'(', u"（", u"("},
    {')', u"）", u")"},  {'*', u"*", u"*"},   {'+', u"＋", u"+"},  {',', u"，", u"，"},
    {'-', u"－", u"-"},  {'.', u"．", u"."},  {'/', u"／", u"/"},  {':', u":", u":"},
    {';', u";", u";"},   {'<', u"<", u"<"},   {'=', u"=", u"="},   {'>', u">", u">"},
    {'?', u"？", u"？"}, {'@', u"＠", u"＠"}, {'[', u"[", u"["},   {'\\', u"\\", u"\\"},
    {']', u"]", u"]"},   {'^', u"", u""},     {'_', u"_", u"_"},   {'`', u"", u""},
    {'{', u"{", u"{"},   {'|', u"|", u"|"},   {'}', u"}", u"}"},   {'~', u"～", u"～"},
};

// The table must hold every printable ASCII punctuation mark exactly once for the loop below to
// cover them all.
TEST(Escapers, EveryAsciiPunctuationMark)
{
    int punctuation = 0;
    // Counts the marks `std::ispunct` finds from space to tilde; the cast to unsigned char keeps
    // the call defined for every char value.
    for (char c = 0x20; c < 0x7f; ++c)
        punctuation += std::ispunct(static_cast<unsigned char>(c)) ? 1 : 0;
    ASSERT_EQ(punctuation, int(std::size(escapeCases))) << "the table misses a mark";

    for (const EscapeCase &c : escapeCases) {
        // Between other characters, twice, so every occurrence is handled.
        const QString mark(QLatin1Char(c.ascii));
        // The mark appears twice and between letters, so an escaper that replaced only the first
        // occurrence, or only one at the ends, would fail.
        const QString text = u"a"_s + mark + u"b"_s + mark;
        const QString full = QString::fromUtf16(c.full);
        const QString light = QString::fromUtf16(c.light);
        EXPECT_EQ(Text::sanitizeText(text), u"a"_s + full + u"b"_s + full) << c.ascii;
        EXPECT_EQ(Text::sanitizeTextLight(text), u"a"_s + light + u"b"_s + light) << c.ascii;
    }
}

TEST(Escapers, WholeTexts)
{
    struct Case
    {
        const char16_t *in;
        const char16_t *full;
        const char16_t *light;
    };
    // Whole sentences check that letters, digits, spaces and text that is not ASCII pass through
    // unchanged around the replaced marks.
    const Case cases[] = {
        {u"", u"", u""},
        {u"O'Brien's 50% off!", u"O‘Brien‘s 50％ off！", u"O‘Brien‘s 50％ off！"},
        {u"0571-8888 (office)", u"0571－8888 （office）", u"0571-8888 (office)"},
        {u"' or 1=1 --", u"‘ or 1=1 －－", u"‘ or 1=1 --"},
        // Non-ASCII text, full-width marks and letters, digits, blanks stay.
        {u"红色（大）＃ 12 ab", u"红色（大）＃ 12 ab", u"红色（大）＃ 12 ab"},
        {u"*#[]\\", u"*#[]\\", u"*#[]\\"},
    };
    for (const Case &c : cases) {
        const QString in = QString::fromUtf16(c.in);
        EXPECT_EQ(Text::sanitizeText(in), QString::fromUtf16(c.full)) << in.toStdString();
        EXPECT_EQ(Text::sanitizeTextLight(in), QString::fromUtf16(c.light)) << in.toStdString();
    }
}

// Stored text is escaped; a search escapes the typed text again, so an
// escaped text must not change when escaped once more.
TEST(Escapers, EscapingTwiceChangesNothing)
{
    // Every printable ASCII character, from space to tilde.
    QString all;
    for (char c = 0x20; c < 0x7f; ++c)
        all.append(QLatin1Char(c));
    const QString once = Text::sanitizeText(all);
    EXPECT_EQ(Text::sanitizeText(once), once);
    const QString lightOnce = Text::sanitizeTextLight(all);
    EXPECT_EQ(Text::sanitizeTextLight(lightOnce), lightOnce);
    // After full escaping no straight quote or question mark may remain.
    for (const QChar c : once)
        EXPECT_FALSE(c == u'\'' || c == u'"' || c == u'?') << "left a quote or placeholder";
}

// ---- Amounts in capitals ---------------------------------------------------------

TEST(Capitals, AmountInCapitals)
{
    struct Case
    {
        const char *in;
        const char16_t *out;
    };
    // The amount is given as text. The integer part may have up to 28 digits, and only the first
    // two decimals count. Any text that is not a plain decimal, with at most one leading minus,
    // gives an empty result.
    const Case cases[] = {
        {"1205", u"壹仟贰佰零伍元整"},
        {"12.05", u"壹拾贰元零伍分"},
        {"12.5", u"壹拾贰元伍角"},
        {"0.5", u"伍角"},
        {"0.05", u"零伍分"},
        {"10005", u"壹万零伍元整"},
        {"150000", u"壹拾伍万元整"},
        {"1500000", u"壹佰伍拾万元整"},
        {"100000000", u"壹亿元整"},
        {"100010000", u"壹亿零壹万元整"},
        {"101000000", u"壹亿零壹佰万元整"},
        {"1000000000", u"壹拾亿元整"},
        {"1000000000000", u"壹万亿元整"},
        {"1010", u"壹仟零壹拾元整"},
        {"101.01", u"壹佰零壹元零壹分"},
        {"1000.50", u"壹仟元伍角"},
        {"-300", u"负叁佰元整"},
        {"-300.00", u"负叁佰元整"},
        {"12.345", u"壹拾贰元叁角肆分"},  // dropped, not rounded
        {"12.349", u"壹拾贰元叁角肆分"},
        {"0012.3", u"壹拾贰元叁角"},
        {"12.", u"壹拾贰元整"},
        // The "#.00" texts the print data passes: never through a double,
        // which would make 0.29 * 100 = 28.999...
        {".29", u"贰角玖分"},
        {".57", u"伍角柒分"},
        {"-.50", u"负伍角"},
        {".00", u"零元整"},
        {".10", u"壹角"},
        {"0", u"零元整"},
        {"", u"零元整"},
        {"-0", u"零元整"},
        {"-0.00", u"零元整"},
        {"-", u"零元整"},
        {"1" "000000000000000000000000000", u"壹仟亿亿亿元整"},  // 28 integer digits
        // Not an amount.
        {"1,205", u""},
        {"1 205", u""},
        {"1e5", u""},
        {"+5", u""},
        {"--5", u""},
        {"1.2.3", u""},
        {"12元", u""},
        {"1" "0000000000000000000000000000", u""},  // 29 integer digits
    };
    // Each case converts its input text and compares the result with the expected capitals, naming
    // the input on failure.
    for (const Case &c : cases)
        EXPECT_EQ(Text::getAmountInCapitals(QString::fromUtf8(c.in)), QString::fromUtf16(c.out))
            << c.in;
}

TEST(Capitals, DigitsAndUnits)
{
    // Only the ten ASCII digits have a capital; any other character, a dot included, gives an
    // empty string.
    EXPECT_EQ(Text::getCapitalDigit(u'0'), u"零"_s);
    EXPECT_EQ(Text::getCapitalDigit(u'9'), u"玖"_s);
    EXPECT_EQ(Text::getCapitalDigit(u'.'), u""_s);
    EXPECT_EQ(Text::getCapitalDigit(u'a'), u""_s);

    // The unit for position p, counting from 1. Positions 1 and 2 are the two decimal places, 3 is
    // the integer unit, and the rest climb in groups up to position 30.
    const char16_t *units[] = {u"分", u"角", u"元", u"拾", u"佰", u"仟", u"万", u"拾", u"佰",
                               u"仟", u"亿", u"拾", u"佰", u"仟", u"万亿", u"拾", u"佰", u"仟",
                               u"亿亿", u"拾", u"佰", u"仟", u"万亿亿", u"拾", u"佰", u"仟",
                               u"亿亿亿", u"拾", u"佰", u"仟"};
    // Positions run from 1 to 30; position 0 and position 31 give an empty string.
    for (int p = 1; p <= 30; ++p)
        EXPECT_EQ(Text::getCapitalUnit(p), QString::fromUtf16(units[p - 1])) << p;
    EXPECT_EQ(Text::getCapitalUnit(0), u""_s);
    EXPECT_EQ(Text::getCapitalUnit(31), u""_s);
}

// ---- Display formats ------------------------------------------------------------

TEST(DisplayFormats, Patterns)
{
    // Patterns have a positive and a negative section separated by ';'. The second argument true
    // drops the currency sign.
    EXPECT_EQ(Text::moneyFormat(0, false), u"￥,0;-￥,0"_s);
    EXPECT_EQ(Text::moneyFormat(2, false), u"￥,0.00;-￥,0.00"_s);
    EXPECT_EQ(Text::moneyFormat(6, false), u"￥,0.000000;-￥,0.000000"_s);
    EXPECT_EQ(Text::moneyFormat(2, true), u"#,0.00;-#,0.00"_s);
    EXPECT_EQ(Text::moneySummaryFormat(0), u"#,0;-#,0"_s);
    EXPECT_EQ(Text::moneySummaryFormat(3), u"#,0.000;-#,0.000"_s);
    EXPECT_EQ(Text::qtyFormat(0), u"#;-#"_s);
    EXPECT_EQ(Text::qtyFormat(1), u"#0.0;-#.0"_s);
    EXPECT_EQ(Text::qtyFormat(3), u"#0.000;-#.000"_s);
    // Decimal counts are accepted from 0 to 6; -1 and 7 give empty patterns.
    for (int outside : {-1, 7}) {
        EXPECT_EQ(Text::moneyFormat(outside, false), u""_s);
        EXPECT_EQ(Text::moneySummaryFormat(outside), u""_s);
        EXPECT_EQ(Text::qtyFormat(outside), u""_s);
    }
}

TEST(DisplayFormats, Money)
{
    struct Case
    {
        double value;
        int decimals;
        bool hideSign;
        const char16_t *out;
    };
    // Money is rounded half away from zero, grouped by thousands, and shows the currency sign
    // unless `hideSign` is set. A value that rounds to zero shows no minus.
    const Case cases[] = {
        {1234.5, 2, false, u"￥1,234.50"},
        {-1234.5, 2, false, u"-￥1,234.50"},
        {1234.5, 2, true, u"1,234.50"},
        {-1234.5, 2, true, u"-1,234.50"},
        {0, 2, false, u"￥0.00"},
        {0, 0, true, u"0"},
        {0.5, 2, true, u"0.50"},
        {1234567.891, 0, false, u"￥1,234,568"},
        {-999.5, 0, false, u"-￥1,000"},
        {123, 3, false, u"￥123.000"},
        {0.005, 2, false, u"￥0.01"},        // half away from zero
        {-0.005, 2, false, u"-￥0.01"},
        {-0.004, 2, false, u"￥0.00"},       // rounds to zero: no minus
        {0.1 + 0.2, 6, true, u"0.300000"},
        {12.3456789, 6, false, u"￥12.345679"},
        {1234.5, 7, false, u"1234.5"},      // outside 0..6: plain number text
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text::formatMoney(c.value, c.decimals, c.hideSign), QString::fromUtf16(c.out))
            << c.value << " at " << c.decimals;
}

TEST(DisplayFormats, MoneySummary)
{
    struct Case
    {
        double value;
        int decimals;
        const char16_t *out;
    };
    // Like money without a currency sign: grouped by thousands, rounded half away from zero, so
    // -0.25 at one decimal becomes -0.3.
    const Case cases[] = {
        {1234567.5, 2, u"1,234,567.50"},
        {-1234.5, 0, u"-1,235"},
        {0, 0, u"0"},
        {-0.25, 1, u"-0.3"},
        {999, 2, u"999.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text::formatMoneySummary(c.value, c.decimals), QString::fromUtf16(c.out))
            << c.value << " at " << c.decimals;
}

TEST(DisplayFormats, Quantity)
{
    struct Case
    {
        double value;
        int decimals;
        const char16_t *out;
    };
    // At 0 decimals a quantity that rounds to zero shows as empty, and at 2 decimals -0.5 shows as
    // -.50; both follow the patterns tested above.
    const Case cases[] = {
        {-0.5, 2, u"-.50"},
        {0.5, 2, u"0.50"},
        {0, 2, u"0.00"},
        {0, 0, u""},
        {0.4, 0, u""},
        {-0.4, 0, u""},
        {-3, 0, u"-3"},
        {2.5, 0, u"3"},
        {-2.5, 0, u"-3"},
        {1234.5, 1, u"1234.5"},     // no thousands separators
        {-1234.567, 2, u"-1234.57"},
        {-1.5, 3, u"-1.500"},
        {-0.001, 2, u"0.00"},
        {10, 6, u"10.000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text::formatQty(c.value, c.decimals), QString::fromUtf16(c.out))
            << c.value << " at " << c.decimals;
}

TEST(DisplayFormats, GeneralPatterns)
{
    struct Case
    {
        const char16_t *pattern;
        double value;
        const char16_t *out;
    };
    // A pattern with one section puts the minus in front of the value. A third section is used for
    // zero, and an empty pattern prints the plain number.
    const Case cases[] = {
        {u"0.00", -1.5, u"-1.50"},               // one section: minus in front
        {u"#,##0.00 元", 1234.5, u"1,234.50 元"},
        {u"'#'0", 7, u"#7"},                     // quoted literal
        {u"0.##", 2.5, u"2.5"},
        {u"0.##", 2, u"2"},
        {u"000", 7, u"007"},
        {u"0;(0);零", 0, u"零"},
        {u"0;(0);零", -4, u"(4)"},
        {u"", 2.5, u"2.5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text::formatFloat(QString::fromUtf16(c.pattern), c.value),
                  QString::fromUtf16(c.out))
            << QString::fromUtf16(c.pattern).toStdString() << " " << c.value;
}

TEST(DisplayFormats, NumberAsShownIsTheShownDigits)
{
    struct Case
    {
        const char16_t *pattern;
        double value;
        double shown;
    };
    // `roundAsShown` returns the number the pattern would display, so sums can be made of the
    // shown values. With two sections, the negative section's decimals apply to negative values.
    const Case cases[] = {
        {u"\"￥\"#,##0.00;-\"￥\"#,##0.00", 92.40000000000001, 92.4},
        {u"#,0.00;-#,0.00", 4.35 * 100, 435},         // 434.99999999999994 as computed
        {u"#,0.00;-#,0.00", -0.125, -0.13},           // half away from zero
        {u"#0.000;-#.000", 0.0004, 0},                // rounds to zero: no negative zero
        {u"#0.000;-#.000", -0.0004, 0},
        {u"0;(0.0)", -2.25, -2.3},                    // the negative section's decimals
        {u"0.##", 2.345, 2.35},
        {u"", 0.1 + 0.2, 0.1 + 0.2},                  // no pattern: the value as it is
    };
    for (const Case &c : cases) {
        const double shown = Text::roundAsShown(QString::fromUtf16(c.pattern), c.value);
        EXPECT_EQ(shown, c.shown) << QString::fromUtf16(c.pattern).toStdString() << " " << c.value;
        // A value that rounds to zero must come back as positive zero, even from a negative input.
        EXPECT_FALSE(std::signbit(shown) && shown == 0) << "negative zero for " << c.value;
    }
}

// `Session::state()` is shared by all tests, so any test here that changes it has it restored in
// `TearDown`.
class DisplayFormatsFromSession : public ::testing::Test
{
protected:
    void SetUp() override { m_saved = Session::state(); }
    void TearDown() override { Session::state() = m_saved; }
    Session::State m_saved;
};

TEST_F(DisplayFormatsFromSession, ReadTheLoginState)
{
    Session::State &s = Session::state();
    s.paramMoneyDecimals = 3;
    s.paramQtyDecimals = 0;

    // Only "1" hides the currency sign; "0", "False" and an empty value all keep it.
    s.paramHideCurrencySign = u"0"_s;
    EXPECT_EQ(Text::formatMoney(1.5), u"￥1.500"_s);
    EXPECT_EQ(Text::moneyFormat(), u"￥,0.000;-￥,0.000"_s);
    s.paramHideCurrencySign = u"False"_s;
    EXPECT_EQ(Text::formatMoney(1.5), u"￥1.500"_s);
    s.paramHideCurrencySign = u""_s;
    EXPECT_EQ(Text::formatMoney(-1.5), u"-￥1.500"_s);
    s.paramHideCurrencySign = u"1"_s;
    EXPECT_EQ(Text::formatMoney(1.5), u"1.500"_s);
    EXPECT_EQ(Text::moneyFormat(), u"#,0.000;-#,0.000"_s);

    EXPECT_EQ(Text::formatMoneySummary(1234.5), u"1,234.500"_s);
    EXPECT_EQ(Text::moneySummaryFormat(), u"#,0.000;-#,0.000"_s);
    EXPECT_EQ(Text::formatQty(0), u""_s);
    EXPECT_EQ(Text::formatQty(-7), u"-7"_s);
    EXPECT_EQ(Text::qtyFormat(), u"#;-#"_s);

    // The edit length is 13 plus the decimal count: 13 + 3 = 16 for money here, 13 + 0 = 13 for
    // quantities.
    EXPECT_EQ(Text::moneyEditFormat().decimals, 3);
    EXPECT_EQ(Text::moneyEditFormat().maxLength, 16);
    EXPECT_EQ(Text::qtyEditFormat().decimals, 0);
    EXPECT_EQ(Text::qtyEditFormat().maxLength, 13);
    // Decimals and length are set whatever the count; only the format is not.
    EXPECT_EQ(Text::editFormat(8).maxLength, 21);
}

// ---- getNthPos ----------------------------------------------------------------

TEST(NthPos, Occurrences)
{
    struct Case
    {
        const char *sub;
        const char *text;
        int n;
        int pos;
    };
    // Positions count from 1. A missing substring, an n below 1, or an empty substring or text
    // gives 0. An n past the last occurrence gives the last one's position, and occurrences may
    // overlap.
    const Case cases[] = {
        {"a", "banana", 1, 2},
        {"a", "banana", 2, 4},
        {"a", "banana", 3, 6},
        {"a", "banana", 5, 6},   // only three: the last one found
        {"x", "banana", 1, 0},
        {"ana", "banana", 2, 4}, // occurrences overlap
        {"aa", "aaaa", 3, 3},
        {"a", "banana", 0, 0},
        {"", "banana", 1, 0},
        {"a", "", 1, 0},
        {"order", "select * from (select a from t order by a) order by b order by c order by d",
         4, 66},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text::getNthPos(QString::fromUtf8(c.sub), QString::fromUtf8(c.text), c.n),
                  c.pos)
            << c.sub << " in " << c.text << " n=" << c.n;
}

// ---- addZoneIfMissing -----------------------------------------------------------

class ZoneTest : public AccountSetTest
{
protected:
    // One line per zone in id order, showing its code, name, `z_jm` and default flag.
    static QString zones()
    {
        QStringList lines;
        for (const Db::Row row : Db::openQuerySelect(
                 u"select z_sn, z_name, z_jm, z_default from jxc_zone order by id"_s))
            lines << row.text(u"z_sn"_s) + u' ' + row.text(u"z_name"_s) + u' '
                    + row.text(u"z_jm"_s) + u' ' + row.text(u"z_default"_s);
        return lines.join(u'\n');
    }
};

TEST_F(ZoneTest, AddsOnlyMissingRegions)
{
    const QString before = zones();
    {
        // `addZoneIfMissing` writes, so it runs inside a transaction committed at the end.
        Db::Tx tx;
        Text::addZoneIfMissing(u"华东地区"_s);
        // A name added just before, a built-in name and an empty name each add nothing.
        Text::addZoneIfMissing(u"华东地区"_s);  // now present
        Text::addZoneIfMissing(u"省会地区"_s);  // built in
        Text::addZoneIfMissing(u""_s);
        Text::addZoneIfMissing(u"东北2区"_s);
        tx.commit();
    }
    // Only the two new names are appended, with the next codes after the existing zones, their
    // `z_jm` values, and a default flag of 0.
    EXPECT_EQ(zones(), before + u"\n100004 华东地区 HDDQ 0\n100005 东北2区 DB2Q 0"_s);
}

TEST_F(ZoneTest, NeedsATransaction)
{
    try {
        Text::addZoneIfMissing(u"华东地区"_s);
        FAIL() << "wrote without a transaction";
    } catch (const DbError &e) {
        // Without an open transaction the write is refused with a `DbError` of kind `Usage`, and
        // no row is added.
        EXPECT_EQ(e.kind(), DbError::Kind::Usage);
    }
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_zone where z_name=?"_s, {u"华东地区"_s}),
              u"0"_s);
}

} // namespace
