// SPDX-License-Identifier: MIT
// Reading short decimal numbers: eight digits at a time where the text allows, then one exact
// conversion. A value of at most 2^53 over a power of ten up to 10^22 is one correctly rounded
// division of two exact doubles; anything larger (most numbers of 16 and more digits) is
// converted by the Eisel-Lemire method: the digits times a 128-bit approximation of the power
// of ten, whose product is always precise enough to decide the rounding (Mushtak and Lemire,
// "Fast number parsing without fallback", 2023), ties going to the even neighbour like every
// correctly rounding conversion.
#include "text/short_decimal.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace g513 {

namespace {

constexpr int kMaxDigits = 19;  // every 19-digit number fits 64 bits

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr uint64_t kPowersOfTenInt[] = {1,      10,      100,      1000,     10000,
                                        100000, 1000000, 10000000, 100000000};
constexpr uint64_t kAllZeros = 0x3030303030303030;  // eight '0's

uint64_t LoadEight(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// The eight bytes from p on as one number, the first in the lowest byte, with zero bytes in
// place of those past `end`; reads nothing from `end` on, and before p only when the text has
// eight bytes before `end`.
uint64_t EightAt(const char* p, const char* end) {
    const std::ptrdiff_t left = end - p;
    if (left >= 8) return LoadEight(p);
    return LoadEight(end - 8) >> (8 * (8 - left));
}

// A byte's high bit set where it is not an ASCII digit. Carries run only from a byte that is
// not a digit into the bytes after it, so the lowest marked byte is always the first one that
// is not a digit.
uint64_t NotDigits(uint64_t v) {
    return ((v + 0x4646464646464646) | (v - kAllZeros)) & 0x8080808080808080;
}

// The value of eight ASCII digits, the first in the lowest byte.
uint32_t EightDigitsValue(uint64_t v) {
    v = (v & 0x0F0F0F0F0F0F0F0F) * 2561 >> 8;
    v = (v & 0x00FF00FF00FF00FF) * 6553601 >> 16;
    return static_cast<uint32_t>((v & 0x0000FFFF0000FFFF) * 42949672960001 >> 32);
}

// The number so far: its digits as one integer, and how many digits there were.
struct Digits {
    uint64_t mantissa = 0;
    int count = 0;
};

// Reads the run of digits at p (within the token that starts at `begin`) into `digits`, up to
// eight at a time in a long token, one by one in a short one, where that is quicker; returns
// where the run ends. A run that makes too many digits for 64 bits leaves the count above
// kMaxDigits, and the caller refuses the text.
inline const char* ReadDigits(const char* begin, const char* p, const char* end, Digits& digits) {
    constexpr std::ptrdiff_t kLongToken = 12;
    if (end - begin < kLongToken) {
        for (; p < end; ++p) {
            const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
            if (digit > 9) break;
            digits.mantissa = digits.mantissa * 10 + digit;
            ++digits.count;
        }
        return p;
    }
    while (p < end) {
        const uint64_t eight = EightAt(p, end);
        const uint64_t stops = NotDigits(eight);
        const int n = stops == 0 ? 8 : std::countr_zero(stops) / 8;
        if (n == 0) break;
        if (digits.count + n > kMaxDigits) {
            digits.count = kMaxDigits + 1;
            break;
        }
        // The n digits moved to the top, behind leading '0's.
        const uint64_t padded = n == 8 ? eight : eight << (8 * (8 - n)) | kAllZeros >> (8 * n);
        digits.mantissa = digits.mantissa * kPowersOfTenInt[n] + EightDigitsValue(padded);
        digits.count += n;
        p += n;
        if (n < 8) break;
    }
    return p;
}

// 5^q for q = -22 .. 0, each as the 128 bits whose top bit is set (a truncated or, for the
// negative powers, a rounded-up approximation), high word first.
constexpr uint64_t kPowersOfFive[23][2] = {
    {0xF1C90080BAF72CB1ULL, 0x5324C68B12DD6339ULL},  // 5^-22
    {0x971DA05074DA7BEEULL, 0xD3F6FC16EBCA5E04ULL},  // 5^-21
    {0xBCE5086492111AEAULL, 0x88F4BB1CA6BCF585ULL},  // 5^-20
    {0xEC1E4A7DB69561A5ULL, 0x2B31E9E3D06C32E6ULL},  // 5^-19
    {0x9392EE8E921D5D07ULL, 0x3AFF322E62439FD0ULL},  // 5^-18
    {0xB877AA3236A4B449ULL, 0x09BEFEB9FAD487C3ULL},  // 5^-17
    {0xE69594BEC44DE15BULL, 0x4C2EBE687989A9B4ULL},  // 5^-16
    {0x901D7CF73AB0ACD9ULL, 0x0F9D37014BF60A11ULL},  // 5^-15
    {0xB424DC35095CD80FULL, 0x538484C19EF38C95ULL},  // 5^-14
    {0xE12E13424BB40E13ULL, 0x2865A5F206B06FBAULL},  // 5^-13
    {0x8CBCCC096F5088CBULL, 0xF93F87B7442E45D4ULL},  // 5^-12
    {0xAFEBFF0BCB24AAFEULL, 0xF78F69A51539D749ULL},  // 5^-11
    {0xDBE6FECEBDEDD5BEULL, 0xB573440E5A884D1CULL},  // 5^-10
    {0x89705F4136B4A597ULL, 0x31680A88F8953031ULL},  // 5^-9
    {0xABCC77118461CEFCULL, 0xFDC20D2B36BA7C3EULL},  // 5^-8
    {0xD6BF94D5E57A42BCULL, 0x3D32907604691B4DULL},  // 5^-7
    {0x8637BD05AF6C69B5ULL, 0xA63F9A49C2C1B110ULL},  // 5^-6
    {0xA7C5AC471B478423ULL, 0x0FCF80DC33721D54ULL},  // 5^-5
    {0xD1B71758E219652BULL, 0xD3C36113404EA4A9ULL},  // 5^-4
    {0x83126E978D4FDF3BULL, 0x645A1CAC083126EAULL},  // 5^-3
    {0xA3D70A3D70A3D70AULL, 0x3D70A3D70A3D70A4ULL},  // 5^-2
    {0xCCCCCCCCCCCCCCCCULL, 0xCCCCCCCCCCCCCCCDULL},  // 5^-1
    {0x8000000000000000ULL, 0x0000000000000000ULL},  // 5^0
};

struct Product {
    uint64_t high, low;
};

Product Multiply(uint64_t a, uint64_t b) {
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
}

// The nearest double to w * 10^q for a nonzero w and q = -19 .. 0 (the result is always a
// normal double, far from overflow and underflow).
double EiselLemire(uint64_t w, int q) {
    constexpr int kMantissaBits = 52;
    constexpr int kMinimumExponent = -1023;
    const int index = q + 22;
    const int lz = std::countl_zero(w);
    w <<= lz;
    Product product = Multiply(w, kPowersOfFive[index][0]);
    // 55 bits decide the double and its rounding; when the lower bits are all ones, a carry
    // from the second word may still change them.
    constexpr uint64_t kPrecisionMask = ~uint64_t{0} >> (kMantissaBits + 3);
    if ((product.high & kPrecisionMask) == kPrecisionMask) {
        const Product second = Multiply(w, kPowersOfFive[index][1]);
        product.low += second.high;
        if (second.high > product.low) ++product.high;
    }
    const int upper = static_cast<int>(product.high >> 63);
    const int shift = upper + 64 - kMantissaBits - 3;
    uint64_t mantissa = product.high >> shift;
    int power2 = (((152170 + 65536) * q) >> 16) + 63 + upper - lz - kMinimumExponent;
    // A value exactly halfway between two doubles can only arise while 5^-q is exact in the
    // product, that is for q = -4 .. 0; there the rounding goes to the even neighbour.
    if (product.low <= 1 && q >= -4 && (mantissa & 3) == 1 && (mantissa << shift) == product.high) {
        mantissa &= ~uint64_t{1};
    }
    mantissa += mantissa & 1;
    mantissa >>= 1;
    if (mantissa >= (uint64_t{2} << kMantissaBits)) {
        mantissa = uint64_t{1} << kMantissaBits;
        ++power2;
    }
    mantissa &= ~(uint64_t{1} << kMantissaBits);
    return std::bit_cast<double>(mantissa | static_cast<uint64_t>(power2) << kMantissaBits);
}

}  // namespace

bool ReadShortDecimal(std::string_view text, double& value) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    Digits digits;
    p = ReadDigits(text.data(), p, end, digits);
    int decimals = 0;
    if (p < end && *p == '.') {
        const int before = digits.count;
        p = ReadDigits(text.data(), p + 1, end, digits);
        decimals = digits.count - before;
    }
    if (p != end || digits.count == 0 || digits.count > kMaxDigits) return false;
    const uint64_t mantissa = digits.mantissa;
    double magnitude;
    if (mantissa <= uint64_t{1} << 53) {
        magnitude = static_cast<double>(mantissa) / kPowersOfTen[decimals];
    } else {
        magnitude = EiselLemire(mantissa, -decimals);
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace g513
