/*
 * Pins down the number conversions between typed text and numeric values, including which texts
 * are refused and what the error says. The integer and floating point parsers each run over a
 * table of cases through a parameterized test: a valid row compares the result exactly, and a
 * refused row must raise ConversionError with the original text quoted in its message. Two plain
 * tests then cover narrowing from long double to double, where only values that do not fit raise
 * OverflowError, and formatting a double back to text. Each case stands alone, so rows can be
 * added in any order.
 */
#include "plate/conversions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "plate/errors.h"

namespace plate {
namespace {

struct IntCase {
    std::string text;
    bool valid;
    // Read only when valid is true; refused rows fill it with 0.
    std::int32_t value;
};

class StrToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ConvertsOrRefusesWithTheTextAsTyped) {
    const IntCase& c = GetParam();
    if (c.valid) {
        EXPECT_EQ(StrToInt(c.text), c.value) << '[' << c.text << ']';
        return;
    }
    // FAIL records the failure and returns from the test, so it does not end up in the handler
    // below. An exception of another type is not caught here and makes GoogleTest fail the case.
    try {
        StrToInt(c.text);
        FAIL() << "accepted [" << c.text << ']';
    } catch (const ConversionError& e) {
        // The message must quote the text untrimmed: three spaces give '   ' between the quotes.
        EXPECT_EQ(std::string(e.what()), "'" + c.text + "' is not a valid integer value");
    }
}

// Leading spaces are skipped, but tabs and trailing spaces are refused. Hex is marked by $, x or
// 0x in either case, takes no sign and fills the 32 bits as a pattern, so $FFFFFFFF is -1 and
// $80000000 is the minimum, while $100000000 needs a 33rd bit and is refused. The minimum is
// written -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Rules, StrToIntTest,
    testing::Values(IntCase{"10", true, 10}, IntCase{" 10", true, 10}, IntCase{"   -56", true, -56},
                    IntCase{"+7", true, 7}, IntCase{"0010", true, 10}, IntCase{"-0", true, 0},
                    IntCase{"2147483647", true, 2147483647},
                    IntCase{"-2147483648", true, -2147483647 - 1}, IntCase{"$A", true, 10},
                    IntCase{"$FFFFFFFF", true, -1}, IntCase{"$80000000", true, -2147483647 - 1},
                    IntCase{"x1f", true, 31}, IntCase{"X1F", true, 31}, IntCase{"0x10", true, 16},
                    IntCase{"0X7fffffff", true, 2147483647}, IntCase{" $0000000A", true, 10},
                    // Refused: trailing spaces, overflow, signs on hex, stray characters.
                    IntCase{"10 ", false, 0}, IntCase{"", false, 0}, IntCase{"   ", false, 0},
                    IntCase{"2147483648", false, 0}, IntCase{"-2147483649", false, 0},
                    IntCase{"99999999999999999999", false, 0}, IntCase{"$100000000", false, 0},
                    IntCase{"-$A", false, 0}, IntCase{"+0x1", false, 0}, IntCase{"$", false, 0},
                    IntCase{"0x", false, 0}, IntCase{"x", false, 0}, IntCase{"$G", false, 0},
                    IntCase{"1.0", false, 0}, IntCase{"1e3", false, 0}, IntCase{"abc", false, 0},
                    IntCase{"-", false, 0}, IntCase{"+", false, 0}, IntCase{"1-", false, 0},
                    IntCase{"\t10", false, 0}, IntCase{"１０", false, 0}));

struct FloatCase {
    std::string text;
    char separator;
    bool valid;
    // Kept as long double so that 1e400 and the extended-precision 0.1 can be expected without
    // first passing through double.
    long double value;
};

class StrToFloatTest : public testing::TestWithParam<FloatCase> {};

TEST_P(StrToFloatTest, ConvertsOrRefusesWithTheTextAsTyped) {
    const FloatCase& c = GetParam();
    ConversionSettings settings;
    settings.decimalSeparator = c.separator;
    if (c.valid) {
        // Compared without tolerance: a parser that went through double would miss 0.1L wherever
        // long double is wider.
        EXPECT_EQ(StrToFloat(c.text, settings), c.value) << '[' << c.text << ']';
        return;
    }
    try {
        StrToFloat(c.text, settings);
        FAIL() << "accepted [" << c.text << ']';
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + c.text + "' is not a valid floating point value");
    }
}

// Unlike integers, trailing spaces are accepted here. Digits may be missing on one side of the
// separator, as in .5 and 5., but not on both. Only the configured separator counts, so 1.5 is
// refused when it is a comma. Range is treated unevenly: 1e-5000 quietly becomes 0, while 1e99999
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Rules, StrToFloatTest,
    testing::Values(FloatCase{"1.0", '.', true, 1.0L}, FloatCase{" 20 ", '.', true, 20.0L},
                    FloatCase{"-3", '.', true, -3.0L}, FloatCase{"+2.5", '.', true, 2.5L},
                    FloatCase{".5", '.', true, 0.5L}, FloatCase{"5.", '.', true, 5.0L},
                    FloatCase{"1e3", '.', true, 1000.0L}, FloatCase{"1E+3", '.', true, 1000.0L},
                    FloatCase{"25e-1", '.', true, 2.5L}, FloatCase{"1,5", ',', true, 1.5L},
                    // The value is rounded to extended precision, not to double.
                    FloatCase{"0.1", '.', true, 0.1L}, FloatCase{"1e400", '.', true, 1e400L},
                    FloatCase{"1e-5000", '.', true, 0.0L},
                    // Refused.
                    FloatCase{"", '.', false, 0}, FloatCase{"  ", '.', false, 0},
                    FloatCase{"abc", '.', false, 0}, FloatCase{"1,5", '.', false, 0},
                    FloatCase{"1.5", ',', false, 0}, FloatCase{"1.2.3", '.', false, 0},
                    FloatCase{".", '.', false, 0}, FloatCase{"1e", '.', false, 0},
                    FloatCase{"1e+", '.', false, 0}, FloatCase{"e5", '.', false, 0},
                    FloatCase{"inf", '.', false, 0}, FloatCase{"nan", '.', false, 0},
                    FloatCase{"0x1p3", '.', false, 0}, FloatCase{"1,000.5", '.', false, 0},
                    FloatCase{"- 1", '.', false, 0}, FloatCase{"1 0", '.', false, 0},
                    FloatCase{"1e99999", '.', false, 0}, FloatCase{"\t1", '.', false, 0}));

TEST(RoundToDouble, OverflowsBeyondTheDoubleRangeOnly) {
    EXPECT_EQ(RoundToDouble(1e308L), 1e308);
    EXPECT_EQ(RoundToDouble(-0.5L), -0.5);
    // Just above DBL_MAX but rounding down to it is not an overflow.
    EXPECT_EQ(RoundToDouble(static_cast<long double>(DBL_MAX) * (1.0L + 1e-18L)), DBL_MAX);
    // Both signs must overflow, and so must twice DBL_MAX, a value still finite in extended
    // precision.
    for (long double v : {1e400L, -1e400L, static_cast<long double>(DBL_MAX) * 2}) {
        try {
            RoundToDouble(v);
            FAIL() << "no overflow";
        } catch (const OverflowError& e) {
            EXPECT_STREQ(e.what(), "Floating point overflow");
        }
    }
}

// Fifteen significant digits are rounded, not cut: 2/3 ends in 7, and 20.000000000000004 becomes
// 20. Fixed notation holds for 15 integer digits and down to 0.0001; 1e15 and 0.00001 switch to an
// exponent with a capital E and no plus sign. Negative zero loses its sign.
TEST(FloatToStr, GeneralFormatWithFifteenDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1, "1"},
        {0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {11.5, "11.5"},
        {-2.25, "-2.25"},
        {100, "100"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {20.000000000000004, "20"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.25e-7, "1.25E-7"},
        {6.9221866, "6.9221866"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
    ConversionSettings comma;
    comma.decimalSeparator = ',';
    EXPECT_EQ(FloatToStr(2.5, comma), "2,5");
}

}  // namespace
}  // namespace plate
