// SPDX-License-Identifier: MIT
// Text to number and number to text, in the exact forms of the exchange and settings files.
// Parsing checks the grammar by hand and leaves the arithmetic to std::from_chars, except for
// the plain decimals of most coordinates, which short_decimal.cpp reads in one pass; printing
// starts from std::to_chars digits and rounds them half away from zero. Nothing here consults
// the locale, and the readers allocate nothing.
#include "text/conversions.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "text/short_decimal.h"

namespace g513 {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::size_t SkipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return i;
}

// Reads the whole of `digits` as an unsigned number in `base`; false for an empty text, any
// other character or a value beyond 32 bits.
bool ReadUnsigned32(std::string_view digits, int base, uint32_t& value) {
    if (digits.empty()) return false;
    for (char c : digits) {
        if (base == 16 ? !IsHexDigit(c) : !IsDigit(c)) return false;
    }
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
    return ec == std::errc() && ptr == end;
}

// Length of the hexadecimal prefix ("$", "x", "X", "0x", "0X") at the start of `text`, or 0.
std::size_t HexPrefixLength(std::string_view text) {
    if (text.empty()) return 0;
    if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return 1;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return 2;
    return 0;
}

// Length of the longest run of decimal digits at `from`.
std::size_t DigitRun(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - from;
}

// True when `text` is exactly: digits, optionally '.' and digits (at least one digit in all),
// then optionally 'E'/'e', a sign and at least one digit.
bool IsUnsignedDecimalReal(std::string_view text) {
    std::size_t i = 0;
    std::size_t mantissaDigits = DigitRun(text, i);
    i += mantissaDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        std::size_t fraction = DigitRun(text, i);
        i += fraction;
        mantissaDigits += fraction;
    }
    if (mantissaDigits == 0) return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = DigitRun(text, i);
        if (exponentDigits == 0) return false;
        i += exponentDigits;
    }
    return i == text.size();
}

// For a valid unsigned decimal real that no double can hold: true when it is too small (its
// nearest double is zero) rather than too large. Decides by the position of its first nonzero
// digit, shifted by the exponent; the exponent saturates, as any value beyond it is out of range.
bool UnderflowsToZero(std::string_view text) {
    std::size_t i = 0;
    long long leading = 0;  // decimal position of the first nonzero digit, 0 for the units
    long long integerDigits = 0;
    while (i < text.size() && text[i] == '0') ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++integerDigits;
    if (integerDigits > 0) {
        leading = integerDigits - 1;
    } else if (i < text.size() && text[i] == '.') {
        ++i;
        long long zeros = 0;
        while (i < text.size() && text[i] == '0') ++i, ++zeros;
        leading = -(zeros + 1);
    }
    i = text.find_first_of("Ee");
    long long exponent = 0;
    if (i != std::string_view::npos) {
        ++i;
        const bool negative = text[i] == '-';
        if (text[i] == '+' || text[i] == '-') ++i;
        for (; i < text.size(); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000LL);
        if (negative) exponent = -exponent;
    }
    return leading + exponent < 0;
}

// Room for the exact decimal expansion of any double in scientific form (767 digits, the
// point, the exponent) and a sign.
constexpr std::size_t kExactBufferSize = 800;

// Decimal digits of a finite, nonzero magnitude: digits[0 .. count) with the value
// 0.d1 d2 ... dk x 10^exponent (the first digit is nonzero).
struct DecimalDigits {
    char digits[kExactBufferSize];
    int count = 0;
    int exponent = 0;
};

// Digits of `magnitude` (finite, > 0) with `precision` + 1 significant digits, correctly
// rounded (ties to even on the exact binary value).
void ScientificDigits(double magnitude, int precision, DecimalDigits& out) {
    char buffer[kExactBufferSize];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                std::chars_format::scientific, precision);
    const char* p = buffer;
    out.count = 0;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (IsDigit(*p)) out.digits[out.count++] = *p;
    }
    int exponent10 = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, exponent10);
    out.exponent = exponent10 + 1;
}

// Keeps the first `keep` digits (0 <= keep <= count), rounding half up on the digits given.
// A carry out of the first digit turns the digits into "1" one decade higher.
void RoundHalfUp(DecimalDigits& d, int keep) {
    bool up = keep < d.count && d.digits[keep] >= '5';
    d.count = keep;
    if (!up) return;
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') --i;
    if (i < 0) {
        d.digits[0] = '1';
        d.count = 1;
        ++d.exponent;
        return;
    }
    ++d.digits[i];
    d.count = i + 1;
}

void DropTrailingZeros(DecimalDigits& d) {
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
}

// Digits of `magnitude` (finite, > 0) rounded to `significant` digits, halves away from zero
// on the exact binary value. Two more digits than needed, correctly rounded, decide every case
// except a "50" there, where the exact value may lie on either side of the half or on it.
void RoundedSignificantDigits(double magnitude, int significant, DecimalDigits& d) {
    ScientificDigits(magnitude, significant + 1, d);
    if (d.digits[significant] == '5' && d.digits[significant + 1] == '0') {
        ScientificDigits(magnitude, 766, d);
    }
    RoundHalfUp(d, significant);
    DropTrailingZeros(d);
}

char* PutText(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* PutRepeated(char* out, char c, int count) {
    std::memset(out, c, static_cast<std::size_t>(count));
    return out + count;
}

// General format: fixed for decimal exponents -3 to 15, else "d.dddE-5" style.
char* PutGeneral(char* out, const DecimalDigits& d) {
    const int e = d.exponent;
    const std::string_view digits(d.digits, static_cast<std::size_t>(d.count));
    if (e >= -3 && e <= 15) {
        if (e <= 0) {
            out = PutText(out, "0.");
            out = PutRepeated(out, '0', -e);
            return PutText(out, digits);
        }
        if (d.count <= e) {
            out = PutText(out, digits);
            return PutRepeated(out, '0', e - d.count);
        }
        out = PutText(out, digits.substr(0, static_cast<std::size_t>(e)));
        *out++ = '.';
        return PutText(out, digits.substr(static_cast<std::size_t>(e)));
    }
    *out++ = d.digits[0];
    if (d.count > 1) {
        *out++ = '.';
        out = PutText(out, digits.substr(1));
    }
    *out++ = 'E';
    return std::to_chars(out, out + 8, e - 1).ptr;
}

// 5^k for k = 0 .. 27, each below 2^63.
constexpr uint64_t kPowersOfFive[] = {1ull,
                                      5ull,
                                      25ull,
                                      125ull,
                                      625ull,
                                      3125ull,
                                      15625ull,
                                      78125ull,
                                      390625ull,
                                      1953125ull,
                                      9765625ull,
                                      48828125ull,
                                      244140625ull,
                                      1220703125ull,
                                      6103515625ull,
                                      30517578125ull,
                                      152587890625ull,
                                      762939453125ull,
                                      3814697265625ull,
                                      19073486328125ull,
                                      95367431640625ull,
                                      476837158203125ull,
                                      2384185791015625ull,
                                      11920928955078125ull,
                                      59604644775390625ull,
                                      298023223876953125ull,
                                      1490116119384765625ull,
                                      7450580596923828125ull};

// The digits of `magnitude` (finite, > 0) rounded to fifteen significant digits, halves away
// from zero, by integer arithmetic on its exact binary value m * 2^e: times 10^k it is
// m * 5^k * 2^(e + k), exact in 128 bits while k <= 27, so its integer part and the remainder
// decide the rounding without approximation. Covers the magnitudes from 1e-13 to 1e15, where
// every coordinate of a drawing lies; false elsewhere.
bool FifteenDigitsExactly(double magnitude, DecimalDigits& d) {
    constexpr uint64_t kLowest = 100000000000000;   // 10^14, the smallest 15-digit number
    constexpr uint64_t kBeyond = 1000000000000000;  // 10^15
    const auto bits = std::bit_cast<uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0) return false;  // subnormal
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int e = biased - 1075;
    // The magnitude lies in [2^(e + 52), 2^(e + 53)), so floor(log10) of it is `low` or one more.
    const int low = ((e + 52) * 78913) >> 18;
    for (int k = 14 - low;; --k) {
        if (k < 0 || k > 27) return false;
        const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPowersOfFive[k];
        const int shift = e + k;  // magnitude * 10^k = scaled * 2^shift
        uint64_t integer = 0;
        bool up = false;
        if (shift >= 0) {
            integer = static_cast<uint64_t>(scaled << shift);
        } else {
            const int s = -shift;
            if (s >= 128) return false;
            integer = static_cast<uint64_t>(scaled >> s);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
            up = (scaled & (2 * half - 1)) >= half;
        }
        if (integer >= kBeyond) continue;  // floor(log10) was the higher one
        integer += up;
        d.exponent = 15 - k;
        if (integer == kBeyond) {  // rounded up to the next decade
            integer = kLowest;
            ++d.exponent;
        }
        d.count = static_cast<int>(std::to_chars(d.digits, d.digits + 15, integer).ptr - d.digits);
        DropTrailingZeros(d);
        return true;
    }
}

// Sign, the words for the special values, or the digits `round` finds for the magnitude in the
// general format, written at `out`; returns the end.
template <typename Round>
char* PutGeneralText(char* out, double value, Round round) {
    if (std::isnan(value)) return PutText(out, "NAN");
    if (std::isinf(value)) return PutText(out, value < 0 ? "-INF" : "INF");
    if (value == 0) return PutText(out, "0");
    DecimalDigits d;
    round(std::fabs(value), d);
    if (value < 0) *out++ = '-';
    return PutGeneral(out, d);
}

// The general format with `significant` digits (at most 18), halves away from zero.
std::string GeneralText(double value, int significant) {
    char buffer[kRealTextMax + 3];
    const auto round = [significant](double magnitude, DecimalDigits& d) {
        RoundedSignificantDigits(magnitude, significant, d);
    };
    return std::string(buffer, PutGeneralText(buffer, value, round));
}

}  // namespace

int32_t TextToInt(std::string_view text) {
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string_view rest = text.substr(i);
    uint32_t magnitude = 0;
    if (std::size_t prefix = HexPrefixLength(rest); prefix > 0) {
        if (!ReadUnsigned32(rest.substr(prefix), 16, magnitude)) return 0;
        // A 32-bit pattern: "$FFFFFFFF" is -1, and '-' negates the pattern's value.
        uint32_t pattern = negative ? 0u - magnitude : magnitude;
        return static_cast<int32_t>(pattern);
    }
    if (!ReadUnsigned32(rest, 10, magnitude)) return 0;
    if (negative) {
        if (magnitude > 2147483648u) return 0;
        return static_cast<int32_t>(0u - magnitude);
    }
    if (magnitude > 2147483647u) return 0;
    return static_cast<int32_t>(magnitude);
}

std::string IntToText(int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool ReadReal(std::string_view text, double& value) {
    if (ReadShortDecimal(text, value)) return true;
    value = 0;
    std::size_t i = SkipBlanks(text);
    std::size_t numberStart = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        // from_chars takes a '-' but no '+'.
        if (text[i] == '+') numberStart = i + 1;
        ++i;
    }
    if (!IsUnsignedDecimalReal(text.substr(i))) return false;
    const char* end = text.data() + text.size();
    double read = 0;
    auto [ptr, ec] = std::from_chars(text.data() + numberStart, end, read);
    // The nearest double of a magnitude too small for one is zero with the text's sign.
    if (ec == std::errc::result_out_of_range && UnderflowsToZero(text.substr(i))) {
        value = text[numberStart] == '-' ? -0.0 : 0.0;
        return true;
    }
    if (ec != std::errc() || ptr != end) return false;
    value = read;
    return true;
}

double TextToReal(std::string_view text) {
    double value = 0;
    ReadReal(text, value);
    return value;
}

std::string RealToText(double value) {
    char buffer[kRealTextMax];
    return std::string(buffer, WriteRealText(buffer, value));
}

char* WriteRealText(char* out, double value) {
    return PutGeneralText(out, value, [](double magnitude, DecimalDigits& d) {
        if (!FifteenDigitsExactly(magnitude, d)) RoundedSignificantDigits(magnitude, 15, d);
    });
}

std::string RealToShortestText(double value) {
    char buffer[kShortestRealTextMax];
    return std::string(buffer, WriteShortestRealText(buffer, value));
}

char* WriteShortestRealText(char* out, double value) {
    return std::to_chars(out, out + kShortestRealTextMax, value).ptr;
}

std::string RealToTextByDigits(double value) {
    return GeneralText(value, 15);
}

std::string RealToFixedText(int decimals, double value) {
    constexpr int kMaxDigits = 18;
    if (decimals < 0 || decimals > kMaxDigits) decimals = 2;
    if (std::isnan(value) || std::fabs(value) >= 1e18) return GeneralText(value, kMaxDigits);

    std::string out;
    DecimalDigits d;
    int integerDigits = 0;  // digits before the point, none when the value is below 1
    bool zero = value == 0;
    if (!zero) {
        ScientificDigits(std::fabs(value), kMaxDigits - 1, d);
        // Rounding at the last decimal may fall before the first digit (keep 0: the value
        // becomes one unit of the last decimal or nothing) or far before it (keep < 0).
        int keep = d.exponent + decimals;
        if (keep < 0) {
            zero = true;
        } else if (keep < d.count) {
            RoundHalfUp(d, keep);
            zero = d.count == 0;
        }
        integerDigits = d.exponent > 0 ? d.exponent : 0;
    }
    if (zero) {
        out += '0';
        if (decimals > 0) {
            out += '.';
            out.append(static_cast<std::size_t>(decimals), '0');
        }
        return out;
    }
    if (value < 0) out += '-';
    // Digit at decimal position p (p = 1 is the first digit after the point, p <= 0 the
    // integer digits) is d.digits[exponent - 1 + p], 0 outside the digits held.
    auto digitAt = [&d](int index) {
        return index >= 0 && index < d.count ? d.digits[index] : '0';
    };
    if (integerDigits == 0) {
        out += '0';
    } else {
        for (int k = 0; k < integerDigits; ++k) out += digitAt(k);
    }
    if (decimals > 0) {
        out += '.';
        for (int p = 1; p <= decimals; ++p) out += digitAt(d.exponent - 1 + p);
    }
    return out;
}

}  // namespace g513
