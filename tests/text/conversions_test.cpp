// SPDX-License-Identifier: MIT
// Number forms of the exchange and settings files: what reads as which value, and the exact
// texts written for values, rounding ties and locales included.
#include "text/conversions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <vector>

namespace g513 {
namespace {

struct IntCase {
    const char* text;
    int32_t value;
};

// Leading spaces are skipped, but a leading tab or a trailing space spoils the text, and whatever
// does not fit reads as 0. A decimal number outside the 32-bit range is 0 too, while hexadecimal
// may use all 32 bits and wraps: "$FFFFFFFF" is -1, and with a minus sign in front it becomes 1.
// Leading zeros do not count towards the size, so "$000000000FF" is 255 but "$100000000" is 0.
TEST(TextToInt, AcceptsExactlyTheGrammar) {
    const IntCase cases[] = {
        {"", 0},
        {"12", 12},
        {" 12", 12},
        {"   -12", -12},
        {"12 ", 0},
        {"\t12", 0},
        {"+7", 7},
        {"007", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483648", INT32_MIN},
        {"-2147483649", 0},
        {"00000000000000000002147483647", 2147483647},
        {"99999999999999999999999", 0},
        {"$F", 15},
        {"$f", 15},
        {"x0f", 15},
        {"X0F", 15},
        {"0x0F", 15},
        {"0X0f", 15},
        {"-$F", -15},
        {"+$10", 16},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"-$80000000", INT32_MIN},
        {"-$FFFFFFFF", 1},
        {"$000000000FF", 255},
        {"$100000000", 0},
        {"$", 0},
        {"$G", 0},
        {"0x", 0},
        {"$-5", 0},
        {"$ 5", 0},
        {"1.5", 0},
        {"1e3", 0},
        {"--5", 0},
        {"+-5", 0},
        {"-", 0},
        {" ", 0},
        {"12a", 0},
        {"0x1g", 0},
        {"\xEF\xBC\x91", 0},  // full-width digit one
    };
    // The quotes in the failure message make leading and trailing spaces visible.
    for (const IntCase& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(IntToText, WritesPlainDecimal) {
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(42), "42");
    EXPECT_EQ(IntToText(-7), "-7");
    // The two ends of the range matter most: INT32_MIN has no positive counterpart in 32 bits, so
    // code that negates first and then writes digits would overflow here.
    EXPECT_EQ(IntToText(INT32_MAX), "2147483647");
    EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
}

struct RealCase {
    const char* text;
    double value;
};

// Digits may be missing on one side of the point but not on both, and an exponent mark needs at
// least one digit after it. Words such as "inf" and values too large for a double read as 0, so a
// result is finite for each of these texts. "4e-320" is below the normal range of a double and
// must still keep its value instead of becoming 0.
TEST(TextToReal, AcceptsExactlyTheGrammar) {
    const RealCase cases[] = {
        {"", 0},
        {"1.5", 1.5},
        {"  -1.5E3", -1500},
        {"+2.5e-1", 0.25},
        {"1.", 1},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5E+2", 500},
        {"0.1", 0.1},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"1e", 0},
        {"1e+", 0},
        {"e5", 0},
        {".", 0},
        {"-", 0},
        {"+", 0},
        {"1,5", 0},
        {"1.5 ", 0},
        {"\t1.5", 0},
        {"1.2.3", 0},
        {"--1", 0},
        {"0x10", 0},
        {"inf", 0},
        {"nan", 0},
        {"INF", 0},
        {"1e400", 0},
        {"-1e400", 0},
        {"1e-400", 0},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"4e-320", 4e-320},
    };
    // This comparison treats -0 and 0 as equal, so the sign of a zero is tested separately below.
    for (const RealCase& c : cases) EXPECT_EQ(TextToReal(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextToReal, ReadsMinusZeroAsNegativeZero) {
    EXPECT_TRUE(std::signbit(TextToReal("-0")));
    EXPECT_FALSE(std::signbit(TextToReal("0")));
    // Too small for a double: the nearest one is zero, with the text's sign.
    EXPECT_TRUE(std::signbit(TextToReal("-545841247E-3240")));
    // The value is -1e-325, less than half of the smallest double above zero (about 4.9e-324), so
    // it rounds to zero and keeps its sign.
    EXPECT_TRUE(std::signbit(TextToReal("-0.00001e-320")));
    EXPECT_FALSE(std::signbit(TextToReal("1e-400")));
    // The exponent has twenty digits and does not fit in 64 bits, so it must not wrap round to a
    // small or positive one while it is read.
    EXPECT_EQ(TextToReal("-100e-99999999999999999999"), 0);
    // The value is -1e309, beyond the largest double of about 1.8e308.
    EXPECT_EQ(TextToReal("-0.001e312"), 0);  // too large: reads as 0, unsigned
    EXPECT_FALSE(std::signbit(TextToReal("-0.001e312")));
}

TEST(TextToReal, GivesTheNearestDouble) {
    // Halfway between 1 and the next double, plus a little: must round up, not truncate.
    EXPECT_EQ(TextToReal("1.00000000000000011102230246251565404236316680908203126"),
              std::nextafter(1.0, 2.0));
    // Exactly halfway, one less in the last digit than the text above: the tie goes to the even
    // neighbour, which is 1.
    EXPECT_EQ(TextToReal("1.00000000000000011102230246251565404236316680908203125"), 1.0);
}

struct TextCase {
    double value;
    const char* text;
};

// Plain notation covers magnitudes from 0.0001 up to below 1e15; outside it an exponent is written
// without a plus sign or padding zeros. Trailing zeros are dropped, and minus zero loses its sign.
// Fifteen digits hide the noise of binary sums: 0.1 + 0.2 gives "0.3".
TEST(RealToText, GeneralFormatWithFifteenDigits) {
    const TextCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {1.5, "1.5"},
        {-2.5, "-2.5"},
        {100, "100"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00001, "1E-5"},
        {1e-6, "1E-6"},
        {9.99999e-5, "9.99999E-5"},
        {-1.5e-20, "-1.5E-20"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345, "123456789012345"},
        {123456789012345.6, "123456789012346"},
        {1e15, "1E15"},
        {1234567890123456, "1.23456789012346E15"},
        {1e100, "1E100"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {5e-324, "4.94065645841247E-324"},
        {12.5, "12.5"},
        {1e14, "100000000000000"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(RealToText(c.value), c.text) << c.text;
}

// Rounding to even would turn 100000000000000.5 into 100000000000000, where 100000000000001 is
// expected. In 999999999999999.5 the carry runs through all fifteen digits and reaches 1e15, so
// the notation changes as well. Rounding twice, first to seventeen digits and then to fifteen,
// would make 6349.328893945165 end in 517 instead of 516.
TEST(RealToText, RoundsHalvesAwayFromZeroOnTheExactValue) {
    const TextCase cases[] = {
        // Exact ties at the sixteenth digit.
        {100000000000000.5, "100000000000001"},
        {-100000000000000.5, "-100000000000001"},
        {1234567890123.125, "1234567890123.13"},
        {999999999999999.5, "1E15"},
        // Seventeen correctly rounded digits end in "50" although the exact value lies below
        // the half (6349.32888939451649639...) or above it (425.577213108109503...).
        {6349.328893945165, "6349.32889394516"},
        {425.5772131081095, "425.57721310811"},
        // Just below a tie.
        {std::nextafter(100000000000000.5, 0.0), "100000000000000"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(RealToText(c.value), c.text) << c.text;
}

// RealToText rounds the magnitudes of drawings by integer arithmetic on the exact value; its
// plain route rounds correctly rounded digits. Both must give the same text: on halves at the
// sixteenth digit, next to them, at decade boundaries, and on random values of every size.
TEST(RealToText, QuickRoundingAgreesWithThePlainRoute) {
    std::vector<double> values = {100000000000000.5,
                                  1234567890123.125,
                                  999999999999999.5,
                                  9.999999999999995,
                                  0.30000000000000004,
                                  1e-13,
                                  1e15,
                                  0.1,
                                  6349.328893945165,
                                  425.5772131081095,
                                  123456789012345.6};
    // These scales pass both points where the notation changes, 0.0001 and 1e15, with mantissas on
    // and right beside a power of ten.
    for (int scale = -16; scale <= 16; ++scale) {
        for (const double mantissa : {1.0, 1.5, 9.999999999999999, 5.0000000000000005}) {
            values.push_back(mantissa * std::pow(10.0, scale));
        }
    }
    // Exact halves: an integer of 15 digits and a half, scaled by powers of two.
    std::mt19937_64 random(15);
    for (int i = 0; i < 20000; ++i) {
        // Values of this size are far enough below 2^53 for the added half to be held exactly.
        const double tie = static_cast<double>(100000000000000 + random() % 900000000000000) + 0.5;
        // The exponent runs from -60 to 29. Scaling by a power of two changes no bit of the
        // mantissa, so no rounding creeps in.
        values.push_back(std::ldexp(tie, static_cast<int>(random() % 90) - 60));
    }
    // Random values of every size that matters, and random bit patterns.
    for (int i = 0; i < 300000; ++i) {
        // The top 53 bits times 2^-53 give an exact number from 0 up to but not including 1, which
        // the next line spreads evenly over the exponents: 0.5 becomes 10^0, or 1.
        const double unit = static_cast<double>(random() >> 11) * 0x1.0p-53;
        values.push_back(std::pow(10.0, -18 + 36 * unit));
        uint64_t bits = random();
        double any;
        // Copying the bytes is the defined way to view the bits as a double. The pattern may be an
        // infinity, a NaN or a subnormal number; the texts are compared, so even a NaN can match.
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
    }
    for (const double v : values) {
        for (const double signed_value : {v, -v}) {
            const std::string plain = RealToTextByDigits(signed_value);
            EXPECT_EQ(RealToText(signed_value), plain) << std::hexfloat << signed_value;
            // One mismatch is enough: more than a million comparisons run here, and a broken
            // rounding would flood the output.
            if (RealToText(signed_value) != plain) return;
        }
    }
}

TEST(RealToText, WritesWordsForInfinityAndNotANumber) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RealToText(inf), "INF");
    EXPECT_EQ(RealToText(-inf), "-INF");
    EXPECT_EQ(RealToText(std::numeric_limits<double>::quiet_NaN()), "NAN");
    // A NaN carries a sign bit too, but no minus is written for it, unlike for infinity.
    EXPECT_EQ(RealToText(-std::numeric_limits<double>::quiet_NaN()), "NAN");
}

// A double holds any fifteen significant digits through a round trip. The texts are compared and
// not the doubles, since the first conversion may already have dropped digits of the value.
TEST(RealToText, ReadsBackToTheSameFifteenDigits) {
    const double values[] = {0.1, 1e-6, 12345.678, -9.87654321e-12, 6.02214076e23, 1e-300};
    for (double v : values) EXPECT_EQ(RealToText(TextToReal(RealToText(v))), RealToText(v)) << v;
}

struct FixedCase {
    int decimals;
    double value;
    const char* text;
};

// Halves are judged on the stored binary value: 0.125 is an exact tie and gives "0.13", while
// 1.005 is stored slightly below the half and gives "1.00". A minus sign is written only if a
// digit other than zero remains: at nine decimals -4e-10 becomes "0.000000000", but -6e-10 becomes
// "-0.000000001". The cases with 19 and -1 decimals come out with two decimals, where 18 and 0 are
// still taken as asked.
TEST(RealToFixedText, FixedDecimalsRoundedHalfAway) {
    const FixedCase cases[] = {
        {9, 1e-6, "0.000001000"},
        {9, 0.5, "0.500000000"},
        {9, 0, "0.000000000"},
        {9, -0.0, "0.000000000"},
        {9, -1e-10, "0.000000000"},
        {9, -4e-10, "0.000000000"},
        {9, -6e-10, "-0.000000001"},
        {9, 1234.5, "1234.500000000"},
        {0, 0.5, "1"},
        {0, 2.5, "3"},
        {0, -2.5, "-3"},
        {0, 0.4, "0"},
        {0, 12, "12"},
        {2, 0.125, "0.13"},
        {2, -0.125, "-0.13"},
        {2, 1.005, "1.00"},  // 1.00499999999999989...
        {2, 9.995, "9.99"},  // 9.99499999999999921...
        {2, 9.999, "10.00"},
        {3, 0.0005, "0.001"},
        {3, 0.0004, "0.000"},
        {3, 0.00049, "0.000"},
        {1, 0.05, "0.1"},
        {1, 0.04, "0.0"},
        {18, 0.1, "0.100000000000000006"},
        {0, 1e17, "100000000000000000"},
        {4, 123456789012.25, "123456789012.2500"},
        {19, 1.5, "1.50"},
        {-1, 1.5, "1.50"},
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(RealToFixedText(c.decimals, c.value), c.text) << c.decimals << ", " << c.text;
}

TEST(RealToFixedText, LargeAndSpecialValuesInTheGeneralFormat) {
    EXPECT_EQ(RealToFixedText(9, 1e18), "1E18");
    EXPECT_EQ(RealToFixedText(9, -1.5e18), "-1.5E18");
    // Up to eighteen significant digits appear here, against the fifteen of RealToText, and the
    // requested two decimals play no part. The digits are those of the nearest double,
    // 123456789012345683968, which is why they end in 684.
    EXPECT_EQ(RealToFixedText(2, 123456789012345678901.0), "1.23456789012345684E20");
    EXPECT_EQ(RealToFixedText(9, std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(RealToFixedText(9, -std::numeric_limits<double>::infinity()), "-INF");
    EXPECT_EQ(RealToFixedText(9, std::numeric_limits<double>::quiet_NaN()), "NAN");
}

// A numeric punctuation that writes ',' as the decimal separator, as many user settings do.
class CommaPunct : public std::numpunct<char> {
  protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: a stream using this locale would write 1234567 as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

// Installs a comma locale for the test's duration: the C++ global locale always, and the C
// locale as well where the system has one with ','.
class CommaLocale : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = std::locale();
        // The returned text belongs to the C library and a later setlocale may overwrite it, so it
        // is copied into a string before the locale is changed.
        savedC_ = std::setlocale(LC_ALL, nullptr);
        // The locale takes ownership of the facet and deletes it. A locale combined with a facet
        // of one's own has no name, so installing it cannot be relied on to change the C locale,
        // which the loop below does.
        std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            // The first name the system knows is kept. A failed call returns null and changes
            // nothing, so without any of them the test still runs under the C++ locale.
            if (std::setlocale(LC_ALL, name) != nullptr) break;
        }
    }
    void TearDown() override {
        std::locale::global(saved_);
        // This comes last because installing a named C++ locale also sets the C locale and would
        // replace what is restored here.
        std::setlocale(LC_ALL, savedC_.c_str());
    }

  private:
    std::locale saved_;
    std::string savedC_;
};

// The expected texts are those of the default locale. A conversion that went through a stream or a
// C function obeying the locale would write "1234,5", insert grouping points or stop reading "1.5"
// at the point.
TEST_F(CommaLocale, NumbersKeepThePoint) {
    EXPECT_EQ(RealToText(1234.5), "1234.5");
    EXPECT_EQ(RealToText(1.5e-7), "1.5E-7");
    EXPECT_EQ(RealToFixedText(9, 1234.5), "1234.500000000");
    EXPECT_EQ(TextToReal("1.5"), 1.5);
    EXPECT_EQ(TextToReal("1,5"), 0);
    EXPECT_EQ(TextToInt("1234"), 1234);
    EXPECT_EQ(IntToText(1234567), "1234567");
}

}  // namespace
}  // namespace g513
