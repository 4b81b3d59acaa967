// SPDX-License-Identifier: MIT
// UTF-8 sequence checks shared by the text codec and the code-page conversions.
#include "platform/utf8.h"

#include <cstdint>
#include <cstring>

namespace g513::utf8 {

namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Allowed range of the second byte after a given lead byte (Unicode table 3-7); the later
// bytes are always 80..BF.
struct SecondRange {
    unsigned char lo, hi;
};

// The narrowed ranges rule out what the lead byte alone cannot: E0 and F0 would allow overlong
// forms, ED the surrogates, F4 values above U+10FFFF. ED A0 80, for instance, would spell U+D800;
// A0 lies above 9F, so SequenceAt stops after the lead byte.
SecondRange SecondByteRange(unsigned char lead) {
    if (lead == 0xE0) return {0xA0, 0xBF};
    if (lead == 0xED) return {0x80, 0x9F};
    if (lead == 0xF0) return {0x90, 0xBF};
    if (lead == 0xF4) return {0x80, 0x8F};
    return {0x80, 0xBF};
}

// Returns 0 for bytes that cannot lead: the continuation bytes 80..BF, C0 and C1 (overlong forms
// only) and F5..FF.
std::size_t ExpectedLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

// The bad byte itself is not counted, so the caller resumes on it: E2 82 41 gives length 2,
// invalid, and the 41 is then read as a letter of its own.
Sequence SequenceAt(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) return {1, true};
    const std::size_t expected = ExpectedLength(lead);
    if (expected == 0) return {1, false};
    const SecondRange second = SecondByteRange(lead);
    std::size_t length = 1;
    while (length < expected && pos + length < text.size()) {
        const auto b = static_cast<unsigned char>(text[pos + length]);
        const bool fits = length == 1 ? (b >= second.lo && b <= second.hi) : IsContinuation(b);
        if (!fits) return {length, false};
        ++length;
    }
    // The loop also ends when the text runs out: E2 82 at the very end gives length 2 with 3
    // expected, hence invalid.
    return {length, length == expected};
}

std::size_t SkipAscii(std::string_view text, std::size_t pos) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    while (pos + 8 <= text.size()) {
        std::uint64_t block;
        std::memcpy(&block, text.data() + pos, 8);
        // Some byte of the block is not ASCII; the byte loop below finds which, so the byte order
        // of the block does not matter.
        if (block & kHighBits) break;
        pos += 8;
    }
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
    return pos;
}

// Nothing is checked here, so the range of `cp` is the caller's duty. U+20AC takes the three-byte
// branch and becomes E2 82 AC.
char* PutCodePoint(char* out, char32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace g513::utf8
