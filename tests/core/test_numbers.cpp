/*
 * Checks the database layer's number helpers: rounding to a number of decimals, comparing amounts
 * after rounding, and turning doubles and stored values into text. Each table-driven test loops
 * over its cases and tags a failure with the case's name or value.
 */
#include "db/numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the rounding table; name is printed when that row fails.
struct RoundCase
{
    const char *name;
    double value;
    int decimals;
    double expected;
};

TEST(Rounding, HalfAwayFromZeroAfterAddingTinyAmount)
{
    const RoundCase cases[] = {
        {"half up at two places", 2.345, 2, 2.35},
        {"negative half goes toward zero", -2.345, 2, -2.34},
        {"half at zero places", 2.5, 0, 3},
        {"negative half at zero places", -2.5, 0, -2},
        {"binary fraction below half", 1.005, 2, 1.01},
        {"sum of tenths", 0.1 + 0.2, 2, 0.3},
        {"below half", 2.344, 2, 2.34},
        {"negative above half", -2.346, 2, -2.35},
        {"six places", 1.2345675, 6, 1.234568},
        {"large amount", 123456789.125, 2, 123456789.13},
        {"negative rounds to zero", -0.0000001, 2, 0},
    };
    for (const RoundCase &c : cases)
        EXPECT_DOUBLE_EQ(Db::round(c.value, c.decimals), c.expected) << c.name;
    // Rounding -0.001 to two places must give plain zero, not zero with its sign bit set.
    EXPECT_FALSE(std::signbit(Db::round(-0.001, 2))) << "no negative zero";
}

TEST(Rounding, AmountsCompareAfterRounding)
{
    // Both sides are rounded to the given decimals before comparing: 10.004 becomes 10.00 and
    // matches, while 10.005 becomes 10.01 and does not.
    EXPECT_TRUE(Db::sameAmount(0.1 + 0.2, 0.3, 2));
    EXPECT_TRUE(Db::sameAmount(10.004, 10.0, 2));
    EXPECT_FALSE(Db::sameAmount(10.005, 10.0, 2));
}

// The text keeps 15 significant digits, with no exponent and no trailing zeros. 123456789012345678
// becomes 123456789012346000, -0.0 becomes "0", and the largest double becomes 15 digits followed
// by 294 zeros.
TEST(NumberText, FifteenDigitsNoExponentNoTrailingZeros)
{
    const std::pair<double, std::string> cases[] = {
        {0.1 + 0.2, "0.3"},
        {0, "0"},
        {-0.0, "0"},
        {12, "12"},
        {-12.5, "-12.5"},
        {1e-7, "0.0000001"},
        {1.5e20, "150000000000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {0.000123456789012345678, "0.000123456789012346"},
        {99999.999999999999, "100000"},
        {1234.5600, "1234.56"},
        {-0.5, "-0.5"},
        {-7, "-7"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1000000000000000"},
        {-999999999999999.5, "-1000000000000000"},
        {1.7976931348623157e308, "179769313486232" + std::string(294, '0')},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(Db::numberText(value).toStdString(), text) << value;
}

TEST(NumberText, StoredValuesAsText)
{
    // A null QVariant and an empty string-typed QVariant both give an empty string; a double is
    // written without trailing zeros, as numberText does.
    EXPECT_EQ(Db::valueText(QVariant()), QString());
    EXPECT_EQ(Db::valueText(QVariant(QMetaType(QMetaType::QString))), QString());
    EXPECT_EQ(Db::valueText(QVariant(qint64(100001))), QStringLiteral("100001"));
    EXPECT_EQ(Db::valueText(QVariant(2.50)), QStringLiteral("2.5"));
    EXPECT_EQ(Db::valueText(QVariant(QStringLiteral("优惠商品"))), QStringLiteral("优惠商品"));
}

} // namespace
