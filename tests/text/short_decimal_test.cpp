// SPDX-License-Identifier: MIT
// The one-pass reading of short decimals against std::from_chars, the conversion it stands in
// for: bit for bit on ties, on the largest mantissas and on random numbers of every length.
#include "text/short_decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace g513 {
namespace {

uint64_t BitsOf(double value) {
    return std::bit_cast<uint64_t>(value);
}

// Reads `text` both ways; the short reading must take it and give from_chars' double.
void ExpectSameAsFromChars(const std::string& text) {
    double expected = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    double value = 0;
    ASSERT_TRUE(ReadShortDecimal(text, value)) << text;
    EXPECT_EQ(BitsOf(value), BitsOf(expected)) << text;
}

TEST(ReadShortDecimal, TiesGoToTheEvenDouble) {
    for (const char* text : {
             "9007199254740993",      // 2^53 + 1, halfway between 2^53 and 2^53 + 2
             "9007199254740995",      // halfway, the upper neighbour even
             "9007199254740992.5",    // 2^53 + 0.5, below the halfway point
             "4503599627370496.5",    // 2^52 + 0.5, halfway: 2^52 is even
             "4503599627370497.5",    // halfway, the upper neighbour even
             "2251799813685248.25",   // 2^51 + 0.25
             "1125899906842624.125",  // 2^50 + 0.125
             "562949953421312.0625",  // 2^49 + 0.0625
             "18014398509481985",     // 2^54 + 1, a quarter of the way
             "9223372036854775807",   // 2^63 - 1
             "9999999999999999999",   // the largest mantissa taken
             "1234.5678901234567",    // full precision, as drawings are written
             "0.1",
             "-0.3",
             "123456789012345678.9",
             "0.000000000000000001",
         }) {
        ExpectSameAsFromChars(text);
    }
}

TEST(ReadShortDecimal, SignedZerosAndPlainForms) {
    double value = 1;
    ASSERT_TRUE(ReadShortDecimal("-0", value));
    EXPECT_TRUE(std::signbit(value));
    ASSERT_TRUE(ReadShortDecimal("-0.000", value));
    EXPECT_TRUE(std::signbit(value) && value == 0);
    for (const char* text : {"1.", ".5", "-.5", "007", "42"}) ExpectSameAsFromChars(text);
}

TEST(ReadShortDecimal, LeavesEveryOtherFormToTheGeneralPath) {
    double value = 7;
    for (const char* text :
         {"", "-", ".", "-.", "+1", " 1", "1 ", "1e5", "1E-5", "1.2.3", "12a", "1,5", "--1", "0x10",
          "inf", "12345678901234567890", "0.00000000000000000001", "1234567890.1234567890"}) {
        EXPECT_FALSE(ReadShortDecimal(text, value)) << '"' << text << '"';
    }
    EXPECT_EQ(value, 7);
}

// The decimal text of an integer that lies exactly halfway between two neighbouring doubles of
// [2^49, 2^63), with the point placed where the double's last bit sits: the cases where
// rounding to the nearest must break a tie.
std::string HalfwayText(std::mt19937_64& random) {
    const int exponent = 49 + static_cast<int>(random() % 14);
    const uint64_t mantissa = (uint64_t{1} << 52) | (random() & ((uint64_t{1} << 52) - 1));
    const int decimals = exponent < 53 ? 53 - exponent : 0;
    // The double is mantissa * 2^(exponent - 52); the halfway point lies half a last bit up.
    // Scaled by 10^decimals it is the integer (2 * mantissa + 1) * 5^decimals * 2^(shift).
    unsigned __int128 scaled = 2 * static_cast<unsigned __int128>(mantissa) + 1;
    const int shift = exponent - 53;
    if (shift >= 0) {
        scaled <<= shift;
    } else {
        for (int k = 0; k < decimals; ++k) scaled *= 5;
    }
    std::string digits;
    for (; scaled > 0; scaled /= 10) digits.insert(digits.begin(), char('0' + int(scaled % 10)));
    if (decimals > 0) digits.insert(digits.end() - decimals, '.');
    return digits;
}

TEST(ReadShortDecimal, AgreesWithFromCharsOnRandomNumbers) {
    std::mt19937_64 random(19);
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (random() % 2) text += '-';
        const int digits = 1 + static_cast<int>(random() % 19);
        const int point = static_cast<int>(random() % (digits + 2));  // digits + 1: none
        for (int k = 0; k < digits; ++k) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        ExpectSameAsFromChars(text);
    }
    for (int i = 0; i < 100000; ++i) {
        const std::string text = HalfwayText(random);
        const bool pointed = text.find('.') != std::string::npos;
        if (text.size() - pointed <= 19) ExpectSameAsFromChars(text);
    }
}

}  // namespace
}  // namespace g513
