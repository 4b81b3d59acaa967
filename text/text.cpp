// SPDX-License-Identifier: MIT
// Small text routines on UTF-8 texts, the colour value, and the platform services as the rest
// of the program calls them. Positions and lengths count bytes: the keys these routines cut
// are ASCII, where bytes and characters agree.
#include "text/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace g513 {

namespace {

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";  // U+3000

// Position clamped into 0 .. size.
std::size_t ClampPosition(int32_t position, std::size_t size) {
    if (position <= 0) return 0;
    auto p = static_cast<std::size_t>(position);
    return p < size ? p : size;
}

// The first code point of a UTF-8 text and its length in bytes; a malformed or truncated
// sequence gives U+FFFD for its first byte.
struct FirstCodePoint {
    char32_t value;
    std::size_t length;
};

FirstCodePoint DecodeFirst(std::string_view text) {
    constexpr FirstCodePoint kInvalid{0xFFFD, 1};
    auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    char32_t value;
    char32_t smallest;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return kInvalid;
    }
    if (text.size() < length) return kInvalid;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return kInvalid;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return kInvalid;
    }
    return {value, length};
}

}  // namespace

int32_t TextLength(std::string_view text) {
    return static_cast<int32_t>(text.size());
}

std::string CharAt(std::string_view text, int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= text.size()) return std::string();
    return std::string(1, text[static_cast<std::size_t>(index)]);
}

int32_t FindText(std::string_view needle, std::string_view text) {
    if (needle.empty() || text.empty()) return -1;
    std::size_t at = text.find(needle);
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

std::string TextFrom(std::string_view text, int32_t start) {
    return std::string(text.substr(ClampPosition(start, text.size())));
}

std::string TextMid(std::string_view text, int32_t start, int32_t count) {
    std::size_t from = ClampPosition(start, text.size());
    if (count <= 0) return std::string();
    return std::string(text.substr(from, static_cast<std::size_t>(count)));
}

std::string StripBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, kFullWidthSpace.size()) == kFullWidthSpace) {
            i += kFullWidthSpace.size();
            continue;
        }
        if (static_cast<unsigned char>(text[i]) > 0x20) out += text[i];
        ++i;
    }
    return out;
}

// The text compared ordinally with the ranges " " .. "~" and "｡" .. "ﾟ": the first character
// decides, except that a text running on after the upper end of a range sorts above it.
bool IsHalfWidthChar(std::string_view text) {
    if (text.empty()) return false;
    FirstCodePoint first = DecodeFirst(text);
    bool alone = first.length == text.size();
    auto within = [&](char32_t low, char32_t high) {
        return first.value >= low && (first.value < high || (first.value == high && alone));
    };
    return within(0x20, 0x7E) || within(0xFF61, 0xFF9F);
}

int SurrogateKind(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDBFF) return 1;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return 2;
    return 0;
}

// Components are not masked; out-of-range ones wrap on 32 bits instead of overflowing.
int32_t MakeRGB(int32_t r, int32_t g, int32_t b) {
    uint32_t value = static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                     static_cast<uint32_t>(b) * 65536u;
    return static_cast<int32_t>(value);
}

bool FileThere(std::string_view name) {
    return !name.empty() && platform::FileThere(name);
}

bool RemoveFile(std::string_view name) {
    return !name.empty() && platform::RemoveFile(name);
}

bool EscapePressed() {
    return platform::EscapePressed();
}

}  // namespace g513
