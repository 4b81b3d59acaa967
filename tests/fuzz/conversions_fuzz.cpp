// SPDX-License-Identifier: MIT
// Fuzz harness for the number conversions. Every input is read as a text by TextToInt and
// TextToReal and checked against an independent reading of their grammar (strtod and plain
// digit arithmetic); its first 8 bytes as a double and its last 4 as an integer must survive
// RealToText / IntToText and back.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "harness.h"
#include "text/conversions.h"

namespace {

using g513::fuzz::Require;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// The integer the grammar gives, or nullopt for a text it refuses.
std::optional<int32_t> ExpectedInt(std::string_view text) {
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t prefix = 0;
    if (text.starts_with("$") || text.starts_with("x") || text.starts_with("X")) {
        prefix = 1;
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        prefix = 2;
    }
    if (prefix > 0) {
        const std::string_view digits = text.substr(prefix);
        if (digits.empty()) return std::nullopt;
        uint64_t value = 0;
        for (const char c : digits) {
            if (HexValue(c) < 0) return std::nullopt;
            value = value * 16 + static_cast<uint64_t>(HexValue(c));
            if (value > 0xFFFFFFFFu) return std::nullopt;
        }
        const uint32_t pattern = static_cast<uint32_t>(value);
        return static_cast<int32_t>(negative ? 0u - pattern : pattern);
    }
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > 2147483648u) return std::nullopt;
    }
    if (!negative && value > 2147483647u) return std::nullopt;
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(value) : value);
}

// True when the text has the form TextToReal accepts.
bool RealGrammar(std::string_view text) {
    text = SkipBlanks(text);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == text.size();
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckTextToInt(std::string_view text) {
    const std::optional<int32_t> expected = ExpectedInt(text);
    Require(g513::TextToInt(text) == expected.value_or(0), "TextToInt differs from its grammar");
}

void CheckTextToReal(std::string_view text) {
    const double got = g513::TextToReal(text);
    if (!RealGrammar(text)) {
        Require(SameBits(got, 0.0), "TextToReal gives a value for a text outside its grammar");
        return;
    }
    const std::string copy(SkipBlanks(text));
    errno = 0;
    const double nearest = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(nearest)) {
        Require(got == 0.0, "TextToReal gives a value for a magnitude beyond a double");
        return;
    }
    Require(SameBits(got, nearest), "TextToReal is not the nearest double");
}

void CheckRealRoundTrip(double value) {
    const std::string text = g513::RealToText(value);
    if (std::isnan(value)) {
        Require(text == "NAN", "RealToText of a not-a-number");
        return;
    }
    if (std::isinf(value)) {
        Require(text == (value > 0 ? "INF" : "-INF"), "RealToText of an infinity");
        return;
    }
    Require(RealGrammar(text), "RealToText writes a text TextToReal cannot read");
    // The largest doubles round to a 15-digit text beyond the largest double, which reads as 0
    // like every other magnitude beyond it.
    if (std::isinf(std::strtod(text.c_str(), nullptr))) {
        Require(g513::TextToReal(text) == 0.0, "a text beyond the largest double reads as 0");
        return;
    }
    const double back = g513::TextToReal(text);
    // Fifteen significant digits: the error is at most half a unit of the fifteenth digit,
    // 5e-15 of the value, plus half a last bit (1.12e-16 of it) of the conversion back, or a
    // whole subnormal step for the tiniest values.
    Require(std::fabs(back - value) <=
                std::fabs(value) * 5.12e-15 + std::numeric_limits<double>::denorm_min(),
            "TextToReal of RealToText is not the value to 15 digits");
    // Any 15-digit decimal survives a trip through a double, so the text is stable; subnormal
    // values hold fewer digits than that.
    Require(!std::isnormal(value) || g513::RealToText(back) == text,
            "RealToText of the value read back differs");
    const std::string fixed = g513::RealToFixedText(9, value);
    Require(std::fabs(value) >= 1e18 || RealGrammar(fixed),
            "RealToFixedText writes a text TextToReal cannot read");
}

void CheckIntRoundTrip(int32_t value) {
    Require(g513::TextToInt(g513::IntToText(value)) == value, "TextToInt of IntToText");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text = g513::fuzz::AsText(data, size);
    CheckTextToInt(text);
    CheckTextToReal(text);
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        CheckRealRoundTrip(value);
        int32_t integer;
        std::memcpy(&integer, data + size - sizeof integer, sizeof integer);
        CheckIntRoundTrip(integer);
    }
    return 0;
}
